/*
 * Runs the process's pipe server and the client endpoints to other programs, told apart by
 * m_nMode. Start introduces the process to each peer, then creates the pipe and the receive
 * thread. That thread takes one client at a time, checks its process and cuts its bytes into
 * lines; it answers "pipe"/"check" records itself and sends the others to the owner window. Client
 * calls run to their end on the caller's thread: open, write, read, close. Stop signals the thread
 * through m_nStopping and m_hStop and must join it before the pipe and the peers go.
 */
#include "common/QuarvBase.h"
#include "common/QuarvOuter.h"
#include "common/QuarvSocket.h"
#include "common/OverlappedIo.h"
#include "common/Log.h"
#include "common/PeerCheck.h"
#include "common/PipeSecurity.h"
#include "common/TextUtil.h"
#include <process.h>
#include <algorithm>
#include <cstring>

namespace {

struct PeerSlot {
    int type;
    LPCWSTR name;
};

// The peer table, in slot order; slot 7 stands for both activeLumbrel types.
const PeerSlot kSlots[PIPE_PEER_SLOTS] = {
    {PEER_SMALL, CLASS_LUMBREL_SMALL},     {PEER_EXEC, CLASS_LUMBREL_EXEC},
    {PEER_UPDATE, CLASS_LUMBREL_UPDATE},   {PEER_CONTROL, CLASS_LUMBREL_CONTROL},
    {PEER_CONTROLX, CLASS_LUMBREL_CONTROLX}, {PEER_EXPLORER, CLASS_LUMBREL_EXPLORER},
    {PEER_ACTIVEX, CLASS_LUMBREL_ACTIVEX},
};

// The index into kSlots and m_pPeers, kept in step with the table by hand: a new row needs a case
// here too. Both activeLumbrel types give 6; a type without a slot gives -1, for which GetOuter
// returns the server itself.
int SlotOfType(int type) {
    switch (type) {
    case PEER_SMALL: return 0;
    case PEER_EXEC: return 1;
    case PEER_UPDATE: return 2;
    case PEER_CONTROL: return 3;
    case PEER_CONTROLX: return 4;
    case PEER_EXPLORER: return 5;
    case PEER_ACTIVEX:
    case PEER_ACTIVEX2: return 6;
    default: return -1;
    }
}

CString ErrorText(DWORD error) {
    CString text = GetErrorText(error);
    text.Trim();
    return text;
}

// Unsigned subtraction stays right when the tick count wraps: start 0xFFFFFF00 and now 0x100 give
// 0x200, so 512 ms have passed and 488 of 1000 are left. INFINITE is passed through, never counted
// down.
DWORD Remaining(DWORD start, DWORD timeout) {
    if (timeout == INFINITE) return INFINITE;
    DWORD elapsed = ::GetTickCount() - start;
    return elapsed >= timeout ? 0 : timeout - elapsed;
}

}

// Set by Start and cleared by Stop, there only when it still points to the stopping endpoint.
// Client endpoints read it for the type, range and window with which they introduce this process;
// it may be null.
CQuarvBase* CQuarvBase::m_pGlobal = nullptr;

CQuarvBase::CQuarvBase()
    : m_szName{}, m_dwThreadID(0), m_pOwner(nullptr), m_hOwner(nullptr), m_nMode(PIPE_MODE_NONE), m_nType(0),
      m_nRange(0), m_line(PIPE_LINE_SIZE), m_pPeers{}, m_nStopping(0), m_nDelivering(0) {}

CQuarvBase::~CQuarvBase() { Stop(); }

CQuarvBase* CQuarvBase::GetGlobal() { return m_pGlobal; }

void CQuarvBase::SetName(LPCWSTR name) {
    // wcsncpy writes no terminator when the name has 63 characters or more, so the last element is
    // set separately; a longer name is cut to 63.
    wcsncpy(m_szName, name ? name : L"", PIPE_NAME_SIZE - 1);
    m_szName[PIPE_NAME_SIZE - 1] = 0;
}

// Created on first use and then kept. The event is manual-reset and shared by the connect, read
// and write calls of this endpoint, so each resets it first and only one operation may be under
// way at a time.
HANDLE CQuarvBase::IoEvent() {
    if (!m_hIoEvent) m_hIoEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return m_hIoEvent.Get();
}

