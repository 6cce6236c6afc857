/*
 * Runs server-side copies and moves one after another from a queue and shows their progress.
 * MM_BACKUP records are queued by AddFile until an "end" record calls OnNext, which sends the item
 * at m_nPosition through OnStart. Replies come as MM_COPY or MM_MOVE to OnReply, which settles the
 * item and calls OnNext again, until Finish clears the queue. m_bOutstanding marks a request still
 * waiting for its answer and blocks a second one. m_nCurrent is the item whose progress is drawn;
 * -1 in either index means none.
 */
#include "control/explorer/CopyMove.h"
#include "control/explorer/CopyMoveRes.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/ServerCopyRequest.h"
#include "control/transfer/TransferDlg.h"
#include "control/transfer/TransferItem.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include <algorithm>
#include <climits>

namespace {

const UINT kLogLevel = 0x4200;

// The dialog whose queue runs, if any: the receiver of the copy and move replies until it ends.
CCopyMove* s_running = nullptr;

// The bar counts in units of 256 bytes, a part unit as one: a small file fills it at its end too.
int BarUnits(LONGLONG bytes) {
    // Rounds up: 0 gives 0, 1 to 256 give 1, 257 gives 2. Negative counts become 0, and large ones
    // stop at INT_MAX, the limit of the bar's int range.
    return static_cast<int>(std::min<LONGLONG>((std::max<LONGLONG>(bytes, 0) + 255) >> 8, INT_MAX));
}

}

CWnd* GetCopyMoveReceiver() {
    // The handle test covers a dialog whose window is gone but whose destructor has not yet
    // cleared s_running.
    if (s_running && s_running->GetSafeHwnd()) return s_running;
    return GetActiveForm();
}

BEGIN_MESSAGE_MAP(CCopyMove, CDialog)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CCopyMove::CCopyMove(CWnd* owner)
    : CDialog(IDD_COPYMOVE, owner), m_nPosition(-1), m_nCurrent(-1), m_bOutstanding(false), m_pSocket(nullptr),
      m_nDupCopy(DUP_ASK), m_nDupMove(DUP_ASK) {}

CCopyMove::~CCopyMove() {
    if (s_running == this) s_running = nullptr;
}

BOOL CCopyMove::OnInitDialog() {
    CDialog::OnInitDialog();
    // The count, the item, where it goes and its bar.
    m_lblCount.SubclassDlgItem(IDC_COPYMOVE_COUNT, this);
    m_lblSource.SubclassDlgItem(IDC_COPYMOVE_SOURCE, this);
    m_lblTarget.SubclassDlgItem(IDC_COPYMOVE_TARGET, this);
    m_progress.SubclassDlgItem(IDC_COPYMOVE_PROGRESS, this);
    m_pSocket = GetMainSocket();
    CQuarvSettings settings;
    // Copies and moves start with the same stored policy; an answer in OnReply later changes only
    // the one of its kind.
    m_nDupCopy = m_nDupMove = static_cast<DWORD>(settings.GetTransferServerDup());
    m_receive.Reset();
    m_request.Reset();
    return TRUE;
}

// Hides the window instead of ending the dialog, so the same object can take another queue. Finish
// comes through here too.
void CCopyMove::OnOK() {
    SetActiveForm(GetViewDisk());
    ShowWindow(SW_HIDE);
}

// Only hides: the queue goes on and replies are still handled.
void CCopyMove::OnCancel() { ShowWindow(SW_HIDE); }

CTransferItem* CCopyMove::ItemAt(int index) const {
    // Null for -1 and for an index past the end, so m_nPosition and m_nCurrent can be passed
    // unchecked.
    return index >= 0 && index < static_cast<int>(m_queue.size()) ? m_queue[static_cast<size_t>(index)].get() : nullptr;
}

CQuarvFile* CCopyMove::GetQueueItem(int index) const { return ItemAt(index); }

void CCopyMove::SendToMain(WPARAM code, LPARAM argument) {
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd()) main->SendMessage(WM_QUARV_COMMAND, code, argument);
}

