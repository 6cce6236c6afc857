#pragma once
// The library's process-wide objects, made when it is loaded and destroyed when it is unloaded
// (in the order below), and the traffic-limit list that the user pages fill.
#include "frame/Frame.h"
#include "common/QuarvParse.h"

// The system's private clipboard format; nothing reads it.
extern UINT g_clipboardFormat;
// 1 on the Windows NT family, else 0; nothing reads it.
extern BYTE g_isWindowsNT;
// The remote item the user last clicked: command "file" with the item's keys, rewritten by the
// remote tree and list on a click, read by the explorer view's folder information.
extern CQuarvParse g_selectedItem;
// A copy of the last "domain"/"init" reply; an empty record until one arrives.
extern CQuarvParse g_domainInfo;
// Never created or used.
extern CFont g_font;

// Declared with the globals; nothing constructs it.
class CLumbrelObject : public CObject {
public:
    ~CLumbrelObject() override;
};

// Item data of the unlimited traffic entry.
#define TRAFFIC_UNLIMITED 9999

// Fills a traffic-limit combo box: "50Kb" to "5Mb" (item data in Kbytes a second) and the
// unlimited entry, selecting the entry of the current value (9000, 9999 and -1 are unlimited);
// a value of no entry leaves nothing selected.
void FillTrafficCombo(CComboBox* combo, int value);
