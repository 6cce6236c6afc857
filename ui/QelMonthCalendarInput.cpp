// The month calendar: mouse, keyboard, the month list and the notifications to the parent.
#include "ui/QelMonthCalendar.h"
#include "ui/QelMonthPicker.h"
#include "frame/Exception.h"
#include <cstdlib>
#include <new>

namespace {

// Turns mouse and keyboard input into paging, selection changes and WM_NOTIFY messages to the
// parent. A press is looked up in the rectangles of the last paint, sets one tracking flag and
// takes the capture; the moves and the release then follow that flag, not the place first hit. A
// pressed title opens the month list, which PreTranslateMessage feeds with pointer positions until
// the release reads its choice. Flags are cleared before the capture is released, because losing
// the capture with a flag still set counts as a cancelled press.
const UINT_PTR kPickerTimer = 1001;
const UINT kPickerTick = 30;

// The time is cut off so that the result compares equal to the cell dates, which are midnights
// too.
COleDateTime Today() {
    COleDateTime now = COleDateTime::GetCurrentTime();
    return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

}

// The message is sent, not posted: the header lives on this stack frame and the parent handles it
// before the call returns. Callers therefore update the selection first, so that the parent can
// read it from its handler.
void CQelMonthCalendar::Notify(UINT code) {
    NMHDR header{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), code};
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void CQelMonthCalendar::Page(int direction) {
    // Months are counted from year 0 so that paging carries over years. In a 2 by 3 grid starting
    // in February 2024, paging back gives 2024 * 12 + 1 - 6 = 24283, which splits into year 2023
    // and month 8.
    int index = m_nFirstYear * 12 + m_nFirstMonth - 1 + direction * m_nRows * m_nColumns;
    int year = index / 12, month = index % 12 + 1;
    // A page that would start outside the years SetDisplayedMonth accepts is dropped whole, not
    // cut to the limit.
    if (index < 0 || year < 100 || year > 9999) return;
    BeginWaitCursor();
    EmptyCells();
    SetDisplayedMonth(month, year);
    Redraw();
    EndWaitCursor();
}

void CQelMonthCalendar::SelectDay(const COleDateTime& day) {
    if (m_bRangeSelect) {
        SetSelectedRange(day, day);
        // The anchor is the fixed end of the range; DragTo measures from it for the rest of the
        // drag.
        m_dtAnchor = day;
    } else {
        SetSelectedDate(day);
    }
}

void CQelMonthCalendar::DragTo(const COleDateTime& day) {
    if (!m_bRangeSelect || m_dtAnchor.GetStatus() != COleDateTime::valid) {
        SelectDay(day);
        return;
    }
    COleDateTime end = day;
    // Zero and negative limits both mean no limit.
    if (m_nMaxRangeDays > 0) {
        // Past the limit the range keeps the limit's length, counted from the anchor toward the pointer.
        double length = std::abs((day - m_dtAnchor).GetTotalDays()) + 1;
        // Both ends count. With a limit of 7 and the anchor on the 10th, a drag to the 20th is 11
        // days long, so the end becomes 10 + 6 = the 16th; a drag back to the 1st ends on the 4th.
        if (length > m_nMaxRangeDays) {
            COleDateTimeSpan extent(static_cast<double>(m_nMaxRangeDays - 1));
            end = day > m_dtAnchor ? m_dtAnchor + extent : m_dtAnchor - extent;
        }
    }
    SetSelectedRange(m_dtAnchor, end);
}

void CQelMonthCalendar::OpenPicker(int monthIndex, CPoint screen) {
    ClosePicker();
    int month, year;
    MonthOf(monthIndex, month, year);
    CQelMonthPicker* picker = new (std::nothrow) CQelMonthPicker;
    if (!picker) AfxThrowMemoryException();
    picker->SetCalendar(this);
    picker->SetCenter(month, year);
    LPCTSTR cls = AfxRegisterWndClass(CS_BYTEALIGNCLIENT | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    // The window starts hidden and without a size; it gets its place below. Until creation
    // succeeds only the local pointer knows the picker, so the failure path can delete it without
    // leaving m_pPicker dangling.
    if (!cls || !picker->CreateEx(0, cls, L"", WS_POPUP | WS_BORDER | 0x108, 0, 0, 0, 0, m_hWnd, nullptr)) {
        delete picker;
        AfxThrowMemoryException();
    }
    m_pPicker = picker;
    m_pTitleHit = &m_pMonths[monthIndex];
    m_nPickerTimer = SetTimer(kPickerTimer, kPickerTick);
    CRect place = picker->GetPlacement(screen);
    // Neither this call nor SW_SHOWNA activates the popup, so the keyboard focus stays with the
    // calendar.
    picker->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    picker->HoverAt(screen);
    picker->ShowWindow(SW_SHOWNA);
    // The capture belongs to the calendar, not the list: moves and the release arrive here even
    // over the popup, and PreTranslateMessage and OnLButtonUp pass them on.
    SetCapture();
    m_bPickerOpen = TRUE;
    picker->UpdateWindow();
}

// Can be called at any time, also with no list open or after a half-finished OpenPicker, since
// each part is tested on its own. It leaves the capture alone; a caller that holds it must release
// it.
void CQelMonthCalendar::ClosePicker() {
    m_bPickerOpen = FALSE;
    m_pTitleHit = nullptr;
    if (m_nPickerTimer) {
        if (IsWindow()) KillTimer(m_nPickerTimer);
        m_nPickerTimer = 0;
    }
    if (CQelMonthPicker* picker = m_pPicker) {
        // The member is cleared before the window is destroyed, so a nested call during
        // DestroyWindow finds nothing left to delete.
        m_pPicker = nullptr;
        if (picker->GetSafeHwnd()) picker->DestroyWindow();
        delete picker;
    }
}

// Drops every kind of press without notifying the parent. The selection stays as the drag last
// left it.
void CQelMonthCalendar::EndTracking() {
    m_bDayTracking = m_bArrowTracking = FALSE;
    m_bTodayPressed = m_bTodayInside = m_bNonePressed = m_bNoneInside = FALSE;
    ClosePicker();
}

void CQelMonthCalendar::OnDestroy() {
    // Must come before the base class handler, while the window still exists and its timer can be
    // killed.
    ClosePicker();
    CWnd::OnDestroy();
}

BOOL CQelMonthCalendar::PreTranslateMessage(MSG* msg) {
    // The list scrolls while the pointer stays above or below it, on moves and on the timer's ticks.
    if (m_bPickerOpen && m_pPicker && msg->hwnd == m_hWnd) {
        // Called from the message loop, not a window procedure: a failure to draw stops here.
        try {
            if (msg->message == WM_MOUSEMOVE) {
                // The signed macros matter: under capture the pointer can be left of or above the
                // client area, which gives negative coordinates.
                CPoint screen(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
                ClientToScreen(&screen);
                m_pPicker->TrackPointer(screen);
            } else if (msg->message == WM_TIMER && msg->wParam == kPickerTimer) {
                m_pPicker->Tick();
            }
        } catch (CException* e) {
            e->Delete();
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

void CQelMonthCalendar::OnLButtonDown(UINT flags, CPoint point) {
    // No drag may continue from an anchor left by an earlier press or by the arrow keys; in range
    // mode SelectDay sets a new one.
    m_dtAnchor.SetStatus(COleDateTime::invalid);
    SetFocus();
    COleDateTime day;
    int index = 0;
    int hit = HitTest(point, &day, &index);
    switch (hit) {
    case hitBackArrow:
    case hitForwardArrow:
        m_bArrowTracking = TRUE;
        SetCapture();
        Page(hit == hitBackArrow ? -1 : 1);
        break;
    case hitToday:
        m_bTodayPressed = m_bTodayInside = TRUE;
        SetCapture();
        Redraw();
        break;
    case hitNone:
        m_bNonePressed = m_bNoneInside = TRUE;
        SetCapture();
        Redraw();
        break;
    case hitTitle: {
        CPoint screen(point);
        ClientToScreen(&screen);
        OpenPicker(index, screen);
        break;
    }
    case hitDay:
        if (m_bRangeSelect) ClearSelection();
        SelectDay(day);
        SetCapture();
        m_bDayTracking = TRUE;
        Redraw();
        break;
    default:
        break;
    }
    CWnd::OnLButtonDown(flags, point);
}

void CQelMonthCalendar::OnMouseMove(UINT flags, CPoint point) {
    COleDateTime day;
    int hit = HitTest(point, &day);
    if (m_bDayTracking) {
        if (hit == hitDay) {
            COleDateTime start = m_dtSelStart, end = m_dtSelEnd;
            DragTo(day);
            // Most moves stay within one day; repainting only on a changed selection avoids
            // redrawing the whole grid for each of them.
            if (!(start == m_dtSelStart && end == m_dtSelEnd)) Redraw();
        }
    } else if (m_bArrowTracking) {
        // While the button is held, each move over an arrow turns another page, and sliding onto
        // the other arrow reverses the direction.
        if (hit == hitBackArrow || hit == hitForwardArrow) Page(hit == hitBackArrow ? -1 : 1);
    } else if (m_bTodayPressed || m_bNonePressed) {
        BOOL& inside = m_bTodayPressed ? m_bTodayInside : m_bNoneInside;
        BOOL now = hit == (m_bTodayPressed ? hitToday : hitNone);
        if (now != inside) {
            inside = now;
            Redraw();
        }
    }
    CWnd::OnMouseMove(flags, point);
}

void CQelMonthCalendar::OnLButtonUp(UINT flags, CPoint point) {
    int hit = HitTest(point);
    if (m_bDayTracking) {
        // ReleaseCapture sends WM_CAPTURECHANGED at once; with the flag still set,
        // OnCaptureChanged would take this normal release for a cancelled press.
        m_bDayTracking = FALSE;
        ReleaseCapture();
        Redraw();
        Notify(NM_CLICK);
    } else if (m_bArrowTracking) {
        m_bArrowTracking = FALSE;
        ReleaseCapture();
        Redraw();
    } else if (m_bTodayPressed || m_bNonePressed) {
        // Only a release on the pressed button counts: Today selects the current day, None clears.
        bool today = m_bTodayPressed != FALSE;
        bool released = hit == (today ? hitToday : hitNone);
        m_bTodayPressed = m_bTodayInside = m_bNonePressed = m_bNoneInside = FALSE;
        ReleaseCapture();
        if (released) {
            COleDateTime now = Today();
            // Both buttons bring the current month into first place, None as well as Today.
            SetDisplayedMonth(now.GetMonth(), now.GetYear());
            if (today) SetSelectedDate(now);
            else ClearSelection();
        }
        Redraw();
        if (released) Notify(NM_CLICK);
    } else if (m_bPickerOpen && m_pPicker) {
        // The chosen month lands where the pressed title was.
        CPoint screen(point);
        ClientToScreen(&screen);
        m_pPicker->HoverAt(screen);
        int month, year;
        m_pPicker->GetHovered(month, year);
        // The place in the grid has to be taken now, since ClosePicker clears m_pTitleHit and
        // deletes the list that holds the choice. If the third title was pressed (index 2) and
        // March 2024 chosen, the grid starts two months earlier, in January 2024.
        int index = m_pTitleHit ? static_cast<int>(m_pTitleHit - m_pMonths) : 0;
        int first = year * 12 + month - 1 - index;
        ClosePicker();
        ReleaseCapture();
        if (first >= 0) SetDisplayedMonth(first % 12 + 1, first / 12);
        Redraw();
    } else {
        CWnd::OnLButtonUp(flags, point);
    }
}

// Windows sends this in place of the second button-down, so the first click has already sent
// NM_CLICK. No flag is set here, and the release that follows falls through to the base class.
void CQelMonthCalendar::OnLButtonDblClk(UINT flags, CPoint point) {
    COleDateTime day;
    if (HitTest(point, &day) != hitDay) {
        CWnd::OnLButtonDblClk(flags, point);
        return;
    }
    SetSelectedDate(day);
    Redraw();
    Notify(NM_DBLCLK);
}

void CQelMonthCalendar::OnCaptureChanged(CWnd* wnd) {
    // Another window took the mouse in the middle of a press: nothing of it is carried out.
    if (wnd != this && (m_bDayTracking || m_bArrowTracking || m_bTodayPressed || m_bNonePressed || m_bPickerOpen)) {
        EndTracking();
        Redraw();
    }
    CWnd::OnCaptureChanged(wnd);
}

// Without this a dialog would use the arrow keys to move the focus between its controls.
UINT CQelMonthCalendar::OnGetDlgCode() { return DLGC_WANTARROWS; }

void CQelMonthCalendar::MoveSelection(int days) {
    int firstIndex = m_nFirstYear * 12 + m_nFirstMonth - 1;
    auto monthIndex = [](const COleDateTime& t) { return t.GetYear() * 12 + t.GetMonth() - 1; };
    auto shown = [&](const COleDateTime& t) {
        int i = monthIndex(t);
        // An unset date still gets a month index above, but the status test rejects it.
        return t.GetStatus() == COleDateTime::valid && i >= firstIndex && i < firstIndex + m_nMonthCount;
    };
    // From the selected day when it is in view, else from today when that is, else the first day shown.
    COleDateTime from = m_dtSelStart;
    if (!shown(from)) from = Today();
    if (!shown(from)) from = COleDateTime(m_nFirstYear, m_nFirstMonth, 1, 0, 0, 0);
    COleDateTime day = from + COleDateTimeSpan(static_cast<double>(days));
    if (day.GetStatus() != COleDateTime::valid) return;
    m_dtAnchor = day;
    SelectDay(day);
    int index = monthIndex(day);
    // Scrolls just far enough to show the day. With January to March on view, a move into April
    // makes February the first month, so that April comes last.
    if (index < firstIndex) SetDisplayedMonth(day.GetMonth(), day.GetYear());
    else if (index >= firstIndex + m_nMonthCount) {
        int first = index - (m_nMonthCount - 1);
        SetDisplayedMonth(first % 12 + 1, first / 12);
    }
    Redraw();
}

void CQelMonthCalendar::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    switch (ch) {
    case VK_LEFT: MoveSelection(-1); return;
    case VK_RIGHT: MoveSelection(1); return;
    case VK_UP: MoveSelection(-7); return;
    case VK_DOWN: MoveSelection(7); return;
    case VK_PRIOR: Page(-1); return;
    case VK_NEXT: Page(1); return;
    case VK_RETURN:
    case VK_SPACE:
        Notify(NM_CLICK);
        return;
    default:
        CWnd::OnKeyDown(ch, repeat, flags);
    }
}
