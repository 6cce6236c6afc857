/*
 * Waits for the mouse to rest inside a registered rectangle, then shows that rectangle's text.
 * TrackPoint picks the region and starts the timer, OnTimer shows the window and paints it at
 * once, and OnPaint fits the window to its text. They share m_current, m_last and m_shown, and
 * TrackPoint does nothing until Create has succeeded.
 */
#include "ui/TipWnd.h"

IMPLEMENT_DYNAMIC(CTipWnd, CWnd)

BEGIN_MESSAGE_MAP(CTipWnd, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CTipWnd::CTipWnd() : m_delay(1000), m_current(-1), m_last(0, 0), m_shown(FALSE) {}

CTipWnd::~CTipWnd() {}

BOOL CTipWnd::Create(CWnd* parent) {
    if (!CWnd::CreateEx(0, nullptr, L"ITS ME", WS_CHILD, CRect(0, 0, 10, 10), parent, 0)) return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

void CTipWnd::TrackPoint(int x, int y) {
    if (!GetSafeHwnd()) return;
    CPoint point(x, y);
    if (point == m_last && m_current == -1) return;
    // A report that gets this far restarts the wait; outside all regions the timer stays stopped
    // and the tip hidden.
    KillTimer(TIMER_SHOW);
    if (m_shown) HideTip();
    // Where regions overlap, the one added first wins.
    for (INT_PTR i = 0; i < m_regions.GetSize(); ++i) {
        if (!m_regions[i].Holds(point)) continue;
        m_current = static_cast<short>(i);
        m_last = point;
        m_shown = FALSE;
        SetTimer(TIMER_SHOW, m_delay);
        return;
    }
}

void CTipWnd::HideTip() {
    m_shown = FALSE;
    if (GetSafeHwnd()) ShowWindow(SW_HIDE);
}

void CTipWnd::OnTimer(UINT_PTR id) {
    if (id == TIMER_SHOW) {
        // Set before painting, because OnPaint uses the region's text only while this is set.
        m_shown = TRUE;
        ShowWindow(SW_SHOW);
        Invalidate();
        UpdateWindow();
        KillTimer(TIMER_SHOW);
    }
    Default();
}

void CTipWnd::OnPaint() {
    CPaintDC dc(this);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CFont font;
    font.CreateFont(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    CBrush brush(RGB(255, 255, 0));
    frame::SelectGuard keepPen(&dc, &pen);
    frame::SelectGuard keepFont(&dc, &font);
    frame::SelectGuard keepBrush(&dc, &brush);
    CRect client;
    GetClientRect(&client);
    dc.Rectangle(&client);
    CString text = L" ";
    if (m_shown && m_current >= 0 && m_current < m_regions.GetSize()) text = m_regions[m_current].m_text;
    int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(0, 0, text);
    dc.SetBkMode(oldMode);
    // The box fits the text, one pixel bigger on every side, at the reported point.
    CSize size = dc.GetTextExtent(text);
    // A point of (40, 30) and a 50 by 15 text give a 52 by 17 window at (39, 29).
    CRect box(m_last, size);
    box.InflateRect(1, 1);
    SetWindowPos(nullptr, box.left, box.top, box.Width(), box.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}
