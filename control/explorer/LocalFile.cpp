// The local file list: filling from the shell, the drop query, notifications, keys and mouse.
// The commands (delete, rename, new folder, properties, upload) are in LocalFileCommands.cpp.
#include "control/explorer/LocalFile.h"
#include "control/explorer/ControlMenu.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/LocalShell.h"
#include "control/explorer/RemoteItem.h"
#include "ui/ShellInterface.h"
#include "ui/SystemImageList.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"

namespace {

// The position in these three arrays is the column number, and InsertShellItem and AddServerRow
// write by the same numbers: 0 name, 1 size, 2 type, 3 date. A change of order has to be made in
// all of them.
const int kColumnTexts[4] = {9801, 9802, 9803, 9804};
const int kColumnWidths[4] = {150, 130, 140, 120};
const int kColumnFormats[4] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT};
// The button of the explorer view that the menu's Upload presses.
const int kUploadButton = 1004;

// File times are kept in UTC, so the time is shifted to the local zone before it is split into
// fields. If either conversion fails the text is empty and the date cell stays blank.
CString LocalTimeText(const FILETIME& written) {
    FILETIME local;
    SYSTEMTIME time;
    if (!::FileTimeToLocalFileTime(&written, &local) || !::FileTimeToSystemTime(&local, &time)) return CString();
    CString text;
    text.Format(L"%d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

}

// Menu commands arrive as one id range, so each id that OnMenuCommand handles must lie between the
// two bounds; one outside them would never reach it.
BEGIN_MESSAGE_MAP(CLocalFile, CListCtrl)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
    ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_ENDLABELEDITW, OnEndLabelEdit)
    ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteRow)
    ON_WM_KEYDOWN()
    ON_COMMAND_RANGE(ID_CONTROLMENU_PROPERTY, ID_CONTROLMENU_SENDMAIL, OnMenuCommand)
END_MESSAGE_MAP()

CLocalFile::~CLocalFile() {
    // The rows' data go with the window (delete-item notifications); a live window goes first.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CLocalFile::CreateList(CWnd* parent, const RECT& rect, UINT id) {
    if (!CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                  rect, parent, id))
        return FALSE;
    // Made by code, not by the view's template: the view's font is taken as a template's child would.
    if (CFont* font = parent ? parent->GetFont() : nullptr) SetFont(font);
    return TRUE;
}

// Meant to run once after CreateList: the header and the font are guarded against a second call,
// but the columns would be inserted again.
void CLocalFile::InitColumns() {
    for (int i = 0; i < 4; ++i) InsertColumn(i, GetLangText(kColumnTexts[i]), kColumnFormats[i], kColumnWidths[i], i);
    CSystemImageList::Global.SetListCtrl(this, TRUE);
    CSystemImageList::Global.SetListCtrl(this, FALSE);
    CHeaderCtrl* header = GetHeaderCtrl();
    // A window object can be attached to one window only, hence the test before subclassing.
    if (header && !m_header.GetSafeHwnd()) m_header.SubclassWindow(header->GetSafeHwnd());
    if (!m_headerFont.GetSafeHandle())
        m_headerFont.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"굴림");
    // The header does not take ownership of the font, which is why it is a member and not a local
    // object.
    if (m_header.GetSafeHwnd()) m_header.SetFont(&m_headerFont);
}

void CLocalFile::SetParentItem(const FILEITEMDATA* folder) {
    if (!folder) return;
    if (!m_folder) m_folder = std::make_unique<FILEITEMDATA>();
    *m_folder = *folder;
    CString path = MakePath(PATH_LOCAL, folder->Path, folder->Name);
    // A drive's root names itself with its separator ("C:" alone is a drive's working folder).
    if (path.GetLength() == 2 && path[1] == L':') path += L'\\';
    // Path now holds the whole path, so Name is emptied next; otherwise joining Path and Name
    // again would add the folder's name a second time.
    FILEITEMDATA::SetText(m_folder->Path, path);
    m_folder->Name[0] = L'\0';
    m_folder->Flags |= FIF_CURRENT_FOLDER;
}

CString CLocalFile::GetFolderPath() const {
    if (!m_folder || !IsLocalFolderPath(m_folder->Path)) return CString();
    return CString(m_folder->Path);
}

