#pragma once
// Fixtures of the explorer controls' tests.
//
//   - MainSocket: a main socket in the registry's slot with the status word a test gives it
//     (connected and logged in by default), for the controls that read it;
//   - FolderChild: a child of the (stand-in) explorer view with a control id, answering the drop
//     query 3 with a current-folder record, as the lists do for the context menu;
//   - MenuPicker: answers the next pop-up menu that a control tracks, as a person would: it reads
//     the items' states while the menu is open, then presses the mnemonic of an item (or Esc);
//   - Language: the language texts of a test loaded from the shipped files.
#include "tests/control/ControlFixtures.h"
#include "control/explorer/FileItemData.h"
#include "common/QuarvSocket.h"
#include <map>
#include <memory>
#include <string>

namespace qvctl {

class MainSocket {
public:
    explicit MainSocket(DWORD status = SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
    ~MainSocket();
    void SetStatus(DWORD status) { m_socket.SetStatus(status); }
    CQuarvSocket& Socket() { return m_socket; }

private:
    CQuarvSocket m_socket;
    CQuarvSocket* m_held;
};

class FolderChild : public CWnd {
public:
    FolderChild(CWnd* parent, int id, const FILEITEMDATA* folder);
    ~FolderChild() override;
    const FILEITEMDATA* folder;

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    DECLARE_MESSAGE_MAP()
};

class MenuPicker {
public:
    // Chooses the item with this command id (0: closes the menu with Esc) the next time a pop-up
    // menu of this thread opens within the time-out.
    explicit MenuPicker(UINT choose, DWORD timeoutMs = 5000);
    ~MenuPicker();
    MenuPicker(const MenuPicker&) = delete;
    MenuPicker& operator=(const MenuPicker&) = delete;

    // The time-out counts again from now: ClickAt calls it once it has the shared pointer, which
    // another test may have held for a while.
    void Restart();

    bool opened = false;
    // Item states by command id (MF_GRAYED and so on, as GetMenuState gives them) and texts.
    std::map<UINT, UINT> states;
    std::map<UINT, std::wstring> texts;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Poll();
    UINT m_choose;
    DWORD m_timeout;
    DWORD m_deadline;
    UINT_PTR m_timer;
};

// True when the item is enabled in the picker's states.
inline bool Enabled(const MenuPicker& picker, UINT id) {
    auto it = picker.states.find(id);
    return it != picker.states.end() && !(it->second & (MF_GRAYED | MF_DISABLED));
}

struct Language {
    explicit Language(const wchar_t* name = L"English (US)");
};

}

namespace qvctl {
// The cursor put on a point of a window (client coordinates), and a message handled there, so
// that the last message position is that point (the drop query and the clicks read it).
void PointAt(CWnd* wnd, CPoint client);
// A click of the left (or right) button at a point of a window, as a person's: the cursor moved
// there, the button pressed and released (twice for a double click), the messages handled.
void ClickAt(CWnd* wnd, CPoint client, bool right = false, bool twice = false);
// A right-click at a point and the item a person picks in the menu it opens (0: closed with Esc).
// Another program's window taking the activation can close a menu before anyone saw it: the click
// is made again then, a few times.
std::unique_ptr<MenuPicker> RightClickMenu(CWnd* wnd, CPoint client, UINT choose, int tries = 5);
// A key pressed and released on a window (WM_SYSKEYDOWN for F10), handled.
void PressKey(CWnd* wnd, UINT key);
// The centre of a tree node's text, of a list row's label.
CPoint CentreOf(CTreeCtrl& tree, HTREEITEM node);
CPoint CentreOf(CListCtrl& list, int row);
}
