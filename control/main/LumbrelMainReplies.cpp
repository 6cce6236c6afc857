// The main control's socket events and the replies of the main server.
#include "control/main/LumbrelMain.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/SocketEvents.h"
#include "control/main/TransferWindow.h"
#include "control/main/UserNotice.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/BackupProcess.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/QuarvDataFile.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"

namespace {
const UINT kLogLevel = 0x4200;

LRESULT SendTo(CWnd* window, WPARAM code, LPARAM argument) {
    return window && window->GetSafeHwnd() ? window->SendMessage(WM_QUARV_COMMAND, code, argument) : 0;
}

void PostTo(CWnd* window, WPARAM code, LPARAM argument) {
    if (window && window->GetSafeHwnd()) window->PostMessage(WM_QUARV_COMMAND, code, argument);
}

LPARAM Arg(CQuarvParse* record) { return reinterpret_cast<LPARAM>(record); }

// Asks whether the view is on display now, not just whether it exists; replies meant for the
// sign-up view depend on this.
bool IsVisible(CWnd* window) { return window && window->GetSafeHwnd() && window->IsWindowVisible(); }

bool IsEmpty(const CQuarvParse* record) { return !record || record->GetLength() < 1; }
}

// m_pSocket may be null here: HandleSocketEvent then drops the event, so OnMainSocketEvent can use
// the pointer without a test of its own.
LRESULT CLumbrelMain::OnSocketEvent(WPARAM wParam, LPARAM lParam) {
    return HandleSocketEvent(m_pSocket, wParam, lParam, [this](int event, int error) { OnMainSocketEvent(event, error); });
}

void CLumbrelMain::OnMainSocketEvent(int event, int error) {
    switch (event) {
    case FD_READ: {
        // A positive result means a record is ready in m_pCommand, and 0 that there is nothing to
        // dispatch yet. A negative one is an error code with its sign turned, so -10054 reaches
        // CheckError as 10054.
        int result = m_pSocket->Receive(m_pCommand);
        if (result > 0) {
            DispatchReply(m_pCommand);
        } else if (result < 0) {
            WriteLog(kLogLevel, L"[M] Lumbrel socket message, receive error %d %s", error,
                     GetErrorText(static_cast<DWORD>(error)).GetString());
            m_pSocket->CheckError(m_pSocket->GetStatus(), -result);
        }
        break;
    }
    case FD_CONNECT:
        if (error) {
            ReportConnectError(error);
            m_pSocket->SetStatus(0);
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_ERROR);
        } else {
            WriteLog(kLogLevel, L"[M] Lumbrel socket message, connect successfully.");
            DWORD status = m_pSocket->GetStatus();
            // Other values are kept, because after a reconnect OnProcConnect reads the login and
            // transfer bits from this status to resume both.
            if (status == 0 || status == SOCK_STATUS_CONNECT_FAILED) m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START);
        }
        break;
    case FD_CLOSE: {
        WriteLog(kLogLevel, L"[M] lumbrel socket close, Error Number : %d", error);
        // ReadRemainingLines follows m_pSocket by reference; the old pointer is kept to tell
        // whether a handler has put another socket in its place.
        CQuarvSocket* socket = m_pSocket;
        ReadRemainingLines(m_pSocket, m_pCommand, [this] { DispatchReply(m_pCommand); });
        // A reply may have ended the connection itself.
        if (socket != m_pSocket || !socket->GetHandle()) break;
        // A server that closes in order reports no error; the connection is gone all the same.
        m_pSocket->CheckError(m_pSocket->GetStatus(), error ? error : WSAEDISCON);
        break;
    }
    default: break;
    }
}

// Serves both a connect that fails at once and one that fails through FD_CONNECT. The log line is
// written here in its own form, so the box goes through ShowUserText, which does not log again.
void CLumbrelMain::ReportConnectError(int error) {
    CString system = GetErrorText(static_cast<DWORD>(error));
    WriteLog(USER_TEXT_LEVEL, L"[%04d] %s", 526, system.GetString());
    // While the reconnect thread tries, its failures are its own business.
    if (!m_pSocket || !m_pSocket->IsReconnect()) ShowUserText(this, ConnectFailureText(error));
}

// The first matching route handles the reply before this returns. Handlers get m_pCommand itself,
// which the next Receive fills again, so a window that reads a reply later needs a copy.
void CLumbrelMain::DispatchReply(CQuarvParse* reply) {
    using Handle = void (*)(CLumbrelMain&, CQuarvParse*);
    struct Route {
        const char* command;
        Handle handle;
    };
    // By command name, in this order; any other command goes to the explorer view.
    static const Route routes[] = {
        {"connect", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcConnect(r); }},
        {"login", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcLogin(r); }},
        {"logout", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcLogout(r); }},
        {"file", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcFile(r); }},
        {"download", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcDownload(r); }},
        {"upload", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcUpload(r); }},
        {"user", [](CLumbrelMain& m, CQuarvParse* r) { m.OnUserReply(r); }},
        {"domain", [](CLumbrelMain& m, CQuarvParse* r) { m.OnProcDomain(r); }},
        {"share", [](CLumbrelMain& m, CQuarvParse* r) { m.HandToExplorer(r); }},
        {"board", [](CLumbrelMain& m, CQuarvParse* r) { m.HandToExplorer(r); }},
        {"monitor", [](CLumbrelMain& m, CQuarvParse* r) { m.HandToActiveForm(r); }},
        {"noop", [](CLumbrelMain&, CQuarvParse*) {}},
        {"mail", [](CLumbrelMain&, CQuarvParse*) {}},
        {"system", [](CLumbrelMain& m, CQuarvParse* r) { m.HandToActiveForm(r); }},
        {"message", [](CLumbrelMain& m, CQuarvParse* r) { m.ShowServerMessage(r); }},
    };
    // "noop" and "mail" have empty handlers so that they end here instead of falling through to
    // the explorer view.
    for (const Route& route : routes)
        if (reply->IsCommand(route.command)) return route.handle(*this, reply);
    HandToExplorer(reply);
}

