// The notification-area icon of a dialog: the records the shell gets, the menu, the close box.
#include "tests/ui/UiFixtures.h"
#include "tests/ui/UiTestRes.h"
#include "ui/TrayDialog.h"
#include <cstddef>

using uitest::Join;

namespace {

// WM_USER + 4, in the range for a window class's private messages. The constructor's argument and
// the message map below must both use it, or the icon's messages would not reach OnTrayNotify.
const UINT WM_TEST_TRAY = 0x404;

// One call to the shell. The data is held by value, so a record keeps what was sent even when the
// dialog changes its own structure afterwards.
struct Record {
    DWORD message;
    NOTIFYICONDATAW data;
};
std::vector<Record> g_records;
// What the recorder answers to the dialog; FALSE plays a shell that refuses the call.
BOOL g_shellAnswer = TRUE;

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAW data) {
    g_records.push_back({message, *data});
    return g_shellAnswer;
}

// The recorded calls in order as one text, such as "add,modify,delete", so a single comparison
// checks their number, kind and order. A message outside these three shows as "?".
std::string Messages() {
    std::vector<std::string> out;
    for (const Record& r : g_records)
        out.push_back(r.message == NIM_ADD ? "add" : r.message == NIM_MODIFY ? "modify" : r.message == NIM_DELETE ? "delete" : "?");
    return Join(out);
}

// Puts the recorder in the shell's place for the life of the object.
struct ShellRecorder {
    CTrayDialog::ShellNotifyFunc previous;
    // The records and the answer are globals shared by the test cases, so each recorder starts by
    // resetting them. Declare it before the dialogs: it is then destroyed after them, and calls
    // made during their destruction still land here and not in the real shell.
    ShellRecorder() : previous(CTrayDialog::SetShellNotify(&RecordNotify)) {
        g_records.clear();
        g_shellAnswer = TRUE;
    }
    ~ShellRecorder() { CTrayDialog::SetShellNotify(previous); }
};

