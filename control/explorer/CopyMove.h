#pragma once
// Copies and moves of server items into other server folders: one "file"/"copy" or "file"/"move"
// request at a time on the main connection, the server doing the work. The dialog keeps the
// queue, shows the count, the item and its progress, queues a folder's entries behind it as the
// server names them, asks about existing items, and hides itself at the end.
//
// The explorer view makes it at start (hidden, modeless, its parent the view), makes it the
// active form and shows it on a drop; the builders then send it, as WM_QUARV_COMMAND:
//   MM_BACKUP (2059)         a "file" record with sub-command "copy" or "move": a queue item;
//                            with "status" "end" the queue starts (or, while a request is out,
//                            the items only wait their turn);
//   MM_COPY, MM_MOVE (2105/4) the server's "file"/"copy" and "file"/"move" replies;
//   MM_NEXT (2060), MM_REFRESH (2099), MM_RECEIVE (2047), MM_SEND (2048).
// Every record stays the sender's.
#include "frame/Frame.h"
#include "common/QuarvFile.h"
#include "common/QuarvParse.h"
#include "ui/LabelCtrl.h"
#include <memory>
#include <vector>

class CQuarvSocket;
class CTransferItem;

class CCopyMove : public CDialog {
public:
    explicit CCopyMove(CWnd* owner = nullptr);
    ~CCopyMove() override;

    // Takes the main connection and the policies of "transfer.ServerDup".
    BOOL OnInitDialog() override;
    virtual LRESULT OnQuarvCommand(WPARAM code, LPARAM argument);
    // The end of the queue: the explorer view is the active form again, the dialog hides.
    void OnOK() override;
    // The close box only hides it: a queue that runs goes on.
    void OnCancel() override;

    // The record at the position (appended for -1); "status" "end" starts the queue.
    void AddFile(CQuarvParse* record, int position);
    // Sends the request of the item at the queue position; false when the queue is empty.
    bool OnStart();
    void OnMoveReply(CQuarvParse* record);
    void OnCopyReply(CQuarvParse* record);
    void ShowProgress(bool bar);

    // While its queue runs, the dialog receives the "move" and "copy" replies whatever form is
    // active: see GetCopyMoveReceiver.
    bool IsRunning() const { return m_nPosition >= 0 || m_bOutstanding; }
    int GetQueueLength() const { return static_cast<int>(m_queue.size()); }
    CQuarvFile* GetQueueItem(int index) const;
    int GetPosition() const { return m_nPosition; }
    const CQuarvFile& GetTotals() const { return m_total; }
    DWORD GetPolicy(bool move) const { return move ? m_nDupMove : m_nDupCopy; }

    CLabelCtrl m_lblCount;
    CLabelCtrl m_lblSource;
    CLabelCtrl m_lblTarget;
    CProgressCtrl m_progress;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void OnReply(CQuarvParse* record, bool move);
    void OnNext();
    void Finish();
    void Advance();
    void Finished();
    // The item at the position ends without being done; the queue goes on.
    void EndItem(CTransferItem* item, DWORD state);
    CTransferItem* ItemAt(int index) const;
    void SendToMain(WPARAM code, LPARAM argument);

    std::vector<std::unique_ptr<CTransferItem>> m_queue;
    int m_nPosition;       // the item whose request is out or next; -1 none
    int m_nCurrent;        // the item whose progress shows; -1 none
    bool m_bOutstanding;   // a request went out and its last answer has not come
    CQuarvFile m_total;    // m_nCount items, m_nIndex items done, done bytes
    CQuarvParse m_receive;
    CQuarvParse m_request;
    CQuarvSocket* m_pSocket;
    DWORD m_nDupCopy;
    DWORD m_nDupMove;
    CString m_strStatus;
};

// The window that "file"/"copy" and "file"/"move" replies go to: a copy-and-move dialog whose
// queue runs (it stays their receiver until it finishes, whatever form was made active since),
// else the active form; null when there is none.
CWnd* GetCopyMoveReceiver();
