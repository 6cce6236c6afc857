// How the transfer window moves its queue: the transfer run, the request of each row by kind,
// the replies and worker results, the duplicate policies and the file-exists question, folder
// expansion, cancelling.
//
// One row at a time: the row at the current index has at most one request out, and a reply is
// taken as that row's. Every way a row can end (done, skipped, refused, failed, cancelled) ends
// it, counts it once and goes on with the next row, so the queue never waits with the transfer
// bits set on a row that will not move.
#include "control/transfer/TransferDlg.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/ItemIcon.h"
#include "control/transfer/ServerCopyRequest.h"
#include "control/transfer/TransferItem.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvSocketManager.h"
#include "common/QuarvText.h"
#include "common/SafePath.h"

namespace {

const UINT kLogLevel = 0x4200;

// Whole states of a row (direction and kind survive SetStatus).
const DWORD kSkipped = ITEM_CANCEL;
const DWORD kFailed = ITEM_ERROR;
const DWORD kDone = ITEM_COMPLETE;
const DWORD kFolderMade = ITEM_MAKE | ITEM_COMPLETE;

const wchar_t* TypeOf(const CQuarvFile* item) { return (item->m_nFlags & ITEM_FILE) ? L"F" : L"D"; }

bool IsFolder(const CQuarvFile* item) { return (item->m_nFlags & ITEM_FILE) == 0; }

// "over" for 4, "join" for 1, else none.
const wchar_t* OptionOf(DWORD policy) {
    if (policy & DUP_OVERWRITE) return L"over";
    if (policy & DUP_RESUME) return L"join";
    return nullptr;
}

}

// ---- The transfer run ------------------------------------------------------------------------

void CTransferDlg::OnOK() {
    m_btnStart.SetWindowText(GetLangText(5132));
    m_btnStart.EnableWindow(FALSE);
    m_bButtonsSet = false;  // the buttons are no longer as UpdateButtons left them
    TransferControl(MM_BEGIN, nullptr);
}

int CTransferDlg::TransferControl(int code, CQuarvParse* record) {
    switch (code) {
    case MM_BEGIN:
        m_request.SetCommand("file");
        m_request.SetSubCommand("transfer");
        m_request.SetString("status", L"start");
        m_request.Build();
        m_bStartPending = true;
        SendRecord(&m_request);
        break;
    case MM_TRANSFER:
        if (!record) break;
        // Only the answer to our start opens a run: a stray or repeated one would start the
        // queue a second time over the first.
        if (!m_bStartPending) {
            WriteLog(kLogLevel, L"[M] A transfer reply no start asked for: %s", record->GetLogText().GetString());
            break;
        }
        m_bStartPending = false;
        m_reply.Copy(record);
        if (m_reply.Check("status", L"ok")) {
            m_nTransferNum = m_reply.GetInt("num");
            int result = GetSocketManager()->Connect(m_nTransferNum);
            if (result < 0) WriteLog(kLogLevel, L"[E] The transfer channel cannot be opened, %d.", result);
            NextItem(0);
        } else {
            GetSocketManager()->Close();
        }
        break;
    case MM_CLOSE:
        m_request.SetCommand("file");
        m_request.SetSubCommand("transfer");
        m_request.SetString("status", L"end");
        m_request.SetInt("num", m_nTransferNum);
        m_request.Build();
        SendRecord(&m_request);
        GetSocketManager()->Close();
        m_nTransferNum = 0;
        m_bStartPending = false;
        break;
    case MM_END: NextItem(-1); break;
    default: break;
    }
    return 0;
}

bool CTransferDlg::EnsureChannel() {
    CQuarvSocketManager* manager = GetSocketManager();
    if (m_bChannelStale) {
        m_bChannelStale = false;
        manager->Drop();
    }
    // Without a run of ours there is no number to introduce a channel with: the server answers.
    if (manager->IsConnected() || m_nTransferNum == 0) return true;
    WriteLog(kLogLevel, L"[M] The transfer channel is opened again for run %d.", m_nTransferNum);
    return manager->Connect(m_nTransferNum) >= 0;
}

