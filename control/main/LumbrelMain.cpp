// The main control: construction, creation, login data, language and sending.
#include "control/main/LumbrelMain.h"
#include "control/main/ControlIcon.h"
#include "control/main/LibraryEntry.h"
#include "control/main/LoginInfo.h"
#include "control/main/TransferWindow.h"
#include "control/main/WindowRegistry.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvDataFile.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "ui/Skin.h"

namespace {
const UINT kLogLevel = 0x4200;
int g_instances = 0;

// Both web types share one window class name and start the login during creation.
bool IsEmbedded(int appType) { return appType == APP_TYPE_WEB || appType == APP_TYPE_WEB_VEMBROK; }

// Clears a registry entry that still names the window about to go.
void Forget(CWnd* (*get)(), void (*set)(CWnd*), CWnd* window) {
    // With a second control alive the entry may already name that one, and clearing it would cut
    // that control off.
    if (window && get() == window) set(nullptr);
}
}

BEGIN_MESSAGE_MAP(CLumbrelMain, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocketEvent)
    ON_MESSAGE(WM_QUARV_PIPE, OnPipeEvent)
END_MESSAGE_MAP()

CLumbrelMain::CLumbrelMain(CWnd* host, int appType)
    : m_pSocket(nullptr), m_pDataFile(nullptr), m_pCommand(new CQuarvParse), m_nAppType(appType),
      m_bUserGiven(false) {
    m_pRequest = new CQuarvParse;
    m_pTransfer = nullptr;
    SetAppType(appType);
    SetHostWnd(host);
    ++g_instances;
}

// An object whose window was never made gets here without OnDestroy, so the pipe and the socket
// are stopped here as well.
CLumbrelMain::~CLumbrelMain() {
    m_Base.Stop();
    if (m_pSocket) m_pSocket->Close();
    delete m_pSocket;
    m_pSocket = nullptr;
    delete m_pDataFile;
    delete m_pRequest;
    delete m_pCommand;
    ForgetLumbrelObject(this);
    --g_instances;
}

int CLumbrelMain::GetInstanceCount() { return g_instances; }

// This is the last call the window makes on its object, so the object must come from new and no
// pointer to it may be used afterwards.
void CLumbrelMain::PostNcDestroy() { delete this; }

const wchar_t* CLumbrelMain::ClassName() const {
    return IsEmbedded(m_nAppType) ? CLASS_LUMBREL_CONTROLX : CLASS_LUMBREL_CONTROL;
}

CString CLumbrelMain::LoginLogText() const { return g_LoginInfo.GetLogText(); }

// The request is built in m_pCommand and copied to g_LoginInfo. The copy is what counts, because
// OnCreate empties m_pCommand again.
void CLumbrelMain::SetUser(const CString& domain, const CString& id, const CString& password) {
    m_pCommand->Reset();
    m_pCommand->SetCommand("login");
    m_pCommand->SetString("id", id);
    m_pCommand->SetString("domain", domain);
    m_pCommand->SetScrambled("pw", password, id);
    g_LoginInfo.Copy(m_pCommand);
    m_bUserGiven = true;
    WriteLog(kLogLevel, L"[M] Setting user infomation %s.", m_pCommand->GetLogText().GetString());
}

// Without automatic login g_LoginInfo stays as it was; otherwise it is emptied first, so no key of
// an earlier login remains.
void CLumbrelMain::CheckRegistry() {
    CQuarvSettings settings;
    settings.Load();
    if (!settings.GetAutoLogin()) return;
    CString id = settings.GetSaveUserID();
    g_LoginInfo.Reset();
    g_LoginInfo.SetCommand("login");
    g_LoginInfo.SetString("id", id);
    g_LoginInfo.SetScrambled("pw", settings.GetSaveUserPW(), id);
    g_LoginInfo.SetString("domain", settings.GetSaveDomain());
}

BOOL CLumbrelMain::PreCreateWindow(CREATESTRUCT& cs) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one: COLOR_WINDOW is 5, so
    // 6 is stored.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = ClassName();
    // Registering a class name that this module already registered succeeds, so a second control
    // can pass through here too.
    AfxRegisterClass(&wc);
    cs.lpszClass = ClassName();
    cs.hInstance = AfxGetInstanceHandle();
    WriteLog(kLogLevel, L"[M] Message to create Main Windows. The Class name is [%s].", ClassName());
    return CWnd::PreCreateWindow(cs);
}

