#pragma once
// One named-pipe handle, server end or client end; each call wraps the Windows call of the same
// meaning and returns its result.
#include "frame/Object.h"
#include "frame/String.h"
#include "frame/UniqueHandle.h"

class CNamedPipe : public CObject {
    DECLARE_DYNAMIC(CNamedPipe)
public:
    CNamedPipe();
    ~CNamedPipe() override;

    // The server end "\\.\PIPE\" + name; true when the handle is valid.
    BOOL Create(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD instances, DWORD outSize, DWORD inSize,
                DWORD defaultTimeout, LPSECURITY_ATTRIBUTES security);
    // The client end "\\server\PIPE\name", opened as an existing file; true when the handle is valid.
    BOOL Open(LPCWSTR server, LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
              DWORD flags);

    // Takes the handle over (a different current one is closed) / gives it up (INVALID_HANDLE_VALUE
    // when none is open).
    void Attach(HANDLE handle);
    HANDLE Detach();
    void Close();
    BOOL IsOpen() const { return m_hPipe ? TRUE : FALSE; }
    // INVALID_HANDLE_VALUE when none is open.
    HANDLE GetHandle() const { return m_hPipe ? m_hPipe.Get() : INVALID_HANDLE_VALUE; }

    // Blocking without an overlapped record; with one, the handle must have been made overlapped.
    BOOL ConnectClient(LPOVERLAPPED overlapped = nullptr);
    BOOL DisconnectClient();
    BOOL Write(const void* bytes, DWORD count, DWORD* written, LPOVERLAPPED overlapped = nullptr);
    BOOL Read(void* buffer, DWORD count, DWORD* read, LPOVERLAPPED overlapped = nullptr);

    // The process at the other end: the client of a server end, the server of a client end.
    BOOL GetClientProcessId(ULONG* processId) const;
    BOOL GetServerProcessId(ULONG* processId) const;
    // Instances of the pipe now and at most (the first instance fixed the maximum).
    BOOL GetInstances(DWORD* current, DWORD* maximum) const;

    // WaitNamedPipe on "\\server\PIPE\name".
    static BOOL ServerAvailable(LPCWSTR server, LPCWSTR name, DWORD timeout);
    static CString MakeName(LPCWSTR server, LPCWSTR name);

private:
    CNamedPipe(const CNamedPipe&) = delete;
    CNamedPipe& operator=(const CNamedPipe&) = delete;

    CKernelHandle m_hPipe;
};
