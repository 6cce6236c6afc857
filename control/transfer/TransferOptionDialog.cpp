/*
 * Shows the stored transfer settings and writes them back when OK is pressed. The constructor
 * reads the download folder into m_strDownloadFolder; OnInitDialog then dresses the controls, lets
 * SetTexts fill the labels and both lists, and ticks the check boxes. Until OK, changes live only
 * in the controls and in that member. The kEntries table ties each list row's text to its value,
 * and SelectedValue reads that value back for OnOK.
 */
#include "control/transfer/TransferOptionDialog.h"
#include "control/transfer/FileExistsDialog.h"
#include "control/transfer/SkinLook.h"
#include "control/transfer/TransferOptionDialogRes.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include "ui/QuarvFolder.h"

namespace {

const COLORREF kFace = RGB(241, 241, 241);

// Gives the row order of both lists. The fixed size makes a fifth entry a compile error, but a
// missing one would be filled with zeros, so kEntryCount and the table must change together.
const struct {
    int text;
    DWORD value;
} kEntries[CTransferOptionDialog::kEntryCount] = {
    {9771, DUP_ASK}, {9772, DUP_RESUME}, {9773, DUP_OVERWRITE}, {9775, DUP_SKIP}};

// The labels in member order, with their texts.
const struct {
    // The position is shared with m_labels: DoDataExchange attaches control i to label i and
    // SetTexts gives it text i. Both loops run to 5, so a new label needs the member array, this
    // table and both loops changed.
    int id;
    int text;
} kLabels[] = {{IDC_TRANSFEROPTION_FOLDERLABEL, 9757}, {IDC_TRANSFEROPTION_ENDLABEL, 9758},
               {IDC_TRANSFEROPTION_STARTLABEL, 9759}, {IDC_TRANSFEROPTION_SERVERLABEL, 9756},
               {IDC_TRANSFEROPTION_LOCALLABEL, 9760}};

}

BEGIN_MESSAGE_MAP(CTransferOptionDialog, CSkinDialog)
    ON_BN_CLICKED(IDC_TRANSFEROPTION_SELECT, OnSelectFolder)
END_MESSAGE_MAP()

CTransferOptionDialog::CTransferOptionDialog(CWnd* parent)
    : CSkinDialog(IDD_TRANSFEROPTION, parent, kFace, false),
      m_strDownloadFolder(CQuarvSettings::ReadDownloadFolder()) {}

CTransferOptionDialog::~CTransferOptionDialog() = default;

// An index outside 0 to 3 gives 0 instead of reading past the table.
int CTransferOptionDialog::EntryText(int index) { return index >= 0 && index < kEntryCount ? kEntries[index].text : 0; }

DWORD CTransferOptionDialog::EntryValue(int index) {
    return index >= 0 && index < kEntryCount ? kEntries[index].value : 0;
}

void CTransferOptionDialog::DoDataExchange(CDataExchange* dx) {
    CSkinDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_TRANSFEROPTION_SELECT, m_btnSelect);
    for (int i = 0; i < 5; ++i) DDX_Control(dx, kLabels[i].id, m_labels[i]);
    DDX_Control(dx, IDC_TRANSFEROPTION_SERVERDUP, m_cbServerDup);
    DDX_Control(dx, IDC_TRANSFEROPTION_LOCALDUP, m_cbLocalDup);
    DDX_Text(dx, IDC_TRANSFEROPTION_FOLDER, m_strDownloadFolder);
}