void CTransferDlg::AbandonFile(bool download, int sequence) {
    if (download && sequence) {
        m_request.SetCommand("download");
        m_request.SetString("status", L"cancel");
        m_request.SetInt64("size", 0);
        m_request.SetInt("num", sequence);
        m_request.Build();
        SendRecord(&m_request);
    }
    // Its bytes (or the server's wait for them, or the end frame of its cancel) would be taken
    // as the next file's. A worker that runs on the channel keeps it until its file is done.
    if (m_pCurrent && m_pCurrent->IsWorking()) m_bChannelStale = true;
    else GetSocketManager()->Drop();
}

// ---- Rows ------------------------------------------------------------------------------------

void CTransferDlg::SetDupPolicy(DWORD kinds, DWORD value) {
    CQuarvSettings settings;
    if (kinds & ITEM_DOWNLOAD) m_nDupDownload = value ? value : static_cast<DWORD>(settings.GetTransferPCDup());
    DWORD server = value ? value : static_cast<DWORD>(settings.GetTransferServerDup());
    if (kinds & ITEM_UPLOAD) m_nDupUpload = server;
    if (kinds & ITEM_COPY) m_nDupCopy = server;
    if (kinds & ITEM_MOVE) m_nDupMove = server;
}

DWORD CTransferDlg::GetDupPolicy(DWORD kind) const {
    if (kind & ITEM_DOWNLOAD) return m_nDupDownload;
    if (kind & ITEM_UPLOAD) return m_nDupUpload;
    if (kind & ITEM_COPY) return m_nDupCopy;
    if (kind & ITEM_MOVE) return m_nDupMove;
    return 0;
}

void CTransferDlg::EndRow(CTransferItem* item, DWORD state, int num) {
    if (!item) return;
    item->SetStatus(state);
    if (num) item->errorNum = num;
    if (!item->counted) {
        item->counted = true;
        m_pTotal->m_nIndex += 1;
    }
    RequestRedraw(item);
}

void CTransferDlg::Advance() {
    m_bRequestPending = false;
    m_nCurrent += 1;
    NextItem(0);
}

int CTransferDlg::NextItem(int value) {
    if (value == -1) EndQueue(true);
    else if (StartItem() == 0) EndQueue(false);
    return 0;
}

int CTransferDlg::StartItem() {
    for (;;) {
        if (!IsRow(m_nCurrent)) {
            WriteLog(kLogLevel, L"[X] The transfer index is zero [%d].", m_nCurrent);
            m_nCurrent = -1;
            return 0;
        }
        if (m_bClosing) {
            WriteLog(kLogLevel, L"[X] Close the upload.");
            m_nCurrent = -1;
            return 0;
        }
        m_pTotal->m_nFlags = ITEM_RUNNING;
        CTransferItem* item = RowItem(m_nCurrent);
        // A row that is done already is passed over: the queue goes on behind it.
        if (!item || item->IsComplete()) {
            m_nCurrent += 1;
            continue;
        }
        if (m_pSocket) m_pSocket->AddStatus(SOCK_STATUS_TRANSFER);
        UpdateButtons(0);
        Step step = STEP_NEXT;
        if (item->m_nFlags & ITEM_UPLOAD) step = StartUpload(item);
        else if (item->m_nFlags & ITEM_DOWNLOAD) step = StartDownload(item);
        else if (item->m_nFlags & ITEM_COPY) step = StartCopyMove(item, false);
        else if (item->m_nFlags & ITEM_MOVE) step = StartCopyMove(item, true);
        else EndRow(item, kSkipped);
        if (step == STEP_SENT) return 1;
        m_bRequestPending = false;
        m_nCurrent += 1;
    }
}

bool CTransferDlg::ResolveExisting(DWORD kind, const CString& name, CTransferItem* item) {
    DWORD policy = GetDupPolicy(kind);
    if (policy & DUP_ASK) {
        DWORD answer = policy;
        if (!AskFileExists(this, name, &answer)) {
            // Cancel: the policy stays, this row is skipped, and the next one is asked again.
            EndRow(item, kSkipped);
            return false;
        }
        SetDupPolicy(kind, answer);
        // OK without a choice overwrites nothing: the row is skipped like Cancel.
        if (!(answer & (DUP_RESUME | DUP_SKIP | DUP_OVERWRITE))) {
            EndRow(item, kSkipped);
            return false;
        }
        policy = answer;
    }
    // Skip, and any policy that names neither overwrite nor resume: nothing is replaced unasked.
    if ((policy & DUP_SKIP) || !(policy & (DUP_RESUME | DUP_OVERWRITE))) {
        EndRow(item, kSkipped);
        return false;
    }
    return true;
}

