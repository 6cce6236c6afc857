// The remote list's commands: clicks, opening folders, the context menu and keys, rename, delete,
// new folder, properties, sharing, mail attachments, dragging and the transfer builder.
#include "control/explorer/RemoteFile.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/RemoteRequests.h"
#include "control/dialogs/FolderNameDialog.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/PropertyDialog.h"
#include "control/pages/SendMailDialog.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"
#include <vector>

namespace {
// Carries out what the user does in the remote list. Most handlers take a request from m_requests,
// fill it from a row's record or from m_parent, and pass it to the parent window, which gets it as
// WM_QUARV_COMMAND. Menu commands on a single item work on m_nRightClick, which OnRightClick sets
// and which is -1 for the folder itself; delete, mail and transfer work on the selection. Rename
// and delete change the rows at once and then ask for a fresh listing.
const UINT kLogLevel = 0x4200;
// The confirmation names the rows up to this many characters.
const int kNamesShown = 200;

}

// The reflected notifications are those the list sends to its parent, so they arrive here only
// when the parent window passes them back.
BEGIN_MESSAGE_MAP(CRemoteFile, CListCtrl)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(LVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
    ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, OnDeleteAllItems)
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SYSKEYDOWN, OnSysKey)
    ON_COMMAND(ID_CONTROLMENU_PROPERTY, OnProperty)
    ON_COMMAND(ID_CONTROLMENU_NEWFOLDER, OnNewFolder)
    ON_COMMAND(ID_CONTROLMENU_SHARE, OnMenuShare)
    ON_COMMAND(ID_CONTROLMENU_DOWNLOAD, OnDownload)
    ON_COMMAND(ID_CONTROLMENU_DELETE, OnMenuDelete)
    ON_COMMAND(ID_CONTROLMENU_RENAME, OnStartRename)
    ON_COMMAND(ID_CONTROLMENU_RELOAD, OnReload)
    ON_COMMAND(ID_CONTROLMENU_SENDMAIL, OnSendMail)
END_MESSAGE_MAP()

void CRemoteFile::SendFocus() {
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 210);
}

void CRemoteFile::OnClick(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMITEMACTIVATE*>(nmhdr);
    // A click beside the rows gives no record and leaves g_selectedItem as the last clicked row
    // set it.
    if (FILEITEMDATA* item = GetRowRecord(info->iItem)) {
        g_selectedItem.Reset();
        g_selectedItem.SetCommand("file");
        g_selectedItem.SetString("dept", g_LoginInfo.GetDeptName());
        g_selectedItem.SetString("alias", item->Alias);
        g_selectedItem.SetString("spath", item->SP);
        g_selectedItem.SetString("id", item->ID);
        g_selectedItem.SetInt64("size", item->Size);
        g_selectedItem.SetInt("author", static_cast<int>(item->Rights));
        g_selectedItem.Build();
        if (CQuarvParse* nested = NestedOf(item)) g_selectedItem.SetInfo(nested);
    }
    SendFocus();
}

void CRemoteFile::OnDblClick(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    Open(reinterpret_cast<NMITEMACTIVATE*>(nmhdr)->iItem);
}

// Opening a file shows its properties; anything else becomes the current folder. m_parent is
// turned into the opened folder first, and its address then goes to the parent window with
// MM_OPEN. Search rows do not open.
void CRemoteFile::Open(int row) {
    FILEITEMDATA* item = GetRowRecord(row);
    if (m_nMode == MODE_SEARCH || !item) return;
    if (item->Flags & FIF_SERVER_FILE) {
        // OnProperty finds its row through m_nRightClick, so a double-click has to set it first.
        m_nRightClick = row;
        OnProperty();
        return;
    }
    FILEITEMDATA::SetText(m_parent.Path, JoinServerPath(m_parent.Path, item->Name));
    FILEITEMDATA::SetText(m_parent.Alias, item->Alias);
    // Without one of these bits the opened folder keeps the ID and SP of the folder it lies in.
    if (item->Flags & 0x0E900000) {
        FILEITEMDATA::SetText(m_parent.ID, item->ID);
        FILEITEMDATA::SetText(m_parent.SP, item->SP);
    }
    m_parent.Flags = item->Flags;
    WriteLog(kLogLevel, L"### %s\r\n", GetItemLogText(m_parent).GetString());
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_OPEN, reinterpret_cast<LPARAM>(&m_parent));
}

