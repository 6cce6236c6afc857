#pragma once
// A program's link over named pipes. Each program that takes part runs one pipe server named after
// its main window's class ("\\.\PIPE\" + class) and keeps one client endpoint for every other kind
// of program, its peers; records travel as CQuarvParse lines, one line per record.
//
// The same class is the process's server endpoint (pipe server, receive thread, peer table) and a
// client endpoint for one peer. A client writes its records with "status" "next", then one with
// "status" "end", and closes: the server serves one client at a time.
//
// Threads: Start, Stop, the client operations and the destructor run on the owner window's (UI)
// thread. The receive thread hands every record synchronously to the owner window as
// WM_QUARV_PIPE (wParam MM_RECEIVE, lParam the server's receive record, valid during the call).
// Both ends check that the other end is one of this installation's programs, run by this user,
// before any record goes or comes.
#include "frame/Wnd.h"
#include "frame/UniqueHandle.h"
#include "common/CommandCodes.h"
#include "common/LineBuffer.h"
#include "common/NamedPipe.h"
#include "common/QuarvParse.h"
#include "common/QuarvWait.h"

class CQuarvSocket;

// Peer types: the numbers by which the programs know each other.
#define PEER_EXEC 1       // lumbrel
#define PEER_UPDATE 2     // qvupdate
#define PEER_SMALL 3      // qvsmall
#define PEER_ACTIVEX 4    // activeLumbrel
#define PEER_CONTROL 11   // qvcontrol in the desktop program
#define PEER_EXPLORER 14  // registered by none of the programs
#define PEER_CONTROLX 15  // qvcontrol embedded in a web page (application type 4)
#define PEER_ACTIVEX2 16  // activeLumbrel, and qvcontrol embedded with application type 16

// Window classes of the programs' main windows, which also name their pipes.
#define CLASS_LUMBREL_EXEC L"ClassNameLumbrelExec"
#define CLASS_LUMBREL_SMALL L"ClassNameLumbrelSmall"
#define CLASS_LUMBREL_UPDATE L"ClassNameLumbrelUpdate"
#define CLASS_LUMBREL_CONTROL L"ClassNameLumbrelControl"
#define CLASS_LUMBREL_CONTROLX L"ClassNameLumbrelControlX"
#define CLASS_LUMBREL_ACTIVEX L"ClassNameLumbrelActiveX"
#define CLASS_LUMBREL_EXPLORER L"ClassNameLumbrelExplorer"

#define PIPE_MODE_SERVER 1
#define PIPE_MODE_CLIENT 2
#define PIPE_MODE_NONE 999

#define PIPE_PEER_SLOTS 7
#define PIPE_NAME_SIZE 64      // a class name of at most 63 characters
#define PIPE_LINE_SIZE 8192    // one line with its line feed
#define PIPE_CHUNK_SIZE 16     // bytes a read asks for
#define PIPE_BUFFER_SIZE 4096  // the server pipe's buffers, each way
#define PIPE_OPEN_TIMEOUT 1000 // PipeOpen's wait for a busy pipe
#define PIPE_IO_TIMEOUT 5000   // a client's read or write of one line
#define PIPE_SEND_TIMEOUT 10000  // SendPeer's wait for a peer window that does not answer
#define PIPE_RECORD_PAUSE 50   // the receive thread's pause after each record

class CQuarvBase : public CObject {
public:
    CQuarvBase();
    // Server: tells every known peer window that this program ends, stops the receive thread and
    // clears the process's server endpoint. Client: closes its connection and forgets the window.
    ~CQuarvBase() override;

    // --- Server endpoint ---
    // Makes this endpoint the process's server: connects a client endpoint to every peer, then
    // creates the pipe and starts the receive thread. A pipe that cannot be created (or that
    // another process made first) is logged; the program then goes on without receiving. 1.
    int Start(CWnd* owner, LPCWSTR name, int type, int range);
    // The teardown of the destructor, for an owner that ends before its members do (OnDestroy).
    // Never call it from a handler that closes on a record: post the close instead.
    void Stop();
    static CQuarvBase* GetGlobal();
    // Server only (none otherwise): the peer endpoint of the type; the server itself for any
    // type without a slot (its own type among them).
    CQuarvBase* GetOuter(int type);