// The server keeps the item: it goes again as the policy says, or the next row goes.
void CTransferDlg::GoOnExisting(DWORD kind, const CString& name, CTransferItem* item) {
    if (ResolveExisting(kind, name, item)) NextItem(0);
    else Advance();
}

CTransferDlg::Step CTransferDlg::StartUpload(CTransferItem* item) {
    DWORD policy = m_nDupUpload | (item->forceOverwrite ? DUP_OVERWRITE : 0);
    WriteLog(kLogLevel, L"[v] TRANSFER_UPLOAD   %08x.", static_cast<unsigned>(policy));
    const bool folder = IsFolder(item);
    // The local side must name an entry inside its folder; a folder of the item's own is
    // expanded (its flag 0x800 makes the path the folder itself).
    if (!folder && item->GetLocalPath().IsEmpty()) {
        EndRow(item, kFailed);
        return STEP_NEXT;
    }
    if (!folder && !EnsureChannel()) {
        EndRow(item, kFailed);
        return STEP_NEXT;
    }
    if (policy & DUP_OVERWRITE) policy &= ~static_cast<DWORD>(DUP_RESUME);
    m_request.SetCommand("upload");
    m_request.SetString("status", L"start");
    if (const wchar_t* option = OptionOf(policy)) m_request.SetString("option", option);
    m_request.SetString("name", item->m_szName);
    m_request.SetInt64("size", item->m_nSize);
    m_request.SetString("type", TypeOf(item));
    m_request.SetString("path", item->m_szTarget);
    m_request.SetString("spath", item->m_szSPath);
    m_request.SetString("sid", item->m_szSID);
    m_request.Build();
    item->optionSent = OptionOf(policy) != nullptr;
    if (folder) {
        WriteLog(kLogLevel, L"[M] Find the file in the folder [%d].", m_nCurrent);
        ExpandUploadFolder(item);
        EndRow(item, kFolderMade);
    }
    SendRecord(&m_request);
    WriteLog(kLogLevel, L"[M] OnStart Upload Type:0x%08x %s", static_cast<unsigned>(item->m_nFlags),
             m_request.GetLogText().GetString());
    m_bRequestPending = true;
    return STEP_SENT;
}

