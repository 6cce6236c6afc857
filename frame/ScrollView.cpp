/*
 * Scrolls a view over content larger than its client area. Every route, whether scroll bar, wheel,
 * resize or new sizes, ends in ScrollToPosition, which limits the position, shifts the window
 * content and stores the result. VisibleSize decides which bars are needed and is recomputed each
 * time instead of being cached. UpdateBars brings the bars in line after a change of content or
 * client size.
 */
#include "frame/ScrollView.h"
#include "frame/Rect.h"
#include <algorithm>

namespace {
// Zero or negative steps, as in sizeDefault, select the fallback.
int Step(LONG given, int fallback) { return given > 0 ? static_cast<int>(given) : fallback; }
}

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() : m_nMapMode(MM_TEXT) {}

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
    m_nMapMode = mapMode;
    // Negative totals become 0, which keeps the upper limit in ScrollToPosition from falling below
    // 0.
    m_totalDev = CSize(std::max<LONG>(total.cx, 0), std::max<LONG>(total.cy, 0));
    m_pageDev = page;
    m_lineDev = line;
    UpdateBars();
}

// Works from the bar-free area, so the answer does not depend on which bars happen to be showing.
CSize CScrollView::VisibleSize(bool* horizontal, bool* vertical) const {
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    DWORD style = GetStyle();
    int barWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    int barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
    // The whole area as it would be without bars.
    int cx = client.Width() + ((style & WS_VSCROLL) ? barWidth : 0);
    int cy = client.Height() + ((style & WS_HSCROLL) ? barHeight : 0);
    bool h = m_totalDev.cx > cx;
    bool v = m_totalDev.cy > cy;
    // A bar in one direction takes room from the other.
    if (h && !v) v = m_totalDev.cy > cy - barHeight;
    // With 17-pixel bars, an area of 200 by 100 and content of 190 by 300, the vertical bar leaves
    // 183 across, so the horizontal one is needed too and 183 by 83 stays visible.
    if (v && !h) h = m_totalDev.cx > cx - barWidth;
    if (v) cx -= barWidth;
    if (h) cy -= barHeight;
    *horizontal = h;
    *vertical = v;
    return CSize(std::max(cx, 0), std::max(cy, 0));
}

void CScrollView::UpdateBars() {
    // Before the window exists the sizes are merely stored. The flag stops the nested call that
    // ShowScrollBar causes through OnSize.
    if (!m_hWnd || m_bUpdating) return;
    m_bUpdating = true;
    bool h = false, v = false;
    CSize visible = VisibleSize(&h, &v);
    // Pulls the position inside the new limits first, so that nPos below is already valid.
    ScrollToPosition(m_ptScroll);
    for (int bar : {SB_HORZ, SB_VERT}) {
        bool shown = bar == SB_HORZ ? h : v;
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range is inclusive and the bar stops at nMax - nPage + 1: a total of 300 with 100
        // visible gives nMax 299 and a last position of 200.
        si.nMax = shown ? (bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy) - 1 : 0;
        si.nPage = shown ? static_cast<UINT>(bar == SB_HORZ ? visible.cx : visible.cy) : 0;
        si.nPos = bar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y;
        ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
        ::ShowScrollBar(m_hWnd, bar, shown);
    }
    m_bUpdating = false;
}

void CScrollView::ScrollToPosition(POINT position) {
    if (!m_hWnd) return;
    bool h = false, v = false;
    CSize visible = VisibleSize(&h, &v);
    // A direction without a bar returns to 0, so content that now fits is not left shifted.
    CPoint target(h ? std::clamp<LONG>(position.x, 0, m_totalDev.cx - visible.cx) : 0,
                  v ? std::clamp<LONG>(position.y, 0, m_totalDev.cy - visible.cy) : 0);
    if (target == m_ptScroll) return;
    // The children move with the content; what comes into view is painted again.
    ::ScrollWindowEx(m_hWnd, m_ptScroll.x - target.x, m_ptScroll.y - target.y, nullptr, nullptr, nullptr, nullptr,
                     SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    // Stored only after the scroll, whose distance is the old position minus the new one: going
    // from 0 to 30 shifts the content by -30.
    m_ptScroll = target;
    ::SetScrollPos(m_hWnd, SB_HORZ, target.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, target.y, TRUE);
}

// Turns a scroll bar code into a wanted position on one axis. Results below 0 or past the end are
// left for ScrollToPosition to limit.
void CScrollView::ScrollBy(int bar, UINT code) {
    bool h = false, v = false;
    CSize visible = VisibleSize(&h, &v);
    bool horizontal = bar == SB_HORZ;
    int pos = horizontal ? m_ptScroll.x : m_ptScroll.y;
    int page = Step(horizontal ? m_pageDev.cx : m_pageDev.cy, horizontal ? visible.cx : visible.cy);
    // A tenth of the page, but at least 1, so that a tiny view still moves.
    int line = Step(horizontal ? m_lineDev.cx : m_lineDev.cy, std::max(page / 10, 1));
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // Deliberately beyond the last position; limiting brings it to total minus visible.
    case SB_BOTTOM: pos = horizontal ? m_totalDev.cx : m_totalDev.cy; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The 32-bit track position: the message's own is only 16 bits wide.
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, bar, &si);
        pos = si.nTrackPos;
        break;
    }
    // Other codes, such as SB_ENDSCROLL, leave the position alone.
    default: return;
    }
    // Starts from the current point so that the other axis keeps its place.
    CPoint target = m_ptScroll;
    (horizontal ? target.x : target.y) = pos;
    ScrollToPosition(target);
}

void CScrollView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // Growing the window can remove a bar or leave the position too far along, so both are worked
    // out again.
    UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar) CView::OnHScroll(code, pos, bar);  // a scroll bar control of the view's own
    else ScrollBy(SB_HORZ, code);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (bar) CView::OnVScroll(code, pos, bar);
    else ScrollBy(SB_VERT, code);
}

BOOL CScrollView::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // The wheel scrolls vertically only; without a vertical bar the base class gets the message.
    if (!(GetStyle() & WS_VSCROLL)) return CView::OnMouseWheel(flags, delta, point);
    // Stays at 3 if the system setting cannot be read.
    UINT lines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    bool h = false, v = false;
    CSize visible = VisibleSize(&h, &v);
    int page = Step(m_pageDev.cy, visible.cy);
    // WHEEL_PAGESCROLL is a marker for a whole page, not a count, so it must not be multiplied.
    int step = lines == WHEEL_PAGESCROLL ? page : static_cast<int>(lines) * Step(m_lineDev.cy, std::max(page / 10, 1));
    // A positive delta means up, hence the minus. With 3 lines of 10 pixels, a delta of 120 lowers
    // y by 30 and 60 lowers it by 15.
    ScrollToPosition(CPoint(m_ptScroll.x, m_ptScroll.y - delta * step / WHEEL_DELTA));
    return TRUE;
}
