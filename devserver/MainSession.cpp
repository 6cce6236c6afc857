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
    r.SetString("version", CString(std::wstring(session.state.options.version.begin(), session.state.options.version.end())));
    session.Send(r);
}

void OnLogin(MainSession& session, CQuarvParse& request) {
    std::wstring domain = request.GetString("domain").GetString();
    std::wstring id = request.GetString("id").GetString();
    std::wstring pw = request.GetString("pw").GetString();
    const User* user = session.state.store.FindUser(domain, id);
    const Domain* d = session.state.store.FindDomain(domain);
    CQuarvParse r;
    r.SetCommand("login");
    if (!user || !d || user->password != pw) {
        r.SetString("status", L"error");
        r.SetInt("num", 1101);  // unknown user or wrong password
        session.Send(r);
        return;
    }
    session.user = user;
    r.SetString("status", L"ok");
    r.SetString("id", user->id.c_str());
    r.SetString("domain", user->domain.c_str());
    r.SetString("name", user->name.c_str());
    r.SetString("domainname", d->name.c_str());
    r.SetString("deptname", user->deptName.c_str());
    r.SetString("dutyname", user->dutyName.c_str());
    r.SetInt("author", user->author);
    r.SetInt64("quota", user->quota);
    r.SetInt64("dquota", d->quota);
    r.SetInt64("size", 0);
    r.SetInt("ucount", d->userLimit);
    r.SetString("email", user->email.c_str());
    r.SetInt("trafficupload", user->trafficUpload);
    r.SetInt("trafficdownload", user->trafficDownload);
    session.Send(r);
}

void OnLogout(MainSession& session, CQuarvParse&) {
    session.user = nullptr;
    CQuarvParse r;
    r.SetCommand("logout");
    r.SetString("status", L"ok");
    session.Send(r);
}

}

bool MainSession::Send(CQuarvParse& record) { return SendRecord(state, connection, record); }

void ServeMain(Server::State& state, Connection& connection) {
    MainSession session{state, connection};
    // However the session ends, its grant and the jobs it queued end with it.
    struct TransferEnd {
        MainSession& session;
        ~TransferEnd() { EndTransfers(session); }
    } transferEnd{session};
    Greet(session);
    std::string pending, line;
    for (;;) {
        while (connection.stalled && state.stallMain && !connection.closing) Sleep(10);
        if (!RecvLine(connection.socket, pending, line, 8191, &connection.closing)) break;
        CQuarvParse request;
        request.Reset();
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
        if (command == "login") OnLogin(session, request);
        else if (command == "logout") OnLogout(session, request);
        else HandleMainRequest(session, request);
    }
}

}
