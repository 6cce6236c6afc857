#pragma once
// The shared right-click menu of the explorer controls (menu 201, pop-up 0 "_CONTROL_MENU_").
// The menu is loaded once for the process and kept while any CControlMenu lives; each object
// borrows one pop-up of it. A right-click: Create(0), UpdateMenu(status, flags, rights),
// Track(control, x, y); the chosen command reaches the control as WM_COMMAND.
#include "frame/Frame.h"
#include "control/explorer/ControlMenuRes.h"

class CControlMenu {
public:
    // A new menu object of the pop-up (0 the explorer menu) that the caller owns; null when it
    // cannot be made.
    static CControlMenu* Create(int kind);
    explicit CControlMenu(int kind);
    virtual ~CControlMenu();

    // Loads menu 201 into the shared menu on the first reference; counts the reference.
    static void AddRef();
    void Init(int kind);
    // Kind 0 only: the items take their language texts (they keep their ids).
    void Localize();
    // Greys or enables every item of the explorer menu from the main socket's status word and the
    // right-clicked item's flags and rights, reading the current folders of the remote (210) and
    // local (212) lists.
    void UpdateMenu(DWORD status, DWORD flags, DWORD rights);
    // Shows the pop-up at the screen point; the command goes to the owner as WM_COMMAND.
    BOOL Track(CWnd* owner, int x, int y);

    // Controls 210 and 212 of the explorer view; null without a view or control.
    static CWnd* GetRemoteList();
    static CWnd* GetLocalList();

    CMenu* GetSubMenu() const { return m_pSubMenu; }
    int GetKind() const { return m_nKind; }

private:
    // The pop-up in use: a wrapper of the shared menu's pop-up, which this object never destroys.
    CMenu m_subMenu;
    CMenu* m_pSubMenu;
    int m_nKind;

    static CMenu s_menu;
    static int s_refs;
};
