#pragma once
// A run of the real lumbrel: an installation folder of its own (the program, the framework, the
// runtime, the language files, the skin and a control library), the current user's own settings
// and application-data folder moved aside for the run (a child program cannot be redirected),
// the installation's values and a temporary folder of the test's own, and the stand-in servers.
#include "devserver/DevServer.h"
#include "tests/fakecontrol/FakeReport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MachineValues.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserAside.h"
#include "tests/support/server/SignedServer.h"
#include <string>
#include <vector>

namespace e2e {

using qvtest::AppDataAside;
using qvtest::UserSettingsAside;

using Process = qvtest::ChildProcess;

// The visible top-level windows of a process with that class.
std::vector<HWND> WindowsOf(DWORD process, const wchar_t* windowClass);
HWND WaitForWindow(DWORD process, const wchar_t* windowClass, DWORD timeoutMs);
// lumbrel's main dialog.
HWND WaitForMain(const Process& program, DWORD timeoutMs);
// A message box of the process (the system's dialog class), and its text.
HWND WaitForBox(const Process& program, DWORD timeoutMs);
std::string BoxText(HWND box);
// Presses a button of a box (IDOK, IDCANCEL, ...) and waits for the box to go.
bool Press(HWND box, int button);

struct DesktopStand {
    // control: the library of bin installed as "qvcontrol.dll"; null: none.
    explicit DesktopStand(const wchar_t* control = L"qvfakecontrol.dll");

    UserSettingsAside settings;
    qvtest::ScratchFolder folder;
    std::wstring appDataFolder = folder.File(L"appdata");
    AppDataAside appData{appDataFolder};
    qvtest::ScratchFolder temp;
    qvtest::TempFolderOverride tempOverride{temp.Path()};
    qvtest::FakeControlReport report{folder.Path()};
    qvtest::LogCapture log{appDataFolder};
    qvtest::SignedServer updates{folder.File(L"data")};
    devserver::Options& options = updates.options;
    devserver::Server& server = updates.server;
    std::wstring install = folder.File(L"install");

    std::wstring Program() const { return install + L"\\lumbrel.exe"; }
    // Starts lumbrel with the arguments, in the installation folder or the one given.
    void Start(Process& program, const std::wstring& arguments = L"", const std::wstring& current = L"");
    // The answer of the update server to the start dialog.
    void Answer(devserver::UpdateAnswer answer, int num = 0);
    // Serves bin\packages\<variant>\qvstub.exe as the updater.
    void ServeUpdater(const wchar_t* variant);
    // A text value of the current user's settings, as it is stored.
    std::string UserValue(const wchar_t* name) const;
    // The folders made in the temporary folder.
    std::vector<std::wstring> TempFolders() const;
    // A copy of a library of bin in a folder, under another name.
    static bool CopyLibrary(const wchar_t* name, const std::wstring& folder, const wchar_t* as);
};

}
