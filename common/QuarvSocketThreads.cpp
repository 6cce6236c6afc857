// CQuarvSocket: the keep-alive, receive and reconnect threads, and the error notice to the owner.
#include <winsock2.h>
#include "common/QuarvSocket.h"
#include "common/Log.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include <mmsystem.h>
#include <process.h>

namespace {

// Lives on the stack of StartHelper, so a new thread may read it only until it sets ready. What
// the pointers and handles refer to lasts longer: the object, and the stop event and end mark of
// its Helper.
struct StartArgs {
    CQuarvSocket* self;
    HANDLE ready;
    HANDLE stop;
    volatile LONG* ended;
};

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

volatile LONG g_runningHelpers = 0;

// A helper thread's body from its start to its end: counted while it runs, and marked as done
// for its registration when it ends. The thread's queue exists before its starter may post to
// it; the arguments are read before the starter goes on.
class HelperBody {
public:
    explicit HelperBody(void* arguments) {
        InterlockedIncrement(&g_runningHelpers);
        StartArgs* args = static_cast<StartArgs*>(arguments);
        MSG msg;
        // Peeking makes the system create this thread's message queue. PostThreadMessageW fails
        // for a thread without one, so an end order posted early would be lost.
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        self = args->self;
        stop = args->stop;
        m_ended = args->ended;
        // Must stay the last use of args: once ready is set, StartHelper may return and its stack
        // frame is gone.
        SetEvent(args->ready);
    }
    // Runs after the thread procedure's try block, so the end is marked even when the body threw.
    // The mark lies inside the socket object, which therefore has to outlive the thread.
    ~HelperBody() {
        InterlockedExchange(m_ended, 1);
        InterlockedDecrement(&g_runningHelpers);
    }
    HelperBody(const HelperBody&) = delete;
    HelperBody& operator=(const HelperBody&) = delete;

    CQuarvSocket* self;
    HANDLE stop;

private:
    volatile LONG* m_ended;
};

// The keep-alive thread takes its order from wParam, whereas the reconnect thread expects
// MM_CONNECTION there and its order in lParam.
bool IsKeepAliveEnd(const MSG& msg) {
    return msg.message == WM_QUARV_COMMAND && (msg.wParam == MM_END || msg.wParam == MM_ERROR);
}

// Waits for the time while taking the thread's messages; false when the thread is told to end.
bool WaitOrEnd(HANDLE stop, DWORD milliseconds) {
    // Unsigned subtraction keeps the elapsed time right when timeGetTime wraps: from 0xFFFFFFF0 to
    // 0x10 gives 0x20, 32 ms.
    DWORD start = timeGetTime();
    for (;;) {
        MSG msg;
        // The queue is emptied before each wait because MsgWaitForMultipleObjects wakes only for
        // messages that arrived since the last look. With a time of 0 the function is a plain
        // poll: messages, stop event, then true.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (IsKeepAliveEnd(msg)) return false;
        if (IsSet(stop)) return false;
        DWORD elapsed = timeGetTime() - start;
        if (elapsed >= milliseconds) return true;
        MsgWaitForMultipleObjects(1, &stop, FALSE, milliseconds - elapsed, QS_ALLPOSTMESSAGE);
    }
}

const DWORD kConnectTryLimit = 30000;  // one reconnect try
// Milliseconds a keep-alive send in progress may still take after the end message before the stop
// event cuts it short.
const DWORD kKeepAliveAllowance = 500;

}

// ---- Registration -------------------------------------------------------------------------

int CQuarvSocket::StartHelper(Helper& helper, unsigned(__stdcall* proc)(void*)) {
    CKernelHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stop || !ready) return SOCK_ERROR_THREAD;
    unsigned id = 0;
    // Cleared before the thread exists: a body that ends quickly may set the mark before this
    // method returns, and clearing it later would erase that.
    helper.ended = 0;
    StartArgs args{this, ready.Get(), stop.Get(), &helper.ended};
    CKernelHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, proc, &args, 0, &id)));
    if (!thread) return SOCK_ERROR_THREAD;
    // The thread handle is waited on too, so a thread that dies before setting ready cannot block
    // the starter forever.
    HANDLE waits[2] = {ready.Get(), thread.Get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    helper.thread = std::move(thread);
    helper.id = id;
    helper.stop = std::move(stop);
    return 0;
}

