// CQuarvSocket: life, connections, lines and frames. The helper threads are in QuarvSocketThreads.cpp.
#include <winsock2.h>
#include <ws2tcpip.h>
#include "common/QuarvSocket.h"
#include "common/Log.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/TextConvert.h"
#include "common/TextUtil.h"
#include <mmsystem.h>
#include <cstring>

UINT CQuarvSocket::m_nSocketConnectionCnt = 0;
UINT CQuarvSocket::m_nSocketID = 9000;
int CQuarvSocket::m_nTrafficUpload = 200;
int CQuarvSocket::m_nTrafficDownload = 200;
int CQuarvSocket::m_nLumbrelParent = 0;

namespace {

// The live count, the unique numbers and the start and stop of Winsock change together.
SRWLOCK g_lifeLock = SRWLOCK_INIT;

// One overlapped operation with the socket's spare event: made once and used again by every
// later operation (making and closing an event costs a call into the system each), a second
// one only while two operations of the socket overlap.
class OverlappedEvent {
public:
    explicit OverlappedEvent(std::atomic<HANDLE>& spare) : m_spare(spare) {
        m_ov.hEvent = spare.exchange(nullptr);
        if (!m_ov.hEvent) m_ov.hEvent = WSACreateEvent();
    }
    ~OverlappedEvent() {
        if (m_ov.hEvent == WSA_INVALID_EVENT) return;
        HANDLE none = nullptr;
        if (!m_spare.compare_exchange_strong(none, m_ov.hEvent)) WSACloseEvent(m_ov.hEvent);
    }
    OverlappedEvent(const OverlappedEvent&) = delete;
    OverlappedEvent& operator=(const OverlappedEvent&) = delete;
    WSAOVERLAPPED* Get() { return &m_ov; }
    HANDLE Event() const { return m_ov.hEvent; }
    bool IsValid() const { return m_ov.hEvent != WSA_INVALID_EVENT; }

private:
    std::atomic<HANDLE>& m_spare;
    WSAOVERLAPPED m_ov{};
};

// Whether the operation is over: its bytes in *result, or its -error; false while it runs.
bool IsFinished(SOCKET handle, WSAOVERLAPPED* ov, int* result) {
    DWORD bytes = 0, flags = 0;
    if (WSAGetOverlappedResult(handle, ov, &bytes, FALSE, &flags)) {
        *result = static_cast<int>(bytes);
        return true;
    }
    int error = WSAGetLastError();
    if (error == WSA_IO_INCOMPLETE) return false;
    *result = -(error ? error : WSA_OPERATION_ABORTED);
    return true;
}

// Waits for an overlapped operation for at most the time-out, or until the abort event is set;
// an operation that has not completed then is cancelled and waited for, so that its buffers and
// event may go. The bytes moved, or -error (-WSAETIMEDOUT after the time-out).
int FinishOverlapped(SOCKET handle, OverlappedEvent& ov, DWORD timeout, HANDLE abort) {
    HANDLE waits[2] = {ov.Event(), abort};
    const DWORD start = timeGetTime();
    DWORD result;
    int finished = 0;
    for (;;) {
        DWORD elapsed = timeGetTime() - start;
        DWORD left = timeout == INFINITE ? INFINITE : (elapsed < timeout ? timeout - elapsed : 0);
        result = WaitForMultipleObjects(abort ? 2 : 1, waits, FALSE, left);
        if (result != WAIT_OBJECT_0) break;
        if (IsFinished(handle, ov.Get(), &finished)) return finished;
        // A signal that an earlier operation left on the reused event: clear it, and look again
        // in case the operation ended in between.
        ResetEvent(ov.Event());
        if (IsFinished(handle, ov.Get(), &finished)) return finished;
    }
    CancelIoEx(reinterpret_cast<HANDLE>(handle), ov.Get());
    DWORD bytes = 0, flags = 0;
    if (WSAGetOverlappedResult(handle, ov.Get(), &bytes, TRUE, &flags)) return static_cast<int>(bytes);
    int error = WSAGetLastError();
    if (result == WAIT_TIMEOUT && (error == WSA_OPERATION_ABORTED || error == ERROR_OPERATION_ABORTED))
        return -WSAETIMEDOUT;
    return -(error ? error : WSA_OPERATION_ABORTED);
}

bool IsOnThreadOf(HWND window) {
    return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

BOOL CALLBACK FoundWindow(HWND, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

bool ThreadHasWindows() {
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), FoundWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

}

CString CQuarvSocket::ErrorText(int error) {
    return GetErrorText(static_cast<DWORD>(error < 0 ? -error : error));
}

CQuarvSocket::CQuarvSocket() { Construct(0, nullptr); }

CQuarvSocket::CQuarvSocket(CWnd* owner) { Construct(0, owner); }

CQuarvSocket::CQuarvSocket(SOCKET socket, CWnd* owner) { Construct(socket, owner); }

void CQuarvSocket::Construct(SOCKET socket, CWnd* owner) {
    InitializeCriticalSection(&m_csHandle);
    InitializeCriticalSection(&m_csThreads);
    memset(m_szLine, 0, sizeof(m_szLine));
    memset(m_szChunk, 0, sizeof(m_szChunk));
    AcquireSRWLockExclusive(&g_lifeLock);
    if (m_nSocketConnectionCnt++ == 0) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    m_nUniqueNumber = m_nSocketID++;
    ReleaseSRWLockExclusive(&g_lifeLock);
    Init(socket, owner);
}

CQuarvSocket::~CQuarvSocket() {
    // Every helper thread ends before the object goes: none is left running on it.
    StopAllHelpers();
    if (HANDLE spare = m_hSpareEvent.exchange(nullptr)) WSACloseEvent(spare);
    EnterCriticalSection(&m_csHandle);
    for (const Retired& r : m_retired) closesocket(r.handle);
    m_retired.clear();
    LeaveCriticalSection(&m_csHandle);
    DeleteCriticalSection(&m_csThreads);
    DeleteCriticalSection(&m_csHandle);
    AcquireSRWLockExclusive(&g_lifeLock);
    if (m_nSocketConnectionCnt > 0 && --m_nSocketConnectionCnt == 0) WSACleanup();
    ReleaseSRWLockExclusive(&g_lifeLock);
}

void CQuarvSocket::Init(SOCKET socket, CWnd* owner) {
    StopAllHelpers();
    m_pOwner = owner;
    m_hOwnerWnd = GetOwnerWindow();
    if (socket) Install(socket);
    else Drop();
    InterlockedExchange(&m_nStatus, 0);
    m_nReceiveState = RECV_STATE_IDLE;
    m_nReceived = 0;
    m_nHeld = 0;
    m_nScanned = 0;
    m_nAheadBegin = m_nAheadEnd = 0;
    m_nFrameLength = 0;
    m_nFramesReceived = 0;
    m_szLine[0] = 0;
    m_dwLastActivity = timeGetTime();
    m_nType = SOCK_TYPE_MAIN;
}

HWND CQuarvSocket::GetOwnerWindow() const { return m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr; }

// ---- The handle ---------------------------------------------------------------------------

SOCKET CQuarvSocket::Acquire(LONG* generation) {
    EnterCriticalSection(&m_csHandle);
    SOCKET handle = m_hSocket;
    if (handle) ++m_nUsers;
    if (generation) *generation = m_nGeneration;
    LeaveCriticalSection(&m_csHandle);
    return handle;
}

void CQuarvSocket::Release(SOCKET handle) {
    EnterCriticalSection(&m_csHandle);
    if (handle == m_hSocket) {
        if (m_nUsers > 0) --m_nUsers;
    } else {
        for (auto it = m_retired.begin(); it != m_retired.end(); ++it) {
            if (it->handle != handle) continue;
            if (--it->users <= 0) {
                closesocket(handle);
                m_retired.erase(it);
            }
            break;
        }
    }
    LeaveCriticalSection(&m_csHandle);
}

void CQuarvSocket::DropLocked() {
    SOCKET handle = m_hSocket;
    if (!handle) return;
    m_hSocket = 0;
    ++m_nGeneration;
    if (m_nUsers > 0) {
        // A call on another thread still uses it: wake that call now, close when it lets go,
        // so that the handle's number cannot come back to another socket under it.
        shutdown(handle, SD_BOTH);
        CancelIoEx(reinterpret_cast<HANDLE>(handle), nullptr);
        m_retired.push_back(Retired{handle, m_nUsers});
    } else {
        closesocket(handle);
    }
    m_nUsers = 0;
}

void CQuarvSocket::Drop() {
    EnterCriticalSection(&m_csHandle);
    DropLocked();
    LeaveCriticalSection(&m_csHandle);
}

void CQuarvSocket::Install(SOCKET handle) {
    EnterCriticalSection(&m_csHandle);
    if (handle != m_hSocket) {
        DropLocked();
        m_hSocket = handle;
        m_nUsers = 0;
        ++m_nGeneration;
    }
    LeaveCriticalSection(&m_csHandle);
}

bool CQuarvSocket::InstallIfNone(SOCKET handle) {
    EnterCriticalSection(&m_csHandle);
    bool installed = m_hSocket == 0;
    if (installed) {
        m_hSocket = handle;
        m_nUsers = 0;
        ++m_nGeneration;
    }
    LeaveCriticalSection(&m_csHandle);
    return installed;
}

void CQuarvSocket::ResetStream(LONG generation) {
    if (generation == m_nStreamGeneration) return;
    // A new connection: what was held of the old stream does not belong to it.
    m_nStreamGeneration = generation;
    m_nHeld = 0;
    m_nScanned = 0;
    m_nAheadBegin = m_nAheadEnd = 0;
    m_nReceived = 0;
    m_nFrameLength = 0;
    if (m_nReceiveState != RECV_STATE_IDLE) {
        m_nReceiveState = RECV_STATE_IDLE;
        RemoveStatus(SOCK_STATUS_RECEIVING);
    }
}

// ---- Connections --------------------------------------------------------------------------

SOCKET CQuarvSocket::MakeSocket(DWORD receiveTimeout, int* optionError) {
    *optionError = 0;
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s == INVALID_SOCKET) {
        int error = WSAGetLastError();
        WriteLog(kLogLevel, L"[%d] %s", __LINE__, ErrorText(error).GetString());
        return INVALID_SOCKET;
    }
    if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receiveTimeout),
                   sizeof(receiveTimeout)) != 0) {
        *optionError = WSAGetLastError();
        WriteLog(kLogLevel, L"[M] The Error to set the socket option, [%d] %s", __LINE__,
                 ErrorText(*optionError).GetString());
    }
    // Every send is a whole line or frame: it goes at once rather than waiting for the peer's
    // acknowledgement of the one before (an end frame right after a file's last frame, the next
    // request right after a closing one).
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    return s;
}

