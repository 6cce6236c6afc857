#include "control/dialogs/FolderNameDialog.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "common/QuarvText.h"
#include "common/SafePath.h"

namespace {
// Characters no folder name may hold.
const wchar_t kRefused[] = L"\\/:*?<>|'\"`;!^&";
// The longest name a folder record holds.
const int kMaxName = 259;
}

CFolderNameDialog::CFolderNameDialog(CWnd* parent) : CDialog(IDD_FOLDERNAME, parent) {}

CFolderNameDialog::~CFolderNameDialog() = default;

bool CFolderNameDialog::IsValidName(const CString& name) {
    if (name.IsEmpty()) return true;
    if (name.FindOneOf(kRefused) >= 0) return false;
    // The name becomes a local folder on download and a server folder here: it must name one plain
    // entry ("..", device names and names of dots or blanks would not) and survive the file
    // system, which drops a trailing dot or blank, and fit the folder record.
    const wchar_t last = name[name.GetLength() - 1];
    if (last == L'.' || last == L' ') return false;
    if (name.GetLength() > kMaxName) return false;
    return IsSafeFileName(name);
}

BOOL CFolderNameDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDOK, GetLangText(9103));
    SetDlgItemText(IDCANCEL, GetLangText(9104));
    GotoDlgCtrl(GetDlgItem(IDC_FOLDERNAME_EDIT));
    SetWindowText(GetLangText(9380));
    return FALSE;  // the focus was set here
}

void CFolderNameDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_FOLDERNAME_EDIT, m_strName);
}

void CFolderNameDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (!IsValidName(m_strName)) {
        MessageBox(GetLangText(9962), GetLangText(9874), MB_OK);
        return;
    }
    EndDialog(IDOK);
}