// Stops in two stages: the posted message ends a thread that is waiting, and after the allowance
// the stop event breaks a send or connect that does not look at messages. An allowance of 0 goes
// to the event at once unless the thread has already ended; INFINITE relies on the thread ending
// without it.
void CQuarvSocket::StopHelper(Helper& helper, WPARAM wParam, LPARAM lParam, DWORD allowance) {
    if (!helper.thread) return;
    PostThreadMessageW(helper.id, WM_QUARV_COMMAND, wParam, lParam);
    if (helper.id == GetCurrentThreadId()) {
        // A thread cannot wait for itself: it ends on the message and is forgotten later.
        SetEvent(helper.stop.Get());
        return;
    }
    if (WaitForSingleObject(helper.thread.Get(), allowance) != WAIT_OBJECT_0) {
        // Still inside a send or a connect: take it out of there, then wait for its end.
        SetEvent(helper.stop.Get());
        WaitForSingleObject(helper.thread.Get(), INFINITE);
    }
    Forget(helper);
}

bool CQuarvSocket::IsRunning(const Helper& helper) {
    return helper.thread && WaitForSingleObject(helper.thread.Get(), 0) == WAIT_TIMEOUT;
}

// Only for a thread that has ended: its body uses the stop event and writes the end mark until
// then.
void CQuarvSocket::Forget(Helper& helper) {
    helper.thread.Reset();
    helper.id = 0;
    helper.stop.Reset();
    helper.ended = 0;
}

// Clears the registration of a thread that ended by itself or stopped itself. Afterwards a
// registration with a thread handle means that its body was still running, which is what
// SendMessage and CheckError test. A helper may reap itself without blocking, because its mark is
// still 0 and its thread still runs.
void CQuarvSocket::Reap(Helper& helper) {
    if (!helper.thread || (!helper.ended && IsRunning(helper))) return;
    // Its body is done: the rest is the thread's exit.
    WaitForSingleObject(helper.thread.Get(), INFINITE);
    Forget(helper);
}

void CQuarvSocket::StopAllHelpers() {
    // The lock is held through the waits, so SendMessage on another thread cannot start a helper
    // in between. For the same reason a helper's body must not need m_csThreads to reach its end.
    EnterCriticalSection(&m_csThreads);
    StopHelper(m_reconnect, MM_CONNECTION, MM_END, 0);
    StopHelper(m_keepAlive, MM_END, 0, kKeepAliveAllowance);
    StopHelper(m_receive, MM_END, 0, INFINITE);
    LeaveCriticalSection(&m_csThreads);
}

long CQuarvSocket::SendMessage(UINT message, WPARAM code, LPARAM subCode) {
    if (message != WM_QUARV_COMMAND) return 0;
    long result = 0;
    EnterCriticalSection(&m_csThreads);
    switch (code) {
    case MM_CONNECTION:
        Reap(m_reconnect);
        if (subCode == MM_START) {
            if (!m_reconnect.thread) {
                // The window is looked up on the calling thread and stored, because TryReconnect
                // reads it on the helper thread.
                m_hOwnerWnd = GetOwnerWindow();
                // Set before the thread starts: set afterwards, it could follow the thread's own
                // removal of the bit and stay on with no thread running.
                AddStatus(SOCK_STATUS_RECONNECTING);
                result = StartHelper(m_reconnect, &ReconnectProc);
                if (result < 0) RemoveStatus(SOCK_STATUS_RECONNECTING);
            }
        } else if (subCode == MM_END) {
            StopHelper(m_reconnect, MM_CONNECTION, MM_END, 0);
        } else if (m_reconnect.thread) {
            // Of the codes passed on here, the reconnect loop acts on MM_ERROR, which makes it
            // drop the connection again; it ignores the others.
            PostThreadMessageW(m_reconnect.id, WM_QUARV_COMMAND, MM_CONNECTION, subCode);
        }
        break;
    case MM_KEEPALIVE:
        Reap(m_keepAlive);
        if (subCode == MM_START) {
            if (!m_keepAlive.thread) result = StartHelper(m_keepAlive, &KeepAliveProc);
        } else if (subCode == MM_END || subCode == MM_ERROR) {
            StopHelper(m_keepAlive, static_cast<WPARAM>(subCode), 0, kKeepAliveAllowance);
        }
        break;
    case MM_RECEIVE:
        if (subCode == MM_START) {
            // A former thread is stopped first, because StartHelper would overwrite its handles.
            // With none registered this returns at once.
            StopHelper(m_receive, MM_END, 0, INFINITE);
            result = StartHelper(m_receive, &ReceiveThreadProc);
        } else if (subCode == MM_END) {
            StopHelper(m_receive, MM_END, 0, INFINITE);
        }
        break;
    default:
        break;
    }
    LeaveCriticalSection(&m_csThreads);
    return result;
}

