/*
 * Divides an area of a parent window into a row or column of panes with draggable bars between
 * them. Panes and bar rectangles are both kept in the parent's client coordinates, while the
 * splitter's own window lies behind the panes and shows between them as the bars. Layout waits
 * until every slot has a window; from then on a size or move message shares the area out by fixed
 * pixels and weights. A drag moves the two panes beside the bar, then measures all panes again so
 * that the next layout starts from the new sizes.
 */
#include "ui/QuarvSplitter.h"
#include "common/DrawUtil.h"
#include <algorithm>
#include <cmath>

// The run-time class lets ReplacePane and ApplyZOrder tell a nested splitter from an ordinary
// pane.
IMPLEMENT_DYNCREATE(CQuarvSplitter, CWnd)

// Sent by the hosts of the splitter; it has nothing to answer.
#define WM_SPLITTER_RESERVED 0x4C8

BEGIN_MESSAGE_MAP(CQuarvSplitter, CWnd)
    ON_WM_CREATE()
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_WM_MOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_MESSAGE(WM_SPLITTER_RESERVED, OnReservedMessage)
END_MESSAGE_MAP()

CQuarvSplitter::CQuarvSplitter(CWnd* parent, int style, int count, int barWidth, const CRect& margins)
    : m_parent(parent),
      m_panes(static_cast<size_t>(std::max(count, 0))),
      m_barWidth(std::max(barWidth, 0)),
      m_margins(margins),
      m_orientation(style & 0x0F),
      m_flags(style & 0x0F00),
      m_bars(static_cast<size_t>(std::max(count, 0))) {}

CQuarvSplitter::~CQuarvSplitter() = default;

BOOL CQuarvSplitter::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                            UINT id, CCreateContext* context) {
    return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CQuarvSplitter::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    // The panes above it must not be painted over by the bars.
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

int CQuarvSplitter::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (!m_parent) m_parent = GetParent();
    return 0;
}

// Once true the answer sticks: the panes are not looked at again.
BOOL CQuarvSplitter::IsReady() {
    if (!m_ready && std::all_of(m_panes.begin(), m_panes.end(), [](const Pane& p) { return p.wnd != nullptr; }))
        m_ready = 1;
    return m_ready;
}

