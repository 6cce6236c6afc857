/*
 * Turns a Return key-down into a synchronous BM_CLICK, once focus, parentage, enabled state,
 * window class and button style all match; otherwise the message is left to the caller.
 */
#include "frame/OwnerDrawKeys.h"

bool frame::PressFocusedOwnerDrawButton(HWND dialog, const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return false;
    HWND focus = ::GetFocus();
    if (!focus || focus != msg->hwnd || !::IsChild(dialog, focus) || !::IsWindowEnabled(focus)) return false;
    wchar_t cls[16];
    if (!::GetClassNameW(focus, cls, 16) || lstrcmpiW(cls, L"Button") != 0) return false;
    // The button type is a number within the masked bits, not a flag, so it is compared whole.
    if ((::GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW) return false;
    ::SendMessageW(focus, BM_CLICK, 0, 0);
    return true;
}
