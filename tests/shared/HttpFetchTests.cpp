// The HTTP fetch against the stand-in's web server: whole answers are written as they came,
// every failure gives its result and leaves no file.
#include "tests/support/server/ServerStand.h"
#include "tests/support/PackageFiles.h"
#include "programs/shared/HttpFetch.h"
#include "frame/UniqueHandle.h"
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

// The request counts in the tests use this same text with "web:" in front, so the two have to be
// changed together.
const wchar_t kUpdaterPath[] = L"/download/update.php?type=update&dir=lumbrel";

std::vector<BYTE> Bytes(size_t size) {
    std::vector<BYTE> bytes(size);
    // 7 * 256 is a multiple of 256, so without the second term every block of 256 bytes would be
    // the same. With it byte 256 is 1 while byte 0 is 0, and a block written twice or out of order
    // shows in the comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
    return bytes;
}

// The server closes the file it served a moment after the last byte went: writes wait for that.
bool Serve(const std::wstring& path, const std::vector<BYTE>& bytes) {
    return qvtest::PumpUntil([&] { return qvtest::WriteBytes(path, bytes); }, 10000);
}

bool Unserve(const std::wstring& path) {
    // A file that is not there counts as removed. The error code is read directly after the failed
    // delete, before another call can change it; other errors are tried again until the time is
    // up.
    return qvtest::PumpUntil([&] { return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; }, 5000);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Host(const qvtest::ServerStand& stand) {
    // Widened character by character, which is enough for an address in ASCII.
    return L"http://" + std::wstring(stand.options.address.begin(), stand.options.address.end());
}

std::string Log(const CHttpFetch& fetch) { return Narrow(fetch.GetLogText().c_str()); }

}

TEST_CASE("a whole answer is written as it came and counted, and replaces a longer file") {
    qvtest::ServerStand stand;
    std::wstring served = stand.server.WebFile("update", "lumbrel");
    std::wstring target = stand.folder.File(L"qvupdate.exe");
    struct Row {
        const char* name;
        size_t size;
        size_t chunk;
        DWORD pause;
        size_t before;  // bytes of a file already at the target
    };
    // The sizes lie around a block of 256 bytes: 512 is two of them, 300 is one and 44 bytes more.
    // The empty body shows that 0 is a result of success.
    const Row rows[] = {
        {"512 bytes: two full blocks", 512, 0, 0, 0},
        {"300 bytes: a block and a part", 300, 0, 0, 0},
        {"an empty body", 0, 0, 0, 0},
        {"small chunks with pauses", 3000, 100, 20, 0},
        {"a longer file at the target is replaced", 300, 0, 0, 5000},
        {"a large body", 1 << 20, 0, 0, 0},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        std::vector<BYTE> body = Bytes(row.size);
        REQUIRE(Serve(served, body));
        // 5000 old bytes under an answer of 300: if the file were overwritten but not cut, 4700
        // bytes would be left over and the comparison would fail.
        if (row.before) REQUIRE(qvtest::WriteBytes(target, Bytes(row.before)));
        devserver::WebFault fault;
        fault.chunk = row.chunk;
        fault.pause = row.pause;
        // Set anew for every row, so the pauses of one row do not slow the next.
        stand.server.SetWebFault(fault);
        // Compared after the download, which must have cost exactly one request: no second try and
        // no question about the size beforehand.
        int before = stand.server.RequestCount("web:/download/update.php?type=update&dir=lumbrel");

        CHttpFetch fetch(Host(stand).c_str(), 80, kUpdaterPath, target.c_str());
        CHECK_MESSAGE(fetch.Download() == static_cast<int>(row.size), Log(fetch));
        CHECK(fetch.GetStatusCode() == 200);
        CHECK(fetch.GetContentLength() == static_cast<long long>(row.size));
        CHECK(qvtest::ReadFileBytes(target) == body);
        // Asked apart from the content, because for the empty body equal bytes alone do not show
        // that a file was made.
        CHECK(Exists(target));
        CHECK(stand.server.RequestCount("web:/download/update.php?type=update&dir=lumbrel") == before + 1);
        // The next row then starts without a file at the target, except where it writes one
        // itself.
        DeleteFileW(target.c_str());
    }
}

