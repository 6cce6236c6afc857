// The sign-up view: construction, look, the form's fields and buttons.
#include "control/main/ViewUserInsert.h"
#include "control/main/UserNotice.h"
#include "control/main/ViewUserInsertRes.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/SelectUserDialog.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvDataFile.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "ui/Picture.h"

namespace {
// One id for the timer, used by OnDestroy and OnCancelForm to stop it.
const UINT_PTR kUpdateTimer = 1;
const UINT kUpdateTimeout = 30000;
// Fills the form beyond the picture and is also the brush colour behind the captions, so the two
// blend.
const COLORREF kFace = RGB(248, 251, 255);

// The captions, in the order of the view's members.
const int kCaptionIds[] = {IDC_VIEWUSERINSERT_AUTHOR,         IDC_VIEWUSERINSERT_USAGE,
                           IDC_VIEWUSERINSERT_USAGE_CAPTION,  IDC_VIEWUSERINSERT_DUTY_CAPTION,
                           IDC_VIEWUSERINSERT_DEPT_CAPTION,   IDC_VIEWUSERINSERT_AUTHOR_CAPTION,
                           IDC_VIEWUSERINSERT_CONFIRM_CAPTION, IDC_VIEWUSERINSERT_PASSWORD_CAPTION,
                           IDC_VIEWUSERINSERT_NAME_CAPTION,   IDC_VIEWUSERINSERT_ID_CAPTION,
                           IDC_VIEWUSERINSERT_DOMAIN_CAPTION};

// Controls that keep the system's colours.
const int kOwnColours[] = {IDC_VIEWUSERINSERT_DOMAIN, IDC_VIEWUSERINSERT_ID,    IDC_VIEWUSERINSERT_NAME,
                           IDC_VIEWUSERINSERT_PASSWORD, IDC_VIEWUSERINSERT_CONFIRM, IDC_VIEWUSERINSERT_DEPT,
                           IDC_VIEWUSERINSERT_DUTY,   IDC_VIEWUSERINSERT_EMAIL, IDOK,
                           IDCANCEL};

}

IMPLEMENT_DYNCREATE(CViewUserInsert, CHostedFormView)

BEGIN_MESSAGE_MAP(CViewUserInsert, CHostedFormView)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_VIEWUSERINSERT_SEARCH_DOMAIN, OnSearchDomain)
    ON_BN_CLICKED(IDOK, OnRegister)
    ON_BN_CLICKED(IDC_VIEWUSERINSERT_SEARCH_DEPT, OnSearchDept)
    ON_BN_CLICKED(IDC_VIEWUSERINSERT_SEARCH_DUTY, OnSearchDuty)
    ON_BN_CLICKED(IDCANCEL, OnCancelForm)
    ON_BN_CLICKED(IDC_VIEWUSERINSERT_HELP, OnHelpButton)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocketEvent)
END_MESSAGE_MAP()

CViewUserInsert::CViewUserInsert()
    : CHostedFormView(IDD_VIEWUSERINSERT), m_pSocket(nullptr), m_pDataFile(nullptr), m_pBackground(nullptr),
      m_nDuty(0), m_pRecord(nullptr), m_pConfig(nullptr), m_pUpdate(nullptr),
      m_pUpdateRecord(new CQuarvParse), m_nUpdateTimeout(kUpdateTimeout) {}

// The records other than m_pUpdateRecord are created only in OnInitialUpdate and may be null here,
// which delete accepts. The main socket is closed before it is deleted.
CViewUserInsert::~CViewUserInsert() {
    CloseUpdateSocket();
    if (m_pSocket) m_pSocket->Close();
    delete m_pSocket;
    delete m_pDataFile;
    delete m_pRecord;
    delete m_pConfig;
    delete m_pBackground;
    delete m_pUpdateRecord;
}