// ---------------------------------------------------------------------------------------------
// Server

int CQuarvBase::Start(CWnd* owner, LPCWSTR name, int type, int range) {
    // Must come before the mode changes, because PipeClose does nothing outside client mode.
    if (m_nMode == PIPE_MODE_CLIENT) PipeClose();
    m_nMode = PIPE_MODE_SERVER;
    m_pOwner = owner;
    m_hOwner = owner->GetSafeHwnd();
    SetName(name);
    m_nType = type;
    m_nRange = range;
    m_pGlobal = this;

    // Each peer's Connect sends the type, range and window it finds through m_pGlobal, so those
    // fields have to be set by now.
    MakePeers();

    // A repeated Start renews the fields and the peers but keeps the running thread and the pipe
    // it serves.
    if (m_hThread) return 1;
    if (!CreateServerPipe()) {
        WriteLog(LOG_LEVEL, L"[E] Cannot create the pipe.");
        return 1;
    }
    if (!m_hStop) m_hStop.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // An earlier Stop leaves the event set and m_nStopping at 1; unless both are cleared, the new
    // thread would end at once.
    if (m_hStop) ::ResetEvent(m_hStop.Get());
    InterlockedExchange(&m_nStopping, 0);
    unsigned id = 0;
    uintptr_t thread = m_hStop ? _beginthreadex(nullptr, 0, &ReceiveThreadProc, this, 0, &id) : 0;
    if (!thread) {
        WriteLog(LOG_LEVEL, L"[E] Cannot start the thread for receiving the pipe data.");
        // Without a thread nobody would serve the pipe; closed, it makes clients fail instead of
        // waiting for an answer.
        m_pipe.Close();
        return 1;
    }
    m_hThread.Reset(reinterpret_cast<HANDLE>(thread));
    m_dwThreadID = id;
    return 1;
}

// The pipe is this user's alone, local only, and ours from its first instance: a pipe of that
// name made earlier by another process would take our clients.
bool CQuarvBase::CreateServerPipe() {
    CPipeSecurity security;
    if (!security.IsValid()) return false;
    if (!m_pipe.Create(m_szName, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                       PIPE_BUFFER_SIZE, PIPE_BUFFER_SIZE, NMPWAIT_NOWAIT, security.GetAttributes()))
        return false;
    // Where the system does not refuse a later instance by itself, the instance count shows it.
    DWORD current = 0, maximum = 0;
    if (!m_pipe.GetInstances(&current, &maximum) || current != 1 || maximum != 1) {
        m_pipe.Close();
        return false;
    }
    return true;
}

void CQuarvBase::MakePeers() {
    DeletePeers();
    for (int i = 0; i < PIPE_PEER_SLOTS; ++i) {
        // The table lists slot 6 as PEER_ACTIVEX, so a server of type PEER_ACTIVEX2 needs the
        // second test to find its own slot.
        bool own = kSlots[i].type == m_nType || (i == 6 && (m_nType == PEER_ACTIVEX || m_nType == PEER_ACTIVEX2));
        if (own) {
            m_pPeers[i] = this;
            continue;
        }
        CQuarvBase* peer = new CQuarvBase;
        peer->InitPeer(nullptr, kSlots[i].name, kSlots[i].type, 0);
        // The endpoint is kept even when its program does not answer: it then has a name and a
        // type but no window, and SendPeer and PostPeer do nothing until a later Connect learns
        // one.
        peer->Connect();
        m_pPeers[i] = peer;
    }
}

void CQuarvBase::DeletePeers() {
    for (CQuarvBase*& peer : m_pPeers) {
        // The own slot holds this endpoint itself, which must not be deleted here; the other slots
        // are owned by the table.
        if (peer && peer != this) delete peer;
        peer = nullptr;
    }
}

CQuarvBase* CQuarvBase::GetOuter(int type) {
    if (m_nMode != PIPE_MODE_SERVER) return nullptr;
    int slot = SlotOfType(type);
    if (slot < 0 || !m_pPeers[slot]) return this;
    return m_pPeers[slot];
}

