/*
 * Makes a host window that loads the main control and the views through the library's entry points
 * and then plays the desktop program for them. ClientStand comes first, since it stores the folder
 * and language that the controls read. Load creates the controls and registers them with
 * SetConfig; from then on the main control's WM_QUARV_COMMAND messages arrive in OnQuarvCommand,
 * which records them and changes the layout on MM_SHOW. WaitForLayout and Count search that
 * record, so a test that repeats an action calls Reset before it. The free functions find a
 * control by its id and send it messages as a person's input would.
 */
#include "tests/control/HostFixtures.h"
#include "control/main/LibraryEntry.h"
#include "devserver/Areas.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextConvert.h"

namespace qvhost {

namespace {
// The path of the running test program cut at its last backslash, so the folder comes back without
// a closing one: C:\t\tests.exe gives C:\t.
std::wstring ProgramFolder() {
    wchar_t module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    return folder.substr(0, folder.rfind(L'\\'));
}

const int kLoginWidth = 330;
const int kLoginHeight = 400;
}

// The log takes its folder from the server, which is possible because server is declared before it
// and so constructed first. The program folder is stored before the texts are loaded, as the
// language files lie in it.
ClientStand::ClientStand(bool start) : server(start), log(server.appData.Path()) {
    CQuarvSettings::WriteProgramFolder(ProgramFolder().c_str());
    CQuarvSettings::WriteLanguage(L"English (US)");
    CQuarvText::Load(L"English (US)");
}

// The count is of all boxes since the stand was made, not of new ones: a test that has seen one
// box waits for 2. False when the time runs out.
bool ClientStand::WaitForBoxes(size_t count, DWORD timeoutMs) {
    return qvtest::PumpUntil([&] { return boxes.boxes.size() >= count; }, timeoutMs);
}

std::wstring ClientStand::LastBox() const { return boxes.boxes.empty() ? std::wstring() : boxes.boxes.back().text; }

BEGIN_MESSAGE_MAP(CTestHost, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CTestHost::CTestHost() {
    REQUIRE(CreateEx(0, nullptr, L"Lumbrel", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE, 60,
                     40, kLoginWidth + 6, kLoginHeight + 28, nullptr, nullptr));
}

CTestHost::~CTestHost() {
    // Sent while the host's window still exists, so that commands the main control gives as it
    // ends are still received. The test for null covers a host whose Load never ran or failed.
    if (main && main->GetSafeHwnd()) main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
    DestroyWindow();
    explorer.reset();
    // The queued work of the windows that went (their posted records among it) ends here.
    qvtest::Pump(50);
}

// Asks the entry point for a runtime class, where a result other than 0 means failure, and creates
// the view from it as a child of this window. Null if any step fails. The rectangle is only a
// first one; ShowView sets the final place and size.
CWnd* CTestHost::MakeView(int (*init)(CRuntimeClass**)) {
    CRuntimeClass* cls = nullptr;
    if (init(&cls) != 0 || !cls) return nullptr;
    CWnd* view = static_cast<CWnd*>(cls->CreateObject());
    if (!view) return nullptr;
    CRect client;
    GetClientRect(&client);
    CCreateContext context;
    context.m_pNewViewClass = cls;
    CRect rect(2, 2, client.right + 11, client.bottom + 15);
    if (!view->Create(nullptr, nullptr, WS_CHILD, rect, this, 1, &context)) return nullptr;
    view->ShowWindow(SW_SHOW);
    return view;
}

bool CTestHost::Load(int appType, const wchar_t* domain, const wchar_t* id, const wchar_t* password) {
    main = GetLumbrel2(this, appType, domain, id, password);
    CRuntimeClass* disk = nullptr;
    InitDisk(&disk);
    if (!disk || !realExplorer) explorer.reset(new qvctl::CStandIn(qvctl::Role::ExplorerView));
    else this->disk = MakeView(&InitDisk);
    login = static_cast<CViewLogin*>(MakeView(&InitLogin));
    insert = static_cast<CViewUserInsert*>(MakeView(&InitInsert));
    SetConfig(CONFIG_MAIN_CONTROL, main);
    SetConfig(CONFIG_VIEW_DISK, this->disk ? this->disk : explorer.get());
    SetConfig(CONFIG_VIEW_USER_INSERT, insert);
    SetConfig(CONFIG_VIEW_LOGIN, login);
    SetConfig(CONFIG_ACTIVE_FORM, nullptr);
    SetConfig(CONFIG_HOST_WND, this);
    if (!main || !login || !insert || (realExplorer && !this->disk)) return false;
    ShowView(4);
    return true;
}

void CTestHost::ShowView(int show) {
    layout = show;
    CWnd* views[] = {disk ? disk : explorer.get(), insert, login};
    // The layout numbers 2, 3 and 4 pick entries 0, 1 and 2 of the array. With any other number
    // the window stays as it is, though layout already holds the number.
    CWnd* shown = show == 2 ? views[0] : show == 3 ? views[1] : show == 4 ? views[2] : nullptr;
    if (!shown) return;
    for (CWnd* view : views)
        if (view && view != shown) view->ShowWindow(SW_HIDE);
    CSize size(kLoginWidth, kLoginHeight);
    if (show == 3) {
        CSize total = insert->GetTotalSize();
        size = total;
    } else if (show == 2) {
        size = explorerSize;
    }
    // The size is that of the client area, so the frame and caption are added before the host is
    // resized: for the login view the client area comes out at 330 by 400.
    CRect frame(0, 0, size.cx, size.cy);
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    if (show == 2 && disk) {
        shown->SetWindowPos(&CWnd::wndTop, 0, 0, size.cx, size.cy, 0);
    } else if (show == 2) {
        CRect window;
        GetWindowRect(&window);
        shown->SetWindowPos(&CWnd::wndTop, window.left, window.top, size.cx, size.cy, 0);
    } else {
        shown->SetWindowPos(&CWnd::wndTop, 0, 0, size.cx, size.cy, 0);
    }
    shown->ShowWindow(SW_SHOW);
}

LRESULT CTestHost::OnQuarvCommand(WPARAM code, LPARAM argument) {
    // Recorded first, so that a test's onCommand already finds the command in the list; the layout
    // changes only after it returns. An MM_SHOW with 0 is recorded but lays nothing out.
    commands.emplace_back(code, argument);
    if (onCommand) onCommand(code, argument);
    if (code == MM_SHOW && argument != 0) ShowView(static_cast<int>(argument));
    return 0;
}

bool CTestHost::WaitForLayout(int show, DWORD timeoutMs) {
    return qvtest::PumpUntil(
        [&] {
            // Searches the whole record, not just its last entry: a layout asked for earlier ends
            // the wait at once unless Reset was called in between.
            for (const auto& c : commands)
                if (c.first == MM_SHOW && c.second == show) return true;
            return false;
        },
        timeoutMs);
}

int CTestHost::Count(WPARAM code) const {
    int n = 0;
    for (const auto& c : commands)
        if (c.first == code) ++n;
    return n;
}

// Asks the main control itself each time; 0 when it was never made or its window is gone.
DWORD CTestHost::Status() const {
    return main && main->GetSafeHwnd() ? static_cast<DWORD>(main->SendMessage(WM_QUARV_COMMAND, MM_STATUS, 0)) : 0;
}

void Type(CWnd* parent, int id, const wchar_t* text) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    REQUIRE_MESSAGE(control, "no control " << id);
    qvtest::TypeText(control, text);
}

std::string ReplyLine(const char* command, const char* sub,
                      std::initializer_list<std::pair<const char*, std::wstring>> keys) {
    CQuarvParse record;
    // Built with the devserver's own function, so the line has the form in which the server writes
    // its replies.
    devserver::MakeRecord(record, command, sub, keys);
    record.Build();
    return record.GetText();
}

void SaveLogin(const wchar_t* id, const wchar_t* domain, const wchar_t* password, bool autoLogin) {
    CQuarvSettings settings;
    settings.SetSaveUserID(id);
    settings.SetSaveDomain(domain);
    settings.SetSaveUserPW(password);
    settings.SetAutoLogin(autoLogin ? TRUE : FALSE);
}

void Click(CWnd* parent, int id) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    REQUIRE_MESSAGE(control, "no control " << id);
    // Messages sent directly reach a disabled control as well, which a real mouse would not, so
    // this has to be checked here.
    REQUIRE_MESSAGE(::IsWindowEnabled(control), "control " << id << " is disabled");
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void ClickLink(CWnd* parent, int id) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    REQUIRE_MESSAGE(control, "no control " << id);
    ::SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

std::wstring TextOf(CWnd* parent, int id) {
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), id);
    // A missing control reads as empty text, and text beyond 511 characters is cut, as the buffer
    // needs room for the closing null.
    if (!control) return std::wstring();
    wchar_t text[512] = {0};
    ::GetWindowTextW(control, text, 512);
    return text;
}