CTransferDlg::Step CTransferDlg::StartDownload(CTransferItem* item) {
    // Names come from the server: the local place must be an entry directly inside its folder.
    CString local = item->GetLocalPath();
    if (local.IsEmpty()) {
        WriteLog(kLogLevel, L"[E] Download %s: the name does not stay in %s.", item->m_szName, item->m_szTarget);
        EndRow(item, kFailed);
        return STEP_NEXT;
    }
    const bool folder = IsFolder(item);
    // A plain look at the name: nothing is made or removed to find out.
    const DWORD attributes = ::GetFileAttributesW(local);
    const bool exists = !folder && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (exists && !ResolveExisting(ITEM_DOWNLOAD, item->m_szName, item)) return STEP_NEXT;
    DWORD policy = m_nDupDownload;
    if (exists && (policy & DUP_OVERWRITE) && !::DeleteFileW(local)) {
        DWORD error = GetLastError();
        WriteLog(kLogLevel, L"[E] Download %s: the old file cannot be deleted, %d.", local.GetString(),
                 static_cast<int>(error));
        EndRow(item, kFailed);
        return STEP_NEXT;
    }
    if (folder) {
        // The folder is made first, so its entries have a place; a folder that cannot be made
        // ends the row before anything is asked for.
        if (!::CreateDirectoryW(local, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            WriteLog(kLogLevel, L"[E] Download %s: the folder cannot be made.", local.GetString());
            EndRow(item, kFailed);
            return STEP_NEXT;
        }
        item->SetStatus(ITEM_MAKE);
    } else if (!EnsureChannel()) {
        EndRow(item, kFailed);
        return STEP_NEXT;
    }
    const bool resume = (policy & DUP_RESUME) && !(policy & DUP_OVERWRITE);
    m_request.SetCommand("download");
    m_request.SetString("status", resume ? L"exist" : L"start");
    m_request.SetString("option", resume ? L"join" : ((policy & DUP_OVERWRITE) ? L"over" : L"none"));
    m_request.SetString("name", item->m_szName);
    m_request.SetInt64("size", exists ? GetFileSize64(local) : 0);
    m_request.SetString("path", item->m_szPath);
    m_request.SetString("type", TypeOf(item));
    m_request.SetString("spath", item->m_szSPath);
    m_request.SetString("sid", item->m_szSID);
    m_request.Build();
    item->optionSent = resume || (policy & DUP_OVERWRITE);
    SendRecord(&m_request);
    m_bRequestPending = true;
    if (folder) RequestRedraw(item);
    return STEP_SENT;
}

CTransferDlg::Step CTransferDlg::StartCopyMove(CTransferItem* item, bool move) {
    item->optionSent = BuildServerCopyRequest(m_request, *item, move, move ? m_nDupMove : m_nDupCopy);
    SendRecord(&m_request);
    m_bRequestPending = true;
    return STEP_SENT;
}

void CTransferDlg::SetDone(CTransferItem* item, LONGLONG done) {
    m_pTotal->AddDone(done - item->GetDone());
    item->SetDone(done);
}

// The server has the file queued under the sequence: the local file opens and the worker starts,
// or the row ends and the server's file is given up. False when the file did not open.
bool CTransferDlg::OpenAndStart(CTransferItem* item, int sequence, bool download) {
    SetCurrentItem(item);
    if (!item->Open()) {
        if (item->IsOpen()) item->Close();
        SetCurrentItem(nullptr);
        AbandonFile(download, sequence);
        EndRow(item, kFailed);
        Advance();
        return false;
    }
    StartWorker(item, sequence, ITEM_RUNNING);
    return true;
}

void CTransferDlg::StartWorker(CTransferItem* item, int sequence, DWORD runningState) {
    item->started = true;
    item->SetStatus(runningState);
    TimerControl(MM_START);
    RequestRedraw(item);
    // Each start makes a new result record: the one of an earlier start is forgotten.
    if (CQuarvParse* old = item->GetResult()) m_results.erase(old);
    item->Start(sequence, m_pTotal.get(), 0);
    if (CQuarvParse* result = item->GetResult()) m_results[result] = item;
}

// A record of one entry of a folder the server lists, to queue right behind the folder.
void CTransferDlg::BuildEntry(CQuarvParse& entry, CQuarvParse* reply, CTransferItem* folder, const char* subCommand) {
    const bool entryIsFolder = !reply->Check("type", L"F");
    const bool move = !strcmp(subCommand, "move"), copy = !strcmp(subCommand, "copy");
    CString name = reply->GetString("name");
    entry.SetCommand("file");
    entry.SetSubCommand(subCommand);
    if (move) entry.SetFlag(folder->m_nFlag);
    else if (copy) entry.SetFlag(reply->IsKey("flag") ? reply->GetFlag() : folder->m_nFlag);
    entry.SetString("name", name);
    entry.SetInt64("size", reply->GetInt64("size"));
    entry.SetInt("num", GetItemIconIndex(name, entryIsFolder));
    entry.SetString("status", L"server");
    entry.SetString("type", reply->GetString("type"));
    entry.SetString("path", reply->GetString("path"));
    // A download's entries go into the folder made for it; an unsafe folder name gives them no
    // place at all, and their rows end with an error.
    if (move) entry.SetString("target", MakePath(PATH_SERVER, reply->GetString("target"), name));
    else if (copy) entry.SetString("target", MakePath(PATH_SERVER, folder->m_szTarget, folder->m_szName));
    else entry.SetString("target", folder->GetLocalPath());
    entry.SetString("spath", reply->GetString("spath"));
    entry.SetString("sid", reply->GetString("sid"));
    entry.Build();
}

// ---- Downloads -------------------------------------------------------------------------------

int CTransferDlg::OnDownloadReply(CQuarvParse* record) {
    if (!IsRow(m_nCurrent) || record->IsKey("data")) return 0;
    CTransferItem* item = RowItem(m_nCurrent);
    CTransferItem* current = m_pCurrent;
    const int sequence = record->GetInt("num");

    // The worker's word: its file is done, failed or was cancelled.
    if (current && (record->Check("status", L"end") || record->Check("status", L"error"))) {
        m_bRequestPending = false;
        StopTimer();
        current->Close();
        SetCurrentItem(nullptr);
        if (record->Check("status", L"error")) {
            EndRow(current, kFailed);
        } else if (current->cancelRequested) {
            // Cancelled: what came stays, and the row says it was cancelled, not done.
            EndRow(current, kSkipped);
        } else {
            SetDone(current, current->m_nSize);
            EndRow(current, kDone);
        }
        Advance();
        return 0;
    }

    // Everything else answers the request of the current row.
    const bool answers = m_bRequestPending && item && !current;
    if (record->Check("option", L"folder")) {
        if (!answers || !IsFolder(item)) return 0;
        if (record->Check("status", L"end")) {
            EndRow(item, kFolderMade);
            Advance();
        } else {
            CQuarvParse entry;
            BuildEntry(entry, record, item, "none");
            AddItem(&entry, m_nCurrent + 1);
        }
        return 0;
    }
    const bool starts = record->Check("status", L"ok") || record->Check("status", L"exist");
    if (!answers) {
        // The server has a file queued that nobody will take.
        if (starts) AbandonFile(true, sequence);
        WriteLog(kLogLevel, L"[M] A download reply no request waits for: %s", record->GetLogText().GetString());
        return 0;
    }
    if (record->Check("status", L"error")) {
        // The server refused the request: the row says why.
        m_bRequestPending = false;
        EndRow(item, kFailed, sequence);
        Advance();
        return 0;
    }
    if (!starts) {
        WriteLog(kLogLevel, L"Download %s...........................", record->GetString("status").GetString());
        return 0;
    }
    m_bRequestPending = false;
    if (item->cancelRequested || IsFolder(item)) {
        AbandonFile(true, sequence);
        EndRow(item, item->cancelRequested ? kSkipped : kFailed);
        Advance();
        return 0;
    }
    if (record->Check("status", L"exist")) {
        const LONGLONG local = item->GetFileSize();
        const LONGLONG server = record->GetInt64("size");
        if (server < local) {
            // The server has less than this computer: nothing of the local file may go.
            WriteLog(kLogLevel, L"[E] Download %s: the server has %I64d bytes, this computer %I64d.", item->m_szName,
                     server, local);
            AbandonFile(true, sequence);
            EndRow(item, kFailed);
            Advance();
            return 0;
        }
        if (server != local) {
            SetDone(item, local);
            m_pTotal->m_nSize += server - item->m_nSize;
            item->m_nSize = server;
        }
    }
    if (!OpenAndStart(item, sequence, true) && record->Check("status", L"ok")) WriteLog(kLogLevel, L"Cannot Not Open!");
    return 0;
}

// ---- Uploads ---------------------------------------------------------------------------------

int CTransferDlg::OnUploadReply(CQuarvParse* record) {
    CTransferItem* item = RowItem(m_nCurrent);
    const int sequence = record->GetInt("num");
    const bool pending = m_bRequestPending;
    CTransferItem* current = m_pCurrent;

    // The worker's word: its file is done, failed or was cancelled.
    if (current && (record->Check("status", L"end") || record->Check("status", L"cancel") ||
                    record->Check("status", L"error"))) {
        m_bRequestPending = false;
        StopTimer();
        if (record->Check("status", L"error")) {
            WriteLog(kLogLevel, L"[E] Upload error %s.", record->GetLogText().GetString());
            current->Close();
            SetCurrentItem(nullptr);
            EndRow(current, kFailed, sequence);
            Advance();
            return 0;
        }
        const bool cancelled = record->Check("status", L"cancel") || current->cancelRequested;
        // The closing record goes to the server; a cancelled file says so, with the bytes it
        // took and where it lies, so that its part can be resumed. The end frame went all the same.
        m_request.Copy(record);
        if (cancelled) {
            m_request.SetString("status", L"cancel");
            m_request.SetInt64("size", current->GetDone());
            m_request.SetString("path", current->m_szTarget);
            m_request.Build();
        }
        SendRecord(&m_request);
        current->Close();
        SetCurrentItem(nullptr);
        if (cancelled) {
            EndRow(current, ITEM_CANCEL | ITEM_COMPLETE);
        } else {
            SetDone(current, current->m_nSize);
            EndRow(current, kDone);
        }
        Advance();
        return 0;
    }

    // Everything else answers the request of the current row.
    if (!pending || !item || current) {
        if (record->Check("status", L"ok") && sequence) AbandonFile(false, sequence);
        WriteLog(kLogLevel, L"[M] An upload reply no request waits for: %s", record->GetLogText().GetString());
        return 0;
    }
    m_bRequestPending = false;

    if (record->Check("status", L"error")) {
        WriteLog(kLogLevel, L"[E] Upload error %s.", record->GetLogText().GetString());
        EndRow(item, kFailed, sequence);
        Advance();
        return 0;
    }
    // A folder's request only makes it: its entries are queued already, so any answer moves on.
    if (record->Check("status", L"next") || IsFolder(item)) {
        WriteLog(kLogLevel, L"[m] Upload status is NEXT %s.", record->GetLogText().GetString());
        // A refusal names its reason: the file the server would not take ends with it.
        if (!IsFolder(item) && sequence != 0) EndRow(item, kFailed, sequence);
        Advance();
        return 0;
    }
    if (record->Check("status", L"exist")) {
        if (item->cancelRequested) {
            EndRow(item, kSkipped);
            Advance();
        } else if (item->optionSent) {
            // Asked to overwrite or resume and told "exist" again: one more try would never end.
            WriteLog(kLogLevel, L"[E] Upload %s: the server keeps the file.", item->m_szName);
            EndRow(item, kFailed, sequence);
            Advance();
        } else if (item->m_nFlag & 0x100) {
            // A backup row overwrites what an earlier backup left; the other rows keep the policy.
            item->forceOverwrite = true;
            WriteLog(kLogLevel, L"[v] FLAG_BACKUP_PROCESS   %08x.", static_cast<unsigned>(m_nDupUpload | DUP_OVERWRITE));
            NextItem(0);
        } else {
            GoOnExisting(ITEM_UPLOAD, record->GetString("name"), item);
        }
        return 0;
    }
    if (record->Check("status", L"ok")) {
        const LONGLONG held = record->GetInt64("size");
        if (item->cancelRequested || held < 0 || held > item->m_nSize) {
            // The server waits for bytes no worker will send: the channel goes with them.
            if (!item->cancelRequested)
                WriteLog(kLogLevel, L"[E] Upload %s: the server holds %I64d of %I64d bytes.", item->m_szName, held,
                         item->m_nSize);
            AbandonFile(false, sequence);
            EndRow(item, item->cancelRequested ? kSkipped : kFailed);
            Advance();
            return 0;
        }
        SetDone(item, held);
        OpenAndStart(item, sequence, false);
        return 0;
    }
    // Nothing this window knows: the request still waits for its answer.
    m_bRequestPending = true;
    return 0;
}

// ---- Server copies and moves -----------------------------------------------------------------

int CTransferDlg::OnMoveReply(CQuarvParse* record) { return OnServerCopyReply(record, true); }

int CTransferDlg::OnCopyReply(CQuarvParse* record) { return OnServerCopyReply(record, false); }

int CTransferDlg::OnServerCopyReply(CQuarvParse* record, bool move) {
    CTransferItem* item = RowItem(m_nCurrent);
    const DWORD kind = move ? ITEM_MOVE : ITEM_COPY;
    if (!item || !(item->m_nFlags & kind)) return 0;

    if (record->Check("option", L"folder")) {
        if (record->Check("status", L"end")) {
            StopTimer();
            SetCurrentItem(nullptr);
            EndRow(item, kFolderMade);
            Advance();
        } else {
            CQuarvParse entry;
            BuildEntry(entry, record, item, move ? "move" : "copy");
            AddItem(&entry, m_nCurrent + 1);
        }
        return 0;
    }
    if (record->Check("status", L"exist")) {
        m_bRequestPending = false;
        if (item->cancelRequested) {
            EndRow(item, kSkipped);
            Advance();
        } else if (item->optionSent) {
            EndRow(item, kFailed, record->GetInt("num"));
            Advance();
        } else {
            GoOnExisting(kind, record->GetString("name"), item);
        }
        return 0;
    }
    if (record->Check("status", L"next")) {
        Advance();
        return 0;
    }
    if (record->Check("status", L"ok")) {
        m_bRequestPending = false;
        SetCurrentItem(item);
        if (!move) TimerControl(MM_START);
        RequestRedraw(item);
        return 0;
    }
    if (record->Check("status", L"end")) {
        StopTimer();
        SetDone(item, item->m_nSize);
        item->m_nSeconds = 0;
        m_nRemain = 0;
        m_nRate = 0;
        m_nPercent = 100;
        SetCurrentItem(nullptr);
        EndRow(item, kDone);
        Advance();
        return 0;
    }
    if (record->Check("status", L"error")) {
        // A refusal ends the row with its reason; the queue goes on.
        StopTimer();
        SetCurrentItem(nullptr);
        EndRow(item, kFailed, record->GetInt("num"));
        Advance();
        return 0;
    }
    if (m_pCurrent) SetDone(m_pCurrent, record->GetInt64("size"));
    return 0;
}

// ---- Folders and cancelling ------------------------------------------------------------------

void CTransferDlg::ExpandUploadFolder(CQuarvFileTransfer* item) {
    CString folder = (item->m_nFlag & 0x800) ? CString(item->m_szPath) : MakeSafeLocalPath(item->m_szPath, item->m_szName);
    CString target = MakePath(PATH_SERVER, item->m_szTarget, item->m_szName);
    WriteLog(kLogLevel, L"[M] Source:[%s] Target:[%s].", folder.GetString(), target.GetString());
    if (folder.IsEmpty()) return;
    WIN32_FIND_DATAW found{};
    // The pattern is joined by hand: MakePath would clean its wildcards away.
    HANDLE find = ::FindFirstFileW(folder + L"\\*.*", &found);
    if (find == INVALID_HANDLE_VALUE) return;
    CQuarvParse entry;
    do {
        if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..")) continue;
        // A link or junction is not followed: it may lead anywhere, or back into this folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            WriteLog(kLogLevel, L"[M] %s is a link: it is not uploaded.", found.cFileName);
            continue;
        }
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.SetCommand("file");
        entry.SetString("name", found.cFileName);
        entry.SetInt64("size", (static_cast<LONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
        entry.SetInt("num", GetItemIconIndex(found.cFileName, isFolder));
        entry.SetString("status", L"client");
        entry.SetString("type", isFolder ? L"D" : L"F");
        entry.SetString("path", folder);
        entry.SetString("target", target);
        entry.SetString("sid", item->m_szSID);
        entry.SetString("spath", item->m_szSPath);
        entry.SetFlag(item->m_nFlag & ~0x800u);
        entry.Build();
        AddItem(&entry, m_nCurrent + 1);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
}

void CTransferDlg::OnTransferCancel() {
    if (!IsRow(m_nSelected)) return;
    CTransferItem* item = RowItem(m_nSelected);
    if (item && item->IsRunning()) {
        // A running row is cancelled, never removed: its worker and its file are in use.
        item->cancelRequested = true;
        if (item->m_nFlags & ITEM_DOWNLOAD) {
            m_request.SetCommand("download");
            m_request.SetString("status", L"cancel");
            m_request.SetInt64("size", item->GetDone());
            m_request.SetInt("num", item->GetSequence());
            m_request.Build();
            SendRecord(&m_request);
        } else {
            item->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, m_nSelected);
        }
        return;
    }
    if (item && m_nSelected == m_nCurrent && m_bRequestPending) {
        // Its request is out: the answer ends the row.
        item->cancelRequested = true;
        return;
    }
    RemoveRows({m_nSelected}, true);
    m_nSelected = -1;
}