int CQuarvSocket::CheckError(DWORD status, int error) {
    EnterCriticalSection(&m_csThreads);
    // Without this, a reconnect thread that is already done would still count as running and the
    // owner would get no notice.
    Reap(m_reconnect);
    bool reconnecting = static_cast<bool>(m_reconnect.thread);
    LeaveCriticalSection(&m_csThreads);
    if (error == 0 || reconnecting || (status & SOCK_STATUS_EXITING)) return -error;
    // Despite the log text, no thread starts here; the notice to the owner window is all that
    // follows. The error 10054 returns as -10054.
    WriteLog(kLogLevel, L"[M] Start reconnect thread, Socket State : 0x%08x, Error : %d, Message : %s", status, error,
             ErrorText(error).GetString());
    HWND window = GetOwnerWindow();
    if (window) PostMessageW(window, WM_QUARV_COMMAND, MM_LOGOUT, MM_BROKEN);
    return -error;
}

// ---- Thread bodies ------------------------------------------------------------------------

LONG CQuarvSocket::GetRunningHelpers() { return g_runningHelpers; }

unsigned __stdcall CQuarvSocket::KeepAliveProc(void* arguments) {
    HelperBody body(arguments);
    // An exception that left a thread procedure would end the whole process.
    try {
        body.self->RunKeepAlive(body.stop);
    } catch (...) {
    }
    return 0;
}

unsigned __stdcall CQuarvSocket::ReceiveThreadProc(void* arguments) {
    HelperBody body(arguments);
    return 0;
}

unsigned __stdcall CQuarvSocket::ReconnectProc(void* arguments) {
    HelperBody body(arguments);
    try {
        body.self->RunReconnect(body.stop);
    } catch (...) {
        // The throw skipped the cleanup at the end of RunReconnect, so the bit is removed here;
        // otherwise the socket would look as if it were reconnecting forever.
        body.self->RemoveStatus(SOCK_STATUS_RECONNECTING);
    }
    return 0;
}