void CViewUserInsert::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    // The 11 has to match both kCaptionIds and m_Captions. A caption added to one must be added to
    // the other and counted here.
    for (int i = 0; i < 11; ++i) DDX_Control(dx, kCaptionIds[i], m_Captions[i]);
    Exchange(dx,
             {{IDC_VIEWUSERINSERT_HELP, &m_Help}, {IDC_VIEWUSERINSERT_EMAIL_CAPTION, &m_EmailLabel},
              {IDC_VIEWUSERINSERT_HINT, &m_Hint}, {IDOK, &m_OK}, {IDCANCEL, &m_Cancel},
              {IDC_VIEWUSERINSERT_SEARCH_DUTY, &m_SearchDuty}, {IDC_VIEWUSERINSERT_SEARCH_DEPT, &m_SearchDept},
              {IDC_VIEWUSERINSERT_SEARCH_DOMAIN, &m_SearchDomain}},
             {{IDC_VIEWUSERINSERT_DOMAIN, &m_strDomain, 0}, {IDC_VIEWUSERINSERT_ID, &m_strUserID, kMaxField},
              {IDC_VIEWUSERINSERT_NAME, &m_strName, 0}, {IDC_VIEWUSERINSERT_PASSWORD, &m_strPassword, kMaxField},
              {IDC_VIEWUSERINSERT_CONFIRM, &m_strConfirm, kMaxField}, {IDC_VIEWUSERINSERT_DEPT, &m_strDeptName, 0},
              {IDC_VIEWUSERINSERT_DUTY, &m_strDutyName, 0}, {IDC_VIEWUSERINSERT_EMAIL, &m_strEmail, 0}});
}

// The picture is loaded first, so it is ready for an erase during the steps that follow. The base
// call then attaches the control members, which the label calls need. Clear leaves the form empty
// and locked until a domain has been checked.
void CViewUserInsert::OnInitialUpdate() {
    m_pBackground = new CPicture;
    m_pBackground->Load(
        MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin(), L"bg_insert.gif"));
    CFormView::OnInitialUpdate();
    SetViewUserInsert(this);
    SetWindowText(GetLangText(9000));
    Clear();
    for (CLabelCtrl& caption : m_Captions) caption.SetTransparent(true);
    m_EmailLabel.SetTransparent(true);
    m_Hint.SetTransparent(true);
    // Lock does not list this caption, so it stays disabled whether the form is open or not.
    GetDlgItem(IDC_VIEWUSERINSERT_USAGE_CAPTION)->EnableWindow(FALSE);
    m_brush.CreateSolidBrush(kFace);
    Relabel();
    m_pRecord = new CQuarvParse;
    // Starts out empty, so GetConfig returns a record, not null, from here on even before a domain
    // has been checked.
    m_pConfig = new CQuarvParse;
    if (!m_pDataFile) m_pDataFile = new CQuarvDataFile;
}

// Numbers are the language texts for each control. The hint, the help button and the author and
// usage values are given no text here.
void CViewUserInsert::Relabel() {
    SetTexts({{IDC_VIEWUSERINSERT_DOMAIN_CAPTION, 9154}, {IDC_VIEWUSERINSERT_SEARCH_DOMAIN, 9163},
              {IDC_VIEWUSERINSERT_ID_CAPTION, 9155}, {IDC_VIEWUSERINSERT_PASSWORD_CAPTION, 9156},
              {IDC_VIEWUSERINSERT_CONFIRM_CAPTION, 9157}, {IDC_VIEWUSERINSERT_NAME_CAPTION, 9158},
              {IDC_VIEWUSERINSERT_EMAIL_CAPTION, 9153}, {IDC_VIEWUSERINSERT_DEPT_CAPTION, 9159},
              {IDC_VIEWUSERINSERT_SEARCH_DEPT, 9166}, {IDC_VIEWUSERINSERT_DUTY_CAPTION, 9160},
              {IDC_VIEWUSERINSERT_SEARCH_DUTY, 9167}, {IDC_VIEWUSERINSERT_USAGE_CAPTION, 9161},
              {IDC_VIEWUSERINSERT_AUTHOR_CAPTION, 9162}, {IDOK, 9164}, {IDCANCEL, 9112}});
}

// Domain and form are opposites: with 0 the domain can be typed and the register button is
// disabled, with nonzero it is the other way round. This keeps the domain from changing under a
// form filled in for it. The search button for the domain and the cancel button are left as they
// are.
void CViewUserInsert::Lock(int flag) {
    const BOOL open = flag ? TRUE : FALSE;
    // Disabled in both states, because these names come from the pickers. Typed text would have no
    // matching code in m_strDept or m_nDuty.
    GetDlgItem(IDC_VIEWUSERINSERT_DEPT)->EnableWindow(FALSE);
    GetDlgItem(IDC_VIEWUSERINSERT_DUTY)->EnableWindow(FALSE);
    const int form[] = {IDC_VIEWUSERINSERT_ID,    IDC_VIEWUSERINSERT_PASSWORD,    IDC_VIEWUSERINSERT_CONFIRM,
                        IDC_VIEWUSERINSERT_NAME,  IDC_VIEWUSERINSERT_EMAIL,       IDOK,
                        IDC_VIEWUSERINSERT_SEARCH_DEPT, IDC_VIEWUSERINSERT_SEARCH_DUTY};
    for (int id : form) GetDlgItem(id)->EnableWindow(open);
    GetDlgItem(IDC_VIEWUSERINSERT_DOMAIN)->EnableWindow(!open);
}

