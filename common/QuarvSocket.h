#pragma once
// The TCP client of the main (9901), transfer (9902) and update (9908) connections: text lines,
// binary frames, a status word shared between threads, and the keep-alive and reconnect threads.
// Winsock 2 must come before windows.h; where windows.h came first, its winsock.h gives SOCKET.
#ifndef _INC_WINDOWS
#include <winsock2.h>
#endif
#include "frame/Frame.h"
#include "frame/UniqueHandle.h"
#include "common/CommandCodes.h"
#include <atomic>
#include <vector>

class CQuarvParse;
struct _WSAPROTOCOL_INFOW;
struct _WSABUF;
struct in_addr;

// Connection kinds (the kind of the last connect).
#define SOCK_TYPE_MAIN 0x10000
#define SOCK_TYPE_TRANSFER 0x20000
#define SOCK_TYPE_UPDATE 0x40000

#define SOCK_PORT_MAIN 9901
#define SOCK_PORT_TRANSFER 9902
#define SOCK_PORT_UPDATE 9908

// Status bits. The socket itself sets only SENDING, RECEIVING and CONNECT_FAILED, and its
// reconnect thread RECONNECTING (while it runs) and RECONNECTED (when it got the connection back);
// the owner and the windows that share the socket set the rest.
#define SOCK_STATUS_CONNECTED 0x1
#define SOCK_STATUS_LOGIN 0x2
#define SOCK_STATUS_LOGOUT 0x4
#define SOCK_STATUS_ENDED 0x8
#define SOCK_STATUS_TRANSFER 0x60
#define SOCK_STATUS_RECEIVING 0x100000
#define SOCK_STATUS_SENDING 0x200000
#define SOCK_STATUS_CONNECT_FAILED 0x10000000
#define SOCK_STATUS_EXITING 0x20000000
#define SOCK_STATUS_RECONNECTING 0x40000000
#define SOCK_STATUS_RECONNECTED 0x80000000

// Receive states.
#define RECV_STATE_IDLE 0
#define RECV_STATE_HEADER 0x2000000
#define RECV_STATE_PAYLOAD 0x4000000
#define RECV_STATE_COMPLETE 0x8000000

// Results (0 or a positive count is success; -n otherwise is the Windows socket error n).
#define SOCK_ERROR_SELECT -1             // AsyncSelect: no socket or no owner
#define SOCK_ERROR_CREATE -1000
#define SOCK_ERROR_CONNECT_NO_SOCKET -1100
#define SOCK_ERROR_SEND_NO_SOCKET -1301
#define SOCK_ERROR_SEND_NOT_CONNECTED -1303
#define SOCK_ERROR_LINE_NO_SOCKET -1401
#define SOCK_ERROR_LINE_NOT_CONNECTED -1402
#define SOCK_ERROR_LINE_EMPTY -1499
#define SOCK_ERROR_FRAME_NO_SOCKET -1601
#define SOCK_ERROR_FRAME_NOT_CONNECTED -1603
#define SOCK_ERROR_FRAME_INCOMPLETE -1610
#define SOCK_ERROR_FRAME_CLOSED -1611    // the peer closed the connection
#define SOCK_ERROR_FRAME_TOO_LONG -1612  // longer than the caller's buffer: the connection is closed
#define SOCK_ERROR_READ_NO_SOCKET -1701
#define SOCK_ERROR_READ_NOT_CONNECTED -1702
#define SOCK_ERROR_READ_CLOSED -1711     // the peer closed the connection
#define SOCK_ERROR_READ_TOO_LONG -1712   // a line past the line buffer: the connection is closed
#define SOCK_ERROR_THREAD -1802

#define SOCK_LINE_SIZE 8192   // a received line with its line feed
#define SOCK_CHUNK_SIZE 16    // one step of the line reader
#define SOCK_AHEAD_SIZE (1024 * 1024)  // the most a blocking socket reads ahead at once
#define SOCK_RECEIVE_TIMEOUT 60000
#define SOCK_UI_SEND_TIMEOUT 10000  // a send on the owner window's thread
#define SOCK_RECONNECT_INTERVAL 60000

// A socket with an owner window is asynchronous: connect, read and close arrive at the owner as
// WM_QUARV_SOCKET (wParam the socket, lParam WSAMAKESELECTREPLY(event, error)), and Receive(record)
// makes one 16-byte step per call. A socket without an owner blocks: Receive waits for a whole
// line or frame (at most the receive time-out).
//
// Threads: the owner's thread makes the calls; the keep-alive thread sends "noop" on its own;
// transfer workers send and receive frames. The handle is shared under a lock and closed only
// when no call is using it any more; a close first unblocks every pending send and receive.
class CQuarvSocket {
public:
    CQuarvSocket();
    explicit CQuarvSocket(CWnd* owner);
    CQuarvSocket(SOCKET socket, CWnd* owner);
    // Stops every helper thread; the socket itself is left to Close.
    virtual ~CQuarvSocket();

