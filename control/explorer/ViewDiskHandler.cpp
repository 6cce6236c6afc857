// The explorer view's command handler: the hub between the explorer controls, the dialogs and
// the main control, the road of a folder listing and the refresh bits.
#include "control/explorer/ViewDisk.h"
#include "control/explorer/CopyMove.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/RemoteFilePane.h"
#include "control/explorer/RemotePane.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/QuarvParse.h"
#include "common/QuarvText.h"

namespace {
// Posted copies kept: the receivers read each in its turn, long before this many more follow.
const size_t kPostedKept = 64;

// The same argument carries a text, a tree item, a control id or refresh bits under other codes,
// so the result may be used only in the cases that expect a record.
CQuarvParse* Record(LPARAM argument) { return reinterpret_cast<CQuarvParse*>(argument); }
}

// Waits for the main control to finish, so the argument need only live for the call. Gives 0 when
// there is no main window, which cannot be told from an answer of 0.
LRESULT CViewDisk::SendToMain(WPARAM code, LPARAM argument) {
    CWnd* main = GetMainControl();
    return main && main->GetSafeHwnd() ? main->SendMessage(WM_QUARV_COMMAND, code, argument) : 0;
}

// The queue owns the copies and the receiver must not free them. A returned pointer stays valid
// until 64 further copies have been made: the 65th push frees the first copy.
CQuarvParse* CViewDisk::KeepPosted(CQuarvParse* record) {
    // Kept for the process, not the view: a post may still wait in the queue when the view goes.
    static std::deque<std::unique_ptr<CQuarvParse>> posted;
    posted.push_back(std::make_unique<CQuarvParse>());
    posted.back()->Copy(record);
    while (posted.size() > kPostedKept) posted.pop_front();
    return posted.back().get();
}

// For records the caller may change or free at once. Without a record or a main window the request
// is dropped silently.
void CViewDisk::PostToMain(CQuarvParse* record) {
    CWnd* main = GetMainControl();
    if (!record || !main || !main->GetSafeHwnd()) return;
    main->PostMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(KeepPosted(record)));
}

// Runs at logout and again when a login reply arrives, so one login's folders and files never mix
// with those of the next.
void CViewDisk::EmptyServerSide() {
    m_treeRemote.ResetRoots();
    m_listRemote.DeleteAllItems();
}

