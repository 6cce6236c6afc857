/*
 * Shows the shell's folders as a tree that lists a node's children when it opens and throws them
 * away when it closes. Expanding puts in a placeholder, and once the node is open RefillOnExpand
 * swaps it for what FillNode enumerates, inserts and sorts. A node other than the placeholder owns
 * a LOCALITEMDATA through its lParam, which OnDeleteNode frees. m_hCurrent follows clicks, right
 * clicks and selection changes and tells the upload and the property command which node is meant,
 * except that a drop from this tree brings its own source.
 */
#include "control/explorer/LocalTree.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/LocalShell.h"
#include "control/explorer/RemoteItem.h"
#include "control/explorer/UploadSink.h"
#include "ui/ShellInterface.h"
#include "ui/SystemImageList.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include <vector>

namespace {

const int kUploadLogLevel = 0x4200;
const int kUploadButton = 1004;
// Asked of every node besides the shown attributes: they decide its expand button.
const DWORD kNodeAttributes = SFGAO_REMOVABLE | SFGAO_HASSUBFOLDER;

// Posted to the tree itself: a node to be listed again on its next expansion (lParam).
const UINT kListAgain = WM_APP + 0x211;

// A path as nodes are matched by it: no trailing separator but a drive root's.
CString MatchedPath(CString path) {
    while (path.GetLength() > 3 && path[path.GetLength() - 1] == L'\\') path = path.Left(path.GetLength() - 1);
    // "C:\Docs\" loses its last character and matches "C:\Docs"; "C:\" is three characters long,
    // so the loop leaves it alone.
    return path;
}

}

// The tree handles its own notifications by reflection. TVN_DELETEITEMW must stay among them:
// without it the nodes' items would not be freed.
BEGIN_MESSAGE_MAP(CLocalTree, CTreeCtrl)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(kListAgain, OnListAgain)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDEDW, OnItemExpanded)
    ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelectionChanged)
    ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
    ON_NOTIFY_REFLECT(TVN_DELETEITEMW, OnDeleteNode)
    ON_COMMAND(ID_CONTROLMENU_UPLOAD, OnMenuUpload)
    ON_COMMAND(ID_CONTROLMENU_PROPERTY, OnMenuProperty)
END_MESSAGE_MAP()

CLocalTree::~CLocalTree() {
    // The window goes while the object is still a CLocalTree, so that the delete notifications
    // reach OnDeleteNode. In the base destructor this class's message map would no longer be in
    // use.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CLocalTree::CreateTree(CWnd* parent, const RECT& rect, UINT id) {
    if (!CreateEx(WS_EX_CLIENTEDGE,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                  rect, parent, id))
        return FALSE;
    if (CFont* font = parent ? parent->GetFont() : nullptr) SetFont(font);
    CSystemImageList::Global.SetTreeCtrl(this);
    return TRUE;
}

LOCALITEMDATA* CLocalTree::GetNodeItem(HTREEITEM node) const {
    if (!node) return nullptr;
    // The placeholder was inserted without item data, so it gives null here like a missing node;
    // callers must check.
    auto* item = reinterpret_cast<LOCALITEMDATA*>(GetItemData(node));
    return LOCALITEMDATA::IsValid(item) ? item : nullptr;
}

LOCALITEMDATA* CLocalTree::GetSelectedLocalItem() const { return GetNodeItem(GetSelectedItem()); }

FILEITEMDATA* CLocalTree::GetSelectedRecord() const {
    LOCALITEMDATA* item = GetSelectedLocalItem();
    return item ? item->Convert() : nullptr;
}

CString CLocalTree::GetSelectedPath() const {
    LOCALITEMDATA* item = GetSelectedLocalItem();
    return item ? item->GetPath() : CString();
}

HTREEITEM CLocalTree::InsertRoot() {
    CItemIDList desktop(CSIDL_DESKTOP, GetSafeHwnd());
    if (desktop.IsEmpty() || !m_desktop.Get()) return nullptr;
    auto item = std::make_unique<LOCALITEMDATA>(m_desktop.Get(), desktop, 0);
    const CString name = GetShellDisplayName(m_desktop.Get(), desktop.Get(), SHGDN_NORMAL);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<LPWSTR>(name.GetString());
    insert.item.cchTextMax = MAX_PATH;
    insert.item.iImage = desktop.GetIconIndex(SHGFI_SMALLICON);
    insert.item.iSelectedImage = desktop.GetIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON);
    // Claims a child before there is one: the tree then draws the expand button, and opening the
    // node is what gets it listed.
    insert.item.cChildren = 1;
    insert.item.lParam = reinterpret_cast<LPARAM>(item.get());
    HTREEITEM root = InsertItem(&insert);
    if (!root) return nullptr;
    item.release();  // the node owns it now
    SelectItem(root);
    m_hCurrent = root;
    return root;
}

