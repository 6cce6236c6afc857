// The update server (9908): greets, then tells the client where the main server is.
#include "devserver/ServerState.h"
#include "common/QuarvParse.h"
#include "devserver/Wire.h"

namespace devserver {

void ServeUpdate(Server::State& state, Connection& connection) {
    SOCKET s = connection.socket;
    CQuarvParse greeting;
    greeting.SetCommand("connect");
    greeting.SetString("status", L"ok");
    greeting.SetString("os", L"linux");
    if (!SendRecord(state, connection, greeting)) return;
    std::string pending, line;
    while (RecvLine(s, pending, line, 8191, &connection.closing)) {
        CQuarvParse request;
        request.Reset();
        if (request.Parse(line.c_str(), static_cast<int>(line.size())) != 0) continue;
        state.CountRequest(std::string("update:") + request.GetCommand() + "." + request.GetSubCommand(), line);
        if (!request.IsCommand("connect")) continue;
        if (request.Check("status", L"end")) break;
        // "update" (login view) and "check" (start dialog, updater): no new version; the main
        // server is this server's own address.
        CQuarvParse reply;
        reply.SetCommand("connect");
        reply.SetSubCommand(request.GetSubCommand());
        reply.SetString("status", L"no");
        std::wstring address(state.options.address.begin(), state.options.address.end());
        reply.SetString("address", address.c_str());
        reply.SetString("message", L"");
        reply.SetInt("num", 0);
        if (!SendRecord(state, connection, reply)) break;
    }
}

}
