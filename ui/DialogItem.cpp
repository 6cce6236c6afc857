/*
 * Attaches a control object to a dialog's child window, checking both window handles first so that
 * SubclassDlgItem gets existing windows.
 */
#include "ui/DialogItem.h"

BOOL AttachDialogItem(CWnd& control, CWnd* parent, UINT id) {
    HWND parentWnd = parent->GetSafeHwnd();
    if (!parentWnd || !::IsWindow(parentWnd)) return FALSE;
    HWND child = ::GetDlgItem(parentWnd, static_cast<int>(id));
    if (!child || !::IsWindow(child)) return FALSE;
    return control.SubclassDlgItem(id, parent) ? TRUE : FALSE;
}
