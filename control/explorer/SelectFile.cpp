/*
 * Lets the user browse the personal area on the server and pick files from it. Opening a folder
 * sends a "view" request through the main window; the replies come back as MM_RECEIVE, and each
 * file or folder among them becomes a list row. m_folder describes the folder on show and
 * m_history holds the paths left behind. Each row owns a heap record through its item data, so the
 * list must be emptied with ClearList before another folder is requested. The single m_request
 * serves requests, replies and picks in turn, so its content lasts only until the next use.
 */
#include "control/explorer/SelectFile.h"
#include "control/explorer/SelectFileRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include "ui/Picture.h"
#include "ui/Skin.h"
#include "ui/SystemImageList.h"

namespace {
// The personal area's rights: all of them.
const DWORD kOwnRights = 255;

CString ServerRoot() { return CString(GetPathSeparator(PATH_SERVER)); }

std::unique_ptr<CBitmap> SkinPicture(LPCWSTR name) {
    return CPicture::GetBitmap(MakePath(PATH_LOCAL, CSkin::GetSkinFolder(), name));
}

HBITMAP HandleOf(const std::unique_ptr<CBitmap>& bitmap) {
    return bitmap ? static_cast<HBITMAP>(bitmap->GetSafeHandle()) : nullptr;
}
}

BEGIN_MESSAGE_MAP(CSelectFile, CDialog)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_NOTIFY(NM_DBLCLK, IDC_SELECTFILE_LIST, OnDblclkList)
    ON_BN_CLICKED(IDC_SELECTFILE_BACK, OnBack)
    ON_BN_CLICKED(IDC_SELECTFILE_UP, OnBack)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSelectFile::CSelectFile(CWnd* parent) : CDialog(IDD_SELECTFILE, parent) {}

CSelectFile::~CSelectFile() = default;

void CSelectFile::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    const std::pair<int, CWnd*> controls[] = {
        {IDC_SELECTFILE_HINT, &m_lblHint}, {IDC_SELECTFILE_PATH, &m_lblPath}, {IDOK, &m_btnOK},
        {IDCANCEL, &m_btnCancel},          {IDC_SELECTFILE_UP, &m_btnUp},     {IDC_SELECTFILE_BACK, &m_btnBack},
        {IDC_SELECTFILE_LIST, &m_list},
    };
    for (const auto& control : controls) DDX_Control(dx, control.first, *control.second);
}

BOOL CSelectFile::OnInitDialog() {
    CDialog::OnInitDialog();
    // OnDestroy gives this place back to the parent.
    SetActiveForm(this);

    // The members own the bitmaps for as long as the dialog object lives; the buttons are given
    // plain handles.
    m_bmpBack = SkinPicture(L"_prev.bmp");
    m_bmpUp = SkinPicture(L"_up1.bmp");
    const std::pair<CQuarvButton*, HBITMAP> pictures[] = {{&m_btnBack, HandleOf(m_bmpBack)}, {&m_btnUp, HandleOf(m_bmpUp)}};
    for (const auto& picture : pictures) {
        picture.first->setBitmapHandle(picture.second, nullptr, RGB(255, 255, 255));
        picture.first->setTextStyle(CQuarvButton::TEXT_NONE);
        picture.first->setType(CQuarvButton::TYPE_HOT);
    }
    for (CQuarvButton* button : {&m_btnOK, &m_btnCancel}) button->setGradient(true);
    m_lblPath.SetBkColor(::GetSysColor(COLOR_WINDOW)).SetBorder(true);
    m_lblHint.SetTextColor(::GetSysColor(COLOR_GRAYTEXT));

    const std::pair<int, int> columns[] = {{9801, 140}, {9802, 80}, {9803, 100}, {9804, 120}};
    for (int i = 0; i < 4; ++i) m_list.InsertColumn(i, GetLangText(columns[i].first), LVCFMT_LEFT, columns[i].second);
    // The date takes the rest of the list, so that it is not cut in the dialog's font.
    m_list.SetColumnWidth(3, LVSCW_AUTOSIZE_USEHEADER);
    // 120 is the least width for the date: if the fit above comes out at 80, the column is put
    // back to 120.
    if (m_list.GetColumnWidth(3) < columns[3].second) m_list.SetColumnWidth(3, columns[3].second);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CSystemImageList::Global.SetListCtrl(&m_list, TRUE);

    // Has to precede SendData, which takes the path to list from m_folder.
    SetRootFolder();
    SetWindowText(GetLangText(9964));
    SendData(OPEN_FOLDER);
    return TRUE;
}

