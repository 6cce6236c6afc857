// A peer program for the pipe tests. It runs a pipe endpoint of the type it is told, writes what
// reaches it to a report file (one line per event) and acts on "test" records:
//   /m=serve     a server endpoint (/c= class, /t= type, /r= range); records and commands reported
//   /m=start     the same, then CQuarvOuter::StartOuter for qvsmall; "started <window>" reported
//   /m=rawwrite  opens the pipe of /c= without any check and writes a "test"/"rogue" record
//   /m=rawserve  serves the pipe of /c= without any check; reports the bytes each client wrote
//   /m=idle      only a window
//   no /m=       writes "<program>.ran" beside itself and ends (a program that must not be run)
// /o= names the report file, /k= a key of the current user's registry that stands in for the
// whole current user (settings and log folder of the test).
#include "frame/Frame.h"
#include "common/CommandCodes.h"
#include "common/QuarvBase.h"
#include "common/QuarvParse.h"
#include "common/QuarvSocket.h"
#include <shellapi.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Filled once by Parse before a window or thread exists and only read afterwards, so the RawServe
// thread can use it without a lock. An empty mode means that /m= was not given or had no value.
struct Options {
    std::wstring mode, className, report, key;
    int type = 0;
    int range = 0;
};
Options g_options;

// The length -1 makes the count include the closing zero, which the resize cuts off again. If the
// conversion fails, the one zero byte in the string makes the result empty.
std::string Utf8(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(strlen(out.c_str()));
    return out;
}

// Opens and closes the file for each line, shared for reading, writing and deleting, so the
// window's thread, the RawServe thread and a reader elsewhere do not lock each other out. With
// append access alone each write lands at the end. Without /o= nothing is reported.
void Report(const std::string& line) {
    if (g_options.report.empty()) return;
    HANDLE file = CreateFileW(g_options.report.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // The line and its end go out in one write, so lines of two threads do not run into each
    // other.
    std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Number(long long value) { return std::to_string(value); }
// Window handles carry only 32 significant bits, so the number means the same window to a 32-bit
// and a 64-bit reader.
std::string Window(HWND window) { return Number(HandleToLong(window)); }

void Parse(LPCWSTR commandLine) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) return;
    // Starts at 1, since the first argument is the program itself.
    for (int i = 1; i < count; ++i) {
        std::wstring argument = arguments[i];
        // Takes only the form of a slash, one letter and an equals sign: "/m=serve" gives m the
        // value "serve", and "/m=" gives it an empty one. Other arguments are passed over.
        if (argument.size() < 3 || argument[0] != L'/' || argument[2] != L'=') continue;
        std::wstring value = argument.substr(3);
        switch (argument[1]) {
        case L'm': g_options.mode = value; break;
        case L'c': g_options.className = value; break;
        case L't': g_options.type = _wtoi(value.c_str()); break;
        case L'r': g_options.range = _wtoi(value.c_str()); break;
        case L'o': g_options.report = value; break;
        case L'k': g_options.key = value; break;
        default: break;
        }
    }
    LocalFree(arguments);
}

void WriteMarker() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The suffix follows the whole file name, so peer.exe leaves peer.exe.ran. The content is the
    // command line, which tells a test how the program was started.
    std::wstring marker = std::wstring(path) + L".ran";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text = Utf8(GetCommandLineW());
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

HANDLE OpenRaw(const std::wstring& className) {
    std::wstring name = L"\\\\.\\PIPE\\" + className;
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        // WaitNamedPipeW returns at once when no pipe of that name exists, so that case sleeps
        // instead. The 50 attempts thus give a server that is not there yet about 5 seconds, and a
        // busy one about 10.
        if (GetLastError() == ERROR_PIPE_BUSY) WaitNamedPipeW(name.c_str(), 200);
        else Sleep(100);
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteRecord(HANDLE pipe, CQuarvParse& record) {
    // Built anew for each write, because callers change a field and send the same record again; a
    // write cut short counts as failed.
    record.Build();
    DWORD written = 0;
    return WriteFile(pipe, record.GetText(), static_cast<DWORD>(record.GetLength()), &written, nullptr) &&
           written == static_cast<DWORD>(record.GetLength());
}

// Writes like a program that skips every check, then stays until the server lets it go.
void RawWrite() {
    HANDLE pipe = OpenRaw(g_options.className);
    if (pipe == INVALID_HANDLE_VALUE) {
        Report("rawwrite open failed");
        return;
    }
    CQuarvParse record;
    record.SetCommand("test");
    record.SetSubCommand("rogue");
    record.SetString("status", L"next");
    bool first = WriteRecord(pipe, record);
    record.SetString("status", L"end");
    // Tried even when the first write failed; the report says "yes" only if both went out whole.
    bool second = WriteRecord(pipe, record);
    Report(std::string("rawwrite written ") + (first && second ? "yes" : "no"));
    char byte;
    DWORD read = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        DWORD available = 0;
        // The peek fails once the server has dropped the connection, which ends the stay before
        // its 5 seconds are over.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) break;
        // Reads only when a byte is waiting, since a blocking read could outlast the time limit.
        if (available && !ReadFile(pipe, &byte, 1, &read, nullptr)) break;
        Sleep(20);
    }
    CloseHandle(pipe);
    Report("rawwrite done");
}

