// The remote tree's commands: the window command handler, clicks and the protected shares, the
// context menu, keys, rename, delete, new folder, properties, sharing, dragging and the transfer
// builder.
#include "control/explorer/RemoteTree.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/dialogs/CheckPasswordDialog.h"
#include "control/dialogs/FolderNameDialog.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/PropertyDialog.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvBase.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "ui/SystemImageList.h"

namespace {
const UINT kLogLevel = 0x4200;

int Box(CWnd* owner, int text, int caption, UINT type) {
    return frame::ShowMessageBox(owner->GetSafeHwnd(), GetLangText(text), GetLangText(caption), type);
}
}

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
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_SYSKEYDOWN, OnSysKey)
    ON_WM_CAPTURECHANGED()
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
            if (m_reply.IsSubCommand("list") && m_reply.Check("status", L"end") && m_reply.IsKey("info"))
                if (FILEITEMDATA* root = GetNodeRecord(m_hRoots[ROOT_PERSONAL])) {
                    DeleteNested(root);
                    root->Info = reinterpret_cast<ULONG_PTR>(m_reply.GetInfo());
                }
        }
        return 0;
    case MM_DOWNLOAD: OnDownload(); return 0;
    case MM_DELETE: OnSelectedCommand(&CRemoteTree::OnDelete); return 0;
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

