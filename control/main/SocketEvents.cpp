/*
 * Filters socket events by handle before they reach a handler, and drains what is still readable
 * after a close.
 */
#include "control/main/SocketEvents.h"
#include "common/QuarvSocket.h"

namespace {
// Steps of the line reader (16 bytes each) for what a close can leave unread.
const int kDrainSteps = 65536 / SOCK_CHUNK_SIZE;
}

bool IsEventOf(const CQuarvSocket* socket, WPARAM wParam) {
    return socket && socket->GetHandle() && static_cast<SOCKET>(wParam) == socket->GetHandle();
}

LRESULT HandleSocketEvent(const CQuarvSocket* socket, WPARAM wParam, LPARAM lParam,
                          const std::function<void(int event, int error)>& handle) {
    try {
        if (IsEventOf(socket, wParam)) handle(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    } catch (...) {
    }
    return 0;
}

void ReadRemainingLines(CQuarvSocket* const& slot, CQuarvParse* record, const std::function<void()>& handle) {
    CQuarvSocket* socket = slot;
    // The slot is compared again at each step because a handler may replace the socket. The step
    // limit keeps a peer with much unread data from holding the window's thread.
    for (int step = 0; step < kDrainSteps && socket && socket == slot && socket->GetHandle(); ++step) {
        int result = socket->Receive(record);
        if (result < 0) break;
        if (result > 0) handle();
    }
}
