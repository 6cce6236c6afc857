/*
 * Moves a window with the captured mouse by comparing cursor positions in screen coordinates,
 * which stay valid while the window itself moves.
 */
#include "ui/QuarvMoveWnd.h"

CQuarvMoveWnd::CQuarvMoveWnd() : m_grab(0, 0), m_last(0, 0), m_moving(false), m_wnd(nullptr) {}

CQuarvMoveWnd::~CQuarvMoveWnd() {}

void CQuarvMoveWnd::Start(CWnd* wnd, CPoint point) {
    if (!wnd || !wnd->GetSafeHwnd()) return;
    m_wnd = wnd;
    m_grab = point;
    m_last = point;
    wnd->ClientToScreen(&m_last);
    wnd->SetCapture();
    m_moving = true;
}

void CQuarvMoveWnd::Move(CPoint point) {
    if (!m_moving || !m_wnd || !m_wnd->GetSafeHwnd()) return;
    CPoint screen = point;
    m_wnd->ClientToScreen(&screen);
    if (screen == m_last) return;
    // A grab at (10, 5) with the cursor at (300, 200) puts the corner at (290, 195).
    m_wnd->SetWindowPos(nullptr, screen.x - m_grab.x, screen.y - m_grab.y, 0, 0,
                        SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOZORDER);
    m_last = screen;
}

void CQuarvMoveWnd::End() {
    m_moving = false;
    ::ReleaseCapture();
}
