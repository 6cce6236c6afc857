#include "frame/DialogTemplate.h"
#include "frame/ModuleState.h"
#include "frame/CreateHook.h"
#include "frame/Wnd.h"

namespace {
// The dialog manager needs a dialog procedure; every message reaches the object
// through the subclassed window procedure instead.
INT_PTR CALLBACK FrameDlgProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Skips a name-or-ordinal field of a dialog template.
const WORD* SkipNameOrOrdinal(const WORD* p) {
    if (*p == 0) return p + 1;
    if (*p == 0xFFFF) return p + 2;
    while (*p) ++p;
    return p + 1;
}

// The window class a template names, or null when it uses the dialog class.
LPCWSTR TemplateClass(LPCDLGTEMPLATEW t) {
    auto p = reinterpret_cast<const WORD*>(t);
    bool extended = p[0] == 1 && p[1] == 0xFFFF;
    p += extended ? 13 : 9;  // the fixed header before the menu field
    p = SkipNameOrOrdinal(p);
    if (*p == 0) return nullptr;
    if (*p == 0xFFFF) return MAKEINTRESOURCEW(p[1]);
    return reinterpret_cast<LPCWSTR>(p);
}
}

namespace frame {

DialogTemplate FindDialogTemplate(LPCWSTR name) {
    DialogTemplate found;
    if (!name) return found;
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = ::FindResourceW(module, name, RT_DIALOG);
    if (!res) return found;
    HGLOBAL data = ::LoadResource(module, res);
    if (!data) return found;
    found.data = static_cast<LPCDLGTEMPLATEW>(::LockResource(data));
    found.size = ::SizeofResource(module, res);
    found.module = module;
    return found;
}

BOOL CreateDialogWindow(CWnd* wnd, LPCDLGTEMPLATEW data, HWND parent, HINSTANCE instance, bool* attached) {
    // A template of a library may name a class that the program (or another library) registered.
    LPCWSTR cls = TemplateClass(data);
    if (cls) instance = frame::FindClassInstance(cls, instance);
    FrameCreateHook::Hook(wnd);
    HWND hWnd = ::CreateDialogIndirectParamW(instance, data, parent, &FrameDlgProc, 0);
    bool made = FrameCreateHook::Unhook();
    if (attached) *attached = made;
    return hWnd != nullptr && made && wnd->m_hWnd == hWnd;
}

}