BOOL CQuarvSplitter::AddPane(int index, CWnd* wnd, BYTE size, int kind) {
    if (!IsPane(index)) return FALSE;
    Pane& pane = m_panes[Index(index)];
    if (pane.wnd) return FALSE;
    pane.wnd = wnd;
    pane.size = size;
    pane.kind = kind;
    if (wnd && wnd->GetSafeHwnd())
        wnd->SetWindowPos(&wndNoTopMost, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    // Fixed sizes are pixels and stay out of the total; weights 1 and 3 make 4, so the panes get a
    // quarter and three quarters of the shared room.
    if (kind != FIXED) m_totalWeight += size;
    return TRUE;
}

CRect CQuarvSplitter::PaneRect(const Pane& pane) const {
    CRect rect;
    pane.wnd->GetWindowRect(&rect);
    m_parent->ScreenToClient(&rect);
    return rect;
}

BOOL CQuarvSplitter::ReplacePane(int index, CWnd* wnd) {
    if (!wnd || !IsReady() || !IsPane(index) || !m_parent) return FALSE;
    Pane& pane = m_panes[Index(index)];
    // When the slot holds a nested splitter, the new window takes that splitter's first slot and
    // is given the nested splitter's whole area; the nested splitter itself stays in place here.
    auto* nested = DYNAMIC_DOWNCAST(CQuarvSplitter, pane.wnd);
    CRect rect;
    if (nested && nested->GetPaneCount() > 0) {
        GetChildRect(m_parent, nested, &rect);
        nested->m_panes[0].wnd = wnd;
    } else {
        rect = PaneRect(pane);
        pane.wnd = wnd;
    }
    wnd->MoveWindow(&rect, TRUE);
    // A window made before the splitter lies below it: bring it up where it can be seen.
    wnd->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    UpdateWindow();
    return TRUE;
}

void CQuarvSplitter::SetPaneSize(int index, int width, int height) {
    if (!IsReady() || !IsPane(index)) return;
    m_panes[Index(index)].size = std::max(SideBySide() ? width : height, 0);
}

BOOL CQuarvSplitter::SetPane(int index, int size, int kind) {
    if (!IsPane(index)) return FALSE;
    Pane& pane = m_panes[Index(index)];
    pane.size = std::max(size, 0);
    pane.kind = kind;
    // Summed afresh because both the size and the kind may have changed. The panes themselves do
    // not move until the next layout.
    m_totalWeight = 0;
    for (const Pane& p : m_panes)
        if (p.kind != FIXED) m_totalWeight += p.size;
    return TRUE;
}

void CQuarvSplitter::Relayout() {
    if (IsReady()) RecalcLayout();
}

void CQuarvSplitter::PaintGradient(CDC* dc, const CRect& rect, COLORREF from, COLORREF to) {
    DrawGradient(dc, rect, from, to, TRUE);
}

void CQuarvSplitter::FitToParent() {
    if (!IsReady() || !m_parent || !m_hWnd) return;
    CRect client;
    m_parent->GetClientRect(&client);
    int width = std::max<int>(client.Width() - m_margins.left - m_margins.right, 0);
    int height = std::max<int>(client.Height() - m_margins.top - m_margins.bottom, 0);
    // The size and move messages that follow from this lay out the panes through OnSize and
    // OnMove.
    MoveWindow(m_margins.left, m_margins.top, width, height, TRUE);
    ApplyZOrder();
}

void CQuarvSplitter::ApplyZOrder() {
    for (const Pane& pane : m_panes) {
        if (!pane.wnd || !pane.wnd->GetSafeHwnd()) continue;
        if (auto* nested = DYNAMIC_DOWNCAST(CQuarvSplitter, pane.wnd))
            nested->ApplyZOrder();
        else
            pane.wnd->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // Goes last: a nested splitter has just sent itself to the bottom, and this one must end up
    // below it as well as below the panes.
    SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Fixed panes keep their pixels; the weighted ones share what is left by weight. Every pane but the
// last gives up the bar's width to the bar after it. A splitter too small for its panes squeezes
// them to nothing rather than to negative sizes, and cuts them off at its far edge.
void CQuarvSplitter::RecalcLayout(int, int) {
    // The weight test also keeps the division below from dividing by zero.
    if (!IsReady() || !m_parent || !m_hWnd || m_totalWeight <= 0) return;
    CRect area;
    GetChildRect(m_parent, this, &area);
    const int bar = m_barWidth;
    const size_t count = m_panes.size();
    auto barAfter = [&](size_t i) { return i + 1 < count ? bar : 0; };
    // A fixed pane smaller than its bar still leaves the bar its width.
    int fixed = 0;
    for (size_t i = 0; i < count; ++i)
        if (m_panes[i].kind == FIXED) fixed += std::max(m_panes[i].size, barAfter(i));
    const bool side = SideBySide();
    // With 300 pixels, a bar of 4, a fixed pane of 100 and two panes of weight 1, room is 200. The
    // panes then span 0 to 96, 100 to 196 and 200 to 300, with bars at 96 and 196.
    const int room = (side ? area.Width() : area.Height()) - fixed;
    const int end = side ? area.right : area.bottom;
    int pos = side ? area.left : area.top;
    for (size_t i = 0; i < count; ++i) {
        const Pane& pane = m_panes[i];
        // Shares are cut to whole pixels: three equal weights in a room of 100 get 33 each, and
        // one pixel stays uncovered at the far edge.
        int extent = pane.kind == FIXED
                         ? pane.size
                         : static_cast<int>(std::trunc(static_cast<double>(pane.size) / m_totalWeight * room));
        // Nothing negative, nothing past the splitter's far edge.
        const int start = std::min(pos, end);
        // start never exceeds end, so the upper bound is not below 0, as std::clamp requires.
        extent = std::clamp(extent - barAfter(i), 0, end - start);
        CRect rect = side ? CRect(start, area.top, start + extent, area.bottom)
                          : CRect(area.left, start, area.right, start + extent);
        if (pane.wnd && pane.wnd->GetSafeHwnd()) {
            pane.wnd->MoveWindow(&rect, TRUE);
            pane.wnd->Invalidate();
            pane.wnd->UpdateWindow();
        }
        // The last pane gets an entry too, but GetBarRect and HitTestBar leave it out, since no
        // pane follows it.
        m_bars[i] = side ? CRect(rect.right, rect.top, std::min<int>(rect.right + bar, end), rect.bottom)
                         : CRect(rect.left, rect.bottom, rect.right, std::min<int>(rect.bottom + bar, end));
        pos = start + extent + bar;
    }
}

BOOL CQuarvSplitter::GetBarRect(int index, CRect& rect) const {
    if (index < 0 || index + 1 >= GetPaneCount()) return FALSE;
    rect = m_bars[Index(index)];
    return TRUE;
}

int CQuarvSplitter::HitTestBar(CPoint point) const {
    for (int i = 0; i + 1 < GetPaneCount(); ++i)
        if (m_bars[Index(i)].PtInRect(point)) return i;
    return -1;
}

void CQuarvSplitter::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (IsReady()) RecalcLayout();
}

// The panes are placed in the parent's coordinates and do not travel with the splitter, so a plain
// move needs a layout as well.
void CQuarvSplitter::OnMove(int x, int y) {
    CWnd::OnMove(x, y);
    if (IsReady()) RecalcLayout();
}

BOOL CQuarvSplitter::OnSetCursor(CWnd*, UINT, UINT) {
    DWORD pos = ::GetMessagePos();
    // The signed macros matter on screens left of or above the primary one, where coordinates are
    // negative.
    CPoint point(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    LPCWSTR cursor = IDC_ARROW;
    if (m_parent) {
        m_parent->ScreenToClient(&point);
        if (HitTestBar(point) >= 0) cursor = SideBySide() ? IDC_SIZEWE : IDC_SIZENS;
    }
    ::SetCursor(::LoadCursorW(nullptr, cursor));
    return FALSE;
}

// The coordinate across the layout is pinned to 0, so the dragged picture slides along one axis.
// The result is in screen coordinates, to match the desktop window given to DragEnter.
CPoint CQuarvSplitter::DragPoint(CPoint client) const {
    CPoint point = SideBySide() ? CPoint(client.x, 0) : CPoint(0, client.y);
    ClientToScreen(&point);
    return point;
}

void CQuarvSplitter::OnLButtonDown(UINT flags, CPoint point) {
    CWnd::OnLButtonDown(flags, point);
    // A press during a running drag is ignored.
    if (m_dragBar >= 0 || !m_parent) return;
    CPoint inParent(point);
    MapWindowPoints(m_parent, &inParent, 1);
    int bar = HitTestBar(inParent);
    if (bar >= 0) BeginBarDrag(bar, point);
}

void CQuarvSplitter::BeginBarDrag(int bar, CPoint client) {
    SetCapture();
    // Set before the picture is made: if that fails, the drag goes on without one, because
    // OnLButtonUp looks at m_dragBar alone.
    m_dragBar = bar;
    m_dragAnchor = client;
    // The picture dragged is the bar itself, copied from the splitter's window.
    CRect rect = m_bars[Index(bar)];
    m_parent->MapWindowPoints(this, &rect);
    auto image = std::make_unique<CImageList>();
    if (rect.Width() > 0 && rect.Height() > 0 && image->Create(rect.Width(), rect.Height(), ILC_COLOR8 | ILC_MASK, 1, 1)) {
        CDC* window = GetDC();
        CDC memory;
        CBitmap picture;
        if (memory.CreateCompatibleDC(window) && picture.CreateCompatibleBitmap(window, rect.Width(), rect.Height())) {
            {
                // The inner block takes picture out of the memory DC before Add uses it, as a
                // bitmap selected in a DC cannot be added to an image list.
                frame::SelectGuard select(&memory, &picture);
                memory.BitBlt(0, 0, rect.Width(), rect.Height(), window, rect.left, rect.top, SRCCOPY);
            }
            image->Add(&picture, RGB(255, 255, 255));
        }
        ReleaseDC(window);
        if (image->BeginDrag(0, CPoint(0, 0))) {
            CImageList::DragEnter(GetDesktopWindow(), DragPoint(client));
            // Kept only once BeginDrag has succeeded, so EndBarDrag ends just those image drags
            // that really began.
            m_dragImage = std::move(image);
        }
    }
}

void CQuarvSplitter::OnMouseMove(UINT flags, CPoint point) {
    CWnd::OnMouseMove(flags, point);
    if (m_dragBar >= 0 && m_dragImage) CImageList::DragMove(DragPoint(point));
}

void CQuarvSplitter::OnLButtonUp(UINT flags, CPoint point) {
    CWnd::OnLButtonUp(flags, point);
    if (m_dragBar < 0) return;
    // The bar and the distance are saved first because EndBarDrag resets both the bar and the
    // anchor.
    const int bar = m_dragBar;
    const int distance = Along(point) - Along(m_dragAnchor);
    // Only a release on one of the bar's two panes moves it.
    CPoint screen(point);
    ClientToScreen(&screen);
    CRect before, after;
    m_panes[Index(bar)].wnd->GetWindowRect(&before);
    m_panes[Index(bar) + 1].wnd->GetWindowRect(&after);
    EndBarDrag();
    if (before.PtInRect(screen) || after.PtInRect(screen)) {
        MoveBar(bar, distance);
        m_parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

void CQuarvSplitter::OnCaptureChanged(CWnd* wnd) {
    // Capture taken away in the middle of a drag (another window, a menu): the drag is off.
    if (m_dragBar >= 0) EndBarDrag();
    CWnd::OnCaptureChanged(wnd);
}

void CQuarvSplitter::EndBarDrag() {
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED back to
    // OnCaptureChanged, which would otherwise end the drag a second time.
    m_dragBar = -1;
    m_dragAnchor = CPoint(0, 0);
    if (GetCapture() == this) ::ReleaseCapture();
    if (m_dragImage) {
        CImageList::DragLeave(GetDesktopWindow());
        CImageList::EndDrag();
        m_dragImage.reset();
    }
}

// The bar and the two panes beside it move together; a pane is never pushed past its other edge.
void CQuarvSplitter::MoveBar(int bar, int distance) {
    Pane& first = m_panes[Index(bar)];
    Pane& second = m_panes[Index(bar) + 1];
    CRect a = PaneRect(first), b = PaneRect(second);
    const bool side = SideBySide();
    const int roomBefore = side ? a.Width() : a.Height();
    const int roomAfter = side ? b.Width() : b.Height();
    // With 100 pixels before the bar and 50 after it, a drag of -120 becomes -100 and one of 80
    // becomes 50.
    distance = std::clamp(distance, -std::max(roomBefore, 0), std::max(roomAfter, 0));
    if (side) {
        a.right += distance;
        b.left += distance;
        m_bars[Index(bar)].OffsetRect(distance, 0);
    } else {
        a.bottom += distance;
        b.top += distance;
        m_bars[Index(bar)].OffsetRect(0, distance);
    }
    first.wnd->MoveWindow(&a, TRUE);
    second.wnd->MoveWindow(&b, TRUE);
    MeasurePanes();
}

// From a drag on, the sizes are the panes' pixels, so later layouts keep the dragged proportions.
// A weighted pane squeezed to nothing keeps a weight of 1: a total of 0 would stop every layout.
void CQuarvSplitter::MeasurePanes() {
    m_totalWeight = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        Pane& pane = m_panes[i];
        CRect rect = PaneRect(pane);
        // The bar's width is added because RecalcLayout takes it off again. Panes of 96 and 200
        // with a bar of 4 are stored as 100 and 200; over 300 pixels the next layout gives 96 and
        // 200 once more.
        int size = (SideBySide() ? rect.Width() : rect.Height()) + (i + 1 < m_panes.size() ? m_barWidth : 0);
        pane.size = std::max(size, 0);
        if (pane.kind != FIXED) {
            pane.size = std::max(pane.size, 1);
            m_totalWeight += pane.size;
        }
    }
}

void CQuarvSplitter::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    if (m_flags & (THIN_BORDER | ETCHED_BORDER)) {
        m_borderWidth = (m_flags & THIN_BORDER) ? 1 : 2;
        // Without calcValidRects the argument is a plain RECT, the same first member.
        ::InflateRect(&params->rgrc[0], -m_borderWidth, -m_borderWidth);
    }
    CWnd::OnNcCalcSize(calcValidRects, params);
}

void CQuarvSplitter::OnNcPaint() {
    if (!(m_flags & (THIN_BORDER | ETCHED_BORDER))) return;
    HDC hdc = ::GetDCEx(m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE);
    if (!hdc) return;
    CRect window;
    GetWindowRect(&window);
    // A window DC has its origin at the window's corner, so the rectangle starts at 0, 0 and not
    // at the screen position.
    CRect rect(0, 0, window.Width(), window.Height());
    CDC* dc = CDC::FromHandle(hdc);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_flags & THIN_BORDER) {
        dc->Draw3dRect(&rect, shadow, shadow);
    } else {
        // Two nested rectangles with light and dark swapped look like a groove two pixels wide.
        dc->Draw3dRect(&rect, shadow, highlight);
        rect.DeflateRect(1, 1);
        dc->Draw3dRect(&rect, highlight, shadow);
    }
    ::ReleaseDC(m_hWnd, hdc);
}

// Empty on purpose of effect: presses on the border get no default handling.
void CQuarvSplitter::OnNcLButtonDown(UINT, CPoint) {}
void CQuarvSplitter::OnNcLButtonUp(UINT, CPoint) {}
LRESULT CQuarvSplitter::OnReservedMessage(WPARAM, LPARAM) { return 0; }
