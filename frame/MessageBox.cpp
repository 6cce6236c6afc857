/*
 * Routes message boxes through ShowMessageBox, which calls the installed hook or else shows the
 * system box. The hook and its context form a pair, set and read together under GlobalLock.
 */
#include "frame/MessageBox.h"
#include "frame/ModuleState.h"
#include "frame/WinApp.h"
#include "frame/String.h"

namespace {
frame::MessageBoxHook g_hook = nullptr;
void* g_context = nullptr;
}

namespace frame {

void SetMessageBoxHook(MessageBoxHook hook, void* context, MessageBoxHook* previous, void** previousContext) {
    GlobalLock lock;
    if (previous) *previous = g_hook;
    if (previousContext) *previousContext = g_context;
    g_hook = hook;
    g_context = context;
}

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    MessageBoxHook hook;
    void* context;
    {
        // The pair is copied and the lock released before the box runs, since an open box would
        // otherwise hold up every thread that needs the lock.
        GlobalLock lock;
        hook = g_hook;
        context = g_context;
    }
    // Windows would title a box with a null caption "Error", so the program's name or empty text
    // is used.
    if (!caption) {
        CWinApp* app = AfxGetApp();
        caption = app && app->m_pszAppName ? app->m_pszAppName : L"";
    }
    if (hook) return hook(owner, text ? text : L"", caption, type, context);
    return ::MessageBoxW(owner, text, caption, type);
}

}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    CWnd* main = AfxGetMainWnd();
    HWND owner = ::GetActiveWindow();
    if (!owner && main) owner = main->GetSafeHwnd();
    return frame::ShowMessageBox(owner, text, nullptr, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(textId);
    return AfxMessageBox(text.GetString(), type, helpId);
}