int CQuarvSocket::Create() {
    int optionError = 0;
    SOCKET s = MakeSocket(m_dwReceiveTimeout, &optionError);
    if (s == INVALID_SOCKET) return SOCK_ERROR_CREATE;
    // The object keeps one connection: a socket it had before is closed.
    Install(s);
    return optionError ? -optionError : 0;
}

bool CQuarvSocket::ResolveHost(const char* host, in_addr* address) {
    if (!host || !*host) {
        // No server set: a lookup of "" would name this machine.
        WSASetLastError(WSAHOST_NOT_FOUND);
        return false;
    }
    unsigned long dotted = inet_addr(host);
    if (dotted != INADDR_NONE || strcmp(host, "255.255.255.255") == 0) {
        address->s_addr = dotted;
        return true;
    }
    hostent* entry = gethostbyname(host);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list || !entry->h_addr_list[0]) {
        if (entry) WSASetLastError(WSANO_DATA);
        return false;
    }
    memcpy(&address->s_addr, entry->h_addr_list[0], sizeof(address->s_addr));
    return true;
}

CStringA CQuarvSocket::GetServerHost(DWORD type) {
    CString host;
    if (type == SOCK_TYPE_UPDATE) host = CQuarvSettings::ReadUpdateServer();
    else if (m_nLumbrelParent == 4 || m_nLumbrelParent == 16) host = CQuarvSettings::ReadActiveXServer();
    else host = CQuarvSettings::ReadServer();
    CTextConvert text(host);
    return CStringA(text.GetAnsi() ? text.GetAnsi() : "");
}