    CQuarvSocket(const CQuarvSocket&) = delete;
    CQuarvSocket& operator=(const CQuarvSocket&) = delete;

    // Stops the helper threads, takes the socket (the previous one is closed) and the owner,
    // and clears status, receive state, counters and the line buffer.
    void Init(SOCKET socket, CWnd* owner);

    int Create();
    int Connect();
    int ConnectTransfer();
    int ConnectUpdate();
    int Connect(const char* host, int port);
    int AsyncSelect(UINT message, long events);
    // Stops every helper thread, clears the status word and closes the socket.
    void Close();

    // A socket handed over by another process; the caller owns the object. None when the
    // protocol information gives no socket.
    static CQuarvSocket* Duplicate(struct _WSAPROTOCOL_INFOW* info, CWnd* owner);

    // One binary frame: a 4-byte little-endian length, then the payload.
    int Send(const void* bytes, int length);
    // The record's built line as it stands, line feed included; the line's length.
    int Send(CQuarvParse* record);
    // One whole frame into the buffer; its length (0 for the end frame).
    int Receive(void* buffer, int size);
    // The same with a time-out of its own for each read in place of the socket's; a read that
    // waits it out gives -WSAETIMEDOUT and leaves the frame where it stopped, for the next call.
    int Receive(void* buffer, int size, DWORD timeout);
    // Towards the next line feed; the line's length once a line is complete and parsed into
    // the record, 0 while it is not.
    int Receive(CQuarvParse* record);

    DWORD GetStatus(DWORD bits = 0) const;
    DWORD SetStatus(DWORD word);
    DWORD AddStatus(DWORD bits);
    DWORD RemoveStatus(DWORD bits);
    BOOL IsComplete() const { return m_nReceiveState == RECV_STATE_COMPLETE; }
    // Bytes of the frame in progress already in the caller's buffer: the next Receive must be
    // given the same buffer while this is not 0. For the thread that reads the frames.
    DWORD GetPayloadReceived() const { return m_nReceiveState == RECV_STATE_PAYLOAD ? m_nReceived : 0; }
    BOOL IsConnection() const;
    BOOL IsTransferFile() const;
    BOOL IsLogin() const;
    BOOL IsReconnect() const;

    // Starts, stops or informs a helper thread: (MM_CONNECTION | MM_KEEPALIVE | MM_RECEIVE,
    // MM_START | MM_END | other). 0, or SOCK_ERROR_THREAD. A stop waits for the thread's end.
    // The reconnect thread marks the word reconnecting, drops the connection and tries at once,
    // then once an interval; a try that connects gives the object the new connection, keeps the
    // owner's bits, marks the word reconnected and announces FD_CONNECT to the owner.
    // The keep-alive thread sends "noop" once the socket has sent nothing for "net.Timeout" s.
    long SendMessage(UINT message, WPARAM code, LPARAM subCode);
    // Posts the owner MM_LOGOUT with MM_BROKEN unless the error is 0, a reconnect thread runs or
    // the owner is ending the connection itself; -error.
    int CheckError(DWORD status, int error);

    static void SetTraffic(int value, BOOL upload);
    static int GetTraffic(BOOL upload);
    static void SetLumbrelParent(int kind) { m_nLumbrelParent = kind; }
    static int GetLumbrelParent() { return m_nLumbrelParent; }

    static CQuarvSocket* FromHandle(SOCKET) { return nullptr; }
    SOCKET GetHandle() const { return m_hSocket; }
    void Wait() {}
    // One 16-byte step of the line reader without parsing; the bytes read or a negative result.
    int ReceiveProc();

    // Helper threads of every socket of the process that have not ended yet.
    static LONG GetRunningHelpers();

    CWnd* GetOwner() const { return m_pOwner; }
    UINT GetUniqueNumber() const { return m_nUniqueNumber; }
    DWORD GetType() const { return m_nType; }
    int GetFramesReceived() const { return m_nFramesReceived; }
    DWORD GetLastActivity() const { return m_dwLastActivity; }

    // Bounds of a send made on the owner window's thread, and of a blocking receive; the period
    // of the reconnect thread's tries.
    void SetSendTimeout(DWORD milliseconds) { m_dwUiSendTimeout = milliseconds; }
    void SetReceiveTimeout(DWORD milliseconds);
    DWORD GetReceiveTimeout() const { return m_dwReceiveTimeout; }
    // The most one read of a blocking socket takes off the stream (1 to SOCK_AHEAD_SIZE); a line
    // read takes at most a line's worth of it.
    void SetReadAhead(DWORD bytes);
    void SetReconnectInterval(DWORD milliseconds) { m_dwReconnectInterval = milliseconds; }

