/*
 * Shows the stored version through one bound string: OnInitDialog formats it, and the data
 * exchange carries it to its control.
 */
#include "control/dialogs/AboutDialog.h"
#include "control/dialogs/AboutDialogRes.h"
#include "control/main/ControlIcon.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"

CAboutDialog::CAboutDialog(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ABOUT_VERSION, m_strVersion);
}

BOOL CAboutDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The version is a value, never a format.
    m_strVersion.Format(L"Lumbrel Version %s [Release]", CQuarvSettings::ReadVersion().GetString());
    // FALSE copies from the member to the control, so the text must be formatted before this call.
    UpdateData(FALSE);
    SetControlIcon(this);
    SetWindowText(GetLangText(9000));
    return TRUE;
}
