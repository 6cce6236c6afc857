/*
 * Sets up a run of the qvsmall child against a server inside the test process, and lets a case
 * look at what came of it. The constructor starts the server and writes the child's settings
 * before it gives this process a registry and application-data folder of its own; the destructor
 * takes this down with the child first. Cases then put files in the user's server folder or write
 * an upload list, and read back requests and log lines. Free helpers find and read the child's
 * message boxes.
 */
#include "tests/small/SmallFixtures.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"

namespace smalltest {

namespace {

const wchar_t kSettingsKey[] = L"SOFTWARE\\NorVane\\Lumbrel";

}

SmallStand::SmallStand(bool closeWhenDone, bool exitWhenDone) {
    CreateDirectoryW((appData + L"\\lumbrel").c_str(), nullptr);
    options.address = qvtest::TestAddress();
    options.dataFolder = folder.File(L"data");
    options.webPort = 0;
    std::string error;
    // A server that does not start ends the case here, with its own error text, before any child
    // is run.
    REQUIRE_MESSAGE(server.Start(options, &error), error);
    // The test's own registry is the user's real one here: the child reads what it writes.
    CQuarvSettings::WriteServer(CString(std::wstring(options.address.begin(), options.address.end()).c_str()));
    CQuarvSettings::WriteLanguage(L"English");
    CQuarvSettings settings;
    settings.SetTransferClose(closeWhenDone ? 1 : 0);
    settings.SetTransferUploadEnd(exitWhenDone);
    settings.SetTransferDownloadEnd(exitWhenDone);
    // The switch has to come last: settings written after it go to the scratch registry, where the
    // child does not look.
    ownRegistry.reset(new qvtest::ScratchRegistry());
    ownAppData.reset(new qvtest::ScratchAppData());
}

std::string SmallStand::LastRequest(const char* command, const char* key) const {
    std::string line = server.LastRequest(command);
    CQuarvParse record;
    record.Parse(line.c_str(), static_cast<int>(line.size()));
    return qvtest::Narrow(record.GetString(key));
}

// The child is closed while its server still answers. The members that moved the user's folder and
// settings aside are destroyed after this body, in reverse order of declaration, so the settings
// come back last.
SmallStand::~SmallStand() {
    qvpipe::CloseSmall();
    ownAppData.reset();
    ownRegistry.reset();
    server.Stop();
}

std::wstring SmallStand::ServerFile(const std::wstring& name) const {
    std::wstring path = server.UserFolder(L"demo", L"kim");
    if (!name.empty()) path += L"\\" + name;
    return path;
}

void SmallStand::WriteUploadList(const std::string& text) const {
    REQUIRE(WriteBytes(appData + L"\\lumbrel\\upload.txt", text));
}

std::vector<std::string> SmallStand::Sent(const char* commandDotSub) const {
    std::vector<std::string> lines;
    const std::string mark = std::string("/") + commandDotSub;
    // Only messages that begin with "[S] " count, and those four characters are cut off, so a
    // returned line starts with what was sent.
    for (const std::string& message : qvtest::DayLogMessages(appData))
        if (message.compare(0, 4, "[S] ") == 0 && message.find(mark) != std::string::npos) lines.push_back(message.substr(4));
    return lines;
}

namespace {
struct BoxSearch {
    DWORD process;
    HWND main;
    HWND found;
};
// FALSE ends the enumeration at the first match. "#32770" is the window class of Windows dialogs.
BOOL CALLBACK FindBoxOf(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<BoxSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (process == search->process && window != search->main && IsWindowVisible(window) && wcscmp(name, L"#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
}

HWND FindBox(DWORD process, HWND main) {
    BoxSearch search{process, main, nullptr};
    EnumWindows(&FindBoxOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string BoxText(HWND box) {
    wchar_t text[512] = L"";
    // The text of a message box has the control id -1, which is 0xFFFF in 16 bits. At most 511
    // characters fit.
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return qvtest::Narrow(text);
}

}
