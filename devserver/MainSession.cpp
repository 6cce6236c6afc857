// The main server (9901): the greeting, then one reply line per request line.
#include "devserver/ServerState.h"
#include "devserver/MainSession.h"
#include "common/QuarvParse.h"
#include "devserver/Wire.h"

namespace devserver {

namespace {

void Greet(MainSession& session) {
    CQuarvParse r;
    r.SetCommand("connect");
    r.SetString("status", L"ok");
    r.SetString("os", L"linux");
    // The version is widened one char at a time, which gives the right text for ASCII only.
    r.SetString("version", CString(std::wstring(session.state.options.version.begin(), session.state.options.version.end())));
    session.Send(r);
}

}

bool MainSession::Send(CQuarvParse& record) {
    // A split delay bypasses the batch, because SendRecord is what splits a reply into halves.
    if (!m_batching || state.splitDelay != 0) return SendRecord(state, connection, record);
    record.Build();
    m_held.append(record.GetText(), static_cast<size_t>(record.GetLength()));
    // Below 65536 held bytes, true means only that the reply is held; a send failure shows up at a
    // later flush.
    return m_held.size() < 65536 || Flush();
}

bool MainSession::Flush() {
    if (m_held.empty()) return true;
    // The lock spans the whole piece, so that another writer on this connection cannot put bytes
    // between its lines.
    std::lock_guard<std::mutex> lock(connection.sendMutex);
    bool sent = SendAll(connection.socket, m_held.data(), m_held.size());
    // The text is dropped even after a failed send, so nothing is sent twice.
    m_held.clear();
    return sent;
}

MainSession::Batch::~Batch() {
    m_session.Flush();
    m_session.m_batching = false;
}

void ServeMain(Server::State& state, Connection& connection) {
    MainSession session{state, connection};
    // However the session ends, its grant and the jobs it queued end with it.
    struct TransferEnd {
        MainSession& session;
        // Declared after the session, this guard is destroyed first, so EndTransfers still gets a
        // live session on every way out of the loop.
        ~TransferEnd() { EndTransfers(session); }
    } transferEnd{session};
    Greet(session);
    std::string pending, line;
    for (;;) {
        while (connection.stalled && state.stallMain && !connection.closing) Sleep(10);
        if (!RecvLine(connection.socket, pending, line, 8191, &connection.closing)) break;
        CQuarvParse request;
        request.Reset();
        // A line that does not parse gets no reply and is not counted.
        if (request.Parse(line.c_str(), static_cast<int>(line.size())) != 0) continue;
        std::string command = request.GetCommand();
        state.CountRequest(command, line);
        if (command == "connect" && request.Check("status", L"end")) break;
        if (command == "noop") {
            // The keep-alive is answered in kind; the client ignores the answer.
            CQuarvParse r;
            r.SetCommand("noop");
            r.SetString("status", L"ok");
            r.SetInt("count", request.GetInt("count"));
            session.Send(r);
            continue;
        }
        HandleMainRequest(session, request);
    }
}

}
