#pragma once
// A transfer item that moves its own file over the transfer channel in a worker thread: the
// upload worker reads the local file and sends frames, the download worker receives frames and
// writes the local file. Both count the bytes into the item and the queue's total item, obey
// cancel and pause, and post their result to the owner window.
#include "common/QuarvFile.h"
#include "common/QuarvParse.h"
#include <memory>

class CQuarvSocket;

class CQuarvFileTransfer : public CQuarvFile {
public:
    explicit CQuarvFileTransfer(CWnd* owner);
    // The item from the server's "file" record (see CQuarvFile).
    CQuarvFileTransfer(CWnd* owner, int index, const CQuarvParse* record);
    CQuarvFileTransfer(CWnd* owner, int index, LPCWSTR path, LPCWSTR name, LPCWSTR type, LPCWSTR status,
                       LPCWSTR subCommand, LONGLONG size, LPCWSTR target, LPCWSTR spath, LPCWSTR sid, int seconds,
                       int num, DWORD flag);
    // Ends a worker that still runs (cancelled, its channel unblocked when it does not end at
    // once) before the records and the item go.
    ~CQuarvFileTransfer() override;

    // Called on the owner's thread after Open. Stores the sequence (the "num" of the server's
    // "upload" or "download" reply) and the total item (not owned; may be null), makes a new
    // result record and starts the worker for the item's direction. 0; SOCK_ERROR_THREAD when
    // no worker could be started, and the owner is then sent an "error" result all the same.
    int Start(int sequence, CQuarvFile* total, int extra) override;

    // Steers a running worker (WM_QUARV_COMMAND with MM_PAUSE, MM_RESUME or MM_CANCEL); 0.
    // A download's pause and resume go to the server: the owner is posted MM_SEND with a
    // "download" record ("status" "pause" or "resume", "num" the sequence) to send on the main
    // connection. An upload pauses by itself. MM_CANCEL waits at most 1000 ms for the worker.
    long SendMessage(UINT message, WPARAM code, LPARAM lParam) override;

    // Waits for the worker and closes the file. Call it once the result has arrived; a worker
    // that still runs is cancelled first, as in the destructor.
    void Close() override;
    // Ends a worker that still runs and waits for it (the destructor's way); then no thread
    // touches the item any more.
    void Join();

    BOOL IsWorking() const;  // a worker runs and has not posted its result yet
    BOOL IsPaused() const { return m_nPaused != 0; }
    CWnd* GetOwner() const { return m_pOwner; }
    CQuarvFile* GetTotal() const { return m_pTotal; }
    // The record the worker posts at its end; owned by the item.
    CQuarvParse* GetResult() const { return m_pResult.get(); }

protected:
    // Starts a thread of the item (the workers and the read-ahead thread); the handle and id, or
    // null when the system made none.
    virtual HANDLE BeginThread(unsigned(__stdcall* proc)(void*), unsigned* id);

private:
    enum Outcome { OUTCOME_END, OUTCOME_ERROR };

    static unsigned __stdcall UploadProc(void* self);
    static unsigned __stdcall DownloadProc(void* self);
    static unsigned __stdcall ReaderProc(void* self);
    unsigned RunWorker(Outcome (CQuarvFileTransfer::*run)(CQuarvSocket*));
    Outcome RunUpload(CQuarvSocket* socket);
    Outcome SendEndFrame(CQuarvSocket* socket);
    Outcome RunDownload(CQuarvSocket* socket);
    void Finish(Outcome outcome);
    void PostResult(Outcome outcome);
    // Takes the worker's queued messages; false when the worker must stop (cancel, or the item
    // goes). Pause and resume change the upload's state.
    bool TakeMessages(bool upload, bool* cancelled);
    // The same, made only when something was posted or a while has passed since the last look.
    bool Steer(bool upload, bool* cancelled, DWORD* lastLook);
    void Count(UINT bytes);
    void SetPaused(bool paused);

    CWnd* m_pOwner;                 // receives results and requests
    HWND m_hOwner;                  // its window, taken on the owner's thread for the workers
    CKernelHandle m_hWorker;        // the upload or download worker
    volatile LONG m_nWorkerId;      // 0 once the worker has posted its result
    CKernelHandle m_hReader;        // the read-ahead thread of an upload (it has no work)
    unsigned m_nReaderId;
    CKernelHandle m_hReady;         // set by a worker once its message queue exists
    CKernelHandle m_hStop;          // set when the item goes: the worker leaves at once
    volatile LONG m_nStop;          // the same, read before every piece without a system call
    std::unique_ptr<CQuarvParse> m_pResult;  // posted to the owner at the worker's end
    CQuarvParse m_request;          // a download's pause or resume, posted to the owner
    CQuarvFile* m_pTotal;           // the queue's total item; not owned
    volatile LONG m_nPaused;
    volatile LONG m_nPosted = 0;    // set beside each post to the worker's queue
};