// A server that answers the handshake with its own window, so that a client that skipped the
// check would take it for the peer.
DWORD WINAPI RawServe(void* window) try {
    std::wstring name = L"\\\\.\\PIPE\\" + g_options.className;
    // A single instance, so clients are served one after another on the same handle. It is a byte
    // pipe, so a record may arrive in pieces.
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        Report("rawserve failed " + Number(GetLastError()));
        return 0;
    }
    Report("listening");
    for (;;) {
        // ERROR_PIPE_CONNECTED means that the client came before this call and is served like the
        // others. After a different error the instance must be disconnected before it can listen
        // again.
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
            DisconnectNamedPipe(pipe);
            continue;
        }
        ULONG client = 0;
        GetNamedPipeClientProcessId(pipe, &client);
        std::string bytes;
        bool answered = false;
        char buffer[256];
        DWORD read = 0;
        // Collects until the client closes its end and the read fails, so the reported count
        // covers all it wrote, also after the answer.
        while (ReadFile(pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
            bytes.append(buffer, read);
            // Searches everything collected so far, because the question may be split over two
            // reads. The flag is needed since the text stays in the buffer and would be found, and
            // answered, again with every later read.
            if (!answered && bytes.find("pipe.check?status=next") != std::string::npos) {
                CQuarvParse answer;
                answer.SetCommand("pipe");
                answer.SetSubCommand("check");
                answer.SetString("status", L"next");
                answer.SetInt("owner", HandleToLong(static_cast<HWND>(window)));
                answer.SetInt("type", g_options.type);
                answer.SetInt("range", g_options.range);
                WriteRecord(pipe, answer);
                answered = true;
            }
        }
        Report("client " + Number(client) + " bytes " + Number(static_cast<long long>(bytes.size())));
        DisconnectNamedPipe(pipe);
    }
} catch (...) {
    return 1;
}

