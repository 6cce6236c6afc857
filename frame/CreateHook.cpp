/*
 * Ties a C++ window object to its handle while the system is still creating the window. Hook
 * leaves the object in the thread state, Proc takes it at the first window that is not an IME one,
 * and Unhook reports whether it was taken. Hook must run just before the create call and Unhook
 * after it, on the same thread.
 */
#include "frame/CreateHook.h"
#include "frame/ThreadState.h"
#include "frame/Wnd.h"

namespace {

bool IsImeClass(LPCWSTR cls) {
    if (!cls || IS_INTRESOURCE(cls)) return false;
    return lstrcmpiW(cls, L"IME") == 0 || lstrcmpiW(cls, L"MSCTFIME UI") == 0;
}

}

// The window being created on this thread is attached to its object at
// HCBT_CREATEWND, before the first message (WM_GETMINMAXINFO) reaches it.
LRESULT CALLBACK FrameCreateHook::Proc(int code, WPARAM wParam, LPARAM lParam) {
    frame::ThreadState* ts = frame::GetThreadState();
    if (code == HCBT_CREATEWND && ts->wndInit) {
        auto* cbt = reinterpret_cast<LPCBT_CREATEWNDW>(lParam);
        if (!IsImeClass(cbt->lpcs->lpszClass)) {
            CWnd* wnd = ts->wndInit;
            // Cleared before attaching, so that a window created from inside AttachAtCreate is not
            // taken for this one.
            ts->wndInit = nullptr;
            wnd->AttachAtCreate(reinterpret_cast<HWND>(wParam));
        }
    }
    return CallNextHookEx(ts->cbtHook, code, wParam, lParam);
}

void FrameCreateHook::Hook(CWnd* wnd) {
    frame::ThreadState* ts = frame::GetThreadState();
    // Installed once per thread and kept: Unhook clears wndInit but leaves the hook in place.
    if (!ts->cbtHook) ts->cbtHook = SetWindowsHookExW(WH_CBT, &Proc, nullptr, GetCurrentThreadId());
    ts->wndInit = wnd;
}

bool FrameCreateHook::Unhook() {
    frame::ThreadState* ts = frame::GetThreadState();
    bool attached = ts->wndInit == nullptr;
    ts->wndInit = nullptr;
    return attached;
}
