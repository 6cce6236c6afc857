/*
 * Hands out an endpoint for a peer type and, for the small transfer peer without a live window,
 * also starts its program. StartOuter first settles which object is the endpoint, then sets it up
 * and connects it, and only after that can the endpoint's window tell whether a start is needed.
 * The wait for the new window sleeps on the calling thread.
 */
#include "common/QuarvOuter.h"
#include "frame/UniqueHandle.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/PeerCheck.h"
#include <vector>

CQuarvBase* CQuarvOuter::StartOuter(CQuarvBase* from, int type, LPCWSTR name) {
    if (!from || type == 0 || !name || !*name) return nullptr;
    CQuarvBase* endpoint = from;
    bool made = false;
    if (from->m_nMode == PIPE_MODE_SERVER) {
        if (type == from->m_nType) return from;
        endpoint = new CQuarvBase;
        made = true;
    }
    endpoint->InitPeer(nullptr, name, type, 0);
    endpoint->Connect();
    if (type != PEER_SMALL) return endpoint;
    if (endpoint->m_hOwner && ::IsWindow(endpoint->m_hOwner)) {
        endpoint->SendPeer(WM_QUARV_COMMAND, MM_SHOW, 0);
        return endpoint;
    }

    // The program beside this module, never one a setting points at; quoted, so that a folder
    // with blanks cannot be read as a shorter program name.
    CQuarvBase* server = CQuarvBase::GetGlobal();
    CString folder = GetModuleFolder();
    CString program = MakePath(PATH_LOCAL, folder, OUTER_PROGRAM);
    CString line;
    line.Format(L"\"%s\" /t=small /h=%d /s=0 /p=%d", program.GetString(),
                server ? static_cast<int>(HandleToLong(server->m_hOwner)) : 0, server ? server->m_nType : 0);
    // CreateProcessW may write into the command line it is given, so it gets a writable copy; the
    // + 1 takes the zero byte along.
    std::vector<wchar_t> commandLine(line.GetString(), line.GetString() + line.GetLength() + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (folder.IsEmpty() || !::CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                                              &startup, &process)) {
        DWORD error = ::GetLastError();
        WriteLog(LOG_LEVEL, L"[E] CQuarvOuter::StartOuter %s cannot start [%s] %d", server ? server->m_szName : L"",
                 line.GetString(), static_cast<int>(error));
        // Only an endpoint made here is deleted; on a client the endpoint is from itself, which
        // the caller still holds.
        if (made) delete endpoint;
        return nullptr;
    }
    CKernelHandle processHandle(process.hProcess);
    CKernelHandle threadHandle(process.hThread);
    WriteLog(LOG_LEVEL, L"CQuarvOuter::StartOuter %s ---> %s [%s] %d %d %d %d", server ? server->m_szName : L"", name,
             line.GetString(), static_cast<int>(process.dwProcessId), static_cast<int>(process.dwThreadId),
             static_cast<int>(HandleToLong(process.hProcess)), static_cast<int>(HandleToLong(process.hThread)));

    HWND window = nullptr;
    // With 100 ms before each look, the wait takes at least 20 looks (about 2 s) and at most 150
    // (about 15 s). A window seen at look 3 is looked up again until look 20; if none turns up,
    // the endpoint is still returned, with a null window.
    for (int look = 1; look <= OUTER_POLL_MOST; ++look) {
        ::Sleep(OUTER_POLL_INTERVAL);
        window = ::FindWindowW(name, nullptr);
        if (window && look >= OUTER_POLL_LEAST) break;
    }
    endpoint->m_hOwner = window;
    return endpoint;
}
