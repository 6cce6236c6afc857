// The sign-up view: the domain search and the view's own connections.
#include "control/main/ViewUserInsert.h"
#include "control/main/ServerAddress.h"
#include "control/main/SocketEvents.h"
#include "control/main/UserNotice.h"
#include "control/main/ViewUserInsertRes.h"
#include "common/CommandCodes.h"
#include "common/Log.h"
#include "common/QuarvDataFile.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"

namespace {
const UINT kLogLevel = 0x4200;
const UINT_PTR kUpdateTimer = 1;

}

// Searching takes one of two ways. A domain that was saved together with a server goes straight to
// the main connection. Another domain first asks the update server, and the search then goes on in
// OnUpdateEvent and OnUpdateReply.
void CViewUserInsert::OnSearchDomain() {
    UpdateData(TRUE);
    if (m_strDomain.IsEmpty()) {
        Report(9901);
        return;
    }
    if (!CQuarvSettings::ReadServer().IsEmpty() && m_strDomain == CQuarvSettings::ReadSaveDomain()) {
        OnQuarvCommand(MM_CONNECTION, MM_START);
        return;
    }
    // The update server names the main server; its answer arrives as socket events, so the
    // window goes on while it is asked.
    CloseUpdateSocket();
    m_pUpdate = new CQuarvSocket(this);
    int result = m_pUpdate->Create();
    // ConnectUpdate is skipped when Create fails, so the code reported is that of the first step
    // that went wrong.
    if (result >= 0) result = m_pUpdate->ConnectUpdate();
    if (result != 0) {
        ReportUserText(this, ConnectFailureText(-result));
        CloseUpdateSocket();
        return;
    }
    // The timer covers the whole exchange, not just the connecting: a successful FD_CONNECT leaves
    // it running, and only CloseUpdateSocket kills it.
    SetTimer(kUpdateTimer, m_nUpdateTimeout);
}

// May be called with or without an open update socket; the timer is stopped in both cases,
// provided the window exists. The pointer becomes null, which OnTimer and the FD_CLOSE branch of
// OnUpdateEvent read as "the exchange is over".
void CViewUserInsert::CloseUpdateSocket() {
    if (m_hWnd) KillTimer(kUpdateTimer);
    if (!m_pUpdate) return;
    m_pUpdate->Close();
    delete m_pUpdate;
    m_pUpdate = nullptr;
}

void CViewUserInsert::OnTimer(UINT_PTR id) {
    // KillTimer does not remove a WM_TIMER that is already queued, so a late tick can arrive after
    // the socket is gone and is dropped here.
    if (id != kUpdateTimer || !m_pUpdate) return;
    CloseUpdateSocket();
    ReportUserText(this, ConnectFailureText(WSAETIMEDOUT));
}

// Returns 0 on every path, also after an exception, so a sender cannot learn from the result
// whether the command worked.
LRESULT CViewUserInsert::OnQuarvCommand(WPARAM code, LPARAM argument) {
    try {
        switch (code) {
        case MM_CONNECTION:
            if (argument == MM_START) StartMainConnection();
            else if (argument == MM_CLOSE) CloseMainConnection();
            return 0;
        case MM_LOGOUT:
            if (argument == MM_BROKEN) {
                // No "end" record is sent here as CloseMainConnection does, because the connection
                // is reported as already broken.
                if (m_pSocket) m_pSocket->Close();
                delete m_pSocket;
                m_pSocket = nullptr;
                Lock(0);
                ReportUserText(this, 1103);
            }
            return 0;
        case MM_LANGUAGE: Relabel(); return 0;
        default: return 0;
        }
    } catch (...) {
        return 0;
    }
}

// Replaces any earlier main socket without a farewell record. After a failed attempt the new
// socket object stays in m_pSocket until the next start, close or broken connection deletes it.
void CViewUserInsert::StartMainConnection() {
    if (m_pSocket) {
        m_pSocket->Close();
        delete m_pSocket;
    }
    m_pSocket = new CQuarvSocket(this);
    m_pSocket->SetStatus(0);
    int result = m_pSocket->Create();
    if (result >= 0) result = m_pSocket->Connect();
    if (result < 0) ReportUserText(this, ConnectFailureText(-result));
}

// Says goodbye with "connect"/"end" before closing. The farewell is built in m_pRecord, so the
// last reply received there is lost.
void CViewUserInsert::CloseMainConnection() {
    if (!m_pSocket) return;
    m_pRecord->Reset();
    m_pRecord->SetCommand("connect");
    m_pRecord->SetString("status", L"end");
    m_pRecord->SetString("option", L"no");
    m_pRecord->Build();
    m_pSocket->Send(m_pRecord);
    m_pSocket->Close();
    delete m_pSocket;
    m_pSocket = nullptr;
}

