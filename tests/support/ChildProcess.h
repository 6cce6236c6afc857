#pragma once
// A program of the build run in a process of its own by a test.
#include <windows.h>
#include <string>

namespace qvtest {

// One run of a program; the program is ended (asked, then stopped) when the object goes.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::wstring& program, const std::wstring& arguments);
    // Waits (handling this thread's messages) for the program to end; its exit code, or -1.
    int WaitExit(DWORD timeoutMs);
    void End();
    DWORD Id() const { return m_id; }
    HANDLE Handle() const { return m_process; }

private:
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

}