void CRemoteFile::OnRightClick(NMHDR*, LRESULT* result) {
    *result = 1;
    // The row comes from the message position, not from the notification, the same position at
    // which the menu opens.
    const int row = HitTestMessagePos();
    FILEITEMDATA* item = GetRowRecord(row);
    // With -1 kept here, Properties shows the current folder, while Rename and Share find no row
    // and do nothing.
    m_nRightClick = item ? row : -1;
    // A click on empty space offers the menu for the folder shown, judged by its flags and rights.
    if (!item) item = &m_parent;
    if (std::unique_ptr<CControlMenu> menu{CControlMenu::Create(0)}) {
        menu->UpdateMenu(GetMainStatus(), item->Flags, item->Rights);
        DWORD pos = ::GetMessagePos();
        menu->Track(this, GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    }
    SendFocus();
}

void CRemoteFile::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // The drag manager comes first, and a key it takes reaches neither the commands below nor the
    // list's own handling.
    if (CDragDropManager::Global.OnKeyDown(key)) return;  // Esc ends a drag
    switch (key) {
    case VK_DELETE: OnMenuDelete(); break;
    case VK_F1:
        if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_HELP, 0);
        return;
    case VK_F5: OnReload(); break;
    case VK_F10: OnProperty(); break;
    default: break;
    }
    CListCtrl::OnKeyDown(key, repeat, flags);
}

// F10 is a system key: it arrives as WM_SYSKEYDOWN.
LRESULT CRemoteFile::OnSysKey(WPARAM key, LPARAM) {
    // The properties are those of the row last right-clicked, or of the folder when there is none,
    // whatever is selected. Default still runs so that other system keys keep working.
    if (key == VK_F10) OnProperty();
    return Default();
}

void CRemoteFile::OnDownload() {
    // Posted, so the menu or key handler is finished before the parent window starts on it.
    if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_DOWNLOAD, 0);
}

void CRemoteFile::OnReload() {
    if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_REFRESH, 4);
}

void CRemoteFile::OnStartRename() {
    // EditLabel brings on OnBeginLabelEdit, which notes the row that OnEndLabelEdit will accept.
    if (GetRowRecord(m_nRightClick)) EditLabel(m_nRightClick);
}

void CRemoteFile::OnSendMail() {
    CSendMailDialog dialog(this);
    dialog.SetFlag(CSendMailDialog::FLAG_ASK_PARENT);
    dialog.DoModal();
}

