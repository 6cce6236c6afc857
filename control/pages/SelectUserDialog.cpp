/*
 * Lets the user pick one department from a tree or one job title from a list. OnInitDialog fills
 * and shows just the control that fits the kind, from records that ReadListFile loads. Each entry
 * carries item data that leads back to its code or number, and OnOK turns the selection into
 * m_strCode and m_strName. The kind must therefore be set before the dialog opens.
 */
#include "control/pages/SelectUserDialog.h"
#include "control/pages/SelectUserDialogRes.h"
#include "common/CommandCodes.h"
#include "common/QuarvDataFile.h"
#include "common/QuarvText.h"
#include "ui/Skin.h"

namespace {
// The window's width for one list; the images of the skin's tree list.
enum { kWidth = 250, kDutyImage = 2, kOpenImage = 3, kClosedImage = 4, kTopImage = 5 };
}

// Reads block by block until a read comes back short: a file of 1100 bytes gives reads of 512, 512
// and 76. Blocks that do not parse are left out, so there may be fewer records than blocks.
std::vector<std::unique_ptr<CQuarvParse>> ReadListFile(const wchar_t* name) {
    std::vector<std::unique_ptr<CQuarvParse>> records;
    CQuarvDataFile file;
    file.SetFile(name, ITEM_UPLOAD, FALSE);
    if (!file.Open()) return records;
    for (;;) {
        UINT read = file.Read(QV_DATA_RECORD_SIZE);
        if (read == 0) break;
        // Zeroed and one byte longer than a record, so Parse gets terminated text even from a full
        // or a short block.
        char block[QV_DATA_RECORD_SIZE + 1] = {};
        memcpy(block, file.m_buffer, read < QV_DATA_RECORD_SIZE ? read : QV_DATA_RECORD_SIZE);
        std::unique_ptr<CQuarvParse> record(new CQuarvParse);
        if (record->Parse(block) == PARSE_OK) records.push_back(std::move(record));
        if (read < QV_DATA_RECORD_SIZE) break;
    }
    file.Close();
    return records;
}

BEGIN_MESSAGE_MAP(CSelectUserDialog, CDialog)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CSelectUserDialog::CSelectUserDialog(CWnd* parent)
    : CDialog(IDD_SELECTUSER, parent), m_pUser(new CQuarvParse), m_nType(1), m_pParent(parent) {}

CSelectUserDialog::~CSelectUserDialog() = default;

LRESULT CSelectUserDialog::OnQuarvCommand(WPARAM, LPARAM) { return 0; }

BOOL CSelectUserDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(GetLangText(9000));
    // The controls must be attached before the image lists are set and the entries filled in.
    m_tree.SubclassDlgItem(IDC_SELECTUSER_TREE, this);
    m_duties.SubclassDlgItem(IDC_SELECTUSER_DUTIES, this);
    m_duties.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CImageList* images = g_skin.GetTreeImageList();
    m_tree.SetImageList(images, TVSIL_NORMAL);
    m_duties.SetImageList(images, LVSIL_SMALL);
    GetDlgItem(IDC_SELECTUSER_USERS)->ShowWindow(SW_HIDE);
    if (m_nType == 2) {
        FillDuties();
        FitToShown(IDC_SELECTUSER_DUTIES);
    } else {
        FillDepartments();
        FitToShown(IDC_SELECTUSER_TREE);
    }
    m_pUser->Reset();
    return TRUE;
}

void CSelectUserDialog::FitToShown(int shownId) {
    CRect window;
    GetWindowRect(&window);
    // The width is set first because the client area measured next depends on it.
    SetWindowPos(nullptr, 0, 0, kWidth, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    CRect client;
    GetClientRect(&client);
    const int others[] = {IDC_SELECTUSER_TREE, IDC_SELECTUSER_DUTIES};
    for (int id : others) GetDlgItem(id)->ShowWindow(id == shownId ? SW_SHOW : SW_HIDE);
    // Leaves a strip free below the list: in a client area 300 high it ends at 266.
    GetDlgItem(shownId)->MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 35);
}

void CSelectUserDialog::FillDepartments() {
    for (const auto& record : ReadListFile(L"db.dept")) {
        CString code = record->GetString("code");
        // Departments nest by their codes: the deepest one whose code begins the record's.
        HTREEITEM parent = TVI_ROOT;
        // With "01" and "0102" in the tree, code "010203" first matches "01", goes down to its
        // children and ends under "0102". A parent must come before its children in the file, as
        // entries already placed are not moved.
        for (HTREEITEM child = m_tree.GetRootItem(); child;) {
            const CString& childCode = m_codes[m_tree.GetItemData(child)];
            if (code.Left(childCode.GetLength()) == childCode) {
                parent = child;
                child = m_tree.GetChildItem(child);
            } else {
                child = m_tree.GetNextSiblingItem(child);
            }
        }
        const bool top = parent == TVI_ROOT;
        HTREEITEM item = m_tree.InsertItem(record->GetString("name"), top ? kTopImage : kClosedImage,
                                           top ? kTopImage : kOpenImage, parent, TVI_LAST);
        m_codes.push_back(code);
        // The item data is an index into m_codes, which only grows while the tree is filled, so
        // earlier indexes stay valid.
        m_tree.SetItemData(item, m_codes.size() - 1);
    }
}

void CSelectUserDialog::FillDuties() {
    m_duties.InsertColumn(0, GetLangText(9251), LVCFMT_LEFT, 180);
    for (const auto& record : ReadListFile(L"db.duty")) {
        int row = m_duties.InsertItem(0, record->GetString("name"), kDutyImage);
        // The number travels with the row as item data. Each record goes in at row 0 and pushes
        // earlier ones down, so the row itself could not identify a duty.
        m_duties.SetItemData(row, static_cast<DWORD_PTR>(record->GetInt("num")));
    }
}

// Without a selection a message appears and the dialog stays open with its results unchanged.
// Kinds other than 2 read the tree, matching the choice made in OnInitDialog.
void CSelectUserDialog::OnOK() {
    if (m_nType == 2) {
        int row = m_duties.GetNextItem(-1, LVNI_SELECTED);
        if (row < 0) {
            MessageBox(GetLangText(9921), GetLangText(9000), MB_OK);
            return;
        }
        m_strName = m_duties.GetItemText(row, 0);
        m_strCode.Format(L"%d", static_cast<int>(m_duties.GetItemData(row)));
    } else {
        HTREEITEM item = m_tree.GetSelectedItem();
        if (!item) {
            MessageBox(GetLangText(9919), GetLangText(9000), MB_OK);
            return;
        }
        m_strName = m_tree.GetItemText(item);
        m_strCode = m_codes[m_tree.GetItemData(item)];
    }
    EndDialog(IDOK);
}