void CLocalTree::Init() {
    HTREEITEM root = InsertRoot();
    if (!root) return;
    SelectItem(root);
    // The expansion notifications do the listing: OnItemExpanding and OnItemExpanded have run by
    // the time this call returns.
    Expand(root, TVE_EXPAND);
}

// Returns null when the shell does not show the item or the tree refuses it; the unique_ptr then
// frees the item, as the node never came to own it.
HTREEITEM CLocalTree::InsertNode(HTREEITEM parent, IShellFolder* folder, LPCITEMIDLIST parentList, LPCITEMIDLIST child,
                                 DWORD options, bool parentIsDesktop) {
    auto item = std::make_unique<LOCALITEMDATA>(folder, CItemIDList(parentList, child), options);
    const CString path = item->GetPath();
    DWORD attributes = 0;
    // The desktop's own items stay whatever the shell says of them.
    if (!GetShownAttributes(folder, child, parentIsDesktop, path, &attributes, kNodeAttributes) && !parentIsDesktop)
        return nullptr;
    const CString name = GetShellDisplayName(folder, child, SHGDN_INFOLDER | 0x2000 /* SHGDN_INCLUDE_NONFILESYS */);
    const bool isFolder = (attributes & SFGAO_FOLDER) != 0;
    int children = 0;
    // Decides the expand button without listing the folder. An empty folder on a fixed disk gets
    // 0, unless files are listed too, when it gets 1 since files may be in it. A removable drive
    // gets 1 whatever it holds, and an item that is no folder keeps 0.
    if (isFolder)
        children = ((options & LOCAL_OPTION_FILES) || (attributes & SFGAO_REMOVABLE) || (attributes & SFGAO_HASSUBFOLDER)) ? 1 : 0;

    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(name.GetString());
    insert.item.cchTextMax = MAX_PATH;
    insert.item.iImage = item->IDList.GetIconIndex(SHGFI_SMALLICON);
    insert.item.iSelectedImage = isFolder ? item->IDList.GetIconIndex(SHGFI_SMALLICON | SHGFI_OPENICON) : insert.item.iImage;
    insert.item.cChildren = children;
    // Hidden items are drawn the way cut ones are; the mask keeps the other state bits out of it.
    insert.item.state = GetShellItemState(attributes, TVIS_CUT);
    insert.item.stateMask = TVIS_CUT | TVIS_OVERLAYMASK;
    insert.item.lParam = reinterpret_cast<LPARAM>(item.get());
    HTREEITEM node = InsertItem(&insert);
    if (node) item.release();  // the node owns it now
    return node;
}

// Adds the folder's present children and removes none, so the node has to be empty before the
// call. False means the folder could not be bound or enumerated; a folder that was read but holds
// nothing gives true.
bool CLocalTree::FillNode(HTREEITEM node) {
    LOCALITEMDATA* item = GetNodeItem(node);
    if (!item || !m_desktop.Get()) return false;
    CShellInterface<IShellFolder> shell(m_desktop.Get(), item->IDList.Get());
    if (!shell.IsValid()) return false;
    SHCONTF flags = SHCONTF_FOLDERS;
    if (item->Attributes & LOCAL_OPTION_FILES) flags |= SHCONTF_NONFOLDERS;
    if (item->Attributes & LOCAL_OPTION_TREE_HIDDEN) flags |= SHCONTF_INCLUDEHIDDEN;
    CShellInterface<IEnumIDList> children(shell.Get(), flags, GetSafeHwnd());
    if (!children.IsValid()) return false;
    const bool desktop = item->IDList.IsRoot() != FALSE;
    // The children get their parent's options, so a setting made on one node reaches those listed
    // below it.
    const DWORD options = item->Attributes & LOCAL_OPTION_MASK;
    CPidlHolder child;
    ULONG fetched = 0;
    while (children->Next(1, &child, &fetched) == S_OK && fetched == 1)
        InsertNode(node, shell.Get(), item->IDList.Get(), child.Get(), options, desktop);
    // Sorted once at the end, by the folder that enumerated the children. CompareLocalItems gets
    // that folder as a bare pointer, so shell must live until the sort returns.
    TVSORTCB sort{};
    sort.hParent = node;
    sort.lpfnCompare = &CompareLocalItems;
    sort.lParam = reinterpret_cast<LPARAM>(shell.Get());
    SortChildrenCB(&sort);
    return true;
}