int CQuarvSocket::PortOf(DWORD type) {
    if (type == SOCK_TYPE_TRANSFER) return SOCK_PORT_TRANSFER;
    if (type == SOCK_TYPE_UPDATE) return SOCK_PORT_UPDATE;
    return SOCK_PORT_MAIN;
}

int CQuarvSocket::Connect() {
    m_nType = SOCK_TYPE_MAIN;
    return Connect(GetServerHost(SOCK_TYPE_MAIN).GetString(), SOCK_PORT_MAIN);
}

int CQuarvSocket::ConnectTransfer() {
    m_nType = SOCK_TYPE_TRANSFER;
    return Connect(GetServerHost(SOCK_TYPE_TRANSFER).GetString(), SOCK_PORT_TRANSFER);
}

int CQuarvSocket::ConnectUpdate() {
    m_nType = SOCK_TYPE_UPDATE;
    return Connect(GetServerHost(SOCK_TYPE_UPDATE).GetString(), SOCK_PORT_UPDATE);
}

int CQuarvSocket::Connect(const char* host, int port) {
    Use use(*this);
    if (!use.Handle()) return SOCK_ERROR_CONNECT_NO_SOCKET;
    if (m_pOwner) {
        int result = AsyncSelect(WM_QUARV_SOCKET, FD_READ | FD_CONNECT | FD_CLOSE);
        if (result < 0) {
            WriteLog(kLogLevel, L"[M] AsyncSelect error.");
            return result;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (!ResolveHost(host, &address.sin_addr)) {
        int error = WSAGetLastError();
        WriteLog(kLogLevel, L"Get Host Error : [%d] %s", error, ErrorText(error).GetString());
        return -error;
    }
    if (connect(use.Handle(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            // Asynchronous: the owner learns the outcome from FD_CONNECT.
            WriteLog(kLogLevel, L"[M] Block!");
        } else {
            WriteLog(kLogLevel,
                     L"[M] Socket connection error, line : %d, number : %d, block : %d, pending : %d, Message : %s",
                     __LINE__, error, WSAEWOULDBLOCK, WSA_IO_PENDING, ErrorText(error).GetString());
            SetStatus(SOCK_STATUS_CONNECT_FAILED);
            return -error;
        }
    }
    WriteLog(kLogLevel, L"[M] Initialize the Socket connection unique number : %d.", m_nUniqueNumber);
    return 0;
}

int CQuarvSocket::AsyncSelect(UINT message, long events) {
    Use use(*this);
    HWND window = GetOwnerWindow();
    if (window) m_hOwnerWnd = window;
    if (!use.Handle() || !window) return SOCK_ERROR_SELECT;
    if (WSAAsyncSelect(use.Handle(), window, message, events) != 0) {
        int error = WSAGetLastError();
        WriteLog(kLogLevel, L"[M] line : %d, Message : %s", __LINE__, ErrorText(error).GetString());
        return -error;
    }
    return 0;
}

void CQuarvSocket::Close() {
    WriteLog(kLogLevel, L"[M] Destory socket connection unique number : %d.", m_nUniqueNumber);
    // The reconnect thread goes first, so that it cannot bring a connection back behind the close.
    SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_END);
    SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END);
    SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, MM_END);
    SetStatus(0);
    Drop();
}

