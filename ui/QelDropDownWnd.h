#pragma once
// The pop-up under a date edit that holds its month calendar. A day, Today or None taken in the
// calendar goes to the edit; that, Escape or a click outside asks the edit to close it.
#include "frame/Wnd.h"
#include "frame/OleDateTime.h"
#include "ui/QelMonthCalendar.h"

class CQelDateTimeCtrl;

class CQelDropDownWnd : public CWnd {
public:
    enum { CalendarId = 32999 };

    CQelDropDownWnd();
    ~CQelDropDownWnd() override;

    // The edit it serves; it is told the chosen date and asked to close the pop-up.
    void SetOwnerCtrl(CQelDateTimeCtrl* owner) { m_pOwner = owner; }
    CQelDateTimeCtrl* GetOwnerCtrl() const { return m_pOwner; }
    // The date selected when the calendar opens (an invalid one selects nothing and shows this month).
    void SetInitialDate(const COleDateTime& date) { m_dtDate = date; }
    // The initial date, then the one taken from the calendar.
    COleDateTime GetDate() const { return m_dtDate; }
    void SetCalendarStyles(DWORD styles) { m_dwCalendarStyles = styles; }
    void SetSpecialDateCallback(QEL_SPECIALDATE_CALLBACK callback) { m_pfnSpecialDate = callback; }
    CQelMonthCalendar& GetCalendar() { return m_calendar; }

    // The watch for clicks outside the pop-up.
    void StartTimer();
    void StopTimer();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnCalendarClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    CQelMonthCalendar m_calendar;
    COleDateTime m_dtDate;
    DWORD m_dwCalendarStyles;
    QEL_SPECIALDATE_CALLBACK m_pfnSpecialDate;
    CQelDateTimeCtrl* m_pOwner;
    BOOL m_bTimerRunning;
    UINT_PTR m_nTimerId;
};
