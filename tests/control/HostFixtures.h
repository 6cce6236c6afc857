#pragma once
// Fixtures of the main control's and the views' tests: a host window that makes the main control
// and the views through the library's entry points, as the desktop program does, and shows the
// layout the main control asks for; a devserver of the test's own with the settings the views
// read; typing and clicking as a person does.
//
//     qvhost::ClientStand stand;              // devserver, settings, texts, boxes, log
//     qvhost::CTestHost host;
//     REQUIRE(host.Load(APP_TYPE_DESKTOP));
//     qvhost::Type(host.login, IDC_VIEWLOGIN_DOMAIN, L"demo");
//     ...
//     qvhost::Click(host.login, IDOK);
//     REQUIRE(host.WaitForLayout(2));
#include "tests/control/ControlFixtures.h"
#include "tests/support/LogCapture.h"
#include "control/main/LumbrelMain.h"
#include "control/main/ViewLogin.h"
#include "control/main/ViewUserInsert.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvhost {

// A devserver on the test's own address, the program folder (skin, language files) beside the
// test program, English texts, a recorder of message boxes and the day's log.
struct ClientStand {
    explicit ClientStand(bool start = true);
    qvtest::ServerStand server;
    qvtest::MessageBoxRecorder boxes;
    qvtest::LogCapture log;
    // Waits until that many boxes were shown.
    bool WaitForBoxes(size_t count, DWORD timeoutMs = 5000);
    std::wstring LastBox() const;
};

// The host: a visible top-level window, the parent of the main control and the views.
class CTestHost : public CWnd {
public:
    CTestHost();
    // Ends the main control as a host does (MM_END sent), then destroys the window and its views.
    ~CTestHost() override;

    // The main control (with login data when all three are given), the views from the entry
    // points and a stand-in explorer view (InitDisk has none), handed back with SetConfig.
    bool Load(int appType, const wchar_t* domain = nullptr, const wchar_t* id = nullptr,
              const wchar_t* password = nullptr);

    // Lays the host out as the desktop program does for 2 (explorer), 3 (sign-up), 4 (login).
    void ShowView(int layout);
    // Waits until the main control asked for that layout (MM_SHOW) since the last Reset.
    bool WaitForLayout(int layout, DWORD timeoutMs = 10000);
    int Count(WPARAM code) const;
    void Reset() { commands.clear(); }
    DWORD Status() const;

    CLumbrelMain* main = nullptr;
    CViewLogin* login = nullptr;
    CViewUserInsert* insert = nullptr;
    std::unique_ptr<qvctl::CStandIn> explorer;
    // Set before Load: the library's own explorer view from InitDisk in place of the stand-in,
    // laid out at explorerSize for layout 2.
    bool realExplorer = false;
    CWnd* disk = nullptr;
    CSize explorerSize{640, 480};
    int layout = 0;
    // What the host was sent: (code, argument); and a test's own look at each as it comes.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    std::function<void(WPARAM, LPARAM)> onCommand;

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* MakeView(int (*init)(CRuntimeClass**));
};

// Types the text into a control key by key (WM_CHAR), after selecting what it holds.
void Type(CWnd* parent, int id, const wchar_t* text);
// One reply line as the server writes it: the command, sub-command and text keys in order.
std::string ReplyLine(const char* command, const char* sub,
                      std::initializer_list<std::pair<const char*, std::wstring>> keys);
// The saved login choices: id and domain, password, automatic login ("" saves nothing).
void SaveLogin(const wchar_t* id, const wchar_t* domain, const wchar_t* password, bool autoLogin);
// A click on a button, with the mouse, as the control takes it.
void Click(CWnd* parent, int id);
// A click on a link label (it notifies on the press).
void ClickLink(CWnd* parent, int id);
std::wstring TextOf(CWnd* parent, int id);
// The language row of that name chosen in a combo box, as a person picks it.
void ChooseLanguage(CWnd* parent, int id, const wchar_t* language);

// Logs in by typing into the login view and clicking the login button; true when the host was
// asked for the explorer layout.
bool LoginByTyping(CTestHost& host, const wchar_t* domain, const wchar_t* id, const wchar_t* password);

// Keeps the screen as it is for the milliseconds in QV_SHOW_MS (0 when unset), handling messages.
void HoldForScreenshot();

}
