// The remote tree's nodes: roots, images, the nodes of listing replies, the walk to a folder and
// the listing requests of selections and expansions.
#include "control/explorer/RemoteTree.h"
#include "control/explorer/RemotePane.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"
#include "ui/SystemImageList.h"
#include <vector>

IMPLEMENT_DYNAMIC(CRemoteTree, CTreeCtrl)

namespace {
const UINT kLogLevel = 0x4200;
const wchar_t kPlaceholderText[] = L"asfoasdnfklasn";
// Both tables are indexed by root slot and must keep the order of the enum. Under KIND_MASK
// (0x0F900000) each entry is reduced to a single area bit: 0x11000000 gives 0x01000000 and
// 0x10100000 gives 0x00100000. The bit 0x10000000 that all five share lies outside the mask.
const DWORD kRootFlags[CRemoteTree::ROOT_COUNT] = {0x11000000, 0x10100000, 0x12000000, 0x14000000, 0x10800000};
const int kRootTexts[CRemoteTree::ROOT_COUNT] = {9891, 9895, 9892, 9893, 9894};
}

// m_nExpandRequest is 1 when the next expansion may ask the server and 0 while OpenQuietly expands
// a node; its resting value is 1.
CRemoteTree::CRemoteTree()
    : m_hCurrent(nullptr),
      m_hRoots{},
      m_hPlaceholder(nullptr),
      m_nExpandRequest(1),
      m_pHistory(nullptr),
      m_hMakeNode(nullptr),
      m_hEditing(nullptr),
      m_bResetting(false),
      m_nFolderClosed(0),
      m_nFolderOpen(0),
      m_nIcon2010(0),
      m_nIcon2020(0),
      m_nIcon2030(0),
      m_nIcon2040(0),
      m_nIcon2050(0),
      m_nIcon2060(0),
      m_nIcon2070(0),
      m_nIcon2080(0) {}

CRemoteTree::~CRemoteTree() {
    // The nodes' records go with the window; a tree still alive here frees them now.
    if (GetSafeHwnd()) DeleteAllItems();
}

// Has to run before ResetRoots: the image indices are 0 until then, and they are copied into each
// node when it is inserted.
void CRemoteTree::InitImages() {
    CSystemImageList::Global.SetTreeCtrl(this);
    m_nFolderClosed = CSystemImageList::Global.GetFolderIcon(FALSE);
    m_nFolderOpen = CSystemImageList::Global.GetFolderIcon(TRUE);
    m_nIcon2010 = GetSkinIconIndex(2010);
    m_nIcon2020 = GetSkinIconIndex(2020);
    m_nIcon2030 = GetSkinIconIndex(2030);
    m_nIcon2040 = GetSkinIconIndex(2040);
    m_nIcon2050 = GetSkinIconIndex(2050);
    m_nIcon2060 = GetSkinIconIndex(2060);
    m_nIcon2070 = GetSkinIconIndex(2070);
    m_nIcon2080 = GetSkinIconIndex(2080);
}

CString CRemoteTree::RootText(int slot) const {
    if (slot == ROOT_GROUP) return FormatLangText(kRootTexts[slot], g_LoginInfo.GetDeptName());
    return GetLangText(kRootTexts[slot]);
}

// The tree owns the record through the node's lParam, and OnDeleteItem frees it when the node
// goes. Only when the insertion fails is there no node to do that, so the record is deleted here.
HTREEITEM CRemoteTree::InsertRoot(int slot, const CString& text, int icon, DWORD flags, DWORD rights, LPCWSTR path) {
    auto* item = new FILEITEMDATA;
    item->Flags = flags;
    item->Rights = rights;
    // -1 means not counted yet; CountChildren stores the real number when a listing ends. Until
    // then cChildren = 1 shows the expand button, so that the user can ask for the content.
    item->Parent = -1;
    FILEITEMDATA::SetText(item->Path, path);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text.GetString());
    insert.item.iImage = insert.item.iSelectedImage = icon;
    insert.item.cChildren = 1;
    insert.item.state = insert.item.stateMask = TVIS_BOLD;
    insert.item.lParam = reinterpret_cast<LPARAM>(item);
    HTREEITEM node = InsertItem(&insert);
    if (!node) {
        delete item;
        return nullptr;
    }
    // A root's Index holds its own handle, while AddNode stores the parent's handle there.
    item->Index = static_cast<int>(reinterpret_cast<INT_PTR>(node));
    m_hRoots[slot] = node;
    return node;
}

