/*
 * Records what a socket announces to its owner window and drives the socket's reading from those
 * announcements. A connect may set the connected status and start the keep-alive; a read or close
 * event makes one Receive call into the shared record, whose results and finished lines pile up in
 * vectors. Tests pump messages until the vectors hold what they wait for, so the handlers must run
 * on the pumping thread.
 */
#include "tests/common/SocketFixtures.h"
#include <cstdio>

namespace qvsock {

BEGIN_MESSAGE_MAP(CSocketOwner, qvtest::CMessageWindow)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocket)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CSocketOwner::CSocketOwner() : CMessageWindow(L"socket owner") {}

LRESULT CSocketOwner::OnSocket(WPARAM, LPARAM lParam) {
    WORD event = WSAGETSELECTEVENT(lParam);
    WORD error = WSAGETSELECTERROR(lParam);
    events.emplace_back(event, error);
    // The event is recorded even without a socket, so a test can count events alone.
    if (!socket) return 0;
    if (event == FD_CONNECT && error == 0) {
        DWORD status = socket->GetStatus();
        // Other status words are left alone, so a late connect event does not overwrite them.
        if (setConnected && (status == 0 || status == SOCK_STATUS_CONNECT_FAILED)) socket->SetStatus(SOCK_STATUS_CONNECTED);
        if (startKeepAlive) socket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START);
    } else if (event == FD_READ || event == FD_CLOSE) {
        int result = socket->Receive(&m_record);
        reads.push_back(result);
        if (result > 0) lines.emplace_back(m_record.GetText());
        // The status is read after Receive, so CheckError sees what the failed read left.
        if (result < 0 && checkErrors) socket->CheckError(socket->GetStatus(), result);
    }
    return 0;
}

LRESULT CSocketOwner::OnQuarvCommand(WPARAM wParam, LPARAM lParam) {
    commands.emplace_back(wParam, lParam);
    return 0;
}

int CSocketOwner::CountEvents(WORD event) const {
    int n = 0;
    for (const auto& e : events)
        if (e.first == event) ++n;
    return n;
}

bool CSocketOwner::HasRead(int result) const {
    for (int r : reads)
        if (r == result) return true;
    return false;
}

bool CSocketOwner::HasCommand(WPARAM wParam, LPARAM lParam) const {
    for (const auto& c : commands)
        if (c.first == wParam && c.second == lParam) return true;
    return false;
}

bool WaitForHelpers(LONG count, DWORD timeoutMs) {
    return qvtest::PumpUntil([&] { return CQuarvSocket::GetRunningHelpers() == count; }, timeoutMs);
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Hex(DWORD value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string Field(const CQuarvParse& record, const char* key) { return qvtest::Narrow(record.GetString(key)); }

}