BOOL CTransferOptionDialog::OnInitDialog() {
    // The base call comes first because its data exchange attaches the buttons, labels and lists
    // that the lines below use.
    CSkinDialog::OnInitDialog();
    SetUpSkin(L"bg_option.gif");
    SetUpButton(m_btnCancel, L"t_cancel.bmp");
    SetUpButton(m_btnOK, L"t_apply.bmp");
    SetUpButton(m_btnSelect, L"t_change.bmp");
    for (CLabelCtrl& label : m_labels) label.SetTransparent(true);
    SetTexts();
    SetWindowShape();

    CQuarvSettings settings;
    CheckDlgButton(IDC_TRANSFEROPTION_UPLOADEND, settings.GetTransferUploadEnd() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TRANSFEROPTION_DOWNLOADEND, settings.GetTransferDownloadEnd() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TRANSFEROPTION_UPLOADSTART, settings.GetTransferUploadStart() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_TRANSFEROPTION_DOWNLOADSTART,
                   settings.GetTransferDownloadStart() ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Clearing the list first keeps a second fill from doubling the rows. Each row carries its value
// as item data, so reading the choice back does not depend on the text or its language.
void CTransferOptionDialog::FillList(CComboBox& list, DWORD value) {
    list.ResetContent();
    int selected = -1;
    for (int i = 0; i < kEntryCount; ++i) {
        int row = list.AddString(GetLangText(kEntries[i].text));
        list.SetItemData(row, kEntries[i].value);
        if (kEntries[i].value == value) selected = row;
    }
    // A value that matches no entry leaves selected at -1, and SetCurSel(-1) shows the list with
    // nothing chosen.
    list.SetCurSel(selected);
}

void CTransferOptionDialog::SetTexts() {
    for (int i = 0; i < 5; ++i) m_labels[i].SetText(GetLangText(kLabels[i].text));
    SetDlgItemText(IDC_TRANSFEROPTION_FOLDER, m_strDownloadFolder);
    m_btnCancel.SetWindowText(GetLangText(9752));
    m_btnSelect.SetWindowText(GetLangText(9753));
    m_btnOK.SetWindowText(GetLangText(9751));
    // The end and start boxes of one direction have the same text, so only the separate labels
    // tell them apart.
    SetDlgItemText(IDC_TRANSFEROPTION_DOWNLOADEND, GetLangText(9755));
    SetDlgItemText(IDC_TRANSFEROPTION_DOWNLOADSTART, GetLangText(9755));
    SetDlgItemText(IDC_TRANSFEROPTION_UPLOADEND, GetLangText(9754));
    SetDlgItemText(IDC_TRANSFEROPTION_UPLOADSTART, GetLangText(9754));
    CQuarvSettings settings;
    FillList(m_cbLocalDup, static_cast<DWORD>(settings.GetTransferPCDup()));
    FillList(m_cbServerDup, static_cast<DWORD>(settings.GetTransferServerDup()));
}

void CTransferOptionDialog::SetWindowShape() { SetRoundWindowRegion(this); }

// The output string is written only after a choice; on cancel it stays as the caller had it.
bool CTransferOptionDialog::BrowseFolder(const CString& start, CString* chosen) {
    CQuarvFolder folder(0, start, this);
    folder.SetTitle(GetLangText(9750));
    if (folder.DoModal() == IDCANCEL) return false;
    *chosen = folder.GetFolderName();
    return true;
}

// Changes the member and the shown text together, but not the setting: a later Cancel still drops
// the new folder.
void CTransferOptionDialog::OnSelectFolder() {
    CString chosen;
    if (!BrowseFolder(m_strDownloadFolder, &chosen)) return;
    m_strDownloadFolder = chosen;
    SetDlgItemText(IDC_TRANSFEROPTION_FOLDER, m_strDownloadFolder);
}

DWORD CTransferOptionDialog::SelectedValue(const CComboBox& list, DWORD stored) {
    int row = list.GetCurSel();
    // GetCurSel returns -1 when nothing is selected, and item data must not be asked for that row.
    return row >= 0 ? static_cast<DWORD>(list.GetItemData(row)) : stored;
}

void CTransferOptionDialog::OnOK() {
    CQuarvSettings settings;
    CQuarvSettings::WriteDownloadFolder(m_strDownloadFolder);
    settings.SetTransferUploadEnd(IsDlgButtonChecked(IDC_TRANSFEROPTION_UPLOADEND) == BST_CHECKED);
    settings.SetTransferUploadStart(IsDlgButtonChecked(IDC_TRANSFEROPTION_UPLOADSTART) == BST_CHECKED);
    settings.SetTransferDownloadEnd(IsDlgButtonChecked(IDC_TRANSFEROPTION_DOWNLOADEND) == BST_CHECKED);
    settings.SetTransferDownloadStart(IsDlgButtonChecked(IDC_TRANSFEROPTION_DOWNLOADSTART) == BST_CHECKED);
    // A list left without a selection (its stored value was none of the entries) keeps that value.
    settings.SetTransferServerDup(static_cast<int>(
        SelectedValue(m_cbServerDup, static_cast<DWORD>(settings.GetTransferServerDup()))));
    settings.SetTransferPCDup(
        static_cast<int>(SelectedValue(m_cbLocalDup, static_cast<DWORD>(settings.GetTransferPCDup()))));
    // Closes directly without the base OnOK, so no UpdateData runs here and the folder stored
    // above is the member's value, not text read from the field.
    EndDialog(IDOK);
}

// True for the four check boxes alone; a check box added to the dialog has to be added here too.
bool CTransferOptionDialog::IsOnFace(int id) const {
    return id == IDC_TRANSFEROPTION_UPLOADEND || id == IDC_TRANSFEROPTION_DOWNLOADEND ||
           id == IDC_TRANSFEROPTION_UPLOADSTART || id == IDC_TRANSFEROPTION_DOWNLOADSTART;
}
