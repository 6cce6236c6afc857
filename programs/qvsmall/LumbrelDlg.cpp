// Winsock 2 before windows.h: the hand-over carries its protocol record.
#include <winsock2.h>
#include "programs/qvsmall/LumbrelDlg.h"
#include "programs/qvsmall/SmallApp.h"
#include "control/main/SocketEvents.h"
#include "control/main/UserNotice.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/TransferDlgRes.h"
#include "common/Log.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/QuarvFile.h"
#include "common/TextUtil.h"
#include <memory>

namespace {
const int kDefaultTraffic = 200;
// Logged in or running the queue, and not failing or reconnecting.
const DWORD kLoggedInBits = 0x62;
const DWORD kTroubleBits = SOCK_STATUS_CONNECT_FAILED | SOCK_STATUS_RECONNECTING;
}

IMPLEMENT_DYNAMIC(CLumbrelDlg, CTransferDlg)

BEGIN_MESSAGE_MAP(CLumbrelDlg, CTransferDlg)
    ON_MESSAGE(WM_QUARV_PIPE, OnPipeReceive)
END_MESSAGE_MAP()

CLumbrelDlg::CLumbrelDlg(int starterType, int mode, bool uploadList, const CString& uploadListPath)
    : CTransferDlg(nullptr), m_socket(new CQuarvSocket(this)), m_nStarterType(starterType), m_nMode(mode),
      m_bUploadList(uploadList), m_strUploadList(uploadListPath) {
    m_socket->SetStatus(0);
    // The transfer window works on this window's own connection and reports to this window.
    m_pSocket = m_socket.get();
    // The address of the pointer is registered, not the socket, so code that replaces m_socket has
    // to renew m_pSocket with it, as TakeSocket and OnConnection do.
    SetTransferSocket(&m_pSocket);
    SetMainControl(this);
    SetTransferDlg(this);
    m_login.Reset();
}

CLumbrelDlg::~CLumbrelDlg() {
    // The pipe stops first, before the socket that its records may replace goes away. The two
    // registrations are cleared only if they still name this window, since another may have
    // registered in the meantime.
    m_pipe.Stop();
    if (GetMainControl() == this) SetMainControl(nullptr);
    if (GetTransferDlg() == this) SetTransferDlg(nullptr);
    if (m_socket) {
        m_socket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END);
        m_socket->Close();
    }
}

void CLumbrelDlg::DoDataExchange(CDataExchange* dx) { CTransferDlg::DoDataExchange(dx); }

