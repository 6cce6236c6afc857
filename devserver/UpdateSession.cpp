// The update server (9908): greets, then answers each "connect" question ("update" from the
// login views, "check" from the start dialog, the web control and the updater) with "no" or
// "start", the main server's address and, with "start", the version, size and SHA-256 digest of
// the file that the web server serves for that question. Test controls choose the answers.
#include "devserver/ServerState.h"
#include "common/QuarvParse.h"
#include "devserver/Wire.h"

namespace devserver {

namespace {

UpdateKind KindOf(const CQuarvParse& request) {
    if (!request.IsSubCommand("check")) return UpdateKind::Login;
    return request.Check("type", L"A") ? UpdateKind::Package : UpdateKind::Program;
}

// The type and dir of the web server's query that fetches what the question is about.
void WebQuery(const CQuarvParse& request, UpdateKind kind, std::string* type, std::string* dir) {
    if (kind == UpdateKind::Package) {
        *type = request.Check("arch", L"x64") ? "x64" : "x32";
        *dir = (request.GetFlag() & 0x1) ? "test" : "lumbrel";  // the updater's test bit
        return;
    }
    *type = "update";
    *dir = request.Check("mode", L"LumbrelTestVersion") ? "test" : "lumbrel";
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The answer to this question: the kind's reply, "start" turned into "no" once its count is used.
UpdateReply Decide(Server::State& state, UpdateKind kind) {
    std::lock_guard<std::mutex> lock(state.mutex);
    UpdateReply reply = state.updateReplies[static_cast<int>(kind)];
    if (reply.answer == UpdateAnswer::Start && reply.times > 0) {
        int& given = state.updateStarts[static_cast<int>(kind)];
        if (given >= reply.times) reply.answer = UpdateAnswer::No;
        else ++given;
    }
    return reply;
}

}  // namespace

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
        UpdateKind kind = KindOf(request);
        UpdateReply answer = Decide(state, kind);
        if (answer.answer == UpdateAnswer::Silent) continue;
        if (answer.answer == UpdateAnswer::Close) break;
        CQuarvParse reply;
        reply.SetCommand("connect");
        reply.SetSubCommand(request.GetSubCommand());
        const bool start = answer.answer == UpdateAnswer::Start;
        reply.SetString("status", start ? L"start" : L"no");
        // The main server is this server's own address unless a test gives another text.
        reply.SetString("address", Wide(answer.address ? *answer.address : state.options.address).c_str());
        reply.SetString("message", answer.message.c_str());
        reply.SetInt("num", answer.num);
        if (start) {
            std::string type, dir, digest;
            WebQuery(request, kind, &type, &dir);
            long long size = 0;
            if (!FileDigest(WebFilePath(state, type, dir), &size, &digest)) size = 0;
            if (answer.size) size = *answer.size;
            if (answer.digest) digest = *answer.digest;
            reply.SetString("version", Wide(state.options.updateVersion).c_str());
            reply.SetInt64("size", size);
            reply.SetString("digest", Wide(digest).c_str());
        }
        if (!SendRecord(state, connection, reply)) break;
    }
}

}
