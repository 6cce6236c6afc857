// The login view: construction, layout, fields and boxes.
#include "control/main/ViewLogin.h"
#include "control/main/LoginInfo.h"
#include "control/main/ControlIcon.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextConvert.h"
#include "ui/Picture.h"
#include "ui/Skin.h"

namespace {
// OnLogin reads id and password through this limit. The domain is exchanged with 0 in its place.
const int kMaxField = 16;
// Milliseconds, so 30 seconds. It only seeds m_nUpdateTimeout; a value given to SetUpdateTimeout
// counts from the next OnBegin, which is where the timer is started.
const UINT kUpdateTimeout = 30000;

// One control and its edges in client pixels. The values are edges, not sizes: the login button's
// {240, 150, 285, 195} makes it 285 - 240 = 45 wide and 195 - 150 = 45 high.
struct Place {
    int id;
    RECT rect;
};
// Pixel places over the background picture (left, top, right, bottom). The language box's
// rectangle includes its drop-down list.
const Place kPlaces[] = {
    {IDC_VIEWLOGIN_DOMAIN_CAPTION, {40, 143, 100, 158}},   {IDC_VIEWLOGIN_ID_CAPTION, {40, 165, 100, 180}},
    {IDC_VIEWLOGIN_PASSWORD_CAPTION, {40, 187, 100, 202}}, {IDC_VIEWLOGIN_DOMAIN, {110, 140, 230, 158}},
    {IDC_VIEWLOGIN_ID, {110, 162, 230, 180}},              {IDC_VIEWLOGIN_PASSWORD, {110, 184, 230, 204}},
    {IDC_VIEWLOGIN_LANGUAGE, {110, 206, 230, 326}},        {IDC_VIEWLOGIN_SIGNUP, {235, 200, 295, 222}},
    {IDOK, {240, 150, 285, 195}},                          {IDC_VIEWLOGIN_SAVE_ID, {100, 260, 300, 272}},
    {IDC_VIEWLOGIN_SAVE_PASSWORD, {100, 280, 300, 292}},   {IDC_VIEWLOGIN_AUTO_LOGIN, {100, 300, 300, 312}},
};

// Folder and skin are read from the settings at each call, but the calls come from
// OnInitialUpdate, so a view that is already set up keeps the pictures of the skin it started
// with.
CString SkinFile(const wchar_t* name) {
    return MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin(), name);
}
}

IMPLEMENT_DYNCREATE(CViewLogin, CHostedFormView)

BEGIN_MESSAGE_MAP(CViewLogin, CHostedFormView)
    ON_WM_SHOWWINDOW()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDOK, OnLogin)
    ON_NOTIFY(CLabelCtrl::LABEL_CLICKED, IDC_VIEWLOGIN_SIGNUP, OnSignUp)
    ON_BN_CLICKED(IDC_VIEWLOGIN_SAVE_ID, OnRememberClicked)
    ON_BN_CLICKED(IDC_VIEWLOGIN_SAVE_PASSWORD, OnRememberClicked)
    ON_BN_CLICKED(IDC_VIEWLOGIN_AUTO_LOGIN, OnAutoLoginClicked)
    ON_CBN_SELCHANGE(IDC_VIEWLOGIN_LANGUAGE, OnLanguageChanged)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocketEvent)
END_MESSAGE_MAP()

CViewLogin::CViewLogin()
    : CHostedFormView(IDD_VIEWLOGIN), m_pSocket(nullptr), m_pRecord(nullptr), m_pBackground(nullptr),
      m_bAttempt(false), m_bAutoLoginDone(false), m_nUpdateTimeout(kUpdateTimeout) {}

// The pointers may still be null, for a view that was never initialised or whose OnDestroy has
// already closed the socket. Delete accepts null, while Close needs the test.
CViewLogin::~CViewLogin() {
    if (m_pSocket) m_pSocket->Close();
    delete m_pSocket;
    delete m_pRecord;
    delete m_pBackground;
}