CQuarvSocket* CQuarvSocket::Duplicate(WSAPROTOCOL_INFOW* info, CWnd* owner) {
    // The object first: it starts Winsock when it is the first one.
    CQuarvSocket* socket = new CQuarvSocket(owner);
    SOCKET s = info ? WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, info, 0,
                                 WSA_FLAG_OVERLAPPED)
                    : INVALID_SOCKET;
    int error = s == INVALID_SOCKET ? (info ? WSAGetLastError() : WSAEINVAL) : 0;
    WriteLog(kLogLevel, L"[M] CQuarvSocket::Duplicate [%d] %s", error, ErrorText(error).GetString());
    if (s == INVALID_SOCKET) {
        delete socket;
        return nullptr;
    }
    socket->Init(s, owner);
    socket->SetStatus(SOCK_STATUS_CONNECTED);
    if (socket->AsyncSelect(WM_QUARV_SOCKET, FD_READ | FD_CONNECT | FD_CLOSE) < 0)
        WriteLog(kLogLevel, L"[M] AsyncSelect error.");
    return socket;
}

void CQuarvSocket::SetReceiveTimeout(DWORD milliseconds) {
    m_dwReceiveTimeout = milliseconds;
    Use use(*this);
    if (use.Handle())
        setsockopt(use.Handle(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds),
                   sizeof(milliseconds));
}