// On a server a second call returns at the mode test, because the first leaves PIPE_MODE_NONE; so
// the destructor may follow an explicit Stop.
void CQuarvBase::Stop() {
    if (m_nMode == PIPE_MODE_CLIENT) {
        PipeClose();
        m_hOwner = nullptr;
        return;
    }
    if (m_nMode != PIPE_MODE_SERVER) return;
    // Posted rather than sent, so that ending this program does not wait for the windows of
    // others. It has to happen while the peer endpoints still exist.
    for (CQuarvBase* peer : m_pPeers)
        if (peer && peer != this) peer->PostPeer(WM_QUARV_COMMAND, MM_PEER + m_nType, MM_END);
    // The thread uses the pipe, the line buffer and the records until it ends, so nothing of them
    // may be closed before this returns.
    JoinReceiveThread();
    m_pipe.Close();
    DeletePeers();
    if (m_pGlobal == this) m_pGlobal = nullptr;
    m_nMode = PIPE_MODE_NONE;
    m_pOwner = nullptr;
    m_hOwner = nullptr;
}

void CQuarvBase::JoinReceiveThread() {
    if (!m_hThread) return;
    // The flag goes before the event: the thread woken by the event reads the flag to tell a stop
    // from a failed read or connect.
    InterlockedExchange(&m_nStopping, 1);
    ::SetEvent(m_hStop.Get());
    // Asked to stop by the handler of a record this thread is waiting on: release the thread,
    // which then ends without touching the record again.
    if (InterlockedCompareExchange(&m_nDelivering, 0, 0) && ::InSendMessage()) ::ReplyMessage(0);
    // The thread may be sending the owner a record: keep taking sent messages while waiting.
    HANDLE thread = m_hThread.Get();
    for (;;) {
        DWORD wait = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (wait == WAIT_OBJECT_0 + 1) {
            // The peek is made for its side effect: it runs the handlers of waiting sent messages,
            // while PM_NOREMOVE leaves the queue as it is. Without it the thread could hang in its
            // SendMessage to this window while this loop waits for the thread, and neither would
            // go on.
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        // The combined wait itself failed; the thread still uses this object, so wait for it
        // plainly rather than go on without it.
        if (wait != WAIT_OBJECT_0) ::WaitForSingleObject(thread, INFINITE);
        break;
    }
    m_hThread.Reset();
    m_dwThreadID = 0;
}

// An exception that left a thread function would end the whole process, so it is caught and
// reported here and only the receiving ends.
unsigned __stdcall CQuarvBase::ReceiveThreadProc(void* self) {
    try {
        static_cast<CQuarvBase*>(self)->PipeReceive();
    } catch (...) {
        frame::ReportCurrentException(L"The pipe receive thread");
    }
    return 0;
}

void CQuarvBase::PipeReceive() {
    WriteLog(LOG_LEVEL, L"[M] Start the thread for receiving the pipe data.");
    HANDLE event = IoEvent();
    if (!event) return;
    while (!m_nStopping) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event;
        ::ResetEvent(event);
        BOOL started = m_pipe.ConnectClient(&overlapped);
        DWORD error = started ? 0 : ::GetLastError();
        if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) {
            // Connected before the wait began; one that has gone again may have left its lines.
            error = 0;
        } else if (!started) {
            // The usual case: no client is there yet, and the wait lasts until one connects or the
            // stop event is set.
            error = FinishOverlappedIo(m_pipe.GetHandle(), overlapped, FALSE, m_hStop.Get(), INFINITE, nullptr);
        }
        // Tested before the error, so that a wait ended by Stop is not logged as a failure.
        if (m_nStopping) break;
        if (error) {
            WriteLog(LOG_LEVEL, L"PipeReceive %d %s", static_cast<int>(error), ErrorText(error).GetString());
            break;
        }
        ULONG client = 0;
        CString why;
        // The text doubles as a flag: when it is filled here, the test below refuses the client
        // without asking IsInstallationProcess about process 0.
        if (!m_pipe.GetClientProcessId(&client)) why = L"its process is unknown: " + ErrorText(::GetLastError());
        if (!why.IsEmpty() || !IsInstallationProcess(client, &why)) {
            WriteLog(LOG_LEVEL, L"[E] CQuarvBase::PipeReceive %s refused a client, %s", m_szName, why.GetString());
            // The pipe has a single instance, so a refused client must be put off it before the
            // next one can connect.
            m_pipe.DisconnectClient();
            continue;
        }
        if (!ServeClient()) break;
    }
}

