#include <winsock2.h>
#include "common/QuarvFileTransfer.h"
#include "common/Log.h"
#include "common/QuarvSocketManager.h"
#include "common/TextUtil.h"
#include <mmsystem.h>
#include <process.h>
#include <new>

namespace {

const UINT kLogLevel = 0x4200;
const DWORD kPausePoll = 500;   // a paused upload looks at its queue this often
const DWORD kQueueLook = 10;    // a running worker looks at its queue at least this often (ms)
const DWORD kFlushAge = 100;    // received bytes reach the disk and the counts within this (ms)
const UINT kBlockSize = 1024 * 1024;  // a download's gathered write, an upload's read-ahead

// A worker's block of the file: as large as the rest of the file needs, at most kBlockSize; the
// item's own frame buffer when the system has no memory to give.
class CBlock {
public:
    CBlock(LONGLONG rest, BYTE* fallback, UINT fallbackSize) {
        ULONGLONG want = rest > 0 ? static_cast<ULONGLONG>(rest) : 0;
        if (want < QV_FILE_PIECE) want = QV_FILE_PIECE;
        if (want > kBlockSize) want = kBlockSize;
        m_owned.reset(new (std::nothrow) char[static_cast<size_t>(want)]);
        m_data = m_owned ? m_owned.get() : reinterpret_cast<char*>(fallback);
        m_size = m_owned ? static_cast<UINT>(want) : fallbackSize;
    }
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;
    char* Data() const { return m_data; }
    UINT Size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_owned;
    char* m_data;
    UINT m_size;
};

// The multimedia timer's resolution at 1 ms while an upload runs, so that its pause between
// frames is about 1 ms and not a whole scheduler tick.
class TimerResolution {
public:
    TimerResolution() : m_set(timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~TimerResolution() {
        if (m_set) timeEndPeriod(1);
    }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

private:
    bool m_set;
};

HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

}

CQuarvFileTransfer::CQuarvFileTransfer(CWnd* owner)
    : m_pOwner(owner), m_hOwner(nullptr), m_nWorkerId(0), m_nReaderId(0), m_hReady(NewEvent()), m_hStop(NewEvent()),
      m_nStop(0), m_pTotal(nullptr), m_nPaused(0) {}

CQuarvFileTransfer::CQuarvFileTransfer(CWnd* owner, int index, const CQuarvParse* record)
    : CQuarvFile(index, record), m_pOwner(owner), m_hOwner(nullptr), m_nWorkerId(0), m_nReaderId(0),
      m_hReady(NewEvent()), m_hStop(NewEvent()), m_nStop(0), m_pTotal(nullptr), m_nPaused(0) {}

CQuarvFileTransfer::CQuarvFileTransfer(CWnd* owner, int index, LPCWSTR path, LPCWSTR name, LPCWSTR type,
                                       LPCWSTR status, LPCWSTR subCommand, LONGLONG size, LPCWSTR target,
                                       LPCWSTR spath, LPCWSTR sid, int seconds, int num, DWORD flag)
    : CQuarvFile(index, path, name, type, status, subCommand, size, target, spath, sid, seconds, num, flag),
      m_pOwner(owner), m_hOwner(nullptr), m_nWorkerId(0), m_nReaderId(0), m_hReady(NewEvent()),
      m_hStop(NewEvent()), m_nStop(0), m_pTotal(nullptr), m_nPaused(0) {}

CQuarvFileTransfer::~CQuarvFileTransfer() { Join(); }

BOOL CQuarvFileTransfer::IsWorking() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nWorkerId), 0, 0) != 0 ? TRUE : FALSE;
}

HANDLE CQuarvFileTransfer::BeginThread(unsigned(__stdcall* proc)(void*), unsigned* id) {
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, proc, this, 0, id));
}