void CRemoteTree::ResetRoots() {
    m_listings.clear();
    m_hPlaceholder = nullptr;
    m_hMakeNode = nullptr;
    // Deleting nodes can move the selection; the flag makes OnSelChanged ignore that, so no
    // listing is asked for a node about to go.
    m_bResetting = true;
    DeleteAllItems();
    m_bResetting = false;
    for (HTREEITEM& root : m_hRoots) root = nullptr;
    // The history named nodes that are gone now.
    if (m_pHistory) m_pHistory->ClearHistory();
    CString separator(GetPathSeparator(PATH_SERVER));
    // The personal root starts at the server separator with rights of its own. The other three
    // have no path and rights 0, so their children's rights come from the replies. ROOT_PC is not
    // inserted and its slot stays null.
    InsertRoot(ROOT_PERSONAL, RootText(ROOT_PERSONAL), m_nIcon2010, kRootFlags[ROOT_PERSONAL], 255, separator);
    InsertRoot(ROOT_ADMIN, RootText(ROOT_ADMIN), m_nIcon2020, kRootFlags[ROOT_ADMIN], 0, L"");
    InsertRoot(ROOT_GROUP, RootText(ROOT_GROUP), m_nIcon2030, kRootFlags[ROOT_GROUP], 0, L"");
    InsertRoot(ROOT_USER, RootText(ROOT_USER), m_nIcon2040, kRootFlags[ROOT_USER], 0, L"");
    // Makes the root current without selecting it, so no request goes out from here.
    SetCurrent(m_hRoots[ROOT_PERSONAL]);
}

void CRemoteTree::RelabelRoots() {
    for (int slot = 0; slot < ROOT_COUNT; ++slot)
        if (m_hRoots[slot]) SetItemText(m_hRoots[slot], RootText(slot));
}

// The placeholder node is inserted without an lParam, so it yields null too; test the result even
// for a valid handle.
FILEITEMDATA* CRemoteTree::GetNodeRecord(HTREEITEM node) const {
    return node ? reinterpret_cast<FILEITEMDATA*>(GetItemData(node)) : nullptr;
}

void CRemoteTree::SetNodeImages(HTREEITEM node, const FILEITEMDATA& item) {
    int image = m_nFolderClosed, selected = m_nFolderOpen;
    // The order matters: FIF_NUM_ZERO wins over FIF_NUM_SET, and the user area gets its own icon
    // only for FIF_NUM_SET. These nodes look the same open and closed; the others switch between
    // the two folder icons.
    if (item.Flags & FIF_NUM_ZERO) image = selected = m_nIcon2060;
    else if ((item.Flags & FIF_NUM_SET) && (item.Flags & FIF_AREA_USER)) image = selected = m_nIcon2080;
    else if (item.Flags & FIF_NUM_SET) image = selected = m_nIcon2070;
    SetItemImage(node, image, selected);
    // The mask covers the whole overlay field, so a node that is no longer shared loses the
    // overlay it had.
    SetItemState(node, (item.Flags & FIF_SHARED) ? INDEXTOOVERLAYMASK(1) : 0, TVIS_OVERLAYMASK);
}

CRemoteTree::Listing* CRemoteTree::FrontListing() { return m_listings.empty() ? nullptr : &m_listings.front(); }