// Gives 1 for a command that ran, for an unknown code and after an exception, which ends the
// command here. MM_RECEIVE returns the reply handler's 0, and listing and history commands without
// an argument also give 0.
LRESULT CViewDisk::OnQuarvCommand(WPARAM code, LPARAM argument) {
    try {
        // A drop's command from the drag-and-drop manager: the builders run for the drop's records.
        if (argument == DROP_COMMAND_ARGUMENT && (code == MM_MOVE || code == MM_COPY || code == MM_DOWNLOAD || code == MM_UPLOAD)) {
            OnDropCommand(code);
            return 1;
        }
        CQuarvParse* record = Record(argument);
        switch (code) {
        case MM_RECEIVE: return OnReceive(record);
        case MM_ERROR: ShowErrorText(GetLangText(9870), argument ? reinterpret_cast<LPCWSTR>(argument) : L""); break;
        case MM_LOGGEDOUT:
        case MM_LOGOUT: EmptyServerSide(); break;
        case MM_SEND: if (record) SendToMain(MM_SEND, argument); break;
        case MM_DOWNLOAD: OnDownload(); break;
        case MM_UPLOAD: OnUpload(); break;
        case MM_NEXT:
            CDragDropManager::Global.Reset();
            OnRefresh(argument);
            break;
        case MM_OPEN:
            // The selection comes first, because the list's parent folder is then read from the
            // tree's selected record.
            if (argument) m_treeRemote.SelectRecord(reinterpret_cast<FILEITEMDATA*>(argument));
            m_listRemote.DeleteAllItems();
            m_listRemote.SetParentItem(m_treeRemote.GetSelectedRecord());
            break;
        case MM_USERINFO:
            if (!record) return 0;
            OnListingRequest(record);
            break;
        case MM_LOCALOPEN:
        case MM_LOCALSELECT: OnLocalFolder(code, argument); break;
        case MM_PANEBUTTON: OnPaneButton(true); break;
        case MM_PANEBUTTON2: OnPaneButton(false); break;
        case MM_FOLDERINFO: OnShowFolderInfo(); break;
        case MM_MAKEFOLDER:
            // A local folder is made by the local controls themselves.
            if (record && (m_nFocusCtrl == IDC_VIEWDISK_REMOTETREE || m_nFocusCtrl == IDC_VIEWDISK_REMOTEFILE))
                PostToMain(record);
            break;
        case MM_DELETE:
            if (record && (m_nFocusCtrl == IDC_VIEWDISK_REMOTETREE || m_nFocusCtrl == IDC_VIEWDISK_REMOTEFILE)) {
                // Only for a server focus. The record is copied and sent at once, so the main
                // control has handled it before the sender continues.
                m_pRequest->Copy(record);
                SendToMain(MM_SEND, reinterpret_cast<LPARAM>(m_pRequest));
            }
            break;
        case MM_RENAME:
        case MM_USER: PostToMain(record); break;
        case MM_FORWARD:
        case MM_BACK:
            if (!argument) return 0;
            // Moving through the history must not add to it. OnListingRequest reads the flag for
            // the listing that follows and then sets it back to true.
            m_bAddHistory = false;
            m_treeRemote.SelectItem(reinterpret_cast<HTREEITEM>(argument));
            break;
        case MM_UP: {
            HTREEITEM selected = m_treeRemote.GetSelectedItem();
            // A root has no parent, so Up does nothing there.
            HTREEITEM parent = selected ? m_treeRemote.GetParentItem(selected) : nullptr;
            if (parent) m_treeRemote.SelectItem(parent);
            break;
        }
        case MM_SEARCH:
            // One code with two uses: without a record it opens the search form, with one it
            // carries the query to the server.
            if (!record) ShowSearchPane(MM_SEARCH);
            else PostToMain(record);
            break;
        case MM_FOLDER: ShowSearchPane(MM_FOLDER); break;
        case MM_FOCUS: OnSelectCtrl(static_cast<int>(argument)); break;
        case MM_PANEUPDATE: UpdateFolderInfo(record); break;
        case MM_SHOW:
            if (argument == IDC_VIEWDISK_REMOTEFILE) {
                ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
                OnSelectCtrl(IDC_VIEWDISK_REMOTEFILE);
            } else if (argument == 218) {
                m_listRemote.ShowWindow(SW_HIDE);
                OnSelectCtrl(218);
            }
            break;
        case MM_APPLY:
            // Sent: the page's record may go right after the main control has written it.
            if (record) SendToMain(MM_SEND, argument);
            break;
        case MM_REFRESH: OnRefresh(argument); break;
        case MM_MESSAGE:
            if (record) {
                // The text goes into the information record kept with the current tree node, so
                // the node holds the new message without another listing. Build follows the
                // change, as it does for the requests.
                FILEITEMDATA* item = m_treeRemote.GetNodeRecord(m_treeRemote.GetCurrentNode());
                if (auto* info = item ? reinterpret_cast<CQuarvParse*>(item->Info) : nullptr) {
                    info->SetString("message", record->GetString("message"));
                    info->Build();
                }
            }
            break;
        case MM_MOVE:
        case MM_COPY: OnServerCopyMove(code); break;
        case MM_HELP: OnHelp(); break;
        case MM_LANGUAGE: UpdateTexts(); break;
        case MM_STATUSTEXT: m_labelMessage.SetText(argument ? reinterpret_cast<LPCWSTR>(argument) : L""); break;
        case MM_BOARD: m_listBoard.SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 10); break;
        case MM_CLICK_HOME: OnHome(); break;
        case MM_CLICK_NEWFOLDER: OnNewFolder(); break;
        case MM_CLICK_DELETE: OnDelete(); break;
        case MM_CLICK_UPLOAD: OnUpload(); break;
        case MM_CLICK_DOWNLOAD: OnDownload(); break;
        case MM_CLICK_MAIL: OnMail(); break;
        case MM_CLICK_NOTICE: OnNotice(); break;
        case MM_CLICK_OPTION: OnOptions(); break;
        case MM_CLICK_HELP: OnHelp(); break;
        case MM_CLICK_ADMIN: OnManager(); break;
        default: break;
        }
    } catch (...) {
    }
    return 1;
}

// The option "folder" marks a listing for the tree only, which leaves the file list alone. For any
// other listing the list is emptied and given its new parent before the request goes out, because
// the rows come in later as separate replies.
void CViewDisk::OnListingRequest(CQuarvParse* request) {
    if (!request->Check("option", L"folder")) {
        m_listRemote.DeleteAllItems();
        m_listRemote.SetParentItem(m_treeRemote.GetSelectedRecord());
        ShowErrorText(GetLangText(9872), request->GetString("path"));
    }
    // A request without an id is made in the name of the logged-in user. The caller's record
    // itself is changed here.
    if (!request->IsKey("id")) {
        request->SetString("id", g_LoginInfo.GetID());
        request->Build();
    }
    if (m_bAddHistory && m_pRemotePane) m_pRemotePane->AddHistory(m_treeRemote.GetSelectedItem());
    m_bAddHistory = true;
    // Posted as a copy, so the caller may rebuild its record straight away; OnLoginReply passes
    // m_pRequest itself.
    PostToMain(request);
    if (m_listRemote.IsWindowVisible() && m_pLocalPane)
        m_pLocalPane->SetCaption(GetLangText(9897) + request->GetString("path"));
}