// Logs the calls it receives in the order they come. The three mouse overrides replace the base
// behaviour, while OnCancel logs first and then passes on to the base.
class CTestTrayDialog : public CTrayDialog {
public:
    CTestTrayDialog() : CTrayDialog(IDD_TEST_TRAY, WM_TEST_TRAY) {}
    std::vector<std::string> events;
    void OnTrayLButtonDown(CPoint) override { events.push_back("ldown"); }
    void OnTrayRButtonDblClk(CPoint) override { events.push_back("rdbl"); }
    void OnTrayMouseMove(CPoint) override { events.push_back("move"); }
    void OnCancel() override {
        events.push_back("cancel");
        CTrayDialog::OnCancel();
    }

protected:
    afx_msg void OnOpen() { events.push_back("open"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestTrayDialog, CTrayDialog)
    ON_MESSAGE(WM_TEST_TRAY, OnTrayNotify)
    ON_COMMAND(ID_TRAY_OPEN, OnOpen)
END_MESSAGE_MAP()

}

TEST_CASE("The icon record: the first form of this architecture, id 1, the dialog and its callback") {
    ShellRecorder recorder;
    // The counter is static and other dialogs may have moved it, so the test compares with the
    // value found here: one higher while the dialog object lives, the same again after its
    // destructor.
    int before = CTrayDialog::m_nTrayIconNotifyMessage;
    {
        CTestTrayDialog dialog;
        CHECK(CTrayDialog::m_nTrayIconNotifyMessage == before + 1);
        REQUIRE(dialog.Create(IDD_TEST_TRAY));
        const NOTIFYICONDATAW& nid = dialog.GetTrayRecord();
        // The size ends after 64 characters of the tip, though the structure declared by newer
        // headers goes on. In a 32-bit build six 4-byte fields come first: 24 + 64 * 2 = 152.
        CHECK(nid.cbSize == offsetof(NOTIFYICONDATAW, szTip) + 64 * sizeof(WCHAR));
        if (sizeof(void*) == 4) CHECK(nid.cbSize == 152);
        CHECK(nid.hWnd == dialog.m_hWnd);
        CHECK(nid.uID == 1);
        CHECK(nid.uFlags == NIF_MESSAGE);
        CHECK(nid.uCallbackMessage == WM_TEST_TRAY);

        // A tip of 64 characters or more keeps 63 and its terminator.
        std::wstring longTip(100, L'x');
        dialog.TraySetToolTip(longTip.c_str());
        CHECK(std::wstring(nid.szTip) == std::wstring(63, L'x'));
        // nid refers to the dialog's own record, so it shows each later change. Index 63 holds the
        // terminator, and index 64 is the first character past the part that cbSize covers.
        CHECK(nid.szTip[64] == 0);
        CHECK((nid.uFlags & NIF_TIP) != 0);
        CHECK(dialog.TraySetIcon(IDI_TEST_TRAY));
        HICON icon = nid.hIcon;
        CHECK(icon != nullptr);
        CHECK((nid.uFlags & NIF_ICON) != 0);
        // An icon id that cannot be loaded must fail without losing the icon already set.
        CHECK_FALSE(dialog.TraySetIcon(999));
        CHECK(nid.hIcon == icon);
        dialog.DestroyWindow();
    }
    CHECK(CTrayDialog::m_nTrayIconNotifyMessage == before);
}

TEST_CASE("Show, update and hide send add, modify and delete once each, the window's end removes the icon") {
    ShellRecorder recorder;
    CTestTrayDialog dialog;
    REQUIRE(dialog.Create(IDD_TEST_TRAY));
    dialog.TraySetToolTip(L"Transfers");
    // With no icon shown, hiding and updating fail before the shell is asked, which the empty
    // record list proves. The second TrayShow below is turned away in the same way.
    CHECK_FALSE(dialog.TrayHide());
    CHECK_FALSE(dialog.TrayUpdate());
    CHECK(g_records.empty());
    CHECK(dialog.TrayShow());
    CHECK_FALSE(dialog.TrayShow());
    CHECK(dialog.TrayIsVisible());
    CHECK(dialog.TrayUpdate());
    CHECK(dialog.TrayHide());
    CHECK_FALSE(dialog.TrayIsVisible());
    CHECK(Messages() == "add,modify,delete");
    CHECK(std::wstring(g_records[0].data.szTip) == L"Transfers");
    CHECK(g_records[0].data.hWnd == dialog.m_hWnd);

    // A refused add leaves the icon not shown.
    g_shellAnswer = FALSE;
    CHECK_FALSE(dialog.TrayShow());
    CHECK_FALSE(dialog.TrayIsVisible());
    g_shellAnswer = TRUE;

    // The taskbar's restart adds a shown icon again and leaves a hidden one alone.
    static const UINT taskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    g_records.clear();
    // RegisterWindowMessage returns the same number for the same text throughout a session, so the
    // test can send the very message that the taskbar broadcasts.
    dialog.SendMessage(taskbarCreated);
    CHECK(g_records.empty());
    dialog.TrayShow();
    dialog.SendMessage(taskbarCreated);
    // One add comes from TrayShow and one from the broadcast. No delete stands between them,
    // because a restarted taskbar no longer knows the icon.
    CHECK(Messages() == "add,add");
    CHECK(dialog.TrayIsVisible());

    g_records.clear();
    dialog.DestroyWindow();
    CHECK(Messages() == "delete");
}

TEST_CASE("The icon's mouse messages become the dialog's calls, other icon ids are ignored") {
    ShellRecorder recorder;
    CTestTrayDialog dialog;
    REQUIRE(dialog.Create(IDD_TEST_TRAY));
    // wParam carries the icon's id and lParam the mouse message. WM_LBUTTONUP has no logging
    // override, so four messages leave three events, and the press sent with id 2 adds none.
    for (UINT message : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONDBLCLK, WM_LBUTTONUP}) dialog.SendMessage(WM_TEST_TRAY, 1, message);
    dialog.SendMessage(WM_TEST_TRAY, 2, WM_LBUTTONDOWN);
    CHECK(Join(dialog.events) == "ldown,move,rdbl");