// With "all" for A and then "folder" for B pending, A's items are shown. With "all" for A and then
// "all" for B, A's items are held back, and B's are shown once A has ended and B is at the front.
BOOL CRemoteTree::IsShownListing() const {
    if (m_listings.empty()) return TRUE;
    const Listing& front = m_listings.front();
    if (!front.all) return FALSE;
    for (size_t i = 1; i < m_listings.size(); ++i)
        if (m_listings[i].all) return FALSE;
    return TRUE;
}

HTREEITEM CRemoteTree::AddNode(CQuarvParse* record) {
    if (!record) return nullptr;
    // Each queued listing must be removed exactly once, here or in CountChildren. One left over or
    // removed twice would put the items of the following replies under the wrong nodes.
    if (record->Check("status", L"error")) {
        // A refused listing ends it.
        if (!m_listings.empty()) m_listings.pop_front();
        return nullptr;
    }
    // The closing record leaves the queue alone, because CountChildren still needs the front
    // listing and the names collected in it.
    if (record->Check("status", L"end")) return nullptr;
    if (!record->Check("type", L"D") && !record->Check("type", L"S")) return nullptr;

    CString spath = record->GetString("spath"), path = record->GetString("path"), alias = record->GetString("alias");
    CString sid = record->GetString("sid"), date = record->GetString("date");
    DWORD author = static_cast<DWORD>(record->GetInt("author"));
    DWORD kind = GetRemoteKindBits(*record);

    // The node the listing answers; an item of a listing whose node went is dropped. A made
    // folder goes under the node it was asked for.
    Listing* listing = nullptr;
    HTREEITEM parent = m_hCurrent;
    if (record->IsSubCommand("make")) {
        FILEITEMDATA* asked = GetNodeRecord(m_hMakeNode);
        // The asked node is used only if its Path is the folder the new one lies in; otherwise the
        // current node takes it. m_hMakeNode is cleared either way, so it serves one reply.
        if (asked && IsSameServerPath(asked->Path, GetServerFolder(path))) parent = m_hMakeNode;
        m_hMakeNode = nullptr;
    } else if ((listing = FrontListing()) != nullptr) {
        parent = listing->node;
    }
    if (!parent) return nullptr;
    FILEITEMDATA* parentItem = GetNodeRecord(parent);

    // Held by the smart pointer until it is released into item->Info below, so the early return
    // after a failed insertion frees it.
    std::unique_ptr<CQuarvParse> nested(MakeNestedRecord(*record));
    HTREEITEM node = FindChild(parent, alias);
    FILEITEMDATA* item = GetNodeRecord(node);
    // A child with the same text, case ignored, is updated in place and keeps its handle and
    // loaded children. Its old nested record is freed first, because Info is overwritten below.
    if (item) {
        DeleteNested(item);
        SetItemText(node, alias);
    } else {
        item = new FILEITEMDATA;
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_SORT;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = const_cast<LPWSTR>(alias.GetString());
        insert.item.cchTextMax = MAX_PATH;
        insert.item.cChildren = 1;
        insert.item.lParam = reinterpret_cast<LPARAM>(item);
        node = InsertItem(&insert);
        if (!node) {
            delete item;
            return nullptr;
        }
    }
    const bool shared = IsSharedNested(nested.get());
    item->Index = static_cast<int>(reinterpret_cast<INT_PTR>(parent));
    item->Flags = kind | FIF_SERVER_FOLDER | (shared ? DWORD(FIF_SHARED) : 0);
    item->Size = 0;
    item->Info = reinterpret_cast<ULONG_PTR>(nested.release());
    item->Parent = -1;
    // Outside the personal area rights add up on the way down: a parent with 0x1 and an author
    // value of 0x4 give 0x5. A child therefore never has fewer rights than its parent had at that
    // moment.
    item->Rights = (kind & FIF_AREA_PERSONAL) ? 0xFFFF : (author | (parentItem ? parentItem->Rights : 0));
    FILEITEMDATA::SetText(item->Date, date);
    FILEITEMDATA::SetText(item->ID, (kind & (FIF_NUM_ZERO | FIF_NUM_SET | FIF_NO_NUM)) ? sid.GetString() : L"");
    FILEITEMDATA::SetText(item->Path, path);
    FILEITEMDATA::SetText(item->Alias, alias);
    FILEITEMDATA::SetText(item->SP, spath);
    SetNodeImages(node, *item);
    // Updated nodes are noted as well as new ones; a child missing from this set is deleted by
    // CountChildren at the end of the listing.
    if (listing) listing->named.insert(node);
    return node;
}

