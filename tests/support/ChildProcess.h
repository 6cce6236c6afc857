#pragma once
// One run of a program, for tests that start the real programs.
#include <windows.h>
#include <string>

namespace qvtest {

// Ended (asked, then stopped) when the object goes: a test never leaves a program behind.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();

    // The program by its quoted path with the arguments, in the folder (the caller's when empty).
    bool Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder = std::wstring());
    // Waits (handling this thread's messages) for the program to end; its exit code, or -1.
    int WaitExit(DWORD timeoutMs);
    bool IsRunning() const;
    void End();
    DWORD Id() const { return m_id; }
    HANDLE Handle() const { return m_process; }

private:
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

}