// ---- Sending ------------------------------------------------------------------------------

int CQuarvSocket::SendBuffers(SOCKET handle, WSABUF* buffers, DWORD count, HANDLE abort) {
    DWORD total = 0;
    for (DWORD i = 0; i < count; ++i) total += buffers[i].len;
    OverlappedEvent ov(m_hSpareEvent);
    if (!ov.IsValid()) return -WSAGetLastError();
    DWORD sent = 0;
    // One call with every piece: lines and frames of two threads never interleave.
    if (WSASend(handle, buffers, count, &sent, 0, ov.Get(), nullptr) == 0) return static_cast<int>(sent);
    int error = WSAGetLastError();
    if (error != WSA_IO_PENDING) return -error;
    // A thread with windows never waits for a stalled peer without a bound: the owner window's
    // thread, or for a socket without an owner any thread that has windows. (The owner is known
    // by its handle: other threads send too and must not touch the owner object.)
    bool windowThread = m_hOwnerWnd ? IsOnThreadOf(m_hOwnerWnd) : ThreadHasWindows();
    DWORD timeout = windowThread ? m_dwUiSendTimeout.load() : INFINITE;
    int result = FinishOverlapped(handle, ov, timeout, abort);
    if (result >= 0 && static_cast<DWORD>(result) == total) return result;
    // Part of the bytes may have gone: the stream is out of step, so the connection ends here.
    Drop();
    return result < 0 ? result : -WSAECONNABORTED;
}