int CQuarvFileTransfer::Start(int sequence, CQuarvFile* total, int extra) {
    // A worker of an earlier start has posted its result by now; it is let go here.
    Join();
    m_nSequence = sequence;
    m_pTotal = total;
    m_pResult.reset(new CQuarvParse());
    m_hOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    SetPaused(false);
    InterlockedExchange(&m_nStop, 0);
    if (m_hStop) ResetEvent(m_hStop.Get());
    if (m_hReady) ResetEvent(m_hReady.Get());

    unsigned(__stdcall* proc)(void*) = nullptr;
    if (m_nFlags & ITEM_DOWNLOAD) proc = &DownloadProc;
    else if (m_nFlags & ITEM_UPLOAD) proc = &UploadProc;
    if (proc) {
        if (proc == &UploadProc) m_hReader.Reset(BeginThread(&ReaderProc, &m_nReaderId));
        unsigned id = 0;
        HANDLE worker = (m_hReady && m_hStop) ? BeginThread(proc, &id) : nullptr;
        if (!worker) {
            DWORD error = GetLastError();
            WriteLog(kLogLevel, L"[E] The transfer worker of %s cannot be started, %s", m_szName,
                     GetErrorText(error).GetString());
            // The owner waits for a result: it gets one.
            PostResult(OUTCOME_ERROR);
            CQuarvFile::Start(sequence, total, extra);
            return SOCK_ERROR_THREAD;
        }
        m_hWorker.Reset(worker);
        // Once the worker's queue exists, steering messages reach it.
        HANDLE waits[2] = {m_hReady.Get(), worker};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    CQuarvFile::Start(sequence, total, extra);
    return 0;
}

long CQuarvFileTransfer::SendMessage(UINT message, WPARAM code, LPARAM lParam) {
    DWORD id = static_cast<DWORD>(InterlockedCompareExchange(&m_nWorkerId, 0, 0));
    if (!id || message != WM_QUARV_COMMAND) return 0;
    if ((code == MM_PAUSE || code == MM_RESUME) && (m_nFlags & ITEM_DOWNLOAD)) {
        // The server holds the frames back; the worker only has to wait without giving up.
        SetPaused(code == MM_PAUSE);
        m_request.Reset();
        m_request.SetCommand("download");
        m_request.SetString("status", code == MM_PAUSE ? L"pause" : L"resume");
        m_request.SetInt("num", m_nSequence);
        m_request.Build();
        if (m_hOwner) ::PostMessageW(m_hOwner, WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(&m_request));
        return 0;
    }
    PostThreadMessageW(id, WM_QUARV_COMMAND, code, lParam);
    InterlockedExchange(&m_nPosted, 1);  // the worker looks at its queue on its next piece
    if (code == MM_CANCEL && m_hWorker && id != GetCurrentThreadId()) WaitForSingleObject(m_hWorker.Get(), 1000);
    return 0;
}

void CQuarvFileTransfer::Join() {
    if (m_hWorker) {
        if (WaitForSingleObject(m_hWorker.Get(), 0) == WAIT_TIMEOUT) {
            InterlockedExchange(&m_nStop, 1);
            if (m_hStop) SetEvent(m_hStop.Get());
            if (IsWorking()) {
                // Stopped in the middle of its file, the worker leaves the channel out of step
                // anyway; dropping it now also ends a receive or send that is blocked on it.
                WriteLog(kLogLevel, L"[M] The transfer worker of %s is stopped.", m_szName);
                GetSocketManager()->Drop();
            }
            WaitForSingleObject(m_hWorker.Get(), INFINITE);
        }
        m_hWorker.Reset();
    }
    if (m_hReader) {
        WaitForSingleObject(m_hReader.Get(), INFINITE);
        m_hReader.Reset();
    }
    InterlockedExchange(&m_nWorkerId, 0);
}

void CQuarvFileTransfer::Close() {
    Join();
    CQuarvFile::Close();
}

void CQuarvFileTransfer::SetPaused(bool paused) {
    ChangeFlags(~ITEM_PAUSED, paused ? ITEM_PAUSED : 0);
    InterlockedExchange(&m_nPaused, paused ? 1 : 0);
}

void CQuarvFileTransfer::Count(UINT bytes) {
    AddDone(bytes);
    if (m_pTotal) m_pTotal->AddDone(bytes);
}

bool CQuarvFileTransfer::TakeMessages(bool upload, bool* cancelled) {
    *cancelled = false;
    if (m_nStop) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUARV_COMMAND) continue;
        if (msg.wParam == MM_CANCEL) {
            *cancelled = true;
            return false;
        }
        if (upload && msg.wParam == MM_PAUSE) SetPaused(true);
        else if (upload && msg.wParam == MM_RESUME) SetPaused(false);
    }
    return true;
}

