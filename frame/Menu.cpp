/*
 * Wraps a Win32 menu handle and forwards item operations to the API. A handle enters through
 * Attach, which refuses a second one, or through Replace, which the create and load methods share.
 * The destructor destroys a menu still held, so Detach must be called for a menu that is to
 * outlive its wrapper.
 */
#include "frame/Menu.h"
#include "frame/Wnd.h"
#include "frame/GdiObject.h"
#include "frame/ModuleState.h"
#include "frame/ThreadState.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::CMenu() : m_hMenu(nullptr) {}
CMenu::~CMenu() { DestroyMenu(); }

HMENU CMenu::GetSafeHmenu() const {
    return frame::IsNullThis(this) ? nullptr : m_hMenu;
}

CMenu* CMenu::FromHandle(HMENU h) { return frame::FromHandleTemp<CMenu>(h); }

void CMenu::DeleteTempMap() { frame::DeleteTempObjects(); }

BOOL CMenu::Attach(HMENU h) {
    if (!h || m_hMenu) return FALSE;
    m_hMenu = h;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Detach clears the member first, so no stale handle stays behind whatever the API returns.
    return ::DestroyMenu(Detach());
}

// The new menu exists before the old one is destroyed; if creating or loading it failed, created
// is null and the old menu stays.
BOOL CMenu::Replace(HMENU created) {
    if (!created) return FALSE;
    DestroyMenu();
    m_hMenu = created;
    return TRUE;
}

BOOL CMenu::CreateMenu() { return Replace(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Replace(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(LPCTSTR name) {
    // When no module has the menu, the resource handle comes back, the load fails and the held
    // menu is kept.
    HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
    return Replace(::LoadMenuW(module, name));
}

BOOL CMenu::LoadMenuIndirect(const void* menuTemplate) {
    return menuTemplate ? Replace(::LoadMenuIndirectW(menuTemplate)) : FALSE;
}

namespace {
// With MF_BITMAP the API takes a bitmap handle in its text argument, hence the cast.
LPCWSTR BitmapItem(const CBitmap* bitmap) {
    return reinterpret_cast<LPCWSTR>(bitmap ? bitmap->GetSafeHandle() : nullptr);
}
HBITMAP Handle(const CBitmap* bitmap) { return bitmap ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr; }
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const CBitmap* bitmap) {
    return ::AppendMenuW(m_hMenu, flags | MF_BITMAP, idOrPopup, BitmapItem(bitmap));
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const CBitmap* bitmap) {
    return ::InsertMenuW(m_hMenu, position, flags | MF_BITMAP, idOrPopup, BitmapItem(bitmap));
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const CBitmap* bitmap) {
    return ::ModifyMenuW(m_hMenu, position, flags | MF_BITMAP, idOrPopup, BitmapItem(bitmap));
}

BOOL CMenu::SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
    return ::SetMenuItemBitmaps(m_hMenu, position, flags, Handle(unchecked), Handle(checked));
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // The first call has no buffer and only yields the length; the lambda then fetches the text
    // into the buffer ReadText hands it.
    frame::ReadText(text, ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags), [&](wchar_t* p, int capacity) {
        return ::GetMenuStringW(m_hMenu, item, p, capacity, flags);
    });
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
    // The API ignores its rectangle and wants zero in the reserved argument, so the caller's
    // rectangle is dropped.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner->GetSafeHwnd(), nullptr);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params) {
    return ::TrackPopupMenuEx(m_hMenu, flags, x, y, owner->GetSafeHwnd(), params);
}
