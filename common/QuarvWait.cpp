#include "common/QuarvWait.h"
#include <cwchar>

volatile LONG CQuarvWait::m_dwWaitObjectCount = 0;

CQuarvWait CQuarvWait::Global;

CQuarvWait::CQuarvWait() { Construct(0); }

CQuarvWait::CQuarvWait(int manual) { Construct(manual); }

void CQuarvWait::Construct(int manual) {
    m_nManual = manual;
    LONG count = InterlockedIncrement(&m_dwWaitObjectCount);
    _snwprintf(m_szLabel, 23, L"WaitEvent%05d", static_cast<int>(count));
    m_szLabel[23] = 0;
    // Unnamed: the label repeats in every program of the log-on session, and a named event
    // would let another program (or another object with the same number) signal this one.
    m_hEvent.Reset(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    m_dwLastError = ::GetLastError();
    InterlockedExchange(&m_nArmed, m_nManual != 0);
    m_dwWaitResult = 0;
    if (m_nManual) Reset();
}

CQuarvWait::~CQuarvWait() {
    // Release a waiter on another thread and let it leave Wait before the event and the
    // fields go away; it may still be arming, so the event is set until it has left.
    Notify();
    while (InterlockedCompareExchange(&m_nWaiting, 0, 0) > 0) {
        InterlockedExchange(&m_nArmed, 0);
        SetEvent(m_hEvent.Get());
        Sleep(1);
    }
    m_hEvent.Reset();
    InterlockedDecrement(&m_dwWaitObjectCount);
}

void CQuarvWait::Reset() {
    InterlockedExchange(&m_nArmed, m_nManual != 0);
    if (!ResetEvent(m_hEvent.Get())) m_dwLastError = ::GetLastError();
}

void CQuarvWait::Reset(int manual) {
    m_nManual = manual;
    Reset();
}

DWORD CQuarvWait::Wait() { return Wait(INFINITE); }

DWORD CQuarvWait::Wait(DWORD milliseconds) {
    InterlockedIncrement(&m_nWaiting);
    DWORD result = 0;
    bool wait = true;
    if (m_nManual == 0) {
        // Still armed after a time-out: that wait is the one still owed its Notify.
        if (InterlockedCompareExchange(&m_nArmed, 0, 0)) {
            wait = false;
        } else {
            ResetEvent(m_hEvent.Get());
            InterlockedExchange(&m_nArmed, 1);
        }
    } else if (!InterlockedCompareExchange(&m_nArmed, 0, 0)) {
        wait = false;
    }
    if (wait) {
        result = WaitForSingleObject(m_hEvent.Get(), milliseconds);
        m_dwWaitResult = result;
        m_dwLastError = ::GetLastError();
    }
    // Nothing of the object is touched after this: the destructor may be waiting for it.
    InterlockedDecrement(&m_nWaiting);
    return result;
}

DWORD CQuarvWait::Notify() {
    if (m_nManual == 0 && !InterlockedCompareExchange(&m_nArmed, 0, 0)) return 0;
    InterlockedExchange(&m_nArmed, 0);
    DWORD done = SetEvent(m_hEvent.Get()) ? 1 : 0;
    m_dwLastError = ::GetLastError();
    return done;
}

DWORD CQuarvWait::GetWaitCount() { return static_cast<DWORD>(InterlockedCompareExchange(&m_dwWaitObjectCount, 0, 0)); }