// UpdateData(TRUE) copies the boxes into the three strings and UpdateData(FALSE) copies the
// strings back. Whoever calls the latter overwrites what the user has typed since the last read,
// so the strings must be current by then.
void CViewLogin::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    Exchange(dx,
             {{IDC_VIEWLOGIN_LANGUAGE, &m_Language}, {IDOK, &m_Login}, {IDC_VIEWLOGIN_SIGNUP, &m_SignUp},
              {IDC_VIEWLOGIN_DOMAIN_CAPTION, &m_DomainLabel}, {IDC_VIEWLOGIN_SAVE_PASSWORD, &m_RememberPassword},
              {IDC_VIEWLOGIN_SAVE_ID, &m_RememberID}, {IDC_VIEWLOGIN_AUTO_LOGIN, &m_AutoLogin},
              {IDC_VIEWLOGIN_PASSWORD_CAPTION, &m_PasswordLabel}, {IDC_VIEWLOGIN_ID_CAPTION, &m_IDLabel}},
             {{IDC_VIEWLOGIN_ID, &m_strUserID, kMaxField}, {IDC_VIEWLOGIN_PASSWORD, &m_strPassword, kMaxField},
              {IDC_VIEWLOGIN_DOMAIN, &m_strDomain, 0}});
}

// The base call comes first because its data exchange attaches the control members; the button and
// label calls below need their windows. The saved values go into the strings and reach the boxes
// at UpdateData(FALSE) near the end.
void CViewLogin::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    SetViewLogin(this);
    SetWindowText(GetLangText(9000));
    SetControlIcon(this);

    CQuarvSettings settings;
    // In the desktop user type the saved values are passed over: OnShowWindow fills the fields
    // from g_LoginInfo instead.
    if (GetAppType() != APP_TYPE_DESKTOP_USER) {
        m_strUserID = settings.GetSaveUserID();
        m_strPassword = settings.GetSaveUserPW();
        m_strDomain = settings.GetSaveDomain();
    }
    const COLORREF caption = g_skin.GetColor(5070);
    CQuarvButton* boxes[] = {&m_RememberID, &m_RememberPassword, &m_AutoLogin};
    for (CQuarvButton* box : boxes) {
        box->setType(CQuarvButton::TYPE_CHECK);
        box->setTextStyle(CQuarvButton::TEXT_LEFT);
        box->setBGTransparent(true);
        box->setTextColor(caption);
    }
    m_RememberID.check(settings.IsSaveUserID());
    m_RememberPassword.check(settings.IsSaveUserPW());
    m_AutoLogin.check(settings.GetAutoLogin());
    // Must follow the three saved states, as it corrects their combination. With automatic login
    // saved as on but the password not remembered, the box ends up unchecked and disabled.
    UpdateAutoLoginBox();

    m_pRecord = new CQuarvParse;
    CLabelCtrl* labels[] = {&m_IDLabel, &m_PasswordLabel, &m_DomainLabel};
    for (CLabelCtrl* label : labels) label->SetTransparent(true).SetTextColor(caption);
    m_SignUp.SetTransparent(true).SetTextColor(g_skin.GetColor(5050)).SetFontBold(true);
    m_SignUp.SetLinkCursor(::LoadCursorW(nullptr, IDC_HAND)).SetLink(true, true);

    // The cursor starts in the first field still to be filled: the domain, or the id when a domain
    // is already known.
    if (m_strDomain.IsEmpty()) GetDlgItem(IDC_VIEWLOGIN_DOMAIN)->SetFocus();
    else GetDlgItem(IDC_VIEWLOGIN_ID)->SetFocus();

    m_pBackground = new CPicture;
    m_pBackground->Load(SkinFile(L"bg_login.gif"));
    // Each check box has a brush of its own because the three colours differ slightly. OnCtlColor
    // hands them out by control id, and they must live as long as the controls are painted.
    m_brushAutoLogin.CreateSolidBrush(RGB(203, 245, 225));
    m_brushSaveID.CreateSolidBrush(RGB(189, 240, 225));
    m_brushSavePassword.CreateSolidBrush(RGB(199, 243, 226));

    // The button is given the bare bitmap handle, while m_buttonFace owns the bitmap and deletes
    // it when destroyed. Holding it in a local variable would end the handle with this method.
    m_buttonFace = CPicture::GetBitmap(SkinFile(L"bg_button.gif"));
    m_Login.setBitmapHandle(static_cast<HBITMAP>(m_buttonFace->GetSafeHandle()), nullptr, RGB(255, 255, 255));
    m_Login.setType(CQuarvButton::TYPE_FRAMELESS);
    m_Login.setTextStyle(CQuarvButton::TEXT_NONE);
    m_Login.SendMessage(BM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(::LoadCursorW(nullptr, IDC_HAND)));
    m_Login.setBGTransparent(true);

    Relabel();
    UpdateData(FALSE);
    PlaceControls();
    CTextConvert::FillLanguageCombo(&m_Language, CQuarvSettings::ReadLanguage(), TRUE);
    // Set last: until then OnShowWindow returns early, so a show message that arrives during
    // creation neither touches the fields nor starts the automatic login.
    m_bInitialized = 1;
}

