// transfer_window_bench: many small files through the transfer window, beside the same files
// through bare CQuarvFileTransfer workers that send the same requests over the same kind of
// connection, in one run. The window's rows are added, shown, run and removed; each step is
// timed, and the files per second of both are given with their ratio.
//   transfer_window_bench [--files N] [--file-size bytes] [--runs N] [--address 127.x.y.z]
#include <winsock2.h>
#include "tests/control/ServerRelay.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/TransferDlg.h"
#include "control/transfer/TransferDlgRes.h"
#include "devserver/DevServer.h"
#include "common/CommandCodes.h"
#include "common/PathUtil.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocketManager.h"
#include "common/QuarvText.h"
#include "frame/MessageBox.h"
#include "ui/Skin.h"
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Pump(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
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

bool MakeFile(const std::wstring& path, unsigned long long size, unsigned seed) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    unsigned value = seed * 2654435761u + 1;
    for (char& c : bytes) {
        value = value * 1103515245u + 12345u;
        c = static_cast<char>(value >> 16);
    }
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    CloseHandle(file);
    return ok;
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(file);
    return bytes;
}

std::wstring FileName(int i) {
    wchar_t name[32];
    swprintf(name, 32, L"s%05d.bin", i);
    return name;
}

// The current user's registry in a scratch key with the application data in the bench's folder.
class ScratchUser {
public:
    explicit ScratchUser(const std::wstring& appData) {
        m_path = L"Software\\QvBench\\window-" + std::to_wstring(GetCurrentProcessId());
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
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

private:
    HKEY m_key = nullptr;
    std::wstring m_path;
};

// The main control's part: MM_SEND goes out on the relay's connection; the ends are counted.
class CMainStandIn : public CWnd {
public:
    explicit CMainStandIn(qvxw::CServerRelay& relay) : m_relay(relay) {
        CreateEx(0, nullptr, L"bench main", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
        SetMainControl(this);
    }
    ~CMainStandIn() override {
        SetMainControl(nullptr);
        DestroyWindow();
    }
    int ends = 0;

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        if (code == MM_SEND) m_relay.Send(reinterpret_cast<CQuarvParse*>(argument));
        else if (code == MM_REFRESH && argument == 0xF) ++ends;
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    qvxw::CServerRelay& m_relay;
};

BEGIN_MESSAGE_MAP(CMainStandIn, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

// The same files with bare workers: the window's requests, one file at a time, the replies and
// the results reaching this window as they reach the transfer window.
class CBareDriver : public CWnd {
public:
    CBareDriver(qvxw::CServerRelay& relay, const std::wstring& local) : m_relay(relay), m_local(local) {
        CreateEx(0, nullptr, L"bench bare", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
    }
    ~CBareDriver() override { DestroyWindow(); }

    // Runs every file; false when one failed.
    bool Run(int files, unsigned long long size) {
        m_files = files;
        m_size = size;
        m_next = 0;
        m_failed = false;
        m_done = false;
        m_granted = false;
        CQuarvParse start;
        start.Reset();
        start.SetCommand("file");
        start.SetSubCommand("transfer");
        start.SetString("status", L"start");
        m_relay.Send(&start);
        Pump([&] { return m_done; }, 600000);
        return m_done && !m_failed;
    }

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        CQuarvParse* record = reinterpret_cast<CQuarvParse*>(argument);
        if (code == MM_TRANSFER) {
            std::unique_ptr<CQuarvParse> owned(record);
            if (!m_granted && record->Check("status", L"ok")) {
                m_granted = true;
                m_number = record->GetInt("num");
                if (GetSocketManager()->Connect(m_number) < 0) Fail();
                else Request();
            }
        } else if (code == MM_DOWNLOAD && record) {
            if (m_item && record == m_item->GetResult()) {
                bool ok = record->Check("status", L"end");
                m_item->Close();
                m_item.reset();
                if (!ok) Fail();
                else Request();
            } else if (record->Check("status", L"ok") && m_item) {
                if (!m_item->Open()) return Fail(), 0;
                m_item->Start(record->GetInt("num"), &m_total, 0);
            } else {
                Fail();
            }
        }
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    void Fail() {
        m_failed = true;
        m_done = true;
    }
    void Request() {
        if (m_next >= m_files) {
            m_done = true;
            return;
        }
        const std::wstring name = FileName(m_next++);
        CQuarvParse row;
        row.Reset();
        row.SetCommand("file");
        row.SetString("name", name.c_str());
        row.SetInt64("size", static_cast<__int64>(m_size));
        row.SetString("status", L"server");
        row.SetString("type", L"F");
        row.SetString("path", L"/bench");
        row.SetString("target", m_local.c_str());
        m_item.reset(new CQuarvFileTransfer(this, 0, &row));
        // What the window asks for a row with no local file and the "ask" policy.
        CQuarvParse request;
        request.Reset();
        request.SetCommand("download");
        request.SetString("status", L"start");
        request.SetString("option", L"none");
        request.SetString("name", name.c_str());
        request.SetInt64("size", m_item->GetFileSize());
        request.SetString("path", L"/bench");
        request.SetString("type", L"F");
        request.SetString("spath", L"");
        request.SetString("sid", L"");
        m_relay.Send(&request);
    }

    qvxw::CServerRelay& m_relay;
    std::wstring m_local;
    std::unique_ptr<CQuarvFileTransfer> m_item;
    CQuarvFile m_total;
    int m_files = 0, m_next = 0, m_number = 0;
    unsigned long long m_size = 0;
    bool m_failed = false, m_done = false, m_granted = false;
};

BEGIN_MESSAGE_MAP(CBareDriver, CWnd)
    ON_MESSAGE(WM_QUARV_COMMAND, OnQuarvCommand)
END_MESSAGE_MAP()

int AnswerBoxes(HWND, LPCWSTR, LPCWSTR, UINT, void*) { return IDOK; }

struct Figures {
    std::vector<double> add, show, run, bare, remove;
};

}

int wmain(int argc, wchar_t** argv) {
    int files = 10000, runs = 1;
    unsigned long long fileSize = 4096;
    std::string address = "127.0.98.1";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::wstring key = argv[i];
        if (key == L"--files") files = _wtoi(argv[i + 1]);
        else if (key == L"--file-size") fileSize = _wtoi64(argv[i + 1]);
        else if (key == L"--runs") runs = _wtoi(argv[i + 1]);
        else if (key == L"--address") {
            std::wstring value = argv[i + 1];
            address.assign(value.begin(), value.end());
        }
    }
    if (files < 1 || runs < 1) return 1;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    frame::SetMessageBoxHook(&AnswerBoxes, nullptr);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"qv-window-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring appData = folder + L"\\appdata";
    CreateDirectoryW(appData.c_str(), nullptr);
    int status = 0;
    {
        ScratchUser user(appData);
        CQuarvSettings::WriteServer(CString(std::wstring(address.begin(), address.end()).c_str()));
        devserver::Server server;
        devserver::Options options;
        options.address = address;
        options.dataFolder = folder + L"\\data";
        std::string error;
        if (!server.Start(options, &error)) {
            fprintf(stderr, "transfer_window_bench: %s\n", error.c_str());
            return 1;
        }
        const std::wstring data = server.UserFolder(L"demo", L"kim") + L"\\bench";
        CreateDirectoryW(data.c_str(), nullptr);
        bool made = true;
        for (int i = 0; i < files && made; ++i) made = MakeFile(data + L"\\" + FileName(i), fileSize, 10 + i);
        if (!made) {
            fprintf(stderr, "transfer_window_bench: cannot make the test files\n");
            return 1;
        }
        printf("transfer_window_bench (%s): %d files of %llu bytes, %d run%s, on %s\n",
               sizeof(void*) == 8 ? "x86_64" : "i686", files, fileSize, runs, runs > 1 ? "s" : "", address.c_str());
        fflush(stdout);

        CQuarvText::Load(L"English");
        g_skin.Init(1, GetProgramFolder() + L"\\res");
        qvxw::CServerRelay relay;
        if (!relay.Connect(L"demo", L"kim", L"kim1234", 20000)) {
            fprintf(stderr, "transfer_window_bench: no login\n");
            return 1;
        }
        CMainStandIn main(relay);
        Figures figures;
        bool same = true;
        for (int run = 0; run < runs && status == 0; ++run) {
            const std::wstring bareLocal = folder + L"\\bare" + std::to_wstring(run);
            const std::wstring windowLocal = folder + L"\\window" + std::to_wstring(run);
            CreateDirectoryW(bareLocal.c_str(), nullptr);
            CreateDirectoryW(windowLocal.c_str(), nullptr);

            // Bare workers, the same requests.
            {
                CBareDriver bare(relay, bareLocal);
                SetTransferDlg(&bare);
                LARGE_INTEGER start = Now();
                bool ok = bare.Run(files, fileSize);
                double seconds = Seconds(start, Now());
                SetTransferDlg(nullptr);
                GetSocketManager()->Close();
                CQuarvParse end;
                end.Reset();
                end.SetCommand("file");
                end.SetSubCommand("transfer");
                end.SetString("status", L"end");
                relay.Send(&end);
                if (!ok) {
                    fprintf(stderr, "transfer_window_bench: a bare download failed\n");
                    status = 2;
                    break;
                }
                figures.bare.push_back(files / seconds);
            }

            // The window: rows added as the explorer adds them, shown, run, then removed.
            CTransferDlg window;
            if (!window.Create(IDD_TRANSFER, nullptr)) {
                fprintf(stderr, "transfer_window_bench: no window\n");
                return 1;
            }
            SetTransferDlg(&window);
            LARGE_INTEGER start = Now();
            CQuarvParse row;
            for (int i = 0; i < files; ++i) {
                row.Reset();
                row.SetCommand("file");
                row.SetString("name", FileName(i).c_str());
                row.SetInt64("size", static_cast<__int64>(fileSize));
                row.SetInt("num", 0);
                row.SetString("status", L"server");
                row.SetString("type", L"F");
                row.SetString("path", L"/bench");
                row.SetString("target", windowLocal.c_str());
                row.Build();
                window.SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(&row));
            }
            figures.add.push_back(Seconds(start, Now()));
            start = Now();
            window.ShowWindow(SW_SHOW);
            window.UpdateWindow();
            Pump([] { return false; }, 0);
            figures.show.push_back(Seconds(start, Now()));
            const int ends = main.ends;
            start = Now();
            window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRANSFER_START, BN_CLICKED),
                               reinterpret_cast<LPARAM>(window.m_btnStart.GetSafeHwnd()));
            bool ended = Pump([&] { return main.ends > ends; }, 3600000);
            double seconds = Seconds(start, Now());
            int complete = 0;
            for (int r = 0; r < window.GetRowCount(); ++r)
                if (window.GetRowItem(r)->IsComplete()) ++complete;
            if (!ended || complete != files) {
                fprintf(stderr, "transfer_window_bench: %d of %d rows complete\n", complete, files);
                status = 2;
            }
            figures.run.push_back(files / seconds);
            start = Now();
            window.OnRemoveFinished();
            Pump([&] { return window.GetRetiredCount() == 0; }, 60000);
            figures.remove.push_back(Seconds(start, Now()));
            window.OnCancel();
            SetTransferDlg(nullptr);
            window.DestroyWindow();

            for (int i : {0, files / 2, files - 1}) {
                std::string served = ReadFileBytes(data + L"\\" + FileName(i));
                same = same && ReadFileBytes(windowLocal + L"\\" + FileName(i)) == served &&
                       ReadFileBytes(bareLocal + L"\\" + FileName(i)) == served;
            }
        }
        if (!same) {
            fprintf(stderr, "transfer_window_bench: a file differs\n");
            status = 2;
        }
        if (status == 0) {
            const double window = Median(figures.run), bare = Median(figures.bare);
            printf("  rows added (MM_BACKUP):         %8.3f s  (%.0f rows/s)\n", Median(figures.add),
                   files / Median(figures.add));
            printf("  window shown with its rows:     %8.3f s\n", Median(figures.show));
            printf("  run through the window:         %8.1f files/s\n", window);
            printf("  the same with bare workers:     %8.1f files/s\n", bare);
            printf("  window / bare:                  %8.3f  (goal 0.8 or more)\n", bare > 0 ? window / bare : 0.0);
            printf("  finished rows removed:          %8.3f s\n", Median(figures.remove));
        }
        server.Stop();
    }
    RemoveTree(folder);
    return status;
}
