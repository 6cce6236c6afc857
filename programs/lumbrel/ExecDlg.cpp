/*
 * Runs the main dialog of a tray program: it shows the icon and its menu and passes commands and
 * size changes on to a control host, which supplies the views and the program's state.
 * OnInitDialog creates and loads the host; until then the handlers that need it do nothing. If the
 * host is incomplete, the dialog reports the error and ends. Closing from the system menu and from
 * the tray both lead to CloseProgram, where the host can keep the program running. The tray menu's
 * texts follow the language, and its enabled items follow the host's state.
 */
#include "programs/lumbrel/ExecDlg.h"
#include "programs/lumbrel/ExecApp.h"
#include "programs/lumbrel/UpdaterSwap.h"
#include "programs/lumbrel/resource.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/PeerCheck.h"
#include "common/QuarvRegistry.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"

// WM_QUARV_COMMAND is also what a second start of the program posts to bring this window forward.
BEGIN_MESSAGE_MAP(CExecDlg, CTrayDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_SYSCOMMAND()
    ON_WM_SIZE()
    ON_COMMAND(ID_TRAY_ABOUT, OnAbout)
    ON_COMMAND(ID_TRAY_EXIT, OnExit)
    ON_COMMAND(ID_TRAY_LOGIN, OnLogin)
    ON_COMMAND(ID_TRAY_OPEN, OnOpen)
    ON_COMMAND(ID_TRAY_TRANSFER, OnOpenTransfer)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommandMessage)
    ON_MESSAGE(WM_QUARV_SOCKET, OnQuarvSocket)
    ON_MESSAGE(WM_TRAY_LUMBREL, OnTrayNotify)
END_MESSAGE_MAP()

CExecDlg::CExecDlg(CExecApp* app, CWnd* parent)
    : CTrayDialog(IDD_LUMBREL_DIALOG, WM_TRAY_LUMBREL, parent), m_bReady(FALSE), m_nMenuState(0), m_pApp(app) {
    m_hIcon = ::LoadIconW(AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON),
                          MAKEINTRESOURCEW(IDR_MAINFRAME));
}

// The host goes after the window, whose children are the library's windows.
CExecDlg::~CExecDlg() {
    // Members are destroyed before the base class destructor runs, so a window left to the base
    // would outlive the host. That is why both steps are written out here.
    if (m_hWnd) DestroyWindow();
    m_pControlHost.reset();
}

CControlHost* CExecDlg::CreateHost(int appType) { return new CControlHost(this, appType); }

BOOL CExecDlg::OnInitDialog() {
    CTrayDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    TraySetIcon(IDR_MAINFRAME);
    TraySetToolTip(GetLangText(9000));
    TraySetMenu(IDR_TRAY_MENU);
    SetWindowText(GetLangText(9000));
    TrayShow();

    WriteLog(LOG_LEVEL, L"- Application %s\n", CString(L'-', 81).GetString());

    // The domain alone decides. A start with a user name and password but no domain loads without
    // a login, and its password is wiped only when InitInstance ends.
    bool withLogin = m_pApp && m_pApp->m_szDomain[0];
    m_pControlHost.reset(CreateHost(withLogin ? 5 : 1));
    if (withLogin) {
        m_pControlHost->LoadAll(m_pApp->m_szDomain, m_pApp->m_szUserID, m_pApp->m_szPassword);
        // The password is wiped as soon as LoadAll has returned, not kept for as long as the
        // dialog runs.
        m_pApp->ClearPassword();
    } else {
        m_pControlHost->LoadAll();
    }
    if (!m_pControlHost->IsComplete()) {
        EndWithoutControl();
        // m_bReady stays FALSE on this path, so a later WM_SIZE does not reach the incomplete
        // host.
        return TRUE;
    }
    m_pControlHost->ShowView(HOST_LAYOUT_LOGIN);
    if (withLogin) m_pControlHost->PostCommand(HOST_TARGET_LOGIN, MM_PEER_EXEC, 0);
    // Set only once the view has been shown; WM_SIZE can arrive earlier, while the dialog is still
    // being set up.
    m_bReady = TRUE;
    UpdateTrayMenu();

    SwapUpdater(GetModuleFolder());

    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    WriteLog(LOG_LEVEL, L"[M] Start program %04d-%02d-%02d %02d:%02d:%02d:%02d.", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds);
    return TRUE;
}

