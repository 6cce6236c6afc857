// The remote tree's commands: the window command handler, clicks and the protected shares, the
// context menu, keys, rename, delete, new folder, properties, sharing, dragging and the transfer
// builder.
#include "control/explorer/RemoteTree.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/RemoteRequests.h"
#include "control/dialogs/CheckPasswordDialog.h"
#include "control/dialogs/FolderNameDialog.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/PropertyDialog.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"

namespace {
const UINT kLogLevel = 0x4200;

}

// The menu commands work on m_hCurrent, which a right-click sets to the node under the cursor.
// Delete, F10 and MM_DELETE go through OnSelectedCommand instead, which first moves m_hCurrent to
// the selected node.
BEGIN_MESSAGE_MAP(CRemoteTree, CTreeCtrl)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDW, OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDITW, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDITW, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
    ON_NOTIFY_REFLECT(TVN_DELETEITEMW, OnDeleteItem)
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_SYSKEYDOWN, OnSysKey)
    ON_COMMAND(ID_CONTROLMENU_PROPERTY, OnProperty)
    ON_COMMAND(ID_CONTROLMENU_NEWFOLDER, OnNewFolder)
    ON_COMMAND(ID_CONTROLMENU_SHARE, OnShare)
    ON_COMMAND(ID_CONTROLMENU_DOWNLOAD, OnDownload)
    ON_COMMAND(ID_CONTROLMENU_DELETE, OnDelete)
    ON_COMMAND(ID_CONTROLMENU_RENAME, OnStartRename)
    ON_COMMAND(ID_CONTROLMENU_RELOAD, OnReload)
END_MESSAGE_MAP()

LRESULT CRemoteTree::OnQuarvCommand(WPARAM code, LPARAM argument) {
    switch (code) {
    case MM_RECEIVE:
        if (auto* record = reinterpret_cast<CQuarvParse*>(argument)) {
            m_reply.Copy(record);
            // Only the closing record of a listing, with status "end" and an info part, changes
            // the personal root; other replies are just copied into m_reply.
            if (m_reply.IsSubCommand("list") && m_reply.Check("status", L"end") && m_reply.IsKey("info"))
                if (FILEITEMDATA* root = GetNodeRecord(m_hRoots[ROOT_PERSONAL])) {
                    // Info holds the nested record's pointer as a plain integer, so the old record
                    // has to go before the new pointer overwrites this link to it.
                    DeleteNested(root);
                    root->Info = reinterpret_cast<ULONG_PTR>(m_reply.GetInfo());
                }
        }
        return 0;
    case MM_DOWNLOAD: OnDownload(); return 0;
    case MM_DELETE: OnSelectedCommand(&CRemoteTree::OnDelete); return 0;
    // The argument chooses the answer. 1 highlights the node under the cursor if it is a server
    // folder, clears the highlight otherwise, and returns the record's flags; 2 clears the
    // highlight and returns the record; 4 returns the node, or null if it has no record; 11 just
    // clears the highlight. A caller must cast the result back by the argument it sent.
    case MM_HITTEST: {
        HTREEITEM node = HitTestMessagePos();
        FILEITEMDATA* item = GetNodeRecord(node);
        switch (argument) {
        case 1:
            SelectDropTarget(item && (item->Flags & FIF_SERVER_FOLDER) ? node : nullptr);
            return item ? static_cast<LRESULT>(item->Flags) : 0;
        case 2: SelectDropTarget(nullptr); return reinterpret_cast<LRESULT>(item);
        case 4: return reinterpret_cast<LRESULT>(item ? node : nullptr);
        case 11: SelectDropTarget(nullptr); return 0;
        default: return 0;
        }
    }
    case MM_LANGUAGE: RelabelRoots(); return 0;
    default: return 0;
    }
}

void CRemoteTree::OnDownload() {
    if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_DOWNLOAD, 0);
}