// The view type is a value within the LVS_TYPEMASK bits, not a single flag, so the whole mask is
// cleared before the new type is set. Whatever is not report view goes back to report view.
void CLocalFile::ToggleView() { ModifyStyle(LVS_TYPEMASK, (GetStyle() & LVS_TYPEMASK) == LVS_REPORT ? LVS_ICON : LVS_REPORT); }

// What the rows of one filling share: the folder's entries read once, the kinds' icons and types.
struct CLocalFile::Filling {
    explicit Filling(const CString& path, bool desktop) : folderPath(path), desktop(desktop), scan(path) {}
    CString folderPath;  // empty for a folder without a path of the disk
    bool desktop;
    CFolderScan scan;
    CKindCache kinds;
};

// Binds the folder and opens its enumeration before touching the rows, so a failure leaves the old
// listing in place. Only then are the old rows dropped, the children inserted one by one and the
// result sorted, with redrawing off throughout. An entry that InsertShellItem refuses is skipped,
// so the count returned may be lower than the number of children.
int CLocalFile::FillFolder(const LOCALITEMDATA* folder) {
    if (!LOCALITEMDATA::IsValid(folder) || !m_desktop.Get()) return -1;
    // The folder may be our own copy: take the new copy before anything else.
    auto kept = std::make_unique<LOCALITEMDATA>(*folder);
    SetRedraw(FALSE);
    CShellInterface<IShellFolder> shell(m_desktop.Get(), kept->IDList.Get());
    SHCONTF flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    if (kept->Attributes & LOCAL_OPTION_LIST_HIDDEN) flags |= SHCONTF_INCLUDEHIDDEN;
    CShellInterface<IEnumIDList> children(shell.Get(), flags, GetSafeHwnd());
    // Redrawing must be switched on again on this way out too, or the list would stay frozen on
    // screen.
    if (!shell.IsValid() || !children.IsValid()) {
        SetRedraw(TRUE);
        return -1;
    }
    // This frees the previous copy, which is what the parameter points at when Refill called; from
    // here on only m_folderItem may be used.
    m_folderItem = std::move(kept);
    Filling filling(m_folderItem->GetPath(), m_folderItem->IDList.IsRoot() != FALSE);
    const DWORD options = m_folderItem->Attributes & LOCAL_OPTION_MASK;
    // Each row deleted sends a delete-item notification, and OnDeleteRow frees its item there. The
    // clicked row is forgotten as well, since its index would mean another row after the refill.
    if (GetItemCount() > 0) DeleteAllItems();
    m_nClicked = -1;
    CPidlHolder child;
    ULONG fetched = 0;
    while (children->Next(1, &child, &fetched) == S_OK && fetched == 1) {
        auto item = std::make_unique<LOCALITEMDATA>(shell.Get(), CItemIDList(m_folderItem->IDList.Get(), child.Get()), options);
        InsertShellItem(std::move(item), filling);
    }
    // The list control hands the comparison the lParam of two rows, here their items, and the
    // shell folder as the third argument. The folder must therefore stay bound until the sort is
    // done.
    SortItems(&CompareLocalItems, reinterpret_cast<DWORD_PTR>(shell.Get()));
    SetRedraw(TRUE);
    Invalidate();
    return GetItemCount();
}

// Passes the list's own folder item, the case for which FillFolder copies its argument first.
// Before a first successful filling there is none and the answer is -1.
int CLocalFile::Refill() { return m_folderItem ? FillFolder(m_folderItem.get()) : -1; }