void CSelectFile::SetRootFolder() {
    m_folder.Clear();
    m_folder.Flags = FIF_AREA_PERSONAL | FIF_SERVER_FOLDER;
    FILEITEMDATA::SetText(m_folder.Alias, ServerRoot());
    FILEITEMDATA::SetText(m_folder.Path, ServerRoot());
    FILEITEMDATA::SetText(m_folder.ID, g_LoginInfo.GetID());
}

LRESULT CSelectFile::OnQuarvCommand(WPARAM code, LPARAM argument) {
    auto* record = reinterpret_cast<CQuarvParse*>(argument);
    if (code == MM_RECEIVE && record) {
        AddRow(record);
    } else if (code == MM_SEND && record) {
        if (CWnd* main = GetMainControl()) main->SendMessage(WM_QUARV_COMMAND, MM_SEND, argument);
    }
    return 0;
}

void CSelectFile::SendRequest(const CString& path) {
    m_request.Reset();
    m_request.SetCommand("file");
    m_request.SetSubCommand("view");
    m_request.SetString("option", L"all");
    m_request.SetString("path", path);
    m_request.Build();
    SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(&m_request));
    m_lblPath.SetText(path);
}

// Without an item, OPEN_FOLDER lists m_folder as it stands; with one, it goes a level down. From
// "/" with an item named "docs", "/" goes into the history, "/docs" is requested, and m_folder
// becomes the item with "/docs" as its path.
void CSelectFile::SendData(int type, FILEITEMDATA* item) {
    if (type == PICK) {
        PickSelection();
        return;
    }
    if (type != OPEN_FOLDER) return;
    CString path(m_folder.Path);
    if (item) {
        m_history.In(path);
        path = MakePath(PATH_SERVER, path, item->Name);
    }
    SendRequest(path);
    if (item) {
        m_folder = *item;
        // A row's Path names the folder that contains it, so the copied value has to be replaced
        // by the full path, or the rows to come would carry the wrong one.
        FILEITEMDATA::SetText(m_folder.Path, path);
    }
    UpdateButtons();
}

// Going back has just a path and no record, so m_folder is rebuilt from it as a folder of the
// personal area. Nothing is added to the history here; otherwise going back would never reach its
// start.
void CSelectFile::SendData(int type, const CString& path) {
    if (type != GO_BACK || path.IsEmpty()) return;
    SendRequest(path);
    m_folder.Index = 0;
    m_folder.Size = 0;
    m_folder.Info = 0;
    m_folder.Parent = 0;
    m_folder.Rights = 0;
    m_folder.Flags = FIF_AREA_PERSONAL | FIF_SERVER_FOLDER;
    FILEITEMDATA::SetText(m_folder.Alias, path);
    FILEITEMDATA::SetText(m_folder.ID, g_LoginInfo.GetID());
    FILEITEMDATA::SetText(m_folder.Name, L"");
    FILEITEMDATA::SetText(m_folder.Path, path);
    FILEITEMDATA::SetText(m_folder.SP, L"");
    UpdateButtons();
}

void CSelectFile::UpdateButtons() {
    m_btnBack.enable(m_history.GetTop() > 0);
    m_btnUp.enable(ServerRoot() != m_folder.Path);
}

