#pragma once
// The transfer window: the queue of uploads, downloads and server-side copies and moves, run one
// row at a time over the main connection (requests) and the transfer channel (file bytes), with
// its progress, its two completion boxes and its tray icon. Skinned, borderless and modeless.
//
// The main control creates one hidden and forwards to it, as WM_QUARV_COMMAND:
//   MM_BACKUP (2059, sent)      a "file" record: a queue row, or with "status" "end" the start;
//   MM_DOWNLOAD (2057, sent)    every "download" reply (the caller keeps the record);
//   MM_UPLOAD (2058, posted)    "upload" replies "ok", "next" and "exist": a heap copy that this
//                               window frees (the workers' own results are not freed);
//   MM_TRANSFER (2083, posted)  the "file"/"transfer" replies: a heap copy that this window frees;
//   MM_MOVE, MM_COPY (2104/5)   "file"/"move" and "file"/"copy" replies (the caller keeps them);
//   MM_SEND (2048)              a record to send on the main connection;
//   MM_NEXT (2060)              go on with the queue (-1: end it quietly);
//   MM_END (2040)               with 0 cancel the running row; any other argument does nothing;
//   MM_LANGUAGE (2115)          relabel.
// It reaches the main control only by GetMainControl (MM_REFRESH, MM_STATUSTEXT, MM_END) and
// the main connection only by its member m_pSocket, so that a program with a connection of its
// own can derive its main window from it (overriding CloseRequest, OnQuarvCommand, OnSocketEvent).
#include "frame/Frame.h"
#include "common/CommandCodes.h"
#include "common/KernelHandle.h"
#include "common/QuarvParse.h"
#include "ui/GradientHeaderCtrl.h"
#include "ui/LabelCtrl.h"
#include "ui/QuarvButton.h"
#include "ui/QuarvMoveWnd.h"
#include "ui/TrayDialog.h"
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class CQuarvSocket;
class CQuarvFile;
class CQuarvFileTransfer;
class CTransferItem;

// MM_PROGRESS's argument: the row, and this bit for the whole window (row texts, labels, title)
// rather than the totals alone. Rows above 65535 keep their number.
#define TRANSFER_PROGRESS_WHOLE 0x40000000
#define TRANSFER_PROGRESS_ROW 0x3FFFFFFF

class CTransferDlg : public CTrayDialog {
    DECLARE_DYNAMIC(CTransferDlg)
public:
    explicit CTransferDlg(CWnd* parent = nullptr);
    ~CTransferDlg() override;

    void PreSubclassWindow() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Start: asks the server for a transfer run.
    void OnOK() override;
    // Empties and resets the window, stores its place, hides it and ends the transfer run.
    void OnCancel() override;
    void OnTrayLButtonDblClk(CPoint point) override;

