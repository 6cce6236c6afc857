#pragma once
// One running lumbrel per user: a named mutex of the user's own, taken before anything else, so
// that a copy started while the first is still in its start dialog finds it too.
#include "frame/UniqueHandle.h"
#include "frame/String.h"

class CSingleInstance {
public:
    // The mutex's name: "Local\" + the name + "." + the user's security identifier.
    explicit CSingleInstance(LPCWSTR name);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this process now holds the mutex: no other copy runs.
    bool Take();
    // Another copy holds it: waits at most the time for a top-level window of the class (of
    // another process) and posts it the command with the argument. True when posted, false when
    // no window came; the mutex may have been taken meanwhile (IsHeld: the other copy ended).
    bool HandOver(LPCWSTR windowClass, UINT message, WPARAM code, LPARAM argument, DWORD timeoutMs);
    bool IsHeld() const { return m_bHeld; }
    const CString& GetName() const { return m_strName; }

private:
    CString m_strName;
    CKernelHandle m_mutex;
    bool m_bHeld = false;
};