// Takes "F" and "D" replies and ignores other types. The row shows the alias, while the name is
// kept for building paths and requests. Folders get size 0 and an empty size column.
void CSelectFile::AddRow(CQuarvParse* reply) {
    m_request.Copy(reply);
    const CString type = m_request.GetString("type");
    const bool file = type == L"F";
    if (!file && type != L"D") return;
    const CString name = m_request.GetString("name");
    // The icon and type text come from the name and the kind alone: the name is the server's,
    // and nothing it names is made or looked at on this disk.
    CSystemImageList& images = CSystemImageList::Global;
    const int icon = images.GetIconOfName(name, !file);
    const int row = m_list.GetItemCount();

    auto record = std::make_unique<FILEITEMDATA>();
    record->Index = row;
    record->Size = file ? m_request.GetInt64("size") : 0;
    record->Flags = FIF_AREA_PERSONAL | (file ? FIF_SERVER_FILE : FIF_SERVER_FOLDER);
    // In the personal area the rights are 255 whatever m_folder holds; its own rights count only
    // outside that area.
    record->Rights = (m_folder.Flags & FIF_AREA_PERSONAL) ? kOwnRights : m_folder.Rights;
    FILEITEMDATA::SetText(record->Date, m_request.GetString("date"));
    FILEITEMDATA::SetText(record->ID, m_request.GetString("id"));
    FILEITEMDATA::SetText(record->Alias, m_request.GetString("alias"));
    FILEITEMDATA::SetText(record->Name, name);
    FILEITEMDATA::SetText(record->Path, m_folder.Path);
    FILEITEMDATA::SetText(record->SP, m_folder.SP);

    const int inserted = m_list.InsertItem(row, record->Alias, icon);
    // On this return the unique_ptr still owns the record and frees it; ownership passes to the
    // row only with release below.
    if (inserted < 0) return;
    m_list.SetItemText(inserted, 1, file ? GetSizeText(record->Size, SIZE_AUTO) : CString());
    m_list.SetItemText(inserted, 2, images.GetTypeOfName(name, !file));
    m_list.SetItemText(inserted, 3, m_request.GetString("date"));
    m_list.SetItemData(inserted, reinterpret_cast<DWORD_PTR>(record.release()));
}

// Sends one MM_PICK for each selected file and skips folders: two files and a folder selected give
// two messages. The record is refilled for the next row, so the parent has to take what it needs
// during the call.
void CSelectFile::PickSelection() {
    // The window given to the constructor; GetParent could return its top-level window instead, as
    // a dialog cannot be owned by a child window.
    CWnd* parent = m_pParentWnd;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        m_list.GetItem(&item);
        auto* data = reinterpret_cast<FILEITEMDATA*>(m_list.GetItemData(row));
        if (!data || !(data->Flags & FIF_SERVER_FILE)) continue;
        m_request.Reset();
        m_request.SetCommand("file");
        m_request.SetSubCommand("list");
        m_request.SetString("name", data->Name);
        m_request.SetInt64("size", data->Size);
        m_request.SetInt("num", item.iImage);
        m_request.SetString("status", L"server");
        m_request.SetString("type", L"F");
        m_request.SetString("path", data->Path);
        m_request.SetString("sid", m_folder.ID);
        m_request.SetString("spath", m_folder.SP);
        m_request.Build();
        if (parent && parent->GetSafeHwnd())
            parent->SendMessage(WM_QUARV_COMMAND, MM_PICK, reinterpret_cast<LPARAM>(&m_request));
    }
}

void CSelectFile::OnDblclkList(NMHDR* header, LRESULT* result) {
    *result = 0;
    int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    // A double-click on empty space reports row -1.
    if (row < 0 || row >= m_list.GetItemCount()) return;
    auto* data = reinterpret_cast<FILEITEMDATA*>(m_list.GetItemData(row));
    if (!data) return;
    if (data->Flags & FIF_SERVER_FOLDER) {
        FILEITEMDATA folder = *data;  // the row goes with the list
        ClearList();
        m_folder = folder;
        SendData(OPEN_FOLDER, &folder);
    } else {
        // The dialog stays open after this pick; only OK or Cancel ends it.
        SendData(PICK);
    }
}

// Serves both Back and Up. Folders are entered one level at a time and each step stores the folder
// being left, so the path last stored is also the parent: from "/a/b" it is "/a". With no path
// left, the list stays as it is.
void CSelectFile::OnBack() {
    CString path = m_history.Out();
    if (path.IsEmpty()) return;
    ClearList();
    SendData(GO_BACK, path);
}

void CSelectFile::OnOK() {
    SendData(PICK);
    EndDialog(IDOK);
}

void CSelectFile::OnCancel() { EndDialog(IDCANCEL); }

void CSelectFile::ClearList() {
    if (!m_list.GetSafeHwnd()) return;
    // The list control knows the records just as numbers, so they are deleted by hand before the
    // rows that lead to them go.
    for (int row = 0; row < m_list.GetItemCount(); ++row) delete reinterpret_cast<FILEITEMDATA*>(m_list.GetItemData(row));
    m_list.DeleteAllItems();
}

void CSelectFile::OnDestroy() {
    // Has to happen here, while the list window still exists; after it is destroyed the records
    // can no longer be reached through the rows.
    ClearList();
    SetActiveForm(m_pParentWnd);
    CDialog::OnDestroy();
}