// Moves the controls from their template places to those in kPlaces. An id without a control is
// skipped, so a template lacking one of them still gets the rest laid out.
void CViewLogin::PlaceControls() {
    for (const Place& place : kPlaces) {
        CWnd* control = GetDlgItem(place.id);
        if (control) control->MoveWindow(&place.rect);
    }
    // The layout is the picture's size: no scrolling to the template's larger extent.
    SetScrollSizes(MM_TEXT, CSize(kWidth, kHeight));
}

// The language is read from the settings, so a new choice has to be written there before this is
// called, as OnLanguageChanged does. It runs at set-up, after a choice in the box and on
// MM_LANGUAGE.
void CViewLogin::Relabel() {
    CTextConvert::FillLanguageCombo(&m_Language, CQuarvSettings::ReadLanguage(), TRUE);
    SetWindowText(GetLangText(9149));
    SetTexts({{IDC_VIEWLOGIN_DOMAIN_CAPTION, 9146}, {IDC_VIEWLOGIN_ID_CAPTION, 9147},
              {IDC_VIEWLOGIN_PASSWORD_CAPTION, 9148}, {IDC_VIEWLOGIN_SAVE_ID, 9150},
              {IDC_VIEWLOGIN_SAVE_PASSWORD, 9151}, {IDC_VIEWLOGIN_AUTO_LOGIN, 9152}, {IDC_VIEWLOGIN_SIGNUP, 9165}});
    // Also erases, so OnEraseBkgnd draws the picture again beneath the transparent captions.
    Invalidate();
}

// Keeps the rule that automatic login needs both id and password remembered. Clearing either box
// unchecks and disables this one; checking it again enables the box but does not bring the earlier
// check back.
void CViewLogin::UpdateAutoLoginBox() {
    if (m_RememberID.isChecked() && m_RememberPassword.isChecked()) {
        m_AutoLogin.EnableWindow(TRUE);
    } else {
        m_AutoLogin.check(false);
        m_AutoLogin.EnableWindow(FALSE);
    }
    m_AutoLogin.Invalidate();
}

void CViewLogin::OnRememberClicked() { UpdateAutoLoginBox(); }

// Applies the same rule to a click on the box itself: the check stays only while both remember
// boxes are checked.
void CViewLogin::OnAutoLoginClicked() {
    const bool both = m_RememberID.isChecked() && m_RememberPassword.isChecked();
    m_AutoLogin.check(both && m_AutoLogin.isChecked());
}

// The domain is remembered together with the id, under one box. Only the strings change here; both
// callers follow with UpdateData(FALSE) to empty the boxes on screen.
void CViewLogin::ClearUnremembered() {
    if (!m_RememberID.isChecked()) {
        m_strUserID.Empty();
        m_strDomain.Empty();
    }
    if (!m_RememberPassword.isChecked()) m_strPassword.Empty();
}

