/*
 * Logs in to a server over a socket of its own and routes each reply by its command. Socket events
 * reach a message-only window as WM_QUARV_SOCKET; OnSocket takes the whole records out, keeps
 * their text in lines and hands them to Dispatch. The login runs through both ends: Connect builds
 * the request and pumps messages, the server's "connect" makes Dispatch send it, and the "login"
 * reply sets one of the two flags Connect waits on. Nothing arrives unless the owning thread keeps
 * pumping messages.
 */
#include "tests/control/ServerRelay.h"
#include "control/explorer/CopyMove.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"

namespace qvxw {

BEGIN_MESSAGE_MAP(CServerRelay, CWnd)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocket)
END_MESSAGE_MAP()

CServerRelay::CServerRelay() {
    CreateEx(0, nullptr, L"server relay", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
    m_pSocket = new CQuarvSocket(this);
    SetMainSocket(&m_pSocket);
}

CServerRelay::~CServerRelay() {
    // Another socket may have been registered meanwhile; its registration is then left alone.
    if (GetMainSocket() == m_pSocket) SetMainSocket(nullptr);
    m_pSocket->Close();
    delete m_pSocket;
    DestroyWindow();
}

bool CServerRelay::Connect(const wchar_t* domain, const wchar_t* id, const wchar_t* password, DWORD timeoutMs) {
    m_login.Reset();
    m_login.SetCommand("login");
    m_login.SetString("id", id);
    m_login.SetScrambled("pw", password, id);
    m_login.SetString("domain", domain);
    m_login.SetFlag(2);  // as the transfer program logs in: no lists follow the reply
    m_login.Build();
    if (m_pSocket->Create() < 0 || m_pSocket->Connect() < 0) return false;
    DWORD start = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // now of 0x10 give 32 ms. The 10 ms wait below lets the timeout be noticed even when no
    // message comes.
    while (!m_loggedIn && !m_loginFailed && GetTickCount() - start < timeoutMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return m_loggedIn;
}

bool CServerRelay::Send(CQuarvParse* record) {
    if (!record) return false;
    // A record already built goes out as it stands.
    if (record->GetLength() < 1) record->Build();
    return m_pSocket->Send(record) > 0;
}

LRESULT CServerRelay::OnSocket(WPARAM, LPARAM lParam) {
    const WORD event = WSAGETSELECTEVENT(lParam), error = WSAGETSELECTERROR(lParam);
    if (event == FD_CONNECT) {
        if (error) m_loginFailed = true;
        else m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
        return 0;
    }
    if (event == FD_CLOSE) {
        m_pSocket->SetStatus(SOCK_STATUS_ENDED);
        return 0;
    }
    if (event != FD_READ) return 0;
    // Every whole line there is; a part waits for the next FD_READ.
    for (;;) {
        CQuarvParse reply;
        if (m_pSocket->Receive(&reply) <= 0) break;
        lines.push_back(reply.GetText());
        Dispatch(reply);
    }
    return 0;
}

void CServerRelay::Dispatch(CQuarvParse& reply) {
    if (reply.IsCommand("connect")) {
        if (!m_loggedIn) Send(&m_login);
        return;
    }
    if (reply.IsCommand("login")) {
        if (reply.Check("status", L"ok")) {
            m_loggedIn = true;
            m_pSocket->SetStatus(SOCK_STATUS_LOGIN);
        } else {
            m_loginFailed = true;
        }
        return;
    }
    // "connect" and "login" have returned above, so hold never sees them, though lines has them.
    if (hold && hold(reply)) return;
    CWnd* transfer = GetTransferDlg();
    if (reply.IsCommand("download")) {
        // SendMessage returns after the window has handled the reply, so OnSocket's local record
        // can be lent by address. The posted messages below outlive that record and need a clone.
        if (transfer) transfer->SendMessage(WM_QUARV_COMMAND, MM_DOWNLOAD, reinterpret_cast<LPARAM>(&reply));
    } else if (reply.IsCommand("upload")) {
        if (transfer && (reply.Check("status", L"ok") || reply.Check("status", L"next") || reply.Check("status", L"exist")))
            transfer->PostMessage(WM_QUARV_COMMAND, MM_UPLOAD, reinterpret_cast<LPARAM>(reply.Clone()));
    } else if (reply.IsCommand("file") && reply.IsSubCommand("transfer")) {
        if (transfer) transfer->PostMessage(WM_QUARV_COMMAND, MM_TRANSFER, reinterpret_cast<LPARAM>(reply.Clone()));
    } else if (reply.IsCommand("file") && (reply.IsSubCommand("copy") || reply.IsSubCommand("move"))) {
        if (CWnd* receiver = GetCopyMoveReceiver())
            receiver->SendMessage(WM_QUARV_COMMAND, reply.IsSubCommand("move") ? MM_MOVE : MM_COPY,
                                  reinterpret_cast<LPARAM>(&reply));
    }
}

}
