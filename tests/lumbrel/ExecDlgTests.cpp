// lumbrel's main dialog over the stand-in control library: the application type from the command
// line, the tray icon and its menu, coming to the front, the layouts the main control asks for,
// the ways it closes, and a control library that is missing.
// The dialog's window has the program's own class, which a real lumbrel started by another test
// would find and hand its start to: the cases carry "[machine]" and never run beside one.
#include "tests/lumbrel/LumbrelFixtures.h"
#include "tests/fakecontrol/FakeReport.h"
#include "programs/lumbrel/ExecApp.h"
#include "programs/lumbrel/ExecDlg.h"
#include "programs/lumbrel/resource.h"
#include "common/CommandCodes.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include <memory>

using qvtest::Narrow;

namespace {

// The tip is copied into a string of its own, because the structure it comes from belongs to the
// caller of the notify function.
struct TrayRecord {
    DWORD message;
    std::wstring tip;
    UINT callback;
};
// Global because the notify function is a plain function pointer with no context argument.
// ExecStand empties it, so each stand starts with no records.
std::vector<TrayRecord> g_tray;

// Takes the place of the shell's notify function: it notes the call and reports success, and no
// icon reaches the real notification area.
BOOL WINAPI RecordTray(DWORD message, PNOTIFYICONDATAW data) {
    g_tray.push_back({message, data->szTip, data->uCallbackMessage});
    return TRUE;
}

// The dialog with a host that loads the stand-in library.
class CTestExecDlg : public CExecDlg {
public:
    CTestExecDlg(CExecApp* app, const wchar_t* library) : CExecDlg(app), m_library(library) {}

protected:
    // The name is set before the host is handed back, so the dialog never holds a host without the
    // library chosen for the test.
    CControlHost* CreateHost(int appType) override {
        auto* host = new CControlHost(this, appType);
        REQUIRE(host->SetLibraryName(m_library));
        return host;
    }

private:
    // Only the pointer is kept, so the string must outlive the dialog; the cases here pass
    // literals.
    const wchar_t* m_library;
};

// Stands on the fake control's fixture and adds the application, the dialog and the recorded tray.
// The member order matters: the recorder is installed while previousShell is initialised, before
// the application and the dialog exist, and the dialog, declared after the application it points
// to, goes first.
struct ExecStand : qvtest::FakeControlStand {
    CTrayDialog::ShellNotifyFunc previousShell;
    CExecApp app;
    std::unique_ptr<CTestExecDlg> dialog;

