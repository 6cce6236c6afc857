// The main control's command dispatcher and the layouts it asks for.
#include "control/main/LumbrelMain.h"
#include "control/dialogs/AboutDialog.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/UserNotice.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/BackupProcess.h"
#include "common/Log.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"

namespace {
const UINT kLogLevel = 0x4200;

bool IsEmbedded(int appType) { return appType == APP_TYPE_WEB || appType == APP_TYPE_WEB_VEMBROK; }

// Waits until the window has handled the command and returns its answer. A null pointer or a
// window without a handle gives 0, so callers pass on what the window getters return without
// testing it.
LRESULT SendTo(CWnd* window, WPARAM code, LPARAM argument) {
    return window && window->GetSafeHwnd() ? window->SendMessage(WM_QUARV_COMMAND, code, argument) : 0;
}

// Queues the command and returns at once; the target handles it later, from the message loop.
void PostTo(CWnd* window, WPARAM code, LPARAM argument) {
    if (window && window->GetSafeHwnd()) window->PostMessage(WM_QUARV_COMMAND, code, argument);
}

// Tests only that the window exists. One that is hidden at the moment passes too, which the
// layouts below need in order to show it again.
bool IsShownWindow(CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }

void ShowAbout() {
    CAboutDialog about(nullptr);
    about.DoModal();
}
}