bool CQuarvFileTransfer::Steer(bool upload, bool* cancelled, DWORD* lastLook) {
    *cancelled = false;
    if (m_nStop) return false;
    // A look at the queue is a call into the system: made when something was posted, and now
    // and then for messages that came some other way.
    DWORD now = timeGetTime();
    if (!(m_nPosted && InterlockedExchange(&m_nPosted, 0)) && now - *lastLook < kQueueLook) return true;
    *lastLook = now;
    return TakeMessages(upload, cancelled);
}

// ---- Workers --------------------------------------------------------------------------------

unsigned __stdcall CQuarvFileTransfer::ReaderProc(void*) { return 0; }

unsigned __stdcall CQuarvFileTransfer::UploadProc(void* self) {
    return static_cast<CQuarvFileTransfer*>(self)->RunWorker(&CQuarvFileTransfer::RunUpload);
}

unsigned __stdcall CQuarvFileTransfer::DownloadProc(void* self) {
    return static_cast<CQuarvFileTransfer*>(self)->RunWorker(&CQuarvFileTransfer::RunDownload);
}

unsigned CQuarvFileTransfer::RunWorker(Outcome (CQuarvFileTransfer::*run)(CQuarvSocket*)) {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue for the steering messages
    InterlockedExchange(&m_nWorkerId, static_cast<LONG>(GetCurrentThreadId()));
    SetEvent(m_hReady.Get());
    Outcome outcome = OUTCOME_ERROR;
    try {
        outcome = (this->*run)(GetSocketManager()->GetSocket());
    } catch (...) {
        outcome = OUTCOME_ERROR;
    }
    Finish(outcome);
    return 0;
}

void CQuarvFileTransfer::Finish(Outcome outcome) {
    try {
        if (m_nStop) {
            // The item is going: nobody is left to take a result.
            InterlockedExchange(&m_nWorkerId, 0);
            return;
        }
        PostResult(outcome);
    } catch (...) {
        InterlockedExchange(&m_nWorkerId, 0);
    }
}

void CQuarvFileTransfer::PostResult(Outcome outcome) {
    const bool download = (m_nFlags & ITEM_DOWNLOAD) != 0;
    if (!m_pResult) m_pResult.reset(new CQuarvParse());
    CQuarvParse* result = m_pResult.get();
    result->Reset();
    result->SetCommand(download ? "download" : "upload");
    result->SetString("status", outcome == OUTCOME_ERROR ? L"error" : L"end");
    result->SetInt("size", 0);
    result->SetString("name", m_szName);
    result->Build();
    // From here the record is the owner's to read.
    InterlockedExchange(&m_nWorkerId, 0);
    if (!m_hOwner || !::PostMessageW(m_hOwner, WM_QUARV_COMMAND, download ? MM_DOWNLOAD : MM_UPLOAD,
                                     reinterpret_cast<LPARAM>(result))) {
        DWORD error = GetLastError();
        WriteLog(kLogLevel, L"[E] The result of %s cannot reach its owner, %s", m_szName,
                 GetErrorText(error).GetString());
    }
}

CQuarvFileTransfer::Outcome CQuarvFileTransfer::SendEndFrame(CQuarvSocket* socket) {
    int result = socket->Send(m_buffer, 0);
    if (result >= 0) return OUTCOME_END;
    WriteLog(kLogLevel, L"[E] Upload %s: the end frame failed, %d.", m_szName, result);
    GetSocketManager()->Drop();
    return OUTCOME_ERROR;
}