// Gathers the entry's name, path and attributes first, then inserts the row and fills its other
// cells. Until the insertion succeeds the item belongs to this function, so each early false also
// frees it.
bool CLocalFile::InsertShellItem(std::unique_ptr<LOCALITEMDATA> item, Filling& filling) {
    LPCITEMIDLIST child = item->IDList.GetLastChild();
    IShellFolder* folder = item->Folder.Get();
    const CString name = GetShellDisplayName(folder, child, SHGDN_INFOLDER);
    DWORD attributes = 0;
    SFGAOF asked = SFGAO_FILESYSTEM;
    // The shell takes the wanted bits in and leaves the ones the item has, so both the call's
    // success and the remaining bit have to be tested.
    const bool inFileSystem = SUCCEEDED(folder->GetAttributesOf(1, &child, &asked)) && (asked & SFGAO_FILESYSTEM);
    // An entry of a folder of the disk is that folder's path and its own parsing name; asking the
    // shell for a whole path from the desktop down costs far more.
    CString fileName;
    if (inFileSystem && !filling.desktop && !filling.folderPath.IsEmpty())
        fileName = GetShellDisplayName(folder, child, SHGDN_INFOLDER | SHGDN_FORPARSING);
    // A parsing name with a separator or a colon is a full path or a shell identifier and cannot
    // be appended to the folder. "a.txt" is joined to the folder's path, while "C:\a.txt" makes
    // the item supply its own path.
    const bool joined = !fileName.IsEmpty() && fileName.FindOneOf(L"\\/:") < 0;
    const CString path = joined ? MakePath(PATH_LOCAL, filling.folderPath, fileName) : item->GetPath();
    if (!GetShownAttributes(folder, child, filling.desktop, path, &attributes)) return false;

    WIN32_FIND_DATAW found{};
    // A joined name is looked up in the folder scan shared by the whole filling; other paths need
    // a search of their own.
    const bool isFound = joined ? filling.scan.Find(fileName, &found) : FindLocalFile(path, &found);
    const bool plainFile = IsPlainFile(path, isFound, found);

    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    row.iItem = GetItemCount();
    row.pszText = const_cast<LPWSTR>(name.GetString());
    row.cchTextMax = MAX_PATH;
    // Plain files take their icon from the cache shared by this filling; folders and virtual items
    // are asked for their own through the id list.
    row.iImage = plainFile ? filling.kinds.Icon(path, found.dwFileAttributes, 0) : item->IDList.GetIconIndex(0);
    row.state = GetShellItemState(attributes, LVIS_CUT);
    // The mask names the cut and overlay bits only, so no other state of the row is set here.
    row.stateMask = LVIS_CUT | LVIS_OVERLAYMASK;
    row.lParam = reinterpret_cast<LPARAM>(item.get());
    const int at = InsertItem(&row);
    if (at < 0) return false;
    item.release();  // the row owns it now; the delete-item notification frees it

    // The local pointer is null after the release, so the item is read back through the row.
    SetItemText(at, 2, plainFile ? filling.kinds.Type(path, found.dwFileAttributes) : GetListTypeName(*GetRowItem(at)));
    if (isFound) {
        if (plainFile) {
            // The size comes in two 32-bit halves, and the high one is widened before the shift so
            // that its bits are not lost: high 1 and low 5 give 4294967301. Only plain files get a
            // size, while the date is set for whatever was found on disk.
            const LONGLONG size = (static_cast<LONGLONG>(found.nFileSizeHigh) << 32) + found.nFileSizeLow;
            SetItemText(at, 1, GetSizeText(size, SIZE_AUTO));
        }
        SetItemText(at, 3, LocalTimeText(found.ftLastWriteTime));
    }
    return true;
}

// Accepts any index, including the -1 that the list control uses for no row. Rows from
// AddServerRow carry no item, so callers must expect null even for a row that exists. The item
// stays owned by the row and is gone after a refill.
LOCALITEMDATA* CLocalFile::GetRowItem(int row) const {
    if (row < 0 || row >= GetItemCount()) return nullptr;
    auto* item = reinterpret_cast<LOCALITEMDATA*>(GetItemData(row));
    return LOCALITEMDATA::IsValid(item) ? item : nullptr;
}

// The indexes come in ascending order and hold only until rows are inserted, deleted or sorted.
std::vector<int> CLocalFile::GetSelectedRows() const {
    std::vector<int> rows;
    POSITION pos = GetFirstSelectedItemPosition();
    while (pos) rows.push_back(GetNextSelectedItem(pos));
    return rows;
}

