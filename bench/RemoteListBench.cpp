// remote_list_bench: a server folder of 10,000 entries listed into the remote tree and file list
// until the list is shown sorted, beside the parsing of the same reply lines alone, measured in
// one run and printed with their ratio. The folder comes from the in-process devserver; its reply
// lines are read once over the main socket and then handed to the controls as the explorer view
// hands them (a parsed record per line).
//   remote_list_bench [--count N] [--address 127.x.y.z] [--runs N]
#include <winsock2.h>
#include "bench/BenchClock.h"
#include "devserver/DemoClient.h"
#include "devserver/DevServer.h"
#include "tests/support/TestSupport.h"
#include "control/explorer/RemoteFile.h"
#include "control/explorer/RemoteTree.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvParse.h"
#include "common/QuarvSocket.h"
#include <algorithm>
#include <commctrl.h>
#include <shellapi.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The bench's folder goes with everything in it.
void RemoveFolder(const std::wstring& path) {
    std::wstring from = path + L'\0';  // the list of names ends with a second zero
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&operation);
}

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
    int status = 1;
    {
        // The settings and the log go to scratch places of the run, not the user's own.
        qvtest::ScratchRegistry registry;
        qvtest::ScratchAppData appData;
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
        // The client's own socket, blocking (no owner window): a whole line per Receive.
        CQuarvSocket connection;
        CQuarvParse received;
        CQuarvParse login;
        devserver::BuildDemoLogin(login);
        login.Build();
        bool connected = connection.Create() >= 0 && connection.Connect(address.c_str(), 9901) >= 0;
        // The status word is its owner's to keep: here, connected as soon as the connection stands.
        if (connected) connection.SetStatus(SOCK_STATUS_CONNECTED);
        if (!connected || connection.Receive(&received) <= 0 || connection.Send(&login) <= 0 ||
            connection.Receive(&received) <= 0 || !received.Check("status", L"ok")) {
            fprintf(stderr, "no login\n");
            return 1;
        }
        connection.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
        printf("logged in\n");
        fflush(stdout);
        g_LoginInfo.Reset();
        g_LoginInfo.SetCommand("login");
        g_LoginInfo.SetString("id", L"kim");
        g_LoginInfo.SetString("domain", L"demo");
        CQuarvSocket* held = &connection;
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
            request.Build();
            return connection.Send(&request) > 0;
        };

        // The request over the socket until the list is shown sorted, the lines kept.
        std::vector<std::string> lines;
        host.Start();
        LARGE_INTEGER t0 = Now();
        if (!requestFolder()) return 1;
        for (;;) {
            received.Reset();
            int length = connection.Receive(&received);
            if (length <= 0) {
                fprintf(stderr, "the listing stopped after %zu lines\n", lines.size());
                return 1;
            }
            received.Build();
            lines.emplace_back(received.GetText(), static_cast<size_t>(received.GetLength()));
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
    RemoveFolder(folder);
    WSACleanup();
    return status;
}
