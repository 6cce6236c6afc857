// Requests of the main server beyond the greeting, the keep-alive and the session's end.
#include "devserver/MainSession.h"
#include "common/QuarvParse.h"

namespace devserver {

void HandleMainRequest(MainSession& session, CQuarvParse& request) {
    if (HandleTransferRequest(session, request)) return;
    if (HandleUserRequest(session, request)) return;
    if (HandleFileRequest(session, request)) return;
    if (HandleMonitorRequest(session, request)) return;
    HandleBoardRequest(session, request);
}

}