int CLocalFile::AddServerRow(const CQuarvParse* record) {
    if (!record) return -1;
    CString name = record->GetString("name");
    // The later of the two separators wins, and -1 from both means the name has none. In
    // "a/b\c.txt" they are at 1 and 3, so the text from 4 on, "c.txt", is shown.
    const int slash = std::max(name.ReverseFind(L'/'), name.ReverseFind(L'\\'));
    const CString shown = slash >= 0 ? name.Mid(slash + 1) : name;
    // The last argument leaves the row's lParam 0: GetRowItem then finds no item, and OnDeleteRow
    // deletes a null pointer, which does nothing.
    const int at = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, GetItemCount(), shown, 0, 0,
                              GetIconByKind(shown, FILE_ATTRIBUTE_NORMAL, 0), 0);
    if (at < 0) return -1;
    SetItemText(at, 1, GetSizeText(record->GetInt64("size"), SIZE_AUTO));
    const CString status = record->GetString("status");
    SetItemText(at, 2, status.IsEmpty() ? GetTypeByKind(shown, FILE_ATTRIBUTE_NORMAL) : status);
    SetItemText(at, 3, record->GetString("date"));
    return at;
}

BOOL CLocalFile::HasPropertySheet(int row) const {
    LOCALITEMDATA* item = GetRowItem(row);
    if (!item) return FALSE;
    LPCITEMIDLIST child = item->IDList.GetLastChild();
    SFGAOF asked = SFGAO_HASPROPSHEET;
    return SUCCEEDED(item->Folder->GetAttributesOf(1, &child, &asked)) && (asked & SFGAO_HASPROPSHEET);
}

int CLocalFile::RowUnderCursor() const {
    UINT flags = 0;
    const int row = HitTest(GetMessagePoint(*this), &flags);
    return (flags & LVHT_ONITEM) ? row : -1;
}

// Each search starts from the top again, which works because the row just found has lost the bit;
// the loop ends when no row has it.
void CLocalFile::ClearDropHighlight() {
    for (int row = GetNextItem(-1, LVNI_DROPHILITED); row >= 0; row = GetNextItem(-1, LVNI_DROPHILITED))
        SetItemState(row, 0, LVIS_DROPHILITED);
}

// Answers the questions 1 to 4 about the last message position. Outside that range only the
// unhighlight request has an effect, and the answer is 0.
LRESULT CLocalFile::HitTestAnswer(LPARAM question) {
    if (question < HITTEST_FLAGS || question > HITTEST_ITEM) {
        if (question == HITTEST_UNHIGHLIGHT) ClearDropHighlight();
        return 0;
    }
    const int row = RowUnderCursor();
    LOCALITEMDATA* item = GetRowItem(row);
    // Away from the rows the current folder stands in, so a drop on empty space is aimed at the
    // folder being shown. Before SetParentItem this may be null.
    FILEITEMDATA* record = item ? item->Convert() : m_folder.get();
    // The old highlight goes for each of the four questions, not just the first, so asking for a
    // record or an index also removes it.
    ClearDropHighlight();
    switch (question) {
    case HITTEST_FLAGS:
        // The test of the item keeps the current-folder record from being highlighted: it has no
        // row.
        if (item && record && (record->Flags & FIF_LOCAL_FOLDER)) SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
        UpdateWindow();
        return record ? static_cast<LRESULT>(record->Flags) : 0;
    case HITTEST_RECORD:
        return reinterpret_cast<LRESULT>(record);
    case HITTEST_FOLDER:
        return reinterpret_cast<LRESULT>(m_folder.get());
    default:
        return item ? row : -1;
    }
}

LRESULT CLocalFile::OnQuarvCommand(WPARAM code, LPARAM argument) {
    switch (code) {
    case MM_DELETE:
        DeleteSelected();
        return 0;
    case MM_REFRESH:
        // The list does not refill itself here but asks its parent; posting lets this message
        // finish before the parent acts.
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_QUARV_COMMAND, MM_REFRESH, 0xC);
        return 0;
    case MM_HITTEST:
        return HitTestAnswer(argument);
    case MM_LANGUAGE:
        // Only the text is named in the mask, so widths, alignment and the order of the columns
        // stay as the user left them.
        for (int i = 0; i < 4; ++i) {
            CString text = GetLangText(kColumnTexts[i]);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT;
            column.pszText = const_cast<LPWSTR>(text.GetString());
            SetColumn(i, &column);
        }
        return 0;
    default:
        return 0;
    }
}

void CLocalFile::OnClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_LOCAL_FILE);
}

void CLocalFile::OnDoubleClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
    LOCALITEMDATA* item = GetRowItem(activate->iItem);
    // A double-click on empty space carries row -1, which ends here.
    if (!item) return;
    // The view handles it before anything can refill the list, since it comes in order.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_QUARV_COMMAND, MM_LOCALOPEN, reinterpret_cast<LPARAM>(item));
}