// Empties the strings first and lets UpdateData(FALSE) carry that to the boxes. OnCancelForm uses
// it too, so passwords do not stay in a form that was left.
void CViewUserInsert::Clear() {
    m_strDomain.Empty();
    m_strUserID.Empty();
    m_strName.Empty();
    m_strPassword.Empty();
    m_strConfirm.Empty();
    m_strEmail.Empty();
    // A department or job title chosen for another domain would be refused in the next one.
    m_strDeptName.Empty();
    m_strDutyName.Empty();
    m_strDept.Empty();
    m_nDuty = 0;
    Lock(0);
    UpdateData(FALSE);
}

BOOL CViewUserInsert::OnEraseBkgnd(CDC* dc) {
    // The face colour where the picture ends (the form may be larger than the picture).
    CRect client;
    GetClientRect(&client);
    // The whole client area is filled, so the base class need not erase. The picture goes on top,
    // and the order matters: the fill would otherwise cover it.
    dc->FillSolidRect(&client, kFace);
    if (m_pBackground) m_pBackground->Draw(dc);
    return TRUE;
}

// Edit boxes and the two main buttons listed in kOwnColours keep the default. Other controls get
// the face colour with transparent text, once OnInitialUpdate has created the brush. The brush
// remains the view's own.
HBRUSH CViewUserInsert::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    for (int own : kOwnColours)
        if (own == id) return CFormView::OnCtlColor(dc, wnd, ctlColor);
    if (!m_brush.GetSafeHandle()) return CFormView::OnCtlColor(dc, wnd, ctlColor);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

// The main socket is only closed here; the destructor deletes it. Each registration is withdrawn
// only if it still names this view, so one that has taken its place is not unregistered.
void CViewUserInsert::OnDestroy() {
    KillTimer(kUpdateTimer);
    CloseUpdateSocket();
    if (m_pSocket) m_pSocket->Close();
    if (GetViewUserInsert() == this) SetViewUserInsert(nullptr);
    if (GetActiveForm() == this) SetActiveForm(nullptr);
    CFormView::OnDestroy();
}

void CViewUserInsert::Report(int number) { ReportUserText(this, number, USER_CHECK_LEVEL); }

// Returns the first failure's number and puts its text into the argument; 0 means all passed and
// leaves the text alone. The domain is not checked, since Lock keeps it fixed while the form is
// open.
int CViewUserInsert::CheckFields(CString& text) const {
    static const wchar_t kAllowed[] = L"abcdefghijklmnopqrstuvwxyz0123456789.-_";
    auto single = [&text](int number) {
        text = GetLangText(number);
        return number;
    };
    if (m_strUserID.IsEmpty()) return single(9902);
    const wchar_t first = m_strUserID[0];
    // An id has to begin with a letter: "1abc" and "_abc" give 9956, although both characters are
    // allowed further on.
    if ((first >= L'0' && first <= L'9') || first == L'.' || first == L'-' || first == L'_') return single(9956);
    // SpanIncluding returns the leading part made of allowed characters, so a shorter result means
    // a foreign character. For "ab cd" it is 2 of 5, which gives 9954. Capitals are not in the
    // list, so "Abc" fails as well, while "a_b.9" passes.
    if (m_strUserID.SpanIncluding(kAllowed).GetLength() != m_strUserID.GetLength() ||
        m_strUserID.GetLength() > kMaxField) {
        // Two texts are shown together, one per line, but a single number is returned.
        text.Format(L"%s\r\n%s", GetLangText(9954).GetString(), GetLangText(9955).GetString());
        return 9954;
    }
    if (m_strPassword.IsEmpty()) return single(9903);
    if (m_strConfirm.IsEmpty()) return single(9904);
    if (m_strName.IsEmpty()) return single(9906);
    // Compared after the empty checks, so a missing confirmation is reported as 9904 and not as a
    // mismatch. The comparison is case-sensitive: "abc" and "Abc" give 9905.
    if (m_strPassword != m_strConfirm) return single(9905);
    return 0;
}

