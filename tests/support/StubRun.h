#pragma once
// What the signed stub program (tests/stub) reports of a run: "<its path>.ran".
#include <windows.h>
#include <string>

namespace qvtest {

struct StubRun {
    bool ran = false;
    std::string commandLine, folder;  // its command line and working folder (UTF-8)
};

// Waits (handling this thread's messages) at most the time for the report of the program at
// that path; ran is false when none came.
StubRun ReadStubRun(const std::wstring& program, DWORD waitMs);

}