    explicit ExecStand(const wchar_t* commandLine = L"lumbrel.exe", const wchar_t* library = L"qvfakecontrol.dll")
        : previousShell(CTrayDialog::SetShellNotify(&RecordTray)) {
        g_tray.clear();
        lumtest::PrepareSettings();
        // The window class must be registered before Open creates the dialog, since a dialog whose
        // template names an unknown class cannot be created.
        REQUIRE(CExecApp::RegisterExecClass(AfxGetInstanceHandle()));
        app.ParseCommandLine(commandLine);
        dialog.reset(new CTestExecDlg(&app, library));
    }
    ~ExecStand() {
        // The dialog goes while the recorder is still installed, so that removing its icon is
        // recorded and not sent to the real shell.
        dialog.reset();
        CTrayDialog::SetShellNotify(previousShell);
    }
    // The dialog made modeless, with its first messages handled.
    CTestExecDlg& Open() {
        REQUIRE(dialog->Create(IDD_LUMBREL_DIALOG));
        qvtest::Pump(100);
        return *dialog;
    }
    CControlHost& Host() { return *dialog->GetControlHost(); }
    void SetState(int state) {
        REQUIRE(Host().GetMain());
        // Sent, not posted, so the state is in force on return. The report is then emptied, and
        // what a case counts afterwards starts from zero.
        Host().GetMain()->SendMessage(WM_FAKE_SET_STATE, static_cast<WPARAM>(state));
        report.Clear();
    }
    std::string MenuText(UINT command) {
        CString text;
        dialog->GetTrayMenu().GetSubMenu(0)->GetMenuString(command, text, MF_BYCOMMAND);
        return Narrow(text);
    }
    bool MenuEnabled(UINT command) {
        // For a command that is not in the menu GetMenuState returns all bits set, so a missing
        // item counts as disabled.
        return (dialog->GetTrayMenu().GetSubMenu(0)->GetMenuState(command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    // A right click on the icon; the keys are handled by the menu it shows.
    void RightClick(std::initializer_list<WPARAM> keys) {
        // The keys must be queued before the click is sent, because the click does not return
        // while the menu is open and the menu's own loop reads them. The list has to end with
        // Escape or Enter, or the menu would stay open and the test would hang.
        for (WPARAM key : keys) dialog->PostMessage(WM_KEYDOWN, key, 0);
        dialog->SendMessage(WM_TRAY_LUMBREL, 1, WM_RBUTTONDOWN);
        qvtest::Pump(50);
    }
};

std::string Lang(int number) { return Narrow(GetLangText(number)); }

}

TEST_CASE("[machine] with a domain on the command line: type 5, the data handed on, the login layout, 2125 to the login view") {
    ExecStand stand(L"lumbrel.exe /hdemo /ukim /pkim1234");
    CTestExecDlg& dialog = stand.Open();
    // This must be the very first line reported, and at() throws if nothing was reported.
    CHECK(stand.report.Lines().at(0) == "GetLumbrel2 type=5 domain=demo user=kim password=kim1234");
    CHECK(stand.report.WaitFor("Login command 2125 0"));
    CHECK(stand.Host().m_nAppType == 5);
    CHECK(stand.Host().m_nLayout == HOST_LAYOUT_LOGIN);
    CHECK(dialog.IsWindowVisible());
    CHECK(stand.Host().GetLoginView()->IsWindowVisible());
    // Handed on, the password is gone from the program's buffer and never reached the log.
    for (WCHAR c : stand.app.m_szPassword) CHECK(c == 0);
    CHECK(stand.log.Text().find("kim1234") == std::string::npos);
    // The separator is matched with its full run of 81 dashes, and must be written once for the
    // start.
    CHECK(stand.log.Count("- Application " + std::string(81, '-')) == 1);
    CHECK(stand.log.Count("[M] Start program ") == 1);

    CString title;
    dialog.GetWindowText(title);
    CHECK(Narrow(title) == "Lumbrel");
    CHECK(dialog.GetIcon(TRUE) != nullptr);
    REQUIRE_FALSE(g_tray.empty());
    CHECK(g_tray[0].message == NIM_ADD);
    CHECK(Narrow(g_tray[0].tip.c_str()) == "Lumbrel");
    CHECK(g_tray[0].callback == WM_TRAY_LUMBREL);
}

TEST_CASE("[machine] with only a user id the program starts as type 1 without login data") {
    ExecStand stand(L"lumbrel.exe /ukim /pkim1234");
    stand.Open();
    // Without /h the user id and the password given are not handed on either: all three arrive as
    // null.
    CHECK(stand.report.Lines().at(0) == "GetLumbrel2 type=1 domain=(null) user=(null) password=(null)");
    // More time for messages, so that a login command arriving late would still be seen by the
    // count below.
    qvtest::Pump(100);
    CHECK(stand.report.Count("Login command 2125") == 0);
    CHECK(stand.Host().m_nLayout == HOST_LAYOUT_LOGIN);
}

TEST_CASE("[machine] the tray menu: its texts in the language, its items by the state, its choices reach the main control") {
    ExecStand stand;
    // Written after the stand has set English and before the dialog is created, so the menu is
    // built from the Korean setting.
    CQuarvSettings::WriteLanguage(L"Korean");
    stand.Open();
    CQuarvText::Load(L"Korean");
    CHECK(stand.MenuText(ID_TRAY_ABOUT) == Lang(9501));
    CHECK(stand.MenuText(ID_TRAY_OPEN) == Lang(9502));
    CHECK(stand.MenuText(ID_TRAY_TRANSFER) == Lang(9507));
    CHECK(stand.MenuText(ID_TRAY_LOGIN) == Lang(9504));
    CHECK(stand.MenuText(ID_TRAY_EXIT) == Lang(9699));
    // Rules out that the comparisons above held only because both sides were still in English.
    CHECK(Lang(9501) != "&About");

    struct Row {
        int state;
        bool active;
    };
    for (Row row : {Row{0, false}, Row{0x2, true}, Row{0x1, false}, Row{0x40, true}, Row{0x4, false}}) {
        INFO("state " << row.state);
        stand.SetState(row.state);
        // Escape closes the menu without a choice. The click has brought the items up to date by
        // then, and the checks read them from the menu the dialog keeps.
        stand.RightClick({VK_ESCAPE});
        CHECK(stand.dialog->m_nMenuState == row.state);
        CHECK(stand.MenuEnabled(ID_TRAY_OPEN) == row.active);
        CHECK(stand.MenuEnabled(ID_TRAY_TRANSFER) == row.active);
        CHECK(stand.MenuEnabled(ID_TRAY_LOGIN));
        CHECK(stand.MenuEnabled(ID_TRAY_EXIT));
        // The login item is never disabled; its text changes instead, 9505 for the states marked
        // active and 9504 for the others.
        CHECK(stand.MenuText(ID_TRAY_LOGIN) == Lang(row.active ? 9505 : 9504));
        // One right click asks the main control for its state exactly once; SetState emptied the
        // report just before.
        CHECK(stand.report.Count("main command 2050 0") == 1);
    }

    // Logged in: Open Transfer and Log out reach the main control.
    stand.SetState(0x2);
    // Each Down moves one item on: one reaches About, two Open, three Transfer and four the login
    // item. A change in the menu's order therefore changes what these key lists choose.
    stand.RightClick({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    CHECK(stand.report.WaitFor("main command 2087 7"));
    stand.RightClick({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    CHECK(stand.report.WaitFor("main command 2056 2043"));
    stand.RightClick({VK_DOWN, VK_RETURN});
    CHECK(stand.report.WaitFor("main command 2042 0"));
    // Open shows the explorer while logged in.
    stand.RightClick({VK_DOWN, VK_DOWN, VK_RETURN});
    CHECK(stand.Host().m_nLayout == HOST_LAYOUT_EXPLORER);

    // A language change sets the texts and the tip again.
    CQuarvSettings::WriteLanguage(L"English (US)");
    // Emptied so that the last record below can only come from the language change.
    g_tray.clear();
    // The test does not load the English texts itself; the dialog has to read the new setting in
    // answer to this message. The literals below therefore check the reload too.
    stand.dialog->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    CHECK(stand.MenuText(ID_TRAY_EXIT) == "E&xit");
    CHECK(stand.MenuText(ID_TRAY_LOGIN) == "&Login");
    REQUIRE_FALSE(g_tray.empty());
    CHECK(g_tray.back().message == NIM_MODIFY);
    CHECK(Narrow(g_tray.back().tip.c_str()) == "Lumbrel");
}

TEST_CASE("[machine] minimising hides, a double click or a second start brings the dialog back, the main control picks the layout") {
    ExecStand stand;
    CTestExecDlg& dialog = stand.Open();
    dialog.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    CHECK_FALSE(dialog.IsWindowVisible());
    // The icon must stay when the window hides, since the double click that brings it back is made
    // on it.
    CHECK(g_tray.back().message != NIM_DELETE);
    // The message carries the icon's number, 1, and the mouse message that happened on it.
    dialog.SendMessage(WM_TRAY_LUMBREL, 1, WM_LBUTTONDBLCLK);
    CHECK(dialog.IsWindowVisible());
    CHECK_FALSE(dialog.IsIconic());

    // What a second start posts: from minimised, from hidden and from shown.
    for (int from : {SW_MINIMIZE, SW_HIDE, SW_SHOW}) {
        INFO("from " << from);
        dialog.ShowWindow(from);
        dialog.SendMessage(WM_QUARV_COMMAND, MM_SHOW, 0);
        CHECK(dialog.IsWindowVisible());
        CHECK_FALSE(dialog.IsIconic());
    }

    dialog.SendMessage(WM_QUARV_COMMAND, MM_SHOW, HOST_LAYOUT_EXPLORER);
    CHECK(stand.Host().m_nLayout == HOST_LAYOUT_EXPLORER);
    CHECK(stand.Host().GetDiskView()->IsWindowVisible());
    // The explorer follows the dialog's size.
    dialog.MoveWindow(20, 20, 700, 500);
    CRect client, view;
    dialog.GetClientRect(&client);
    stand.Host().GetDiskView()->GetWindowRect(&view);
    // Only the sizes can be compared: the view's rectangle is in screen coordinates, the client
    // rectangle starts at 0,0.
    CHECK(view.Size() == client.Size());
    dialog.SendMessage(WM_QUARV_COMMAND, MM_FOCUS, HOST_LAYOUT_INSERT);
    CHECK(stand.Host().m_nLayout == HOST_LAYOUT_INSERT);
    dialog.SendMessage(WM_QUARV_COMMAND, MM_SHOW, HOST_LAYOUT_LOGIN);
    CHECK(stand.Host().m_nLayout == HOST_LAYOUT_LOGIN);
    // Enter and Escape in a view do not end the program.
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    dialog.SendMessage(WM_COMMAND, IDOK);
    qvtest::Pump(50);
    CHECK(dialog.IsWindow());
    CHECK(stand.report.Count("main command 2040") == 0);
}

TEST_CASE("[machine] the close box always asks, Exit asks only while a transfer runs, and a close ends the main control first") {
    struct Row {
        const char* name;
        int state;
        bool exitMenu;  // else the close box
        // Zero can stand for "no question" because the button identifiers start at 1.
        int answer;     // 0: no question expected
        bool closes;
    };
    const Row rows[] = {
        {"close box, Cancel", 0x2, false, IDCANCEL, false},
        {"close box, OK", 0x2, false, IDOK, true},
        {"close box while idle, OK", 0, false, IDOK, true},
        {"Exit while idle", 0, true, 0, true},
        {"Exit while logged in", 0x3, true, 0, true},
        {"Exit during a download, No", 0x20, true, IDNO, false},
        {"Exit during an upload, Yes", 0x40, true, IDYES, true},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        // A stand for each row, because a row that closes destroys its dialog.
        ExecStand stand;
        CTestExecDlg& dialog = stand.Open();
        stand.SetState(row.state);
        qvtest::MessageBoxRecorder boxes;
        if (row.answer) boxes.Answer(row.answer);
        // The handle is kept apart, as the dialog object loses its own when the window is
        // destroyed.
        HWND window = dialog.m_hWnd;
        if (row.exitMenu) dialog.SendMessage(WM_COMMAND, ID_TRAY_EXIT);
        else dialog.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        qvtest::Pump(50);
        if (row.answer) {
            REQUIRE(boxes.boxes.size() == 1);
            if (row.exitMenu) {
                // Exit puts text 9935 and a blank line before the question 9936, which the close
                // box shows alone.
                CHECK(Narrow(boxes.boxes[0].text.c_str()) == Lang(9935) + "\r\n\r\n" + Lang(9936));
                CHECK(Narrow(boxes.boxes[0].caption.c_str()) == Lang(9000));
                CHECK(boxes.boxes[0].type == (MB_YESNO | MB_ICONWARNING));
            } else {
                CHECK(Narrow(boxes.boxes[0].text.c_str()) == Lang(9936));
                CHECK(Narrow(boxes.boxes[0].caption.c_str()) == "Lumbrel");
                CHECK(boxes.boxes[0].type == (MB_OKCANCEL | MB_ICONQUESTION));
            }
        } else {
            CHECK(boxes.boxes.empty());
        }
        CHECK(::IsWindow(window) == (row.closes ? FALSE : TRUE));
        // The end command goes out once when the dialog closes and not at all when the answer
        // keeps it open.
        CHECK(stand.report.Count("main command 2040 0") == (row.closes ? 1 : 0));
        // The icon leaves the notification area with the window.
        if (row.closes) CHECK(g_tray.back().message == NIM_DELETE);
    }
}

TEST_CASE("[machine] a missing control library or export is named with its error number and the program ends") {
    // mainEnded tells how far loading came. False: the library was not found, Windows error 126,
    // and there is no main control to end. True: the library loaded but an export was missing,
    // error 127, and the main control already made must get its end command.
    auto check = [](const wchar_t* library, const char* named, bool mainEnded) {
        INFO(Narrow(library));
        ExecStand stand(L"lumbrel.exe", library);
        qvtest::MessageBoxRecorder boxes;
        CHECK(stand.dialog->DoModal() == IDABORT);
        REQUIRE(boxes.boxes.size() == 1);
        std::string text = Narrow(boxes.boxes[0].text.c_str());
        // Found at position 0: the message has to begin with the full path in the build's folder,
        // followed by the name and, for an export, its own name.
        CHECK_MESSAGE(text.find(Narrow((qvtest::BinFolder() + L"\\").c_str()) + named) == 0, text);
        CHECK_MESSAGE(text.find(mainEnded ? "[127]" : "[126]") != std::string::npos, text);
        CHECK(Narrow(boxes.boxes[0].caption.c_str()) == "Lumbrel");
        CHECK(boxes.boxes[0].type == (MB_OK | MB_ICONERROR));
        // What the library did make is ended as on any close.
        CHECK(stand.report.Count("main command 2040 0") == (mainEnded ? 1 : 0));
        CHECK(stand.log.Count("[E] The program ends without its control library: ") == 1);
        CHECK(stand.log.Count("[M] Start program ") == 0);
        CHECK(g_tray.back().message == NIM_DELETE);
    };
    check(L"qvmissing.dll", "qvmissing.dll\r\n\r\n", false);
    check(L"qvfakecontrol_partial.dll", "qvfakecontrol_partial.dll: InitLogin\r\n\r\n", true);
}
