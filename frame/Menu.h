#pragma once
// Menus: CMenu owns a menu it created or loaded and destroys it; a temporary wrapper
// (FromHandle, GetSubMenu) only borrows the handle.
#include "frame/Object.h"
#include "frame/String.h"

class CWnd;
class CBitmap;

class FRAME_API CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    ~CMenu() override;

    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const;

    static CMenu* FromHandle(HMENU h);
    static void DeleteTempMap();
    BOOL Attach(HMENU h);
    HMENU Detach();

    // Creation and loading replace (and destroy) a menu already held.
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // From the first module of the module chain that holds the menu.
    BOOL LoadMenu(LPCTSTR name);
    BOOL LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEW(id)); }
    BOOL LoadMenuIndirect(const void* menuTemplate);
    BOOL DestroyMenu();

    // Items: position or command id, as MF_BYPOSITION / MF_BYCOMMAND in the flags say.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr) { return ::AppendMenuW(m_hMenu, flags, idOrPopup, text); }
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup, const CBitmap* bitmap);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr) { return ::InsertMenuW(m_hMenu, position, flags, idOrPopup, text); }
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const CBitmap* bitmap);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr) { return ::ModifyMenuW(m_hMenu, position, flags, idOrPopup, text); }
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const CBitmap* bitmap);
    BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    BOOL InsertMenuItem(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE) { return ::InsertMenuItemW(m_hMenu, item, byPosition, info); }
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE) const { return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info); }
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE) { return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info); }

    // The previous state, or (UINT)-1 when the item does not exist.
    UINT CheckMenuItem(UINT item, UINT check) { return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check)); }
    UINT EnableMenuItem(UINT item, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable)); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) { return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags); }
    BOOL SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }
    UINT GetDefaultItem(UINT flags, BOOL byPosition = FALSE) const { return ::GetMenuDefaultItem(m_hMenu, byPosition, flags); }

    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }  // -1 for no menu
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    int GetMenuString(UINT item, LPTSTR buffer, int max, UINT flags) const { return ::GetMenuStringW(m_hMenu, item, buffer, max, flags); }
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    // With TPM_RETURNCMD the chosen command (0 for none), else success.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT ignored = nullptr);
    BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params);

protected:
    BOOL Replace(HMENU created);
};
