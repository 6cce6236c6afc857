// The login view: the login button, the question to the update server and the login request.
#include "control/main/ViewLogin.h"
#include "control/main/LoginInfo.h"
#include "control/main/ServerAddress.h"
#include "control/main/SocketEvents.h"
#include "control/main/UserNotice.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"

namespace {
const UINT kLogLevel = 0x4200;
// OnDestroy stops this timer by the literal 1, so both have to change together.
const UINT_PTR kUpdateTimer = 1;
// Login requests kept after their post: far more than can wait in the queue at once.
const size_t kKeptRequests = 8;

// Waits until the main control has handled the command. A result of 0 can also mean that there is
// no main window.
LRESULT SendToMain(WPARAM code, LPARAM argument) {
    CWnd* main = GetMainControl();
    return main && main->GetSafeHwnd() ? main->SendMessage(WM_QUARV_COMMAND, code, argument) : 0;
}
}

// Reached from the button and, through MM_PEER_EXEC, from the automatic login. The window position
// is saved before the checks, so even a refused login stores it.
void CViewLogin::OnLogin() {
    CWnd* host = GetHostWnd();
    if (host && host->GetSafeHwnd()) {
        CRect rect;
        host->GetWindowRect(&rect);
        CQuarvSettings settings;
        settings.SetLoginWindowPos(rect);
    }
    if (!UpdateData(TRUE)) return;
    // One message at a time, in the order domain, id, password: with only the domain filled in,
    // 9902 is shown and the missing password waits for the next try.
    int missing = m_strDomain.IsEmpty() ? 9901 : m_strUserID.IsEmpty() ? 9902 : m_strPassword.IsEmpty() ? 9903 : 0;
    if (missing) {
        ReportUserText(this, missing);
        return;
    }
    OnQuarvCommand(MM_BEGIN, 0);
}

