/*
 * Starts a program, waits for it while the calling thread keeps handling messages, and stops it
 * when its object goes. The handle that Start keeps drives the rest: while it is null, waiting
 * gives -1, nothing counts as running and ending does nothing.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include <vector>

namespace qvtest {

ChildProcess::~ChildProcess() { End(); }

bool ChildProcess::Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder) {
    std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    std::vector<wchar_t> buffer(line.begin(), line.end());
    // CreateProcessW may write into the command line, so it gets a writable copy with its own
    // closing null.
    buffer.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_id = info.dwProcessId;
    return true;
}

int ChildProcess::WaitExit(DWORD timeoutMs) {
    if (!m_process) return -1;
    bool ended = PumpUntil([&] { return WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0; }, timeoutMs);
    DWORD code = 0;
    // After a timeout the handle stays open, so the wait can be repeated.
    if (!ended || !GetExitCodeProcess(m_process, &code)) return -1;
    return static_cast<int>(code);
}

bool ChildProcess::IsRunning() const { return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

void ChildProcess::End() {
    if (!m_process) return;
    // Stopped only when it did not end when asked.
    if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_process, 99);
        WaitForSingleObject(m_process, 10000);
    }
    CloseHandle(m_process);
    m_process = nullptr;
}

}