UINT CLocalTree::GetDriveKind(const CString& root) const { return ::GetDriveTypeW(root); }

void CLocalTree::RefillOnExpand(HTREEITEM node) {
    SetRedraw(FALSE);
    // The placeholder is found by its parent, and it goes before the fill so that it is neither
    // sorted among the real children nor counted as one by the GetChildItem tests below.
    if (m_hPlaceholder && GetParentItem(m_hPlaceholder) == node) DeleteItem(m_hPlaceholder);
    m_hPlaceholder = nullptr;
    const bool filled = FillNode(node);
    LOCALITEMDATA* item = GetNodeItem(node);
    // The drive is asked about by the first three characters: "D:\Music" gives "D:\".
    const CString path = item ? item->GetPath() : CString();
    // Nodes without a path, and a failed fill, count as fixed.
    const bool fixed = !filled || path.IsEmpty() || GetDriveKind(path.Left(3)) == DRIVE_FIXED;
    if (node != GetRootItem()) {
        if (fixed) {
            // On a fixed drive the listing settles the matter: a node that turned out empty loses
            // its button.
            SetButton(node, GetChildItem(node) != nullptr);
        } else if (!GetChildItem(node)) {
            // Removable, network and other drives: the next expansion lists the node again. (The
            // placeholder's going took the button away; the tree marks the node as opened once
            // after this notification, so that mark goes when it has been made.)
            SetItemState(node, 0, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
            SetButton(node, true);
            PostMessage(kListAgain, 0, reinterpret_cast<LPARAM>(node));
        }
    }
    // Painting was off while nodes came and went, so the whole tree is drawn anew.
    SetRedraw(TRUE);
    Invalidate();
}

void CLocalTree::SetButton(HTREEITEM node, bool button) {
    TVITEMW item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = node;
    item.cChildren = button ? 1 : 0;
    SetItem(&item);
}

void CLocalTree::DeleteChildren(HTREEITEM node) {
    // The first child is fetched anew in each round, since a deleted node can no longer be asked
    // for its sibling.
    for (HTREEITEM child = GetChildItem(node); child; child = GetChildItem(node)) DeleteItem(child);
}

CItemIDList CLocalTree::GetNodeList(HTREEITEM node) const {
    LOCALITEMDATA* item = GetNodeItem(node);
    return item ? item->IDList : CItemIDList();
}

// Puts an item straight under the root, wherever its real folder is, and after the nodes already
// there, as no sort follows. The options are 0, so below it neither files nor hidden items are
// asked for. Null when the parent folder cannot be bound or the item is not shown.
HTREEITEM CLocalTree::InsertByIDList(LPCITEMIDLIST list) {
    HTREEITEM root = GetRootItem();
    if (!root || !list || !m_desktop.Get()) return nullptr;
    CItemIDList parentList;
    parentList.CloneLastParent(list);
    CShellInterface<IShellFolder> parent(m_desktop.Get(), parentList.Get());
    if (!parent.IsValid()) return nullptr;
    return InsertNode(root, parent.Get(), parentList.Get(), CItemIDList::ILGetLast(list), 0, parentList.IsRoot() != FALSE);
}

void CLocalTree::SelectChildByPath(const LOCALITEMDATA* folder) {
    HTREEITEM selected = GetSelectedItem();
    if (!selected || !LOCALITEMDATA::IsValid(folder)) return;
    const CString wanted = MatchedPath(folder->GetPath());
    if (wanted.IsEmpty()) return;
    // A closed node has no children to search; expanding it lists them before the call returns.
    if (!(GetItemState(selected, TVIS_EXPANDED) & TVIS_EXPANDED)) Expand(selected, TVE_EXPAND);
    // One level is searched, not the whole branch. Without a match the selection and m_hCurrent
    // stay as they were.
    for (HTREEITEM child = GetChildItem(selected); child; child = GetNextSiblingItem(child)) {
        LOCALITEMDATA* item = GetNodeItem(child);
        if (!item || MatchedPath(item->GetPath()).CompareNoCase(wanted) != 0) continue;
        SelectItem(child);
        m_hCurrent = child;
        return;
    }
}

// Tells whether a handle still belongs to the tree. It is compared with handles the tree itself
// gives out and not passed to the control, which would read through a stale one. The walk follows
// each row of siblings and keeps the first child of each for later.
bool CLocalTree::IsNode(HTREEITEM node) const {
    if (!node) return false;
    std::vector<HTREEITEM> pending{GetRootItem()};
    while (!pending.empty()) {
        HTREEITEM at = pending.back();
        pending.pop_back();
        for (; at; at = GetNextSiblingItem(at)) {
            if (at == node) return true;
            if (HTREEITEM child = GetChildItem(at)) pending.push_back(child);
        }
    }
    return false;
}

int CLocalTree::SetTransferData(const FILEITEMDATA* target, int) {
    CUploadSink sink(this, target);
    if (!sink.IsReady()) return sink.GetResult();
    const FILEITEMDATA& into = sink.GetTarget();

    // A drop from this tree uploads what was dropped; the buttons and the menu the current node.
    CDragDropManager& manager = CDragDropManager::Global;
    const FILEITEMDATA* source = nullptr;
    HTREEITEM node = nullptr;
    if (manager.GetDropSource() == IDC_LOCAL_TREE) {
        source = manager.GetSourceRecord();
        node = reinterpret_cast<HTREEITEM>(manager.GetSource().item);
        // The node may have gone since the drag began, for instance when its parent was closed.
        // The upload then still goes by the source record, with image 0.
        if (!IsNode(node)) node = nullptr;
    } else {
        // Right-clicked nodes are current without being selected, so m_hCurrent comes before the
        // selection.
        node = m_hCurrent ? m_hCurrent : GetSelectedItem();
        LOCALITEMDATA* item = GetNodeItem(node);
        source = item ? item->Convert() : nullptr;
    }
    if (source) {
        int image = 0, selected = 0;
        if (node) GetItemImage(node, image, selected);
        if ((source->Flags & FIF_LOCAL_OTHER) || !source->Name[0] || !IsLocalFolderPath(source->Path)) {
            WriteLog(kUploadLogLevel, L"CLocalTree::SetTransferData This is file 0x%08x %s\\%s", source->Flags, source->Path,
                     source->Name);
        } else {
            m_request.Reset();
            m_request.SetCommand("file");
            m_request.SetString("name", source->Name);
            m_request.SetInt64("size", 0);
            m_request.SetInt("num", image);
            m_request.SetString("status", L"client");
            m_request.SetString("type", L"D");
            m_request.SetString("path", source->Path);
            m_request.SetString("target", sink.GetTargetPath());
            m_request.SetString("spath", into.SP);
            m_request.SetString("sid", into.ID);
            sink.Hand(&m_request);
        }
    }
    // Reached too when there was no source or it was passed over.
    sink.Finish(&m_request);
    return 0;
}

HTREEITEM CLocalTree::NodeUnderCursor() const {
    UINT flags = 0;
    HTREEITEM node = HitTest(GetMessagePoint(*this), &flags);
    // TVHT_ONITEM covers the icon and the label; the expand button, the indent and the space right
    // of the label count as no node.
    return (flags & TVHT_ONITEM) ? node : nullptr;
}

LRESULT CLocalTree::HitTestAnswer(LPARAM question) {
    if (question != HITTEST_FLAGS && question != HITTEST_RECORD && question != HITTEST_ITEM) {
        if (question == HITTEST_UNHIGHLIGHT) SelectDropTarget(nullptr);
        return 0;
    }
    HTREEITEM node = NodeUnderCursor();
    LOCALITEMDATA* item = GetNodeItem(node);
    FILEITEMDATA* record = item ? item->Convert() : nullptr;
    if (question == HITTEST_FLAGS) {
        // During a drag just folders light up as targets, though the flags of any item under the
        // cursor are returned. The highlight is painted at once by UpdateWindow.
        SelectDropTarget(record && (record->Flags & FIF_LOCAL_FOLDER) ? node : nullptr);
        UpdateWindow();
        return record ? static_cast<LRESULT>(record->Flags) : 0;
    }
    // The questions for the record and for the node take the highlight away before they are
    // answered.
    SelectDropTarget(nullptr);
    if (question == HITTEST_RECORD) return reinterpret_cast<LRESULT>(record);
    return reinterpret_cast<LRESULT>(node);
}

LRESULT CLocalTree::OnListAgain(WPARAM, LPARAM node) {
    auto* item = reinterpret_cast<HTREEITEM>(node);
    // The message was posted, so the node may have been deleted or filled meanwhile. Clearing the
    // marks lets the next expansion send its notifications and list the node again.
    if (IsNode(item) && !GetChildItem(item)) SetItemState(item, 0, TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    return 0;
}

LRESULT CLocalTree::OnQuarvCommand(WPARAM code, LPARAM argument) {
    return code == MM_HITTEST ? HitTestAnswer(argument) : 0;
}

void CLocalTree::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    // A click on the node already selected brings no selection change, so without this line
    // m_hCurrent would stay on a node right-clicked before.
    if (HTREEITEM node = NodeUnderCursor()) m_hCurrent = node;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_LOCAL_TREE);
}

