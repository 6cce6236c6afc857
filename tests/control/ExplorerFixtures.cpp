#include "tests/control/ExplorerFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvText.h"
#include <vector>

namespace qvctl {

MainSocket::MainSocket(DWORD status) : m_held(&m_socket) {
    m_socket.SetStatus(status);
    SetMainSocket(&m_held);
}

MainSocket::~MainSocket() { SetMainSocket(nullptr); }

BEGIN_MESSAGE_MAP(FolderChild, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

FolderChild::FolderChild(CWnd* parent, int id, const FILEITEMDATA* record) : folder(record) {
    REQUIRE(CreateEx(0, nullptr, L"folder", WS_CHILD, CRect(0, 0, 10, 10), parent, static_cast<UINT>(id)));
}

FolderChild::~FolderChild() { DestroyWindow(); }

LRESULT FolderChild::OnQuarvCommand(WPARAM code, LPARAM argument) {
    if (code == MM_HITTEST && argument == 3) return reinterpret_cast<LRESULT>(folder);
    return 0;
}

namespace {
MenuPicker* s_picker = nullptr;

// The pop-up menu window of this thread: other test programs share the display.
BOOL CALLBACK FindMenuWindow(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32768") != 0 || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The letter after the '&' of a menu text, lower case; 0 for none.
wchar_t Mnemonic(const std::wstring& text) {
    size_t amp = text.find(L'&');
    if (amp == std::wstring::npos || amp + 1 >= text.size()) return 0;
    return static_cast<wchar_t>(towlower(text[amp + 1]));
}
}

MenuPicker::MenuPicker(UINT choose, DWORD timeoutMs)
    : m_choose(choose), m_timeout(timeoutMs), m_deadline(GetTickCount() + timeoutMs) {
    s_picker = this;
    // A thread timer: the menu's own loop dispatches it while the menu is open.
    m_timer = SetTimer(nullptr, 0, 30, &MenuPicker::OnTimer);
}

MenuPicker::~MenuPicker() {
    if (m_timer) KillTimer(nullptr, m_timer);
    if (s_picker == this) s_picker = nullptr;
}

void MenuPicker::Restart() { m_deadline = GetTickCount() + m_timeout; }

void CALLBACK MenuPicker::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (s_picker) s_picker->Poll();
}

void MenuPicker::Poll() {
    if (opened || !m_timer) return;
    if (static_cast<LONG>(GetTickCount() - m_deadline) > 0) {
        // Never left open: a menu nobody answers would hold the test for good.
        KillTimer(nullptr, m_timer);
        m_timer = 0;
        ::EndMenu();
        return;
    }
    HWND popup = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindMenuWindow, reinterpret_cast<LPARAM>(&popup));
    if (!popup) return;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (!menu) return;
    opened = true;
    KillTimer(nullptr, m_timer);
    m_timer = 0;
    wchar_t key = 0;
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i) {
        UINT id = ::GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        states[id] = ::GetMenuState(menu, id, MF_BYCOMMAND);
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
        texts[id] = text;
        if (id == m_choose && !(states[id] & (MF_GRAYED | MF_DISABLED))) key = Mnemonic(text);
    }
    // The menu's loop reads the keys of the thread's queue, whatever window they are posted to.
    if (key) ::PostMessageW(popup, WM_CHAR, key, 0);
    else ::PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

Language::Language(const wchar_t* name) {
    // The text of Cancel (9104) in the language tells that its file was the one read.
    LoadLanguage(name, wcscmp(name, L"Korean") == 0 ? L"취소" : wcscmp(name, L"Chinese") == 0 ? L"取消" : L"Cancel");
}

}

namespace qvctl {

// The pointer is shared by every test program of a run: it is held from its placing until the
// messages are handled (they take their position when they are posted), and while a menu or
// dialog that a click opens is up, since those take the mouse as well.
void PointAt(CWnd* wnd, CPoint client) {
    CPoint screen = client;
    wnd->ClientToScreen(&screen);
    PointerLock pointer;
    SetCursorPos(screen.x, screen.y);
    wnd->PostMessage(WM_NULL);
    qvtest::Pump(10);
}

void ClickAt(CWnd* wnd, CPoint client, bool right, bool twice) {
    CPoint screen = client;
    wnd->ClientToScreen(&screen);
    const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    const WPARAM held = right ? MK_RBUTTON : MK_LBUTTON;
    LPARAM at = MAKELPARAM(client.x, client.y);
    PointerLock pointer;
    if (s_picker) s_picker->Restart();
    SetCursorPos(screen.x, screen.y);
    wnd->PostMessage(down, held, at);
    wnd->PostMessage(up, 0, at);
    if (twice) {
        wnd->PostMessage(right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, held, at);
        wnd->PostMessage(up, 0, at);
    }
    qvtest::Pump(60);
}

std::unique_ptr<MenuPicker> RightClickMenu(CWnd* wnd, CPoint client, UINT choose, int tries) {
    std::unique_ptr<MenuPicker> picker;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt) qvtest::Pump(100);
        picker.reset(new MenuPicker(choose));
        ClickAt(wnd, client, true);
        qvtest::Pump(50);
        if (picker->opened) break;
    }
    return picker;
}

void PressKey(CWnd* wnd, UINT key) {
    const bool system = key == VK_F10;
    wnd->PostMessage(system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
    wnd->PostMessage(system ? WM_SYSKEYUP : WM_KEYUP, key, 0xC0000001);
    qvtest::Pump(40);
}

CPoint CentreOf(CTreeCtrl& tree, HTREEITEM node) {
    CRect rect;
    tree.GetItemRect(node, &rect, TRUE);
    return rect.CenterPoint();
}

CPoint CentreOf(CListCtrl& list, int row) {
    CRect rect;
    list.GetItemRect(row, &rect, LVIR_LABEL);
    return rect.CenterPoint();
}

}