LRESULT CViewUserInsert::OnSocketEvent(WPARAM wParam, LPARAM lParam) {
    // The update socket's events, else the main socket's.
    if (IsEventOf(m_pUpdate, wParam))
        return HandleSocketEvent(m_pUpdate, wParam, lParam, [this](int event, int error) { OnUpdateEvent(event, error); });
    return HandleSocketEvent(m_pSocket, wParam, lParam, [this](int event, int error) { OnMainEvent(event, error); });
}

void CViewUserInsert::OnMainEvent(int event, int error) {
    switch (event) {
    case FD_READ: {
        // Only a positive result means a reply to handle. Zero does nothing, and a negative result
        // is a negated error code, turned positive again for CheckError.
        int result = m_pSocket->Receive(m_pRecord);
        if (result > 0) OnMainReply();
        else if (result < 0) m_pSocket->CheckError(m_pSocket->GetStatus(), -result);
        break;
    }
    case FD_CONNECT:
        if (error) {
            ReportUserText(this, ConnectFailureText(error));
            m_pSocket->SetStatus(0);
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_ERROR);
        } else {
            DWORD status = m_pSocket->GetStatus();
            // Only an untouched or failed status is raised to connected; a socket that already has
            // another status keeps it.
            if (status == 0 || status == SOCK_STATUS_CONNECT_FAILED) m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
            m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START);
        }
        break;
    default: break;
    }
}

// The server's replies drive the sign-up. The "connect" reply triggers the domain check, an
// accepted check fills m_pConfig and calls Lock(1), and an accepted "user" reply calls Lock(0).
void CViewUserInsert::OnMainReply() {
    CQuarvParse* reply = m_pRecord;
    if (reply->IsCommand("connect")) {
        CQuarvParse request;
        request.SetCommand("domain");
        request.SetSubCommand("check");
        request.SetString("status", L"start");
        request.SetString("domain", m_strDomain);
        request.Build();
        m_pSocket->Send(&request);
    } else if (reply->IsCommand("user")) {
        const bool ok = reply->Check("status", L"ok");
        ReportUserText(this, GetLangText(reply->GetInt("num")));
        if (ok) Lock(0);
    } else if (reply->IsCommand("login") && reply->IsSubCommand("list")) {
        m_pDataFile->OnProcList(reply);
    } else if (reply->IsCommand("domain") && reply->IsSubCommand("check")) {
        const bool ok = reply->Check("status", L"ok");
        // Copied only on "ok", so a refused domain leaves the earlier configuration as it was.
        if (ok) m_pConfig->Copy(reply);
        ReportUserText(this, GetLangText(reply->GetInt("num")));
        Lock(ok ? 1 : 0);
    }
}

void CViewUserInsert::OnUpdateEvent(int event, int error) {
    switch (event) {
    case FD_READ: {
        int result = m_pUpdate->Receive(m_pUpdateRecord);
        if (result > 0) OnUpdateReply();
        else if (result < 0) CloseUpdateSocket();
        break;
    }
    case FD_CONNECT:
        if (error) {
            ReportUserText(this, ConnectFailureText(error));
            CloseUpdateSocket();
        } else {
            m_pUpdate->SetStatus(SOCK_STATUS_CONNECTED);
        }
        break;
    case FD_CLOSE:
        // The answer may still wait unread behind the close.
        ReadRemainingLines(m_pUpdate, m_pUpdateRecord, [this] { OnUpdateReply(); });
        // OnUpdateReply closes the socket once it has its final answer. A socket still present
        // here therefore means the server closed without one, which is reported as WSAECONNRESET
        // when the close itself carried no error.
        if (m_pUpdate) {
            ReportUserText(this, ConnectFailureText(error ? error : WSAECONNRESET));
            CloseUpdateSocket();
        }
        break;
    default: break;
    }
}

// Handles two steps of one exchange. The greeting, status "ok" without the subcommand "update", is
// answered with the question about the domain and the socket stays open. Any later "connect" reply
// ends the exchange, and only "start" or "no" goes on to the address.
void CViewUserInsert::OnUpdateReply() {
    CQuarvParse* reply = m_pUpdateRecord;
    if (!reply->IsCommand("connect")) return;
    if (reply->Check("status", L"ok") && !reply->IsSubCommand("update")) {
        CQuarvParse request;
        BuildUpdateQuestion(request, m_strDomain, nullptr);
        m_pUpdate->Send(&request);
        return;
    }
    const bool answered = reply->Check("status", L"start") || reply->Check("status", L"no");
    CString address = reply->GetString("address");
    // Closing now also stops the timer, so no timeout can be reported once an answer has come.
    CloseUpdateSocket();
    if (!answered) return;
    if (!IsServerAddress(address)) {
        if (!address.IsEmpty()) WriteLog(kLogLevel, L"[E] The update server named no usable address.");
        ReportUserText(this, 1864);
        return;
    }
    // Domain and server are stored as a pair, which lets OnSearchDomain skip the update server
    // next time. They are written before the start because StartMainConnection is handed no
    // address.
    CQuarvSettings::WriteSaveDomain(m_strDomain);
    CQuarvSettings::WriteServer(address);
    OnQuarvCommand(MM_CONNECTION, MM_START);
}