int CQuarvSocket::Send(const void* bytes, int length) {
    Use use(*this);
    if (!use.Handle()) return SOCK_ERROR_SEND_NO_SOCKET;
    if (!IsConnection()) return SOCK_ERROR_SEND_NOT_CONNECTED;
    if (length < 0 || (length > 0 && !bytes)) return -WSAEINVAL;
    m_dwLastActivity = timeGetTime();
    AddStatus(SOCK_STATUS_SENDING);
    unsigned char header[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                               static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    WSABUF buffers[2];
    buffers[0].len = 4;
    buffers[0].buf = reinterpret_cast<char*>(header);
    buffers[1].len = static_cast<ULONG>(length);
    buffers[1].buf = static_cast<char*>(const_cast<void*>(bytes));
    int result = SendBuffers(use.Handle(), buffers, length > 0 ? 2 : 1, nullptr);
    RemoveStatus(SOCK_STATUS_SENDING);
    return result < 0 ? result : length;
}

int CQuarvSocket::Send(CQuarvParse* record) { return SendLine(record, nullptr); }

int CQuarvSocket::SendLine(CQuarvParse* record, HANDLE abort) {
    Use use(*this);
    if (!use.Handle()) return SOCK_ERROR_LINE_NO_SOCKET;
    if (!IsConnection()) return SOCK_ERROR_LINE_NOT_CONNECTED;
    if (!record || record->GetLength() < 1) return SOCK_ERROR_LINE_EMPTY;
    m_dwLastActivity = timeGetTime();
    AddStatus(SOCK_STATUS_SENDING);
    // The log's form of the line: values readable, passwords masked.
    WriteLog(kLogLevel, L"[S] %s", record->GetLogText().GetString());
    WSABUF buffer;
    buffer.len = static_cast<ULONG>(record->GetLength());
    buffer.buf = const_cast<char*>(record->GetText());
    int result = SendBuffers(use.Handle(), &buffer, 1, abort);
    if (result < 0) WriteLog(kLogLevel, L"[M] Socket Error to send message : %s", ErrorText(result).GetString());
    RemoveStatus(SOCK_STATUS_SENDING);
    return result < 0 ? result : record->GetLength();
}

// ---- Receiving ----------------------------------------------------------------------------

int CQuarvSocket::ReadSome(SOCKET handle, char* buffer, int length, DWORD timeout) {
    OverlappedEvent ov(m_hSpareEvent);
    if (!ov.IsValid()) return -WSAGetLastError();
    WSABUF piece;
    piece.len = static_cast<ULONG>(length);
    piece.buf = buffer;
    DWORD got = 0, flags = 0;
    if (WSARecv(handle, &piece, 1, &got, &flags, ov.Get(), nullptr) == 0) return static_cast<int>(got);
    int error = WSAGetLastError();
    if (error != WSA_IO_PENDING) return -error;
    return FinishOverlapped(handle, ov, timeout, nullptr);
}

int CQuarvSocket::TakeAhead(char* buffer, int length) {
    DWORD n = m_nAheadEnd - m_nAheadBegin;
    if (n > static_cast<DWORD>(length)) n = static_cast<DWORD>(length);
    memcpy(buffer, m_ahead.data() + m_nAheadBegin, n);
    m_nAheadBegin += n;
    if (m_nAheadBegin == m_nAheadEnd) m_nAheadBegin = m_nAheadEnd = 0;
    return static_cast<int>(n);
}

// Up to length bytes of the stream for the frame and line readers. A blocking socket reads ahead
// (at most `most` bytes at a time), so that a run of frames or a whole reply costs one receive;
// an owned socket reads only what it needs, since its owner learns of further bytes from FD_READ.
int CQuarvSocket::ReadStream(SOCKET handle, char* buffer, int length, DWORD timeout, DWORD most) {
    if (m_nAheadEnd > m_nAheadBegin) return TakeAhead(buffer, length);
    if (m_pOwner) return ReadSome(handle, buffer, length, timeout);
    const DWORD ahead = m_nAheadSize < most ? m_nAheadSize.load() : most;
    if (static_cast<DWORD>(length) >= ahead) return ReadSome(handle, buffer, static_cast<int>(ahead), timeout);
    if (m_ahead.size() < ahead) std::vector<char>(ahead).swap(m_ahead);
    int n = ReadSome(handle, m_ahead.data(), static_cast<int>(ahead), timeout);
    if (n <= 0) return n;
    m_nAheadBegin = 0;
    m_nAheadEnd = static_cast<DWORD>(n);
    return TakeAhead(buffer, length);
}

void CQuarvSocket::SetReadAhead(DWORD bytes) {
    m_nAheadSize = bytes < 1 ? 1 : (bytes > SOCK_AHEAD_SIZE ? SOCK_AHEAD_SIZE : bytes);
}

void CQuarvSocket::EndFrame() {
    m_nReceiveState = RECV_STATE_IDLE;
    m_nReceived = 0;
    RemoveStatus(SOCK_STATUS_RECEIVING);
}

int CQuarvSocket::Receive(void* buffer, int size) { return Receive(buffer, size, m_dwReceiveTimeout); }

int CQuarvSocket::Receive(void* buffer, int size, DWORD timeout) {
    LONG generation = 0;
    Use use(*this, &generation);
    if (!use.Handle()) return SOCK_ERROR_FRAME_NO_SOCKET;
    if (!IsConnection()) return SOCK_ERROR_FRAME_NOT_CONNECTED;
    ResetStream(generation);
    if (!buffer || size < 0) size = 0;
    if (m_nReceiveState != RECV_STATE_HEADER && m_nReceiveState != RECV_STATE_PAYLOAD) {
        m_dwLastActivity = timeGetTime();
        m_nReceived = 0;
        m_nFrameLength = 0;
        m_nReceiveState = RECV_STATE_HEADER;
        AddStatus(SOCK_STATUS_RECEIVING);
    }
    if (m_nReceiveState == RECV_STATE_HEADER) {
        while (m_nReceived < 4) {
            int n = ReadStream(use.Handle(), reinterpret_cast<char*>(m_szHeader) + m_nReceived,
                               static_cast<int>(4 - m_nReceived), timeout, SOCK_AHEAD_SIZE);
            if (n < 0) return n;  // a time-out leaves the frame where it stopped
            if (n == 0) {
                EndFrame();
                return SOCK_ERROR_FRAME_CLOSED;
            }
            m_nReceived += static_cast<DWORD>(n);
        }
        m_nFrameLength = static_cast<DWORD>(m_szHeader[0]) | (static_cast<DWORD>(m_szHeader[1]) << 8) |
                         (static_cast<DWORD>(m_szHeader[2]) << 16) | (static_cast<DWORD>(m_szHeader[3]) << 24);
        m_nReceiveState = RECV_STATE_PAYLOAD;
        m_nReceived = 0;
    }
    if (m_nFrameLength > static_cast<DWORD>(size)) {
        // Nothing of it goes into the buffer, and the rest of the stream is no longer in step.
        WriteLog(kLogLevel, L"[M] Frame of %u bytes is longer than the buffer of %d bytes, unique number : %d.",
                 m_nFrameLength, size, m_nUniqueNumber);
        EndFrame();
        Drop();
        return SOCK_ERROR_FRAME_TOO_LONG;
    }
    char* payload = static_cast<char*>(buffer);
    while (m_nReceived < m_nFrameLength) {
        int n = ReadStream(use.Handle(), payload + m_nReceived, static_cast<int>(m_nFrameLength - m_nReceived),
                           timeout, SOCK_AHEAD_SIZE);
        if (n < 0) return n;
        if (n == 0) {
            EndFrame();
            return SOCK_ERROR_FRAME_CLOSED;
        }
        m_nReceived += static_cast<DWORD>(n);
    }
    ++m_nFramesReceived;
    m_nReceiveState = RECV_STATE_COMPLETE;
    RemoveStatus(SOCK_STATUS_RECEIVING);
    return static_cast<int>(m_nFrameLength);
}

int CQuarvSocket::FindLineFeed() {
    const void* at = memchr(m_szLine + m_nScanned, '\n', m_nHeld - m_nScanned);
    if (!at) {
        m_nScanned = m_nHeld;
        return -1;
    }
    return static_cast<int>(static_cast<const char*>(at) - m_szLine);
}

int CQuarvSocket::ReadStep(SOCKET handle) {
    memset(m_szChunk, 0, sizeof(m_szChunk));
    int n;
    if (m_nAheadEnd > m_nAheadBegin) {
        // What a frame read took ahead is the start of this line.
        n = TakeAhead(m_szChunk, SOCK_CHUNK_SIZE);
    } else if (m_pOwner) {
        // After FD_READ: take what is there, never wait on the owner's thread.
        n = recv(handle, m_szChunk, SOCK_CHUNK_SIZE, 0);
        if (n == SOCKET_ERROR) {
            int error = WSAGetLastError();
            return error == WSAEWOULDBLOCK ? 0 : -error;
        }
    } else {
        // A blocking socket reads lines ahead as it reads frames: one receive for a whole reply.
        n = ReadStream(handle, m_szChunk, SOCK_CHUNK_SIZE, m_dwReceiveTimeout, SOCK_LINE_SIZE);
        if (n < 0) return n;
    }
    if (n == 0) {
        // The peer closed: an error of its own, so that no reader loops on a dead connection.
        m_nHeld = 0;
        m_nScanned = 0;
        return SOCK_ERROR_READ_CLOSED;
    }
    memcpy(m_szLine + m_nHeld, m_szChunk, static_cast<size_t>(n));
    m_nHeld += static_cast<DWORD>(n);
    return n;
}

int CQuarvSocket::LineTooLong() {
    WriteLog(kLogLevel, L"[M] Line longer than %d bytes, unique number : %d.", SOCK_LINE_SIZE, m_nUniqueNumber);
    m_nHeld = 0;
    m_nScanned = 0;
    m_nReceiveState = RECV_STATE_IDLE;
    Drop();
    return SOCK_ERROR_READ_TOO_LONG;
}

int CQuarvSocket::TakeLine(CQuarvParse* record, int lineFeed) {
    record->Reset();
    record->Parse(m_szLine, lineFeed);
    m_nReceiveState = RECV_STATE_COMPLETE;
    if (!record->IsKey("data")) WriteLog(kLogLevel, L"[R] %s", record->GetLogText().GetString());
    DWORD rest = m_nHeld - static_cast<DWORD>(lineFeed) - 1;
    memmove(m_szLine, m_szLine + lineFeed + 1, rest);
    m_nHeld = rest;
    m_nScanned = 0;
    // A whole further line already held would wait for an FD_READ that no new byte brings.
    HWND window = GetOwnerWindow();
    if (window && memchr(m_szLine, '\n', rest))
        PostMessageW(window, WM_QUARV_SOCKET, static_cast<WPARAM>(m_hSocket), WSAMAKESELECTREPLY(FD_READ, 0));
    return record->GetLength();
}

int CQuarvSocket::Receive(CQuarvParse* record) {
    LONG generation = 0;
    Use use(*this, &generation);
    if (!use.Handle()) return SOCK_ERROR_READ_NO_SOCKET;
    if (!IsConnection()) return SOCK_ERROR_READ_NOT_CONNECTED;
    if (!record) return -WSAEFAULT;
    ResetStream(generation);
    m_nReceiveState = RECV_STATE_PAYLOAD;
    for (;;) {
        // A line already held is taken before anything is read.
        int lineFeed = FindLineFeed();
        if (lineFeed >= SOCK_LINE_SIZE) return LineTooLong();
        if (lineFeed >= 0) return TakeLine(record, lineFeed);
        if (m_nHeld >= SOCK_LINE_SIZE) return LineTooLong();
        int n = ReadStep(use.Handle());
        if (n <= 0) return n;
        if (m_pOwner) {
            lineFeed = FindLineFeed();
            if (lineFeed >= SOCK_LINE_SIZE || (lineFeed < 0 && m_nHeld >= SOCK_LINE_SIZE)) return LineTooLong();
            return lineFeed >= 0 ? TakeLine(record, lineFeed) : 0;
        }
    }
}

int CQuarvSocket::ReceiveProc() {
    LONG generation = 0;
    Use use(*this, &generation);
    if (!use.Handle()) return SOCK_ERROR_READ_NO_SOCKET;
    if (!IsConnection()) return SOCK_ERROR_READ_NOT_CONNECTED;
    ResetStream(generation);
    if (m_nHeld >= SOCK_LINE_SIZE) return LineTooLong();
    return ReadStep(use.Handle());
}

// ---- Status -------------------------------------------------------------------------------

DWORD CQuarvSocket::GetStatus(DWORD bits) const {
    DWORD word = static_cast<DWORD>(m_nStatus);
    if (bits == 0) return word;
    return (word & bits) == bits ? bits : 0;
}

DWORD CQuarvSocket::SetStatus(DWORD word) {
    InterlockedExchange(&m_nStatus, static_cast<LONG>(word));
    return word;
}

DWORD CQuarvSocket::AddStatus(DWORD bits) {
    return static_cast<DWORD>(InterlockedOr(&m_nStatus, static_cast<LONG>(bits))) | bits;
}

DWORD CQuarvSocket::RemoveStatus(DWORD bits) {
    return static_cast<DWORD>(InterlockedAnd(&m_nStatus, static_cast<LONG>(~bits))) & ~bits;
}

namespace {
const DWORD kNotUsable = SOCK_STATUS_CONNECT_FAILED | SOCK_STATUS_RECONNECTING;
}

BOOL CQuarvSocket::IsConnection() const {
    DWORD word = GetStatus();
    return (word & 0x77) && !(word & kNotUsable);
}

BOOL CQuarvSocket::IsTransferFile() const {
    DWORD word = GetStatus();
    return (word & SOCK_STATUS_TRANSFER) && !(word & kNotUsable);
}

BOOL CQuarvSocket::IsLogin() const {
    DWORD word = GetStatus();
    return (word & 0x62) && !(word & kNotUsable);
}

BOOL CQuarvSocket::IsReconnect() const { return (GetStatus() & SOCK_STATUS_RECONNECTING) != 0; }

void CQuarvSocket::SetTraffic(int value, BOOL upload) {
    if (upload) m_nTrafficUpload = value;
    else m_nTrafficDownload = value;
}

int CQuarvSocket::GetTraffic(BOOL upload) { return upload ? m_nTrafficUpload : m_nTrafficDownload; }