void ChooseLanguage(CWnd* parent, int id, const wchar_t* language) {
    HWND combo = ::GetDlgItem(parent->GetSafeHwnd(), id);
    REQUIRE(combo);
    // Starting at -1 searches the whole list for the full text, ignoring case, and a name not
    // found gives a negative index. The parent is then notified by hand, because CB_SETCURSEL
    // sends no CBN_SELCHANGE of its own.
    int index = static_cast<int>(::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(language)));
    REQUIRE_MESSAGE(index >= 0, "no language " << qvtest::Narrow(language));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The wait accepts any explorer layout in the host's record, so a second login on the same host
// needs a Reset first.
bool LoginByTyping(CTestHost& host, const wchar_t* domain, const wchar_t* id, const wchar_t* password) {
    Type(host.login, IDC_VIEWLOGIN_DOMAIN, domain);
    Type(host.login, IDC_VIEWLOGIN_ID, id);
    Type(host.login, IDC_VIEWLOGIN_PASSWORD, password);
    Click(host.login, IDOK);
    return host.WaitForLayout(2);
}

void HoldForScreenshot() {
    wchar_t value[32] = {0};
    // The call returns 0 when the variable is unset, and the function leaves at once; a value of
    // 500 keeps the screen for half a second.
    if (!::GetEnvironmentVariableW(L"QV_SHOW_MS", value, 32)) return;
    qvtest::Pump(static_cast<DWORD>(_wtoi(value)));
}

}