BOOL CLumbrelDlg::OnInitDialog() {
    CTransferDlg::OnInitDialog();
    WriteLog(LOG_LEVEL, L"[M] Start small transfer window%s%d.%d.",
             L".........................................................", m_nStarterType, m_nMode);
    // The pipe has to be started before GetStarter, which looks the starter up through it. Without
    // a starter the range is 0.
    m_pipe.Start(this, CLASS_LUMBREL_SMALL, PEER_SMALL, SMALL_MODE_SMALL);
    // An embedded starter (range 4 or 16) makes the sockets use the embedded server's address.
    CQuarvBase* starter = GetStarter();
    CQuarvSocket::SetLumbrelParent(starter ? starter->GetRange() : 0);
    EnableStart(false);
    if (m_bUploadList) ReadUploadList();
    // The program's one window, shown at once (the transfer window starts hidden elsewhere).
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CLumbrelDlg::EnableStart(bool enable) {
    if (m_btnStart.GetSafeHwnd()) m_btnStart.EnableWindow(enable ? TRUE : FALSE);
}

// Null when there is no starter type, when the lookup gives back this window's own pipe, and when
// the peer has no owner window, so callers test the result before they send.
CQuarvBase* CLumbrelDlg::GetStarter() {
    if (!m_nStarterType) return nullptr;
    CQuarvBase* starter = m_pipe.GetOuter(m_nStarterType);
    return starter == &m_pipe || (starter && !starter->GetOwnerWindow()) ? nullptr : starter;
}

// ---- Records from the pipe -------------------------------------------------------------------

LRESULT CLumbrelDlg::OnPipeReceive(WPARAM code, LPARAM argument) {
    // Nothing thrown while a record is handled may leave the message handler; the record is then
    // given up where it failed, and the steps already done stay.
    try {
        // Rows arrive one by one as "file" records and an "end" record closes the batch. "pipe"
        // records bring either the user's login data or a connection, and "message" records a
        // status line that is passed on to the starter.
        auto* record = reinterpret_cast<CQuarvParse*>(argument);
        if (code != MM_RECEIVE || !record) return 0;
        if (record->IsCommand("file")) {
            if (record->Check("status", L"end")) {
                // The end of a batch of rows; with an upload list the user came from the list.
                if (!m_bUploadList) {
                    std::unique_ptr<CQuarvParse> info(record->GetInfo());
                    if (info) TakeUser(info.get());
                }
                EnableStart(true);
                ShowQueued();
            } else {
                AddItem(record, 0);
            }
        } else if (record->IsCommand("pipe") && record->IsSubCommand("make") && record->Check("status", L"next")) {
            if (record->Check("option", L"user")) {
                std::unique_ptr<CQuarvParse> info(record->GetInfo());
                if (info) {
                    TakeUser(info.get());
                    WriteLog(LOG_LEVEL, L"[M] User Information %s@%s.", m_login.GetString("id").GetString(),
                             m_login.GetString("domain").GetString());
                    EnableStart(true);
                }
            } else if (record->Check("option", L"join")) {
                TakeSocket(record);
            }
        } else if (record->IsCommand("message") && record->IsSubCommand("list") && record->Check("status", L"next")) {
            // The text pointer lives only until this call returns. That is enough because
            // OnQuarvCommand runs at once and copies the text; a posted message would arrive with
            // a dangling pointer.
            OnQuarvCommand(MM_STATUSTEXT, reinterpret_cast<LPARAM>(record->GetString("message").GetString()));
        }
    } catch (...) {
    }
    return 0;
}

// The batch waits for Start: its count and size are shown before the run shows its own.
void CLumbrelDlg::ShowQueued() {
    const CQuarvFile& totals = GetTotals();
    CString count;
    // With m_nIndex 0 and m_nCount 12 the label reads "[0/12]".
    count.Format(L"[%d/%d]", totals.m_nIndex, totals.m_nCount);
    const CString bytes = GetSizeText(totals.GetDone(), SIZE_KILO) + L"/" + GetSizeText(totals.m_nSize, SIZE_KILO);
    for (auto& label : {std::make_pair(&m_lblCount, count), std::make_pair(&m_lblBytes, bytes)}) {
        if (!label.first->GetSafeHwnd()) continue;
        label.first->SetWindowText(label.second);
        // The labels are see-through: the window under them is drawn again with them.
        CRect rect;
        label.first->GetWindowRect(&rect);
        ScreenToClient(&rect);
        InvalidateRect(&rect, TRUE);
    }
}

// The user's login request from the starter, with the traffic limits it carries.
void CLumbrelDlg::TakeUser(CQuarvParse* record) {
    // OnOK takes a login record of length below 1 as no user yet, and OnConnectReply sends the
    // domain, id and pw stored here.
    m_login.Copy(record);
    m_login.SetInt("flag", 2);
    m_login.Build();
    // A limit of 0 falls back to the default: trafficdownload 0 and trafficupload 500 set 200 for
    // downloads (FALSE) and 500 for uploads (TRUE).
    int download = m_login.GetInt("trafficdownload");
    int upload = m_login.GetInt("trafficupload");
    CQuarvSocket::SetTraffic(download ? download : kDefaultTraffic, FALSE);
    CQuarvSocket::SetTraffic(upload ? upload : kDefaultTraffic, TRUE);
}

// A connection handed over by a peer: only a peer this window knows, with one whole protocol
// record, is taken; anything else could make the window work on a socket nobody vouched for.
void CLumbrelDlg::TakeSocket(CQuarvParse* record) {
    // The peer may name the connection this window already uses. Going on would close that very
    // connection, so only its status is logged.
    if (m_pSocket && m_pSocket->GetHandle() &&
        record->GetInt64("id") == static_cast<__int64>(m_pSocket->GetHandle())) {
        WriteLog(LOG_LEVEL, L"Small Socket Status 0x%08x", m_pSocket->GetStatus());
        return;
    }
    const int code = record->GetInt("code");
    // An absent, zero or negative code gives no sender. The sender must also be a peer other than
    // this pipe and have an owner window, because it is asked for its status at the end.
    CQuarvBase* sender = record->IsKey("code") && code > 0 ? m_pipe.GetOuter(code) : nullptr;
    if (!sender || sender == &m_pipe || !sender->GetOwnerWindow()) {
        WriteLog(LOG_LEVEL, L"[E] A socket hand-over from an unknown peer (code %d) is ignored.", code);
        return;
    }
    WSAPROTOCOL_INFOW info{};
    static_assert(sizeof(info) == 628, "one protocol-information structure");
    // One byte more than the 628 of the structure: data of 629 bytes or more then cannot come out
    // as exactly 628 and is refused, instead of being cut to a fitting length.
    BYTE bytes[sizeof(info) + 1] = {};
    const int length = record->GetBytes("data", bytes, static_cast<int>(sizeof(bytes)));
    if (length != static_cast<int>(sizeof(info))) {
        WriteLog(LOG_LEVEL, L"[E] A socket hand-over of %d bytes is ignored: not one protocol record.", length);
        return;
    }
    memcpy(&info, bytes, sizeof(info));
    std::unique_ptr<CQuarvSocket> socket(CQuarvSocket::Duplicate(&info, this));
    if (!socket) {
        WriteLog(LOG_LEVEL, L"[E] The handed-over socket could not be rebuilt.");
        return;
    }
    // The old connection goes only now that the new one exists, so each return above leaves it
    // untouched.
    if (m_socket) {
        m_socket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END);
        m_socket->Close();
    }
    m_socket = std::move(socket);
    m_pSocket = m_socket.get();
    m_send.Reset();
    m_send.SetCommand("noop");
    m_send.SetString("message", L"Small CLumbrelDlg::OnQuarvCommand");
    m_send.Build();
    SendRecord(&m_send);
    // The sender's own status becomes that of the new socket. OnOK reads it: with a logged-in
    // status Start runs the queue at once, without a new connection and login.
    m_pSocket->SetStatus(static_cast<DWORD>(sender->SendPeer(WM_QUARV_COMMAND, MM_STATUS, 0)));
}

