#pragma once
// A wait object around one event: one thread waits, another notifies.
#include "frame/UniqueHandle.h"

class CQuarvWait {
public:
    // manual 0: every Wait arms the object and blocks until the next Notify.
    // manual nonzero: Wait blocks only between a Reset (armed) and the next Notify.
    CQuarvWait();
    explicit CQuarvWait(int manual);
    virtual ~CQuarvWait();

    void Reset();
    void Reset(int manual);
    // 0 when signalled (or when there was nothing to wait for), WAIT_TIMEOUT (258) after the time-out.
    DWORD Wait();
    DWORD Wait(DWORD milliseconds);
    // Nonzero when the event was set; 0 when nothing was to be signalled or setting it failed.
    DWORD Notify();

    int IsTimeout() const { return m_dwWaitResult == WAIT_TIMEOUT; }
    DWORD GetLastError() const { return m_dwLastError; }
    // "WaitEvent%05d" of the live count at construction; names the object in logs only.
    LPCWSTR GetLabel() const { return m_szLabel; }

    // Threads inside Wait now.
    LONG GetWaiting() const { return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nWaiting), 0, 0); }

    static DWORD GetWaitCount();

    static CQuarvWait Global;

private:
    CQuarvWait(const CQuarvWait&) = delete;
    CQuarvWait& operator=(const CQuarvWait&) = delete;
    void Construct(int manual);

    int m_nManual = 0;
    DWORD m_dwLastError = 0;
    DWORD m_dwWaitResult = 0;
    volatile LONG m_nArmed = 0;   // written by the waiter and the notifier
    volatile LONG m_nWaiting = 0; // threads inside Wait, which the destructor lets leave first
    CKernelHandle m_hEvent;
    wchar_t m_szLabel[24] = {0};

    static volatile LONG m_dwWaitObjectCount;
};
