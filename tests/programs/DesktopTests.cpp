// lumbrel run as the program it is, in an installation folder of its own, against the stand-in
// servers: the start dialog's answers, the updater, the second start, the tray, the closing, a
// missing or planted control library and the updater swap. With the stand-in control library
// unless a case says otherwise; the real one logs in against the demo seed.
#include "tests/programs/DesktopStand.h"
#include "tests/support/StubRun.h"
#include "common/CommandCodes.h"
#include "common/QuarvSettings.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/ViewUserInsertRes.h"

using devserver::UpdateAnswer;
using e2e::DesktopStand;
using e2e::Process;
using qvtest::Narrow;

namespace {

const wchar_t kExecClass[] = L"ClassNameLumbrelExec";
const char kUpdaterRequest[] = "web:/download/update.php?type=update&dir=lumbrel";

// Ends a running lumbrel through its tray menu's Exit (no transfer runs: no question).
void ExitByMenu(Process& program, HWND main) {
    PostMessageW(main, WM_COMMAND, 32774, 0);
    CHECK(program.WaitExit(15000) == 0);
}

std::string Utf8(const std::wstring& text) { return Narrow(text.c_str()); }

// The close box asks; the answer is given. With OK the program ends.
void AskToClose(Process& program, HWND main, int answer) {
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    HWND box = e2e::WaitForBox(program, 10000);
    REQUIRE(box);
    CHECK(e2e::BoxText(box) == "Do you want to close Lumbrel?");
    CHECK(e2e::Press(box, answer));
    if (answer == IDOK) CHECK(program.WaitExit(20000) == 0);
    else qvtest::Pump(500);
}

}

TEST_CASE("[machine] [pipes] a \"no\" lets the main dialog follow at once with the type by the command line") {
    DesktopStand stand;
    struct Row {
        const wchar_t* arguments;
        const char* created;  // the main control's creation as the library was asked
        bool peerLogin;       // 2125 reaches the login view
    };
    const Row rows[] = {
        {L"", "GetLumbrel2 type=1 domain=(null) user=(null) password=(null)", false},
        {L"/hdemo /ukim /pkim1234", "GetLumbrel2 type=5 domain=demo user=kim password=kim1234", true},
        {L"/ukim /pkim1234", "GetLumbrel2 type=1 domain=(null) user=(null) password=(null)", false},
    };
    for (const Row& row : rows) {
        INFO(Utf8(row.arguments));
        stand.report.Clear();
        Process program;
        DWORD started = GetTickCount();
        stand.Start(program, row.arguments);
        HWND main = e2e::WaitForMain(program, 20000);
        REQUIRE(main);
        CHECK(GetTickCount() - started < 15000);
        CHECK(stand.UserValue(L"program.Type") == "lumbrel");
        CHECK(stand.UserValue(L"system.Server") == stand.options.address);
        CHECK(stand.UserValue(L"system.ProgramFolder") == Utf8(stand.install));
        REQUIRE(stand.report.WaitFor("SetConfig 6 host"));
        CHECK(stand.report.Lines().at(0) == row.created);
        if (row.peerLogin) CHECK(stand.report.WaitFor("Login command 2125 0"));
        else CHECK(stand.report.Count("Login command 2125") == 0);
        // Idle, the menu's Exit closes at once, after the main control had its end.
        ExitByMenu(program, main);
        CHECK(stand.report.Count("main command 2040 0") == 1);
        // Neither the password nor the command line reached the log.
        CHECK(stand.log.Text().find("kim1234") == std::string::npos);
        CHECK(stand.log.Text().find("/ukim") == std::string::npos);
    }
    CHECK(stand.server.RequestCount("update:connect.check") == 3);
}

TEST_CASE("[machine] [pipes] a \"start\" fetches the updater, starts it when it passes the check, and the program ends") {
    DesktopStand stand;
    stand.Answer(UpdateAnswer::Start, 1234);
    stand.ServeUpdater(L"signed");
    Process program;
    stand.Start(program);
    CHECK(program.WaitExit(30000) == 0);
    CHECK(stand.server.RequestCount(kUpdaterRequest) == 1);
    CHECK(stand.log.Count("Update Start..1234.") == 1);
    std::vector<std::wstring> folders = stand.TempFolders();
    REQUIRE(folders.size() == 1);
    std::wstring updater = folders[0] + L"\\qvupdate.exe";
    qvtest::StubRun run = qvtest::ReadStubRun(updater, 10000);
    CHECK(run.ran);
    CHECK(run.commandLine == "\"" + Utf8(updater) + "\" -t=1");
    CHECK(run.folder == Utf8(folders[0]));
    CHECK(stand.report.Lines().empty());
}

