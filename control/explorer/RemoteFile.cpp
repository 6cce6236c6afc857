// The remote list's rows: columns and modes, rows from server records, sorting, the current
// folder and the drop query.
#include "control/explorer/RemoteFile.h"
#include "control/main/LoginInfo.h"
#include "common/CommandCodes.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include "ui/SystemImageList.h"

// Turns the server's "file" records into list rows and keeps three things in step: the list items,
// the heap record behind an item, and the name index over those records. AddRow finds or inserts a
// row, fills its record from the server record and from m_parent, the folder shown, and stores the
// pointer as item data. Deleting a row comes back as a notification that unindexes and frees the
// record. InitColumns has to run before rows arrive, because it makes the columns and loads the
// icon indexes AddRow uses. The first row of a burst turns drawing off; EndRowBatch turns it on
// again.
IMPLEMENT_DYNAMIC(CRemoteFile, CListCtrl)

namespace {
// These arrays are read in parallel by column number, and the loops over them run to a fixed 4, so
// another column means extending all of them and both loops.
const int kFolderTitles[] = {9801, 9802, 9803, 9804};
const int kSearchTitles[] = {9826, 9827, 9825, 9828};
const int kFormats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT};
const int kWidths[] = {150, 90, 140, 120};
const UINT_PTR kBatchTimer = 0x210;
const UINT kBatchQuietMs = 150;
}

CRemoteFile::CRemoteFile()
    : m_nMode(MODE_FOLDER), m_nRightClick(-1), m_nEditing(-1), m_bBatch(false), m_bRowsSinceTick(false), m_nIcon2060(0), m_nIcon2070(0), m_nIcon2080(0) {}

CRemoteFile::~CRemoteFile() {
    // Rows go while the window still exists: their records are freed by the delete notifications,
    // which a destroyed list could no longer send.
    if (GetSafeHwnd()) DeleteAllItems();
    DeleteNested(&m_parent);
}

void CRemoteFile::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    if (CHeaderCtrl* header = GetHeaderCtrl())
        if (header->GetSafeHwnd()) m_header.SubclassWindow(header->GetSafeHwnd());
}

void CRemoteFile::InitColumns() {
    m_nMode = MODE_FOLDER;
    DeleteAllItems();
    // DeleteColumn fails once no column is left, which ends the loop, so a repeated call starts
    // from an empty header.
    while (DeleteColumn(0)) {
    }
    for (int i = 0; i < 4; ++i) InsertColumn(i, GetLangText(kFolderTitles[i]), kFormats[i], kWidths[i], i);
    CSystemImageList::Global.SetListCtrl(this, TRUE);
    CSystemImageList::Global.SetListCtrl(this, FALSE);
    m_nIcon2060 = GetSkinIconIndex(2060);
    m_nIcon2070 = GetSkinIconIndex(2070);
    m_nIcon2080 = GetSkinIconIndex(2080);
    if (!m_headerFont.GetSafeHandle()) {
        LOGFONTW font{};
        font.lfHeight = 14;
        font.lfCharSet = DEFAULT_CHARSET;
        wcscpy_s(font.lfFaceName, L"굴림");
        m_headerFont.CreateFontIndirect(&font);
    }
    if (m_header.GetSafeHwnd()) m_header.SetFont(&m_headerFont);
}