void CViewLogin::FillFromLoginRecord() {
    m_strDomain = g_LoginInfo.GetDomain();
    m_strUserID = g_LoginInfo.GetID();
    m_strPassword = g_LoginInfo.GetPW();
    UpdateData(FALSE);
}

// Each show wipes the fields that are not to be remembered, so text left from an earlier visit
// does not reappear. For the desktop user type the login record is filled in afterwards and
// therefore wins.
void CViewLogin::OnShowWindow(BOOL show, UINT status) {
    CFormView::OnShowWindow(show, status);
    if (!m_bInitialized) return;
    if (show) {
        ClearUnremembered();
        UpdateData(FALSE);
    }
    if (GetAppType() == APP_TYPE_DESKTOP_USER) FillFromLoginRecord();
    CQuarvSettings settings;
    if (show && !m_bAutoLoginDone && GetAppType() == APP_TYPE_DESKTOP) {
        // Set before the settings are examined, so the first show decides for the life of the
        // view. Turning automatic login on later does not start a login when the view is shown
        // again.
        m_bAutoLoginDone = true;
        // The command is posted, not called, so the login starts after this show message has been
        // handled. It arrives as MM_PEER_EXEC and runs OnLogin, with the same field checks as a
        // click.
        if (settings.GetAutoLogin() && settings.IsSaveUserID() && settings.IsSaveUserPW())
            PostMessage(WM_QUARV_COMMAND, MM_PEER_EXEC, 0);
    }
}

// The picture exists only once OnInitialUpdate has loaded it; an earlier erase gets the plain
// background. TRUE tells Windows that the erasing is done.
BOOL CViewLogin::OnEraseBkgnd(CDC* dc) {
    CFormView::OnEraseBkgnd(dc);
    if (m_pBackground) m_pBackground->Draw(dc);
    return TRUE;
}

// Gives the three check boxes a background brush matching their place on the picture. Other
// controls, and calls made before the brushes exist, take the default. The view keeps ownership of
// the returned brush.
HBRUSH CViewLogin::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    CBrush* brush = id == IDC_VIEWLOGIN_AUTO_LOGIN      ? &m_brushAutoLogin
                    : id == IDC_VIEWLOGIN_SAVE_ID       ? &m_brushSaveID
                    : id == IDC_VIEWLOGIN_SAVE_PASSWORD ? &m_brushSavePassword
                                                        : nullptr;
    if (!brush || !brush->GetSafeHandle()) return CFormView::OnCtlColor(dc, wnd, ctlColor);
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(brush->GetSafeHandle());
}

// Posted, so the label's click notification returns before the main control acts on it.
void CViewLogin::OnSignUp(NMHDR*, LRESULT* result) {
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd()) main->PostMessage(WM_QUARV_COMMAND, MM_USER, 0);
    if (result) *result = 0;
}

// The choice is stored before anyone is told, because Relabel reads the language back from the
// settings. The main control and the parent are sent the message and finish with it before this
// view changes its own captions. Without a selection (index -1) or row data nothing is written.
void CViewLogin::OnLanguageChanged() {
    int index = m_Language.GetCurSel();
    if (index < 0) return;
    const auto* row = static_cast<const LANGUAGE_ROW*>(m_Language.GetItemDataPtr(index));
    if (!row) return;
    CQuarvSettings::WriteLanguage(row->szName);
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd()) main->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    CWnd* parent = GetParent();
    if (parent) parent->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    Relabel();
    GetDlgItem(IDC_VIEWLOGIN_ID)->SetFocus();
}

// Timer and socket are stopped while the window still exists, so neither can report to a destroyed
// one. The registered pointer is cleared only if it is this view, which leaves a successor's
// registration alone.
void CViewLogin::OnDestroy() {
    KillTimer(1);
    CloseUpdateSocket();
    if (GetViewLogin() == this) SetViewLogin(nullptr);
    CFormView::OnDestroy();
}
