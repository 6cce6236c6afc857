#pragma once
#include <winsock2.h>
// Fixtures of the updater's runs: the real qvupdate in a process of its own against the stand-in
// servers on the test's own address, with the machine's installation values pointed at a scratch
// installation, the user's settings and log folder moved aside, and the temporary folder at a
// scratch folder whose name has a blank in it.
#include "tests/programs/DesktopStand.h"
#include "programs/qvupdate/resource.h"
#include "tests/support/SubFolders.h"
#include <memory>
#include <string>
#include <vector>

namespace qvupd {

// The machine set up for one updater run. Cases that use it carry "[machine]".
struct UpdateStand {
    // withFolder false: "install.ProgramFolder" is not set.
    explicit UpdateStand(bool withFolder = true);

    // The package the web server serves for x64 and x32, in the test and the normal folder.
    void Serve(const std::vector<BYTE>& package);
    // The signed test package, served; its bytes.
    std::vector<BYTE> ServeSigned();
    // How the update server answers the updater's check.
    void Answer(devserver::UpdateAnswer answer);
    void Answer(const devserver::UpdateReply& reply);
    // The web server sends its bodies in pieces with pauses between them.
    void Slow(size_t piece, DWORD pause);

    // The installation as it stands, without what the stand-in lumbrel leaves when it runs.
    qvtest::FileTree Installed() const;
    // The stand-in lumbrel (a copy of qvstub) ran: its report, else empty.
    std::string LumbrelReport() const;
    bool LumbrelStarted() const { return !LumbrelReport().empty(); }
    // Waits for the stand-in lumbrel's report: a program just started may not have written it yet.
    bool WaitLumbrel(DWORD timeoutMs = 15000) const;
    // "program.UpdateFailed" of the user, as the next lumbrel reads it.
    std::string UpdateFailed() const;
    // Folders the updater made in the temporary folder (and has not removed).
    std::vector<std::wstring> DownloadFolders() const { return qvtest::SubFolders(temp); }
    // A text in the lines the run added to the log.
    bool Logged(const std::string& text) const { return log.Text().find(text) != std::string::npos; }

    e2e::UserSettingsAside settings;
    qvtest::ScratchFolder scratch;
    std::wstring appDataFolder = scratch.File(L"appdata");
    e2e::AppDataAside appData{appDataFolder};
    qvtest::LogCapture log{appDataFolder};
    std::wstring install = scratch.File(L"install");
    std::wstring temp = scratch.File(L"tmp dir");
    qvtest::SignedServer updates{scratch.File(L"data")};
    devserver::Server& server = updates.server;
    std::unique_ptr<qvtest::TempFolderOverride> tempOverride;
};

// One run of qvupdate.exe, seen and used through its window as a person would.
class Updater {
public:
    // program: a copy of qvupdate.exe to run (the build's own when empty).
    explicit Updater(const std::wstring& arguments, const std::wstring& program = std::wstring());

    // The updater's window (waits up to the time for it); null when it has none (any more).
    HWND Window(DWORD timeoutMs = 15000);
    std::string Caption();
    std::string Text(int id);
    int BarPos(int id);
    int BarRange(int id);
    bool IsVisible(int id);
    bool IsEnabled(int id);
    // The control holds the keyboard focus of the updater's window once it is in front.
    bool HasFocus(int id);
    // Presses and releases the mouse on the button.
    void ClickButton();
    // Waits until the control's text holds the text.
    bool WaitText(int id, const std::string& text, DWORD timeoutMs);
    // The program's exit code once it ended, or -1.
    int WaitExit(DWORD timeoutMs) { return m_process.WaitExit(timeoutMs); }
    bool IsRunning() const { return m_process.IsRunning(); }
    // The window answers at once (its thread is not blocked).
    bool Answers();
    DWORD Id() const { return m_process.Id(); }
    // A dialog the updater opened over its window (the system's dialog class), once shown.
    HWND WaitForDialog(DWORD timeoutMs);

private:
    HWND Control(int id);
    qvtest::ChildProcess m_process;
    HWND m_window = nullptr;
};

inline std::string Utf8(const std::wstring& text) { return qvtest::Narrow(text.c_str()); }
// The signed test package of this architecture, and the signed stand-in program as a package.
std::vector<BYTE> Package(const wchar_t* variant = L"signed");
std::vector<BYTE> StubPackage();
// "<n>Kb" texts as the window writes them.
std::string SizeText(long long bytes);

}
