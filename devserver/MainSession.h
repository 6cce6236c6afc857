#pragma once
// One client on the main server: who is logged in, and how replies go back.
#include "devserver/ServerState.h"

class CQuarvParse;

namespace devserver {

struct MainSession {
    MainSession(Server::State& s, Connection& c) : state(s), connection(c) {}

    Server::State& state;
    Connection& connection;
    const User* user = nullptr;
    int transfer = 0;  // the transfer number granted by "file"/"transfer" start, 0 when none
    std::shared_ptr<Channel> channel = nullptr;  // the channel introduced for this session, once used

    bool Send(CQuarvParse& record);

    // While a batch lives, replies are gathered and sent in large pieces (one send a line costs
    // much under Wine); they keep their order. The split-reply test control sends them one by one.
    class Batch {
    public:
        explicit Batch(MainSession& session) : m_session(session) { m_session.m_batching = true; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    private:
        MainSession& m_session;
    };

private:
    bool Flush();
    bool m_batching = false;
    std::string m_held;
};

// Requests beyond the greeting, the keep-alive and the end; unknown ones are answered with nothing.
void HandleMainRequest(MainSession& session, CQuarvParse& request);

// "login", "logout", "domain" and "user"; false for any other request.
bool HandleUserRequest(MainSession& session, CQuarvParse& request);
// "file" requests but "transfer"; false for any other request.
bool HandleFileRequest(MainSession& session, CQuarvParse& request);
// "file"/"copy" and "file"/"move".
void OnCopyMove(MainSession& session, CQuarvParse& request);
// "monitor"/"list" of the capacities; false for any other request.
bool HandleMonitorRequest(MainSession& session, CQuarvParse& request);
// "board"; false for any other request.
bool HandleBoardRequest(MainSession& session, CQuarvParse& request);

// "file"/"transfer", "download" and "upload"; false for any other request.
bool HandleTransferRequest(MainSession& session, CQuarvParse& request);
// The session ends: its grant goes and the jobs it queued are cancelled.
void EndTransfers(MainSession& session);

}