void CExecDlg::EndWithoutControl() {
    const CControlHost& host = *m_pControlHost;
    CString error = CQuarvRegistry::GetErrorText(host.GetLoadError());
    // Trailing line breaks are dropped so that the error number stays on the same line as its
    // text.
    error.TrimRight();
    CString text;
    // The export is added only when one is missing: library "a.dll", export "Run" and error 127
    // give "a.dll: Run", an empty line, then the error text and "[127]".
    text.Format(L"%s%s%s\r\n\r\n%s [%lu]", host.GetLibraryPath().GetString(), host.GetMissingExport().IsEmpty() ? L"" : L": ",
                host.GetMissingExport().GetString(), error.GetString(), host.GetLoadError());
    WriteLog(LOG_LEVEL, L"[E] The program ends without its control library: %s [%lu]", host.GetLibraryPath().GetString(),
             host.GetLoadError());
    MessageBox(text, GetLangText(9000), MB_OK | MB_ICONERROR);
    // What the library did create is ended as on any close.
    if (CWnd* main = host.GetMain()) main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
    EndDialog(IDABORT);
}

// Enter and Esc would otherwise end the dialog through these two handlers. Left empty, they keep
// the program in the tray until CloseProgram ends it.
void CExecDlg::OnOK() {}
void CExecDlg::OnCancel() {}