    // The close button and Esc: asks first while a transfer runs, then cancels the running row,
    // ends the queue quietly and resets the window.
    virtual void CloseRequest();
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    // Events of a socket of the window's own; nothing here.
    virtual LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);

    // Queue and commands.
    int AddItem(CQuarvParse* record, int position);
    int SendRecord(CQuarvParse* record);
    void UpdateButtons(DWORD flags);
    void ApplyLanguage();
    void SetRoundRegion();
    void OnDeleteItems();
    void OnRemoveFinished();
    void OnOptions();

    // Transfer roads.
    int TransferControl(int code, CQuarvParse* record);
    int NextItem(int value);
    int StartItem();
    int OnDownloadReply(CQuarvParse* record);
    int OnUploadReply(CQuarvParse* record);
    int OnMoveReply(CQuarvParse* record);
    int OnCopyReply(CQuarvParse* record);
    void OnTransferCancel();
    void ExpandUploadFolder(CQuarvFileTransfer* item);
    // For each kind bit (0x200000 download, 0x100000 upload, 0x400000 copy, 0x800000 move) the
    // policy becomes the value, or with 0 the stored setting.
    void SetDupPolicy(DWORD kinds, DWORD value);
    DWORD GetDupPolicy(DWORD kind) const;

    // Progress.
    int TimerControl(int code);
    static unsigned __stdcall _ThreadTimer(void* window);
    int ShowProgress(int whole, int row);

    // Readers for the owner and the tests.
    int GetRowCount() const;
    // The row's item, or null for no row.
    CQuarvFileTransfer* GetRowItem(int row) const;
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetSelectedIndex() const { return m_nSelected; }
    CQuarvFileTransfer* GetCurrentItem() const;
    const CQuarvFile& GetTotals() const { return *m_pTotal; }
    int GetTransferNumber() const { return m_nTransferNum; }
    bool IsClosing() const { return m_bClosing; }
    // From the start of the queue to its end.
    bool IsQueueRunning() const;
    bool IsTimerRunning() const;
    // Items no row holds any more, still waiting for their last message.
    size_t GetRetiredCount() const { return m_retired.size(); }

    // The connection the window sends on: the main control's, or its owner's own.
    CQuarvSocket* m_pSocket;
    CQuarvParse m_request;
    CQuarvParse m_reply;

    CQuarvButton m_btnStart;
    CQuarvButton m_btnTransferCancel;
    CQuarvButton m_btnDelete;
    CQuarvButton m_btnRemoveFinished;
    CQuarvButton m_btnChange;
    CQuarvButton m_btnOptions;
    CQuarvButton m_btnMinimize;
    CQuarvButton m_btnTray;
    CQuarvButton m_btnClose;
    CButton m_chkCloseDone;
    CButton m_chkExitDone;
    CListCtrl m_list;
    CProgressCtrl m_progress;
    CLabelCtrl m_lblCount;
    CLabelCtrl m_lblBytes;
    CLabelCtrl m_lblElapsed;
    CLabelCtrl m_lblRemaining;