LRESULT CCopyMove::OnQuarvCommand(WPARAM code, LPARAM argument) {
    CQuarvParse* record = reinterpret_cast<CQuarvParse*>(argument);
    switch (code) {
    case MM_RECEIVE:
        if (record) m_receive.Copy(record);
        break;
    case MM_SEND: SendToMain(MM_SEND, argument); break;
    case MM_BACKUP:
        if (record) {
            m_receive.Copy(record);
            AddFile(&m_receive, -1);
        }
        break;
    case MM_NEXT: OnNext(); break;
    case MM_REFRESH: SendToMain(MM_REFRESH, 0xC); break;
    case MM_MOVE:
    case MM_COPY:
        if (record) {
            m_receive.Copy(record);
            OnReply(&m_receive, code == MM_MOVE);
        }
        break;
    default: break;
    }
    return 0;
}

void CCopyMove::AddFile(CQuarvParse* record, int position) {
    if (record->Check("status", L"end")) {
        // Items dropped while a request is out wait their turn: nothing is sent twice.
        if (!m_bOutstanding) OnNext();
        return;
    }
    std::unique_ptr<CTransferItem> item(new CTransferItem(this, static_cast<int>(m_queue.size()), record));
    // The item goes right behind the given position: with 5 items, position 1 inserts at index 2.
    // A position of -1 or past the end appends.
    size_t at = position >= 0 && position < static_cast<int>(m_queue.size()) ? static_cast<size_t>(position) + 1
                                                                             : m_queue.size();
    m_queue.insert(m_queue.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    // An insertion at or before the shown item moves it down by one, and the index follows: 3
    // becomes 4 after an insertion at 2.
    if (position >= 0 && static_cast<int>(at) <= m_nCurrent) ++m_nCurrent;
    m_total.m_nCount = static_cast<int>(m_queue.size());
    // The first item of an empty queue moves the position from -1 to 0; nothing is sent yet.
    if (m_queue.size() == 1) m_nPosition = 0;
}

bool CCopyMove::OnStart() {
    // Done or ended items are passed over.
    while (CTransferItem* item = ItemAt(m_nPosition)) {
        if (!(item->m_nFlags & (ITEM_COMPLETE | ITEM_ERROR | ITEM_CANCEL))) break;
        ++m_nPosition;
    }
    CTransferItem* item = ItemAt(m_nPosition);
    if (!item) {
        m_nPosition = -1;
        return false;
    }
    // An item with both flags set goes as a move.
    const bool move = (item->m_nFlags & ITEM_MOVE) != 0;
    // An item with neither flag cannot be asked for. EndItem cancels it and moves the position on,
    // so the repeated call tries the next item or returns false at the queue's end.
    if (!move && !(item->m_nFlags & ITEM_COPY)) {
        EndItem(item, ITEM_CANCEL);
        return OnStart();
    }
    // Set before the request goes out, so that a reply arriving during the send already finds this
    // dialog through GetCopyMoveReceiver.
    s_running = this;
    if (m_pSocket) {
        m_pSocket->AddStatus(SOCK_STATUS_TRANSFER);
        WriteLog(kLogLevel, L"CCopyMove::OnStart Socket Status = %08x.", static_cast<unsigned>(m_pSocket->GetStatus()));
    }
    // As the transfer window asks: overwrite and resume only when the policy says so.
    item->optionSent = BuildServerCopyRequest(m_request, *item, move, move ? m_nDupMove : m_nDupCopy);
    // Must come before the send: a reply handled inside that call clears the flag, and setting it
    // afterwards would leave the queue waiting for good.
    m_bOutstanding = true;
    SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(&m_request));
    return true;
}

void CCopyMove::OnNext() {
    // Whoever settles a request has to clear the flag first, or this call is dropped and the queue
    // stands still.
    if (m_bOutstanding) return;
    if (!OnStart()) Finish();
}