// ---- Commands --------------------------------------------------------------------------------

LRESULT CLumbrelDlg::OnQuarvCommand(WPARAM code, LPARAM argument) {
    try {
        switch (code) {
        // Handled here whatever the argument, so MM_END does not reach CTransferDlg through this
        // method; CloseRequest calls the base directly for that. Only the argument MM_END is
        // passed on to the starter.
        case MM_END:
            if (argument == MM_END) {
                if (CQuarvBase* starter = GetStarter()) starter->SendPeer(WM_QUARV_COMMAND, MM_END, MM_END);
            }
            return 0;
        case MM_CONNECTION: OnConnection(argument); return 0;
        case MM_SHOW:
            if (m_nMode != SMALL_MODE_SMALL) return 0;
            if (IsIconic() || !IsWindowVisible()) {
                // Minimised, or sent to the tray by its button.
                ShowWindow(SW_RESTORE);
                ShowWindow(SW_SHOW);
                TrayHide();
            } else {
                FlashWindow(TRUE);
            }
            return 0;
        case MM_REFRESH:
            if (CQuarvBase* starter = GetStarter()) starter->SendPeer(WM_QUARV_COMMAND, MM_REFRESH, argument);
            return 0;
        case MM_STATUSTEXT:
            if (argument) RelayStatusText(CString(reinterpret_cast<const wchar_t*>(argument)));
            return 0;
        default: break;
        }
    } catch (...) {
        return 0;
    }
    return CTransferDlg::OnQuarvCommand(code, argument);
}

void CLumbrelDlg::OnConnection(LPARAM argument) {
    switch (argument) {
    case MM_START:
        if (!m_socket) {
            m_socket.reset(new CQuarvSocket(this));
            m_pSocket = m_socket.get();
        }
        if (!m_pSocket->IsConnection() || !m_pSocket->GetHandle()) {
            // Reached only without an open connection. Failures come back as negative error
            // numbers, so a result of -10061 reaches OnConnectFailed as 10061.
            int result = m_pSocket->Create();
            if (result >= 0) result = m_pSocket->Connect();
            // A connect that fails at once brings no FD_CONNECT: it is reported here.
            if (result < 0) OnConnectFailed(-result);
        }
        break;
    case MM_CLOSE:
        if (!m_pSocket) break;
        m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_END);
        m_pSocket->Close();
        // The object stays, closed and with status 0, so that MM_START can create its socket
        // again.
        m_pSocket->SetStatus(0);
        break;
    // Only tells the server; the socket is closed by a later MM_CLOSE, from the caller or on the
    // server's "end" reply.
    case MM_END:
        m_send.Reset();
        m_send.SetCommand("connect");
        m_send.SetString("status", L"end");
        m_send.Build();
        SendRecord(&m_send);
        break;
    default: break;
    }
}