protected:
    // Dragging by the client area.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT OnReap(WPARAM generation, LPARAM);
    afx_msg LRESULT OnIcons(WPARAM, LPARAM);
    afx_msg void OnEscape();
    afx_msg void OnChangeFolder();
    afx_msg void OnMinimizeButton();
    afx_msg void OnTrayButton();
    afx_msg void OnCloseDoneClicked();
    afx_msg void OnExitDoneClicked();
    afx_msg void OnListInsert(NMHDR* header, LRESULT* result);
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnPaint();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    struct TimerRun;
    // What a request step did with the row at the current index.
    enum Step { STEP_SENT, STEP_NEXT };

    // Queue and commands (TransferDlg.cpp).
    bool IsRow(int row) const;
    CTransferItem* RowItem(int row) const;
    void SetUpControls();
    void PlaceTitleButtons();
    void LoadCompletionBox();
    void SetStartText();
    void RefreshCounters();
    // Texts change only when they differ; a label is repainted with the next paint, not at once,
    // so a queue of small files does not wait for the window to draw every step.
    void SetLabel(CLabelCtrl& label, const CString& text);
    static void SetTextOf(CWnd& wnd, const CString& text);
    void SetCell(int row, int column, const CString& text);
    // The focus state follows the running row, at most once a second: each move draws the list.
    void MoveFocus(int row);
    void ResetTotals();
    void EmptyState();
    // Takes the rows out of the list, last first (rows in any order), their items with them.
    void RemoveRows(std::vector<int> rows, bool reduceTotals);
    void Renumber();
    // An item no row holds any more: its worker ends, its timer stops; it is freed once every
    // message sent before now has been handled.
    void Retire(CTransferItem* item);
    void PostToMain(WPARAM code, LPARAM argument, bool send);
    CTransferItem* ResultOwner(LPARAM record) const;
    LRESULT DispatchRecord(WPARAM code, CQuarvParse* record);
    void LogDetails(int row, CTransferItem* item);

    // Transfer roads (TransferDlgRoads.cpp).
    Step StartUpload(CTransferItem* item);
    Step StartDownload(CTransferItem* item);
    Step StartCopyMove(CTransferItem* item, bool move);
    // The item's row ends: its state, its redraw, counted once among the rows done.
    void EndRow(CTransferItem* item, DWORD state, int num = 0);
    // The row at the current index is done with; the next one starts.
    void Advance();
    // Opens the channel again when a worker dropped it or it fell out of step.
    bool EnsureChannel();
    // The server queued a file that no worker will move: it is told (downloads) and the channel,
    // out of step now, goes.
    void AbandonFile(bool download, int sequence);
    // The policy asked about an existing item, with the file-exists question when it says so.
    // False when the row is skipped: the policy says skip, or the question was not answered.
    bool ResolveExisting(DWORD kind, const CString& name, CTransferItem* item);
    void GoOnExisting(DWORD kind, const CString& name, CTransferItem* item);
    bool OpenAndStart(CTransferItem* item, int sequence, bool download);
    void StartWorker(CTransferItem* item, int sequence, DWORD runningState);
    void SetDone(CTransferItem* item, LONGLONG done);
    int OnServerCopyReply(CQuarvParse* record, bool move);
    void BuildEntry(CQuarvParse& entry, CQuarvParse* reply, CTransferItem* folder, const char* subCommand);

    // Progress (TransferDlgProgress.cpp).
    // A row's state changed (null: the totals): it is drawn with the next redraw, at most ten
    // times a second, so that a queue of many small files is not held up by drawing its steps.
    void RequestRedraw(CTransferItem* item);
    void DrawTotals();
    void FlushRedraws();
    int RowOf(CTransferItem* item) const;
    void SetCurrentItem(CTransferItem* item);
    void StopTimer();
    void RunTimer(TimerRun* run);
    void MeasureItem(TimerRun* run);
    void ReapTimers(bool wait);
    void EndTimerThread();
    void EndQueue(bool quiet);
    CString RowStatusText(CTransferItem* item, LONGLONG rate, CString* rateText) const;
    void InvalidateTitle();

    int m_nCurrent;
    int m_nSelected;
    CTransferItem* volatile m_pCurrent;
    std::unique_ptr<CQuarvFile> m_pTotal;
    DWORD m_nDupDownload;
    DWORD m_nDupUpload;
    DWORD m_nDupCopy;
    DWORD m_nDupMove;
    int m_nTransferNum;
    bool m_bStartPending;   // a "file"/"transfer" start went out and has no answer yet
    bool m_bRequestPending; // the current row's request went out and has no answer yet
    bool m_bClosing;
    bool m_bChannelStale;   // the channel is out of step: it goes before the next row runs
    bool m_bInitialised;
    DWORD m_dwFocusMoved;
    bool m_bButtonsSet = false;
    DWORD m_nButtonState = 0;
    std::vector<CTransferItem*> m_redraws;  // rows to draw at the next redraw
    bool m_bRedrawPending;
    bool m_bTotalsDirty;
    CString m_strStatus;     // the running row's status line, posted to the main control
    CString m_strEndStatus;  // the end's, posted the same way: a row's redraw does not change it
    CString m_strRate;

    // The progress timer: written by its thread, read by the window. Each run has its thread and
    // two events: stop (the window's word, beside the thread message) and idle (set once the
    // thread has let go of the window and its item; what it does after that is its own).
    // A thread that has let go lingers a moment: the next row's timer takes it back rather than
    // starting a thread of its own (state: measuring, lingering, leaving).
    struct TimerRun {
        CTransferDlg* window = nullptr;
        CKernelHandle thread;
        CKernelHandle stop;
        CKernelHandle idle;
        CKernelHandle again;
        DWORD id = 0;
        volatile LONG state = 0;
    };
    std::unique_ptr<TimerRun> m_pTimer;                  // measuring, or lingering
    std::vector<std::unique_ptr<TimerRun>> m_oldTimers;  // leaving, their threads not yet joined
    bool m_bTimerMeasuring = false;
    DWORD m_nTimerId;
    DWORD m_dwStartTime;
    std::atomic<int> m_nRemain;
    std::atomic<long long> m_nLastDone;
    std::atomic<long long> m_nPercent;
    std::atomic<long long> m_nRate;
    CTransferItem* m_pRateItem;  // the item the rate belongs to

    std::vector<std::pair<CTransferItem*, unsigned>> m_retired;
    unsigned m_nRetireGeneration;
    bool m_bReapPosted = false;
    std::unordered_map<const CQuarvParse*, CTransferItem*> m_results;  // workers' result records

    CGradientHeaderCtrl m_header;
    CFont m_headerFont;
    CBrush m_whiteBrush;
    CQuarvMoveWnd m_move;
    std::unique_ptr<CBitmap> m_bitmaps[9];
};