// Runs in a fixed order: rights, names for the question, one request per row, a closing request,
// then the rows themselves. The requests read the records, and deleting a row frees its record, so
// the rows have to go last.
void CRemoteFile::OnMenuDelete() {
    // The right is checked once, on the folder shown; the rows' own Rights are not looked at.
    if (!(m_parent.Rights & 0x10)) {
        ShowLangBox(this, 9942, 9382, MB_OK);
        return;
    }
    // The row numbers are collected before the question and the requests, so the rows deleted are
    // those the user was asked about.
    std::vector<int> rows;
    CString names;
    for (POSITION pos = GetFirstSelectedItemPosition(); pos;) {
        int row = GetNextSelectedItem(pos);
        rows.push_back(row);
        // Later rows are still deleted, just not named. With 195 characters so far, a 10-character
        // name and its separator make 207, so ", ..." is added and naming stops.
        if (names.GetLength() >= kNamesShown) continue;
        if (!names.IsEmpty()) names += L", ";
        names += GetItemText(row, 0);
        if (names.GetLength() >= kNamesShown) names += L", ...";
    }
    // Nothing chosen, nothing to ask about.
    if (rows.empty()) return;
    if (frame::ShowMessageBox(m_hWnd, FormatLangText(9383, names), GetLangText(9382), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    CWnd* view = GetParent();
    for (int row : rows) {
        FILEITEMDATA* item = GetRowRecord(row);
        if (!item) continue;
        if (!(item->Flags & (FIF_SERVER_FILE | FIF_SERVER_FOLDER))) {
            WriteLog(kLogLevel, L"CLocalFile::OnMenuDelete This is file 0x%04x %s\r\n", item->Flags, item->Path);
            continue;
        }
        // Sent rather than posted, so the parent window has handled this request before the next
        // one is filled.
        CQuarvParse* request = m_requests.Next();
        BuildDeleteRequest(request, item->Name, *item);
        if (view) view->SendMessage(WM_QUARV_COMMAND, MM_DELETE, reinterpret_cast<LPARAM>(request));
    }
    // Closes the series for the parent window. It goes out after the last row's request and
    // carries the folder's path.
    CQuarvParse* end = m_requests.Next();
    BuildDeleteEnd(end, m_parent.Path);
    if (view) view->SendMessage(WM_QUARV_COMMAND, MM_DELETE, reinterpret_cast<LPARAM>(end));
    SetRedraw(FALSE);
    // Deletes from the bottom up, because a deletion renumbers the rows below it. Of rows 2 and 5,
    // 5 goes first and 2 is still right; the other way round, the second would have become 4.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteItem(*it);
    UpdateWindow();
    SetRedraw(TRUE);
    Invalidate();
    // A delete that the server refuses comes back with the folder's listing.
    OnReload();
}

void CRemoteFile::OnNewFolder() {
    // Judged by the rights on the folder shown, in which the new folder is to lie.
    if (!(m_parent.Rights & 8)) {
        ShowLangBox(this, 9943, 9000, MB_OK);
        return;
    }
    CFolderNameDialog dialog(this);
    if (dialog.DoModal() != IDOK || dialog.GetName().IsEmpty()) return;
    CQuarvParse* request = m_requests.Next();
    BuildMakeRequest(request, dialog.GetName(), m_parent);
    // The message is posted, so the request has to outlive this handler. It comes from the list's
    // m_requests for that reason and not from a local variable.
    if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_MAKEFOLDER, reinterpret_cast<LPARAM>(request));
}

void CRemoteFile::OnBeginLabelEdit(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    // Notes the one row whose end of editing counts.
    m_nEditing = reinterpret_cast<NMLVDISPINFOW*>(nmhdr)->item.iItem;
}

void CRemoteFile::OnEndLabelEdit(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(nmhdr);
    // One end per edit: the edit box's going may report it a second time.
    if (info->item.iItem < 0 || info->item.iItem != m_nEditing) return;
    // Cleared before the message box and the sent request below, either of which lets further
    // messages in; a second report of the same edit then no longer matches.
    m_nEditing = -1;
    FILEITEMDATA* item = GetRowRecord(info->item.iItem);
    // The text is null when the edit was cancelled.
    if (!info->item.pszText || !item) return;
    CString name = info->item.pszText;
    if (name == item->Name || name.IsEmpty()) return;
    // The same names as the folder-name dialog takes.
    if (!CFolderNameDialog::IsValidName(name)) {
        ShowLangBox(this, 9962, 9874, MB_OK);
        return;
    }
    CQuarvParse* request = m_requests.Next();
    request->SetCommand("file");
    request->SetSubCommand("update");
    request->SetString("option", L"file");
    request->SetString("name", name);
    // Takes the old name from the record, so the request has to be built before the record is
    // renamed below.
    request->SetString("oldname", item->Name);
    request->SetString("path", item->Path);
    request->SetString("sid", item->ID);
    request->SetString("spath", item->SP);
    request->Build();
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_RENAME, reinterpret_cast<LPARAM>(request));
    // The index is keyed by Name: the entry has to go under the old name before the text changes,
    // and is made again under the new one. If another row already has the new name, that row keeps
    // the entry.
    UnindexName(item);
    FILEITEMDATA::SetText(item->Name, name);
    IndexName(item);
    // The handler answers 0, which makes the list drop the typed text, so the label is set here.
    SetItemText(info->item.iItem, 0, name);
    // A rename that the server refuses comes back with the folder's listing.
    OnReload();
}

void CRemoteFile::OnProperty() {
    const FILEITEMDATA* item = GetRowRecord(m_nRightClick);
    CString type, id;
    if (item) {
        type = GetItemText(m_nRightClick, 2);
        id = item->ID;
    } else {
        item = &m_parent;
        type = GetFolderTypeText();
        // A current folder without an ID of its own is shown under the signed-in user's.
        id = item->ID[0] ? CString(item->ID) : g_LoginInfo.GetID();
    }
    CQuarvParse* request = m_requests.Next();
    BuildPropertyRecord(request, *item, 0x20000000, MakePath(PATH_SERVER, item->Path, CString()), type, id, item->Name);
    ShowPropertyPage(GetParent(), request, CPropertyDialog::PAGE_FILEINFO);
}

void CRemoteFile::OnMenuShare() {
    FILEITEMDATA* item = GetRowRecord(m_nRightClick);
    // Sharing needs a row: called for the folder's background, m_nRightClick is -1 and nothing
    // happens.
    if (!item || !IsShareable(*item, L"Cannnot Share the folder(file) of the other user.\r\n")) return;
    CQuarvParse* request = m_requests.Next();
    BuildShareRecord(request, (item->Flags & FIF_SERVER_FOLDER) != 0, JoinServerPath(item->Path, item->Name), item->Name,
                     item->Size);
    ShowPropertyPage(GetParent(), request, CPropertyDialog::PAGE_SHARE);
}

