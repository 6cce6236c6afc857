/*
 * Works out where a child window lies inside its parent and paints two-colour gradients as a
 * series of solid bands. The overloads that take window objects or loose values only repackage
 * their arguments; the handle version of GetChildRect and the GRADIENTINFO version of DrawGradient
 * do the work, the latter through Blend and FillSolid.
 */
#include "common/DrawUtil.h"
#include "frame/DC.h"

namespace {

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    if (right <= left || bottom <= top) return;
    RECT r{left, top, right, bottom};
    COLORREF old = SetBkColor(dc, color);
    // With ETO_OPAQUE and no text this paints just the rectangle in the background colour, so no
    // brush has to be created.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// Step 198 yields exactly the second value: from 10 to 208, step 99 gives 109 and step 198 gives
// 208.
int Blend(int from, int to, int step) { return from + (to - from) * step / 198; }

}

void GetChildRect(HWND parent, HWND child, LPRECT rect) {
    if (!rect) return;
    RECT p{}, c{};
    ::GetClientRect(parent, &p);
    ::GetClientRect(child, &c);
    ::MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&p), 2);
    ::MapWindowPoints(child, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&c), 2);
    rect->left = c.left - p.left;
    rect->top = c.top - p.top;
    rect->right = c.right - p.left;
    rect->bottom = c.bottom - p.top;
}

void GetChildRect(CWnd* parent, CWnd* child, LPRECT rect) {
    GetChildRect(parent ? parent->GetSafeHwnd() : nullptr, child ? child->GetSafeHwnd() : nullptr, rect);
}

void DrawGradient(CDC* dc, const CRect& rect, COLORREF color1, COLORREF color2, BOOL vertical) {
    GRADIENTINFO gradient{rect, color1, color2, vertical};
    DrawGradient(dc, gradient);
}

void DrawGradient(CDC* dc, const GRADIENTINFO& gradient) {
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    if (!hdc) return;
    const CRect& r = gradient.rect;
    const COLORREF c1 = gradient.color1, c2 = gradient.color2;
    const int extent = gradient.vertical ? r.Height() : r.Width();
    const float step = static_cast<float>(extent) / 255.0f;
    // COLORREF holds blue in its highest colour byte, so this compares blue first, then green,
    // then red, and not brightness.
    const bool swapped = static_cast<DWORD>(c2) < static_cast<DWORD>(c1);
    for (int i = 0; i < 255; ++i) {
        COLORREF color;
        if (swapped && i < 64) {
            color = c1;
        } else if (i < 199 || swapped) {
            int j = swapped ? i - 64 : i;
            color = RGB(Blend(GetRValue(c1), GetRValue(c2), j), Blend(GetGValue(c1), GetGValue(c2), j),
                        Blend(GetBValue(c1), GetBValue(c2), j));
        } else {
            color = c2;
        }
        // Neighbouring bands share an edge, so rounding leaves no gaps; at an extent of 100 many
        // bands are empty and FillSolid skips them.
        int from = static_cast<int>(static_cast<float>(i) * step);
        int to = static_cast<int>(static_cast<float>(i + 1) * step);
        if (gradient.vertical) FillSolid(hdc, r.left, r.top + from, r.right, r.top + to, color);
        else FillSolid(hdc, r.left + from, r.top, r.left + to, r.bottom, color);
    }
    if (!swapped) FillSolid(hdc, r.left, r.bottom - 1, r.right, r.bottom, c1);
}