// Publishes the clicked node in g_selectedItem, then decides whether to ask for a password. The
// dialog opens when the nested record is a "share" whose node has another user's ID, has a
// non-empty "pw" and still has status "no". IDOK sets the status to "ok", so the next click on
// that node asks nothing.
void CRemoteTree::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    m_nExpandRequest = 1;
    HTREEITEM node = HitTestMessagePos();
    FILEITEMDATA* item = GetNodeRecord(node);
    CString password;
    CQuarvParse* nested = NestedOf(item);
    if (item) {
        // The global record is refilled for each clicked node, so Reset drops the earlier node's
        // fields; otherwise its info would remain when this node has none.
        g_selectedItem.Reset();
        g_selectedItem.SetCommand("file");
        g_selectedItem.SetString("dept", g_LoginInfo.GetDeptName());
        g_selectedItem.SetString("name", item->ID);
        g_selectedItem.SetString("alias", item->Alias);
        g_selectedItem.SetString("spath", item->SP);
        g_selectedItem.SetString("id", item->ID);
        g_selectedItem.SetInt64("size", item->Size);
        g_selectedItem.SetInt("author", static_cast<int>(item->Rights));
        if (nested) g_selectedItem.SetInfo(nested);
        g_selectedItem.Build();
        if (nested && nested->IsCommand("share") && g_LoginInfo.GetID() != item->ID) password = nested->GetString("pw");
    }
    if (password.IsEmpty()) {
        if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 209);
        return;
    }
    if (!nested->Check("status", L"no")) return;  // unlocked earlier
    CCheckPasswordDialog dialog(this);
    dialog.SetPassword(password);
    if (dialog.DoModal() != IDOK) {
        *result = 1;  // refused: the selection stays where it was
        return;
    }
    nested->SetString("status", L"ok");
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 209);
}

void CRemoteTree::OnRightClick(NMHDR*, LRESULT* result) {
    *result = 1;
    HTREEITEM node = HitTestMessagePos();
    // The menu is to act on the node under the cursor, which need not be the selected one. On
    // empty space the node is null, and the menu is updated with flags and rights of 0.
    SetCurrent(node);
    FILEITEMDATA* item = GetNodeRecord(node);
    std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
    if (!menu) return;
    menu->UpdateMenu(GetMainStatus(), item ? item->Flags : 0, item ? item->Rights : 0);
    // The position is in screen coordinates packed into a DWORD; the signed macros below keep
    // negative values, which occur on a monitor left of or above the primary one.
    DWORD pos = ::GetMessagePos();
    menu->Track(this, GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
}

void CRemoteTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (CDragDropManager::Global.OnKeyDown(key)) return;  // Esc ends a drag
    switch (key) {
    case VK_DELETE: OnSelectedCommand(&CRemoteTree::OnDelete); break;
    case VK_F1:
        if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_HELP, 0);
        return;
    case VK_F5: OnReload(); break;
    case VK_F10: OnSelectedCommand(&CRemoteTree::OnProperty); break;
    default: break;
    }
    CTreeCtrl::OnKeyDown(key, repeat, flags);
}

// F10 is a system key: it arrives as WM_SYSKEYDOWN.
LRESULT CRemoteTree::OnSysKey(WPARAM key, LPARAM) {
    if (key == VK_F10) OnSelectedCommand(&CRemoteTree::OnProperty);
    return Default();
}

// A key or the view's button means the node the user sees selected, not the one last expanded
// or right-clicked.
void CRemoteTree::OnSelectedCommand(void (CRemoteTree::*command)()) {
    if (HTREEITEM selected = GetSelectedItem()) SetCurrent(selected);
    (this->*command)();
}

void CRemoteTree::OnReload() {
    if (CWnd* main = GetMainControl()) main->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 8);
}

void CRemoteTree::OnStartRename() {
    if (m_hCurrent) EditLabel(m_hCurrent);
}