// Takes commands from other windows and from this class, whose methods call it directly to chain
// steps such as a logout and a close. What the argument holds depends on the code: a number, a
// second code, a record or a string pointer. An exception ends the command here and gives 0, the
// same answer as an unknown code.
LRESULT CLumbrelMain::OnQuarvCommand(WPARAM code, LPARAM argument) {
    try {
        switch (code) {
        case MM_ERROR:
        case MM_STATUSTEXT: SendTo(GetViewDisk(), code, argument); return 0;
        case MM_END: return OnEnd();
        case MM_ABOUT: ShowAbout(); return 0;
        case MM_CONNECTION: return OnConnection(argument);
        case MM_SEND:
            OnSocketSend(reinterpret_cast<CQuarvParse*>(argument));
            return 0;
        case MM_STATUS: return m_pSocket ? static_cast<LRESULT>(m_pSocket->GetStatus(0)) : 0;
        case MM_LOGIN: return OnLogin(reinterpret_cast<CQuarvParse*>(argument));
        case MM_LOGOUT: return OnLogout(argument);
        case MM_DOWNLOAD:
            if (GetTransferDlg()) OnQuarvShowWindow(7);
            return 0;
        case MM_UPLOAD:
        case MM_MOVE:
        case MM_COPY:
            // Uploads, moves and copies open the transfer window only while the quota has room;
            // the download case above makes no such test.
            if (GetTransferDlg() && !g_LoginInfo.IsQuotaFull()) OnQuarvShowWindow(7);
            return 0;
        case MM_BACKUP: SendTo(GetTransferDlg(), code, argument); return 0;
        case MM_NEXT: SendTo(GetViewDisk(), code, argument); return 0;
        case MM_SHOW:
            // State 7, the transfer window, is laid out here; other states are passed to the host
            // window.
            if (argument == 7) return static_cast<LRESULT>(OnQuarvShowWindow(7));
            SendTo(GetHostWnd(), MM_SHOW, argument);
            return 0;
        case MM_USER:
            if (argument == 0) {
                // Argument 0 opens the sign-up view: the host is sent state 3, then the null reply
                // makes OnProcUser set that view as the active form.
                SendTo(GetHostWnd(), MM_SHOW, 3);
                OnProcUser(nullptr);
            } else if (argument == MM_REFRESH) {
                // m_pRequest is one record reused by several requests, so Reset has to come before
                // the new fields and Build before the send.
                m_pRequest->Reset();
                m_pRequest->SetCommand("user");
                m_pRequest->SetSubCommand("init");
                m_pRequest->SetString("domain", g_domainInfo.GetString("domain"));
                m_pRequest->SetString("id", g_domainInfo.GetString("id"));
                m_pRequest->Build();
                OnSocketSend(m_pRequest);
            }
            return 0;
        case MM_DOMAIN:
            // A "domain" reply with sub-command "init" is copied by OnProcDomain into
            // g_domainInfo, the same record this request takes its domain name from.
            if (argument == MM_REFRESH) {
                m_pRequest->Reset();
                m_pRequest->SetCommand("domain");
                m_pRequest->SetSubCommand("init");
                m_pRequest->SetString("domain", g_domainInfo.GetString("domain"));
                m_pRequest->Build();
                OnSocketSend(m_pRequest);
            }
            return 0;
        case MM_REFRESH: PostTo(GetViewDisk(), code, argument); return 0;
        case MM_HELP: SendTo(GetViewDisk(), MM_HELP, 0); return 0;
        case MM_LANGUAGE: SetLanguage(); return 0;
        case MM_PEER_SMALL: return OnPeerSmall(argument);
        case MM_SETLANGUAGE:
            // A null argument skips the write; SetLanguage runs in both cases.
            if (argument) CQuarvSettings::WriteLanguage(reinterpret_cast<LPCWSTR>(argument));
            SetLanguage();
            return 0;
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

// Picks one of three ways to shut down. Without a connection the socket is just closed, after a
// reconnect in progress is told to end. With a login, OnLogout sends the requests and closes.
// Connected but not logged in, the server is told "end" before the close.
LRESULT CLumbrelMain::OnEnd() {
    EnsureSocket();
    if (m_pSocket->IsTransferFile()) SendTo(GetTransferDlg(), MM_END, MM_END);
    if (!m_pSocket->IsConnection()) {
        if (m_pSocket->IsReconnect()) m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_END);
        OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
    } else if (m_pSocket->IsLogin()) {
        OnQuarvCommand(MM_LOGOUT, 0);
    } else {
        OnQuarvCommand(MM_CONNECTION, MM_END);
        OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
    }
    return 0;
}

// MM_END only informs the server and sets the status to connected; the socket stays open until
// MM_CLOSE, so OnEnd and OnLogout issue the two in that order. MM_END also needs an existing
// m_pSocket, which is why both call EnsureSocket beforehand.
LRESULT CLumbrelMain::OnConnection(LPARAM argument) {
    switch (argument) {
    case MM_START: StartConnection(); break;
    case MM_CLOSE: CloseConnection(); break;
    case MM_END:
        m_pRequest->Reset();
        m_pRequest->SetCommand("connect");
        m_pRequest->SetString("status", L"end");
        m_pRequest->Build();
        OnSocketSend(m_pRequest);
        m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
        break;
    default: break;
    }
    return 0;
}

// Only begins the connection: success arrives later as FD_CONNECT in OnMainSocketEvent. An
// existing socket object is used again, not replaced.
void CLumbrelMain::StartConnection() {
    if (!m_pSocket) {
        WriteLog(kLogLevel, L"[M] Lumbrel command message, Connection start when m_pSocket is NULL.");
        m_pSocket = new CQuarvSocket(this);
    } else {
        WriteLog(kLogLevel, L"[M] Lumbrel command Message, Connection start when m_pSocket is not NULL.");
    }
    // FD_CONNECT raises only a status of 0 or SOCK_STATUS_CONNECT_FAILED to connected, so an old
    // status left here would outlive the new connection.
    m_pSocket->SetStatus(0);
    // A negative result is an error code with its sign turned: -10051 is reported as 10051.
    // Connect is skipped when Create fails, which keeps the first error.
    int result = m_pSocket->Create();
    if (result >= 0) result = m_pSocket->Connect();
    // A connect that fails at once brings no FD_CONNECT: the user is told here.
    if (result < 0) ReportConnectError(-result);
}

void CLumbrelMain::CloseConnection() {
    EnsureSocket();
    // Sent rather than posted, so the socket has handled the end of the keepalive before it is
    // closed.
    m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END);
    m_pSocket->Close();
    m_pSocket->SetStatus(0);
}

// No login request leaves from here: OnProcConnect sends g_LoginInfo once the server has answered
// "ok". A null record means that g_LoginInfo is used as it stands, as after a reconnect.
LRESULT CLumbrelMain::OnLogin(CQuarvParse* record) {
    if (record) {
        if (IsEmbedded(m_nAppType)) g_LoginInfo.SetFlag(3);
        else g_LoginInfo.Copy(record);
    }
    WriteLog(kLogLevel, L"[M] Lumbrel command message, login string %s.", LoginLogText().GetString());
    EnsureSocket();
    m_pSocket->SetStatus(0);
    OnQuarvCommand(MM_CONNECTION, MM_START);
    return 0;
}

// Does nothing without a connection. MM_BROKEN closes at once and tells the user, with no request
// to the server; other arguments send a logout first, but the close does not wait for its reply.
LRESULT CLumbrelMain::OnLogout(LPARAM argument) {
    EnsureSocket();
    if (!m_pSocket->IsConnection()) return 0;
    SendTo(GetHostWnd(), MM_SHOW, 4);
    if (argument == MM_BROKEN) {
        PostTo(GetViewDisk(), MM_LOGGEDOUT, 0);
        OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
        CString text = GetLangText(1103);
        WriteLog(kLogLevel, L"[M] Lumbrel logout message  %s.", text.GetString());
        ReportUserText(this, text);
    } else {
        if (argument == MM_LOGGEDOUT) PostTo(GetViewDisk(), MM_LOGGEDOUT, 0);
        m_pRequest->Reset();
        m_pRequest->SetCommand("logout");
        m_pRequest->SetString("id", g_LoginInfo.GetID());
        m_pRequest->SetString("domain", g_LoginInfo.GetDomain());
        m_pRequest->SetString("option", L"no");
        m_pRequest->Build();
        OnSocketSend(m_pRequest);
        // MM_END builds its own request in m_pRequest, so the logout must already have been sent.
        // MM_CLOSE comes last because both requests need the open socket.
        OnQuarvCommand(MM_CONNECTION, MM_END);
        OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
    }
    if (m_nAppType == APP_TYPE_DESKTOP) StopBackupProcess();
    return 0;
}

LRESULT CLumbrelMain::OnPeerSmall(LPARAM argument) {
    CQuarvBase* small = m_Base.GetOuter(PEER_SMALL);
    if (!small) return 0;
    switch (argument) {
    case MM_START: small->ActivateOuter(); return 0;
    case MM_LOGGEDOUT: small->IsRunning(); return 0;
    case MM_CONNECTION:
        WriteLog(kLogLevel, L"[M] Lumbrel command message, user information to connect the Internal Program : %s.",
                 LoginLogText().GetString());
        return small->SendSocketData(m_pSocket, &g_LoginInfo);
    default: return 0;
    }
}

// Returns 101 when the views are hidden, 2 for the sign-up or login view and 1 for the disk view.
// State 7 gives 0 even when the window is shown, and so do a missing window and an unknown state,
// so 0 alone does not mean failure.
unsigned long CLumbrelMain::OnQuarvShowWindow(int state) {
    CWnd* login = GetViewLogin();
    CWnd* transfer = GetTransferDlg();
    CWnd* disk = GetViewDisk();
    CWnd* insert = GetViewUserInsert();
    CWnd* host = GetHostWnd();
    auto hide = [](CWnd* window) {
        if (IsShownWindow(window)) window->ShowWindow(SW_HIDE);
    };
    // The sign-up and login views fill the host's client area.
    auto fill = [host](CWnd* view) -> unsigned long {
        if (!IsShownWindow(view) || !host) return 0;
        CRect client;
        host->GetClientRect(&client);
        view->MoveWindow(&client);
        view->ShowWindow(SW_SHOW);
        return 2;
    };
    // Handled before EnsureSocket, since hiding the views does not depend on a socket.
    if (state == 101) {
        hide(login);
        hide(transfer);
        hide(disk);
        return 101;
    }
    EnsureSocket();
    switch (state) {
    case 7: {
        if (!IsShownWindow(transfer)) return 0;
        CQuarvSocket* channel = GetTransferSocket();
        // The window is positioned only when the main socket is logged in and the transfer channel
        // has a transfer status; otherwise it is shown where it stands.
        if (m_pSocket->IsLogin() && channel && (channel->GetStatus() & SOCK_STATUS_TRANSFER)) {
            CQuarvSettings settings;
            CRect saved = settings.GetTransferWindowPos();
            // A right or bottom edge of 0 counts as no saved position.
            if (saved.right != 0 && saved.bottom != 0) {
                transfer->MoveWindow(&saved);
            } else {
                CRect work, window;
                ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
                transfer->GetWindowRect(&window);
                // Centres the window and keeps its size: with a work area of 1920 by 1040 and a
                // window of 600 by 400, the corner lands at 660, 320.
                transfer->SetWindowPos(nullptr, (work.right - window.Width()) / 2, (work.bottom - window.Height()) / 2, 0,
                                       0, SWP_NOSIZE | SWP_NOZORDER);
            }
        }
        transfer->ShowWindow(SW_SHOW);
        return 0;
    }
    case 3:
        hide(disk);
        hide(transfer);
        hide(login);
        return fill(insert);
    case 2: {
        hide(login);
        hide(transfer);
        if (!IsShownWindow(disk)) return 0;
        if (IsEmbedded(m_nAppType)) {
            disk->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        } else if (host) {
            CRect window;
            host->GetWindowRect(&window);
            // GetWindowRect gives screen coordinates, so only the width and height are taken and
            // the view starts at 0, 0.
            disk->MoveWindow(0, 0, window.Width(), window.Height());
            disk->ShowWindow(SW_SHOW);
        }
        return 1;
    }
    case 4:
        hide(disk);
        hide(transfer);
        return fill(login);
    default: return 0;
    }
}