    // --- Client endpoint ---
    int InitPeer(CWnd* owner, LPCWSTR name, int type, int range);
    // Introduces this program to the peer and learns the peer's window, type and range. Called on
    // the server with another type it returns a new client endpoint that the caller owns; with the
    // server's own type it returns the server.
    CQuarvBase* Connect();
    CQuarvBase* Connect(int type, LPCWSTR name);
    // 1 when the peer's pipe (the endpoint's own when name is none) is open and its server is one
    // of this installation's programs; 0 otherwise, logged.
    int PipeOpen(LPCWSTR name = nullptr);
    // Builds the record and writes its line; 1, or 0 when it could not be written in time (the
    // connection is then closed, so that the peer drops the partial line).
    int PipeWrite(CQuarvParse* record);
    // The next line into the receive record: 0, or -1 when none came before the time-out.
    int PipeRead();
    int PipeClose();
    // Client: connects again, then nonzero when the peer's window exists. Server: nonzero when
    // the process has a server endpoint.
    int IsRunning();
    // To the peer window when it is known and still exists; else nothing (0).
    LRESULT SendPeer(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostPeer(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return SendPeer(message, wParam, lParam); }
    // Client only: MM_SHOW to the running peer, else CQuarvOuter::StartOuter for it.
    CQuarvBase* ActivateOuter();
    CQuarvBase* StartOuter(int type, LPCWSTR name);
    // Client only: hands the logged-in user to the peer ("pipe"/"make" with the login record
    // nested as "info", only while the socket is logged in), then "status" "end". 1 when the
    // records were written, 0 when the peer's pipe could not be opened or written.
    int SendSocketData(CQuarvSocket* socket, CQuarvParse* login);

    int GetMode() const { return m_nMode; }
    int GetType() const { return m_nType; }
    int GetRange() const { return m_nRange; }
    LPCWSTR GetName() const { return m_szName; }
    // Server: the own main window; client: the peer's main window once known.
    HWND GetOwnerWindow() const { return m_hOwner; }
    CQuarvParse& GetReceiveRecord() { return m_receive; }
    CQuarvWait& GetWait() { return m_wait; }
    BOOL IsReceiving() const { return m_hThread ? TRUE : FALSE; }

private:
    friend class CQuarvOuter;
    enum LineResult { LINE_NEXT, LINE_DISCONNECT, LINE_END_THREAD };

    CQuarvBase(const CQuarvBase&) = delete;
    CQuarvBase& operator=(const CQuarvBase&) = delete;

    static unsigned __stdcall ReceiveThreadProc(void* self);
    void PipeReceive();
    bool ServeClient();
    LineResult HandleLine(int length);
    bool CreateServerPipe();
    void MakePeers();
    void DeletePeers();
    void JoinReceiveThread();
    void SetName(LPCWSTR name);
    HANDLE IoEvent();
    // One read of at most count bytes, or a write of all of them, bounded by the stop event and
    // the time-out; 0 or the error.
    DWORD ReadSome(char* buffer, DWORD count, DWORD* read, HANDLE stop, DWORD timeout);
    DWORD WriteAll(const char* bytes, DWORD count, HANDLE stop, DWORD timeout);
    // The line that ends at lineFeed into the receive record; the bytes after it stay.
    void TakeLine(int lineFeed);
    void FillCheck(CQuarvParse& record, const wchar_t* status) const;

    CNamedPipe m_pipe;
    CQuarvParse m_receive;
    CQuarvParse m_send;
    wchar_t m_szName[PIPE_NAME_SIZE];
    DWORD m_dwThreadID;
    CKernelHandle m_hThread;
    CQuarvWait m_wait;
    CWnd* m_pOwner;  // the server's own window object; none for a client
    HWND m_hOwner;
    int m_nMode;
    int m_nType;
    int m_nRange;
    CLineBuffer m_line;
    CQuarvBase* m_pPeers[PIPE_PEER_SLOTS];

    CKernelHandle m_hStop;     // set when the receive thread must end
    CKernelHandle m_hIoEvent;  // the overlapped calls of the one thread that uses this endpoint's pipe
    volatile LONG m_nStopping;
    volatile LONG m_nDelivering;  // the receive thread waits in SendMessage to the owner

    static CQuarvBase* m_pGlobal;
};
