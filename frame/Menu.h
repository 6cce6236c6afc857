#pragma once
// Menus: CMenu owns a menu it created or loaded and destroys it.
#include "frame/Object.h"

class CWnd;

class FRAME_API CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    ~CMenu() override;

    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const;

    static CMenu* FromHandle(HMENU h);
    BOOL Attach(HMENU h);
    HMENU Detach();
    BOOL DestroyMenu();
};