void CRemoteTree::CountChildren() {
    Listing* listing = FrontListing();
    HTREEITEM node = listing ? listing->node : m_hCurrent;
    if (node && listing) {
        // What the server no longer names goes: a refused rename or delete does not stay shown.
        std::vector<HTREEITEM> stale;
        // The children are collected first, since a deleted node can no longer be asked for its
        // sibling. Deleting may also change the selection and queue another listing; the listing
        // pointer survives that because push_back on a deque leaves references to its elements
        // valid.
        for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child))
            if (child != m_hPlaceholder && !listing->named.count(child)) stale.push_back(child);
        for (HTREEITEM child : stale) DeleteItem(child);
    }
    if (FILEITEMDATA* item = GetNodeRecord(node)) {
        int count = 0;
        // The placeholder may still be there if the end arrives before OnItemExpanded has run. It
        // is neither stale nor counted, so an empty folder gets 0 and loses its button.
        for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child))
            if (child != m_hPlaceholder) ++count;
        item->Parent = count;
        TVITEMW tv{};
        tv.mask = TVIF_CHILDREN;
        tv.hItem = node;
        tv.cChildren = count ? 1 : 0;
        SetItem(&tv);
    }
    if (listing) m_listings.pop_front();
    Invalidate();
}

// Looks at direct children only and compares the displayed text, which AddNode and RenameNode set
// to the alias.
HTREEITEM CRemoteTree::FindChild(HTREEITEM node, LPCWSTR text) {
    if (!node) node = m_hCurrent;
    if (!node || !text) return nullptr;
    for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child))
        if (GetItemText(child).CompareNoCase(text) == 0) return child;
    return nullptr;
}

int CRemoteTree::RenameNode(HTREEITEM node, CQuarvParse* record) {
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!item) return 0;
    // A record without "name" changes nothing, yet the result is still 1; 0 is returned only when
    // the node has no record.
    if (record && record->IsKey("name")) {
        // Name stays empty, as in every node: the builders join a record's Path and Name, and a
        // node's Path names the folder itself.
        CString name = record->GetString("name");
        SetItemText(node, name);
        FILEITEMDATA::SetText(item->Alias, name);
        // A root takes the new text and Alias but keeps its Path, which does not come from its
        // label. For other nodes the last part of the Path is replaced, and this has to happen
        // before RepathChildren is called for the node.
        if (!(item->Flags & FIF_ROOT)) {
            FILEITEMDATA::SetText(item->Path, JoinServerPath(GetServerFolder(item->Path), name));
            RepathChildren(node);
        }
        Invalidate();
    }
    return 1;
}

int CRemoteTree::DeleteChildren(HTREEITEM node) {
    if (!node) node = m_hCurrent;
    if (node) {
        std::vector<HTREEITEM> children;
        for (HTREEITEM child = GetChildItem(node); child; child = GetNextSiblingItem(child)) children.push_back(child);
        for (HTREEITEM child : children) DeleteItem(child);
    }
    Invalidate();
    return 1;
}

CString CRemoteTree::GetNodePath(HTREEITEM node) {
    // An empty handle stands for the personal root; before the roots exist the result is an empty
    // string.
    if (!node) node = m_hRoots[ROOT_PERSONAL];
    FILEITEMDATA* item = GetNodeRecord(node);
    return item ? CString(item->Path) : CString();
}

CString CRemoteTree::GetSelectedPath() {
    HTREEITEM node = GetSelectedItem();
    return GetNodePath(node ? node : m_hRoots[ROOT_PERSONAL]);
}

