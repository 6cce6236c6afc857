#pragma once
// One client on the main server: who is logged in, and how replies go back.
#include "devserver/ServerState.h"

class CQuarvParse;

namespace devserver {

struct MainSession {
    Server::State& state;
    Connection& connection;
    const User* user = nullptr;
    int transfer = 0;  // the transfer number granted by "file"/"transfer" start, 0 when none
    std::shared_ptr<Channel> channel = nullptr;  // the channel introduced for this session, once used

    bool Send(CQuarvParse& record);
};

// Requests beyond the greeting, login and logout; unknown ones are answered with nothing.
void HandleMainRequest(MainSession& session, CQuarvParse& request);

// "file"/"transfer", "download" and "upload"; false for any other request.
bool HandleTransferRequest(MainSession& session, CQuarvParse& request);
// The session ends: its grant goes and the jobs it queued are cancelled.
void EndTransfers(MainSession& session);

}
