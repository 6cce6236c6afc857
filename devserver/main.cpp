// devserver: the stand-in servers as a console program.
//   devserver [--address 127.0.0.1] [--data FOLDER] [--seed FILE] [--version TEXT]
#include "devserver/DevServer.h"
#include <cstdio>
#include <cwchar>
#include <string>

namespace {
HANDLE g_stop = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    SetEvent(g_stop);
    return TRUE;
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; *p; ++p) out += static_cast<char>(*p < 0x80 ? *p : '?');
    return out;
}
}

int wmain(int argc, wchar_t** argv) {
    devserver::Options options;
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    options.dataFolder = std::wstring(folder) + L"\\devserver-data";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::wstring name = argv[i];
        if (name == L"--address") options.address = Narrow(argv[i + 1]);
        else if (name == L"--data") options.dataFolder = argv[i + 1];
        else if (name == L"--seed") options.seedFile = argv[i + 1];
        else if (name == L"--version") options.version = Narrow(argv[i + 1]);
        else {
            fwprintf(stderr, L"devserver: unknown option %ls\n", name.c_str());
            return 2;
        }
    }
    devserver::Server server;
    std::string error;
    if (!server.Start(options, &error)) {
        fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    fprintf(stdout, "devserver: serving on %s (main %d, transfer %d, update %d)\n", options.address.c_str(),
            options.mainPort, options.transferPort, options.updatePort);
    fflush(stdout);
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    WaitForSingleObject(g_stop, INFINITE);
    server.Stop();
    return 0;
}
