#pragma once
// A Win32 thread that runs Init, Run and Exit of its object.
#include "frame/UniqueHandle.h"

// Run must return once the stop is asked for: the stop event (GetStopEvent) is set and, for a
// Run that handles thread messages, WM_QUIT is posted. A thread is never terminated: Stop, Kill
// and the destructor wait for it to end. A derived class whose Run uses its own members stops
// the thread in its own destructor, before those members go away.
class CQuarvThread {
public:
    CQuarvThread();
    virtual ~CQuarvThread();
    virtual void Init() {}
    virtual void Exit() {}
    virtual void Run() {}

    void SetName(LPCWSTR name);
    LPCWSTR GetName() const { return m_szName; }

    // False when the thread cannot be created or one is still running.
    bool Start();
    static unsigned __stdcall ThreadFunc(void* object);

    bool Suspend();
    bool Resume();
    // Asks the thread to stop and waits for it to end; false when called on the thread itself.
    bool Stop();
    // The same as Stop.
    bool Kill() { return Stop(); }
    // Waits without limit for the thread to end; true when it ended.
    bool Wait();

    bool IsActive() const { return m_bActive; }
    bool IsStopping() const;
    HANDLE GetStopEvent() const { return m_hStop.Get(); }
    DWORD GetThreadID() const { return m_dwThreadID; }

    long SendMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    CQuarvThread(const CQuarvThread&) = delete;
    CQuarvThread& operator=(const CQuarvThread&) = delete;

    wchar_t m_szName[128];
    CKernelHandle m_hThread;
    bool m_bActive = false;
    DWORD m_dwThreadID = 0;
    CKernelHandle m_hStop; // manual reset; set from Stop until the next Start
};