// Reads the boxes, checks them and sends one "user"/"insert" record. The server's answer is not
// awaited here; it arrives as a socket event.
void CViewUserInsert::OnRegister() {
    if (!UpdateData(TRUE)) return;
    CString text;
    if (CheckFields(text)) {
        ReportUserText(this, text, USER_CHECK_LEVEL);
        return;
    }
    // An empty address is made up from id and domain: "anna" in "acme" becomes "anna@acme".
    // UpdateData(FALSE) further down shows it in the form.
    if (m_strEmail.IsEmpty()) m_strEmail.Format(L"%s@%s", m_strUserID.GetString(), m_strDomain.GetString());
    // The same record object serves every registration, so fields of an earlier one have to go
    // before it is filled.
    m_pRecord->Reset();
    m_pRecord->SetCommand("user");
    m_pRecord->SetSubCommand("insert");
    m_pRecord->SetString("domain", m_strDomain);
    m_pRecord->SetString("id", m_strUserID);
    m_pRecord->SetString("name", m_strName);
    m_pRecord->SetString("pw", m_strPassword);
    m_pRecord->SetString("email", m_strEmail);
    // Quota, author and the two traffic values come from the configuration of the domain checked
    // last, with the second argument as the stand-by value.
    m_pRecord->SetString("quota", m_pConfig->GetString("CONFIG_QUOTA", L"500"));
    m_pRecord->SetString("author", m_pConfig->GetString("CONFIG_AUTH_LIST", L"9"));
    m_pRecord->SetString("dept", m_strDept);
    m_pRecord->SetInt("duty", m_nDuty);
    m_pRecord->SetString("type", L"D");
    m_pRecord->SetString("trafficupload", m_pConfig->GetString("CONFIG_UTRAFFIC", L"1000"));
    m_pRecord->SetString("trafficdownload", m_pConfig->GetString("CONFIG_DTRAFFIC", L"1000"));
    m_pRecord->Build();
    if (m_pSocket) {
        int result = m_pSocket->Send(m_pRecord);
        // Send reports a failure as a negative number, and CheckError is given the positive code.
        if (result < 0) m_pSocket->CheckError(m_pSocket->GetStatus(), -result);
    }
    UpdateData(FALSE);
    SavePosition();
}

// The picker's answer is copied only after OK, so cancelling leaves the earlier name and code
// together as they were.
bool CViewUserInsert::Pick(int kind, CString& name, CString& code) {
    // Callers end with UpdateData(FALSE), which rewrites every box from the strings. Reading the
    // boxes first keeps what the user has already typed, such as the id, from being lost.
    UpdateData(TRUE);
    CSelectUserDialog picker(nullptr);
    picker.SetType(kind);
    if (picker.DoModal() != IDOK) return false;
    name = picker.m_strName;
    code = picker.m_strCode;
    return true;
}

void CViewUserInsert::OnSearchDept() {
    if (Pick(1, m_strDeptName, m_strDept)) UpdateData(FALSE);
}

// The picker returns the code as text, while the request carries a number: "12" becomes 12. Text
// that does not start with a number gives 0, the same value Clear sets.
void CViewUserInsert::OnSearchDuty() {
    CString number;
    if (!Pick(2, m_strDutyName, number)) return;
    m_nDuty = _wtoi(number);
    UpdateData(FALSE);
}

// Stops the timer and the update question before anything else, so no late answer reaches a form
// that is being left. The main control handles MM_SHOW before the form is emptied, as the message
// is sent and not posted.
void CViewUserInsert::OnCancelForm() {
    KillTimer(kUpdateTimer);
    CloseUpdateSocket();
    OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd()) main->SendMessage(WM_QUARV_COMMAND, MM_SHOW, 4);
    Clear();
    SavePosition();
}

// Posted to the disk view, so the click ends at once. Without that window the button does nothing.
void CViewUserInsert::OnHelpButton() {
    CWnd* disk = GetViewDisk();
    if (disk && disk->GetSafeHwnd()) disk->PostMessage(WM_QUARV_COMMAND, MM_HELP, 0);
}

// Stores the host window's place in screen coordinates after a registration was sent or the form
// was cancelled. Without a host window the saved position is left unchanged.
void CViewUserInsert::SavePosition() {
    CWnd* host = GetHostWnd();
    if (!host || !host->GetSafeHwnd()) return;
    CRect rect;
    host->GetWindowRect(&rect);
    CQuarvSettings settings;
    settings.SetInsertUserPos(rect);
}