    static UINT m_nSocketConnectionCnt;
    static UINT m_nSocketID;
    static int m_nTrafficUpload;
    static int m_nTrafficDownload;
    static int m_nLumbrelParent;

private:
    struct Helper {
        CKernelHandle thread;
        DWORD id = 0;
        CKernelHandle stop;  // set when the thread must leave a send or a connect at once
        volatile LONG ended = 0;  // set by the thread when its body is done
    };
    struct Retired {
        SOCKET handle;
        int users;
    };
    // The handle taken for one call: it is not closed under the call.
    class Use {
    public:
        explicit Use(CQuarvSocket& socket, LONG* generation = nullptr)
            : m_socket(socket), m_handle(socket.Acquire(generation)) {}
        ~Use() {
            if (m_handle) m_socket.Release(m_handle);
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        SOCKET Handle() const { return m_handle; }

    private:
        CQuarvSocket& m_socket;
        SOCKET m_handle;
    };

    static const UINT kLogLevel = 0x4200;

    void Construct(SOCKET socket, CWnd* owner);
    HWND GetOwnerWindow() const;
    static CString ErrorText(int error);

    SOCKET Acquire(LONG* generation);
    void Release(SOCKET handle);
    void Install(SOCKET handle);
    bool InstallIfNone(SOCKET handle);
    void Drop();
    void DropLocked();

    int ReadSome(SOCKET handle, char* buffer, int length, DWORD timeout);
    int ReadStream(SOCKET handle, char* buffer, int length, DWORD timeout, DWORD most);
    int TakeAhead(char* buffer, int length);
    int SendBuffers(SOCKET handle, struct _WSABUF* buffers, DWORD count, HANDLE abort);
    int SendLine(CQuarvParse* record, HANDLE abort);
    void ResetStream(LONG generation);
    void EndFrame();
    int ReadStep(SOCKET handle);
    int FindLineFeed();
    int TakeLine(CQuarvParse* record, int lineFeed);
    int LineTooLong();

    static SOCKET MakeSocket(DWORD receiveTimeout, int* optionError);
    static bool ResolveHost(const char* host, struct in_addr* address);
    static CStringA GetServerHost(DWORD type);
    static int PortOf(DWORD type);

    int StartHelper(Helper& helper, unsigned(__stdcall* proc)(void*));
    void StopHelper(Helper& helper, WPARAM wParam, LPARAM lParam, DWORD allowance);
    static bool IsRunning(const Helper& helper);
    static void Forget(Helper& helper);
    static void Reap(Helper& helper);
    void StopAllHelpers();

    static unsigned __stdcall KeepAliveProc(void* self);
    static unsigned __stdcall ReceiveThreadProc(void* self);
    static unsigned __stdcall ReconnectProc(void* self);
    void RunKeepAlive(HANDLE stop);
    void RunReconnect(HANDLE stop);
    enum TryResult { TRY_CONNECTED, TRY_FAILED, TRY_STOPPED };
    TryResult TryReconnect(HANDLE stop);

    CWnd* m_pOwner = nullptr;
    DWORD m_nFrameLength = 0;
    unsigned char m_szHeader[4] = {};
    char m_szLine[SOCK_LINE_SIZE + SOCK_CHUNK_SIZE];  // a line, then the bytes after its line feed
    char m_szChunk[SOCK_CHUNK_SIZE];
    DWORD m_nReceived = 0;  // of the current frame header or payload
    DWORD m_nHeld = 0;      // line bytes held in m_szLine
    DWORD m_nScanned = 0;   // held line bytes already searched for a line feed
    // Bytes a blocking frame read took past what it needed; lines and frames take them first.
    std::vector<char> m_ahead;
    DWORD m_nAheadBegin = 0;
    DWORD m_nAheadEnd = 0;
    std::atomic<DWORD> m_nAheadSize{SOCK_AHEAD_SIZE};
    std::atomic<HANDLE> m_hSpareEvent{nullptr};  // the event of the socket's overlapped calls
    volatile LONG m_nStatus = 0;
    DWORD m_nReceiveState = RECV_STATE_IDLE;
    SOCKET m_hSocket = 0;
    int m_nFramesReceived = 0;
    std::atomic<DWORD> m_dwLastActivity{0};
    Helper m_keepAlive;
    Helper m_receive;
    Helper m_reconnect;
    UINT m_nUniqueNumber = 0;
    std::atomic<DWORD> m_nType{SOCK_TYPE_MAIN};

    CRITICAL_SECTION m_csHandle;   // m_hSocket, m_nUsers, m_nGeneration, m_retired
    CRITICAL_SECTION m_csThreads;  // the helper registrations
    int m_nUsers = 0;
    volatile LONG m_nGeneration = 0;  // one per connection the handle has carried
    LONG m_nStreamGeneration = 0;     // the connection the held line and frame belong to
    std::vector<Retired> m_retired;   // dropped while a call still used them
    std::atomic<DWORD> m_dwUiSendTimeout{SOCK_UI_SEND_TIMEOUT};
    std::atomic<DWORD> m_dwReceiveTimeout{SOCK_RECEIVE_TIMEOUT};
    std::atomic<DWORD> m_dwReconnectInterval{SOCK_RECONNECT_INTERVAL};
    std::atomic<HWND> m_hOwnerWnd{nullptr};  // the owner's window, for the calls of other threads
};
