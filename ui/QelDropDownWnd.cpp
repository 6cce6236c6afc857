/*
 * Hosts the month calendar and reports to the owning edit. OnCreate builds the calendar from the
 * settings stored beforehand and gives the pop-up its size, after which a timer polls the mouse
 * for presses outside. The pop-up does not close itself: it posts WM_DTC_HIDEDROPDOWN, and the
 * edit then destroys and deletes it.
 */
#include "ui/QelDropDownWnd.h"
#include "ui/QelDateTimeCtrl.h"
#include "common/CommandCodes.h"
#include "frame/DC.h"
#include "frame/MessageEntries.h"

namespace {
const UINT_PTR kOutsideClickTimer = 1001;
const UINT kOutsideClickTick = 10;
}

BEGIN_MESSAGE_MAP(CQelDropDownWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_NOTIFY(NM_CLICK, CQelDropDownWnd::CalendarId, OnCalendarClick)
END_MESSAGE_MAP()

CQelDropDownWnd::CQelDropDownWnd()
    : m_dtDate(COleDateTime::GetCurrentTime()), m_dwCalendarStyles(QMCS_SHOWTODAY | QMCS_SHOWNONE),
      m_pfnSpecialDate(nullptr), m_pOwner(nullptr), m_bTimerRunning(FALSE), m_nTimerId(0) {}

CQelDropDownWnd::~CQelDropDownWnd() { StopTimer(); }

int CQelDropDownWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (!m_calendar.Create(m_dwCalendarStyles | WS_CHILD | WS_VISIBLE | QMCS_FITFONT, CRect(0, 0, 0, 0), this, CalendarId))
        return -1;
    // In the calendar's FitFont a limit of (-2,-2) means no limit. It must be set before
    // SetMonthGrid, which fits the font again; the fit during Create was measured against a pop-up
    // created with no size.
    m_calendar.SetMaxSize(-2, -2);
    m_calendar.SetSelectedDate(m_dtDate);
    COleDateTime shown = m_dtDate.GetStatus() == COleDateTime::valid ? m_dtDate : COleDateTime::GetCurrentTime();
    m_calendar.SetDisplayedMonth(shown.GetMonth(), shown.GetYear());
    m_calendar.SetSpecialDateCallback(m_pfnSpecialDate);
    m_calendar.SetMonthGrid(1, 1);
    CSize size = m_calendar.GetRequiredSize();
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

BOOL CQelDropDownWnd::OnEraseBkgnd(CDC*) { return FALSE; }  // the calendar covers it all

void CQelDropDownWnd::OnSetFocus(CWnd* oldWnd) {
    // Keys go to the calendar as soon as the pop-up opens.
    if (m_calendar.GetSafeHwnd()) m_calendar.SetFocus();
    else CWnd::OnSetFocus(oldWnd);
}

void CQelDropDownWnd::StartTimer() {
    if (m_bTimerRunning || !GetSafeHwnd()) return;
    m_nTimerId = SetTimer(kOutsideClickTimer, kOutsideClickTick);
    // SetTimer answers 0 on failure, which leaves the flag clear so that a later StartTimer can
    // try again.
    m_bTimerRunning = m_nTimerId != 0;
}

void CQelDropDownWnd::StopTimer() {
    // Without a window there is no timer left to kill, so only the state is reset; the destructor
    // relies on this.
    if (m_bTimerRunning && GetSafeHwnd()) KillTimer(m_nTimerId);
    m_bTimerRunning = FALSE;
    m_nTimerId = 0;
}

void CQelDropDownWnd::OnTimer(UINT_PTR id) {
    POINT cursor;
    if (id == kOutsideClickTimer && m_pOwner && ::GetCursorPos(&cursor)) {
        CRect window;
        GetWindowRect(&window);
        // GetAsyncKeyState reports the physical buttons, so with swapped buttons the primary one
        // is the right.
        int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
        HWND capture = ::GetCapture();
        // While the calendar holds the mouse (its month list is open) a press outside belongs to it.
        if (!window.PtInRect(cursor) && (::GetAsyncKeyState(primary) & 0x8000) && capture != m_hWnd &&
            capture != m_calendar.GetSafeHwnd())
            m_pOwner->PostMessage(WM_DTC_HIDEDROPDOWN);
    }
    CWnd::OnTimer(id);
}

void CQelDropDownWnd::OnCalendarClick(NMHDR*, LRESULT*) {
    // Invalid after None: the edit is emptied.
    m_dtDate = m_calendar.GetSelectedDate();
    if (!m_pOwner) return;
    // The date is written before the close is asked for. Posting rather than sending lets this
    // handler return before the pop-up is deleted.
    m_pOwner->SetDate(m_dtDate);
    m_pOwner->PostMessage(WM_DTC_HIDEDROPDOWN);
}

BOOL CQelDropDownWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && m_pOwner) m_pOwner->PostMessage(WM_DTC_HIDEDROPDOWN);
    return CWnd::PreTranslateMessage(msg);
}
