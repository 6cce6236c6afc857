/*
 * Wraps the date and time picker by sending its messages; a null pointer stands for no time, or
 * for an end of the range that is not set.
 */
#include "frame/DateTimeCtrl.h"
#include "frame/CommonControl.h"

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The picker's window class must be registered before the window is made.
    frame_detail::InitControlClasses(ICC_DATE_CLASSES);
    return CWnd::Create(DATETIMEPICK_CLASSW, nullptr, style, rect, parent, id);
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
    // Some versions of the control want a time even when it is told there is none.
    SYSTEMTIME none{};
    WPARAM flag = time ? GDT_VALID : GDT_NONE;
    return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, flag, reinterpret_cast<LPARAM>(time ? time : &none)));
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
    SYSTEMTIME range[2] = {};
    // Names the ends that count: with only minTime given it is GDTR_MIN, and the zeroed range[1]
    // is ignored.
    WPARAM which = 0;
    if (minTime) {
        range[0] = *minTime;
        which |= GDTR_MIN;
    }
    if (maxTime) {
        range[1] = *maxTime;
        which |= GDTR_MAX;
    }
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, which, reinterpret_cast<LPARAM>(range)));
}
