#include "common/QuarvThread.h"
#include "frame/Exception.h"
#include <process.h>
#include <cwchar>

CQuarvThread::CQuarvThread() : m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { m_szName[0] = 0; }

CQuarvThread::~CQuarvThread() { Stop(); }

void CQuarvThread::SetName(LPCWSTR name) {
    wcsncpy(m_szName, name ? name : L"", 127);
    m_szName[127] = 0;
}

bool CQuarvThread::Start() {
    if (m_hThread) {
        if (WaitForSingleObject(m_hThread.Get(), 0) != WAIT_OBJECT_0) return false;
        m_hThread.Reset();
    }
    if (!m_hStop) return false;
    ResetEvent(m_hStop.Get());
    // Suspended until the name and the flag are set, which the thread may read at once.
    unsigned id = 0;
    uintptr_t thread = _beginthreadex(nullptr, 0, &CQuarvThread::ThreadFunc, this, CREATE_SUSPENDED, &id);
    if (!thread) return false;
    m_hThread.Reset(reinterpret_cast<HANDLE>(thread));
    m_dwThreadID = id;
    if (m_szName[0] == 0) {
        _snwprintf(m_szName, 127, L"Thread %ld", static_cast<long>(id));
        m_szName[127] = 0;
    }
    m_bActive = true;
    ResumeThread(m_hThread.Get());
    return true;
}

unsigned __stdcall CQuarvThread::ThreadFunc(void* object) {
    auto* self = static_cast<CQuarvThread*>(object);
    // Make the message queue now, so that a stop posted from here on reaches it; a stop asked
    // for before the queue existed is turned into the same message.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (self->IsStopping()) PostQuitMessage(0);
    try {
        self->Init();
        self->Run();
    } catch (...) {
        frame::ReportCurrentException(L"The thread procedure");
    }
    try {
        self->Exit();
    } catch (...) {
        frame::ReportCurrentException(L"The thread's Exit");
    }
    return 0;
}

bool CQuarvThread::Suspend() {
    m_bActive = false;
    return m_hThread && SuspendThread(m_hThread.Get()) != static_cast<DWORD>(-1);
}

bool CQuarvThread::Resume() {
    m_bActive = true;
    return m_hThread && ResumeThread(m_hThread.Get()) != static_cast<DWORD>(-1);
}

bool CQuarvThread::IsStopping() const { return m_hStop && WaitForSingleObject(m_hStop.Get(), 0) == WAIT_OBJECT_0; }

bool CQuarvThread::Stop() {
    if (!m_hThread) return true;
    if (m_hStop) SetEvent(m_hStop.Get());
    PostThreadMessageW(m_dwThreadID, WM_QUIT, 0, 0);
    if (GetCurrentThreadId() == m_dwThreadID) return false;
    // A suspended thread would never see its stop.
    DWORD previous;
    do {
        previous = ResumeThread(m_hThread.Get());
    } while (previous != static_cast<DWORD>(-1) && previous > 1);
    WaitForSingleObject(m_hThread.Get(), INFINITE);
    m_hThread.Reset();
    m_bActive = false;
    return true;
}

bool CQuarvThread::Wait() { return m_hThread && WaitForSingleObject(m_hThread.Get(), INFINITE) == WAIT_OBJECT_0; }

long CQuarvThread::SendMessage(UINT, WPARAM, LPARAM) { return 0; }