void CLocalTree::OnRightClick(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM node = NodeUnderCursor();
    // The node becomes current without being selected, and the menu's commands then work on it. A
    // click beside the nodes leaves m_hCurrent alone and builds the menu with flags 0.
    if (node) m_hCurrent = node;
    LOCALITEMDATA* item = GetNodeItem(node);
    const FILEITEMDATA* record = item ? item->Convert() : nullptr;
    std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
    if (!menu) return;
    menu->UpdateMenu(GetMainStatus(), record ? record->Flags : 0, 0);
    CPoint point = GetMessagePoint(*this);
    ClientToScreen(&point);
    menu->Track(this, point.x, point.y);
}

void CLocalTree::OnItemExpanding(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
    // Closing a node needs no placeholder.
    if (!(view->action & TVE_EXPAND)) return;
    // Something to expand into: the real children replace it once the node is open.
    m_hPlaceholder = InsertItem(L"", view->itemNew.hItem, TVI_LAST);
}

void CLocalTree::OnItemExpanded(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
    HTREEITEM node = view->itemNew.hItem;
    if (view->action & TVE_EXPAND) {
        RefillOnExpand(node);
    } else if (view->action & TVE_COLLAPSE) {
        DeleteChildren(node);
        // Listed afresh when it opens again, even when opened by the program; the button stays,
        // which the last child's going took away.
        SetItemState(node, 0, TVIS_EXPANDEDONCE);
        SetButton(node, true);
    }
}