TEST_CASE("[machine] [pipes] an updater that fails its check is not run: the user is told and the login view follows") {
    for (const wchar_t* variant : {L"unsigned", L"othersigner"}) {
        INFO(Utf8(variant));
        DesktopStand stand;
        stand.Answer(UpdateAnswer::Start, 7);
        stand.ServeUpdater(variant);
        Process program;
        stand.Start(program);
        HWND box = e2e::WaitForBox(program, 30000);
        REQUIRE(box);
        CHECK(e2e::BoxText(box) == "The update could not be installed. Lumbrel starts with the version it has.");
        CHECK(e2e::Press(box, IDOK));
        HWND main = e2e::WaitForMain(program, 20000);
        REQUIRE(main);
        CHECK(stand.report.WaitFor("create Login"));
        CHECK(stand.log.Count("[E] The update is not installed: the updater did not pass its check: ") == 1);
        CHECK(stand.TempFolders().empty());
        ExitByMenu(program, main);
    }
}

TEST_CASE("[machine] [pipes] a silent update server: after 30 seconds the program starts, from its own folder, and lives on") {
    DesktopStand stand;
    stand.Answer(UpdateAnswer::Silent);
    // Where the folder setting will point meanwhile: a library that would show itself.
    qvtest::ScratchFolder planted;
    REQUIRE(DesktopStand::CopyLibrary(L"qvfakecontrol_partial.dll", planted.Path(), L"qvcontrol.dll"));
    Process program;
    DWORD started = GetTickCount();
    stand.Start(program);
    REQUIRE(qvtest::PumpUntil([&] { return stand.server.RequestCount("update:connect.check") == 1; }, 15000));
    REQUIRE(qvtest::PumpUntil([&] { return stand.UserValue(L"system.ProgramFolder") == Utf8(stand.install); }, 5000));
    CQuarvSettings::WriteProgramFolder(CString(planted.Path().c_str()));
    HWND main = e2e::WaitForMain(program, 60000);
    REQUIRE(main);
    DWORD waited = GetTickCount() - started;
    CHECK(waited >= 29000);
    CHECK(waited < 50000);
    // The library of the program's own folder, whole.
    CHECK(stand.report.WaitFor("InitLogin"));
    CHECK(stand.report.Count("create Login") == 1);
    CHECK_FALSE(e2e::WaitForBox(program, 500));
    // The check's read would have ended by itself after 60 seconds: nothing happens then.
    qvtest::PumpUntil([&] { return !program.IsRunning(); }, started + 65000 - GetTickCount());
    CHECK(program.IsRunning());
    CHECK(stand.log.Count("stopped on an exception") == 0);
    ExitByMenu(program, main);
}

TEST_CASE("[machine] [pipes] a second start brings the first back and ends, also while the first is in its start dialog") {
    DesktopStand stand;
    {
        Process first;
        stand.Start(first);
        HWND main = e2e::WaitForMain(first, 20000);
        REQUIRE(main);
        PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        REQUIRE(qvtest::PumpUntil([&] { return !IsWindowVisible(main); }, 5000));
        Process second;
        stand.Start(second);
        CHECK(second.WaitExit(15000) == 0);
        CHECK(qvtest::PumpUntil([&] { return IsWindowVisible(main) && !IsIconic(main); }, 5000));
        CHECK(stand.report.Count("GetLumbrel2") == 1);
        ExitByMenu(first, main);
    }
    // Two at once while the update server keeps silent: one check, one program.
    stand.report.Clear();
    stand.Answer(UpdateAnswer::Silent);
    int checks = stand.server.RequestCount("update:connect.check");
    Process first, second;
    stand.Start(first);
    REQUIRE(qvtest::PumpUntil([&] { return stand.server.RequestCount("update:connect.check") == checks + 1; }, 15000));
    stand.Start(second);
    CHECK(second.WaitExit(60000) == 0);
    HWND main = e2e::WaitForMain(first, 5000);
    REQUIRE(main);
    CHECK(stand.server.RequestCount("update:connect.check") == checks + 1);
    CHECK(stand.report.Count("GetLumbrel2") == 1);
    // The second start's request may still be on its way: once it is handled the window is shown,
    // and only once.
    qvtest::Pump(1500);
    CHECK(qvtest::PumpUntil([&] { return IsWindowVisible(main) && !IsIconic(main); }, 5000));
    CHECK(e2e::WindowsOf(first.Id(), kExecClass).size() == 1);
    ExitByMenu(first, main);
}