// An "init" reply only updates the keys in g_LoginInfo. An "insert" reply counts as a sign-up
// result only while that view is visible; at other times it goes to the explorer view like the
// rest.
void CLumbrelMain::OnUserReply(CQuarvParse* reply) {
    if (reply->IsSubCommand("init")) g_LoginInfo.TakeUserKeys(reply);
    else if (IsVisible(GetViewUserInsert()) && reply->IsSubCommand("insert")) OnProcUser(reply);
    else HandToExplorer(reply);
}

// Sent, not posted, so the view has finished its handler before the record is used for another
// reply.
void CLumbrelMain::HandToExplorer(CQuarvParse* reply) { SendTo(GetViewDisk(), MM_RECEIVE, Arg(reply)); }

void CLumbrelMain::HandToActiveForm(CQuarvParse* reply) { SendTo(GetActiveForm(), MM_RECEIVE, Arg(reply)); }

void CLumbrelMain::ShowServerMessage(CQuarvParse* reply) {
    ReportUserText(this, GetLangText(reply->GetString("num")));
}

// With "ok" the server accepts the connection, and either the interrupted work resumes or the
// first login goes out. With "end" it finishes the connection, and the control closes its side.
// Other statuses are ignored.
unsigned long CLumbrelMain::OnProcConnect(CQuarvParse* reply) {
    if (!reply) return 0;
    if (reply->Check("status", L"ok")) {
        CString os = reply->GetString("os");
        // Lower case lets a name such as "Windows" match "window". The backslash is then set for
        // server paths only.
        os.MakeLower();
        if (os.Find(L"window") >= 0) SetPathSeparator(L'\\', PATH_SERVER);
        // Stored only when no version is known yet; an existing one stays and is what the login
        // below sends.
        if (CQuarvSettings::ReadVersion().IsEmpty()) CQuarvSettings::WriteVersion(reply->GetString("version"));
        DWORD status = m_pSocket->GetStatus();
        WriteLog(kLogLevel, L"[M] Connection state 0x%08x.", status);
        // The tests below use the copy read above, so removing SOCK_STATUS_RECONNECTED from the
        // socket does not affect them.
        if (status & SOCK_STATUS_RECONNECTED) {
            m_pSocket->RemoveStatus(SOCK_STATUS_RECONNECTED);
            if ((status & SOCK_STATUS_TRANSFER) == SOCK_STATUS_TRANSFER) {
                OnQuarvShowWindow(7);
                PostTo(GetTransferDlg(), MM_NEXT, 0);
            }
            if (status & SOCK_STATUS_LOGIN) OnQuarvCommand(MM_LOGIN, 0);
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START);
        } else if (status & SOCK_STATUS_CONNECTED) {
            // This is where the login begun by OnLogin is sent. Build follows SetString so that
            // the version is part of the request.
            g_LoginInfo.SetString("version", CQuarvSettings::ReadVersion());
            g_LoginInfo.Build();
            OnSocketSend(&g_LoginInfo);
        }
    } else if (reply->Check("status", L"end")) {
        // A "num" of 0 is an end without a message: no text is shown and no logout is run.
        if (reply->GetInt("num") != 0) {
            ReportUserText(this, GetLangText(reply->GetInt("num")));
            OnQuarvCommand(MM_LOGOUT, MM_CLOSE);
        }
        // During an exit the end is carried on through MM_END; otherwise the user is taken back to
        // the login layout, state 4.
        if (m_pSocket->GetStatus(SOCK_STATUS_EXITING)) {
            OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
            OnQuarvCommand(MM_END, 0);
        } else {
            // This status lasts only through the close, as CloseConnection sets it to 0 at its
            // end.
            m_pSocket->SetStatus(SOCK_STATUS_ENDED);
            OnQuarvCommand(MM_CONNECTION, MM_CLOSE);
            OnQuarvCommand(MM_SHOW, 4);
            PostTo(GetViewDisk(), MM_LOGOUT, MM_CLOSE);
        }
    }
    return 0;
}

