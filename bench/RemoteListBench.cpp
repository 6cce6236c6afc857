// remote_list_bench: a server folder of 10,000 entries listed into the remote tree and file list
// until the list is shown sorted, beside the parsing of the same reply lines alone, measured in
// one run and printed with their ratio. The folder comes from the in-process devserver; its reply
// lines are read once over the main socket and then handed to the controls as the explorer view
// hands them (a parsed record per line).
//   remote_list_bench [--count N] [--address 127.x.y.z] [--runs N]
#include <winsock2.h>
#include "devserver/DevServer.h"
#include "control/explorer/RemoteFile.h"
#include "control/explorer/RemoteTree.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvParse.h"
#include "common/QuarvSocket.h"
#include <algorithm>
#include <commctrl.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
            else DeleteFileW(full.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// The current user's registry in a scratch key for the run's life, the log in the bench's folder.
class ScratchUser {
public:
    explicit ScratchUser(const std::wstring& appData) {
        m_name = L"Software\\qvbench-remote-" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
        HKEY folders = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr);
        if (folders) {
            RegSetValueExW(folders, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(appData.c_str()),
                           static_cast<DWORD>((appData.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(folders);
        }
    }
    ~ScratchUser() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
    }

private:
    HKEY m_key = nullptr;
    std::wstring m_name;
};

// A blocking main-server connection: its lines, one by one.
class Connection {
public:
    Connection(const std::string& address, int port) {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        DWORD timeout = 60000;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<u_short>(port));
        sa.sin_addr.s_addr = inet_addr(address.c_str());
        connected = connect(m_socket, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    ~Connection() { closesocket(m_socket); }
    bool Send(CQuarvParse& record) {
        record.Build();
        return send(m_socket, record.GetText(), record.GetLength(), 0) == record.GetLength();
    }
    bool ReadLine(std::string& line) {
        for (;;) {
            size_t lf = m_pending.find('\n', m_scanned);
            if (lf != std::string::npos) {
                line.assign(m_pending, 0, lf + 1);
                m_pending.erase(0, lf + 1);
                m_scanned = 0;
                return true;
            }
            m_scanned = m_pending.size();
            char chunk[65536];
            int n = recv(m_socket, chunk, sizeof(chunk), 0);
            if (n <= 0) return false;
            m_pending.append(chunk, static_cast<size_t>(n));
        }
    }
    bool connected = false;

private:
    SOCKET m_socket = INVALID_SOCKET;
    std::string m_pending;
    size_t m_scanned = 0;
};

// The tree and the list as the explorer view holds them, in a window of their own.
class CHost : public CWnd {
public:
    CHost() {
        CreateEx(0, nullptr, L"remote list bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr);
        tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 300, 600),
                    this, 209);
        list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(300, 0, 900, 600), this, 210);
        tree.InitImages();
        list.InitColumns();
        Pump();
    }
    ~CHost() override { DestroyWindow(); }
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The view's "file" reply handling for a listing.
    void Reply(CQuarvParse* record) {
        if (record->Check("status", L"end")) {
            tree.CountChildren();
            list.Sort();
            return;
        }
        const BOOL shown = tree.IsShownListing();
        tree.AddNode(record);
        if (!record->Check("option", L"folder") && shown) list.AddRow(record);
    }
    // A new listing of the personal root: the roots again, the list empty on its folder.
    void Start() {
        tree.ResetRoots();
        list.DeleteAllItems();
        HTREEITEM root = tree.GetRootOfKind(FIF_AREA_PERSONAL);
        list.SetParentItem(tree.GetNodeRecord(root));
        tree.PrepareListing(root, TRUE);
        Pump();
    }
    // Until the list is painted.
    void Show() {
        list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        Pump();
    }
    CRemoteTree tree;
    CRemoteFile list;
};

}

