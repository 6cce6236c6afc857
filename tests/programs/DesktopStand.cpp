/*
 * Runs the desktop program as a separate process from an install folder of its own and finds and
 * answers its windows from outside. The constructor fills that folder from the build's bin folder;
 * Answer and ServeUpdater set what the servers give and belong before the start they are to
 * affect. The waiting helpers poll by process and window class while pumping messages, and those
 * that look for a window return null when time runs out. UserValue and TempFolders then show what
 * is left in the registry and the temporary folder.
 */
#include "tests/programs/DesktopStand.h"
#include "tests/support/SubFolders.h"
#include <shlwapi.h>

namespace e2e {

namespace {

const wchar_t kSettingsKey[] = L"SOFTWARE\\NorVane\\Lumbrel";

bool CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // The copy stands before "&& ok", so one failure does not stop the remaining files from
        // being copied and is still reported at the end.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ok = CopyTree(from + L"\\" + name, to + L"\\" + name) && ok;
        else ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

}

namespace {

// Carries the wanted process and class through the single argument of EnumWindows and brings the
// matches back.
struct WindowSearch {
    DWORD process;
    const wchar_t* windowClass;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    wchar_t name[128] = L"";
    GetClassNameW(window, name, 128);
    if (ProcessOf(window) == search->process && IsWindowVisible(window) && wcscmp(name, search->windowClass) == 0)
        search->found.push_back(window);
    // FALSE would end the enumeration at the first match.
    return TRUE;
}

}

std::vector<HWND> WindowsOf(DWORD process, const wchar_t* windowClass) {
    WindowSearch search{process, windowClass, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(DWORD process, const wchar_t* windowClass, DWORD timeoutMs) {
    HWND found = nullptr;
    qvtest::PumpUntil(
        [&] {
            std::vector<HWND> windows = WindowsOf(process, windowClass);
            found = windows.empty() ? nullptr : windows[0];
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

HWND WaitForMain(const Process& program, DWORD timeoutMs) {
    return WaitForWindow(program.Id(), L"ClassNameLumbrelExec", timeoutMs);
}

// The texts of a dialog's static controls, joined by line ends.
std::string BoxText(HWND box) {
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = L"", part[1024] = L"";
        GetClassNameW(child, name, 32);
        // Controls of other classes and those without text are left out, so a box with only an
        // icon gives an empty string.
        if (_wcsicmp(name, L"Static") != 0 || !GetWindowTextW(child, part, 1024)) continue;
        text += (text.empty() ? L"" : L"\n") + std::wstring(part);
    }
    return qvtest::Narrow(text.c_str());
}

// A message box: the system's dialog class with a text and a button (the start dialog has the
// class too, but no visible button).
HWND WaitForBox(const Process& program, DWORD timeoutMs) {
    HWND found = nullptr;
    qvtest::PumpUntil(
        [&] {
            for (HWND window : WindowsOf(program.Id(), L"#32770")) {
                HWND ok = GetDlgItem(window, IDOK), cancel = GetDlgItem(window, IDCANCEL);
                bool button = (ok && IsWindowVisible(ok)) || (cancel && IsWindowVisible(cancel));
                // The texts must be there too, because a box can be seen before its controls are
                // filled. OK or Cancel is enough, since a box may have only one of them.
                if (button && !BoxText(window).empty()) found = window;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

bool Press(HWND box, int button) {
    // Posted, so the test does not block inside the other program; success means that the box is
    // gone within 10 seconds, not merely that the click was delivered.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return qvtest::PumpUntil([&] { return !IsWindow(box); }, 10000);
}

DesktopStand::DesktopStand(const wchar_t* control) {
    std::wstring bin = qvtest::BinFolder();
    CreateDirectoryW(install.c_str(), nullptr);
    // Each pattern must match at least one file, so an incomplete build fails here and not later
    // as a program that does not start.
    for (const wchar_t* pattern : {L"lumbrel.exe", L"qvframe.dll", L"lib*.dll"}) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((bin + L"\\" + pattern).c_str(), &found);
        REQUIRE(search != INVALID_HANDLE_VALUE);
        do REQUIRE(CopyFileW((bin + L"\\" + found.cFileName).c_str(), (install + L"\\" + found.cFileName).c_str(), FALSE));
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    REQUIRE(CopyTree(bin + L"\\language", install + L"\\language"));
    REQUIRE(CopyTree(bin + L"\\res", install + L"\\res"));
    if (control) REQUIRE(CopyLibrary(control, install, L"qvcontrol.dll"));
}

bool DesktopStand::CopyLibrary(const wchar_t* name, const std::wstring& folder, const wchar_t* as) {
    return CopyFileW((qvtest::BinFolder() + L"\\" + name).c_str(), (folder + L"\\" + as).c_str(), FALSE) != FALSE;
}

void DesktopStand::Start(Process& program, const std::wstring& arguments, const std::wstring& current) {
    // An empty current folder stands for the install folder; a test passes another one to start
    // the program from elsewhere.
    REQUIRE_MESSAGE(program.Start(Program(), arguments, current.empty() ? install : current),
                    "lumbrel does not start, error " << GetLastError());
}

void DesktopStand::Answer(devserver::UpdateAnswer answer, int num) {
    devserver::UpdateReply reply;
    reply.answer = answer;
    reply.num = num;
    server.SetUpdateReply(devserver::UpdateKind::Program, reply);
}

void DesktopStand::ServeUpdater(const wchar_t* variant) { updates.ServeUpdater(variant); }

std::string DesktopStand::UserValue(const wchar_t* name) const {
    // Reads this process's current user, so the program under test must write to the same one for
    // a value to be seen.
    return qvtest::ReadRawValue(HKEY_CURRENT_USER, kSettingsKey, name).Text();
}

std::vector<std::wstring> DesktopStand::TempFolders() const { return qvtest::SubFolders(temp.Path()); }

}