// Turns what reaches the endpoint, delivered as window messages, into report lines and carries out
// the orders in "test" records. Those name a peer type in "to", and the work is done through the
// endpoint GetOuter gives for it.
class CPeerWindow : public CWnd {
public:
    CQuarvBase server;
    std::unique_ptr<CQuarvBase> started;  // the endpoint StartOuter made
    // Not connected by this program; the handover only sets its status and passes it on.
    CQuarvSocket socket;

protected:
    LRESULT OnPipe(WPARAM code, LPARAM argument) {
        auto* record = reinterpret_cast<CQuarvParse*>(argument);
        if (code != MM_RECEIVE || !record) return 0;
        Report(std::string("record ") + record->GetCommand() + "." + record->GetSubCommand() + " status=" +
               Utf8(record->GetString("status")) + " option=" + Utf8(record->GetString("option")));
        if (!record->IsCommand("test")) return 0;
        int to = record->GetInt("to");
        CQuarvBase* peer = server.GetOuter(to);
        // Null and the server itself both mean that there is no other program to write to, and the
        // order is then passed over without a line of its own.
        if (record->IsSubCommand("echo") && peer && peer != &server) {
            int opened = peer->PipeOpen();
            CQuarvParse reply;
            reply.SetCommand("test");
            reply.SetSubCommand("reply");
            reply.SetString("status", L"next");
            reply.SetString("message", record->GetString("message"));
            int first = peer->PipeWrite(&reply);
            reply.SetString("status", L"end");
            int second = peer->PipeWrite(&reply);
            peer->PipeClose();
            // The results of the open and the two writes stand side by side without a space, so 1,
            // 1 and 1 read "echo 111".
            Report("echo " + Number(opened) + Number(first) + Number(second));
        } else if (record->IsSubCommand("handover") && peer && peer != &server) {
            CQuarvParse login;
            login.SetCommand("login");
            login.SetString("status", L"next");
            login.SetString("domain", record->GetString("domain"));
            login.SetString("id", record->GetString("id"));
            login.SetScrambled("pw", record->GetString("pw"), record->GetString("id"));
            // A missing or zero "logged" leaves the status at 0, so the test chooses whether the
            // socket handed over looks logged in.
            socket.SetStatus(record->GetInt("logged") ? SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN : 0);
            Report("handover " + Number(peer->SendSocketData(&socket, &login)));
        } else if (record->IsSubCommand("quit")) {
            // Posted, so the window is destroyed after this handler has returned and the endpoint
            // is not stopped in the middle of delivering a record.
            PostMessage(WM_CLOSE);
        }
        return 0;
    }
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        Report("command " + Number(static_cast<long long>(code)) + " " + Number(static_cast<long long>(argument)));
        return 0;
    }
    void OnTimer(UINT_PTR) { DestroyWindow(); }
    void OnClose() { DestroyWindow(); }
    void OnDestroy() {
        // The window still exists during WM_DESTROY, so the endpoint is stopped while its owner is
        // there, before the message loop is told to end.
        server.Stop();
        PostQuitMessage(0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPeerWindow, CWnd)
    ON_MESSAGE(WM_QUARV_PIPE, OnPipe)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void ReportSlots(CQuarvBase& server) {
    const int types[] = {PEER_SMALL, PEER_EXEC, PEER_UPDATE, PEER_CONTROL, PEER_CONTROLX, PEER_EXPLORER, PEER_ACTIVEX};
    for (int type : types) {
        CQuarvBase* peer = server.GetOuter(type);
        // Reports only slots held by another endpoint with a known window; empty slots and the
        // server's own leave no line.
        if (peer && peer != &server && peer->GetOwnerWindow())
            Report("slot " + Number(type) + " type " + Number(peer->GetType()) + " range " + Number(peer->GetRange()) +
                   " window " + Window(peer->GetOwnerWindow()));
    }
}

class CPeerApp : public CWinApp {
public:
    // FALSE ends the program without a message loop, as after the marker and the raw write; TRUE
    // keeps it running until the window is destroyed.
    BOOL InitInstance() override {
        Parse(GetCommandLineW());
        if (g_options.mode.empty()) {
            WriteMarker();
            return FALSE;
        }
        if (!g_options.key.empty()) {
            HKEY key = nullptr;
            // Has to come before the endpoint starts, since the override holds for the whole
            // process from this call on and settings read earlier would come from the real user.
            if (RegOpenKeyExW(HKEY_CURRENT_USER, g_options.key.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
                RegOverridePredefKey(HKEY_CURRENT_USER, key);
        }
        if (g_options.mode == L"rawwrite") {
            RawWrite();
            return FALSE;
        }
        m_window.CreateEx(0, AfxRegisterWndClass(0), L"qvpipepeer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        if (!m_window.GetSafeHwnd()) return FALSE;
        m_pMainWnd = &m_window;
        m_window.SetTimer(1, 120000);  // a peer whose test went away ends by itself
        if (g_options.mode == L"rawserve") {
            HANDLE thread = CreateThread(nullptr, 0, &RawServe, m_window.GetSafeHwnd(), 0, nullptr);
            if (thread) CloseHandle(thread);
        } else if (g_options.mode == L"serve" || g_options.mode == L"start") {
            m_window.server.Start(&m_window, g_options.className.c_str(), g_options.type, g_options.range);
            ReportSlots(m_window.server);
            if (g_options.mode == L"start") {
                CQuarvBase* small = m_window.server.StartOuter(PEER_SMALL, CLASS_LUMBREL_SMALL);
                // StartOuter can give back the server itself, which is a member of the window and
                // must not be owned, and so deleted, a second time.
                if (small != &m_window.server) m_window.started.reset(small);
                Report("started " + Window(small ? small->GetOwnerWindow() : nullptr));
            }
        }
        // Comes after the slot and "started" lines, so a reader that has seen "ready" finds those
        // already written. "listening" comes from another thread and may stand before or after it.
        Report("ready " + Window(m_window.GetSafeHwnd()) + " receiving " +
               Number(m_window.server.IsReceiving() ? 1 : 0));
        return TRUE;
    }

private:
    CPeerWindow m_window;
};

CPeerApp theApp;

}
