/*
 * Edits a policy word through a modal dialog. AskFileExists puts the caller's policy and name in,
 * OnInitDialog turns the bits into button states, the click handlers change m_nPolicy at once, and
 * after OK the word is copied back. Cancel sets the dialog's own word to skip, yet AskFileExists
 * returns false without passing that on.
 */
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/FileExistsDialogRes.h"
#include "control/transfer/SkinLook.h"

namespace {
const COLORREF kChoiceFace = 0xF1F1F1;
const COLORREF kMessageColour = 0xFF8833;
}

BEGIN_MESSAGE_MAP(CFileExistsDialog, CSkinDialog)
    ON_BN_CLICKED(IDC_FILEEXISTS_RESUME, OnResume)
    ON_BN_CLICKED(IDC_FILEEXISTS_OVERWRITE, OnOverwrite)
    ON_BN_CLICKED(IDC_FILEEXISTS_SKIP, OnSkip)
    ON_BN_CLICKED(IDC_FILEEXISTS_ALL, OnApplyAll)
END_MESSAGE_MAP()

CFileExistsDialog::CFileExistsDialog(CWnd* parent)
    : CSkinDialog(IDD_FILEEXISTS, parent, kChoiceFace, true), m_nPolicy(0) {}

CFileExistsDialog::~CFileExistsDialog() = default;

void CFileExistsDialog::DoDataExchange(CDataExchange* dx) {
    CSkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_FILEEXISTS_MESSAGE, m_lblMessage);
    DDX_Text(dx, IDC_FILEEXISTS_NAME, m_strName);
    DDX_Text(dx, IDC_FILEEXISTS_MESSAGE, m_strMessage);
}

BOOL CFileExistsDialog::OnInitDialog() {
    // The callers leave the message empty: the template's sentence says what is asked.
    if (m_strMessage.IsEmpty()) GetDlgItemText(IDC_FILEEXISTS_MESSAGE, m_strMessage);
    // The base call sends the members to the controls, so an empty m_strMessage would blank the
    // label; that is why the template's text is fetched before it.
    CSkinDialog::OnInitDialog();
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    GetDlgItem(IDC_FILEEXISTS_NAME)->EnableWindow(FALSE);
    m_lblMessage.SetTextColor(kMessageColour);
    m_lblMessage.SetTransparent(true);

    // This box is the reverse of its bit: DUP_ASK set means ask again, so the box is checked when
    // the bit is clear.
    CheckDlgButton(IDC_FILEEXISTS_ALL, (m_nPolicy & DUP_ASK) ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_FILEEXISTS_OVERWRITE, (m_nPolicy & DUP_OVERWRITE) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILEEXISTS_RESUME, (m_nPolicy & DUP_RESUME) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILEEXISTS_SKIP, (m_nPolicy & DUP_SKIP) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILEEXISTS_SAVEAS, (m_nPolicy & DUP_SAVEAS) ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_FILEEXISTS_SAVEAS)->EnableWindow(FALSE);

    SetUpSkin(L"bg_confirm.gif");
    SetRoundRegion();
    SetUpButton(m_btnOK, L"t_apply.bmp");
    SetUpButton(m_btnCancel, L"t_cancel.bmp");

    // Kept so that Choose can put the opening name back.
    m_strFirstName = m_strName;
    return TRUE;
}

void CFileExistsDialog::Choose(DWORD action) {
    // Replaces the four action bits and leaves DUP_ASK alone: 0x1004 with DUP_RESUME becomes
    // 0x1000 | 0x1 = 0x1001.
    m_nPolicy = (m_nPolicy & ~static_cast<DWORD>(DUP_ACTION_MASK)) | action;
    GetDlgItem(IDC_FILEEXISTS_NAME)->EnableWindow(FALSE);
    m_strName = m_strFirstName;
    UpdateData(FALSE);
}

void CFileExistsDialog::OnResume() { Choose(DUP_RESUME); }
void CFileExistsDialog::OnOverwrite() { Choose(DUP_OVERWRITE); }
void CFileExistsDialog::OnSkip() { Choose(DUP_SKIP); }

void CFileExistsDialog::OnApplyAll() {
    if (IsDlgButtonChecked(IDC_FILEEXISTS_ALL) == BST_CHECKED) m_nPolicy &= ~static_cast<DWORD>(DUP_ASK);
    else m_nPolicy |= DUP_ASK;
}

void CFileExistsDialog::OnOK() {
    // A failed exchange keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CFileExistsDialog::OnCancel() {
    // The whole word is replaced, so DUP_ASK is dropped as well: 0x1004 becomes 0x2.
    m_nPolicy = DUP_SKIP;
    EndDialog(IDCANCEL);
}

void CFileExistsDialog::SetRoundRegion() { SetRoundWindowRegion(this); }

bool CFileExistsDialog::IsOnFace(int id) const {
    return id == IDC_FILEEXISTS_OVERWRITE || id == IDC_FILEEXISTS_RESUME || id == IDC_FILEEXISTS_SAVEAS ||
           id == IDC_FILEEXISTS_SKIP || id == IDC_FILEEXISTS_ALL;
}

bool AskFileExists(CWnd* parent, const CString& name, DWORD* policy) {
    CFileExistsDialog dialog(parent);
    dialog.SetName(name);
    dialog.SetPolicy(*policy);
    if (dialog.DoModal() != IDOK) return false;
    *policy = dialog.GetPolicy();
    return true;
}