// Sleeps until the quiet period can have passed, then measures again, since any activity meanwhile
// moves the deadline. The thread also ends by itself when the period has passed and there is no
// connection; a later MM_KEEPALIVE call then reaps it.
void CQuarvSocket::RunKeepAlive(HANDLE stop) {
    if (!WaitOrEnd(stop, 100)) return;
    CQuarvSettings settings;
    int seconds = settings.GetTimeout();
    if (seconds <= 0) seconds = 60;
    const ULONGLONG limit = static_cast<ULONGLONG>(seconds) * 1000;
    CQuarvParse record;
    WriteLog(kLogLevel, L"[M] Start timeout Process, Timeout : %d, Unique Number : %d.", seconds, m_nUniqueNumber);
    bool attempted = false;
    DWORD lastAttempt = 0;
    for (;;) {
        // Told to end while it was sending: no further send.
        if (!WaitOrEnd(stop, 0)) break;
        DWORD now = timeGetTime();
        DWORD quiet = now - m_dwLastActivity;
        // A send that failed before it counted as activity still waits a whole period.
        if (attempted && now - lastAttempt < quiet) quiet = now - lastAttempt;
        if (quiet > limit) {
            if (!IsConnection()) {
                WriteLog(kLogLevel, L"[M] Exit timeout check.");
                break;
            }
            attempted = true;
            lastAttempt = now;
            record.SetCommand("noop");
            record.SetInt64("count", static_cast<__int64>(now));
            record.SetString("version", CQuarvSettings::ReadVersion());
            record.Build();
            // The stop event goes along as the abort handle, so StopHelper can break a send that
            // hangs.
            int result = SendLine(&record, stop);
            if (result < 0) WriteLog(kLogLevel, L"[M] Return value %d.", result);
            continue;
        }
        // One more than the remainder, because the test above is strict: with a limit of 60000 and
        // 45000 quiet, it waits 15001 and wakes at 60001. The cap below keeps a very long period
        // within a DWORD; the loop then waits in several parts.
        ULONGLONG wait = limit - quiet + 1;
        if (!WaitOrEnd(stop, static_cast<DWORD>(wait < 0x7FFFFFFF ? wait : 0x7FFFFFFF))) break;
    }
    WriteLog(kLogLevel, L"[M] End timeout Process, Unique Number : %d.", m_nUniqueNumber);
}

void CQuarvSocket::RunReconnect(HANDLE stop) {
    // Read once, so a new interval takes effect with the next reconnect thread.
    const DWORD interval = m_dwReconnectInterval;
    // With an interval of 60000 the difference tested below starts at 60001, just above the limit.
    DWORD lastTry = timeGetTime() - interval - 1;  // the first try comes at once
    Drop();
    WriteLog(kLogLevel, L"[M] Start the thread to reconnect the closed socket, Type : %08x, State : %08x.", m_nType.load(),
             GetStatus());
    bool connected = false;
    for (;;) {
        bool end = IsSet(stop);
        MSG msg;
        while (!end && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUARV_COMMAND || msg.wParam != MM_CONNECTION) continue;
            if (msg.lParam == MM_END) {
                end = true;
            } else if (msg.lParam == MM_ERROR) {
                WriteLog(kLogLevel, L"[M] Error reconnection, Type : %08x, State : %08x.", m_nType.load(), GetStatus());
                Drop();
            }
        }
        if (end) break;
        if (timeGetTime() - lastTry > interval) {
            // Taken before the try, so the interval runs from start to start: a try that fails
            // after 30 s is followed by the next one 30 s later when the interval is 60 s.
            lastTry = timeGetTime();
            WriteLog(kLogLevel, L"[M] Try to connect, Type : %08x, Time : %08x.", m_nType.load(), lastTry);
            TryResult result = TryReconnect(stop);
            if (result == TRY_CONNECTED) {
                connected = true;
                break;
            }
            if (result == TRY_STOPPED) break;
            WriteLog(kLogLevel, L"[M] Error reconnection, Type : %08x, State : %08x.", m_nType.load(), GetStatus());
        }
        // Wakes for the stop event or a posted message, and otherwise every 10 ms to look at the
        // clock; the top of the loop finds out which it was.
        MsgWaitForMultipleObjects(1, &stop, FALSE, 10, QS_ALLPOSTMESSAGE);
    }
    // After a successful try TryReconnect has already swapped this bit for the reconnected one.
    if (!connected) RemoveStatus(SOCK_STATUS_RECONNECTING);
}