// Lines of one client until it ends or goes; false when the thread must end.
bool CQuarvBase::ServeClient() {
    // Drops what the client before left behind, such as bytes after its "end" line, so that they
    // cannot begin this client's first line.
    m_line.Clear();
    for (;;) {
        // Lines already in the buffer are handled before anything is read, since one read can
        // bring the end of one line and the start of the next.
        int lineFeed = m_line.FindLineFeed();
        if (lineFeed >= 0) {
            LineResult result = HandleLine(lineFeed);
            if (result == LINE_END_THREAD) return false;
            if (result == LINE_DISCONNECT) return true;
            continue;
        }
        // The buffer is full and holds no line feed, so no further read could complete the line.
        if (m_line.IsFull()) {
            WriteLog(LOG_LEVEL, L"[E] CQuarvBase::PipeReceive %s a line longer than %d bytes, client disconnected.",
                     m_szName, PIPE_LINE_SIZE);
            m_pipe.DisconnectClient();
            return true;
        }
        DWORD read = 0;
        // Asks for at most 16 bytes, so a 40-byte line takes at least three rounds. There is no
        // time limit: a silent client keeps the pipe until it goes or the thread is stopped.
        DWORD error = ReadSome(m_line.Space(), static_cast<DWORD>(m_line.Room(PIPE_CHUNK_SIZE)), &read, m_hStop.Get(),
                               INFINITE);
        if (m_nStopping) return false;
        if (error || read == 0) {
            // The client has gone; a partial line is dropped with it.
            m_pipe.DisconnectClient();
            return true;
        }
        m_line.Commit(read);
    }
}

// Takes one line out of the buffer, answers or delivers it, and tells ServeClient whether to go
// on, to take the next client or to end the thread.
CQuarvBase::LineResult CQuarvBase::HandleLine(int lineFeed) {
    TakeLine(lineFeed);
    if (m_nMode != PIPE_MODE_SERVER || m_nStopping) return LINE_END_THREAD;
    // Answered on this thread without the owner window, so another program's Connect gets its
    // reply even while the UI thread here is busy, for instance in a Connect of its own.
    if (m_receive.IsCommand("pipe") && m_receive.IsSubCommand("check")) {
        if (m_receive.Check("status", L"next")) {
            FillCheck(m_send, L"next");
            m_send.Build();
            WriteAll(m_send.GetText(), static_cast<DWORD>(std::max(m_send.GetLength(), 0)), m_hStop.Get(),
                     PIPE_IO_TIMEOUT);
        }
    } else if (m_hOwner) {
        // Marks the time in which this thread is blocked in the owner's handler; JoinReceiveThread
        // reads it to decide whether to release the thread with ReplyMessage. The call is
        // synchronous, so m_receive does not change while the handler reads it.
        InterlockedExchange(&m_nDelivering, 1);
        ::SendMessageW(m_hOwner, WM_QUARV_PIPE, MM_RECEIVE, reinterpret_cast<LPARAM>(&m_receive));
        InterlockedExchange(&m_nDelivering, 0);
        if (m_nStopping) return LINE_END_THREAD;
    }
    m_wait.Notify();
    // The pause is a wait on the stop event, so Stop cuts it short instead of waiting it out.
    if (::WaitForSingleObject(m_hStop.Get(), PIPE_RECORD_PAUSE) == WAIT_OBJECT_0) return LINE_END_THREAD;
    // Holds for check records too: the "end" with which Connect closes is neither answered nor
    // delivered, but frees the pipe for the next client.
    if (m_receive.Check("status", L"end")) {
        if (!m_pipe.DisconnectClient()) return LINE_END_THREAD;
        return LINE_DISCONNECT;
    }
    return LINE_NEXT;
}

// ---------------------------------------------------------------------------------------------
// Lines

void CQuarvBase::TakeLine(int lineFeed) {
    m_receive.Reset();
    m_receive.Parse(m_line.Data(), lineFeed);
    // The record's own log text: values of secrets, nested copies of them included, are masked.
    WriteLog(LOG_LEVEL, L"Pipe[R] %s", m_receive.GetLogText().GetString());
    // Comes last, because Parse reads the line from this buffer. The next TakeLine overwrites
    // m_receive, so a caller must have taken its values by then.
    m_line.Consume(lineFeed);
}

