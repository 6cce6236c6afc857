#pragma once
// Runs of the real qvsmall: a child program reads the current user's own settings and writes to
// the user's own application-data folder (it cannot be redirected), so both are moved aside for a
// case; the stand-in server listens on the case's own address.
#include "devserver/DevServer.h"
#include "tests/common/PipeFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserAside.h"
#include <memory>
#include <string>
#include <vector>

namespace smalltest {

using qvtest::AppDataAside;
using qvtest::UserSettingsAside;

struct SmallStand {
    // The transfer window's boxes "close when done" and "exit when done" start ticked or not.
    explicit SmallStand(bool closeWhenDone = false, bool exitWhenDone = false);
    ~SmallStand();

    UserSettingsAside settings;
    qvtest::ScratchFolder folder;
    std::wstring appData = folder.File(L"appdata");
    AppDataAside appDataAside{appData};
    qvtest::LogCapture log{appData};
    devserver::Options options;
    devserver::Server server;
    // This process's own settings and log from here on, away from the child's: two programs
    // that write one log file keep each other out of it.
    std::unique_ptr<qvtest::ScratchRegistry> ownRegistry;
    std::unique_ptr<qvtest::ScratchAppData> ownAppData;

    // The demo user's server folder, or a file in it.
    std::wstring ServerFile(const std::wstring& name = std::wstring()) const;
    // Writes "upload.txt" where qvsmall's /F= looks for it.
    void WriteUploadList(const std::string& text) const;
    // The requests of the command that reached the server, and the last one as a record.
    int Requests(const char* command) const { return server.RequestCount(command); }
    std::string LastRequest(const char* command, const char* key) const;
    // The log's lines of sent requests "[S] /command.sub?...".
    std::vector<std::string> Sent(const char* commandDotSub) const;
    std::string LogText() const { return log.Text(); }
    int CountLog(const std::string& text) const { return log.Count(text); }
};

// Test files: bytes by seed, written and read back whole.
using qvtest::Bytes;
using qvtest::ReadWholeFile;
using qvtest::WriteBytes;

// qvsmall's message box (a dialog of the process other than the main window) and its text.
HWND FindBox(DWORD process, HWND main);
std::string BoxText(HWND box);

// The narrow form of a wide text.
inline std::string N(const std::wstring& text) { return qvtest::Narrow(text.c_str()); }

}
