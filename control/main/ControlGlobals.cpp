/*
 * Defines the process-wide objects and fills a combo box with traffic limits, each entry carrying
 * its number as item data so that the choice can be read back without parsing the label.
 */
#include "control/main/ControlGlobals.h"

// Constructed in this order when the library is loaded, destroyed in reverse when it is unloaded.
UINT g_clipboardFormat = ::RegisterClipboardFormatW(L"ZuzazUvura_3BCFE9D1_6D61_4cb6_9D0B_3BB3F643CA82");
// The top bit of GetVersion is clear on the NT family, so a masked value of 0 gives 1.
BYTE g_isWindowsNT = (::GetVersion() & 0x80000000) == 0 ? 1 : 0;
CQuarvParse g_selectedItem;
CQuarvParse g_domainInfo;
CFont g_font;

CLumbrelObject::~CLumbrelObject() = default;

namespace {
struct TrafficEntry {
    const wchar_t* label;
    int kbytes;
};
const TrafficEntry kTrafficEntries[] = {
    {L"50Kb", 50}, {L"100Kb", 100}, {L"200Kb", 200}, {L"500Kb", 500}, {L"1Mb", 1000}, {L"2Mb", 2000}, {L"5Mb", 5000},
};
}

void FillTrafficCombo(CComboBox* combo, int value) {
    if (!combo || !combo->GetSafeHwnd()) return;
    combo->ResetContent();
    int index = 0;
    for (const TrafficEntry& entry : kTrafficEntries) {
        // InsertString keeps the given position even in a sorted combo box, and a negative result
        // means that the entry was not added.
        index = combo->InsertString(index, entry.label);
        if (index < 0) return;
        combo->SetItemData(index, static_cast<DWORD_PTR>(entry.kbytes));
        if (entry.kbytes == value) combo->SetCurSel(index);
        ++index;
    }
    // U+223D, the reversed tilde, stands for "no limit".
    index = combo->InsertString(index, L"\x223D");
    if (index < 0) return;
    combo->SetItemData(index, TRAFFIC_UNLIMITED);
    if (value == 9000 || value == TRAFFIC_UNLIMITED || value == -1) combo->SetCurSel(index);
}
