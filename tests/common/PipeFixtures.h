#pragma once
// Fixtures of the pipe tests: a registry and log folder that child programs share with the test,
// an owner window that records what the pipe delivers, and peer programs in their own processes.
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ChildProcess.h"
#include "common/QuarvParse.h"
#include <memory>
#include <string>
#include <vector>

class CQuarvBase;

namespace qvpipe {

// The current user's registry redirected to a scratch key that child programs redirect to as
// well (qvpipepeer's /k= switch), so that they read the test's settings and write to its log.
class SharedRegistry {
public:
    SharedRegistry();
    ~SharedRegistry();
    const std::wstring& Path() const { return m_path; }

private:
    HKEY m_user = nullptr;
    HKEY m_key = nullptr;
    std::wstring m_path;
};

// The shared registry and a scratch application-data folder under it.
struct Stand {
    SharedRegistry registry;
    qvtest::ScratchAppData appData;
    qvtest::ScratchFolder folder;
    qvtest::LogCapture log{appData.Path()};

    std::vector<std::string> Log() const { return log.Lines(); }
    int CountLog(const std::string& text) const { return log.Count(text); }
    std::string LogText() const { return log.Text(); }
};

// A hidden message-only window that keeps a copy of every record and command it receives.
class CPipeOwner : public qvtest::CMessageWindow {
public:
    CPipeOwner();

    std::vector<std::unique_ptr<CQuarvParse>> records;
    std::vector<std::pair<WPARAM, LPARAM>> commands;

    // The records of that command and sub-command ("" for any sub-command).
    std::vector<CQuarvParse*> Find(const char* command, const char* sub = "") const;
    bool HasCommand(WPARAM code, LPARAM argument) const;
    int CountCommand(WPARAM code, LPARAM argument) const;

protected:
    LRESULT OnPipe(WPARAM code, LPARAM argument);
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    DECLARE_MESSAGE_MAP()
};

// One run of a program; the program is ended (asked, then stopped) when the object goes.
using Process = qvtest::ChildProcess;

// qvpipepeer in a process of its own, with a report file of its own.
class Peer {
public:
    // program: the peer program's path (the bin folder's copy when empty).
    Peer(const Stand& stand, const std::wstring& arguments, const std::wstring& program = std::wstring());
    ~Peer();

    // Waits (handling this thread's messages) for a report line that holds the text.
    bool WaitFor(const std::string& text, DWORD timeoutMs = 15000);
    std::vector<std::string> Lines() const;
    int Count(const std::string& text) const;
    // The first report line that begins with the prefix, without it; "" when none.
    std::string Value(const std::string& prefix) const;
    // The window from the "ready" line.
    HWND Window() const;
    // Asks the peer to end (its window is closed) and waits for it.
    int Close(DWORD timeoutMs = 10000);
    Process& GetProcess() { return m_process; }

private:
    std::wstring m_report;
    Process m_process;
};

std::wstring BinFolder();
std::wstring BinProgram(const wchar_t* name);
// Copies a program of the bin folder to folder\name, and every library of the bin folder beside
// it when withLibraries is set.
bool CopyProgram(const wchar_t* source, const std::wstring& folder, const wchar_t* name, bool withLibraries = true);
bool FileExists(const std::wstring& path);

// qvsmall's window and the process behind a window.
HWND FindSmallWindow();
int CountSmallWindows();
DWORD WindowProcess(HWND window);
std::wstring ProcessImage(DWORD processId);
// Closes every qvsmall window and waits for their programs to end.
void CloseSmall();

// A record of the command and sub-command with the given text values, built.
void MakeRecord(CQuarvParse& record, const char* command, const char* sub,
                const std::vector<std::pair<const char*, std::wstring>>& values);

std::string Utf8(const std::wstring& text);
std::string Field(const CQuarvParse& record, const char* key);
// Writes the records on one connection to the peer.
bool WriteAll(CQuarvBase& peer, const std::vector<CQuarvParse*>& records);

}
