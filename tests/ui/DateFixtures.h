#pragma once
// Fixtures of the calendar and date-edit tests: a parent that records notifications, mouse and key
// input sent as window messages, and a hook that refuses to create pop-up windows.
#include "tests/support/TestSupport.h"
#include "tests/frame/ControlFixtures.h"
#include "ui/QelMonthCalendar.h"
#include <string>
#include <vector>

namespace datetest {

const UINT kCalendarId = 100;

// The framework tests' parent window, keeping the notifications of the calendar (kCalendarId).
class CNotifyParent : public frametest::CTestParent {
public:
    explicit CNotifyParent(int width = 420, int height = 320) : CTestParent(width, height) {}
    std::vector<std::string> notes;

protected:
    afx_msg void OnClick(NMHDR* header, LRESULT*) { notes.push_back(header->hwndFrom ? "click" : "click?"); }
    afx_msg void OnDoubleClick(NMHDR*, LRESULT*) { notes.push_back("dblclk"); }
    DECLARE_MESSAGE_MAP()
};

using frametest::Join;

inline LPARAM At(CPoint p) { return MAKELPARAM(p.x, p.y); }
inline void Press(HWND wnd, CPoint p) { ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p)); }
inline void Move(HWND wnd, CPoint p, bool down = true) { ::SendMessageW(wnd, WM_MOUSEMOVE, down ? MK_LBUTTON : 0, At(p)); }
inline void Release(HWND wnd, CPoint p) { ::SendMessageW(wnd, WM_LBUTTONUP, 0, At(p)); }
inline void Click(HWND wnd, CPoint p) {
    Press(wnd, p);
    Release(wnd, p);
}
inline void DoubleClick(HWND wnd, CPoint p) {
    Click(wnd, p);
    ::SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
    Release(wnd, p);
}
inline void Key(HWND wnd, UINT vk) {
    ::SendMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::SendMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

// The centre of the cell where the calendar drew a day.
inline CPoint DayPoint(const CQelMonthCalendar& calendar, const COleDateTime& day) {
    CRect r;
    if (!calendar.GetDayRect(day, &r)) return CPoint(-100, -100);
    return r.CenterPoint();
}

inline COleDateTime Today() {
    COleDateTime now = COleDateTime::GetCurrentTime();
    return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

inline std::string Ymd(const COleDateTime& t) {
    if (t.GetStatus() != COleDateTime::valid) return "invalid";
    return qvtest::Narrow(t.Format(L"%Y-%m-%d"));
}

// While it lives, no pop-up window can be created on this thread.
class CRefusePopups {
public:
    CRefusePopups() { s_hook = ::SetWindowsHookExW(WH_CBT, &Proc, nullptr, ::GetCurrentThreadId()); }
    ~CRefusePopups() { ::UnhookWindowsHookEx(s_hook); }
    static int refused;

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND && (reinterpret_cast<LPCBT_CREATEWNDW>(lParam)->lpcs->style & WS_POPUP)) {
            ++refused;
            return 1;
        }
        return ::CallNextHookEx(s_hook, code, wParam, lParam);
    }
    static HHOOK s_hook;
};

}
