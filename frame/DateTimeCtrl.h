#pragma once
// Date and time picker of the common controls.
#include "frame/Wnd.h"

class FRAME_API CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    CDateTimeCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // GDT_VALID with the time, or GDT_NONE for an empty picker (DTS_SHOWNONE).
    DWORD GetTime(LPSYSTEMTIME time) const { return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time))); }
    // A null time empties a picker with DTS_SHOWNONE.
    BOOL SetTime(const SYSTEMTIME* time);
    BOOL SetFormat(LPCTSTR format) { return static_cast<BOOL>(SendMessage(DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format))); }
    // GDTR_MIN and GDTR_MAX tell which ends are set.
    DWORD GetRange(LPSYSTEMTIME minAndMax) const { return static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(minAndMax))); }
    BOOL SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime);
    COLORREF SetMonthCalColor(int which, COLORREF color) { return static_cast<COLORREF>(SendMessage(DTM_SETMCCOLOR, static_cast<WPARAM>(which), static_cast<LPARAM>(color))); }
    COLORREF GetMonthCalColor(int which) const { return static_cast<COLORREF>(SendMessage(DTM_GETMCCOLOR, static_cast<WPARAM>(which))); }
    CWnd* GetMonthCalCtrl() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(DTM_GETMONTHCAL))); }
};