void CLocalTree::OnSelectionChanged(NMHDR* header, LRESULT* result) {
    *result = 0;
    HTREEITEM node = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
    // The node is null when the selection was taken away; m_hCurrent then becomes null as well and
    // the parent is told nothing.
    m_hCurrent = node;
    LOCALITEMDATA* item = GetNodeItem(node);
    if (item && GetParent()) GetParent()->PostMessage(WM_QUARV_COMMAND, MM_LOCALSELECT, reinterpret_cast<LPARAM>(item));
}

void CLocalTree::OnBeginDrag(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
    SetFocus();
    // The node's handle travels along as a number; SetTransferData gets it back from the manager
    // when the drop is uploaded.
    if (LOCALITEMDATA* item = GetNodeItem(view->itemNew.hItem))
        CDragDropManager::Global.BeginDrag(IDC_LOCAL_TREE, item->Convert(), reinterpret_cast<DWORD_PTR>(view->itemNew.hItem),
                                           view->ptDrag.x, view->ptDrag.y);
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_LOCAL_TREE);
}

// Runs for each node that goes, by a close, a refill or the end of the window. Both remembered
// handles are cleared here so that neither points to a deleted node, and the item is freed; for
// the placeholder the pointer is null, and delete does nothing.
void CLocalTree::OnDeleteNode(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
    if (view->itemOld.hItem == m_hCurrent) m_hCurrent = nullptr;
    if (view->itemOld.hItem == m_hPlaceholder) m_hPlaceholder = nullptr;
    delete reinterpret_cast<LOCALITEMDATA*>(view->itemOld.lParam);
}

LRESULT CLocalTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The drag manager sees each message before the tree does, and the message goes on to the tree
    // in any case.
    CDragDropManager::Global.Watch(message, wParam, lParam);
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

// Goes through the parent's button, so the menu starts an upload the same way a click on that
// button does.
void CLocalTree::OnMenuUpload() { PressParentButton(this, kUploadButton); }

void CLocalTree::OnMenuProperty() {
    // m_hCurrent and not the selection, because the right click that opened the menu may have been
    // on another node.
    LOCALITEMDATA* item = GetNodeItem(m_hCurrent);
    if (item) ShowShellProperties(item->GetPath());
}
