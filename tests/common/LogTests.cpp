// The day's log file: its place, its line format, masking of passwords and lines never lost.
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include <shlobj.h>
#include <stdexcept>
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

const int kLinesPerThread = 150;

// Carries the thread's number through the single pointer that CreateThread hands to WriteLines.
struct Job { int thread; };

DWORD WINAPI WriteLines(LPVOID p) {
    int id = static_cast<Job*>(p)->thread;
    // The number i rises by one with each line, which lets the reader of the log find a lost,
    // doubled or misplaced line of each thread.
    for (int i = 0; i < kLinesPerThread; ++i) WriteLog(0x4200, L"[M] thread %d line %d", id, i);
    return 0;
}

DWORD WINAPI WriteOneLine(LPVOID) {
    WriteLog(0x4200, L"[M] while held");
    return 0;
}

// Has to be the first object of a test, so that settings and log lines go to scratch places and
// not to those of the user running the tests.
struct LogFixture {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
};

}

TEST_CASE("the application-data folder follows the scratch fixture") {
    LogFixture f;
    wchar_t path[MAX_PATH] = {};
    // Asks the system itself and not only the program's own helper, so both are known to point at
    // the scratch folder.
    REQUIRE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)));
    CHECK(Narrow(path) == Narrow(f.appData.Path().c_str()));
    CHECK(Narrow(GetAppDataRoot()) == Narrow(f.appData.Path().c_str()));
    std::wstring folder = f.appData.Path() + L"\\lumbrel";
    CHECK(Narrow(GetAppDataFolder()) == Narrow(folder.c_str()));
    CHECK((GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

TEST_CASE("log lines have the time stamp and the message and limits are kept") {
    LogFixture f;
    WriteLog(0x4200, L"[M] Lumbrel socket close, Error Number : %d", 10054);
    // 1 << 40 is 1099511627776, which does not fit in 32 bits, so a formatter that took only half
    // of the argument would show here.
    WriteLog(256, L"%s %I64d", L"[E] wide text", static_cast<LONGLONG>(1) << 40);
    WriteLog(0x4200, L"%s", L"");  // empty: dropped
    // These two lengths straddle the limit: 1023 characters are logged whole, and a line of 1024
    // is dropped, not cut.
    std::wstring longest(1023, L'a'), tooLong(1024, L'b');
    WriteLog(0x4200, L"%s", longest.c_str());
    WriteLog(0x4200, L"%s", tooLong.c_str());
    WriteLog(0x4200, L"[M] after");

    std::vector<std::string> lines = qvtest::DayLogMessages(f.appData.Path());
    // Six lines were written, but the empty one and the one of 1024 characters are dropped. The
    // last shows that a dropped line does not stop the ones after it.
    REQUIRE(lines.size() == 4);
    CHECK(lines[0] == "[M] Lumbrel socket close, Error Number : 10054");
    CHECK(lines[1] == "[E] wide text 1099511627776");
    CHECK(lines[2] == std::string(1023, 'a'));
    CHECK(lines[3] == "[M] after");
}

TEST_CASE("log lines mask the pw value of record lines whatever its mark") {
    LogFixture f;
    struct Row { const wchar_t* message; const char* logged; };
    const Row rows[] = {
        {L"[S] qv://www.norvane.com/login.none?id=kim&domain=d&pw=#4A3B2C1D&flag=0x00000001",
         "[S] qv://www.norvane.com/login.none?id=kim&domain=d&pw=****&flag=0x00000001"},
        {L"[R] qv://h/user.insert?id=kim&pw=plain%20text", "[R] qv://h/user.insert?id=kim&pw=****"},
        {L"Pipe[W] qv://h/pipe.make?status=next&pw=$c2VjcmV0 id=kim", "Pipe[W] qv://h/pipe.make?status=next&pw=**** id=kim"},
        {L"[S] qv://h/user.update?oldpw=!abc&pw=@00FF&name=#11", "[S] qv://h/user.update?oldpw=****&pw=****&name=#11"},
        {L"[S] qv://h/login.none?pw=&id=kim", "[S] qv://h/login.none?pw=&id=kim"},
        {L"[R] qv://h/file.list?path=%2Fdocs", "[R] qv://h/file.list?path=%2Fdocs"},
    };
    // The message goes in as an argument and not as the format, because percent signs such as
    // those in "%20" or "%2F" would be read as format fields.
    for (const Row& row : rows) WriteLog(0x4200, L"%s", row.message);
    std::vector<std::string> lines = qvtest::DayLogMessages(f.appData.Path());
    // The counts must agree before lines and rows are paired by index; one dropped line would
    // shift all later pairs.
    REQUIRE(lines.size() == sizeof(rows) / sizeof(rows[0]));
    // The rows fix where a value ends, at "&" or at a blank. They also show that oldpw is masked
    // like pw, and that an empty value stays empty and gets no asterisks.
    for (size_t i = 0; i < lines.size(); ++i) CHECK_MESSAGE(lines[i] == rows[i].logged, "row " << i);
}

TEST_CASE("log lines written by many threads at once are all kept") {
    LogFixture f;
    const int kThreads = 8;
    // Sized before the first thread starts and never grown, because each thread holds a pointer to
    // its element.
    std::vector<Job> jobs(kThreads);
    std::vector<HANDLE> threads;
    for (int t = 0; t < kThreads; ++t) {
        jobs[t].thread = t;
        threads.push_back(CreateThread(nullptr, 0, WriteLines, &jobs[t], 0, nullptr));
        REQUIRE(threads.back() != nullptr);
    }
    // All threads must have ended before the log is read and before jobs goes away. One wait takes
    // at most 64 handles, so kThreads cannot grow past that.
    WaitForMultipleObjects(kThreads, threads.data(), TRUE, INFINITE);
    for (HANDLE h : threads) CloseHandle(h);

    std::vector<std::string> lines = qvtest::DayLogMessages(f.appData.Path());
    // 8 threads with 150 lines each make 1200 lines.
    CHECK(lines.size() == static_cast<size_t>(kThreads * kLinesPerThread));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        // Two lines mixed into each other would not parse, or would give a wrong number below. The
        // range checks come before t is used as an index.
        REQUIRE_MESSAGE(sscanf(line.c_str(), "[M] thread %d line %d", &t, &i) == 2, line);
        REQUIRE(t >= 0);
        REQUIRE(t < kThreads);
        // Lines of different threads may interleave, but those of one thread must come in the
        // order written. Together with the total this shows that none is lost or doubled.
        CHECK_MESSAGE(i == next[t], "thread " << t);
        next[t] = i + 1;
    }
}

TEST_CASE("a log line waits briefly while another program holds the day's file") {
    LogFixture f;
    // Creates the day's file, which the OPEN_EXISTING below needs.
    WriteLog(0x4200, L"[M] first");
    std::wstring path = qvtest::DayLogPath(f.appData.Path());
    // Held the way another program of the client holds it for one write: no sharing.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    // The line is written on another thread because WriteLog waits for the handle that this thread
    // has yet to close.
    HANDLE thread = CreateThread(nullptr, 0, WriteOneLine, nullptr, 0, nullptr);
    REQUIRE(thread != nullptr);
    // The time-out is the result wanted: a writer that gave up at once and lost its line would
    // have ended within the 100 ms.
    CHECK(WaitForSingleObject(thread, 100) == WAIT_TIMEOUT);
    CloseHandle(held);
    // Bounded, so a writer that never notices the released file fails the test and does not hang
    // it.
    CHECK(WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0);
    CloseHandle(thread);
    std::vector<std::string> lines = qvtest::LogMessages(qvtest::ReadWholeFile(path));
    REQUIRE(lines.size() == 2);
    CHECK(lines[1] == "[M] while held");
}

TEST_CASE("An exception ended at a boundary of the system is written to the log") {
    LogFixture f;
    try {
        throw std::runtime_error("disk on fire");
    } catch (...) {
        // Has to be called inside the catch block, while the exception is still the current one.
        frame::ReportCurrentException(L"The test's boundary");
    }
    try {
        AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED);
    } catch (...) {
        frame::ReportCurrentException(L"Another boundary");
    }
    std::vector<std::string> lines = qvtest::DayLogMessages(f.appData.Path());
    REQUIRE(lines.size() == 2);
    CHECK(lines[0] == "[E] The test's boundary ended on an exception: disk on fire");
    // Only the beginning is compared, up to the class name; the description after it is not fixed
    // by this test.
    CHECK(lines[1].find("[E] Another boundary ended on an exception: CFileException: ") == 0);
}
