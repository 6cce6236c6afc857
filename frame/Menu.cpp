#include "frame/Menu.h"
#include "frame/ThreadState.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::CMenu() : m_hMenu(nullptr) {}
CMenu::~CMenu() { DestroyMenu(); }

HMENU CMenu::GetSafeHmenu() const {
    const CMenu* self = static_cast<const CMenu*>(frame::Opaque(this));
    return self ? self->m_hMenu : nullptr;
}

CMenu* CMenu::FromHandle(HMENU h) { return frame::FromHandleTemp<CMenu>(frame::TempMenu, h); }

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
    return ::DestroyMenu(Detach());
}