TEST_CASE("[machine] [pipes] the tray icon: its menu on a right click, a double click restores, minimise hides and the close box asks") {
    DesktopStand stand;
    Process program;
    stand.Start(program);
    HWND main = e2e::WaitForMain(program, 20000);
    REQUIRE(main);
    PostMessageW(main, WM_TRAY_LUMBREL, 1, WM_RBUTTONDOWN);
    HWND menu = e2e::WaitForWindow(program.Id(), L"#32768", 10000);
    CHECK(menu);
    CHECK(stand.report.WaitFor("main command 2050 0"));
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    CHECK(qvtest::PumpUntil([&] { return !IsWindowVisible(menu); }, 5000));

    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    CHECK(qvtest::PumpUntil([&] { return !IsWindowVisible(main); }, 5000));
    PostMessageW(main, WM_TRAY_LUMBREL, 1, WM_LBUTTONDBLCLK);
    CHECK(qvtest::PumpUntil([&] { return IsWindowVisible(main) && !IsIconic(main); }, 5000));

    // The close box asks: Cancel keeps the program, OK ends it.
    AskToClose(program, main, IDCANCEL);
    CHECK(program.IsRunning());
    CHECK(stand.report.Count("main command 2040") == 0);
    AskToClose(program, main, IDOK);
    CHECK(stand.report.Count("main command 2040 0") == 1);
}

TEST_CASE("[machine] [pipes] without qvcontrol the program says which library and error, and ends") {
    DesktopStand stand(nullptr);
    Process program;
    stand.Start(program);
    HWND box = e2e::WaitForBox(program, 30000);
    REQUIRE(box);
    std::string text = e2e::BoxText(box);
    CHECK_MESSAGE(text.find(Utf8(stand.install) + "\\qvcontrol.dll") == 0, text);
    CHECK_MESSAGE(text.find("[126]") != std::string::npos, text);
    CHECK(e2e::Press(box, IDOK));
    CHECK(program.WaitExit(15000) == 0);
    CHECK(stand.log.Count("[E] The program ends without its control library: ") == 1);
}

TEST_CASE("[machine] [pipes] the updater swap: a checked qvupdate0.exe beside the program replaces the updater, nothing else does") {
    DesktopStand stand;
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    std::vector<BYTE> signedBytes = qvtest::ReadFileBytes(qvtest::PackageFile(L"signed", L"qvstub.exe"));
    std::vector<BYTE> unsignedBytes = qvtest::ReadFileBytes(qvtest::PackageFile(L"unsigned", L"qvstub.exe"));
    qvtest::ScratchFolder current;
    struct Row {
        const char* name;
        const std::vector<BYTE>* fresh;  // qvupdate0.exe, null: none
        bool inCurrentFolder;
        bool replaced;
    };
    const Row rows[] = {
        {"signed", &signedBytes, false, true},
        {"unsigned", &unsignedBytes, false, false},
        {"none", nullptr, false, false},
        {"signed, in the current folder", &signedBytes, true, false},
    };
    std::wstring updater = stand.install + L"\\qvupdate.exe", fresh = stand.install + L"\\qvupdate0.exe";
    for (const Row& row : rows) {
        INFO(row.name);
        REQUIRE(qvtest::WriteBytes(updater, old));
        DeleteFileW(fresh.c_str());
        std::wstring placed = (row.inCurrentFolder ? current.Path() : stand.install) + L"\\qvupdate0.exe";
        if (row.fresh) REQUIRE(qvtest::WriteBytes(placed, *row.fresh));
        Process program;
        stand.Start(program, L"", current.Path());
        HWND main = e2e::WaitForMain(program, 20000);
        REQUIRE(main);
        REQUIRE(stand.log.WaitFor("[M] Start program ", 1, 10000));
        CHECK((qvtest::ReadFileBytes(updater) == (row.replaced ? signedBytes : old)));
        bool freshLeft = GetFileAttributesW(fresh.c_str()) != INVALID_FILE_ATTRIBUTES;
        CHECK(freshLeft == (row.fresh && !row.inCurrentFolder && !row.replaced));
        if (row.inCurrentFolder) CHECK((qvtest::ReadFileBytes(placed) == signedBytes));
        ExitByMenu(program, main);
        DeleteFileW(placed.c_str());
        DeleteFileW(qvtest::DayLogPath(stand.appDataFolder).c_str());
    }
}