DWORD CRemoteTree::GetKind(HTREEITEM node) {
    FILEITEMDATA* item = GetNodeRecord(node);
    return item ? (item->Flags & KIND_MASK) : FIF_AREA_PERSONAL;
}

// Expects exactly one area bit. Zero or a combination gives null, and so does FIF_AREA_PC as long
// as its slot is empty.
HTREEITEM CRemoteTree::GetRootOfKind(DWORD kind) {
    switch (kind) {
    case FIF_AREA_ADMIN: return m_hRoots[ROOT_ADMIN];
    case FIF_AREA_PC: return m_hRoots[ROOT_PC];
    case FIF_AREA_PERSONAL: return m_hRoots[ROOT_PERSONAL];
    case FIF_AREA_GROUP: return m_hRoots[ROOT_GROUP];
    case FIF_AREA_USER: return m_hRoots[ROOT_USER];
    default: return nullptr;
    }
}

HTREEITEM CRemoteTree::GetRootOfNode(HTREEITEM node) { return GetRootOfKind(GetKind(node)); }

void CRemoteTree::SetSelectedPath(LPCWSTR path) {
    if (FILEITEMDATA* item = GetSelectedRecord()) FILEITEMDATA::SetText(item->Path, path);
}

BOOL CRemoteTree::TestFlags(HTREEITEM node, DWORD mask) {
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!item) return FALSE;
    // A mask of 0 asks whether the node has any flag at all.
    return mask ? (item->Flags & mask) != 0 : item->Flags != 0;
}

// Queues the listing as well as building the request, so the caller must send each request it
// gets, and in the order it got them; the replies are matched by position alone.
CQuarvParse* CRemoteTree::PrepareListing(HTREEITEM node, BOOL all) {
    FILEITEMDATA* item = GetNodeRecord(node);
    if (!item) return nullptr;
    DWORD kind = item->Flags & KIND_MASK;
    const wchar_t* address = kind == FIF_AREA_ADMIN ? L"admin"
                             : kind == FIF_AREA_GROUP ? L"group"
                             : kind == FIF_AREA_USER  ? L"user"
                                                      : nullptr;
    // Leaves before anything is queued, so a node of no listable area cannot put the queue out of
    // step.
    if (kind != FIF_AREA_PERSONAL && !address) return nullptr;
    CQuarvParse* request = m_requests.Next();
    request->SetCommand("file");
    request->SetSubCommand("list");
    request->SetString("option", all ? L"all" : L"folder");
    request->SetString("path", item->Path);
    // In the personal area the path alone names the folder. The other areas also need the area's
    // name and the node's own identifiers, with the alias left empty for FIF_NUM_ZERO nodes.
    if (address) {
        request->SetString("address", address);
        request->SetString("sid", item->ID);
        request->SetString("alias", (item->Flags & FIF_NUM_ZERO) ? L"" : item->Alias);
        request->SetString("spath", item->SP);
    }
    request->Build();
    // Queued before the request is handed over, so that replies arriving during the send already
    // find their listing.
    m_listings.push_back(Listing{node, all, {}});
    return request;
}

void CRemoteTree::SendListing(HTREEITEM node, BOOL all) {
    CQuarvParse* request = PrepareListing(node, all);
    if (request && GetParent()) GetParent()->SendMessage(WM_QUARV_COMMAND, MM_REMOTELIST, reinterpret_cast<LPARAM>(request));
}

void CRemoteTree::OnSelChanged(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(nmhdr);
    // A selection that names no node comes only from a node being deleted: nothing to list.
    if (m_bResetting || !info->itemNew.hItem || !IsMainConnected()) return;
    HTREEITEM old = m_hCurrent;
    // The current node can differ from the control's selection, since expansions and double clicks
    // move it without selecting. Its highlight is therefore taken off by hand.
    if (old && old != info->itemNew.hItem) SetItemState(old, 0, TVIS_SELECTED);
    HTREEITEM node = info->itemNew.hItem;
    SetCurrent(node);
    SetItemState(node, TVIS_SELECTED, TVIS_SELECTED);
    SendListing(node, TRUE);
}