// FallBack and OnUpdateReply call this directly, besides the window messages. The catch keeps
// exceptions from passing into the window procedure; such a command simply ends with 0.
LRESULT CViewLogin::OnQuarvCommand(WPARAM code, LPARAM) {
    try {
        switch (code) {
        case MM_BEGIN: return OnBegin();
        case MM_LOGIN: OnLoginRequest(); return 0;
        case MM_LANGUAGE: Relabel(); return 0;
        case MM_PEER_EXEC: OnLogin(); return 0;
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

// Starts an attempt from a clean state: the main connection is told to close and an earlier
// question's socket is dropped. The connect is asynchronous, so the outcome comes later through
// OnSocketEvent or OnTimer.
LRESULT CViewLogin::OnBegin() {
    SendToMain(MM_CONNECTION, MM_CLOSE);
    CloseUpdateSocket();
    m_pSocket = new CQuarvSocket(this);
    int result = m_pSocket->Create();
    if (result >= 0) result = m_pSocket->ConnectUpdate();
    // Must be set before FallBack, which does nothing outside an attempt. A negative result
    // carries the error code, so -10061 is passed on as 10061; a positive one is passed as 0.
    m_bAttempt = true;
    if (result != 0) {
        FallBack(result < 0 ? -result : 0);
        return result;
    }
    SetTimer(kUpdateTimer, m_nUpdateTimeout);
    return result;
}

// Marks the question as settled, after which FallBack has no effect. Calling it twice does no
// harm, as happens when OnUpdateReply is followed by OnLoginRequest.
void CViewLogin::EndAttempt() {
    m_bAttempt = false;
    KillTimer(kUpdateTimer);
}

void CViewLogin::CloseUpdateSocket() {
    if (!m_pSocket) return;
    m_pSocket->Close();
    delete m_pSocket;
    m_pSocket = nullptr;
}

// Time-out, socket error and close all lead here, and only the first of them acts, since the flag
// is cleared at once. With a stored server the login goes on silently; without one the user sees
// the text for the error.
void CViewLogin::FallBack(int error) {
    if (!m_bAttempt) return;
    EndAttempt();
    CloseUpdateSocket();
    if (!CQuarvSettings::ReadServer().IsEmpty()) {
        WriteLog(kLogLevel, L"[M] The update server gave no address; the stored server is used.");
        OnQuarvCommand(MM_LOGIN, 0);
        return;
    }
    ReportUserText(this, ConnectFailureText(error));
}

void CViewLogin::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer) return;
    // A window timer repeats until it is killed.
    KillTimer(kUpdateTimer);
    FallBack(WSAETIMEDOUT);
}

// Common end of both paths, with a fresh address or the stored one. The strings are those OnLogin
// read from the boxes.
void CViewLogin::OnLoginRequest() {
    EndAttempt();
    std::unique_ptr<CQuarvParse> request(new CQuarvParse);
    request->SetCommand("login");
    request->SetString("id", m_strUserID);
    request->SetString("domain", m_strDomain);
    request->SetScrambled("pw", m_strPassword, m_strUserID);
    request->SetFlag(0x1);

    const bool saveID = m_RememberID.isChecked();
    const bool savePassword = m_RememberPassword.isChecked();
    CQuarvSettings settings;
    // An unchecked box saves an empty string, which also wipes a value remembered earlier.
    settings.SetSaveUserID(saveID ? m_strUserID : CString());
    settings.SetSaveUserPW(savePassword ? m_strPassword : CString());
    settings.SetSaveDomain(saveID ? m_strDomain : CString());
    settings.SetAutoLogin(m_AutoLogin.isChecked() ? TRUE : FALSE);
    if (!m_strServer.IsEmpty()) settings.SetServer(m_strServer);

    request->Build();
    CWnd* main = GetMainControl();
    if (main && main->GetSafeHwnd())
        main->PostMessage(WM_QUARV_COMMAND, MM_LOGIN, reinterpret_cast<LPARAM>(request.get()));
    // The post carries only a pointer, so the record must outlive this method. Moving the
    // unique_ptr changes the owner, not the record's address. A ninth request frees the first.
    m_loginRequests.push_back(std::move(request));
    while (m_loginRequests.size() > kKeptRequests) m_loginRequests.pop_front();
    // Comes after the request and the settings have been filled from these strings; earlier, it
    // would send empty fields.
    ClearUnremembered();
    UpdateData(FALSE);
}

// A result of 0 from Receive changes nothing: the attempt stays open for the next event or the
// timer.
void CViewLogin::OnUpdateEvent(int event, int error) {
    switch (event) {
    case FD_READ: {
        int result = m_pSocket->Receive(m_pRecord);
        if (result > 0 && m_pRecord->IsCommand("connect")) OnUpdateReply();
        else if (result < 0) FallBack(-result);
        break;
    }
    case FD_CONNECT:
        if (error) {
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_ERROR);
            FallBack(error);
        } else if (m_pSocket->IsReconnect()) {
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_START);
        } else {
            DWORD status = m_pSocket->GetStatus();
            if (status == 0 || status == SOCK_STATUS_CONNECT_FAILED) m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
        }
        break;
    case FD_CLOSE:
        // The answer may still wait unread behind the close; else no address will come.
        ReadRemainingLines(m_pSocket, m_pRecord, [this] {
            if (m_pRecord->IsCommand("connect")) OnUpdateReply();
        });
        // Has no effect when the lines read above brought an address, because OnUpdateReply has
        // ended the attempt.
        FallBack(error);
        break;
    default: break;
    }
}

LRESULT CViewLogin::OnSocketEvent(WPARAM wParam, LPARAM lParam) {
    return HandleSocketEvent(m_pSocket, wParam, lParam, [this](int event, int error) { OnUpdateEvent(event, error); });
}

// The exchange has two steps: "ok" is answered with the question for the domain, then "start" or
// "no" brings the address. Another status is ignored and the timer keeps running.
void CViewLogin::OnUpdateReply() {
    if (m_pRecord->Check("status", L"ok")) {
        CQuarvParse request;
        BuildUpdateQuestion(request, m_strDomain, L"ViewLogin");
        m_pSocket->Send(&request);
        return;
    }
    if (!m_pRecord->Check("status", L"start") && !m_pRecord->Check("status", L"no")) return;
    EndAttempt();
    CString address = m_pRecord->GetString("address");
    // Whatever the reply names is resolved by every later connection: only a plain host name
    // or address is taken.
    if (IsServerAddress(address)) {
        // Stored before MM_LOGIN, so the new address is in the settings when the main control gets
        // the request. A refused address ends the attempt with a message and does not turn to the
        // stored server.
        m_strServer = address;
        CQuarvSettings::WriteServer(address);
        CQuarvSettings::WriteType(L"lumbrel");
        OnQuarvCommand(MM_LOGIN, 0);
    } else {
        if (!address.IsEmpty()) WriteLog(kLogLevel, L"[E] The update server named no usable address.");
        ReportUserText(this, 1864);
    }
    CloseUpdateSocket();
}