void CCopyMove::Finish() {
    m_total.m_nCount = 0;
    m_total.m_nIndex = 0;
    m_total.SetDone(0);
    // The transfer window's own queue keeps the socket's transfer bits while it runs.
    CTransferDlg* transfer = DYNAMIC_DOWNCAST(CTransferDlg, GetTransferDlg());
    if (m_pSocket && !(transfer && transfer->IsQueueRunning())) m_pSocket->RemoveStatus(SOCK_STATUS_TRANSFER);
    // Frees the items. An item pointer taken before OnNext must not be used after it, because
    // OnNext can end here.
    m_queue.clear();
    m_nPosition = -1;
    m_nCurrent = -1;
    m_bOutstanding = false;
    if (s_running == this) s_running = nullptr;
    // Sent after the reset, so that whatever the refresh leads to finds an empty, idle queue.
    SendToMain(MM_REFRESH, 0xC);
    OnOK();
}

void CCopyMove::Advance() {
    m_nCurrent = m_nPosition;
    if (m_nPosition >= 0) ++m_nPosition;
    // Past the last item the position becomes -1, not the size: with 3 items, 2 is followed by -1.
    // OnStart then finds nothing and the queue finishes.
    if (m_nPosition >= static_cast<int>(m_queue.size())) m_nPosition = -1;
}

// The item at the position is done with: its progress drawn, the next one asked for.
void CCopyMove::Finished() {
    // Drawn first, while m_nCurrent still points at the finished item.
    ShowProgress(true);
    m_bOutstanding = false;
    m_nCurrent = -1;
    Advance();
    OnNext();
}

void CCopyMove::EndItem(CTransferItem* item, DWORD state) {
    if (item) item->SetStatus(state);
    m_bOutstanding = false;
    Advance();
    // Comes after Advance, which has just set it to the ended item. With -1, later size reports
    // are ignored until a reply sets it again.
    m_nCurrent = -1;
}

void CCopyMove::OnMoveReply(CQuarvParse* record) { OnReply(record, true); }

void CCopyMove::OnCopyReply(CQuarvParse* record) { OnReply(record, false); }