// Bits 1 and 2 both refresh the whole local side, 4 empties and lists the server files, 8 rebuilds
// the current node's children, and 0 means all of them. So 3 stops after the local part, 4 asks
// for "all" and keeps the tree's children, and 8 alone asks for "folder" and keeps the file list.
void CViewDisk::OnRefresh(LPARAM bits) {
    if (bits == 0) bits = 0xF;
    if (bits & 3) {
        HTREEITEM node = m_treeLocal.GetSelectedItem();
        if (node) {
            if (LOCALITEMDATA* folder = m_treeLocal.GetNodeItem(node)) m_listLocal.FillFolder(folder);
            // Collapsed and expanded again: the tree lists a node's children on each expansion.
            m_treeLocal.Expand(node, TVE_COLLAPSE);
            m_treeLocal.Expand(node, TVE_EXPAND);
            m_treeLocal.SelectItem(node);
        }
        m_listLocal.SetParentItem(m_treeLocal.GetSelectedRecord());
    }
    if (!(bits & 0xC)) return;
    if (bits & 4) m_listRemote.DeleteAllItems();
    HTREEITEM current = m_treeRemote.GetCurrentNode();
    if (bits & 8) m_treeRemote.DeleteChildren(current);
    const bool all = (bits & 4) != 0;
    // The tree notes the listing, so that its replies find their node.
    CQuarvParse* listing = m_treeRemote.PrepareListing(current, all ? TRUE : FALSE);
    FILEITEMDATA* folder = m_listRemote.GetParentItem();
    // Setting the command clears a record: the tree's listing is copied over a record that has it.
    m_pRequest->Reset();
    m_pRequest->SetCommand("file");
    m_pRequest->SetSubCommand("list");
    if (listing) m_pRequest->Copy(listing);
    // Set after the copy so that these values replace the ones from the tree's listing.
    m_pRequest->SetString("option", all ? L"all" : L"folder");
    if (!listing) m_pRequest->SetString("path", folder->Path);
    // A folder record with an empty ID is listed under the logged-in user's id.
    m_pRequest->SetString("id", folder->ID[0] ? folder->ID : g_LoginInfo.GetID().GetString());
    m_pRequest->SetString("quota", L"0");
    m_pRequest->Build();
    PostToMain(m_pRequest);
}

void CViewDisk::OnServerCopyMove(WPARAM code) {
    if (!m_pCopyMove || !m_pCopyMove->GetSafeHwnd()) return;
    const int source =
        CDragDropManager::Global.GetDropSource() ? CDragDropManager::Global.GetDropSource() : m_nFocusCtrl;
    // Made the active form before the transfer data is set, because PassOn delivers the "move" and
    // "copy" replies to the active form.
    SetActiveForm(m_pCopyMove);
    m_pCopyMove->ShowWindow(SW_SHOW);
    FILEITEMDATA* target = CDragDropManager::Global.GetTargetRecord();
    // The command code travels with the target, so the same builder serves both moving and
    // copying.
    if (source == IDC_VIEWDISK_REMOTEFILE) m_listRemote.SetTransferData(target, static_cast<int>(code));
    else if (source == IDC_VIEWDISK_REMOTETREE) m_treeRemote.SetTransferData(target, static_cast<int>(code));
}

void CViewDisk::OnDropCommand(WPARAM code) {
    switch (code) {
    case MM_DOWNLOAD: OnDownload(); break;
    case MM_UPLOAD: OnUpload(); break;
    // OnQuarvCommand lets only four codes through, so what is left here is MM_MOVE or MM_COPY.
    default: OnServerCopyMove(code); break;
    }
}

void CViewDisk::OnPaneButton(bool remoteToo) {
    // The server list changes its view only while it shows a folder; the local list changes in
    // either case.
    if (remoteToo && m_listRemote.GetMode() == CRemoteFile::MODE_FOLDER) m_listRemote.ToggleView();
    m_listLocal.ToggleView();
}

// Without a folder the selected node is refreshed: its files are listed again and its children are
// read anew by collapsing and expanding. With one, MM_LOCALOPEN selects it in the tree by its
// path, and MM_LOCALSELECT only fills the file list.
void CViewDisk::OnLocalFolder(WPARAM code, LPARAM argument) {
    auto* folder = reinterpret_cast<LOCALITEMDATA*>(argument);
    if (!folder) {
        HTREEITEM node = m_treeLocal.GetSelectedItem();
        if (LOCALITEMDATA* item = m_treeLocal.GetNodeItem(node)) m_listLocal.FillFolder(item);
        if (node) {
            m_treeLocal.Expand(node, TVE_COLLAPSE);
            m_treeLocal.Expand(node, TVE_EXPAND);
        }
        m_listLocal.SetParentItem(m_treeLocal.GetSelectedRecord());
        return;
    }
    if (code == MM_LOCALOPEN) {
        m_treeLocal.SelectChildByPath(folder);
    } else {
        m_listLocal.FillFolder(folder);
    }
    // Read after the tree's selection may have moved, so the list's parent is the folder now
    // selected.
    m_listLocal.SetParentItem(m_treeLocal.GetSelectedRecord());
    // The title is changed only while the file list is visible, since the notice list can take the
    // same area.
    if (m_listLocal.IsWindowVisible()) SetLocalFileTitle();
}