void CExecDlg::OnPaint() {
    if (!IsIconic()) {
        // Default must run before a CPaintDC exists, because BeginPaint validates the update
        // region and would leave it nothing to paint.
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect client;
    GetClientRect(&client);
    // Centres the icon, rounding an odd remainder up: a client width of 41 and an icon of 32 give
    // (41 - 32 + 1) / 2 = 5.
    int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HCURSOR CExecDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CExecDlg::CloseProgram() {
    // A result of 0 from the host keeps the program running. Without a host the dialog ends at
    // once.
    if (m_pControlHost && m_pControlHost->Close() == 0) return;
    EndDialog(IDCANCEL);
}

void CExecDlg::OnSysCommand(UINT id, LPARAM argument) {
    // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 is
    // still SC_CLOSE, 0xF060.
    switch (id & 0xFFF0) {
    case SC_CLOSE:
        if (MessageBox(GetLangText(9936), L"Lumbrel", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) CloseProgram();
        return;
    case SC_MINIMIZE:
        // It lives on in the notification area.
        ShowWindow(SW_HIDE);
        return;
    default: CTrayDialog::OnSysCommand(id, argument); return;
    }
}

void CExecDlg::OnSize(UINT type, int cx, int cy) {
    CTrayDialog::OnSize(type, cx, cy);
    if (!m_bReady || !m_pControlHost) return;
    CRect client;
    GetClientRect(&client);
    m_pControlHost->ResizeView(client.left, client.top, client.right, client.bottom);
}

void CExecDlg::OnAbout() {
    if (m_pControlHost) m_pControlHost->ShowAbout();
}

// Asks only while a transfer is running; otherwise the program closes without a question. Before
// the host exists the command does nothing.
void CExecDlg::OnExit() {
    if (!m_pControlHost) return;
    if (m_pControlHost->GetState() & HOST_STATE_TRANSFER) {
        CString text;
        text.Format(L"%s\r\n\r\n%s", GetLangText(9935).GetString(), GetLangText(9936).GetString());
        if (MessageBox(text, GetLangText(9000), MB_YESNO | MB_ICONWARNING) != IDYES) return;
    }
    CloseProgram();
}

void CExecDlg::OnLogin() {
    if (m_pControlHost) m_pControlHost->OnLogin();
}

void CExecDlg::OnOpen() {
    if (m_pControlHost) m_pControlHost->OnOpen();
}

void CExecDlg::OnOpenTransfer() {
    if (m_pControlHost) m_pControlHost->ShowTransfer();
}

void CExecDlg::OnDestroy() { CTrayDialog::OnDestroy(); }

LRESULT CExecDlg::OnQuarvSocket(WPARAM, LPARAM) { return 0; }

LRESULT CExecDlg::OnQuarvCommandMessage(WPARAM code, LPARAM argument) { return OnQuarvCommand(code, argument); }

LRESULT CExecDlg::OnQuarvCommand(WPARAM code, LPARAM argument) {
    switch (code) {
    case MM_FOCUS:
        if (m_pControlHost) m_pControlHost->ShowView(static_cast<int>(argument));
        break;
    case MM_SHOW:
        // Argument 0 means this window itself; other values are passed to the host as the view to
        // show.
        if (argument == 0) ComeToFront();
        else if (m_pControlHost) m_pControlHost->ShowView(static_cast<int>(argument));
        break;
    case MM_LANGUAGE: UpdateTrayMenu(); break;
    default: break;
    }
    return 0;
}

void CExecDlg::ComeToFront() {
    // A window that is not minimised is hidden and minimised first, so that SW_RESTORE has a real
    // change to make in either case.
    if (!IsIconic()) {
        ShowWindow(SW_HIDE);
        ShowWindow(SW_MINIMIZE);
    }
    ShowWindow(SW_RESTORE);
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
}

void CExecDlg::OnTrayRButtonDown(CPoint point) {
    // State 0 makes UpdateMenuState ask the host, so the menu is current before the base class
    // handles the click.
    UpdateMenuState(0);
    CTrayDialog::OnTrayRButtonDown(point);
}

void CExecDlg::SetMenuText(UINT command, int text) {
    CMenu* popup = GetTrayMenu().GetSubMenu(0);
    if (!popup) return;
    UINT state = popup->GetMenuState(command, MF_BYCOMMAND);
    // GetMenuState returns -1 for a command the menu does not have.
    if (state == static_cast<UINT>(-1)) return;
    // ModifyMenu replaces the item's flags along with its text, so the greyed state is read first
    // and passed back in. Without it a greyed item would become enabled on a change of language.
    popup->ModifyMenu(command, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED)), command, GetLangText(text));
}

// Loads the texts again before using them, so it serves both the start and a change of language.
// The login item always gets text 9504 here; UpdateMenuState sets 9505 at the next right click if
// the host is active.
void CExecDlg::UpdateTrayMenu() {
    CQuarvText::Load(CQuarvSettings::ReadLanguage());
    TraySetToolTip(GetLangText(9000));
    TrayUpdate();
    SetMenuText(ID_TRAY_ABOUT, 9501);
    SetMenuText(ID_TRAY_OPEN, 9502);
    SetMenuText(ID_TRAY_TRANSFER, 9507);
    SetMenuText(ID_TRAY_LOGIN, 9504);
    SetMenuText(ID_TRAY_EXIT, 9699);
}

void CExecDlg::UpdateMenuState(int state) {
    // With no host the state stays 0, so both items are greyed and the login text is 9504.
    if (state == 0 && m_pControlHost) state = m_pControlHost->GetState();
    m_nMenuState = state;
    CMenu* popup = GetTrayMenu().GetSubMenu(0);
    if (!popup) return;
    bool active = (state & HOST_STATE_ACTIVE) != 0;
    UINT enable = MF_BYCOMMAND | (active ? MF_ENABLED : MF_GRAYED);
    popup->EnableMenuItem(ID_TRAY_OPEN, enable);
    popup->EnableMenuItem(ID_TRAY_TRANSFER, enable);
    SetMenuText(ID_TRAY_LOGIN, active ? 9505 : 9504);
}