BOOL CLumbrelMain::PreTranslateMessage(MSG* msg) { return CWnd::PreTranslateMessage(msg); }

// The order matters: the command record, texts and login data are ready before the socket is made,
// and the login comes last, when the socket and the transfer window exist. A result of -1 makes
// the system destroy the window, and Create then fails.
int CLumbrelMain::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    g_skin.Init(m_nAppType, MakePath(PATH_LOCAL, CQuarvSettings::ReadProgramFolder(), CQuarvSettings::ReadSkin()));

    if (m_nAppType == APP_TYPE_WEB) m_Base.Start(this, CLASS_LUMBREL_CONTROLX, PEER_CONTROLX, 4);
    else if (m_nAppType == APP_TYPE_WEB_VEMBROK) m_Base.Start(this, CLASS_LUMBREL_CONTROLX, PEER_ACTIVEX2, 16);
    else m_Base.Start(this, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);

    SetControlIcon(this);

    m_pCommand->Reset();
    CQuarvText::Load(CQuarvSettings::ReadLanguage());
    m_pDataFile = new CQuarvDataFile;
    // Login data the host gave wins over the saved one.
    if (m_nAppType != APP_TYPE_DESKTOP_USER && !m_bUserGiven) CheckRegistry();
    CQuarvSocket::SetLumbrelParent(m_nAppType);
    m_pSocket = new CQuarvSocket(this);
    // The registry gets the address of the member, not the socket itself, so OnDestroy has to
    // withdraw it before this object is deleted.
    SetMainSocket(&m_pSocket);
    SetMainControl(this);

    m_pTransfer = CreateTransferWindow();
    if (!m_pTransfer) return -1;
    // The extended style gives the transfer window its own taskbar button whenever it is visible.
    m_pTransfer->ModifyStyleEx(0, WS_EX_APPWINDOW, SWP_FRAMECHANGED);
    SetTransferDlg(m_pTransfer);

    // m_pCommand was emptied above, so the login data is in g_LoginInfo and not in the record
    // passed here.
    if (IsEmbedded(m_nAppType)) OnQuarvCommand(MM_LOGIN, reinterpret_cast<LPARAM>(m_pCommand));
    return 0;
}

void CLumbrelMain::OnDestroy() {
    // The pipe's receive thread and the socket's helpers post to this window: they go first.
    m_Base.Stop();
    // The socket is only closed here; the destructor deletes it once the window is gone.
    if (m_pSocket) m_pSocket->Close();
    if (GetTransferDlg() == m_pTransfer) SetTransferDlg(nullptr);
    DestroyTransferWindow(m_pTransfer);
    m_pTransfer = nullptr;
    Forget(&GetMainControl, &SetMainControl, this);
    SetMainSocket(nullptr);
    CWnd::OnDestroy();
}

// The new texts must be loaded before the windows are told, since they relabel during the call. An
// active form that is also one of the listed views is told twice.
void CLumbrelMain::SetLanguage() {
    CQuarvText::Load(CQuarvSettings::ReadLanguage());
    CWnd* windows[] = {GetActiveForm(), GetHostWnd(), GetTransferDlg(), GetViewUserInsert(), GetViewDisk(),
                       GetViewLogin()};
    for (CWnd* window : windows)
        if (window && window->GetSafeHwnd()) window->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
}

// A return of 0 does not mean that the record was sent: a failed send is logged and passed to
// CheckError, and the result is still 0.
long CLumbrelMain::OnSocketSend(CQuarvParse* record) {
    if (!record || record->GetLength() < 1) return -1;
    EnsureSocket();
    int result = m_pSocket->Send(record);
    if (result < 0) {
        WriteLog(kLogLevel, L"[M] Socket send error, %d %s", result, record->GetLogText().GetString());
        // Send reports an error as a negative number, so a result of -5 is handed on as 5.
        m_pSocket->CheckError(m_pSocket->GetStatus(), -result);
        // Posting lets this call and its caller return before the shutdown begins.
        if (m_pSocket->GetStatus(SOCK_STATUS_EXITING)) PostMessage(WM_QUARV_COMMAND, MM_END, MM_END);
    }
    return 0;
}

LRESULT CLumbrelMain::OnPipeEvent(WPARAM, LPARAM) { return 0; }

// A new socket goes into the same member, so the address given to SetMainSocket stays right.
void CLumbrelMain::EnsureSocket() {
    if (!m_pSocket) m_pSocket = new CQuarvSocket(this);
}