void CRemoteTree::OnItemExpanding(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;  // the expansion itself is always allowed
    if (!IsMainConnected()) return;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(nmhdr);
    HTREEITEM node = info->itemNew.hItem;
    // Expanding the current node sends no request and only puts the flag back to 1.
    if (node == m_hCurrent) {
        m_nExpandRequest = 1;
        return;
    }
    // Collapsing is action 1 and TVE_EXPAND is 2, so a collapse fails this test and just resets
    // the flag. So does an expansion by OpenQuietly, which has set the flag to 0.
    if (m_nExpandRequest == 1 && (info->action & TVE_EXPAND)) {
        SetCurrent(node);
        TVINSERTSTRUCTW insert{};
        insert.hParent = node;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(kPlaceholderText);
        // The control needs a child to open a node, and the placeholder serves until
        // OnItemExpanded removes it. Its handle is stored before the request goes out, so that
        // CountChildren can recognise it if the replies come at once.
        m_hPlaceholder = InsertItem(&insert);
        SendListing(node, FALSE);
        return;
    }
    m_nExpandRequest = 1;
}

void CRemoteTree::OnItemExpanded(NMHDR*, LRESULT* result) {
    *result = 0;
    if (!IsMainConnected()) return;
    if (m_hPlaceholder) {
        HTREEITEM placeholder = m_hPlaceholder;
        // Cleared before the deletion, so that handlers called by DeleteItem do not meet the
        // handle of a node that is going.
        m_hPlaceholder = nullptr;
        DeleteItem(placeholder);
    }
    m_nExpandRequest = 1;
}

void CRemoteTree::OnDblClick(NMHDR*, LRESULT* result) {
    *result = 0;
    m_nExpandRequest = 1;
    if (!IsMainConnected()) return;
    // The control expands the node after this notification. By then the node is current, so
    // OnItemExpanding sends no second listing for it.
    if (HTREEITEM node = HitTestMessagePos()) SetCurrent(node);
}