void CLumbrelDlg::RelayStatusText(const CString& text) {
    CQuarvBase* starter = GetStarter();
    if (!starter || !starter->PipeOpen()) return;
    CQuarvParse record;
    record.SetCommand("message");
    record.SetSubCommand("list");
    record.SetString("status", L"next");
    record.SetString("message", text);
    // "end" is sent only after "next" went through, but PipeClose follows in both cases, since the
    // pipe has been opened.
    if (starter->PipeWrite(&record)) {
        record.Reset();
        record.SetCommand("message");
        record.SetSubCommand("list");
        record.SetString("status", L"end");
        starter->PipeWrite(&record);
    }
    starter->PipeClose();
}

// ---- Server replies --------------------------------------------------------------------------

LRESULT CLumbrelDlg::OnSocketEvent(WPARAM wParam, LPARAM lParam) {
    HandleSocketEvent(m_pSocket, wParam, lParam, [this](int event, int error) {
        switch (event) {
        case FD_READ: {
            int result = m_pSocket->Receive(&m_command);
            if (result > 0) OnServerReply(&m_command);
            break;
        }
        case FD_CONNECT:
            if (error) {
                m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_CONNECTION, MM_ERROR);
                OnConnectFailed(error);
            } else {
                if (m_pSocket->GetStatus() == 0) m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
                m_pSocket->RemoveStatus(SOCK_STATUS_RECONNECTING);
            }
            break;
        case FD_CLOSE: {
            // Handling the last lines can close or replace the connection, for example on a
            // connect "end" reply. The pointers are therefore compared before the old one is used,
            // and MM_CLOSE runs only if the same socket still has a handle.
            CQuarvSocket* socket = m_pSocket;
            ReadRemainingLines(m_pSocket, &m_command, [this] { OnServerReply(&m_command); });
            if (socket == m_pSocket && socket->GetHandle()) {
                WriteLog(LOG_LEVEL, L"[M] The server closed the connection, error %d.", error);
                OnConnection(MM_CLOSE);
            }
            break;
        }
        default: break;
        }
    });
    return CTransferDlg::OnSocketEvent(wParam, lParam);
}

// Without a reconnect thread of its own the window would wait for nothing: the user is told and
// Start may try again.
void CLumbrelDlg::OnConnectFailed(int error) {
    WriteLog(USER_TEXT_LEVEL, L"[%04d] %s", 526, GetErrorText(static_cast<DWORD>(error)).GetString());
    OnConnection(MM_CLOSE);
    m_btnStart.SetWindowText(GetLangText(5131));
    EnableStart(true);
    ShowUserText(this, ConnectFailureText(error));
}