void CLocalFile::OnRightClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    // The click's own point: the cursor may have moved on since.
    CPoint point = reinterpret_cast<NMITEMACTIVATE*>(header)->ptAction;
    UINT flags = 0;
    // Remembered beyond this handler, because the menu's property and rename commands act on the
    // clicked row. The control may name a row for a point that is not on its item, so the flags
    // decide and -1 replaces such an index.
    m_nClicked = HitTest(point, &flags);
    if (!(flags & LVHT_ONITEM)) m_nClicked = -1;
    LOCALITEMDATA* item = GetRowItem(m_nClicked);
    if (!item) m_nClicked = -1;
    // A click beside the rows opens the menu for the current folder, with that folder's flags and
    // rights; without a folder record both are 0.
    const FILEITEMDATA* record = item ? item->Convert() : m_folder.get();
    std::unique_ptr<CControlMenu> menu(CControlMenu::Create(0));
    if (!menu) return;
    menu->UpdateMenu(GetMainStatus(), record ? record->Flags : 0, record ? record->Rights : 0);
    // The point is converted only now, since the hit test above needs client coordinates.
    ClientToScreen(&point);
    menu->Track(this, point.x, point.y);
}

void CLocalFile::OnBeginDrag(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* view = reinterpret_cast<NMLISTVIEW*>(header);
    SetFocus();
    if (LOCALITEMDATA* item = GetRowItem(view->iItem))
        CDragDropManager::Global.BeginDrag(IDC_LOCAL_FILE, item->Convert(), static_cast<DWORD_PTR>(view->iItem),
                                           view->ptAction.x, view->ptAction.y);
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_LOCAL_FILE);
}

// Frees the item that InsertShellItem released to the row. The notification comes for single
// deletions, for a cleared list and when the window is destroyed, so code that deletes a row must
// not free its item as well.
void CLocalFile::OnDeleteRow(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* view = reinterpret_cast<NMLISTVIEW*>(header);
    delete reinterpret_cast<LOCALITEMDATA*>(view->lParam);
}

// The manager sees the message first, and the list still handles it afterwards whatever the
// manager did, since no result is tested.
LRESULT CLocalFile::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CDragDropManager::Global.Watch(message, wParam, lParam);
    return CListCtrl::WindowProc(message, wParam, lParam);
}

void CLocalFile::OnKeyDown(UINT key, UINT, UINT) {
    switch (key) {
    case VK_DELETE:
        DeleteSelected();
        break;
    case VK_F1:
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_QUARV_COMMAND, MM_HELP, 0);
        break;
    case VK_F5:
        AskReload();
        break;
    default:
        break;
    }
    // Handled keys go on to the control as well, and the others, such as the arrows, depend on
    // this call for moving and selecting.
    Default();
}

// F10 comes as a system key: it would otherwise only open the window menu.
LRESULT CLocalFile::OnSysKeyDown(WPARAM key, LPARAM) {
    // The keyboard acts on the focused row, unlike the menu, which uses the row last
    // right-clicked. Without a focused row this passes -1.
    if (key == VK_F10) ShowProperties(GetNextItem(-1, LVNI_FOCUSED));
    return Default();
}

// Uses the same message as a double-click, with 0 in place of an item to ask for the reload.
void CLocalFile::AskReload() {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_QUARV_COMMAND, MM_LOCALOPEN, 0);
}

void CLocalFile::OnMenuCommand(UINT id) {
    switch (id) {
    case ID_CONTROLMENU_UPLOAD:
        // Goes through the parent's button, so the menu and the button start an upload in the same
        // way.
        PressParentButton(this, kUploadButton);
        break;
    case ID_CONTROLMENU_DELETE:
        DeleteSelected();
        break;
    case ID_CONTROLMENU_PROPERTY:
        ShowProperties(m_nClicked);
        break;
    case ID_CONTROLMENU_NEWFOLDER:
        NewFolder();
        break;
    case ID_CONTROLMENU_RELOAD:
        AskReload();
        break;
    case ID_CONTROLMENU_RENAME:
        RenameClicked();
        break;
    default:  // Share and Send Mail do nothing in the list
        break;
    }
}
