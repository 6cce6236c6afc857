// transfer_bench: downloads and uploads through CQuarvFileTransfer against the in-process
// devserver, beside a plain Winsock copy of the same bytes over loopback into a file and the
// upload's pacing bound, then many small files one after another as the transfer window runs
// them, each with the peak memory of the process while it ran. Every figure comes from this one
// run; with several runs the rows alternate and the medians are reported.
//   transfer_bench [--size MiB] [--runs N] [--files N] [--file-size bytes] [--address 127.x.y.z]
#include <winsock2.h>
#include <ws2tcpip.h>
#include "devserver/DemoClient.h"
#include "devserver/DevServer.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocketManager.h"
#include <psapi.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

// RawCopy listens on the first port and MeasurePacing on the second, so the two listeners do not
// compete for one port within a run.
const int kRawPort = 9950;
const int kSinkPort = 9951;
// 1 MiB, the unit in which test files are written and compared and in which the raw copy reads and
// receives.
const DWORD kBlock = 1 << 20;
// The payload of one upload frame in bytes; MeasurePacing sends four bytes more per frame, and
// Rate counts the payload alone.
const int kPiece = 8000;

// Ticks divided by ticks per second: a difference of 50,000 at 10,000,000 ticks per second is
// 0.005 s.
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

// Keeps ASCII and turns each other UTF-16 unit into '?', so the length stays the same. That is
// enough for status words and numeric addresses.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
}

