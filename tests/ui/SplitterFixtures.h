#pragma once
// Fixtures of the splitter tests and the demonstration dialog: pane windows and mouse drags.
#include "tests/frame/ControlFixtures.h"
#include "ui/QuarvSplitter.h"
#include <memory>
#include <vector>

namespace uitest {

// A window's rectangle in its parent's client coordinates.
inline CRect RectInParent(CWnd* wnd) {
    CRect rect;
    wnd->GetWindowRect(&rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(wnd->GetSafeHwnd()), reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// Plain child windows of a parent, made where nothing would put them.
struct Panes {
    Panes(CWnd* parent, int count) {
        for (int i = 0; i < count; ++i) {
            windows.push_back(std::make_unique<CWnd>());
            REQUIRE(windows.back()->CreateEx(WS_EX_STATICEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE,
                                             CRect(1, 1, 9, 9), parent, static_cast<UINT>(100 + i)));
        }
    }
    CWnd* operator[](int i) const { return windows[static_cast<size_t>(i)].get(); }
    CRect Rect(int i) const { return RectInParent((*this)[i]); }
    std::vector<std::unique_ptr<CWnd>> windows;
};

// A press on a point of the splitter's client area, a move half-way and the release at another.
inline void DragBar(CQuarvSplitter& splitter, CPoint from, CPoint to) {
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    CPoint half((from.x + to.x) / 2, (from.y + to.y) / 2);
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(half.x, half.y));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

inline void CreateSplitter(CQuarvSplitter& splitter, CWnd* parent) {
    REQUIRE(splitter.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 40, 200, 200), parent, 2));
}

}