int wmain(int argc, wchar_t** argv) {
    int count = 10000, runs = 3;
    std::string address = "127.0.0.77";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!wcscmp(argv[i], L"--count")) count = _wtoi(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--runs")) runs = _wtoi(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--address")) {
            std::wstring a = argv[i + 1];
            address.assign(a.begin(), a.end());
        }
    }
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Wine reuses process numbers: the tick count keeps the folder the run's own.
    std::wstring folder = std::wstring(temp) + L"qvbench-remote-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\appdata").c_str(), nullptr);
    int status = 1;
    {
        ScratchUser user(folder + L"\\appdata");
        devserver::Server server;
        devserver::Options options;
        options.address = address;
        options.dataFolder = folder + L"\\data";
        options.webPort = 0;
        std::string error;
        if (!server.Start(options, &error)) {
            fprintf(stderr, "devserver: %s\n", error.c_str());
            return 1;
        }
        printf("making a folder of %d entries...\n", count);
        fflush(stdout);
        if (!server.GenerateFolder(L"demo", L"kim", L"bench", count)) {
            fprintf(stderr, "the folder could not be made\n");
            return 1;
        }

        printf("listing it...\n");
        fflush(stdout);
        Connection connection(address, 9901);
        std::string line;
        CQuarvParse login;
        login.Reset();
        login.SetCommand("login");
        login.SetString("id", L"kim");
        login.SetString("domain", L"demo");
        login.SetScrambled("pw", L"kim1234", L"kim");
        login.SetFlag(2);
        if (!connection.connected || !connection.ReadLine(line) || !connection.Send(login) || !connection.ReadLine(line)) {
            fprintf(stderr, "no login\n");
            return 1;
        }
        printf("logged in\n");
        fflush(stdout);
        g_LoginInfo.Reset();
        g_LoginInfo.SetCommand("login");
        g_LoginInfo.SetString("id", L"kim");
        g_LoginInfo.SetString("domain", L"demo");
        CQuarvSocket mainSocket;
        mainSocket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
        CQuarvSocket* held = &mainSocket;
        SetMainSocket(&held);

        CHost host;
        CQuarvParse request;
        auto requestFolder = [&] {
            request.Reset();
            request.SetCommand("file");
            request.SetSubCommand("list");
            request.SetString("option", L"all");
            request.SetString("path", L"/bench");
            request.SetString("id", L"kim");
            return connection.Send(request);
        };

        // The request over the socket until the list is shown sorted, the lines kept.
        std::vector<std::string> lines;
        printf("host made\n");
        fflush(stdout);
        host.Start();
        printf("started\n");
        fflush(stdout);
        CQuarvParse received;
        LARGE_INTEGER t0 = Now();
        if (!requestFolder()) return 1;
        for (;;) {
            if (!connection.ReadLine(line)) {
                fprintf(stderr, "the listing stopped after %zu lines\n", lines.size());
                return 1;
            }
            lines.push_back(line);
            if (lines.size() % 1000 == 1) {
                printf("line %zu at %.2f s\n", lines.size(), Seconds(t0, Now()));
                fflush(stdout);
            }
            received.Reset();
            received.Parse(line.c_str(), static_cast<int>(line.size()));
            host.Reply(&received);
            if (received.Check("status", L"end") || received.Check("status", L"error")) break;
        }
        host.Show();
        const double endToEnd = Seconds(t0, Now());
        printf("listed once (%.1f s); again %d times...\n", endToEnd, runs);
        fflush(stdout);
        const int rows = host.list.GetItemCount();

        // The same lines again, as often as asked: the best of each.
        double parse = 1e9, listing = 1e9;
        for (int run = 0; run < runs; ++run) {
            LARGE_INTEGER p0 = Now();
            for (const std::string& l : lines) {
                received.Reset();
                received.Parse(l.c_str(), static_cast<int>(l.size()));
            }
            parse = std::min(parse, Seconds(p0, Now()));

            host.Start();
            LARGE_INTEGER l0 = Now();
            for (const std::string& l : lines) {
                received.Reset();
                received.Parse(l.c_str(), static_cast<int>(l.size()));
                host.Reply(&received);
            }
            host.Show();
            listing = std::min(listing, Seconds(l0, Now()));
        }
        const bool sorted = host.list.GetItemCount() == rows && rows > 0 &&
                            host.list.GetItemText(0, 0).Left(6) == L"folder" &&
                            host.list.GetItemText(rows - 1, 0).Left(4) == L"file";
        printf("reply lines: %zu, rows shown: %d, folders in the tree: %d, sorted: %s\n", lines.size(), rows,
               host.tree.GetNodeRecord(host.tree.GetRootOfKind(FIF_AREA_PERSONAL))->Parent, sorted ? "yes" : "no");
        printf("request to the list shown sorted (server included): %.1f ms\n", endToEnd * 1000);
        printf("reply lines listed until shown sorted: %.1f ms\n", listing * 1000);
        printf("reply lines parsed alone:             %.1f ms\n", parse * 1000);
        printf("ratio listed / parsed: %.2f\n", listing / parse);
        SetMainSocket(nullptr);
        status = sorted ? 0 : 2;
    }
    RemoveTree(folder);
    WSACleanup();
    return status;
}
