// transfer_bench: the speed of a download and an upload through CQuarvFileTransfer against the
// in-process devserver, beside a plain Winsock copy of the same bytes over loopback into a file,
// measured in one run and printed with their ratios.
//   transfer_bench [--size MiB] [--address 127.x.y.z]
#include <winsock2.h>
#include <ws2tcpip.h>
#include "bench/BenchClock.h"
#include "devserver/DevServer.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocketManager.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kRawPort = 9950;
const DWORD kBlock = 1 << 20;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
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

// The current user's registry in a scratch key, with the application-data folder (the log)
// pointed into the bench's own folder, for the run's life.
class ScratchUser {
public:
    ScratchUser(const std::wstring& appData) {
        m_path = L"Software\\QvBench\\run-" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
        HKEY folders = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(folders, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(appData.c_str()),
                           static_cast<DWORD>((appData.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(folders);
        }
    }
    ~ScratchUser() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }

private:
    HKEY m_key = nullptr;
    std::wstring m_path;
};

// Takes the workers' results.
class COwner : public CWnd {
public:
    COwner() { CreateEx(0, nullptr, L"bench owner", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr); }
    ~COwner() override { DestroyWindow(); }
    int results = 0;
    std::string status;

protected:
    LRESULT OnQuarvCommand(WPARAM wParam, LPARAM lParam) {
        CQuarvParse* record = reinterpret_cast<CQuarvParse*>(lParam);
        if ((wParam == MM_DOWNLOAD || wParam == MM_UPLOAD) && record) {
            ++results;
            CString text = record->GetString("status");
            status = Narrow(std::wstring(text.GetString()));
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwner, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

bool WaitForResult(COwner& owner, int count) {
    DWORD start = GetTickCount();
    while (owner.results < count) {
        if (GetTickCount() - start > 30 * 60 * 1000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

bool MakeFile(const std::wstring& path, unsigned long long size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> block(kBlock);
    unsigned value = 12345;
    bool ok = true;
    for (unsigned long long left = size; left > 0 && ok;) {
        DWORD n = static_cast<DWORD>(left < kBlock ? left : kBlock);
        for (DWORD i = 0; i < n; ++i) {
            value = value * 1103515245u + 12345u;
            block[i] = static_cast<unsigned char>(value >> 16);
        }
        DWORD written = 0;
        ok = WriteFile(file, block.data(), n, &written, nullptr) && written == n;
        left -= n;
    }
    CloseHandle(file);
    return ok;
}

bool SameFiles(const std::wstring& a, const std::wstring& b) {
    HANDLE fa = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE fb = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
    std::vector<char> ba(kBlock), bb(kBlock);
    while (same) {
        DWORD na = 0, nb = 0;
        same = ReadFile(fa, ba.data(), kBlock, &na, nullptr) && ReadFile(fb, bb.data(), kBlock, &nb, nullptr) &&
               na == nb && memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0) break;
    }
    if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
    if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
    return same;
}

// One blocking line exchange on the main connection.
bool Ask(CQuarvSocket& main, CQuarvParse& request, CQuarvParse& reply) {
    request.Build();
    return main.Send(&request) > 0 && main.Receive(&reply) > 0;
}

std::string StatusOf(const CQuarvParse& reply) {
    CString text = reply.GetString("status");
    return Narrow(std::wstring(text.GetString()));
}

// The same bytes from a plain Winsock sender thread into a file written with plain WriteFile.
double RawCopy(const std::string& address, const std::wstring& source, const std::wstring& target) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(kRawPort);
    sa.sin_addr.s_addr = inet_addr(address.c_str());
    if (bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(listener, 1) != 0) {
        closesocket(listener);
        return -1;
    }
    std::thread sender([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        HANDLE file = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        std::vector<char> block(kBlock);
        DWORD n = 0;
        while (file != INVALID_HANDLE_VALUE && ReadFile(file, block.data(), kBlock, &n, nullptr) && n > 0) {
            const char* p = block.data();
            for (DWORD left = n; left > 0;) {
                int sent = send(s, p, static_cast<int>(left), 0);
                if (sent <= 0) {
                    left = 0;
                    break;
                }
                p += sent;
                left -= static_cast<DWORD>(sent);
            }
        }
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        shutdown(s, SD_SEND);
        closesocket(s);
    });
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    LARGE_INTEGER start = Now();
    double seconds = -1;
    if (connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) {
        HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        std::vector<char> block(kBlock);
        for (;;) {
            int n = recv(client, block.data(), static_cast<int>(kBlock), 0);
            if (n <= 0) break;
            DWORD written = 0;
            WriteFile(file, block.data(), static_cast<DWORD>(n), &written, nullptr);
        }
        CloseHandle(file);
        seconds = Seconds(start, Now());
    }
    closesocket(client);
    closesocket(listener);
    sender.join();
    return seconds;
}

}

int wmain(int argc, wchar_t** argv) {
    unsigned long long mib = 256;
    std::string address = "127.0.99.1";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::wstring name = argv[i];
        if (name == L"--size") mib = wcstoull(argv[i + 1], nullptr, 10);
        else if (name == L"--address") address = Narrow(argv[i + 1]);
    }
    const unsigned long long size = mib * 1024 * 1024;

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"qvbench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring local = folder + L"\\local";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(local.c_str(), nullptr);
    int status = 1;
    {
        ScratchUser user(folder);
        CQuarvSettings::WriteServer(CString(std::wstring(address.begin(), address.end()).c_str()));
        devserver::Server server;
        devserver::Options options;
        options.address = address;
        options.dataFolder = folder + L"\\data";
        std::string error;
        if (!server.Start(options, &error)) {
            fprintf(stderr, "transfer_bench: %s\n", error.c_str());
            return 1;
        }
        const std::wstring home = server.UserFolder(L"demo", L"kim");
        const std::wstring served = home + L"\\bench.bin";
        printf("transfer_bench: %llu MiB on %s\n", mib, address.c_str());
        if (!MakeFile(served, size)) {
            fprintf(stderr, "transfer_bench: cannot make the test file\n");
            return 1;
        }

        COwner owner;
        CQuarvSocket main;
        CQuarvParse reply;
        main.Create();
        main.Connect();
        main.SetStatus(SOCK_STATUS_CONNECTED);
        main.Receive(&reply);
        CQuarvParse request;
        request.Reset();
        request.SetCommand("login");
        request.SetString("id", L"kim");
        request.SetScrambled("pw", L"kim1234", L"kim");
        request.SetString("domain", L"demo");
        request.SetFlag(2);  // as the transfer program logs in: no lists follow the reply
        bool ready = Ask(main, request, reply) && StatusOf(reply) == "ok";
        request.Reset();
        request.SetCommand("file");
        request.SetSubCommand("transfer");
        request.SetString("status", L"start");
        ready = ready && Ask(main, request, reply) && StatusOf(reply) == "ok" &&
                GetSocketManager()->Connect(reply.GetInt("num")) == 0;
        if (!ready) {
            fprintf(stderr, "transfer_bench: no transfer run\n");
            main.Close();
            return 1;
        }

        // Download through the worker.
        CQuarvFile total;
        CQuarvParse item;
        item.Reset();
        item.SetCommand("file");
        item.SetString("name", L"bench.bin");
        item.SetInt64("size", static_cast<__int64>(size));
        item.SetString("status", L"server");
        item.SetString("type", L"F");
        item.SetString("path", L"/");
        item.SetString("target", local.c_str());
        CQuarvFileTransfer down(&owner, 0, &item);
        request.Reset();
        request.SetCommand("download");
        request.SetString("status", L"start");
        request.SetString("option", L"over");
        request.SetString("name", L"bench.bin");
        request.SetInt64("size", 0);
        request.SetString("path", L"/");
        request.SetString("type", L"F");
        double downSeconds = -1;
        std::string downStatus;
        if (Ask(main, request, reply) && StatusOf(reply) == "ok" && down.Open()) {
            LARGE_INTEGER start = Now();
            down.Start(reply.GetInt("num"), &total, 0);
            if (WaitForResult(owner, 1)) downSeconds = Seconds(start, Now());
            downStatus = owner.status;
        }
        down.Close();
        const bool downSame = SameFiles(served, local + L"\\bench.bin");

        // Upload through the worker, back under another name.
        item.Reset();
        item.SetCommand("file");
        item.SetString("name", L"bench.bin");
        item.SetInt64("size", static_cast<__int64>(size));
        item.SetString("status", L"client");
        item.SetString("type", L"F");
        item.SetString("path", local.c_str());
        item.SetString("target", L"/up");
        CreateDirectoryW((home + L"\\up").c_str(), nullptr);
        CQuarvFileTransfer up(&owner, 0, &item);
        request.Reset();
        request.SetCommand("upload");
        request.SetString("status", L"start");
        request.SetString("option", L"over");
        request.SetString("name", L"bench.bin");
        request.SetInt64("size", static_cast<__int64>(size));
        request.SetString("type", L"F");
        request.SetString("path", L"/up");
        double upSeconds = -1;
        std::string upStatus;
        if (Ask(main, request, reply) && StatusOf(reply) == "ok" && up.Open()) {
            LARGE_INTEGER start = Now();
            up.Start(reply.GetInt("num"), &total, 0);
            if (WaitForResult(owner, 2)) upSeconds = Seconds(start, Now());
            upStatus = owner.status;
        }
        up.Close();
        // The server has the whole file once it has read the end frame.
        for (int i = 0; i < 100 && server.RequestCount("transfer.upload.end") == 0; ++i) Sleep(50);
        const bool upSame = SameFiles(served, home + L"\\up\\bench.bin");
        GetSocketManager()->Close();
        main.Close();

        // The same bytes over a plain loopback connection.
        const double rawSeconds = RawCopy(address, served, local + L"\\raw.bin");
        const bool rawSame = SameFiles(served, local + L"\\raw.bin");

        const double megabytes = static_cast<double>(size) / 1e6;
        auto rate = [&](double seconds) { return seconds > 0 ? megabytes / seconds : 0.0; };
        printf("  download (CQuarvFileTransfer): %8.3f s %9.1f MB/s  %s%s\n", downSeconds, rate(downSeconds),
               downStatus.c_str(), downSame ? "" : "  CONTENT DIFFERS");
        printf("  upload   (CQuarvFileTransfer): %8.3f s %9.1f MB/s  %s%s\n", upSeconds, rate(upSeconds),
               upStatus.c_str(), upSame ? "" : "  CONTENT DIFFERS");
        printf("  raw loopback copy into a file: %8.3f s %9.1f MB/s%s\n", rawSeconds, rate(rawSeconds),
               rawSame ? "" : "  CONTENT DIFFERS");
        if (rawSeconds > 0 && downSeconds > 0 && upSeconds > 0) {
            printf("  download / raw: %.3f\n", rate(downSeconds) / rate(rawSeconds));
            printf("  upload / raw:   %.3f\n", rate(upSeconds) / rate(rawSeconds));
        }
        fflush(stdout);
        status = (downSame && upSame && rawSame && downStatus == "end" && upStatus == "end") ? 0 : 2;
    }
    RemoveTree(folder);
    return status;
}