// Sorts its own copy, so the caller's values stay in run order for printing. {3, 1, 2} gives 2,
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and an empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Depth first: the contents go before the folder itself, since RemoveDirectoryW refuses a folder
// that still holds something.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Following these two entries would lead the recursion back into the same folder or up
            // into its parent.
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
    // The scratch key is opened under the real HKEY_CURRENT_USER first and then put in its place.
    // What this process opens through that root afterwards is found under the scratch key, so this
    // object has to exist before the settings, the server or the client touch the registry.
    explicit ScratchUser(const std::wstring& appData) {
        m_path = L"Software\\QvBench\\run-" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, m_key);
        HKEY folders = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &folders, nullptr) == ERROR_SUCCESS) {
            // The stored size is in bytes and includes the closing zero: a path of 10 characters
            // takes 22 bytes.
            RegSetValueExW(folders, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(appData.c_str()),
                           static_cast<DWORD>((appData.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(folders);
        }
    }
    ~ScratchUser() {
        // The redirection is lifted first, because m_path is relative to the real root; with it
        // still in force, the delete below would look for the path inside the scratch key itself.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }
    // A copy would lift the redirection and close the key a second time.
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

private:
    HKEY m_key = nullptr;
    std::wstring m_path;
};

// The process's memory (its working set) sampled every few milliseconds on a thread of its own:
// the highest value between Begin and End.
class CPeakMemory {
public:
    // The sampling thread starts here and runs for the object's whole life, also between
    // measurements; Begin and End only mark the span that counts.
    CPeakMemory() : m_thread([this] { Sample(); }) {}
    ~CPeakMemory() {
        // The thread sees the flag after its current sleep of about 2 ms at the latest, so the
        // join is short. It has to come before the members the thread reads are destroyed.
        m_stop = true;
        m_thread.join();
    }
    CPeakMemory(const CPeakMemory&) = delete;
    CPeakMemory& operator=(const CPeakMemory&) = delete;

    // Restarts the peak from the present value, so that memory used by earlier work does not count
    // as this one's peak.
    void Begin() {
        m_base = Current();
        m_peak = m_base.load();
    }
    // The peak since Begin, in MiB, and how far it rose above the start.
    void End(double* peakMiB, double* riseMiB) {
        // One more reading at the end catches work too short for the sampler to have seen. From a
        // start of 50 MiB, a peak of 62 reports 62 and a rise of 12; the test below keeps the
        // unsigned difference from wrapping.
        size_t peak = std::max(m_peak.load(), Current());
        *peakMiB = static_cast<double>(peak) / (1 << 20);
        *riseMiB = static_cast<double>(peak > m_base ? peak - m_base : 0) / (1 << 20);
    }

private:
    // A failed query gives 0, which cannot raise the peak.
    static size_t Current() {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
    }
    void Sample() {
        while (!m_stop) {
            size_t now = Current();
            size_t peak = m_peak;
            // Begin may store to the peak from the other thread meanwhile. A failed exchange loads
            // the present value into peak, so the loop tests again and ends once the reading is
            // stored or is no longer the greater.
            while (now > peak && !m_peak.compare_exchange_weak(peak, now)) {
            }
            Sleep(2);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_base{0};
    std::atomic<size_t> m_peak{0};
    // Declared last, so the three atomics are initialized before the thread that uses them starts.
    std::thread m_thread;
};

// Takes the workers' results.
class COwner : public CWnd {
public:
    // A message-only window: it is not shown, but gives the transfers a handle to send their
    // results to. They arrive while WaitForResult pumps messages on the thread that created it.
    COwner() { CreateEx(0, nullptr, L"bench owner", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr); }
    ~COwner() override { DestroyWindow(); }
    // Only grows; a caller notes the number it waits for before it starts a transfer. The status
    // beside it is that of the latest result.
    int results = 0;
    std::string status;

protected:
    // lParam carries the address of the result record. Other commands, and a null record, are
    // ignored and do not wake a waiting caller as a result.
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
    // The unsigned subtraction below gives the right time even when the tick count wraps round to
    // zero during the wait.
    DWORD start = GetTickCount();
    while (owner.results < count) {
        if (GetTickCount() - start > 30 * 60 * 1000) return false;
        // Wakes on a message or after 100 ms, so the limit of 30 minutes (1,800,000 ms) is checked
        // even when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG msg;
        // The queue is emptied before the next wait, and dispatching is what brings OnQuarvCommand
        // to run and the count to rise.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// Writes pseudo-random bytes that depend only on the size and the seed. Different seeds give
// different contents, so that a file delivered in place of another fails the comparison. A size of
// 0 makes an empty file and succeeds.
bool MakeFile(const std::wstring& path, unsigned long long size, unsigned seed) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> block(kBlock);
    unsigned value = 12345 + seed * 2654435761u;
    bool ok = true;
    for (unsigned long long left = size; left > 0 && ok;) {
        // The last block may be shorter: 2.5 MiB goes out as 1048576, 1048576 and 524288 bytes.
        DWORD n = static_cast<DWORD>(left < kBlock ? left : kBlock);
        for (DWORD i = 0; i < n; ++i) {
            value = value * 1103515245u + 12345u;
            // The generator's low bits repeat after a few steps, so the byte is taken from bits 16
            // to 23.
            block[i] = static_cast<unsigned char>(value >> 16);
        }
        DWORD written = 0;
        // A short write, as on a full disk, counts as failure and ends the loop.
        ok = WriteFile(file, block.data(), n, &written, nullptr) && written == n;
        left -= n;
    }
    CloseHandle(file);
    return ok;
}

// Compares block by block without loading whole files. A missing file makes the result false, and
// files of different length differ in the bytes read at some block, even when the shorter one is
// the other's beginning.
bool SameFiles(const std::wstring& a, const std::wstring& b) {
    HANDLE fa = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE fb = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
    std::vector<char> ba(kBlock), bb(kBlock);
    while (same) {
        DWORD na = 0, nb = 0;
        same = ReadFile(fa, ba.data(), kBlock, &na, nullptr) && ReadFile(fb, bb.data(), kBlock, &nb, nullptr) &&
               na == nb && memcmp(ba.data(), bb.data(), na) == 0;
        // With equal counts, zero means both files ended together and same stays true; with
        // unequal counts same is already false.
        if (na == 0) break;
    }
    if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
    if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
    return same;
}

std::string StatusOf(const CQuarvParse& reply) {
    CString text = reply.GetString("status");
    return Narrow(std::wstring(text.GetString()));
}

// A listening socket on the bench's address and a port of its own.
SOCKET Listen(const std::string& address, int port, sockaddr_in* where) {
    // The address is left in the caller's structure, which the client side then connects to. The
    // backlog of 1 is enough for the single peer each caller has.
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    *where = sockaddr_in{};
    where->sin_family = AF_INET;
    where->sin_port = htons(static_cast<u_short>(port));
    where->sin_addr.s_addr = inet_addr(address.c_str());
    // On failure the socket is closed here, so the caller has only INVALID_SOCKET to test and
    // nothing to release.
    if (bind(listener, reinterpret_cast<sockaddr*>(where), sizeof(*where)) != 0 || listen(listener, 1) != 0) {
        closesocket(listener);
        return INVALID_SOCKET;
    }
    return listener;
}

// The same bytes from a plain Winsock sender thread into a file, 1 MiB reads, plain WriteFile.
double RawCopy(const std::string& address, const std::wstring& source, const std::wstring& target) {
    // A thread reads and sends the source while this one receives and writes the target. Returns
    // the seconds taken, or -1 when the listener or the connection fails. A transfer that breaks
    // off still returns a time; the caller finds that out by comparing the files.
    sockaddr_in sa;
    SOCKET listener = Listen(address, kRawPort, &sa);
    if (listener == INVALID_SOCKET) return -1;
    std::thread sender([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        HANDLE file = CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        std::vector<char> block(kBlock);
        DWORD n = 0;
        while (file != INVALID_HANDLE_VALUE && ReadFile(file, block.data(), kBlock, &n, nullptr) && n > 0) {
            const char* p = block.data();
            // send may take only part of what it is given, so the rest is offered again from where
            // it stopped.
            for (DWORD left = n; left > 0;) {
                int sent = send(s, p, static_cast<int>(left), 0);
                if (sent <= 0) break;
                p += sent;
                left -= static_cast<DWORD>(sent);
            }
        }
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        // Ends the stream after the last byte, which makes the receiver's recv return 0 and leave
        // its loop.
        shutdown(s, SD_SEND);
        closesocket(s);
    });
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The time runs from before the connection until the target is closed, so both are part of the
    // figure.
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
    // Closed before the join: if the connection failed, the sender may still be in accept, and
    // closing the listener makes that call return. The thread refers to this function's locals, so
    // it must end before they go.
    closesocket(listener);
    sender.join();
    return seconds;
}

// What an upload can do at best: each 8000-byte frame costs one 1 ms pause (with the timer at
// 1 ms, as the upload sets it) and one bare send of the frame to a peer that drains at once.
struct Pacing {
    double pauseMs = 0;
    double sendMs = 0;
    // Kilobytes per millisecond, which equals MB/s. A pause of 1.9 ms and a send of 0.1 ms give 8
    // / 2.0 = 4 MB/s. Zero stands for a measurement that did not take place.
    double Rate() const { return pauseMs + sendMs > 0 ? kPiece / 1e3 / (pauseMs + sendMs) : 0; }
};

// The pause and the send are measured in turn, as an upload makes them: each send follows a pause.
Pacing MeasurePacing(const std::string& address) {
    Pacing pacing;
    sockaddr_in sa;
    SOCKET listener = Listen(address, kSinkPort, &sa);
    if (listener == INVALID_SOCKET) return pacing;
    // Receives and drops the data until the stream ends, so that the sends do not wait on a full
    // buffer.
    std::thread sink([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        std::vector<char> block(kBlock);
        while (s != INVALID_SOCKET && recv(s, block.data(), static_cast<int>(kBlock), 0) > 0) {
        }
        if (s != INVALID_SOCKET) closesocket(s);
    });
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL on = TRUE;
    // Without this the stack may hold back the tail of a frame until earlier data is acknowledged,
    // and the sends would no longer be independent of each other.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    if (connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) {
        std::vector<char> frame(4 + kPiece, '\x5A');
        const int frames = 1000;
        double pauses = 0, sends = 0;
        // Sleep(1) lasts as long as the system timer's step allows, which can be many milliseconds
        // by default. The request for 1 ms is paired with timeEndPeriod after the loop.
        timeBeginPeriod(1);
        for (int i = 0; i < frames; ++i) {
            LARGE_INTEGER start = Now();
            Sleep(1);
            // This reading ends the pause and starts the send, so the two sums together cover the
            // whole step.
            LARGE_INTEGER slept = Now();
            send(client, frame.data(), static_cast<int>(frame.size()), 0);
            LARGE_INTEGER sent = Now();
            pauses += Seconds(start, slept);
            sends += Seconds(slept, sent);
        }
        timeEndPeriod(1);
        // Total seconds to mean milliseconds: 1.9 s of pauses over 1000 frames is 1.9 ms each.
        pacing.pauseMs = pauses * 1e3 / frames;
        pacing.sendMs = sends * 1e3 / frames;
    }
    // The end of the stream lets the sink's recv return 0, so its thread finishes and can be
    // joined.
    shutdown(client, SD_SEND);
    closesocket(client);
    sink.join();
    closesocket(listener);
    return pacing;
}

// One timed piece of work: its seconds (negative when it failed) and the memory it took.
struct Measure {
    double seconds = -1;
    double peakMiB = 0;
    double riseMiB = 0;
    bool ok = false;
};

// The client side as the transfer window drives it: a blocking main connection, logged in, with
// a granted run and the channel open.
class CClient {
public:
    // Keeps a reference to the server, which must outlive the client; in wmain the server is
    // declared first.
    explicit CClient(devserver::Server& server) : m_server(server) {}
    ~CClient() {
        // The transfer channel is closed before the main connection on which its run was granted.
        GetSocketManager()->Close();
        m_main.Close();
    }
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    bool Open() {
        CQuarvParse reply;
        m_main.Create();
        m_main.Connect();
        m_main.SetStatus(SOCK_STATUS_CONNECTED);
        // The server speaks first. Its opening line has to be read before the login is sent, or
        // Ask would take it for the login's reply.
        m_main.Receive(&reply);
        CQuarvParse request;
        devserver::BuildDemoLogin(request);
        if (!Ask(request, reply) || StatusOf(reply) != "ok") return false;
        request.Reset();
        request.SetCommand("file");
        request.SetSubCommand("transfer");
        request.SetString("status", L"start");
        // The channel is opened only after the run is granted, with the number from that reply; 0
        // from the manager's Connect means success here.
        return Ask(request, reply) && StatusOf(reply) == "ok" && GetSocketManager()->Connect(reply.GetInt("num")) == 0;
    }

    // One file each way as the transfer window runs a row: the request, its "ok", the item
    // opened and started, its result, the item closed (and an upload's closing record sent).
    // The server folder is under the root ("/" or "/sub"), the local folder a full path.
    bool Download(const std::wstring& folder, const std::wstring& localFolder, const std::wstring& name,
                  unsigned long long size) {
        CQuarvParse item, request, reply;
        // The fourth flag of the row tells the direction; true makes the server folder the source.
        FillRow(item, folder, localFolder, name, size, true);
        CQuarvFileTransfer transfer(&m_owner, 0, &item);
        // The download request carries a size of 0; the known size goes only into the row the
        // transfer is built from.
        FillRequest(request, "download", folder, name, 0);
        if (!Ask(request, reply) || StatusOf(reply) != "ok" || !transfer.Open()) return false;
        // Noted before Start, so this transfer's result is the awaited one however early it
        // arrives.
        int awaited = m_owner.results + 1;
        transfer.Start(reply.GetInt("num"), &m_total, 0);
        // Success needs a result within the time limit and the status "end"; another status counts
        // as failure, and the transfer is closed either way.
        bool done = WaitForResult(m_owner, awaited) && m_owner.status == "end";
        transfer.Close();
        return done;
    }

    bool Upload(const std::wstring& localFolder, const std::wstring& folder, const std::wstring& name,
                unsigned long long size) {
        CQuarvParse item, request, reply;
        // This method takes the local folder first, but FillRow and FillRequest take the server
        // folder first. Both parameters are strings, so the compiler would not notice a swap.
        FillRow(item, folder, localFolder, name, size, false);
        CQuarvFileTransfer transfer(&m_owner, 0, &item);
        FillRequest(request, "upload", folder, name, size);
        if (!Ask(request, reply) || StatusOf(reply) != "ok" || !transfer.Open()) return false;
        int awaited = m_owner.results + 1;
        transfer.Start(reply.GetInt("num"), &m_total, 0);
        bool done = WaitForResult(m_owner, awaited) && m_owner.status == "end";
        transfer.Close();
        // The closing record goes over the main connection and no reply is read for it. Upload can
        // therefore return before the server has dealt with the record, which is why
        // WaitForUploads is called before the files are compared.
        if (done && transfer.GetResult()) m_main.Send(transfer.GetResult());
        return done;
    }

    // Waits until the server has taken that many whole uploads.
    void WaitForUploads(int count) {
        // The count is the server's total since it started, not that of one run. The wait gives up
        // after 200 x 25 ms, about 5 seconds, without reporting it; the file comparison that
        // follows decides.
        for (int i = 0; i < 200 && m_server.RequestCount("transfer.upload.end") < count; ++i) Sleep(25);
    }

private:
    // One blocking line exchange on the main connection.
    bool Ask(CQuarvParse& request, CQuarvParse& reply) {
        // Takes one reply line per request. A line left unread would be taken for the answer to
        // the next request, so the exchanges must stay in step.
        request.Build();
        return m_main.Send(&request) > 0 && m_main.Receive(&reply) > 0;
    }

    // The queue row of the file, as the transfer window makes its item from it.
    static void FillRow(CQuarvParse& item, const std::wstring& folder, const std::wstring& localFolder,
                        const std::wstring& name, unsigned long long size, bool download) {
        item.Reset();
        item.SetCommand("file");
        item.SetString("name", name.c_str());
        item.SetInt64("size", static_cast<__int64>(size));
        // The status names the side that holds the source, and path and target follow it. For a
        // download from "/" the path is "/" and the target the local folder; for an upload the two
        // are exchanged.
        item.SetString("status", download ? L"server" : L"client");
        item.SetString("type", L"F");
        item.SetString("path", download ? folder.c_str() : localFolder.c_str());
        item.SetString("target", download ? localFolder.c_str() : folder.c_str());
    }

    static void FillRequest(CQuarvParse& request, const char* command, const std::wstring& folder,
                            const std::wstring& name, unsigned long long size) {
        request.Reset();
        request.SetCommand(command);
        request.SetString("status", L"start");
        request.SetString("option", L"over");
        request.SetString("name", name.c_str());
        request.SetInt64("size", static_cast<__int64>(size));
        // In both directions this is the folder on the server; the local folder is not part of the
        // request.
        request.SetString("path", folder.c_str());
        request.SetString("type", L"F");
    }

    devserver::Server& m_server;
    COwner m_owner;
    CQuarvSocket m_main;
    // One total for the client's life, passed to each transfer's Start.
    CQuarvFile m_total;
};

template <class Work>
Measure Timed(CPeakMemory& memory, Work work) {
    // The memory calls lie outside the two clock readings, so their cost is not in the time.
    Measure measure;
    memory.Begin();
    LARGE_INTEGER start = Now();
    measure.ok = work();
    measure.seconds = Seconds(start, Now());
    memory.End(&measure.peakMiB, &measure.riseMiB);
    // Failed work has no meaningful time; the negative value makes the rates computed from it come
    // out as 0.
    if (!measure.ok) measure.seconds = -1;
    return measure;
}

// At least four digits: 7 gives f0007.bin and 12345 gives f12345.bin, so the names stay distinct
// beyond 9999.
std::wstring SmallName(int i) {
    wchar_t name[32];
    swprintf(name, 32, L"f%04d.bin", i);
    return name;
}

// A row of the report: a figure per run, then the median.
struct Row {
    // The rows in wmain are filled by position, as label, unit and values, so the order of these
    // members matters.
    const char* what;
    const char* unit;
    std::vector<double> values;
};

void PrintRow(const Row& row) {
    printf("  %-34s %-7s", row.what, row.unit);
    for (double value : row.values) printf(" %9.2f", value);
    printf("   median %9.2f\n", Median(row.values));
}

}

int wmain(int argc, wchar_t** argv) {
    unsigned long long mib = 256;
    int runs = 3;
    int files = 1000;
    unsigned long long fileSize = 4096;
    std::string address = "127.0.99.1";
    // Options come in pairs of name and value; a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::wstring name = argv[i];
        if (name == L"--size") mib = wcstoull(argv[i + 1], nullptr, 10);
        else if (name == L"--runs") runs = static_cast<int>(wcstol(argv[i + 1], nullptr, 10));
        else if (name == L"--files") files = static_cast<int>(wcstol(argv[i + 1], nullptr, 10));
        else if (name == L"--file-size") fileSize = wcstoull(argv[i + 1], nullptr, 10);
        else if (name == L"--address") address = Narrow(argv[i + 1]);
    }
    // At least one run and one file, so that each median has a value and the last small file,
    // number files - 1, exists.
    if (runs < 1) runs = 1;
    if (files < 1) files = 1;
    // The option counts in MiB but the rates use millions of bytes: 256 MiB is 268,435,456 bytes,
    // or about 268.4 MB.
    const unsigned long long size = mib * 1024 * 1024;
    const unsigned long long smallBytes = fileSize * static_cast<unsigned long long>(files);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"qvbench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring local = folder + L"\\local";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW(local.c_str(), nullptr);
    int status = 1;
    {
        // Declared first in the block, so it is in force before the server setting is written and
        // is destroyed after the client and the server.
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
        const std::wstring data = server.UserFolder(L"demo", L"kim");
        // The target folders of the uploads are made directly in the server's data folder, since
        // the client does not ask for them.
        for (const wchar_t* sub : {L"\\up", L"\\small", L"\\smallup"}) CreateDirectoryW((data + sub).c_str(), nullptr);
        CreateDirectoryW((local + L"\\small").c_str(), nullptr);
        bool made = MakeFile(data + L"\\bench.bin", size, 1) && MakeFile(data + L"\\one.bin", smallBytes, 2) &&
                    MakeFile(local + L"\\one.bin", smallBytes, 3);
        // Each small file has its own seed, and the local set starts at 20000, so the two sides
        // differ under the same name with the default 1000 files. The loop stops at the first
        // failure.
        for (int i = 0; i < files && made; ++i)
            made = MakeFile(data + L"\\small\\" + SmallName(i), fileSize, 10 + i) &&
                   MakeFile(local + L"\\small\\" + SmallName(i), fileSize, 20000 + i);
        if (!made) {
            fprintf(stderr, "transfer_bench: cannot make the test files\n");
            return 1;
        }
        printf("transfer_bench (%s): %llu MiB, %d run%s, %d files of %llu bytes, on %s\n",
               sizeof(void*) == 8 ? "x86_64" : "i686", mib, runs, runs > 1 ? "s" : "", files, fileSize,
               address.c_str());
        fflush(stdout);

        CClient client(server);
        const std::wstring smallLocal = local + L"\\small";
        if (!client.Open()) {
            fprintf(stderr, "transfer_bench: no transfer run\n");
            return 1;
        }
        CPeakMemory memory;
        const double megabytes = static_cast<double>(size) / 1e6;
        const double smallMegabytes = static_cast<double>(smallBytes) / 1e6;
        auto rate = [](double bytesMB, const Measure& m) { return m.seconds > 0 ? bytesMB / m.seconds : 0.0; };
        Row down{"download (worker)", "MB/s", {}}, raw{"raw loopback copy into a file", "MB/s", {}},
            up{"upload (worker)", "MB/s", {}}, bound{"upload pacing bound", "MB/s", {}},
            pause{"  1 ms pause, measured", "ms", {}}, send{"  bare 8000-byte send, measured", "ms", {}},
            frame{"  upload's own time per frame", "ms", {}},
            downRatio{"download / raw", "ratio", {}}, upRatio{"upload / pacing bound", "ratio", {}},
            downMem{"download peak memory rise", "MiB", {}}, rawMem{"raw copy peak memory rise", "MiB", {}},
            upMem{"upload peak memory rise", "MiB", {}}, peakMem{"process peak memory, any run", "MiB", {}},
            smallDown{"small files down (worker)", "files/s", {}}, smallDownRate{"  the same in", "MB/s", {}},
            oneDown{"  same bytes as one file down", "MB/s", {}}, smallUp{"small files up (worker)", "files/s", {}},
            smallUpRate{"  the same in", "MB/s", {}}, oneUp{"  same bytes as one file up", "MB/s", {}},
            smallMem{"small files peak memory rise", "MiB", {}};
        bool allSame = true;
        // How many uploads the server should have finished since it started; it grows through all
        // the runs, as the server's own count does.
        int uploads = 0;
        for (int run = 0; run < runs; ++run) {
            // No local bench.bin is made beforehand: the upload further down sends the copy this
            // download leaves, so the order of the two matters.
            Measure d = Timed(memory, [&] { return client.Download(L"/", local, L"bench.bin", size); });
            allSame = allSame && d.ok && SameFiles(data + L"\\bench.bin", local + L"\\bench.bin");
            // Reads the same source as the download but writes its own target, so each copy can be
            // compared with the original.
            Measure r = Timed(memory, [&] { return RawCopy(address, data + L"\\bench.bin", local + L"\\raw.bin") > 0; });
            allSame = allSame && r.ok && SameFiles(data + L"\\bench.bin", local + L"\\raw.bin");
            // The bound is measured just before and just after the upload, so that a change in
            // the machine's load during the upload weighs on both alike.
            Pacing before = MeasurePacing(address);
            Measure u = Timed(memory, [&] { return client.Upload(local, L"/up", L"bench.bin", size); });
            client.WaitForUploads(++uploads);
            Pacing after = MeasurePacing(address);
            Pacing pacing;
            // The mean of both measurements: pauses of 1.9 ms before and 2.1 ms after give 2.0 ms.
            pacing.pauseMs = (before.pauseMs + after.pauseMs) / 2;
            pacing.sendMs = (before.sendMs + after.sendMs) / 2;
            // The uploaded file is compared with the server's original, so this covers the way
            // down and back up again.
            allSame = allSame && u.ok && SameFiles(data + L"\\bench.bin", data + L"\\up\\bench.bin");

            Measure sd = Timed(memory, [&] {
                bool ok = true;
                // Each file is finished before the next is requested, and the first failure ends
                // the batch and marks the whole measurement as failed.
                for (int i = 0; i < files && ok; ++i) ok = client.Download(L"/small", smallLocal, SmallName(i), fileSize);
                return ok;
            });
            // The same number of bytes in a single file, so that the difference from the batch
            // shows the cost per file.
            Measure od = Timed(memory, [&] { return client.Download(L"/", local, L"one.bin", smallBytes); });
            Measure su = Timed(memory, [&] {
                bool ok = true;
                for (int i = 0; i < files && ok; ++i) ok = client.Upload(smallLocal, L"/smallup", SmallName(i), fileSize);
                return ok;
            });
            // The batch is not waited for by itself; the wait after the next upload covers it.
            // With 1000 files the first run waits for 1, then for 1002.
            uploads += files;
            Measure ou = Timed(memory, [&] { return client.Upload(local, L"/up", L"one.bin", smallBytes); });
            client.WaitForUploads(++uploads);
            // The flags cover each transfer, while contents are compared for samples: the last
            // small file down, the first small file up and the single file up.
            allSame = allSame && sd.ok && od.ok && su.ok && ou.ok &&
                      SameFiles(data + L"\\small\\" + SmallName(files - 1), local + L"\\small\\" + SmallName(files - 1)) &&
                      SameFiles(local + L"\\small\\" + SmallName(0), data + L"\\smallup\\" + SmallName(0)) &&
                      SameFiles(local + L"\\one.bin", data + L"\\up\\one.bin");

            down.values.push_back(rate(megabytes, d));
            raw.values.push_back(rate(megabytes, r));
            up.values.push_back(rate(megabytes, u));
            bound.values.push_back(pacing.Rate());
            pause.values.push_back(pacing.pauseMs);
            send.values.push_back(pacing.sendMs);
            // The number of frames is rounded up: 268,435,456 bytes make 33,555 frames, so an
            // upload of 67.11 s comes to about 2.0 ms per frame.
            frame.values.push_back(u.seconds > 0 ? u.seconds * 1e3 / ((size + kPiece - 1) / kPiece) : 0);
            // Uses the values pushed just above, so the rates must be added before their ratios. A
            // failed raw copy has a rate of 0 and gives a ratio of 0.
            downRatio.values.push_back(raw.values.back() > 0 ? down.values.back() / raw.values.back() : 0);
            upRatio.values.push_back(bound.values.back() > 0 ? up.values.back() / bound.values.back() : 0);
            downMem.values.push_back(d.riseMiB);
            rawMem.values.push_back(r.riseMiB);
            upMem.values.push_back(u.riseMiB);
            peakMem.values.push_back(std::max({d.peakMiB, r.peakMiB, u.peakMiB, sd.peakMiB, su.peakMiB}));
            smallDown.values.push_back(sd.seconds > 0 ? files / sd.seconds : 0);
            smallDownRate.values.push_back(rate(smallMegabytes, sd));
            oneDown.values.push_back(rate(smallMegabytes, od));
            smallUp.values.push_back(su.seconds > 0 ? files / su.seconds : 0);
            smallUpRate.values.push_back(rate(smallMegabytes, su));
            oneUp.values.push_back(rate(smallMegabytes, ou));
            smallMem.values.push_back(std::max(sd.riseMiB, su.riseMiB));
            printf("  run %d done\n", run + 1);
            fflush(stdout);
        }
        for (const Row* row : {&down, &raw, &downRatio, &up, &bound, &pause, &send, &frame, &upRatio, &downMem, &rawMem,
                               &upMem, &peakMem, &smallDown, &smallDownRate, &oneDown, &smallUp, &smallUpRate,
                               &oneUp, &smallMem})
            PrintRow(*row);
        // The ratio is formed within each run and the median taken over those, so a load that
        // slows both sides of one run has less effect than it would on a ratio of medians.
        const double downGoal = Median(downRatio.values), upGoal = Median(upRatio.values);
        printf("  goals: download / raw %.2f (at least 0.6) %s; upload / pacing bound %.2f (at least 0.9) %s%s\n",
               downGoal, downGoal >= 0.6 ? "met" : "MISSED", upGoal, upGoal >= 0.9 ? "met" : "MISSED",
               allSame ? "" : "; CONTENT DIFFERS OR A TRANSFER FAILED");
        fflush(stdout);
        // Only failed transfers or differing contents change the exit status to 2; a missed goal
        // is printed and still returns 0.
        status = allSame ? 0 : 2;
    }
    // Runs after the block, when the client, the server and the scratch registry are gone and no
    // longer use the folder.
    RemoveTree(folder);
    return status;
}