// Answers MM_PICK with one record per selected file and no closing record. Folders and other rows
// are logged and passed over.
void CRemoteFile::SetMailData(CWnd* asker) {
    if (!asker || !asker->GetSafeHwnd()) return;
    for (POSITION pos = GetFirstSelectedItemPosition(); pos;) {
        int row = GetNextSelectedItem(pos);
        FILEITEMDATA* item = GetRowRecord(row);
        if (!item) continue;
        if (!(item->Flags & FIF_SERVER_FILE)) {
            WriteLog(kLogLevel, L"CLocalFile::SetTransferData This is file 0x%04x %s\r\n", item->Flags, item->Path);
            continue;
        }
        // A search row lies in an area of its own.
        const FILEITEMDATA& ids = (item->Flags & FIF_SEARCH_ROW) ? *item : m_parent;
        // The icon index is not kept in the row's record, so it is fetched from the list and sent
        // as "num".
        LVITEMW lv{};
        lv.mask = LVIF_IMAGE;
        lv.iItem = row;
        GetItem(&lv);
        CQuarvParse* record = m_requests.Next();
        record->SetCommand("file");
        record->SetSubCommand("list");
        record->SetString("name", item->Name);
        record->SetInt64("size", item->Size);
        record->SetInt("num", lv.iImage);
        record->SetString("status", L"server");
        record->SetString("type", L"F");
        record->SetString("path", item->Path);
        record->SetString("sid", ids.ID);
        record->SetString("spath", ids.SP);
        record->Build();
        asker->SendMessage(WM_QUARV_COMMAND, MM_PICK, reinterpret_cast<LPARAM>(record));
    }
}

void CRemoteFile::OnBeginDrag(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMLISTVIEW*>(nmhdr);
    // Key messages go to the window with the focus, so the list needs it for OnKeyDown to see Esc
    // during the drag.
    SetFocus();
    if (FILEITEMDATA* item = GetRowRecord(info->iItem))
        CDragDropManager::Global.BeginDrag(210, item, static_cast<DWORD_PTR>(info->iItem), info->ptAction.x, info->ptAction.y);
    SendFocus();
}

LRESULT CRemoteFile::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The drag manager only gets to see the message; the list handles it as well, whatever the
    // manager did.
    ForwardDragMessage(message, wParam, lParam);
    return CListCtrl::WindowProc(message, wParam, lParam);
}

// The answer is 0 in all cases, also when there is no target, nothing is selected or the sink is
// not ready, so a caller cannot tell from it whether anything was sent.
int CRemoteFile::SetTransferData(FILEITEMDATA* target, int code) {
    if (!target || GetSelectedCount() == 0) return 0;
    CTransferSink sink(code, L"CRemoteFile.SetTransferData AppTypeSmall \r\n");
    if (!sink.IsReady()) return 0;
    const bool server = sink.IsServerSide();
    const CString targetPath = GetTransferTargetPath(*target, server);
    // The dragged row while the drop of a drag from this list is acted on; the folder shown otherwise.
    CDragDropManager& drag = CDragDropManager::Global;
    // Null when the drop did not start in this list, for example when the command came from a
    // menu.
    const FILEITEMDATA* dragged = drag.GetDropSource() == 210 ? drag.GetSourceRecord() : nullptr;
    // A download has mode 0x40. On the server side the target decides: Flags of 0x20000 meet the
    // mask 0xF0000 and give 0x20, Flags without those bits give 0x10.
    const DWORD mode = !server ? 0x40 : (target->Flags & 0xF0000) ? 0x20 : 0x10;
    const FILEITEMDATA* ids = &m_parent;
    // Mode 0x20 names the target's ids and mode 0x10 those of the dragged row; without a drag, and
    // for downloads, the ids of the folder shown remain.
    if (server && mode == 0x20) ids = target;
    else if (server && dragged) ids = dragged;
    for (POSITION pos = GetFirstSelectedItemPosition(); pos;) {
        int row = GetNextSelectedItem(pos);
        FILEITEMDATA* item = GetRowRecord(row);
        if (!item) continue;
        if (!(item->Flags & (FIF_SERVER_FILE | FIF_SERVER_FOLDER))) {
            WriteLog(kLogLevel, L"CLocalFile::SetTransferData This is file 0x%04x %s\r\n", item->Flags, item->Path);
            continue;
        }
        // A search row's download names the row's own area, not the folder shown before.
        const FILEITEMDATA& own = (!server && (item->Flags & FIF_SEARCH_ROW)) ? *item : *ids;
        LVITEMW lv{};
        lv.mask = LVIF_IMAGE;
        lv.iItem = row;
        GetItem(&lv);
        sink.Send(m_requests.Next(), item->Name, item->Size, lv.iImage, mode, (item->Flags & FIF_SERVER_FILE) ? L"F" : L"D",
                  item->Path, targetPath, own);
    }
    // Sent once after the loop, even when all selected rows were passed over.
    sink.Finish(m_requests.Next());
    return 0;
}
