// devserver: the stand-in servers as a console program. The switches are described in
// devserver/README.md; "devserver --help" lists them.
#include "devserver/DevServer.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {
// Manual-reset event that the console handler sets and wmain waits on; it is created before the
// handler is registered, so that the handler has an event to set.
HANDLE g_stop = nullptr;

const wchar_t kUsage[] =
    L"devserver [--address 127.0.0.1] [--data FOLDER] [--seed FILE] [--version TEXT]\n"
    L"          [--web-port 80|0] [--update-version TEXT]\n"
    L"          [--update-answer [login|program|package:]no|start|silent|close[:N]]\n"
    L"          [--update-address [login|program|package:]TEXT] [--update-message TEXT] [--update-num N]\n"
    L"          [--refuse-update] [--web-status N] [--web-chunk BYTES:MS] [--web-cut BYTES]\n"
    L"          [--generate-folder USER:NAME:COUNT]\n";

// Runs on a thread of its own, so it only signals. TRUE marks the event as handled, which on
// Ctrl+C keeps the default handler from ending the process before wmain can stop the server.
BOOL WINAPI OnConsoleEvent(DWORD) {
    SetEvent(g_stop);
    return TRUE;
}

// Maps each UTF-16 unit from 0x80 up to '?', so the result is plain ASCII of the same length.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
}

// Splits "kind:rest" when the text starts with one of the kinds; the kinds are all without one.
std::vector<devserver::UpdateKind> TakeKinds(std::wstring* text) {
    using devserver::UpdateKind;
    const struct {
        const wchar_t* name;
        UpdateKind kind;
    } kinds[] = {{L"login:", UpdateKind::Login}, {L"program:", UpdateKind::Program}, {L"package:", UpdateKind::Package}};
    for (auto& k : kinds) {
        size_t n = wcslen(k.name);
        // The colon is part of the match: "login:no" leaves "no" and gives Login alone, while
        // "close:2" matches nothing and goes whole to all three kinds.
        if (text->compare(0, n, k.name) == 0) {
            *text = text->substr(n);
            return {k.kind};
        }
    }
    return {UpdateKind::Login, UpdateKind::Program, UpdateKind::Package};
}

// Takes "close:2" apart into Close and a count of 2; without a colon reply->times keeps its value.
// The count is stored before the word is checked, so a false result can leave the reply half
// changed.
bool ParseAnswer(std::wstring text, devserver::UpdateReply* reply) {
    using devserver::UpdateAnswer;
    size_t colon = text.find(L':');
    if (colon != std::wstring::npos) {
        reply->times = _wtoi(text.substr(colon + 1).c_str());
        text = text.substr(0, colon);
    }
    if (text == L"no") reply->answer = UpdateAnswer::No;
    else if (text == L"start") reply->answer = UpdateAnswer::Start;
    else if (text == L"silent") reply->answer = UpdateAnswer::Silent;
    else if (text == L"close") reply->answer = UpdateAnswer::Close;
    else return false;
    return true;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    devserver::Options options;
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    options.dataFolder = std::wstring(folder) + L"\\devserver-data";
    // Indexed by UpdateKind cast to int, and cast back when the replies are handed to the server,
    // so the kinds must be numbered 0 to 2.
    devserver::UpdateReply replies[3];
    devserver::WebFault fault;
    bool refuseUpdate = false;
    std::wstring generate;
    for (int i = 1; i < argc; ++i) {
        std::wstring name = argv[i];
        if (name == L"--help") {
            fputws(kUsage, stdout);
            return 0;
        }
        if (name == L"--refuse-update") {
            refuseUpdate = true;
            continue;
        }
        // The switches that stand alone are dealt with above; any other name takes the next
        // argument as its value, even one that starts with dashes. A bad command line exits with
        // 2, a failed start or folder generation with 1.
        if (i + 1 >= argc) {
            fwprintf(stderr, L"devserver: %ls needs a value\n%ls", name.c_str(), kUsage);
            return 2;
        }
        std::wstring value = argv[++i];
        bool ok = true;
        if (name == L"--address") options.address = Narrow(value);
        else if (name == L"--data") options.dataFolder = value;
        else if (name == L"--seed") options.seedFile = value;
        else if (name == L"--version") options.version = Narrow(value);
        else if (name == L"--web-port") options.webPort = _wtoi(value.c_str());
        else if (name == L"--update-version") options.updateVersion = Narrow(value);
        else if (name == L"--update-answer") {
            // TakeKinds runs once, before the first pass, and strips the prefix from value, so the
            // body sees the bare answer: "program:start:2" sets Start with a count of 2 for
            // Program only.
            for (auto kind : TakeKinds(&value)) ok = ok && ParseAnswer(value, &replies[static_cast<int>(kind)]);
        } else if (name == L"--update-address") {
            for (auto kind : TakeKinds(&value)) replies[static_cast<int>(kind)].address = Narrow(value);
        } else if (name == L"--update-message") {
            for (auto& r : replies) r.message = value;
        } else if (name == L"--update-num") {
            for (auto& r : replies) r.num = _wtoi(value.c_str());
        } else if (name == L"--web-status") fault.status = _wtoi(value.c_str());
        else if (name == L"--web-chunk") {
            size_t colon = value.find(L':');
            // _wtoi stops at the colon, so "512:20" gives a chunk of 512 and a pause of 20;
            // without a colon the pause is 0.
            fault.chunk = static_cast<size_t>(_wtoi(value.c_str()));
            fault.pause = colon == std::wstring::npos ? 0 : static_cast<DWORD>(_wtoi(value.c_str() + colon + 1));
        } else if (name == L"--web-cut") fault.cutAfter = _wtoi64(value.c_str());
        else if (name == L"--generate-folder") generate = value;
        else ok = false;
        if (!ok) {
            fwprintf(stderr, L"devserver: cannot use %ls %ls\n%ls", name.c_str(), value.c_str(), kUsage);
            return 2;
        }
    }
    devserver::Server server;
    std::string error;
    if (!server.Start(options, &error)) {
        fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    for (int k = 0; k < 3; ++k) server.SetUpdateReply(static_cast<devserver::UpdateKind>(k), replies[k]);
    server.SetWebFault(fault);
    if (refuseUpdate) server.SetRefuseUpdate(true);
    if (!generate.empty()) {
        // First and last colon, so NAME may hold colons itself: "demo:a:b:25" gives user demo,
        // name a:b and count 25. Equal positions mean a single colon, which is refused.
        size_t a = generate.find(L':'), b = generate.rfind(L':');
        if (a == std::wstring::npos || a == b ||
            !server.GenerateFolder(L"demo", generate.substr(0, a), generate.substr(a + 1, b - a - 1),
                                   _wtoi(generate.c_str() + b + 1))) {
            fwprintf(stderr, L"devserver: cannot generate the folder %ls\n", generate.c_str());
            server.Stop();
            return 1;
        }
    }
    fprintf(stdout, "devserver: serving on %s (main %d, transfer %d, update %d, web %d)\n", options.address.c_str(),
            options.mainPort, options.transferPort, options.updatePort, options.webPort);
    // Output to a pipe is buffered; without the flush a program waiting for this line might not
    // see it until the server ends.
    fflush(stdout);
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    WaitForSingleObject(g_stop, INFINITE);
    server.Stop();
    return 0;
}