CQuarvFileTransfer::Outcome CQuarvFileTransfer::RunUpload(CQuarvSocket* socket) {
    WriteLog(kLogLevel, L"Upload Sequence %d.", m_nSequence);
    TimerResolution resolution;
    // The file is read ahead a block at a time and each frame is sent from memory.
    CBlock block(m_nSize - GetDone(), m_buffer, QV_FILE_PIECE);
    UINT have = 0, at = 0;  // bytes of the block, and where the next frame starts
    DWORD lastLook = timeGetTime();
    for (;;) {
        bool cancelled = false;
        if (!Steer(true, &cancelled, &lastLook)) {
            if (!cancelled) {
                // The item goes before its file is done: no end frame may claim the file whole.
                GetSocketManager()->Drop();
                return OUTCOME_ERROR;
            }
            return SendEndFrame(socket);
        }
        if (IsPaused()) {
            HANDLE stop = m_hStop.Get();
            MsgWaitForMultipleObjects(1, &stop, FALSE, kPausePoll, QS_POSTMESSAGE);
            continue;
        }
        if (at == have) {
            at = 0;
            have = ReadInto(block.Data(), block.Size());
            if (have == 0) {
                if (IsIoError()) {
                    // Not the end of the file: the server must not take the part it has as the
                    // whole, so the file ends without its end frame and the channel goes with it.
                    WriteLog(kLogLevel, L"[E] Upload %s: the local file cannot be read, %s", m_szName,
                             GetErrorText(GetIoError()).GetString());
                    GetSocketManager()->Drop();
                    return OUTCOME_ERROR;
                }
                return SendEndFrame(socket);
            }
        }
        UINT n = have - at < QV_FILE_PIECE ? have - at : QV_FILE_PIECE;
        int result = socket->Send(block.Data() + at, static_cast<int>(n));
        if (result < 0) {
            WriteLog(kLogLevel, L"[E] Upload %s: a frame failed, %d.", m_szName, result);
            GetSocketManager()->Drop();
            return OUTCOME_ERROR;
        }
        at += n;
        Count(n);
        Sleep(1);
    }
}

// Frames are gathered into large writes. What is held is written and counted before anything is
// reported and at least every kFlushAge, so the done count never runs ahead of the file on disk
// and a stop anywhere resumes from it.
CQuarvFileTransfer::Outcome CQuarvFileTransfer::RunDownload(CQuarvSocket* socket) {
    CBlock block(m_nSize - GetDone(), m_buffer, QV_FILE_PIECE);
    char* const data = block.Data();
    UINT held = 0;
    DWORD heldSince = 0;
    bool writeFailed = false;
    auto flush = [&] {
        if (held > 0 && !writeFailed) {
            UINT written = Write(data, held);
            if (written > 0) Count(written);
            if (written != held) {
                writeFailed = true;
                WriteLog(kLogLevel, L"[E] Download %s: %u of %u bytes written, %s", m_szName, written, held,
                         GetErrorText(GetIoError()).GetString());
            }
        }
        held = 0;
    };
    DWORD lastLook = timeGetTime();
    DWORD waited = 0;  // spent on the current read in short waits that let held bytes go to disk
    for (;;) {
        bool cancelled = false;
        if (!Steer(false, &cancelled, &lastLook)) {
            flush();
            // The rest of the file is still on its way and could not be told from the next
            // file's frames: the channel goes.
            GetSocketManager()->Drop();
            return (cancelled && !writeFailed) ? OUTCOME_END : OUTCOME_ERROR;
        }
        if (held > 0 && block.Size() - held < QV_FILE_PIECE) flush();
        const DWORD full = socket->GetReceiveTimeout();
        DWORD wait = waited < full ? full - waited : 0;
        bool early = false;
        // A frame that came in part lies behind the held bytes: they go to disk once it is whole.
        if (held > 0 && socket->GetPayloadReceived() == 0) {
            DWORD age = timeGetTime() - heldSince;
            if (age >= kFlushAge) {
                flush();
                continue;
            }
            if (kFlushAge - age < wait) {
                wait = kFlushAge - age;
                early = true;
            }
        }
        int n = socket->Receive(data + held, QV_FILE_PIECE, wait);
        if (n == -WSAETIMEDOUT && early) {
            // Quiet for a while: what is held goes to disk (unless a frame came in part), and the
            // read waits on for the rest of its time.
            waited += wait;
            if (socket->GetPayloadReceived() == 0) flush();
            continue;
        }
        waited = 0;
        if (n > 0) {
            if (writeFailed) continue;  // the rest of the file is read only to stay in step
            if (held == 0) heldSince = timeGetTime();
            held += static_cast<UINT>(n);
            continue;
        }
        flush();
        if (n == 0) return writeFailed ? OUTCOME_ERROR : OUTCOME_END;
        // The server sends nothing while the download is paused: only its time-out is waited out.
        if (n == -WSAETIMEDOUT && IsPaused()) continue;
        WriteLog(kLogLevel, L"[E] Download %s: the frame receive failed, %d.", m_szName, n);
        GetSocketManager()->Drop();
        return OUTCOME_ERROR;
    }
}