TEST_CASE("a failed fetch gives its result and leaves no file at the target") {
    qvtest::ServerStand stand;
    std::wstring served = stand.server.WebFile("update", "lumbrel");
    std::wstring target = stand.folder.File(L"qvupdate.exe");
    // 300 characters, more than the path buffers hold; used once as the request's path and once as
    // the file's name.
    std::wstring longText(300, L'a');
    struct Row {
        const char* name;
        int expected;
        int status;            // the HTTP status seen; -1: not checked
        bool serve;            // the updater is in the data folder
        devserver::WebFault fault;
        std::wstring host, path, file;
        DWORD receiveTimeout, totalTimeout;
    };
    devserver::WebFault none, error, cut, stall, slow;
    error.status = 500;
    cut.cutAfter = 100;
    // 256 of the 512 bytes arrive, then nothing for 3000 ms. The row's receive bound is 700 ms, so
    // a single read runs out of time.
    stall.chunk = 256;
    stall.pause = 3000;
    // Each wait is 300 ms, far below the receive bound of 30000. But 512 bytes in pieces of 100
    // need five pauses, 1500 ms together, which exceeds the total bound of 700.
    slow.chunk = 100;
    slow.pause = 300;
    // The folder "missing" is never created, so the file cannot be. The row still sees status 200,
    // because the answer's head is read before the file is needed.
    std::wstring host = Host(stand), missing = stand.folder.File(L"missing\\qvupdate.exe");
    // A status of 0 stands for a call refused for its arguments, before an answer could be seen.
    // Those rows serve the file all the same, so the refusal cannot come from the server.
    const Row rows[] = {
        {"404: the file is not served", HTTP_FETCH_E_STATUS, 404, false, none, host, kUpdaterPath, target, 30000, 600000},
        {"an error status", HTTP_FETCH_E_STATUS, 500, true, error, host, kUpdaterPath, target, 30000, 600000},
        {"a body cut short", HTTP_FETCH_E_CUT, 200, true, cut, host, kUpdaterPath, target, 30000, 600000},
        {"a read that waits past its bound", HTTP_FETCH_E_READ, 200, true, stall, host, kUpdaterPath, target, 700, 600000},
        {"a download slower than its bound", HTTP_FETCH_E_TIMEOUT, 200, true, slow, host, kUpdaterPath, target, 30000, 700},
        {"a file that cannot be created", HTTP_FETCH_E_FILE, 200, true, none, host, kUpdaterPath, missing, 30000, 600000},
        {"a path too long for its buffer", HTTP_FETCH_E_ARGUMENT, 0, true, none, host, L"/" + longText, target, 30000, 600000},
        {"a file path too long for its buffer", HTTP_FETCH_E_ARGUMENT, 0, true, none, host, kUpdaterPath,
         stand.folder.File(longText.c_str()), 30000, 600000},
        {"a host with a path", HTTP_FETCH_E_ARGUMENT, 0, true, none, host + L"/x", kUpdaterPath, target, 30000, 600000},
        {"a path without its slash", HTTP_FETCH_E_ARGUMENT, 0, true, none, host, L"download", target, 30000, 600000},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        if (row.serve) REQUIRE(Serve(served, Bytes(512)));
        else REQUIRE(Unserve(served));
        stand.server.SetWebFault(row.fault);
        // An older file of that name is not taken for the download.
        REQUIRE(qvtest::WriteBytes(target, Bytes(50)));

        // Both forms: the stored values (a text too long is kept out whole) and the direct call.
        CHttpFetch stored(row.host.c_str(), 80, row.path.c_str(), row.file.c_str());
        // Rows differ in the second and third bounds; the first is the same for all of them.
        stored.SetTimeouts(5000, row.receiveTimeout, row.totalTimeout);
        CHECK_MESSAGE(stored.Download() == row.expected, Log(stored));
        if (row.status >= 0) CHECK(stored.GetStatusCode() == row.status);
        CHECK(stored.GetResult() == row.expected);
        // Skipped for the rows that name another file, as the old one at the target is not theirs
        // to remove.
        if (row.file == target) CHECK_FALSE(Exists(target));
        CHECK_FALSE(Exists(missing));

        // Written again because the first fetch has removed it, and the direct call has to show
        // the same.
        REQUIRE(qvtest::WriteBytes(target, Bytes(50)));
        CHttpFetch direct;
        direct.SetTimeouts(5000, row.receiveTimeout, row.totalTimeout);
        CHECK_MESSAGE(direct.Fetch(row.host.c_str(), 80, row.path.c_str(), row.file.c_str()) == row.expected, Log(direct));
        if (row.file == target) CHECK_FALSE(Exists(target));
    }
}