    // A double click brings the hidden dialog back.
    dialog.ShowWindow(SW_HIDE);
    dialog.SendMessage(WM_TEST_TRAY, 1, WM_LBUTTONDBLCLK);
    CHECK(dialog.IsWindowVisible());
    CHECK_FALSE(dialog.IsIconic());
    dialog.DestroyWindow();
}

TEST_CASE("A right click on the icon shows the tray menu with its default item, the choice reaches the dialog") {
    ShellRecorder recorder;
    CTestTrayDialog dialog;
    REQUIRE(dialog.Create(IDD_TEST_TRAY));
    dialog.ShowWindow(SW_SHOW);
    CHECK(dialog.TraySetMenu(IDR_TEST_TRAY_MENU, 1));
    ::PostMessageW(dialog.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(dialog.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    // The menu runs its own message loop inside this call, so the keys that pick an item must
    // already be in the queue; posted later, they would never be reached. The pump afterwards
    // delivers the chosen command.
    dialog.SendMessage(WM_TEST_TRAY, 1, WM_RBUTTONDOWN);
    qvtest::Pump(50);
    CHECK(Join(dialog.events) == "open");
    CMenu* popup = dialog.GetTrayMenu().GetSubMenu(0);
    // Both the argument of TraySetMenu and this answer are zero-based positions, so 1 is the
    // second item.
    CHECK(popup->GetDefaultItem(0, TRUE) == 1);
    // Without a menu nothing shows.
    CTestTrayDialog bare;
    REQUIRE(bare.Create(IDD_TEST_TRAY));
    bare.SendMessage(WM_TEST_TRAY, 1, WM_CONTEXTMENU);
    CHECK(bare.events.empty());
    bare.DestroyWindow();
    dialog.DestroyWindow();
}

TEST_CASE("The close box, Alt+F4 and the system menu's Close hide the dialog until minimise-to-tray is off") {
    ShellRecorder recorder;
    CTestTrayDialog dialog;
    REQUIRE(dialog.Create(IDD_TEST_TRAY));
    struct Row { const char* name; std::function<void()> close; };
    // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they must be masked off
    // before comparing: 0xF062 & 0xFFF0 gives 0xF060, SC_CLOSE. In the Alt+F4 row, bit 29 of
    // lParam says that Alt is held.
    const Row rows[] = {
        {"close command", [&] { dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
        {"close command with the mouse bits", [&] { dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 0x2); }},
        {"Alt+F4", [&] { dialog.SendMessage(WM_SYSKEYDOWN, VK_F4, 0x203E0001); }},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        dialog.ShowWindow(SW_SHOW);
        row.close();
        qvtest::Pump(20);
        CHECK_FALSE(dialog.IsWindowVisible());
        CHECK(dialog.IsWindow());
        // Hiding must not pass through OnCancel, which would have logged "cancel".
        CHECK(dialog.events.empty());
    }
    dialog.TraySetMinimizeToTray(FALSE);
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    qvtest::Pump(20);
    CHECK(Join(dialog.events) == "cancel");
    dialog.DestroyWindow();
}

// No recorder is installed here, so the calls go to the real shell. Without a taskbar window they
// could not succeed, and the case reports a skip instead of failing.
TEST_CASE("The icon reaches the notification area of the desktop") {
    CTestTrayDialog dialog;
    REQUIRE(dialog.Create(IDD_TEST_TRAY));
    dialog.TraySetIcon(IDI_TEST_TRAY);
    dialog.TraySetToolTip(L"Lumbrel transfers");
    if (!::FindWindowW(L"Shell_TrayWnd", nullptr)) {
        MESSAGE("skipped: no notification area (no Shell_TrayWnd) on this desktop");
    } else {
        CHECK(dialog.TrayShow());
        CHECK(dialog.TrayUpdate());
        CHECK(dialog.TrayHide());
    }
    dialog.DestroyWindow();
}
