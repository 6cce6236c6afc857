/*
 * Paints a header control entirely by itself. OnPaint fills the client area with the start colour,
 * then PaintColumn lays gradient, edge and caption over it for each item whose rectangle is known.
 */
#include "ui/GradientHeaderCtrl.h"
#include "ui/MemDC.h"
#include "common/DrawUtil.h"

BEGIN_MESSAGE_MAP(CGradientHeaderCtrl, CHeaderCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGradientHeaderCtrl::CGradientHeaderCtrl(COLORREF end, COLORREF shadow, COLORREF start)
    : m_end(end), m_shadow(shadow), m_start(start) {}

CGradientHeaderCtrl::~CGradientHeaderCtrl() = default;

void CGradientHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Nothing is erased here because OnPaint covers the whole client area, which avoids a flash of
// background.
BOOL CGradientHeaderCtrl::OnEraseBkgnd(CDC*) { return FALSE; }

void CGradientHeaderCtrl::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Declared after paint, so it is destroyed first, while the paint DC still exists.
    CMemDC dc(&paint, client);
    dc.FillSolidRect(&client, m_start);
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        CRect rect;
        if (GetItemRect(i, &rect)) PaintColumn(paint, dc, i, rect);
    }
}

void CGradientHeaderCtrl::PaintColumn(CDC& paint, CDC& dc, int index, const CRect& rect) {
    dc.FillSolidRect(&rect, m_start);
    DrawGradient(&dc, rect, m_start, m_end, TRUE);
    dc.Draw3dRect(&rect, m_end, m_shadow);

    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_HEADER;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = paint.GetSafeHdc();
    dis.rcItem = rect;
    DrawItem(&dis);

    // GetItem is told 255 characters, which leaves the last zeroed element as a terminator.
    wchar_t text[255 + 1] = {};
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_ORDER;
    item.pszText = text;
    item.cchTextMax = 255;
    if (!GetItem(index, &item)) return;
    CFont font;
    if (!font.CreatePointFont(90, L"Gulim121")) return;
    // The guard is declared after the font and so ends before it; a font must not be deleted while
    // a DC has it selected.
    frame::SelectGuard select(&dc, &font);
    dc.SetBkMode(TRANSPARENT);
    CRect textRect(rect);
    dc.DrawText(text, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}