void CRemoteTree::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    m_nExpandRequest = 1;
    HTREEITEM node = HitTestMessagePos();
    FILEITEMDATA* item = GetNodeRecord(node);
    CString password;
    CQuarvParse* nested = NestedOf(item);
    if (item) {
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
    SetCurrent(node);
    FILEITEMDATA* item = GetNodeRecord(node);
    std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
    if (!menu) return;
    menu->UpdateMenu(GetMainStatus(), item ? item->Flags : 0, item ? item->Rights : 0);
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

void CRemoteTree::OnDelete() {
    HTREEITEM node = m_hCurrent;
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!item) return;
    // An area's top is never deleted, whatever rights it carries: the personal root is "/".
    if ((item->Flags & FIF_ROOT) || !(item->Rights & 0x10)) {
        Box(this, 9942, 9382, MB_OK);
        return;
    }
    if (IsSharedNested(NestedOf(item))) {
        Box(this, 9968, 9382, MB_OK);
        return;
    }
    CString path = item->Path;
    CString named = path.SpanIncluding(CString(GetPathSeparator(PATH_SERVER))) == path ? GetItemText(node) : path;
    if (frame::ShowMessageBox(m_hWnd, FormatLangText(9383, named), GetLangText(9382), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    HTREEITEM parent = GetParentItem(node);
    CWnd* view = GetParent();
    CQuarvParse* request = m_requests.Next();
    request->SetCommand("file");
    request->SetSubCommand("delete");
    request->SetString("domain", g_LoginInfo.GetDomain());
    request->SetString("path", item->Path);
    request->SetString("sid", item->ID);
    request->SetString("spath", item->SP);
    request->Build();
    if (view) view->SendMessage(WM_QUARV_COMMAND, MM_DELETE, reinterpret_cast<LPARAM>(request));
    request = m_requests.Next();
    request->SetCommand("file");
    request->SetSubCommand("delete");
    request->SetString("status", L"end");
    request->SetString("path", GetNodePath(parent));
    request->Build();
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
    SetCurrent(nullptr);
}

void CRemoteTree::OnNewFolder() {
    FILEITEMDATA* item = GetNodeRecord(m_hCurrent);
    if (!item) return;
    if (!(item->Rights & 8)) {
        Box(this, 9943, 9000, MB_OK);
        return;
    }
    CFolderNameDialog dialog(this);
    if (dialog.DoModal() != IDOK || dialog.GetName().IsEmpty()) return;
    m_hMakeNode = m_hCurrent;
    CQuarvParse* request = m_requests.Next();
    request->SetCommand("file");
    request->SetSubCommand("make");
    request->SetString("domain", g_LoginInfo.GetDomain());
    request->SetString("name", dialog.GetName());
    request->SetString("path", item->Path);
    request->SetString("sid", item->ID);
    request->SetString("spath", item->SP);
    request->Build();
    if (GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_MAKEFOLDER, reinterpret_cast<LPARAM>(request));
}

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
    m_hEditing = reinterpret_cast<NMTVDISPINFOW*>(nmhdr)->item.hItem;
}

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
    CString old = GetItemText(node), name = info->item.pszText;
    if (name.CompareNoCase(old) == 0 || name.IsEmpty()) return;
    // The same names as the folder-name dialog takes.
    if (!CFolderNameDialog::IsValidName(name)) {
        Box(this, 9962, 9874, MB_OK);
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
    request->SetCommand("file");
    request->SetFlag(item->Flags | 0x40000000);
    request->SetString("name", item->Path);
    request->SetString("path", MakePath(PATH_SERVER, GetNodePath(GetParentItem(m_hCurrent)), CString()));
    request->SetInt64("size", item->Size);
    request->SetInt("author", static_cast<int>(item->Rights));
    request->SetString("type", CSystemImageList::Global.GetType(CQuarvSettings::ReadProgramFolder()));
    request->SetString("date", item->Date);
    request->SetString("range", L"U");
    request->SetString("id", item->ID[0] ? CString(item->ID) : g_LoginInfo.GetID());
    request->SetString("alias", GetItemText(m_hCurrent));
    request->SetString("spath", item->SP);
    if (CQuarvParse* nested = NestedOf(item)) request->SetInfo(nested);
    request->Build();
    CPropertyDialog dialog(nullptr);
    dialog.SetData(request);
    dialog.Init(GetParent(), request, CPropertyDialog::PAGE_FILEINFO, CPropertyDialog::PAGE_FILEINFO);
    dialog.DoModal();
}

void CRemoteTree::OnShare() {
    FILEITEMDATA* item = GetNodeRecord(m_hCurrent);
    if (!item) return;
    if (!(item->Flags & FIF_AREA_PERSONAL)) {
        WriteLog(kLogLevel, L"Cannnot Share the folder(file) of the other user.");
        return;
    }
    const bool folder = (item->Flags & FIF_SERVER_FOLDER) != 0;
    CQuarvParse* request = m_requests.Next();
    request->SetCommand("file");
    request->SetString("option", folder ? L"folder" : L"file");
    request->SetString("path", MakePath(PATH_SERVER, item->Path, CString()));
    request->SetString("name", item->Path);
    request->SetInt64("size", item->Size);
    request->SetInt("author", 0);
    request->SetString("type", folder ? L"D" : L"F");
    request->SetString("range", L"U");
    request->Build();
    WriteLog(kLogLevel, L"CRemoteFile::OnMenuShare %s", request->GetLogText().GetString());
    CPropertyDialog dialog(nullptr);
    dialog.SetData(request);
    dialog.Init(GetParent(), request, CPropertyDialog::PAGE_SHARE, CPropertyDialog::PAGE_SHARE);
    dialog.DoModal();
}

void CRemoteTree::OnBeginDrag(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(nmhdr);
    SetFocus();
    HTREEITEM node = info->itemNew.hItem;
    if (FILEITEMDATA* item = GetNodeRecord(node))
        CDragDropManager::Global.BeginDrag(209, item, reinterpret_cast<DWORD_PTR>(node), info->ptDrag.x, info->ptDrag.y);
    if (GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 209);
}

void CRemoteTree::OnMouseMove(UINT flags, CPoint point) {
    CDragDropManager::Global.OnMouseMove(point.x, point.y);
    CTreeCtrl::OnMouseMove(flags, point);
}

void CRemoteTree::OnLButtonUp(UINT flags, CPoint point) {
    CDragDropManager::Global.OnButtonUp(point.x, point.y);
    CTreeCtrl::OnLButtonUp(flags, point);
}

void CRemoteTree::OnCaptureChanged(CWnd* wnd) {
    CDragDropManager::Global.OnCaptureChanged(wnd ? wnd->GetSafeHwnd() : nullptr);
    CTreeCtrl::OnCaptureChanged(wnd);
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

int CRemoteTree::SetTransferData(FILEITEMDATA* target, int code) {
    if (!target) return 0;
    const bool server = code == MM_MOVE || code == MM_COPY;
    const bool small = !server && (GetAppType() == APP_TYPE_WEB || GetAppType() == APP_TYPE_WEB_VEMBROK);
    CQuarvBase* outer = nullptr;
    if (small) {
        CQuarvBase* base = CQuarvBase::GetGlobal();
        outer = base ? base->GetOuter(3) : nullptr;
        if (!outer) return 0;
        outer->PipeOpen();
    }
    HTREEITEM node = nullptr;
    FILEITEMDATA* source = TransferSource(&node);
    if (!source) {
        if (outer) outer->PipeClose();
        return 0;
    }
    // A server folder's path for server copies and moves, a local one for downloads.
    CString targetPath;
    if (target->Flags & 0x2200)
        targetPath = server ? JoinServerPath(target->Path, target->Name) : MakePath(PATH_LOCAL, target->Path, target->Name);
    else
        targetPath = target->Path;
    int image = 0, selected = 0;
    GetItemImage(node, image, selected);
    DWORD mode;
    const FILEITEMDATA* ids;
    if (server) {
        const bool fromShare = (source->Flags & 0xF0000) != 0;
        mode = fromShare ? 0x10 : 0x20;
        ids = fromShare ? source : target;
    } else {
        mode = 0x40;
        ids = source;
    }
    CWnd* form = GetActiveForm();
    CWnd* main = GetMainControl();
    if (source->Flags & (FIF_SERVER_FILE | FIF_SERVER_FOLDER)) {
        CQuarvParse* record = m_requests.Next();
        record->SetCommand("file");
        if (code == MM_COPY) record->SetSubCommand("copy");
        else if (code == MM_MOVE) record->SetSubCommand("move");
        record->SetString("name", source->Alias);
        record->SetInt64("size", source->Size);
        record->SetInt("num", image);
        record->SetString("status", L"server");
        record->SetFlag(mode);
        record->SetString("type", L"D");
        record->SetString("path", GetNodePath(GetParentItem(node)));
        record->SetString("target", targetPath);
        record->SetString("sid", ids->ID);
        record->SetString("spath", ids->SP);
        record->Build();
        if (server) {
            if (form) form->SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(record));
        } else if (outer) {
            outer->PipeWrite(record);
        } else if (main) {
            main->SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(record));
        }
    } else {
        WriteLog(kLogLevel, L"CLocalFile::SetTransferData This is file 0x%04x %s", source->Flags, source->Path);
    }
    CQuarvParse* end = m_requests.Next();
    end->SetCommand("file");
    end->SetString("status", L"end");
    if (small) end->SetInfo(&g_LoginInfo);
    end->Build();
    if (server) {
        if (form) form->SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(end));
    } else if (outer) {
        outer->PipeWrite(end);
        outer->PipeClose();
    }
    return 0;
}