unsigned long CLumbrelMain::OnProcLogin(CQuarvParse* reply) {
    if (!reply) return 0;
    if (reply->Check("status", L"ok")) {
        // Copy brings the reply's fields into g_LoginInfo, so the password is saved and put back:
        // a login after a reconnect sends this record again.
        CString password = g_LoginInfo.GetPW();
        g_LoginInfo.Copy(reply);
        g_LoginInfo.SetString("pw", password);
        g_LoginInfo.Build();
        // The limits are set on the class, not on the main socket alone; FALSE selects download
        // and TRUE upload.
        CQuarvSocket::SetTraffic(g_LoginInfo.GetTrafficDownload(), FALSE);
        CQuarvSocket::SetTraffic(g_LoginInfo.GetTrafficUpload(), TRUE);
        m_pSocket->SetStatus(SOCK_STATUS_LOGIN);
        OnQuarvCommand(MM_SHOW, 2);
        // The domain record is requested right after the login because the refresh requests of
        // MM_USER and MM_DOMAIN read g_domainInfo.
        m_pRequest->Reset();
        m_pRequest->SetCommand("domain");
        m_pRequest->SetSubCommand("init");
        m_pRequest->SetString("domain", g_LoginInfo.GetDomain());
        m_pRequest->Build();
        OnSocketSend(m_pRequest);
        HandToExplorer(reply);
        WriteLog(kLogLevel, L"[M] %d %d %d.", m_nAppType, 1, GetAppType());
        StartBackupProcess();
    } else if (reply->IsSubCommand("list")) {
        m_pDataFile->OnProcList(reply);
    } else {
        // Neither "ok" nor a list: the user sees the reply's text, and OnLogout ends the
        // connection.
        ReportUserText(this, GetLangText(reply->GetInt("num")));
        OnQuarvCommand(MM_LOGOUT, 0);
    }
    return 0;
}

unsigned long CLumbrelMain::OnProcLogout(CQuarvParse* reply) {
    if (!reply || !reply->Check("status", L"ok")) return 0;
    // The login record is cleared even during an exit, while the status and the layout are then
    // left alone.
    g_LoginInfo.Reset();
    if (m_pSocket->GetStatus(SOCK_STATUS_EXITING)) return 0;
    m_pSocket->SetStatus(m_pSocket->IsLogin() ? SOCK_STATUS_LOGOUT : SOCK_STATUS_CONNECTED);
    OnQuarvCommand(MM_SHOW, 4);
    PostTo(GetViewDisk(), MM_LOGGEDOUT, 0);
    return 0;
}

// A null reply comes from MM_USER with argument 0 and opens the sign-up form; any other reply
// carries the result of a sign-up.
unsigned long CLumbrelMain::OnProcUser(CQuarvParse* reply) {
    CWnd* insert = GetViewUserInsert();
    if (!reply) {
        SetActiveForm(insert);
        return 0;
    }
    // The view gets the reply before the status is tested, so errors reach it too. On an error it
    // also stays open instead of giving way to the login view.
    SendTo(insert, MM_USER, Arg(reply));
    if (reply->Check("status", L"error")) return 0;
    if (insert && insert->GetSafeHwnd()) insert->ShowWindow(SW_HIDE);
    CWnd* login = GetViewLogin();
    if (login && login->GetSafeHwnd()) login->ShowWindow(SW_SHOW);
    return 0;
}

unsigned long CLumbrelMain::OnProcDomain(CQuarvParse* reply) {
    if (!reply) return 0;
    // The "option" tests win over the sub-command: an "init" reply with option "dept" goes to the
    // active form and leaves g_domainInfo unchanged.
    if (reply->Check("option", L"dept") || reply->Check("option", L"duty") || reply->Check("option", L"pw") ||
        reply->IsSubCommand("update") || reply->IsSubCommand("view")) {
        HandToActiveForm(reply);
    } else if (reply->IsSubCommand("check")) {
        // Dropped when the sign-up view is no longer visible.
        if (IsVisible(GetViewUserInsert())) SendTo(GetViewUserInsert(), MM_DOMAIN, Arg(reply));
    } else if (reply->IsSubCommand("init")) {
        g_domainInfo.Copy(reply);
    }
    return 0;
}

// The record itself is sent, so the transfer window has to finish with it during the call;
// OnProcUpload posts a copy instead.
long CLumbrelMain::OnProcDownload(CQuarvParse* reply) {
    if (IsEmpty(reply)) return 0;
    SendTo(GetTransferDlg(), MM_DOWNLOAD, Arg(reply));
    return 0;
}

long CLumbrelMain::OnProcUpload(CQuarvParse* reply) {
    if (IsEmpty(reply)) return 0;
    // The upload worker reports "end", "error" and "cancel" itself.
    if (reply->Check("status", L"ok") || reply->Check("status", L"next") || reply->Check("status", L"exist"))
        PostReplyCopy(GetTransferDlg(), MM_UPLOAD, reply);
    return 0;
}

long CLumbrelMain::OnProcFile(CQuarvParse* reply) {
    if (!reply) return 0;
    // Only "transfer" replies are posted as copies; the explorer view handles the others before
    // this returns.
    if (reply->IsSubCommand("transfer")) PostReplyCopy(GetTransferDlg(), MM_TRANSFER, reply);
    else HandToExplorer(reply);
    return 0;
}
