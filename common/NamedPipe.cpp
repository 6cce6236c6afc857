/*
 * Owns one pipe handle and passes calls straight to Windows. Create, Open or Attach supplies the
 * handle, the transfer calls use it, and Close or Detach ends the ownership. The calls add no
 * error handling of their own, so after a FALSE the reason is in GetLastError.
 */
#include "common/NamedPipe.h"

IMPLEMENT_DYNAMIC(CNamedPipe, CObject)

CNamedPipe::CNamedPipe() = default;

CNamedPipe::~CNamedPipe() = default;

CString CNamedPipe::MakeName(LPCWSTR server, LPCWSTR name) {
    CString full;
    // A null or empty server means this machine: MakeName(nullptr, L"x") gives "\\.\PIPE\x".
    full.Format(L"\\\\%s\\PIPE\\%s", server && *server ? server : L".", name ? name : L"");
    return full;
}

BOOL CNamedPipe::Create(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD instances, DWORD outSize,
                        DWORD inSize, DWORD defaultTimeout, LPSECURITY_ATTRIBUTES security) {
    Close();
    m_hPipe.Reset(::CreateNamedPipeW(MakeName(L".", name), openMode, pipeMode, instances, outSize, inSize,
                                     defaultTimeout, security));
    return IsOpen();
}

BOOL CNamedPipe::Open(LPCWSTR server, LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                      DWORD flags) {
    Close();
    m_hPipe.Reset(::CreateFileW(MakeName(server, name), access, sharing, security, OPEN_EXISTING, flags, nullptr));
    return IsOpen();
}

void CNamedPipe::Attach(HANDLE handle) {
    // Attaching the handle already held must do nothing; it is not passed to Reset a second time.
    if (handle != m_hPipe.Get()) m_hPipe.Reset(handle);
}

HANDLE CNamedPipe::Detach() {
    HANDLE handle = m_hPipe.Release();
    return handle ? handle : INVALID_HANDLE_VALUE;
}

void CNamedPipe::Close() { m_hPipe.Reset(); }

// A client that connects between Create and this call makes it return FALSE with
// ERROR_PIPE_CONNECTED, although the connection is usable.
BOOL CNamedPipe::ConnectClient(LPOVERLAPPED overlapped) { return ::ConnectNamedPipe(m_hPipe.Get(), overlapped); }

BOOL CNamedPipe::DisconnectClient() { return ::DisconnectNamedPipe(m_hPipe.Get()); }

BOOL CNamedPipe::Write(const void* bytes, DWORD count, DWORD* written, LPOVERLAPPED overlapped) {
    return ::WriteFile(m_hPipe.Get(), bytes, count, written, overlapped);
}

BOOL CNamedPipe::Read(void* buffer, DWORD count, DWORD* read, LPOVERLAPPED overlapped) {
    return ::ReadFile(m_hPipe.Get(), buffer, count, read, overlapped);
}

BOOL CNamedPipe::GetClientProcessId(ULONG* processId) const {
    return ::GetNamedPipeClientProcessId(m_hPipe.Get(), processId);
}

BOOL CNamedPipe::GetServerProcessId(ULONG* processId) const {
    return ::GetNamedPipeServerProcessId(m_hPipe.Get(), processId);
}

BOOL CNamedPipe::GetInstances(DWORD* current, DWORD* maximum) const {
    DWORD flags = 0, outSize = 0, inSize = 0;
    // The maximum comes from the second call, so it stays untouched when the first one fails.
    return ::GetNamedPipeHandleStateW(m_hPipe.Get(), nullptr, current, nullptr, nullptr, nullptr, 0) &&
           ::GetNamedPipeInfo(m_hPipe.Get(), &flags, &outSize, &inSize, maximum);
}

BOOL CNamedPipe::ServerAvailable(LPCWSTR server, LPCWSTR name, DWORD timeout) {
    // Returns FALSE at once, whatever the time-out, when no such pipe exists. TRUE reserves
    // nothing: another client may take the instance before Open.
    return ::WaitNamedPipeW(MakeName(server, name), timeout);
}
