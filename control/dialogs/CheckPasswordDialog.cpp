#include "control/dialogs/CheckPasswordDialog.h"
#include "control/dialogs/CheckPasswordDialogRes.h"
#include "common/QuarvText.h"
#include "common/TextScrambler.h"

CCheckPasswordDialog::CCheckPasswordDialog(CWnd* parent) : CDialog(IDD_CHECKPASSWORD, parent) {}

CCheckPasswordDialog::~CCheckPasswordDialog() = default;

void CCheckPasswordDialog::SetPassword(const CString& text) { m_strPassword = DecodeText(text, L""); }

void CCheckPasswordDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_CHECKPASSWORD_EDIT, m_strInput);
}

// Neither text is ever logged: the listing carries the share's password to the client, so only
// this dialog may know it.
void CCheckPasswordDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_strInput != m_strPassword) {
        MessageBox(GetLangText(9905), L"Check Password", MB_OK);
        return;
    }
    EndDialog(IDOK);
}