void CCopyMove::OnReply(CQuarvParse* record, bool move) {
    CTransferItem* item = ItemAt(m_nPosition);
    // Folder replies are sorted out first, because they share the status word "end" with plain
    // items but settle the item differently.
    if (record->Check("option", L"folder")) {
        if (record->Check("status", L"end")) {
            if (item) item->SetStatus(ITEM_MAKE | ITEM_COMPLETE);
            m_nCurrent = m_nPosition;
            Finished();
            return;
        }
        if (!item) return;
        // One entry of the folder: it goes right behind the folder, so later entries come first.
        CQuarvParse entry;
        CString name = record->GetString("name");
        entry.SetCommand("file");
        entry.SetSubCommand(move ? "move" : "copy");
        entry.SetString("name", name);
        entry.SetString("size", record->GetString("size"));
        entry.SetFlag(item->m_nFlag);
        entry.SetInt("num", 0);
        entry.SetString("status", L"server");
        entry.SetString("type", record->GetString("type"));
        entry.SetString("path", record->GetString("path"));
        // A move takes target, spath and sid from the reply. A copy takes them from the folder
        // item, with the folder's own name joined to its target.
        if (move) {
            entry.SetString("target", MakePath(PATH_SERVER, record->GetString("target"), name));
            entry.SetString("spath", record->GetString("spath"));
            entry.SetString("sid", record->GetString("sid"));
        } else {
            entry.SetString("target", MakePath(PATH_SERVER, item->m_szTarget, item->m_szName));
            entry.SetString("spath", item->m_szSPath);
            entry.SetString("sid", item->m_szSID);
        }
        entry.Build();
        // The position stays on the folder while its entries come in: A and then B give folder, B,
        // A.
        AddFile(&entry, m_nPosition);
        return;
    }
    if (record->Check("status", L"exist")) {
        m_bOutstanding = false;
        if (!item) {
            OnNext();
            return;
        }
        if (item->optionSent) {
            // Asked to overwrite or resume and told "exist" again: once more would never end.
            WriteLog(kLogLevel, L"[E] %s: the server keeps the item at %s.", item->m_szName, item->m_szTarget);
            EndItem(item, ITEM_ERROR);
            OnNext();
            return;
        }
        // A reference, so the answer below also becomes the policy for later items of the same
        // kind.
        DWORD& policy = move ? m_nDupMove : m_nDupCopy;
        bool skip = true;
        if (policy & DUP_ASK) {
            DWORD answer = policy;
            if (AskFileExists(this, record->GetString("name"), &answer)) {
                CQuarvSettings settings;
                // An answer of 0 puts the stored setting back as the policy, but the skip test
                // below uses the answer itself, so this item is still skipped.
                policy = answer ? answer : static_cast<DWORD>(settings.GetTransferServerDup());
                // Skip wins over the other choices: an answer with both skip and overwrite set
                // skips.
                skip = !(answer & (DUP_OVERWRITE | DUP_RESUME)) || (answer & DUP_SKIP);
            }
        } else {
            skip = !(policy & (DUP_OVERWRITE | DUP_RESUME)) || (policy & DUP_SKIP);
        }
        // Cancel, OK without a choice and skip leave the item where it is: nothing is overwritten unasked.
        if (skip) EndItem(item, ITEM_CANCEL);
        // An item that was not skipped is still at m_nPosition without an end state, so this sends
        // it again under the policy now in force. After a skip it sends the next one.
        OnNext();
        return;
    }
    if (record->Check("status", L"next")) {
        m_bOutstanding = false;
        Advance();
        m_nCurrent = -1;
        OnNext();
        return;
    }
    // The request stays outstanding here; only the display is set up, with the count going from
    // 0/3 to 1/3. Size reports need the m_nCurrent set here, as they are dropped while it is -1.
    if (record->Check("status", L"ok")) {
        m_nCurrent = m_nPosition;
        m_total.m_nIndex += 1;
        ShowProgress(false);
        return;
    }
    if (record->Check("status", L"end")) {
        m_nCurrent = m_nPosition;
        if (item) {
            // Counts the item as full, whatever the last size report said.
            item->SetDone(item->m_nSize);
            if (move) m_total.AddDone(item->m_nSize);
            item->SetStatus(ITEM_COMPLETE);
        }
        Finished();
        return;
    }
    if (record->Check("status", L"error")) {
        // The server's reason goes to the explorer's status line; the queue goes on to its end.
        const int num = record->GetInt("num");
        m_strStatus = num ? GetLangText(num) : GetLangText(9869);
        WriteLog(kLogLevel, L"[E] %s: %s", item ? item->m_szName : L"", m_strStatus.GetString());
        // The pointer leads into a member, so the text outlives this call and stays until the next
        // error replaces it.
        SendToMain(MM_STATUSTEXT, reinterpret_cast<LPARAM>(m_strStatus.GetString()));
        EndItem(item, ITEM_ERROR);
        OnNext();
        return;
    }
    // A record with none of the states above is taken as a progress report with the bytes done so
    // far.
    if (CTransferItem* current = ItemAt(m_nCurrent)) {
        current->SetDone(record->GetInt64("size"));
        ShowProgress(true);
    }
}

void CCopyMove::ShowProgress(bool bar) {
    CTransferItem* item = ItemAt(m_nCurrent);
    if (!item || !GetSafeHwnd()) return;
    CString count;
    count.Format(L"%d/%d", m_total.m_nIndex, m_total.m_nCount);
    m_lblCount.SetText(count);
    // True moves only the bar; false sets up a newly started item with its names and range.
    if (bar) {
        m_progress.SetPos(BarUnits(item->GetDone()));
    } else {
        m_lblSource.SetText(item->m_szName);
        m_lblTarget.SetText(item->m_szTarget);
        // The range comes before the position, because the bar limits a position to its current
        // range. A size of 1000 gives a range of 4, and 512 bytes done stand at 2.
        m_progress.SetRange32(0, BarUnits(item->m_nSize));
        m_progress.SetPos(BarUnits(item->GetDone()));
    }
}