// Deletes the current node on the server and in the tree. The rights bit 0x10 and the share check
// come before the question to the user. After IDOK the view gets two messages, the delete request
// and then an end record with the parent's path, and the node leaves the tree without waiting for
// a reply.
void CRemoteTree::OnDelete() {
    HTREEITEM node = m_hCurrent;
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!item) return;
    // An area's top is never deleted, whatever rights it carries: the personal root is "/".
    if ((item->Flags & FIF_ROOT) || !(item->Rights & 0x10)) {
        ShowLangBox(this, 9942, 9382, MB_OK);
        return;
    }
    if (IsSharedNested(NestedOf(item))) {
        ShowLangBox(this, 9968, 9382, MB_OK);
        return;
    }
    CString path = item->Path;
    // SpanIncluding returns the leading run of separators, so it equals the path only when the
    // path holds nothing else. "/" gives "/" and the box shows the node's label; "/a/b" also gives
    // "/", which differs, so the box shows the path.
    CString named = path.SpanIncluding(CString(GetPathSeparator(PATH_SERVER))) == path ? GetItemText(node) : path;
    if (frame::ShowMessageBox(m_hWnd, FormatLangText(9383, named), GetLangText(9382), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    HTREEITEM parent = GetParentItem(node);
    CWnd* view = GetParent();
    CQuarvParse* request = m_requests.Next();
    // Built while the node still exists: the request is filled from its record, which must not be
    // read once DeleteItem has run.
    BuildDeleteRequest(request, nullptr, *item);
    if (view) view->SendMessage(WM_QUARV_COMMAND, MM_DELETE, reinterpret_cast<LPARAM>(request));
    request = m_requests.Next();
    BuildDeleteEnd(request, GetNodePath(parent));
    if (view) view->SendMessage(WM_QUARV_COMMAND, MM_DELETE, reinterpret_cast<LPARAM>(request));
    // A delete that the server refuses comes back with the parent's listing.
    HTREEITEM selected = GetSelectedItem();
    if (selected && parent && IsInside(selected, node)) {
        // The selection moves to the parent first; its listing then shows what the server has.
        SelectItem(parent);
        DeleteItem(node);
    } else {
        DeleteItem(node);
        if (parent) SendListing(parent, FALSE);
    }
    // The handle of a deleted node must not stay current, or the next menu command would use it.
    SetCurrent(nullptr);
}

void CRemoteTree::OnNewFolder() {
    FILEITEMDATA* item = GetNodeRecord(m_hCurrent);
    if (!item) return;
    if (!(item->Rights & 8)) {
        ShowLangBox(this, 9943, 9000, MB_OK);
        return;
    }
    CFolderNameDialog dialog(this);
    if (dialog.DoModal() != IDOK || dialog.GetName().IsEmpty()) return;
    // Remembers the node the new folder goes under; a cancelled dialog or an empty name leaves the
    // earlier value alone.
    m_hMakeNode = m_hCurrent;
    CQuarvParse* request = m_requests.Next();
    BuildMakeRequest(request, dialog.GetName(), *item);
    // Posted, so the request is read after this method has returned; it therefore comes from
    // m_requests and is not a local.
    if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_MAKEFOLDER, reinterpret_cast<LPARAM>(request));
}

// Rewrites the paths below a node from the top down: each child's path is made from its parent's
// stored path and its own label, then its children follow. The caller must set the node's own path
// first. After a rename from "/a" to "/b", child x goes from "/a/x" to "/b/x", and only then y
// below it to "/b/x/y". A child without a record is skipped with everything under it.
void CRemoteTree::RepathChildren(HTREEITEM node) {
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!item) return;
    for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child)) {
        FILEITEMDATA* own = GetNodeRecord(child);
        if (!own) continue;
        FILEITEMDATA::SetText(own->Path, JoinServerPath(item->Path, GetItemText(child)));
        RepathChildren(child);
    }
}

void CRemoteTree::OnBeginLabelEdit(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    // Marks the edit as open; OnEndLabelEdit acts only on this node and then clears the mark.
    m_hEditing = reinterpret_cast<NMTVDISPINFOW*>(nmhdr)->item.hItem;
}

// The result stays 0, which makes the control drop the typed label; the new name is put in with
// SetItemText once the checks have passed. A null pszText means that the edit was cancelled. Only
// nodes below the root of the personal area can be renamed.
void CRemoteTree::OnEndLabelEdit(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(nmhdr);
    HTREEITEM node = info->item.hItem;
    // One end per edit: the edit box's going may report it a second time.
    if (!node || node != m_hEditing) return;
    m_hEditing = nullptr;
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!info->item.pszText || !item || (item->Flags & KIND_MASK) != FIF_AREA_PERSONAL || (item->Flags & FIF_ROOT))
        return;
    // Both names are copied before anything changes, as the request carries the old one too. The
    // comparison ignores case, so "Docs" to "docs" counts as no change and nothing is sent.
    CString old = GetItemText(node), name = info->item.pszText;
    if (name.CompareNoCase(old) == 0 || name.IsEmpty()) return;
    // The same names as the folder-name dialog takes.
    if (!CFolderNameDialog::IsValidName(name)) {
        ShowLangBox(this, 9962, 9874, MB_OK);
        return;
    }
    HTREEITEM parent = GetParentItem(node);
    CString parentPath = GetNodePath(parent);
    CQuarvParse* request = m_requests.Next();
    request->SetCommand("file");
    request->SetSubCommand("update");
    request->SetString("option", L"folder");
    request->SetString("name", name);
    request->SetString("oldname", old);
    request->SetString("path", parentPath);
    request->Build();
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_RENAME, reinterpret_cast<LPARAM>(request));
    FILEITEMDATA::SetText(item->Path, JoinServerPath(parentPath, name));
    FILEITEMDATA::SetText(item->Alias, name);
    SetItemText(node, name);
    RepathChildren(node);
    // A rename that the server refuses comes back with the parent's listing.
    if (parent) SendListing(parent, FALSE);
}