// Makes a single overlapped read, which may bring fewer bytes than asked for, so callers loop
// until they have a line. The count comes from FinishOverlappedIo, as the read may still be
// pending when Read returns.
DWORD CQuarvBase::ReadSome(char* buffer, DWORD count, DWORD* read, HANDLE stop, DWORD timeout) {
    HANDLE event = IoEvent();
    if (!event) return ERROR_NOT_ENOUGH_MEMORY;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ::ResetEvent(event);
    BOOL started = m_pipe.Read(buffer, count, nullptr, &overlapped);
    return FinishOverlappedIo(m_pipe.GetHandle(), overlapped, started, stop, timeout, read);
}

DWORD CQuarvBase::WriteAll(const char* bytes, DWORD count, HANDLE stop, DWORD timeout) {
    HANDLE event = IoEvent();
    if (!event) return ERROR_NOT_ENOUGH_MEMORY;
    DWORD start = ::GetTickCount();
    DWORD done = 0;
    while (done < count) {
        // The time-out covers the whole buffer, not each part: of 5000 ms, a first part that took
        // 3000 leaves 2000 for the rest.
        DWORD left = Remaining(start, timeout);
        if (left == 0) return WAIT_TIMEOUT;
        OVERLAPPED overlapped{};
        overlapped.hEvent = event;
        ::ResetEvent(event);
        DWORD written = 0;
        BOOL started = m_pipe.Write(bytes + done, count - done, nullptr, &overlapped);
        DWORD error = FinishOverlappedIo(m_pipe.GetHandle(), overlapped, started, stop, left, &written);
        if (error) return error;
        // A write that moves nothing would otherwise repeat until the time-out, or forever with
        // INFINITE.
        if (written == 0) return ERROR_NO_DATA;
        done += written;
    }
    return 0;
}

void CQuarvBase::FillCheck(CQuarvParse& record, const wchar_t* status) const {
    record.SetCommand("pipe");
    record.SetSubCommand("check");
    record.SetString("status", status);
    // Window handles have 32 significant bits on 64-bit Windows too, so the handle survives as an
    // int; Connect turns it back with LongToHandle.
    record.SetInt("owner", HandleToLong(m_hOwner));
    record.SetInt("type", m_nType);
    record.SetInt("range", m_nRange);
}

// ---------------------------------------------------------------------------------------------
// Client

int CQuarvBase::InitPeer(CWnd* owner, LPCWSTR name, int type, int range) {
    // A server refuses, because its receive thread may be using the name, type and pipe that would
    // change here.
    if (m_nMode == PIPE_MODE_SERVER) return 0;
    if (m_nMode == PIPE_MODE_CLIENT) PipeClose();
    m_nMode = PIPE_MODE_CLIENT;
    m_wait.Reset(0);
    m_pOwner = nullptr;
    m_hOwner = owner->GetSafeHwnd();
    m_nType = type;
    m_nRange = range;
    SetName(name);
    return 1;
}

CQuarvBase* CQuarvBase::Connect(int type, LPCWSTR name) {
    if (m_nMode == PIPE_MODE_SERVER) {
        if (type == m_nType) return this;
        CQuarvBase* peer = new CQuarvBase;
        peer->InitPeer(nullptr, name, type, 0);
        return peer->Connect();
    }
    InitPeer(nullptr, name, type, 0);
    return Connect();
}

CQuarvBase* CQuarvBase::Connect() {
    if (m_nMode == PIPE_MODE_SERVER) return this;
    // Closes an open connection and forgets window and range before trying, so a peer that has
    // ended is not taken for running. Name and type stay.
    InitPeer(nullptr, m_szName, m_nType, 0);
    if (!PipeOpen()) return this;

    CQuarvBase* server = m_pGlobal;
    m_send.SetCommand("pipe");
    m_send.SetSubCommand("check");
    m_send.SetString("status", L"next");
    m_send.SetString("option", L"server");
    m_send.SetInt("type", server ? server->m_nType : 0);
    m_send.SetInt("range", server ? server->m_nRange : 0);
    m_send.SetInt("owner", server ? HandleToLong(server->m_hOwner) : 0);
    bool answered = PipeWrite(&m_send) && PipeRead() == 0 && m_receive.IsCommand("pipe") &&
                    m_receive.IsSubCommand("check");
    // A failed PipeWrite has already closed the pipe. If only the answer is missing, the "end"
    // record still goes out, so that the server can turn to its next client.
    if (m_pipe.IsOpen()) {
        m_send.SetCommand("pipe");
        m_send.SetSubCommand("check");
        m_send.SetString("status", L"end");
        PipeWrite(&m_send);
    }
    PipeClose();
    // Without an answer the endpoint keeps what it was made with.
    if (answered) {
        m_nType = m_receive.GetInt("type");
        m_nRange = m_receive.GetInt("range");
        m_hOwner = static_cast<HWND>(LongToHandle(m_receive.GetInt("owner")));
    }
    return this;
}

