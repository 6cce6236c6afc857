#pragma once
// Attaches the window that CWnd::CreateEx or a dialog creates to its object as it is made.
#include "frame/FrameApi.h"

class CWnd;

struct FrameCreateHook {
    static void Hook(CWnd* wnd);
    // TRUE when the hook attached the window.
    static bool Unhook();
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam);
};
