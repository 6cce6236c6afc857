#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/FileExistsDialogRes.h"
#include "control/transfer/SkinLook.h"

namespace {
const COLORREF kChoiceFace = 0xF1F1F1;
const COLORREF kMessageColour = 0xFF8833;
}

BEGIN_MESSAGE_MAP(CFileExistsDialog, CDialog)
    ON_BN_CLICKED(IDC_FILEEXISTS_RESUME, OnResume)
    ON_BN_CLICKED(IDC_FILEEXISTS_OVERWRITE, OnOverwrite)
    ON_BN_CLICKED(IDC_FILEEXISTS_SKIP, OnSkip)
    ON_BN_CLICKED(IDC_FILEEXISTS_ALL, OnApplyAll)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CFileExistsDialog::CFileExistsDialog(CWnd* parent) : CDialog(IDD_FILEEXISTS, parent), m_nPolicy(0) {}

CFileExistsDialog::~CFileExistsDialog() = default;

void CFileExistsDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_FILEEXISTS_MESSAGE, m_lblMessage);
    DDX_Text(dx, IDC_FILEEXISTS_NAME, m_strName);
    DDX_Text(dx, IDC_FILEEXISTS_MESSAGE, m_strMessage);
}

BOOL CFileExistsDialog::OnInitDialog() {
    // The callers leave the message empty: the template's sentence says what is asked.
    if (m_strMessage.IsEmpty()) GetDlgItemText(IDC_FILEEXISTS_MESSAGE, m_strMessage);
    CDialog::OnInitDialog();
    ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    GetDlgItem(IDC_FILEEXISTS_NAME)->EnableWindow(FALSE);
    m_lblMessage.SetTextColor(kMessageColour);
    m_lblMessage.SetTransparent(true);
    m_brush.CreateSolidBrush(kChoiceFace);

    CheckDlgButton(IDC_FILEEXISTS_ALL, (m_nPolicy & DUP_ASK) ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_FILEEXISTS_OVERWRITE, (m_nPolicy & DUP_OVERWRITE) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILEEXISTS_RESUME, (m_nPolicy & DUP_RESUME) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILEEXISTS_SKIP, (m_nPolicy & DUP_SKIP) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_FILEEXISTS_SAVEAS, (m_nPolicy & DUP_SAVEAS) ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_FILEEXISTS_SAVEAS)->EnableWindow(FALSE);

    m_pBackground.reset(new CPicture());
    m_pBackground->Load(GetSkinFile(L"bg_confirm.gif"));
    SetRoundWindowRegion(this);

    m_bmpOK = LoadSkinBitmap(L"t_apply.bmp");
    m_bmpCancel = LoadSkinBitmap(L"t_cancel.bmp");
    m_btnOK.setGradient(true);
    m_btnCancel.setGradient(true);
    m_btnOK.setType(CQuarvButton::TYPE_HOT);
    m_btnCancel.setType(CQuarvButton::TYPE_HOT);
    m_btnOK.setBitmapHandle(static_cast<HBITMAP>(m_bmpOK->GetSafeHandle()), nullptr, RGB(255, 255, 255));
    m_btnCancel.setBitmapHandle(static_cast<HBITMAP>(m_bmpCancel->GetSafeHandle()), nullptr, RGB(255, 255, 255));
    m_btnOK.setTextStyle(CQuarvButton::TEXT_CENTER);
    m_btnCancel.setTextStyle(CQuarvButton::TEXT_CENTER);

    m_strFirstName = m_strName;
    return TRUE;
}

void CFileExistsDialog::Choose(DWORD action) {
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
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CFileExistsDialog::OnCancel() {
    m_nPolicy = DUP_SKIP;
    EndDialog(IDCANCEL);
}

BOOL CFileExistsDialog::OnEraseBkgnd(CDC* dc) {
    BOOL result = static_cast<BOOL>(Default());
    if (m_pBackground) m_pBackground->Draw(dc);
    return result;
}

HBRUSH CFileExistsDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    switch (wnd ? wnd->GetDlgCtrlID() : 0) {
    case IDC_FILEEXISTS_OVERWRITE:
    case IDC_FILEEXISTS_RESUME:
    case IDC_FILEEXISTS_SAVEAS:
    case IDC_FILEEXISTS_SKIP:
    case IDC_FILEEXISTS_ALL:
        dc->SetBkMode(TRANSPARENT);
        return m_brush;
    default:
        return brush;
    }
}

void CFileExistsDialog::OnLButtonDown(UINT flags, CPoint point) {
    m_move.Start(this, point);
    CDialog::OnLButtonDown(flags, point);
}

void CFileExistsDialog::OnMouseMove(UINT flags, CPoint point) {
    m_move.Move(point);
    CDialog::OnMouseMove(flags, point);
}

void CFileExistsDialog::OnLButtonUp(UINT flags, CPoint point) {
    m_move.End();
    CDialog::OnLButtonUp(flags, point);
}

bool AskFileExists(CWnd* parent, const CString& name, DWORD* policy) {
    CFileExistsDialog dialog(parent);
    dialog.SetName(name);
    dialog.SetPolicy(*policy);
    if (dialog.DoModal() != IDOK) return false;
    *policy = dialog.GetPolicy();
    return true;
}
