// transfer_window_bench: many small files through the transfer window, beside the same files
// through bare CQuarvFileTransfer workers that send the same requests over the same kind of
// connection, in one run. The window's rows are added, shown, run and removed; each step is
// timed, and the files per second of both are given with their ratio.
//   transfer_window_bench [--files N] [--file-size bytes] [--runs N] [--address 127.x.y.z]
#include <winsock2.h>
#include "tests/control/ServerRelay.h"
#include "tests/support/TestData.h"
#include "tests/support/TestSupport.h"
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
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seconds since a point of the steady clock.
double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The list comes in by value, so nth_element may reorder it without touching the caller's figures.
// An even count gives the upper of the two middle values: with 4 entries the index is 2, the third
// smallest. An empty list gives 0.
double Middle(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The stand-in on its address with its data in the folder, and the client pointed at it.
bool StartServer(devserver::Server& server, const std::string& address, const std::wstring& data) {
    devserver::Options options;
    options.dataFolder = data;
    options.address = address;
    std::string error;
    // The client's setting is written only once the server has started, so a failed start leaves
    // it as it was. Widening the address character by character is enough for digits and dots.
    const bool started = server.Start(options, &error);
    if (!started) fprintf(stderr, "transfer_window_bench: %s\n", error.c_str());
    else CQuarvSettings::WriteServer(CString(std::wstring(address.begin(), address.end()).c_str()));
    return started;
}

// Files on the server, requests and the final comparison all take their names from here, so the
// three must keep using it. The number is padded to five digits: 7 gives s00007.bin.
std::wstring FileName(int i) {
    wchar_t name[32];
    swprintf(name, 32, L"s%05d.bin", i);
    return name;
}

// "file"/"transfer" with the status: the start or the end of a transfer run.
void TransferRequest(CQuarvParse& request, const wchar_t* status) {
    request.Reset();
    request.SetCommand("file");
    request.SetSubCommand("transfer");
    request.SetString("status", status);
    request.Build();
}

// The main control's part: MM_SEND goes out on the relay's connection; the ends are counted.
class CMainStandIn : public CWnd {
public:
    explicit CMainStandIn(qvxw::CServerRelay& relay) : m_relay(relay) {
        // A message-only window: it takes sent and posted messages but is never drawn. It is
        // registered only once the handle exists.
        CreateEx(0, nullptr, L"bench main", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
        SetMainControl(this);
    }
    ~CMainStandIn() override {
        // Unregistered before it is destroyed, so that the registry does not hand out a window
        // that is going away.
        SetMainControl(nullptr);
        DestroyWindow();
    }
    int ends = 0;

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        // The record is only passed on to the relay here; unlike MM_TRANSFER in CBareDriver, this
        // handler does not delete it.
        if (code == MM_SEND) m_relay.Send(reinterpret_cast<CQuarvParse*>(argument));
        else if (code == MM_REFRESH && argument == 0xF) ++ends;
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    // Held by reference, so the relay has to outlive this window; wmain declares the relay first
    // for that reason.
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
        // All progress is reset before the start request goes out, because the handlers that the
        // pump below runs decide by these fields what a message means.
        m_files = files;
        m_size = size;
        m_next = 0;
        m_failed = false;
        m_done = false;
        m_granted = false;
        CQuarvParse start;
        TransferRequest(start, L"start");
        m_relay.Send(&start);
        // Everything after the start request happens inside this pump: OnQuarvCommand moves from
        // file to file until m_done is set. If the wait gives up first, m_done is still false and
        // the run counts as failed.
        qvtest::PumpUntil([&] { return m_done; }, 3600000);
        return m_done && !m_failed;
    }

protected:
    LRESULT OnQuarvCommand(WPARAM code, LPARAM argument) {
        CQuarvParse* record = reinterpret_cast<CQuarvParse*>(argument);
        if (code == MM_TRANSFER) {
            // The handler owns an MM_TRANSFER record, and the unique_ptr frees it on every path,
            // including replies that are not acted on.
            std::unique_ptr<CQuarvParse> owned(record);
            // Only the first "ok" counts. A second one would connect again and send another
            // request while a file is under way. Any other status leaves the driver waiting.
            if (!m_granted && record->Check("status", L"ok")) {
                m_granted = true;
                m_number = record->GetInt("num");
                if (GetSocketManager()->Connect(m_number) < 0) Fail();
                else Request();
            }
        } else if (code == MM_DOWNLOAD && record) {
            // MM_DOWNLOAD carries two things: the worker's own result and the server's reply to a
            // request. Only the address of the record tells them apart, so this test must come
            // before the status is read as a reply.
            if (m_item && record == m_item->GetResult()) {
                // The status is read before the item is reset, since the record is the item's own
                // result and must not be used once the item is gone.
                bool ok = record->Check("status", L"end");
                m_item->Close();
                m_item.reset();
                if (!ok) Fail();
                else Request();
            } else if (record->Check("status", L"ok") && m_item) {
                if (!m_item->Open()) return Fail(), 0;
                // The reply's number goes to the worker, and the same m_total is passed for each
                // file of the driver, so the driver must outlive its workers.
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
        // Both flags are needed: m_done ends the pump in Run, and m_failed turns its answer into
        // false.
        m_failed = true;
        m_done = true;
    }
    void Request() {
        // Called once after the connection and once after each good result, which keeps a single
        // file under way. With 3 files the calls ask for 0, 1 and 2, and the fourth finds m_next
        // at 3 and ends the run.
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
        // The item exists before the request is sent, because the "ok" reply is accepted only
        // while m_item is set.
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

// One value per run and side: add, show and remove are in seconds, run and bare in files per
// second.
struct Figures {
    std::vector<double> add, show, run, bare, remove;
};

}

// Returns 0 when all went well, 1 when the arguments or the setup fail, and 2 when a transfer
// fails or a received file differs.
int wmain(int argc, wchar_t** argv) {
    int files = 10000, runs = 1;
    unsigned long long fileSize = 4096;
    std::string address = "127.0.98.1";
    // Arguments are read in pairs. A last key without a value is ignored, and so is an unknown key
    // with its value: "--files 500 --runs" sets 500 files and leaves one run.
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
    // Message boxes are answered with IDOK, so that none waits for a person in the middle of a
    // timed run.
    frame::SetMessageBoxHook(&AnswerBoxes, nullptr);

    int status = 0;
    {
        // The scratch objects come first, so that they are in place when StartServer writes the
        // client's setting, and they are destroyed last, after the relay, the windows and the
        // server object.
        qvtest::ScratchRegistry registry;
        qvtest::ScratchAppData appData;
        qvtest::ScratchFolder scratch;
        const std::wstring folder = scratch.Path();
        devserver::Server server;
        if (!StartServer(server, address, folder + L"\\data")) return 1;
        // The folder belongs to the user that the relay logs in as below, and its last part
        // matches the "/bench" path in the requests of both sides. These have to change together.
        const std::wstring data = server.UserFolder(L"demo", L"kim") + L"\\bench";
        CreateDirectoryW(data.c_str(), nullptr);
        bool made = true;
        for (int i = 0; i < files && made; ++i)
            made = qvtest::WriteBytes(data + L"\\" + FileName(i), qvtest::Bytes(static_cast<size_t>(fileSize), 10 + i));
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
        // Must exist before either side runs: the window's MM_SEND requests and its end notice
        // come here. Being declared after the relay, it is destroyed before it.
        CMainStandIn main(relay);
        Figures figures;
        bool same = true;
        for (int run = 0; run < runs && status == 0; ++run) {
            // Each run and each side gets its own folder, so no target file is there beforehand.
            // The bare request is written for that case, and a leftover file would make the two
            // sides do different work.
            const std::wstring bareLocal = folder + L"\\bare" + std::to_wstring(run);
            const std::wstring windowLocal = folder + L"\\window" + std::to_wstring(run);
            CreateDirectoryW(bareLocal.c_str(), nullptr);
            CreateDirectoryW(windowLocal.c_str(), nullptr);

            // Bare workers, the same requests.
            auto runBare = [&] {
                CBareDriver bare(relay, bareLocal);
                // The driver takes the transfer window's place in the registry, so the replies
                // come to it. The window side registers itself the same way.
                SetTransferDlg(&bare);
                auto start = std::chrono::steady_clock::now();
                // The time covers the start request, the grant and the connection as well as the
                // files, just as the window's time runs from the click on its start button.
                bool ok = bare.Run(files, fileSize);
                double seconds = Since(start);
                SetTransferDlg(nullptr);
                // The connection is closed and the end is sent before the result is looked at, so
                // a failed run is ended on the server too.
                GetSocketManager()->Close();
                CQuarvParse end;
                TransferRequest(end, L"end");
                relay.Send(&end);
                if (!ok) {
                    fprintf(stderr, "transfer_window_bench: a bare download failed\n");
                    status = 2;
                    return;
                }
                figures.bare.push_back(files / seconds);
            };
            // The window: rows added as the explorer adds them, shown, run, then removed.
            auto runWindow = [&] {
                CTransferDlg window;
                if (!window.Create(IDD_TRANSFER, nullptr)) {
                    fprintf(stderr, "transfer_window_bench: no window\n");
                    status = 1;
                    return;
                }
                SetTransferDlg(&window);
                auto start = std::chrono::steady_clock::now();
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
                    // SendMessage returns only after the window has handled the row, which is why
                    // one record can be reset and filled again for the next file.
                    window.SendMessage(WM_QUARV_COMMAND, MM_BACKUP, reinterpret_cast<LPARAM>(&row));
                }
                figures.add.push_back(Since(start));
                start = std::chrono::steady_clock::now();
                window.ShowWindow(SW_SHOW);
                // UpdateWindow paints at once instead of waiting for the queue, and the pump then
                // handles what is queued, so the figure includes drawing the rows.
                window.UpdateWindow();
                qvtest::Pump(0);
                figures.show.push_back(Since(start));
                // The count of ends is never set back, so the wait compares with its value from
                // before the click: if it stands at 1, the run is over when it reaches 2.
                const int ends = main.ends;
                start = std::chrono::steady_clock::now();
                // The same message a real click on the button sends, so the run goes through the
                // window's own command handling.
                window.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRANSFER_START, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(window.m_btnStart.GetSafeHwnd()));
                bool ended = qvtest::PumpUntil([&] { return main.ends > ends; }, 3600000);
                double seconds = Since(start);
                int complete = 0;
                for (int r = 0; r < window.GetRowCount(); ++r)
                    if (window.GetRowItem(r)->IsComplete()) ++complete;
                // The end notice alone does not prove success, so each row must be complete as
                // well.
                if (!ended || complete != files) {
                    fprintf(stderr, "transfer_window_bench: %d of %d rows complete\n", complete, files);
                    status = 2;
                }
                // Stored even when rows are missing, but that run has set the status to 2, and
                // then no figures are printed.
                figures.run.push_back(files / seconds);
                start = std::chrono::steady_clock::now();
                window.OnRemoveFinished();
                // Removal goes on after OnRemoveFinished returns; waiting for the retired count to
                // reach 0 brings that work into the measured time.
                qvtest::PumpUntil([&] { return window.GetRetiredCount() == 0; }, 60000);
                figures.remove.push_back(Since(start));
                window.OnCancel();
                SetTransferDlg(nullptr);
                window.DestroyWindow();
            };
            // The order changes from run to run, so that a machine that slows down or speeds up
            // in the middle does not favour one side.
            if (run % 2 == 0) {
                runBare();
                if (status == 0) runWindow();
            } else {
                runWindow();
                if (status == 0) runBare();
            }
            // A sample of the first, middle and last file: 0, 5000 and 9999 for 10000 files. With
            // a single file all three are file 0. Once a comparison fails, same stays false for
            // the later runs.
            for (int i : {0, files / 2, files - 1}) {
                std::string served = qvtest::ReadBytes(data + L"\\" + FileName(i));
                same = same && qvtest::ReadBytes(windowLocal + L"\\" + FileName(i)) == served &&
                       qvtest::ReadBytes(bareLocal + L"\\" + FileName(i)) == served;
            }
        }
        if (!same) {
            fprintf(stderr, "transfer_window_bench: a file differs\n");
            status = 2;
        }
        if (status == 0) {
            // Each side's median is taken on its own, so the ratio below is one of medians, not
            // the median of the runs' ratios: 800 against 1000 files/s gives 0.800.
            const double window = Middle(figures.run), bare = Middle(figures.bare);
            printf("  rows added (MM_BACKUP):         %8.3f s  (%.0f rows/s)\n", Middle(figures.add),
                   files / Middle(figures.add));
            printf("  window shown with its rows:     %8.3f s\n", Middle(figures.show));
            printf("  run through the window:         %8.1f files/s\n", window);
            printf("  the same with bare workers:     %8.1f files/s\n", bare);
            printf("  window / bare:                  %8.3f  (goal 0.8 or more)\n", bare > 0 ? window / bare : 0.0);
            printf("  finished rows removed:          %8.3f s\n", Middle(figures.remove));
        }
        server.Stop();
    }
    return status;
}