TEST_CASE("[machine] [pipes] with the real control a seed user on the command line logs in, the close box and the tray log out") {
    if (GetFileAttributesW((qvtest::BinFolder() + L"\\qvcontrol.dll").c_str()) == INVALID_FILE_ATTRIBUTES) {
        MESSAGE("qvcontrol.dll is not built: the case needs the real control library");
        return;
    }
    DesktopStand stand(L"qvcontrol.dll");
    auto width = [](HWND main) {
        CRect rect;
        GetWindowRect(main, &rect);
        return rect.Width();
    };
    // Logged in, the main control asks for the explorer's layout.
    auto loggedIn = [&](Process& program, int logins) {
        stand.Start(program, L"/hdemo /ukim /pkim1234");
        HWND main = e2e::WaitForMain(program, 20000);
        REQUIRE(main);
        REQUIRE(qvtest::PumpUntil([&] { return stand.server.RequestCount("login") == logins; }, 20000));
        CHECK(qvtest::PumpUntil([&] { return width(main) == 850; }, 20000));
        return main;
    };
    {
        Process program;
        HWND main = loggedIn(program, 1);
        CHECK(stand.UserValue(L"program.Type") == "lumbrel");
        AskToClose(program, main, IDCANCEL);
        CHECK(program.IsRunning());
        CHECK(stand.server.RequestCount("logout") == 0);
        AskToClose(program, main, IDOK);
        CHECK(stand.server.RequestCount("logout") == 1);
        CHECK(stand.server.LastRequest("connect").find("status=end") != std::string::npos);
    }
    {
        // The tray menu's Log out, then an idle Exit that asks nothing.
        Process program;
        HWND main = loggedIn(program, 2);
        PostMessageW(main, WM_TRAY_LUMBREL, 1, WM_RBUTTONDOWN);
        REQUIRE(e2e::WaitForWindow(program.Id(), L"#32768", 10000));
        for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(main, WM_KEYDOWN, key, 0);
        CHECK(qvtest::PumpUntil([&] { return stand.server.RequestCount("logout") == 2; }, 10000));
        CHECK(qvtest::PumpUntil([&] { return width(main) < 600; }, 10000));
        ExitByMenu(program, main);
        CHECK(stand.server.RequestCount("logout") == 2);
    }
    CHECK(stand.log.Text().find("kim1234") == std::string::npos);
}

namespace {

// A form of the main dialog (a direct child) known by one of its controls.
HWND FormWith(HWND main, int control) {
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, control)) return child;
    return nullptr;
}

bool Shown(HWND window) { return window && IsWindowVisible(window); }

CRect ClientRectOf(HWND window) {
    CRect rect;
    GetClientRect(window, &rect);
    return rect;
}