void CRemoteTree::OnProperty() {
    FILEITEMDATA* item = GetNodeRecord(m_hCurrent);
    if (!item) return;
    CQuarvParse* request = m_requests.Next();
    BuildPropertyRecord(request, *item, 0x40000000, MakePath(PATH_SERVER, GetNodePath(GetParentItem(m_hCurrent)), CString()),
                        GetFolderTypeText(), item->ID[0] ? CString(item->ID) : g_LoginInfo.GetID(), GetItemText(m_hCurrent));
    ShowPropertyPage(GetParent(), request, CPropertyDialog::PAGE_FILEINFO);
}

void CRemoteTree::OnShare() {
    FILEITEMDATA* item = GetNodeRecord(m_hCurrent);
    if (!item || !IsShareable(*item, L"Cannnot Share the folder(file) of the other user.")) return;
    CQuarvParse* request = m_requests.Next();
    BuildShareRecord(request, (item->Flags & FIF_SERVER_FOLDER) != 0, MakePath(PATH_SERVER, item->Path, CString()),
                     item->Path, item->Size);
    WriteLog(kLogLevel, L"CRemoteFile::OnMenuShare %s", request->GetLogText().GetString());
    ShowPropertyPage(GetParent(), request, CPropertyDialog::PAGE_SHARE);
}

void CRemoteTree::OnBeginDrag(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(nmhdr);
    SetFocus();
    HTREEITEM node = info->itemNew.hItem;
    // 209 marks this tree as the drag's source, and the node handle travels as the drag item.
    // TransferSource tests for the same number and casts the item back to a node, so the two must
    // change together.
    if (FILEITEMDATA* item = GetNodeRecord(node))
        CDragDropManager::Global.BeginDrag(209, item, reinterpret_cast<DWORD_PTR>(node), info->ptDrag.x, info->ptDrag.y);
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 209);
}

LRESULT CRemoteTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The drag code sees each message before the tree does; its result is not used, so the tree
    // handles the message as well.
    ForwardDragMessage(message, wParam, lParam);
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

FILEITEMDATA* CRemoteTree::TransferSource(HTREEITEM* node) {
    // The dragged node only while the drop of a drag from this tree is acted on; a button or the
    // menu means the current node.
    CDragDropManager& drag = CDragDropManager::Global;
    if (drag.GetDropSource() == 209 && drag.GetSourceRecord()) {
        *node = reinterpret_cast<HTREEITEM>(drag.GetSource().item);
        return drag.GetSourceRecord();
    }
    *node = m_hCurrent;
    return GetNodeRecord(m_hCurrent);
}

// Hands one node, the dragged or the current one, to the sink chosen by code, then closes the
// transfer with Finish, even if the node was only logged. Every path returns 0.
int CRemoteTree::SetTransferData(FILEITEMDATA* target, int code) {
    if (!target) return 0;
    CTransferSink sink(code);
    if (!sink.IsReady()) return 0;
    HTREEITEM node = nullptr;
    FILEITEMDATA* source = TransferSource(&node);
    if (!source) return 0;
    const bool server = sink.IsServerSide();
    const CString targetPath = GetTransferTargetPath(*target, server);
    int image = 0, selected = 0;
    GetItemImage(node, image, selected);
    // Copies and moves of a share's items name the share, others the target's area.
    const bool fromShare = (source->Flags & 0xF0000) != 0;
    // A sink that is not server-side gets 0x40. For a server-side one the source's flags decide:
    // with 0x10000 set, the test against 0xF0000 succeeds, giving 0x10 and the source's record for
    // the ids; with none of those bits set, it gets 0x20 and the target's record.
    const DWORD mode = !server ? 0x40 : fromShare ? 0x10 : 0x20;
    const FILEITEMDATA& ids = !server || fromShare ? *source : *target;
    if (source->Flags & (FIF_SERVER_FILE | FIF_SERVER_FOLDER))
        sink.Send(m_requests.Next(), source->Alias, source->Size, image, mode, L"D", GetNodePath(GetParentItem(node)),
                  targetPath, ids);
    else
        WriteLog(kLogLevel, L"CLocalFile::SetTransferData This is file 0x%04x %s", source->Flags, source->Path);
    sink.Finish(m_requests.Next());
    return 0;
}