TEST_CASE("a fetch from a server that does not listen fails to connect in its bound") {
    // With false the stand's server does not listen, so the address is valid but nobody answers.
    qvtest::ServerStand stand(false);
    std::wstring target = stand.folder.File(L"qvupdate.exe");
    REQUIRE(qvtest::WriteBytes(target, Bytes(50)));
    CHttpFetch fetch(Host(stand).c_str(), 80, kUpdaterPath, target.c_str());
    fetch.SetTimeouts(3000, 3000, 10000);
    DWORD started = GetTickCount();
    CHECK_MESSAGE(fetch.Download() == HTTP_FETCH_E_CONNECT, Log(fetch));
    // Unsigned subtraction gives the right span even if the tick count wraps to 0 in between.
    CHECK(GetTickCount() - started < 10000);
    CHECK(fetch.GetError() != 0);
    CHECK_FALSE(Exists(target));
    // Position 0: the log has to begin with this text, not just contain it.
    CHECK(Log(fetch).find("no connection to the web server") == 0);
}

namespace {

struct ProgressLog {
    std::vector<long long> received;
    long long length = 0;
};

void Record(long long received, long long length, void* context) {
    // The context is the pointer given to SetProgress, so the log has to live as long as the
    // download. Here the download runs on the test's own thread and no lock is needed.
    auto* log = static_cast<ProgressLog*>(context);
    log->received.push_back(received);
    log->length = length;
}

// Carries the fetch to the thread and its result back. The test reads the result after waiting for
// the thread's end, so the two never touch it at once.
struct FetchRun {
    CHttpFetch* fetch;
    int result;
};

DWORD WINAPI DownloadOnThread(void* context) {
    auto* run = static_cast<FetchRun*>(context);
    run->result = run->fetch->Download();
    return 0;
}

}

TEST_CASE("a fetch tells its progress after each block and ends with its own result when aborted from another thread") {
    qvtest::ServerStand stand;
    std::wstring served = stand.server.WebFile("update", "lumbrel");
    std::wstring target = stand.folder.File(L"qvupdate.exe");
    REQUIRE(Serve(served, Bytes(5000)));
    devserver::WebFault pieces;
    // 5000 bytes in pieces of 1000 with short pauses, so that the progress comes in several steps.
    pieces.chunk = 1000;
    pieces.pause = 20;
    stand.server.SetWebFault(pieces);
    ProgressLog log;
    CHttpFetch fetch(Host(stand).c_str(), 80, kUpdaterPath, target.c_str());
    fetch.SetProgress(&Record, &log);
    REQUIRE_MESSAGE(fetch.Download() == 5000, Log(fetch));
    REQUIRE_FALSE(log.received.empty());
    CHECK(log.received.back() == 5000);
    CHECK(log.length == 5000);
    // Strictly growing: a block counted twice or a call without new bytes would fail here.
    for (size_t i = 1; i < log.received.size(); ++i) CHECK(log.received[i] > log.received[i - 1]);

    // A server that waits long between its pieces: the fetch ends when aborted, not when the
    // server sends again. (Windows ends the waiting read at once; Wine only at the read's bound.)
    devserver::WebFault stall;
    stall.chunk = 256;
    stall.pause = 8000;
    stand.server.SetWebFault(stall);
    const int before = stand.server.RequestCount("web:/download/update.php?type=update&dir=lumbrel");
    CHttpFetch waiting(Host(stand).c_str(), 80, kUpdaterPath, target.c_str());
    // The read's bound of 2000 ms is the longest the fetch can go on where Abort does not end a
    // waiting read. It is well below the server's pause of 8000.
    waiting.SetTimeouts(5000, 2000, 600000);
    FetchRun run{&waiting, 1};
    CKernelHandle thread(CreateThread(nullptr, 0, &DownloadOnThread, &run, 0, nullptr));
    REQUIRE(thread);
    // Asked, and waiting for the rest of the body.
    REQUIRE(qvtest::PumpUntil(
        [&] { return stand.server.RequestCount("web:/download/update.php?type=update&dir=lumbrel") > before; }, 10000));
    // Time for the first piece to arrive and the next read to start waiting, and short enough that
    // the read's bound has not passed.
    Sleep(500);
    // The thread must still be at work, or the abort would have nothing to end.
    CHECK(WaitForSingleObject(thread.Get(), 0) == WAIT_TIMEOUT);
    DWORD started = GetTickCount();
    waiting.Abort();
    REQUIRE(WaitForSingleObject(thread.Get(), 10000) == WAIT_OBJECT_0);
    // Half of the server's pause: ending within it shows that the fetch did not wait for the next
    // piece.
    CHECK(GetTickCount() - started < 4000);
    // The result is the abort's own even where it was the read's bound that woke the thread.
    CHECK_MESSAGE(run.result == HTTP_FETCH_E_ABORTED, Log(waiting));
    CHECK_FALSE(Exists(target));
    // Aborted once, it fetches no more.
    CHECK(waiting.Download() == HTTP_FETCH_E_ABORTED);
}
