#include "common/NamedPipe.h"

IMPLEMENT_DYNAMIC(CNamedPipe, CObject)

CNamedPipe::CNamedPipe() : m_hPipe(INVALID_HANDLE_VALUE) {}

CNamedPipe::~CNamedPipe() { Close(); }

CString CNamedPipe::MakeName(LPCWSTR server, LPCWSTR name) {
    CString full;
    full.Format(L"\\\\%s\\PIPE\\%s", server && *server ? server : L".", name ? name : L"");
    return full;
}

BOOL CNamedPipe::Create(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD instances, DWORD outSize,
                        DWORD inSize, DWORD defaultTimeout, LPSECURITY_ATTRIBUTES security) {
    Close();
    m_hPipe = ::CreateNamedPipeW(MakeName(L".", name), openMode, pipeMode, instances, outSize, inSize,
                                 defaultTimeout, security);
    return IsOpen();
}

BOOL CNamedPipe::Open(LPCWSTR server, LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                      DWORD flags) {
    Close();
    m_hPipe = ::CreateFileW(MakeName(server, name), access, sharing, security, OPEN_EXISTING, flags, nullptr);
    return IsOpen();
}

void CNamedPipe::Attach(HANDLE handle) {
    if (handle != m_hPipe) Close();
    m_hPipe = handle ? handle : INVALID_HANDLE_VALUE;
}

HANDLE CNamedPipe::Detach() {
    HANDLE handle = m_hPipe;
    m_hPipe = INVALID_HANDLE_VALUE;
    return handle;
}

void CNamedPipe::Close() {
    if (IsOpen()) ::CloseHandle(m_hPipe);
    m_hPipe = INVALID_HANDLE_VALUE;
}

BOOL CNamedPipe::ConnectClient(LPOVERLAPPED overlapped) { return ::ConnectNamedPipe(m_hPipe, overlapped); }

BOOL CNamedPipe::DisconnectClient() { return ::DisconnectNamedPipe(m_hPipe); }

BOOL CNamedPipe::Write(const void* bytes, DWORD count, DWORD* written, LPOVERLAPPED overlapped) {
    return ::WriteFile(m_hPipe, bytes, count, written, overlapped);
}

BOOL CNamedPipe::Read(void* buffer, DWORD count, DWORD* read, LPOVERLAPPED overlapped) {
    return ::ReadFile(m_hPipe, buffer, count, read, overlapped);
}

BOOL CNamedPipe::GetClientProcessId(ULONG* processId) const {
    return ::GetNamedPipeClientProcessId(m_hPipe, processId);
}

BOOL CNamedPipe::GetServerProcessId(ULONG* processId) const {
    return ::GetNamedPipeServerProcessId(m_hPipe, processId);
}

BOOL CNamedPipe::GetInstances(DWORD* current, DWORD* maximum) const {
    DWORD flags = 0, outSize = 0, inSize = 0;
    return ::GetNamedPipeHandleStateW(m_hPipe, nullptr, current, nullptr, nullptr, nullptr, 0) &&
           ::GetNamedPipeInfo(m_hPipe, &flags, &outSize, &inSize, maximum);
}

BOOL CNamedPipe::ServerAvailable(LPCWSTR server, LPCWSTR name, DWORD timeout) {
    return ::WaitNamedPipeW(MakeName(server, name), timeout);
}
