#pragma once
// Small fixtures of the control, drawing and menu tests.
#include "tests/support/TestSupport.h"
#include <string>
#include <vector>

namespace frametest {

inline std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ",") + s;
    return out;
}

// A visible top-level window of a plain colour at the screen's top-left corner, for controls
// to live in and for pixels to be read back from. The events list records what handlers saw.
class CTestParent : public CWnd {
public:
    explicit CTestParent(int width = 300, int height = 200) {
        HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), white), L"test parent",
                 WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, nullptr, nullptr);
        UpdateWindow();
    }
    ~CTestParent() override { DestroyWindow(); }
    std::vector<std::string> events;
};

// The colour of a client pixel of a window, read from the window's own surface.
inline COLORREF ClientPixel(CWnd* wnd, int x, int y) {
    CClientDC dc(wnd);
    return dc.GetPixel(x, y);
}

// A click with the left button at a client point. The release is queued before the press so that a
// control which watches for a drag in a loop of its own finds it; a control without such a loop gets
// it straight after the press, before anything else of the queue can come between.
inline void Click(HWND wnd, int x, int y) {
    ::PostMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    MSG msg;
    if (::PeekMessageW(&msg, wnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE))
        ::SendMessageW(wnd, msg.message, msg.wParam, msg.lParam);
    qvtest::Pump(20);
}

// The space bar pressed and released on a button. Unlike a mouse press it does not take the focus,
// which a window of another test running at the same time may take back in the middle of a click.
inline void PressSpace(HWND wnd) {
    ::SendMessageW(wnd, WM_KEYDOWN, VK_SPACE, 0x00390001);
    ::SendMessageW(wnd, WM_KEYUP, VK_SPACE, 0xC0390001);
    qvtest::Pump(20);
}

}