HTREEITEM CRemoteTree::HitTestMessagePos() const {
    DWORD pos = ::GetMessagePos();
    // The macros keep the sign, which matters on a monitor left of or above the primary one: a low
    // word of 0xFFF6 is x = -10, not 65526.
    CPoint point(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM node = HitTest(point, &flags);
    // TVHT_ONITEM covers the icon, the label and the state image; a hit on the expand button or
    // the indentation gives null.
    return (flags & TVHT_ONITEM) ? node : nullptr;
}

void CRemoteTree::OpenQuietly(HTREEITEM node) {
    if (!node) return;
    if (node != GetSelectedItem()) {
        m_nExpandRequest = 0;
        Expand(node, TVE_EXPAND);
        // Reset here as well, because the control does not notify for every Expand and both
        // expansion handlers return early without a connection.
        m_nExpandRequest = 1;
    }
}

// The walk of SelectRecord below a root; the node found, or 0.
HTREEITEM CRemoteTree::WalkTo(HTREEITEM root, const FILEITEMDATA& wanted) {
    // The walk sees only nodes already loaded. It tries siblings until one lies on the way, then
    // goes on among that node's children and does not come back up, so a missing level ends it
    // with null.
    const DWORD kind = wanted.Flags & KIND_MASK;
    const DWORD sub = wanted.Flags & (FIF_NUM_ZERO | FIF_NUM_SET);
    const CString path = wanted.Path;
    OpenQuietly(root);
    HTREEITEM child = GetChildItem(root);
    while (child) {
        FILEITEMDATA* item = GetNodeRecord(child);
        HTREEITEM next = nullptr;
        bool enter = false;
        if (item && kind == FIF_AREA_PERSONAL) {
            CString own = item->Path;
            if (own.CompareNoCase(path) == 0) return child;
            enter = !own.IsEmpty() && path.GetLength() > own.GetLength() && path.Left(own.GetLength()).CompareNoCase(own) == 0;
        } else if (item) {
            // A FIF_NUM_ZERO node is matched by ID and a FIF_NUM_SET node by Alias or SP. A match
            // is the result if the wanted record is of that sort, otherwise one step on the way: a
            // plain folder (sub is 0) passes through both and is then found by its Path.
            if (item->Flags & FIF_NUM_ZERO) {
                if (wcscmp(item->ID, wanted.ID) == 0) {
                    if (sub == FIF_NUM_ZERO) return child;
                    enter = true;
                }
            } else if (item->Flags & FIF_NUM_SET) {
                if (wcscmp(item->Alias, wanted.Alias) == 0 || wcscmp(item->SP, wanted.SP) == 0) {
                    if (sub == FIF_NUM_SET) return child;
                    enter = true;
                }
            } else {
                CString own = item->Path;
                if (own == path) return child;
                enter = !own.IsEmpty() && path.GetLength() > own.GetLength() && path.Left(own.GetLength()) == own;
            }
        }
        if (enter) {
            OpenQuietly(child);
            next = GetChildItem(child);
        } else {
            next = GetNextSiblingItem(child);
        }
        child = next;
    }
    return nullptr;
}

void CRemoteTree::SelectRecord(FILEITEMDATA* record) {
    if (!record) return;
    const DWORD kind = record->Flags & KIND_MASK;
    if (kind == FIF_AREA_PC) return;
    HTREEITEM root = GetRootOfKind(kind ? kind : FIF_AREA_PERSONAL);
    if (!root) return;
    if (kind != FIF_AREA_PERSONAL) {
        WriteLog(kLogLevel, L"[%d] %s", 724, GetItemLogText(*record).GetString());
        if (HTREEITEM first = GetChildItem(root))
            if (FILEITEMDATA* item = GetNodeRecord(first))
                WriteLog(kLogLevel, L"[%d][%d] %s", 729, static_cast<int>(reinterpret_cast<INT_PTR>(first)),
                         GetItemLogText(*item).GetString());
    }
    // The walk sends no requests; selecting the node does, through OnSelChanged. If nothing is
    // found, the selection stays where it was.
    if (HTREEITEM node = WalkTo(root, *record)) SelectItem(node);
}

// A node counts as inside itself; an empty node is inside nothing.
bool CRemoteTree::IsInside(HTREEITEM node, HTREEITEM ancestor) const {
    for (; node; node = GetParentItem(node))
        if (node == ancestor) return true;
    return false;
}

// Clears each place where the tree keeps a node handle. A new member holding one must be added
// here, or it would go on naming a deleted node, or a later one that was given the same handle.
void CRemoteTree::ForgetNode(HTREEITEM node) {
    if (m_hCurrent == node) m_hCurrent = nullptr;
    if (m_hPlaceholder == node) m_hPlaceholder = nullptr;
    if (m_hMakeNode == node) m_hMakeNode = nullptr;
    if (m_hEditing == node) m_hEditing = nullptr;
    for (HTREEITEM& root : m_hRoots)
        if (root == node) root = nullptr;
    // A listing whose node goes still ends in order; its items then have nowhere to go.
    for (Listing& listing : m_listings) {
        if (listing.node == node) listing.node = nullptr;
        listing.named.erase(node);
    }
    if (m_pHistory) m_pHistory->PurgeNode(node);
}

void CRemoteTree::OnDeleteItem(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMTREEVIEWW*>(nmhdr);
    auto* item = reinterpret_cast<FILEITEMDATA*>(info->itemOld.lParam);
    // Every way of deleting a node ends in this notification, so it is where the tree's records
    // are freed; code that deletes nodes must not free them itself.
    DeleteServerItem(item);
    if (info->itemOld.hItem) {
        // The node still exists during the notification. With its data set to 0, GetNodeRecord
        // returns null for it instead of the freed record while ForgetNode and the history do
        // their work.
        SetItemData(info->itemOld.hItem, 0);
        ForgetNode(info->itemOld.hItem);
    }
}
