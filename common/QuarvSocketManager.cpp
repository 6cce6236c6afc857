#include "common/QuarvSocketManager.h"
#include "common/Log.h"
#include "common/TextConvert.h"
#include <cstring>

namespace {
const UINT kLogLevel = 0x4200;
}

CQuarvSocketManager* GetSocketManager() {
    // Made on first use rather than while the module loads: Winsock must not start inside the
    // loader's lock of a library.
    static CQuarvSocketManager manager;
    return &manager;
}

CQuarvSocketManager::CQuarvSocketManager() : m_pSocket(std::make_unique<CQuarvSocket>()), m_bConnected(FALSE) {}

CQuarvSocketManager::~CQuarvSocketManager() {
    // At the module's end: a channel that the last run left open is closed.
    if (m_pSocket->GetHandle()) m_pSocket->Close();
}

BOOL CQuarvSocketManager::IsConnected() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_bConnected), 0, 0) ? TRUE : FALSE;
}

void CQuarvSocketManager::LogFrame(int result, const char* bytes) {
    CTextConvert text(bytes, TEXT_FORM_UTF8);
    WriteLog(kLogLevel, L"[M] Socket Manager Connect %d %s.", result, text.GetWide() ? text.GetWide() : L"");
}

int CQuarvSocketManager::Fail(int result) {
    // Half an introduction is no channel: the socket goes, and the next run starts afresh.
    m_pSocket->Close();
    InterlockedExchange(&m_bConnected, FALSE);
    return result < 0 ? result : SOCK_ERROR_FRAME_INCOMPLETE;
}

int CQuarvSocketManager::Connect(int number) {
    if (IsConnected()) return 0;
    int result = m_pSocket->Create();
    if (result < 0) return Fail(result);
    result = m_pSocket->ConnectTransfer();
    if (result < 0) return Fail(result);
    m_pSocket->SetStatus(SOCK_STATUS_CONNECTED);

    // One byte more than a frame may hold, so the text always ends.
    char buffer[QV_CHANNEL_GREETING_SIZE + 1];
    memset(buffer, 0, sizeof(buffer));
    result = m_pSocket->Receive(buffer, QV_CHANNEL_GREETING_SIZE);
    LogFrame(result, buffer);
    if (result < 0) return Fail(result);

    const unsigned int value = static_cast<unsigned int>(number);
    const unsigned char introduction[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                           static_cast<unsigned char>(value >> 16),
                                           static_cast<unsigned char>(value >> 24)};
    result = m_pSocket->Send(introduction, 4);
    if (result < 0) {
        WriteLog(kLogLevel, L"[E] Socket Manager introduction %d failed, %d.", number, result);
        return Fail(result);
    }

    memset(buffer, 0, sizeof(buffer));
    result = m_pSocket->Receive(buffer, QV_CHANNEL_GREETING_SIZE);
    LogFrame(result, buffer);
    if (result < 0) return Fail(result);

    InterlockedExchange(&m_bConnected, TRUE);
    return 0;
}

void CQuarvSocketManager::Close() {
    WriteLog(kLogLevel, L"[M] Socket Manager Close.");
    if (InterlockedExchange(&m_bConnected, FALSE)) m_pSocket->Close();
}

void CQuarvSocketManager::Drop() {
    InterlockedExchange(&m_bConnected, FALSE);
    m_pSocket->Close();
}
