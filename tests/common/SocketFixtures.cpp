#include "tests/common/SocketFixtures.h"
#include "tests/common/LogFile.h"
#include <cstdio>

namespace qvsock {

std::vector<std::string> Stand::Log() const { return qvtest::DayLogMessages(appData.Path()); }

int Stand::CountLog(const std::string& text) const {
    int n = 0;
    for (const std::string& line : Log())
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

bool Stand::WaitForLog(const std::string& text, int count, DWORD timeoutMs) const {
    DWORD start = GetTickCount();
    for (;;) {
        if (CountLog(text) >= count) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        qvtest::Pump(100);
    }
}

std::string Stand::LogText() const { return qvtest::ReadWholeFile(qvtest::DayLogPath(appData.Path())); }

BEGIN_MESSAGE_MAP(CSocketOwner, CWnd)
    ON_MESSAGE(WM_QUARV_SOCKET, OnSocket)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

CSocketOwner::CSocketOwner() {
    REQUIRE(CreateEx(0, nullptr, L"socket owner", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
}

CSocketOwner::~CSocketOwner() { DestroyWindow(); }

LRESULT CSocketOwner::OnSocket(WPARAM, LPARAM lParam) {
    WORD event = WSAGETSELECTEVENT(lParam);
    WORD error = WSAGETSELECTERROR(lParam);
    events.emplace_back(event, error);
    if (!socket) return 0;
    if (event == FD_CONNECT && error == 0) {
        DWORD status = socket->GetStatus();
        if (setConnected && (status == 0 || status == SOCK_STATUS_CONNECT_FAILED)) socket->SetStatus(SOCK_STATUS_CONNECTED);
        if (startKeepAlive) socket->SendMessage(WM_QUARV_COMMAND, MM_KEEPALIVE, MM_START);
    } else if (event == FD_READ || event == FD_CLOSE) {
        int result = socket->Receive(&m_record);
        reads.push_back(result);
        if (result > 0) lines.emplace_back(m_record.GetText());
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