void CRemoteFile::SetColumnTitles() {
    const int* titles = m_nMode == MODE_SEARCH ? kSearchTitles : m_nMode == MODE_FOLDER ? kFolderTitles : nullptr;
    if (!titles) return;
    for (int i = 0; i < 4; ++i) {
        CString text = GetLangText(titles[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        // The structure wants a writable pointer, but setting a column only reads the text; the
        // string has to live until SetColumn returns.
        column.pszText = const_cast<LPWSTR>(text.GetString());
        SetColumn(i, &column);
    }
}

void CRemoteFile::Relabel() { SetColumnTitles(); }

// The mode is stored first because SetColumnTitles chooses its titles by it. A value other than
// the two modes is stored too, but leaves titles and rows alone, and AddRow then adds no row.
void CRemoteFile::SetMode(int mode) {
    m_nMode = mode;
    if (mode != MODE_SEARCH && mode != MODE_FOLDER) return;
    SetColumnTitles();
    DeleteAllItems();
}

void CRemoteFile::ToggleView() {
    if (m_nMode != MODE_FOLDER) return;
    DWORD view = GetStyle() & LVS_TYPEMASK;
    ModifyStyle(LVS_TYPEMASK, view == LVS_REPORT ? LVS_ICON : LVS_REPORT);
}

void CRemoteFile::SetParentItem(const FILEITEMDATA* record) {
    // The nested record stays with the node or row it belongs to: a copy never frees it.
    DeleteNested(&m_parent);
    if (record) m_parent = *record;
    else m_parent.Clear();
    // The copy brought the source's Info pointer along. Left in place, the DeleteNested of the
    // next call or of the destructor would free a record that belongs to the source.
    m_parent.Info = 0;
    m_parent.Flags |= FIF_CURRENT_FOLDER;
}

void CRemoteFile::SetParentPath(LPCWSTR path, DWORD flags) {
    FILEITEMDATA::SetText(m_parent.Path, path);
    m_parent.Flags = flags;
}

// Gives null for a row out of range, -1 included, and for a row whose item data is still 0, so
// callers can pass a hit-test or search result straight in.
FILEITEMDATA* CRemoteFile::GetRowRecord(int row) const {
    return row >= 0 && row < GetItemCount() ? reinterpret_cast<FILEITEMDATA*>(GetItemData(row)) : nullptr;
}

// Looks the row up by record pointer, because sorting and deleting move rows while the pointer in
// the item data stays the same.
int CRemoteFile::RowOfRecord(const FILEITEMDATA* item) const {
    if (!item) return -1;
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(item);
    return FindItem(&find);
}

int CRemoteFile::FindRow(LPCWSTR name) const {
    if (!name) return -1;
    auto found = m_byName.find(name);
    return found == m_byName.end() ? -1 : RowOfRecord(found->second);
}

// emplace leaves an existing entry alone, so among rows of one Name the record indexed earlier
// stays the one FindRow finds. Indexing an updated row again changes nothing.
void CRemoteFile::IndexName(FILEITEMDATA* item) { m_byName.emplace(item->Name, item); }

// Needs the Name under which the record was indexed, so call it before the Name changes or the
// record is freed. When the entry belongs to another record of the same Name, nothing is removed.
void CRemoteFile::UnindexName(FILEITEMDATA* item) {
    auto found = m_byName.find(item->Name);
    if (found == m_byName.end() || found->second != item) return;
    m_byName.erase(found);
    // Another row of the same Name (a search lists duplicates) takes its place.
    for (int row = 0, n = GetItemCount(); row < n; ++row) {
        FILEITEMDATA* other = GetRowRecord(row);
        if (other && other != item && wcscmp(other->Name, item->Name) == 0) {
            m_byName.emplace(other->Name, other);
            return;
        }
    }
}

int CRemoteFile::ImageOf(const CString& kind, const CString& alias, int num) const {
    if (kind == L"F") return GetServerItemIcon(alias, FALSE);
    if (kind == L"D") return GetServerItemIcon(alias, TRUE);
    if (kind == L"U") return num ? m_nIcon2080 : m_nIcon2060;
    if (kind == L"G" || kind == L"A") return num ? m_nIcon2070 : m_nIcon2060;
    return I_IMAGENONE;
}

// In folder mode a record whose name is already listed rewrites that row in place; in search mode
// it makes a further row. The row's record is allocated only after InsertItem succeeds, so a
// failed insert leaves nothing to free.
void CRemoteFile::AddRow(CQuarvParse* record) {
    if (!record || !record->IsCommand("file")) return;
    // A closing record or a refusal is no entry.
    if (record->Check("status", L"end") || record->Check("status", L"error")) {
        EndRowBatch();
        return;
    }
    const int num = record->GetInt("num");
    const CString path = record->GetString("path"), name = record->GetString("name");
    const LONGLONG size = record->GetInt64("size");
    // "range" wins over "type" when the record has both.
    const CString kind = record->IsKey("range") ? record->GetString("range") : record->GetString("type");
    const CString date = record->GetString("date"), sid = record->GetString("sid"), alias = record->GetString("alias");
    const DWORD author = static_cast<DWORD>(record->GetInt("author"));
    // A folder made elsewhere than in the folder shown has no row here.
    if (record->IsSubCommand("make") &&
        !IsSameServerPath(kind == L"D" ? GetServerFolder(path) : path, CString(m_parent.Path)))
        return;
    // Held by a unique_ptr so that the early returns below free it; only release() near the end
    // hands it to the row's record.
    std::unique_ptr<CQuarvParse> nested(MakeNestedRecord(*record));
    // Drawn when the rows stop coming: redrawing (and the scroll bars) after each row would cost
    // far more than the row.
    if (!m_bBatch && GetSafeHwnd()) {
        SetRedraw(FALSE);
        m_bBatch = true;
        SetTimer(kBatchTimer, kBatchQuietMs);
    }
    // Set for later rows of a running batch too, otherwise the second timer tick would end the
    // batch in the middle of a listing.
    m_bRowsSinceTick = true;
    const int existing = FindRow(name);
    const int image = ImageOf(kind, alias, num);
    const CString userID = g_LoginInfo.GetID();
    FILEITEMDATA* item = nullptr;
    int row = -1;

    if (m_nMode == MODE_SEARCH) {
        // A duplicate goes in at the row of the indexed record, which keeps equal names together.
        // With "a" at row 3, a second "a" takes row 3 and pushes the first to 4; a third then
        // takes row 4, as the index still holds the first.
        row = InsertItem(LVIF_TEXT | LVIF_IMAGE, existing >= 0 ? existing : GetItemCount(), alias, 0, 0, image, 0);
        if (row < 0) return;
        SetItemText(row, 1, GetSizeText(size, SIZE_AUTO));
        SetItemText(row, 2, path);
        SetItemText(row, 3, kind);
        item = new FILEITEMDATA;
        item->Flags = FIF_SERVER_FILE | FIF_SEARCH_ROW;
        item->Size = size;
        item->Rights = 0x1000004;
        FILEITEMDATA::SetText(item->ID, sid.IsEmpty() ? userID : sid);
        FILEITEMDATA::SetText(item->Path, path);
        nested.reset();
    } else if (m_nMode == MODE_FOLDER) {
        const bool file = kind == L"F", folder = kind == L"D";
        const bool entry = kind == L"U" || kind == L"G" || kind == L"A";
        if (!file && !folder && !entry) return;
        // FindRow's -1 gives null here, and that means a new row is inserted.
        item = GetRowRecord(existing);
        row = existing;
        if (!item) {
            row = InsertItem(LVIF_TEXT | LVIF_IMAGE, GetItemCount(), alias, 0, 0, image, 0);
            if (row < 0) return;
            item = new FILEITEMDATA;
        }
        // An updated row gives up its former nested record now, because Info is overwritten below
        // and the pointer would be lost.
        DeleteNested(item);
        const DWORD area = m_parent.Flags & FIF_AREA_MASK;
        // In a folder with none of these bits a row gets full rights (255); otherwise it takes
        // over the folder's Rights and is marked FIF_NO_NUM.
        const bool personal = (m_parent.Flags & 0x0E900000) == 0;
        if (entry) {
            SetItemText(row, 1, L"");
            SetItemText(row, 2, GetLangText(num == 0 ? 9878 : 9879));
            SetItemText(row, 3, L"");
            item->Flags = area | (num ? FIF_NUM_SET : FIF_NUM_ZERO);
            item->Size = 0;
            item->Rights = author;
            FILEITEMDATA::SetText(item->ID, sid);
            nested.reset();
        } else {
            SetItemText(row, 1, file ? GetSizeText(size, SIZE_AUTO) : CString());
            SetItemText(row, 2, GetServerItemType(alias, folder));
            SetItemText(row, 3, date);
            item->Flags = area | (file ? FIF_SERVER_FILE : FIF_SERVER_FOLDER) | (personal ? 0 : DWORD(FIF_NO_NUM));
            item->Size = file ? size : 0;
            item->Rights = personal ? 255 : m_parent.Rights;
            // A file without a sid is put down to the signed-in user, while a folder's empty sid
            // stays empty.
            FILEITEMDATA::SetText(item->ID, file && sid.IsEmpty() ? userID : sid);
            if (!folder) nested.reset();
        }
        // Folder rows hold the path of the folder they lie in, not the record's own path. Open and
        // OnMenuShare join the Name to it.
        FILEITEMDATA::SetText(item->Path, m_parent.Path);
        FILEITEMDATA::SetText(item->SP, m_parent.SP);
    } else {
        return;
    }
    item->Index = row;
    item->Parent = 0;
    FILEITEMDATA::SetText(item->Date, date);
    FILEITEMDATA::SetText(item->Name, name);
    FILEITEMDATA::SetText(item->Alias, alias);
    // Worked out before release() empties the pointer.
    const bool shared = IsSharedNested(nested.get());
    item->Info = reinterpret_cast<ULONG_PTR>(nested.release());
    SetItemData(row, reinterpret_cast<DWORD_PTR>(item));
    IndexName(item);
    if (shared) item->Flags |= FIF_SHARED;
    // The state is written for unshared rows as well, so an updated row that is no longer shared
    // loses its overlay.
    SetItemState(row, shared ? INDEXTOOVERLAYMASK(1) : 0, LVIS_OVERLAYMASK);
}

// The list passes the two rows' item data, not their indexes. Folder "zeta" comes before file
// "alpha.txt"; rows that are neither file nor folder are placed by text alone.
int CALLBACK CRemoteFile::CompareRows(LPARAM a, LPARAM b, LPARAM list) {
    auto* x = reinterpret_cast<const FILEITEMDATA*>(a);
    auto* y = reinterpret_cast<const FILEITEMDATA*>(b);
    auto* self = reinterpret_cast<const CRemoteFile*>(list);
    if (!x || !y) return 0;
    if ((x->Flags & FIF_SERVER_FOLDER) && (y->Flags & FIF_SERVER_FILE)) return -1;
    if ((x->Flags & FIF_SERVER_FILE) && (y->Flags & FIF_SERVER_FOLDER)) return 1;
    if (self && self->m_nMode == MODE_SEARCH) {
        int byPath = _wcsicmp(x->Path, y->Path);
        if (byPath) return byPath;
    }
    return _wcsicmp(x->Name, y->Name);
}

void CRemoteFile::Sort() {
    SetRedraw(FALSE);
    SortItems(&CRemoteFile::CompareRows, reinterpret_cast<DWORD_PTR>(this));
    // EndRowBatch returns at once without a batch, so one is declared here to get drawing back on.
    // A batch already running ends with it.
    m_bBatch = true;
    EndRowBatch();
}

void CRemoteFile::EndRowBatch() {
    if (!m_bBatch) return;
    m_bBatch = false;
    m_bRowsSinceTick = false;
    if (!GetSafeHwnd()) return;
    KillTimer(kBatchTimer);
    SetRedraw(TRUE);
    // Turning redraw on does not repaint what changed while it was off.
    Invalidate();
}

void CRemoteFile::OnTimer(UINT_PTR id) {
    if (id != kBatchTimer) {
        CListCtrl::OnTimer(id);
        return;
    }
    // Two ticks are needed: one clears the mark, the next finds it still clear. With rows at 0 and
    // 140 ms, the tick at 150 clears it and the tick at 300 draws, 160 ms after the last row.
    if (m_bRowsSinceTick) m_bRowsSinceTick = false;
    else EndRowBatch();
}

int CRemoteFile::HitTestMessagePos() const {
    DWORD pos = ::GetMessagePos();
    // The signed macros matter: on a monitor left of or above the primary one, screen coordinates
    // are negative.
    CPoint point(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    ScreenToClient(&point);
    UINT flags = 0;
    return HitTest(point, &flags);
}

void CRemoteFile::ClearDropHighlight() { SetItemState(-1, 0, LVIS_DROPHILITED); }

LRESULT CRemoteFile::OnQuarvCommand(WPARAM code, LPARAM argument) {
    switch (code) {
    case MM_RECEIVE:
        if (auto* record = reinterpret_cast<CQuarvParse*>(argument)) {
            m_reply.Copy(record);
            if (m_reply.IsSubCommand("list") && m_reply.Check("status", L"end") && m_reply.IsKey("info")) {
                DeleteNested(&m_parent);
                // The closing record of a listing brings the shown folder's nested record;
                // m_parent holds it from here until it is replaced or the list is destroyed.
                m_parent.Info = reinterpret_cast<ULONG_PTR>(m_reply.GetInfo());
            }
        }
        return 0;
    case MM_DOWNLOAD: OnDownload(); return 0;
    case MM_DELETE: OnMenuDelete(); return 0;
    case MM_PICK: SetMailData(reinterpret_cast<CWnd*>(argument)); return 0;
    case MM_HITTEST: {
        if (argument < 1 || argument > 4) return 0;
        int row = HitTestMessagePos();
        FILEITEMDATA* item = GetRowRecord(row);
        // All four questions clear the old mark, and only question 1 sets a new one, so a folder
        // row loses its highlight as soon as the cursor is elsewhere.
        ClearDropHighlight();
        switch (argument) {
        case 1:
            if (!item) return static_cast<LRESULT>(m_parent.Flags);
            if (item->Flags & FIF_SERVER_FOLDER) SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
            return static_cast<LRESULT>(item->Flags);
        case 2: return reinterpret_cast<LRESULT>(item ? item : &m_parent);
        case 3: return reinterpret_cast<LRESULT>(&m_parent);
        default: return item ? row : -1;
        }
    }
    case MM_LANGUAGE: Relabel(); return 0;
    default: return 0;
    }
}

// Every row goes: the index goes at once (each row's own notification follows).
void CRemoteFile::OnDeleteAllItems(NMHDR*, LRESULT* result) {
    *result = FALSE;
    // With the map empty, UnindexName stops at its first lookup, which spares a scan for a
    // namesake for each row deleted.
    m_byName.clear();
}

void CRemoteFile::OnDeleteItem(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMLISTVIEW*>(nmhdr);
    // Must come before the record is freed, since it reads the Name and compares the pointer.
    if (auto* item = reinterpret_cast<FILEITEMDATA*>(info->lParam)) UnindexName(item);
    DeleteServerItem(reinterpret_cast<FILEITEMDATA*>(info->lParam));
    // Clears the freed pointer, so that GetRowRecord gives null for this row while the deletion is
    // still going on.
    if (info->iItem >= 0) SetItemData(info->iItem, 0);
    if (m_nRightClick == info->iItem) m_nRightClick = -1;
}