// The try connects a socket of the thread's own and gives it to the object only once it is
// connected, so the thread never works on the handle that the owner's thread uses.
CQuarvSocket::TryResult CQuarvSocket::TryReconnect(HANDLE stop) {
    // One copy for both host and port, so they belong to the same connection kind even if the type
    // changes meanwhile.
    const DWORD type = m_nType;
    CStringA host = GetServerHost(type);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(PortOf(type)));
    if (!ResolveHost(host.GetString(), &address.sin_addr)) {
        int error = WSAGetLastError();
        WriteLog(kLogLevel, L"Get Host Error : [%d] %s", error, ErrorText(error).GetString());
        return TRY_FAILED;
    }
    int optionError = 0;
    // The try's own socket until the object takes it: closed on every other way out.
    CSocketHandle held(MakeSocket(m_dwReceiveTimeout, &optionError));
    if (!held) return TRY_FAILED;
    const SOCKET s = held.Get();
    // Non-blocking, so that the wait for the connection can look at the stop event between short
    // steps.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    int error = 0;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            // The result if the loop runs out of time; each other way out of it sets its own error
            // or returns.
            error = WSAETIMEDOUT;
            DWORD start = timeGetTime();
            while (timeGetTime() - start < kConnectTryLimit) {
                if (IsSet(stop)) return TRY_STOPPED;
                fd_set writable, failed;
                // The sets are filled anew each round because select leaves in them only the
                // sockets that are ready. Winsock reports a failed connect in the third set, not
                // in the writable one.
                FD_ZERO(&writable);
                FD_ZERO(&failed);
                FD_SET(s, &writable);
                FD_SET(s, &failed);
                timeval step{0, 10000};
                if (select(0, nullptr, &writable, &failed, &step) == SOCKET_ERROR) {
                    error = WSAGetLastError();
                    break;
                }
                if (FD_ISSET(s, &failed)) {
                    int code = 0;
                    int size = sizeof(code);
                    getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &size);
                    // An event without a code still counts as a failure; 0 would pass for a
                    // connection below.
                    error = code ? code : WSAECONNREFUSED;
                    break;
                }
                if (FD_ISSET(s, &writable)) {
                    error = 0;
                    break;
                }
            }
        }
    }
    if (error != 0) {
        WriteLog(kLogLevel,
                 L"[M] Socket connection error, line : %d, number : %d, block : %d, pending : %d, Message : %s",
                 __LINE__, error, WSAEWOULDBLOCK, WSA_IO_PENDING, ErrorText(error).GetString());
        return TRY_FAILED;
    }
    HWND window = m_hOwnerWnd;
    if (!window) {
        // A socket without an owner window is read with blocking calls, so the mode goes back
        // before the object receives it.
        nonBlocking = 0;
        ioctlsocket(s, FIONBIO, &nonBlocking);
    }
    // The owner may have made a connection of its own meanwhile: then this one is not needed.
    if (!InstallIfNone(s)) return TRY_STOPPED;
    held.Release();  // the object's now
    // Connected again: the owner's bits stay (a login, a transfer), the reconnection is marked.
    LONG old, word;
    // Other threads change the word too, so the new value is computed again whenever the word
    // changed between the read and the exchange.
    do {
        old = m_nStatus;
        DWORD bits = static_cast<DWORD>(old) & ~(SOCK_STATUS_RECONNECTING | SOCK_STATUS_CONNECT_FAILED);
        bits |= SOCK_STATUS_RECONNECTED;
        // Gives the word a connected bit when no bit of the mask is left: 0x50000000 becomes
        // 0x80000001, while 0x40000002, a login, becomes 0x80000002.
        if (!(bits & 0x77)) bits |= SOCK_STATUS_CONNECTED;
        word = static_cast<LONG>(bits);
    } while (InterlockedCompareExchange(&m_nStatus, word, old) != old);
    WriteLog(kLogLevel, L"[M] Initialize the Socket connection unique number : %d.", m_nUniqueNumber);
    if (window) {
        // The connect announcement comes before any read announcement of the new connection.
        PostMessageW(window, WM_QUARV_SOCKET, static_cast<WPARAM>(s), WSAMAKESELECTREPLY(FD_CONNECT, 0));
        // The object owns the socket now, and another thread may have closed or replaced it. Use
        // keeps the handle open during the call, and the comparison makes sure it is still this
        // connection.
        Use use(*this);
        if (use.Handle() == s &&
            WSAAsyncSelect(s, window, WM_QUARV_SOCKET, FD_READ | FD_CONNECT | FD_CLOSE) != 0)
            WriteLog(kLogLevel, L"[M] AsyncSelect error.");
    }
    return TRY_CONNECTED;
}