void CLumbrelDlg::OnServerReply(CQuarvParse* reply) {
    if (reply->IsCommand("connect")) {
        OnConnectReply(reply);
    } else if (reply->IsCommand("login")) {
        OnLoginReply(reply);
    } else if (reply->IsCommand("download")) {
        CTransferDlg::OnQuarvCommand(MM_DOWNLOAD, reinterpret_cast<LPARAM>(reply));
    } else if (reply->IsCommand("upload")) {
        // The upload worker reports "end", "error" and "cancel" itself.
        if (reply->Check("status", L"ok") || reply->Check("status", L"next") || reply->Check("status", L"exist")) {
            // A posted message outlives this reply, so it gets a copy of its own. The clone
            // belongs to the message once PostMessage succeeds, and the receiver has to free it;
            // if posting fails, the unique_ptr frees it.
            std::unique_ptr<CQuarvParse> copy(reply->Clone());
            if (PostMessage(WM_QUARV_COMMAND, MM_UPLOAD, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
        }
    } else if (reply->IsCommand("file")) {
        if (reply->IsSubCommand("copy")) {
            CTransferDlg::OnQuarvCommand(MM_COPY, reinterpret_cast<LPARAM>(reply));
        } else if (reply->IsSubCommand("move")) {
            CTransferDlg::OnQuarvCommand(MM_MOVE, reinterpret_cast<LPARAM>(reply));
        } else if (reply->IsSubCommand("transfer")) {
            std::unique_ptr<CQuarvParse> copy(reply->Clone());
            if (PostMessage(WM_QUARV_COMMAND, MM_TRANSFER, reinterpret_cast<LPARAM>(copy.get()))) copy.release();
        }
    }
}

void CLumbrelDlg::OnConnectReply(CQuarvParse* reply) {
    if (reply->Check("status", L"ok")) {
        m_pSocket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START);
        m_send.Reset();
        m_send.SetCommand("login");
        m_send.SetString("status", L"next");
        m_send.CopyKey(&m_login, "domain");
        m_send.CopyKey(&m_login, "id");
        // Stored scrambled with the id already: taken as it is.
        m_send.CopyKey(&m_login, "pw");
        m_send.SetInt("flag", 2);
        m_send.Build();
        OnQuarvCommand(MM_SEND, reinterpret_cast<LPARAM>(&m_send));
        m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
    } else if (reply->Check("status", L"end")) {
        // Read before MM_CLOSE, which sets the status to 0. An end this window asked for itself
        // leaves it at 0; any other is marked SOCK_STATUS_ENDED.
        const bool exiting = m_pSocket->GetStatus(SOCK_STATUS_EXITING) != 0;
        OnConnection(MM_CLOSE);
        if (!exiting) m_pSocket->SetStatus(SOCK_STATUS_ENDED);
    } else {
        WriteLog(LOG_LEVEL, L"접속 오류");
    }
}

void CLumbrelDlg::OnLoginReply(CQuarvParse* reply) {
    if (!reply->Check("status", L"ok")) {
        // A reply with subcommand "list" that is not "ok" does not count as a refusal, and the
        // connection stays.
        if (reply->IsSubCommand("list")) return;
        // The user cannot be changed here: the connection goes, Start may try again.
        WriteLog(LOG_LEVEL, L"[E] The server refused the login: %d.", reply->GetInt("num"));
        // The "end" record has to go out while the socket is still open, hence MM_END before
        // MM_CLOSE.
        OnConnection(MM_END);
        OnConnection(MM_CLOSE);
        m_btnStart.SetWindowText(GetLangText(5131));
        EnableStart(true);
        ShowUserText(this, GetLangText(reply->GetInt("num")));
        return;
    }
    // The last step of a Start press without a login: OnOK connects, the server's connect "ok"
    // brings the login request, and its login "ok" sets the status and begins the queue here.
    m_pSocket->SetStatus(SOCK_STATUS_LOGIN);
    UpdateButtons(0);
    TransferControl(MM_BEGIN, nullptr);
}

// ---- Start and close -------------------------------------------------------------------------

void CLumbrelDlg::OnOK() {
    if (m_login.GetLength() < 1) {
        frame::ShowMessageBox(GetSafeHwnd(), GetLangText(1103), GetLangText(5130), MB_OK);
        return;
    }
    const DWORD status = m_pSocket ? m_pSocket->GetStatus() : 0;
    // With kLoggedInBits 0x62 a status of 0x40 passes the first test (0x40 & 0x62 = 0x40) and 0x01
    // does not; a trouble bit overrules it. Without a socket the status is 0, so the test stops
    // before m_pSocket is used.
    if ((status & kLoggedInBits) && !(status & kTroubleBits) && m_pSocket->GetHandle()) {
        CTransferDlg::OnOK();
        return;
    }
    m_btnStart.SetWindowText(GetLangText(5132));
    // Start stays disabled while the connection is made, so a second press cannot begin another;
    // OnConnectFailed or a refused login enables it again.
    EnableStart(false);
    OnQuarvCommand(MM_CONNECTION, MM_START);
    if (m_pSocket) m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);
}

void CLumbrelDlg::OnCancel() { CloseRequest(); }

void CLumbrelDlg::CloseRequest() {
    if (m_bClosed) return;
    const DWORD status = m_pSocket ? m_pSocket->GetStatus() : 0;
    const bool running = (status & SOCK_STATUS_TRANSFER) && !(status & kTroubleBits);
    if (running) {
        if (frame::ShowMessageBox(GetSafeHwnd(), GetLangText(9938), GetLangText(5130), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    }
    // Set only after the user has agreed, so a refused question leaves the window open to later
    // close requests.
    m_bClosed = true;
    // The running row stops, the queue ends quietly, the window empties.
    CTransferDlg::OnQuarvCommand(MM_END, 0);
    NextItem(-1);
    CTransferDlg::OnCancel();
    SendLogout();
    EndDialog(IDCANCEL);
}

void CLumbrelDlg::SendLogout() {
    if (!m_pSocket) return;
    if (m_pSocket->GetHandle() && m_pSocket->IsConnection()) {
        // Set before the records go out, so that a connect "end" reply read before the close is
        // taken by OnConnectReply as the wanted end and not marked SOCK_STATUS_ENDED.
        m_pSocket->AddStatus(SOCK_STATUS_EXITING);
        m_send.Reset();
        m_send.SetCommand("logout");
        m_send.CopyKey(&m_login, "id");
        m_send.CopyKey(&m_login, "domain");
        m_send.SetString("option", L"no");
        m_send.Build();
        SendRecord(&m_send);
        OnConnection(MM_END);
    }
    OnConnection(MM_CLOSE);
}
