// Requests of the main server that later features add to.
#include "devserver/MainSession.h"
#include "common/QuarvParse.h"

namespace devserver {

void HandleMainRequest(MainSession& session, CQuarvParse& request) {
    if (HandleTransferRequest(session, request)) return;
}

}