int CQuarvBase::PipeOpen(LPCWSTR name) {
    if (m_nMode != PIPE_MODE_CLIENT) return 0;
    PipeClose();
    CString peer = (name && *name) ? CString(name) : CString(m_szName);
    CString own = m_pGlobal ? CString(m_pGlobal->m_szName) : CString();
    // One clock for all rounds: waiting and repeated opens share the same 1000 ms.
    DWORD start = ::GetTickCount();
    for (;;) {
        DWORD left = Remaining(start, PIPE_OPEN_TIMEOUT);
        // Passes 1 rather than 0 when the time is up, since WaitNamedPipe takes 0 as the server's
        // default time-out and not as no wait.
        if (!CNamedPipe::ServerAvailable(L".", peer, left ? left : 1)) {
            DWORD error = ::GetLastError();
            WriteLog(LOG_LEVEL, L"CQuarvBase::PipeOpen::ServerAvailable %s [%s] %s", own.GetString(), peer.GetString(),
                     ErrorText(error).GetString());
            return 0;
        }
        // Identification only: the server may learn who we are, never act as us.
        if (m_pipe.Open(L".", peer, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION))
            break;
        DWORD error = ::GetLastError();
        // Another client can take the only instance between the wait and the open; that alone is
        // tried again, while time is left.
        if (error != ERROR_PIPE_BUSY || Remaining(start, PIPE_OPEN_TIMEOUT) == 0) {
            WriteLog(LOG_LEVEL, L"CQuarvBase::PipeOpen::Open %s [%s] %s", own.GetString(), peer.GetString(),
                     ErrorText(error).GetString());
            return 0;
        }
    }
    ULONG server = 0;
    CString why;
    if (!m_pipe.GetServerProcessId(&server)) why = L"its process is unknown: " + ErrorText(::GetLastError());
    // A pipe's name does not tell who made it, so the server's process is checked before a caller
    // can write its first byte.
    if (!why.IsEmpty() || !IsInstallationProcess(server, &why)) {
        WriteLog(LOG_LEVEL, L"[E] CQuarvBase::PipeOpen %s refused the server of [%s], %s", own.GetString(),
                 peer.GetString(), why.GetString());
        m_pipe.Close();
        return 0;
    }
    m_line.Clear();
    return 1;
}

int CQuarvBase::PipeWrite(CQuarvParse* record) {
    if (m_nMode != PIPE_MODE_CLIENT || !record || !m_pipe.IsOpen()) return 0;
    record->Build();
    int length = record->GetLength();
    if (length <= 0) return 0;
    DWORD error = WriteAll(record->GetText(), static_cast<DWORD>(length), nullptr, PIPE_IO_TIMEOUT);
    if (error) {
        WriteLog(LOG_LEVEL, L"[E] CQuarvBase::PipeWrite [%s] %d %s", m_szName, static_cast<int>(error),
                 ErrorText(error).GetString());
        PipeClose();
        return 0;
    }
    WriteLog(LOG_LEVEL, L"Pipe[W] %s", record->GetLogText().GetString());
    return 1;
}