// The rectangle of a window in the main dialog's client area.
CRect PlaceIn(HWND main, HWND window) {
    CRect rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// What a person reaches: every visible control of the form lies in the main dialog's client
// area, the form fills it without scroll bars, and the screen point at a button's middle is
// that button.
void CheckWhole(HWND main, HWND form) {
    const CRect client = ClientRectOf(main);
    CHECK(PlaceIn(main, form) == client);
    CHECK((GetWindowLongW(form, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == 0);
    int controls = 0;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        ++controls;
        CRect place = PlaceIn(main, child);
        INFO("control " << GetDlgCtrlID(child) << " at " << place.left << "," << place.top << "," << place.right << ","
                        << place.bottom << " in a client of " << client.Width() << "x" << client.Height());
        CRect inside;
        CHECK((inside.IntersectRect(&place, &client) && inside == place));
    }
    CHECK(controls > 5);
}

// A click at the middle of the control, on whatever window the screen shows there.
HWND ClickAtMiddle(HWND control) {
    CRect rect;
    GetWindowRect(control, &rect);
    POINT middle = rect.CenterPoint();
    HWND hit = WindowFromPoint(middle);
    if (hit) {
        POINT local = middle;
        ScreenToClient(hit, &local);
        PostMessageW(hit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
        PostMessageW(hit, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
    }
    return hit;
}

void HoldForScreenshot() {
    wchar_t value[32] = {0};
    if (GetEnvironmentVariableW(L"QV_SHOW_MS", value, 32)) qvtest::Pump(static_cast<DWORD>(_wtoi(value)));
}

}

TEST_CASE("[machine] [pipes] with the real control the login and sign-up layouts show their whole forms, and the sign-up's buttons work") {
    if (GetFileAttributesW((qvtest::BinFolder() + L"\\qvcontrol.dll").c_str()) == INVALID_FILE_ATTRIBUTES) {
        MESSAGE("qvcontrol.dll is not built: the case needs the real control library");
        return;
    }
    DesktopStand stand(L"qvcontrol.dll");
    Process program;
    stand.Start(program);
    HWND main = e2e::WaitForMain(program, 20000);
    REQUIRE(main);
    HWND login = nullptr, signUp = nullptr;
    REQUIRE(qvtest::PumpUntil(
        [&] {
            login = FormWith(main, IDC_VIEWLOGIN_SIGNUP);
            signUp = FormWith(main, IDC_VIEWUSERINSERT_SEARCH_DOMAIN);
            return Shown(login) && signUp && !Shown(signUp);
        },
        20000));
    qvtest::Pump(300);
    {
        INFO("the login layout");
        CheckWhole(main, login);
    }
    HoldForScreenshot();

    // The login view's link shows the sign-up layout.
    ClickAtMiddle(GetDlgItem(login, IDC_VIEWLOGIN_SIGNUP));
    REQUIRE(qvtest::PumpUntil([&] { return Shown(signUp) && !Shown(login); }, 10000));
    qvtest::Pump(300);
    {
        INFO("the sign-up layout");
        CheckWhole(main, signUp);
        CRect window;
        GetWindowRect(main, &window);
        CHECK(window.Width() >= 439);
        CHECK(window.Height() >= 372);
        for (int button : {IDC_VIEWUSERINSERT_HELP, IDOK, IDCANCEL}) {
            INFO("button " << button);
            HWND control = GetDlgItem(signUp, button);
            REQUIRE(Shown(control));
            CRect rect;
            GetWindowRect(control, &rect);
            // The screen gives a disabled control's point to its form (Register waits for a domain).
            POINT middle = rect.CenterPoint();
            HWND hit = WindowFromPoint(middle);
            if (IsWindowEnabled(control)) {
                CHECK(hit == control);
            } else {
                CHECK(hit == signUp);
                ScreenToClient(signUp, &middle);
                CHECK(ChildWindowFromPointEx(signUp, middle, CWP_SKIPINVISIBLE) == control);
            }
        }
    }
    HoldForScreenshot();

    // Cancel, clicked where it is shown, goes back to the login layout.
    CHECK(ClickAtMiddle(GetDlgItem(signUp, IDCANCEL)) == GetDlgItem(signUp, IDCANCEL));
    REQUIRE(qvtest::PumpUntil([&] { return Shown(login) && !Shown(signUp); }, 10000));
    qvtest::Pump(300);
    {
        INFO("the login layout again");
        CheckWhole(main, login);
    }
    ExitByMenu(program, main);
}

namespace {

// A lumbrel that the test did not start (the updater did): found by its main window, ended
// through its tray menu's Exit, and stopped when the case ends without that.
class StartedLumbrel {
public:
    HWND Wait(DWORD timeoutMs) {
        qvtest::PumpUntil(
            [&] {
                HWND window = FindWindowW(kExecClass, nullptr);
                if (window && IsWindowVisible(window)) m_main = window;
                return m_main != nullptr;
            },
            timeoutMs);
        if (!m_main) return nullptr;
        DWORD id = 0;
        GetWindowThreadProcessId(m_main, &id);
        m_process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
        return m_main;
    }
    bool Exit() {
        PostMessageW(m_main, WM_COMMAND, 32774, 0);
        return m_process && qvtest::PumpUntil([&] { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }, 15000);
    }
    ~StartedLumbrel() {
        if (!m_process) return;
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) TerminateProcess(m_process, 99);
        CloseHandle(m_process);
    }

private:
    HWND m_main = nullptr;
    HANDLE m_process = nullptr;
};

HWND WaitForUpdater(DWORD timeoutMs) {
    HWND found = nullptr;
    qvtest::PumpUntil([&] { return (found = FindWindowW(L"ClassNameLumbrelUpdate", nullptr)) != nullptr; }, timeoutMs);
    return found;
}

std::string ControlText(HWND window, int id) {
    wchar_t text[512] = L"";
    DWORD_PTR length = 0;
    SendMessageTimeoutW(GetDlgItem(window, id), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
    return Utf8(text);
}

}

TEST_CASE("[machine] [pipes] the whole update: lumbrel fetches the signed updater, which installs a signed package or refuses another and starts lumbrel again at its login view") {
    struct Row {
        const char* name;
        const wchar_t* variant;  // of the setup package
        bool installs;
    };
    const Row rows[] = {
        {"a signed package", L"signed", true},
        {"a package of an unpinned signer", L"othersigner", false},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        DesktopStand stand;
        REQUIRE(stand.updates.machine.Set(L"install.ProgramFolder", stand.install.c_str()));
        // The start dialog is told to update: once when the package installs (the next start is
        // up to date), every time when it is refused (only the mark of the failure stops a loop).
        // The updater's own question gets the package.
        devserver::UpdateReply check;
        check.answer = UpdateAnswer::Start;
        check.times = row.installs ? 1 : 0;
        stand.server.SetUpdateReply(devserver::UpdateKind::Program, check);
        devserver::UpdateReply package;
        package.answer = UpdateAnswer::Start;
        stand.server.SetUpdateReply(devserver::UpdateKind::Package, package);
        std::vector<BYTE> updaterBytes = qvtest::ReadFileBytes(qvtest::PackageFile(L"signed", L"qvupdate.exe"));
        REQUIRE_FALSE(updaterBytes.empty());
        REQUIRE(qvtest::WriteBytes(stand.server.WebFile("update", "lumbrel"), updaterBytes));
        std::vector<BYTE> packageBytes = qvtest::ReadFileBytes(qvtest::PackageFile(row.variant, qvtest::SetupPackageName()));
        REQUIRE_FALSE(packageBytes.empty());
        for (const char* type : {"x64", "x32"}) REQUIRE(qvtest::WriteBytes(stand.server.WebFile(type, "lumbrel"), packageBytes));
        qvtest::FileTree before = qvtest::ReadTree(stand.install);

        Process program;
        stand.Start(program);
        // The first lumbrel hands over to the updater and ends.
        CHECK(program.WaitExit(30000) == 0);
        CHECK(stand.report.Lines().empty());
        HWND updater = WaitForUpdater(20000);
        REQUIRE(updater);
        if (!row.installs) {
            // The refusal stays in the window until the user closes it; nothing was run.
            REQUIRE(qvtest::PumpUntil([&] { return ControlText(updater, 1002) == "The update package was refused."; }, 30000));
            CHECK(stand.log.Count("the package is refused: ") == 1);
            CHECK_FALSE(FindWindowW(kExecClass, nullptr));
            HWND button = GetDlgItem(updater, IDOK);
            // Press and release in one message, so that no other window takes the focus between.
            SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        }
        StartedLumbrel again;
        HWND main = again.Wait(60000);
        REQUIRE(main);
        CHECK(stand.report.WaitFor("create Login", 20000));
        CHECK_FALSE(IsWindow(updater));

        qvtest::FileTree after = qvtest::ReadTree(stand.install);
        if (row.installs) {
            for (const auto& file : qvtest::ReadTree(qvtest::BinFolder() + L"\\packages\\payload")) before[file.first] = file.second;
            CHECK(stand.log.Count("[MESSAGE] Update..5. ") == 1);
        }
        CHECK_MESSAGE((after == before), qvtest::TreeNames(after));
        // Asked by the first start, the updater and the next start, which goes on to its login
        // view without fetching the updater again.
        CHECK(stand.server.RequestCount("update:connect.check") == 3);
        CHECK(stand.server.RequestCount(kUpdaterRequest) == 1);
        // The mark of the failed update was read and taken by that start.
        CHECK(qvtest::ReadRawValue(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\Lumbrel", L"program.UpdateFailed").present == false);
        CHECK(again.Exit());
    }
}