int CQuarvBase::PipeRead() {
    if (m_nMode != PIPE_MODE_CLIENT || !m_pipe.IsOpen()) return -1;
    DWORD start = ::GetTickCount();
    for (;;) {
        // A line left from an earlier read is returned without touching the pipe. Otherwise the
        // 5000 ms count for the whole line, not for each chunk.
        int lineFeed = m_line.FindLineFeed();
        if (lineFeed >= 0) {
            TakeLine(lineFeed);
            return 0;
        }
        if (m_line.IsFull()) {
            m_line.Clear();
            return -1;
        }
        DWORD left = Remaining(start, PIPE_IO_TIMEOUT);
        if (left == 0) return -1;
        DWORD read = 0;
        if (ReadSome(m_line.Space(), static_cast<DWORD>(m_line.Room(PIPE_CHUNK_SIZE)), &read, nullptr, left) != 0 ||
            read == 0)
            return -1;
        m_line.Commit(read);
    }
}

int CQuarvBase::PipeClose() {
    if (m_nMode != PIPE_MODE_CLIENT) return 0;
    m_pipe.Close();
    m_line.Clear();
    return 1;
}

int CQuarvBase::IsRunning() {
    if (m_nMode == PIPE_MODE_SERVER) return m_pGlobal != nullptr;
    if (m_nMode != PIPE_MODE_CLIENT) return 0;
    // A full exchange over the pipe on the calling thread, which with a peer that hangs can take
    // about 16 seconds: 1 to open and up to 5 each for the write, the read and the "end" record.
    // It also closes a connection opened earlier.
    Connect();
    return m_hOwner && ::IsWindow(m_hOwner);
}

// A 0 can mean no window, a time-out or the window's own answer. The window belongs to another
// process, so a pointer in a private message would mean nothing there; pass plain values.
LRESULT CQuarvBase::SendPeer(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_nMode != PIPE_MODE_CLIENT || !m_hOwner || !::IsWindow(m_hOwner)) return 0;
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(m_hOwner, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, PIPE_SEND_TIMEOUT,
                               &result))
        return 0;
    return static_cast<LRESULT>(result);
}

BOOL CQuarvBase::PostPeer(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_nMode != PIPE_MODE_CLIENT || !m_hOwner || !::IsWindow(m_hOwner)) return FALSE;
    return ::PostMessageW(m_hOwner, message, wParam, lParam);
}

CQuarvBase* CQuarvBase::ActivateOuter() {
    if (m_nMode != PIPE_MODE_CLIENT) return nullptr;
    if (IsRunning()) {
        WriteLog(LOG_LEVEL, L"%s starts [%d] %s", m_pGlobal ? m_pGlobal->m_szName : L"", m_nType, m_szName);
        SendPeer(WM_QUARV_COMMAND, MM_SHOW, 0);
        return this;
    }
    // The failed connect inside IsRunning has kept type and name, which say what to start.
    return CQuarvOuter::StartOuter(this, m_nType, m_szName);
}

CQuarvBase* CQuarvBase::StartOuter(int type, LPCWSTR name) { return CQuarvOuter::StartOuter(this, type, name); }

int CQuarvBase::SendSocketData(CQuarvSocket* socket, CQuarvParse* login) {
    if (m_nMode != PIPE_MODE_CLIENT) return 0;
    if (!PipeOpen()) return 0;
    CQuarvBase* server = m_pGlobal;
    // Stays 1 when nobody is logged in: then only the "end" record goes out, and that counts as
    // success.
    int ok = 1;
    if (socket && socket->IsLogin() && login) {
        login->Build();
        // Who is handed over, not the login record itself.
        WriteLog(LOG_LEVEL, L"CQuarvBase::SendSocketData.IsLogin 02 %s@%s", login->GetString("id").GetString(),
                 login->GetString("domain").GetString());
        m_send.SetCommand("pipe");
        m_send.SetSubCommand("make");
        m_send.SetString("status", L"next");
        m_send.SetString("option", L"user");
        m_send.SetInt("owner", server ? HandleToLong(server->m_hOwner) : 0);
        m_send.SetInt("type", server ? server->m_nType : 0);
        m_send.SetInt("range", server ? server->m_nRange : 0);
        m_send.SetInfo(login);
        ok = PipeWrite(&m_send);
    }
    m_send.SetCommand("pipe");
    m_send.SetSubCommand("make");
    m_send.SetString("status", L"end");
    // After a failed first write the pipe is closed, so this gives 0 as well. When it arrives, the
    // server disconnects and can take its next client.
    if (!PipeWrite(&m_send)) ok = 0;
    PipeClose();
    return ok;
}
