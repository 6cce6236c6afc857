// qvsmall as a real program against the stand-in server: the upload list road, the road from a
// starter on the pipe, the second start, the hand-over checks and the single instance.
#include <winsock2.h>
#include "tests/small/SmallFixtures.h"
#include "programs/qvsmall/SmallApp.h"
#include "common/CommandCodes.h"
#include "common/QuarvBase.h"
#include "common/QuarvSocket.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include <memory>

using namespace smalltest;
using qvpipe::WriteAll;

namespace {

// The cases add the numbers that end the line, for example "11.3." or "0.3.", or count the line to
// see how often the window was started.
const wchar_t* const kStartLine = L"[M] Start small transfer window.........................................................";

std::wstring SmallProgram() { return qvpipe::BinProgram(L"qvsmall.exe"); }

// A window that exists but is still hidden does not end the wait. After a timeout the result is
// what the last look found, which may be null, so callers check it.
HWND WaitForSmallWindow(DWORD timeoutMs = 20000) {
    HWND window = nullptr;
    qvtest::PumpUntil([&] { return (window = qvpipe::FindSmallWindow()) != nullptr && IsWindowVisible(window); }, timeoutMs);
    return window;
}

// WM_GETTEXT is sent because GetWindowTextW does not fetch the text of a control in another
// process. The timeout keeps a child that hangs from hanging the test; the text is then empty.
std::string ControlText(HWND window, int id) {
    wchar_t text[256] = L"";
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(GetDlgItem(window, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
    return qvtest::Narrow(text);
}

bool StartEnabled(HWND window) { return IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE; }

void PressStart(HWND window) {
    // A click sent to a disabled button would prove nothing, so the press waits until the child
    // has enabled Start.
    REQUIRE(qvtest::PumpUntil([&] { return StartEnabled(window); }, 10000));
    // The click is posted, not sent, since handling it may open a message box and a sent message
    // would not return until that was answered.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
}

// qvsmall started on the upload list (/F=1) the stand wrote: its window.
HWND StartOnUploadList(qvpipe::Process& small) {
    REQUIRE(small.Start(SmallProgram(), L"/F=1"));
    HWND window = WaitForSmallWindow();
    REQUIRE(window != nullptr);
    return window;
}

struct ShownBox {
    std::string text, caption;
};

// The message box the process shows over its window, read and answered with the button.
ShownBox AnswerBox(const SmallStand& stand, DWORD process, HWND window, int button) {
    HWND box = nullptr;
    // The predicate also stores the window it finds, so box is set once the wait succeeds. The
    // main window is passed along so that it is not taken for the box.
    REQUIRE_MESSAGE(qvtest::PumpUntil([&] { return (box = FindBox(process, window)) != nullptr; }, 15000), stand.LogText());
    ShownBox shown{BoxText(box), {}};
    wchar_t caption[128] = L"";
    GetWindowTextW(box, caption, 128);
    shown.caption = qvtest::Narrow(caption);
    // Text and caption are read before this, as the button's command closes the box.
    PostMessageW(box, WM_COMMAND, button, 0);
    // Waiting until the box is gone keeps the next call from finding the same one again.
    REQUIRE(qvtest::PumpUntil([&] { return !IsWindow(box); }, 10000));
    return shown;
}

bool WaitForProcessEnd(DWORD processId, DWORD timeoutMs) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // A process that can no longer be opened counts as ended, since it may be gone before this
    // call is reached.
    if (!process) return true;
    // The wait on the handle has a timeout of zero and only asks for the state, so the loop around
    // it keeps turning.
    bool ended = qvtest::PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, timeoutMs);
    CloseHandle(process);
    return ended;
}

bool SameFile(const std::wstring& path, const std::string& bytes) { return ReadWholeFile(path) == bytes; }

// Describes one file in the root of the user's server folder that is to land in localFolder. The
// size must be that of the server's file; the cases take it from the bytes they wrote there.
void DownloadRow(CQuarvParse& record, const std::wstring& name, long long size, const std::wstring& localFolder) {
    record.Reset();
    record.SetCommand("file");
    record.SetString("name", name.c_str());
    record.SetInt64("size", size);
    record.SetInt("num", 0);
    record.SetString("status", L"server");
    record.SetString("type", L"F");
    record.SetString("path", L"/");
    record.SetString("target", localFolder.c_str());
    record.Build();
}

// Closes a batch. It names no file and is not counted as one: two rows and this record show as
// "[0/2]".
void EndRecord(CQuarvParse& record) {
    record.Reset();
    record.SetCommand("file");
    record.SetString("status", L"end");
    record.Build();
}

// Leaves a record that is already built. A caller that adds a field afterwards has to call Build
// again, as the case with "trafficdownload" does.
void UserLogin(CQuarvParse& login) {
    login.Reset();
    login.SetCommand("login");
    login.SetString("status", L"next");
    login.SetString("domain", L"demo");
    login.SetString("id", L"kim");
    login.SetScrambled("pw", L"kim1234", L"kim");
    login.Build();
}

std::string English(int number) {
    // Loaded here because the texts are looked up in this process, while the child loads its own.
    // Both use English, the language that the stand writes to the child's settings, so the two can
    // be compared.
    CQuarvText::Load(L"English");
    return qvtest::Narrow(GetLangText(number));
}

// The test as the embedded client that starts qvsmall: its pipe, its window, the endpoint.
struct Starter {
    qvpipe::CPipeOwner owner;
    CQuarvBase pipe;
    // Declared after pipe and owner, so it is destroyed before them.
    std::unique_ptr<CQuarvBase> small;
    HWND window = nullptr;

    Starter() {
        // The test's own endpoint has to run before qvsmall is started, as StartOuter is called on
        // it.
        pipe.Start(&owner, CLASS_LUMBREL_CONTROL, PEER_CONTROL, 1);
        small.reset(pipe.StartOuter(PEER_SMALL, CLASS_LUMBREL_SMALL));
        REQUIRE(small != nullptr);
        // The unique_ptr deletes what StartOuter returned, so that must not be the member pipe.
        REQUIRE(small.get() != &pipe);
        window = small->GetOwnerWindow();
        REQUIRE(window != nullptr);
    }
    void HandUser() {
        CQuarvSocket socket;
        // Nothing connects this socket; only its status bits say that it is connected and logged
        // in. The server therefore sees no login from the test, and the one login a case counts is
        // qvsmall's own.
        socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
        CQuarvParse login;
        UserLogin(login);
        REQUIRE(small->SendSocketData(&socket, &login) == 1);
        // Start is disabled until a user is known, so its enabling shows that the login record has
        // arrived.
        REQUIRE(qvtest::PumpUntil([&] { return StartEnabled(window); }, 10000));
    }
    DWORD Process() const { return qvpipe::WindowProcess(window); }
};

}

TEST_CASE("[pipes] [machine] an upload list logs in and uploads its file and folder byte-exact") {
    SmallStand stand(true);
    const std::wstring local = stand.folder.File(L"local");
    const std::wstring photos = local + L"\\photos";
    CreateDirectoryW(local.c_str(), nullptr);
    CreateDirectoryW(photos.c_str(), nullptr);
    CreateDirectoryW((photos + L"\\trip").c_str(), nullptr);
    // Each file has a seed and a size of its own, so contents that were swapped or cut would not
    // compare equal.
    const std::string report = Bytes(300000, 1), picture = Bytes(70001, 2), note = Bytes(5, 3);
    REQUIRE(WriteBytes(local + L"\\report.bin", report));
    REQUIRE(WriteBytes(photos + L"\\a.jpg", picture));
    REQUIRE(WriteBytes(photos + L"\\trip\\b.txt", note));
    // The list mixes a file, a folder with a subfolder, and an end mark. source4 stands after
    // ___END___ and names the parent folder, so reading past the mark would upload a folder
    // "local".
    stand.WriteUploadList("[USER]\r\ndomain=demo\r\nid=kim\r\npw=kim1234\r\n[TARGET]\r\ntarget=/\r\n[SOURCE]\r\nsource1=" +
                          N(local) + "\\report.bin\r\nsource2=" + N(photos) + "\r\nsource3=___END___\r\nsource4=" + N(local) +
                          "\r\n");

    qvpipe::Process small;
    HWND window = StartOnUploadList(small);
    CHECK(qvpipe::WindowProcess(window) == small.Id());
    PressStart(window);
    // "Close this window when done" is ticked: the program logs out and ends by itself.
    CHECK_MESSAGE(small.WaitExit(90000) == 0, stand.LogText());

    // The file goes straight into the target "/", while the folder keeps its own name and its tree
    // below it.
    CHECK(SameFile(stand.ServerFile(L"report.bin"), report));
    CHECK(SameFile(stand.ServerFile(L"photos\\a.jpg"), picture));
    CHECK(SameFile(stand.ServerFile(L"photos\\trip\\b.txt"), note));
    // The missing folder shows that source4 was not uploaded; the log check further down shows
    // that it was not even read as a source.
    CHECK_FALSE(qvpipe::FileExists(stand.ServerFile(L"local")));

    REQUIRE_MESSAGE(stand.Requests("login") == 1, stand.LogText());
    CHECK(stand.LastRequest("login", "flag") == "2");
    CHECK(stand.Requests("file") >= 1);
    CHECK(stand.Requests("logout") == 1);
    CHECK(stand.CountLog("[QVSMALL:TARGET] /") == 1);
    CHECK(stand.CountLog("[QVSMALL:SOURCE] source2 ==> " + N(photos)) == 1);
    CHECK(stand.CountLog("[QVSMALL:SOURCE] source4") == 0);
    // The password stands in the upload list in plain text, but must not get into the log.
    CHECK(stand.LogText().find("kim1234") == std::string::npos);
}

TEST_CASE("[pipes] [machine] a starter hands over the user and rows: downloads land and the end reaches it") {
    SmallStand stand;
    const std::wstring local = stand.folder.File(L"downloads");
    CreateDirectoryW(local.c_str(), nullptr);
    const std::string plan = Bytes(200003, 4), notes = Bytes(1000, 5);
    // The server's files have to be there before the rows that name them are handed over.
    REQUIRE(WriteBytes(stand.ServerFile(L"plan.bin"), plan));
    REQUIRE(WriteBytes(stand.ServerFile(L"notes.txt"), notes));

    Starter starter;
    CHECK(stand.CountLog(qvtest::Narrow(kStartLine) + "11.3.") == 1);
    CHECK_FALSE(StartEnabled(starter.window));
    starter.HandUser();
    CHECK(stand.CountLog("[M] User Information kim@demo.") == 1);
    CQuarvParse first, second, end;
    DownloadRow(first, L"plan.bin", static_cast<long long>(plan.size()), local);
    DownloadRow(second, L"notes.txt", static_cast<long long>(notes.size()), local);
    EndRecord(end);
    // The end record goes last, after the rows that it closes.
    REQUIRE(WriteAll(*starter.small, {&first, &second, &end}));
    // The batch waits for Start with its count shown.
    CHECK(qvtest::PumpUntil([&] { return ControlText(starter.window, 8051) == "[0/2]"; }, 10000));
    PressStart(starter.window);

    // The end: the starter refreshes its lists and hears the completion text.
    REQUIRE_MESSAGE(qvtest::PumpUntil([&] { return starter.owner.HasCommand(MM_REFRESH, 15); }, 60000), stand.LogText());
    // The files are polled, not checked once, so bytes that become readable shortly after the
    // refresh still count.
    CHECK(qvtest::PumpUntil([&] { return SameFile(local + L"\\plan.bin", plan); }, 5000));
    CHECK_MESSAGE(qvtest::PumpUntil([&] { return SameFile(local + L"\\notes.txt", notes); }, 5000), stand.LogText());
    const std::string done = English(9005);
    // The starter may have received other "message" records as well, so each is compared until one
    // holds the completion text.
    REQUIRE(qvtest::PumpUntil(
        [&] {
            for (CQuarvParse* record : starter.owner.Find("message", "list"))
                if (qvpipe::Field(*record, "message") == done) return true;
            return false;
        },
        10000));
    REQUIRE(stand.Requests("login") == 1);
    CHECK(stand.LastRequest("login", "flag") == "2");

    // The window says so and stays.
    auto answerDone = [&] {
        HWND box = nullptr;
        REQUIRE(qvtest::PumpUntil([&] { return (box = FindBox(starter.Process(), starter.window)) != nullptr; }, 10000));
        // The box has a text of its own, 9913, apart from the 9005 that the starter is sent over
        // the pipe.
        CHECK(BoxText(box) == English(9913));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        REQUIRE(qvtest::PumpUntil([&] { return !IsWindow(box); }, 10000));
    };
    answerDone();

    // A second batch on the same login runs as a queue of its own.
    const std::string later = Bytes(30000, 9);
    REQUIRE(WriteBytes(stand.ServerFile(L"later.bin"), later));
    CQuarvParse third;
    DownloadRow(third, L"later.bin", static_cast<long long>(later.size()), local);
    // The end record is sent a second time as it was built, since nothing has changed it.
    REQUIRE(WriteAll(*starter.small, {&third, &end}));
    PressStart(starter.window);
    // The first batch has already left one such command behind. HasCommand would be true at once,
    // so the count must reach 2.
    REQUIRE_MESSAGE(qvtest::PumpUntil([&] { return starter.owner.CountCommand(MM_REFRESH, 15) == 2; }, 30000),
                    stand.LogText());
    CHECK(qvtest::PumpUntil([&] { return SameFile(local + L"\\later.bin", later); }, 5000));
    // The count is still 1, so the second batch went over the login of the first.
    CHECK(stand.Requests("login") == 1);
    answerDone();

    // Closing it then logs out and ends the program.
    const DWORD process = starter.Process();
    // The process id is read before this, because a window that is gone can no longer tell which
    // process it belonged to.
    PostMessageW(starter.window, WM_CLOSE, 0, 0);
    CHECK(WaitForProcessEnd(process, 15000));
    // After a close by hand the end arrives as MM_END under MM_PEER + PEER_SMALL. The case with
    // "exit when done" expects MM_END as the command itself.
    CHECK(qvtest::PumpUntil([&] { return starter.owner.HasCommand(MM_PEER + PEER_SMALL, MM_END); }, 5000));
    CHECK(stand.Requests("logout") == 1);
    CHECK(stand.LastRequest("connect", "status") == "end");
}

TEST_CASE("[pipes] [machine] a second start brings the running one forward and /T=mail keeps mode 3") {
    SmallStand stand;
    qvpipe::Process first;
    REQUIRE(first.Start(SmallProgram(), L"/T=mail"));
    HWND window = WaitForSmallWindow();
    REQUIRE(window != nullptr);
    CHECK(stand.CountLog(qvtest::Narrow(kStartLine) + "0.3.") == 1);

    // Minimizing gives the second start something visible to undo; a window already in front would
    // look the same either way.
    ShowWindow(window, SW_MINIMIZE);
    REQUIRE(qvtest::PumpUntil([&] { return IsIconic(window) != FALSE; }, 5000));
    qvpipe::Process second;
    REQUIRE(second.Start(SmallProgram(), L"/t=small /p=11"));
    // An exit code of 0 means that the second program gave way in good order and did not fail.
    CHECK(second.WaitExit(20000) == 0);
    // MM_SHOW acts only in mode 3: the window of the /T=mail start comes back.
    CHECK(qvtest::PumpUntil([&] { return IsIconic(window) == FALSE; }, 5000));
    CHECK(qvpipe::CountSmallWindows() == 1);
    // The second start had other arguments, yet the log still holds one start line, so it did not
    // open a transfer window of its own.
    CHECK(stand.CountLog("[M] Start small transfer window") == 1);

    // Sent to the tray by its button: a start brings it back too.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(8093, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, 8093)));
    // In the tray the window is hidden, not minimized, so this part asks for its visibility where
    // the first part asked whether it was iconic.
    REQUIRE(qvtest::PumpUntil([&] { return IsWindowVisible(window) == FALSE; }, 5000));
    qvpipe::Process third;
    REQUIRE(third.Start(SmallProgram(), L"/t=small"));
    CHECK(third.WaitExit(20000) == 0);
    CHECK(qvtest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
    CHECK(qvpipe::CountSmallWindows() == 1);

    // Closing with nothing run ends without a question.
    PostMessageW(window, WM_CLOSE, 0, 0);
    CHECK(first.WaitExit(15000) == 0);
    // Nobody logged in during this case, so closing has no login to end.
    CHECK(stand.Requests("logout") == 0);
}

TEST_CASE("[pipes] [machine] Start without a user says so") {
    SmallStand stand;
    // An upload list whose domain is empty names no user.
    stand.WriteUploadList("[USER]\r\ndomain=\r\nid=kim\r\npw=kim1234\r\n[TARGET]\r\ntarget=/\r\n[SOURCE]\r\n");
    qvpipe::Process small;
    HWND window = StartOnUploadList(small);
    // Start is enabled even without a user, so the complaint comes from pressing it.
    PressStart(window);
    const ShownBox box = AnswerBox(stand, small.Id(), window, IDOK);
    CHECK(box.text == English(1103));
    CHECK(box.caption == English(5130));
    CHECK(stand.Requests("login") == 0);
    // Not even a connection was made: the missing user is noticed before the server is contacted.
    CHECK(stand.server.ConnectionCount(9901) == 0);
}

TEST_CASE("[pipes] [machine] the end of a batch that carries the user starts the queue, and exit when done ends it") {
    SmallStand stand(false, true);
    const std::wstring local = stand.folder.File(L"downloads");
    CreateDirectoryW(local.c_str(), nullptr);
    const std::string data = Bytes(65537, 6);
    REQUIRE(WriteBytes(stand.ServerFile(L"data.bin"), data));

    Starter starter;
    // Taken now, because the program is expected to close its window by itself later in the case.
    const DWORD process = starter.Process();
    CQuarvParse row, end, login;
    DownloadRow(row, L"data.bin", static_cast<long long>(data.size()), local);
    UserLogin(login);
    // UserLogin has already built the record, so Build follows once more to take in this field.
    login.SetInt("trafficdownload", 0);
    login.Build();
    EndRecord(end);
    // The login travels inside the end record; HandUser is not called here. The end record is
    // likewise built again after the change.
    end.SetInfo(&login);
    end.Build();
    REQUIRE(WriteAll(*starter.small, {&row, &end}));
    // The press waits for Start to be enabled, which needs the user carried by the end record to
    // have arrived.
    PressStart(starter.window);

    // "Exit the program when done": the window closes, logs out and tells the starter to end.
    CHECK_MESSAGE(WaitForProcessEnd(process, 60000), stand.LogText());
    CHECK(SameFile(local + L"\\data.bin", data));
    CHECK(starter.owner.HasCommand(MM_REFRESH, 15));
    CHECK(qvtest::PumpUntil([&] { return starter.owner.HasCommand(MM_END, MM_END); }, 5000));
    REQUIRE(stand.Requests("login") == 1);
    CHECK(stand.LastRequest("login", "flag") == "2");
    // The password was set with SetScrambled and is readable again in the server's record of the
    // request.
    CHECK(stand.LastRequest("login", "pw") == "kim1234");
    CHECK(stand.Requests("logout") == 1);
}

TEST_CASE("[pipes] [machine] a refused login is shown in words and Start may try again") {
    SmallStand stand;
    stand.WriteUploadList("[USER]\r\ndomain=demo\r\nid=kim\r\npw=wrong\r\n[TARGET]\r\ntarget=/\r\n[SOURCE]\r\n");
    qvpipe::Process small;
    HWND window = StartOnUploadList(small);
    // The second round shows that the refusal left the window usable. A login count equal to the
    // attempt means that each press sends one login and nothing is retried unasked.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        CAPTURE(attempt);
        PressStart(window);
        CHECK(AnswerBox(stand, small.Id(), window, IDOK).text == English(1101));
        CHECK(qvtest::PumpUntil([&] { return StartEnabled(window); }, 5000));
        CHECK(stand.Requests("login") == attempt);
    }
    // The password that was refused must stay out of the log too, error lines included.
    CHECK(stand.LogText().find("wrong") == std::string::npos);
}

TEST_CASE("[pipes] [machine] closing while a transfer runs asks first: Cancel keeps it, OK stops it and logs out") {
    SmallStand stand;
    const std::wstring local = stand.folder.File(L"downloads");
    CreateDirectoryW(local.c_str(), nullptr);
    const std::string data = Bytes(4 * 1024 * 1024, 8);
    REQUIRE(WriteBytes(stand.ServerFile(L"slow.bin"), data));
    // The pause slows the server so that the 4194304 bytes are still on their way when the window
    // is told to close.
    stand.server.SetFramePause(200);

    Starter starter;
    starter.HandUser();
    CQuarvParse row, end;
    DownloadRow(row, L"slow.bin", static_cast<long long>(data.size()), local);
    EndRecord(end);
    REQUIRE(WriteAll(*starter.small, {&row, &end}));
    PressStart(starter.window);
    // The question is asked only while a transfer runs, so the case first waits until the server
    // has seen a download request.
    REQUIRE_MESSAGE(qvtest::PumpUntil([&] { return stand.Requests("download") >= 1; }, 20000), stand.LogText());
    qvtest::Pump(500);

    const DWORD process = starter.Process();
    auto ask = [&](int button) {
        // The close is posted, since the box it opens has to be answered by this same thread.
        PostMessageW(starter.window, WM_CLOSE, 0, 0);
        CHECK(AnswerBox(stand, process, starter.window, button).text == English(9938));
    };
    ask(IDCANCEL);
    // A program that closed in spite of Cancel would need a moment to do so; the checks after this
    // would otherwise pass too early.
    qvtest::Pump(300);
    CHECK(IsWindow(starter.window));
    CHECK(stand.Requests("logout") == 0);
    ask(IDOK);
    CHECK_MESSAGE(WaitForProcessEnd(process, 20000), stand.LogText());
    CHECK(stand.Requests("logout") == 1);
    // A file shorter than the server's shows that OK broke off the transfer and did not wait for
    // its end.
    CHECK(ReadWholeFile(local + L"\\slow.bin").size() < data.size());
    stand.server.SetFramePause(0);
}

TEST_CASE("[pipes] [machine] a server that cannot be reached is shown in words and Start may try again") {
    SmallStand stand;
    // The stand has already started the server and stored its address for the child, so the child
    // has a valid address at which nothing listens.
    stand.server.Stop();
    stand.WriteUploadList("[USER]\r\ndomain=demo\r\nid=kim\r\npw=kim1234\r\n[TARGET]\r\ntarget=/\r\n[SOURCE]\r\n");
    qvpipe::Process small;
    HWND window = StartOnUploadList(small);
    PressStart(window);
    // Only the beginning is compared, so the box may say more after text 526.
    CHECK(AnswerBox(stand, small.Id(), window, IDOK).text.compare(0, English(526).size(), English(526)) == 0);
    CHECK(qvtest::PumpUntil([&] { return StartEnabled(window); }, 5000));

    // The server is back: the next Start logs in.
    std::string error;
    // The same options bring the server back at the address that the running child was given.
    REQUIRE_MESSAGE(stand.server.Start(stand.options, &error), error);
    PressStart(window);
    CHECK_MESSAGE(qvtest::PumpUntil([&] { return stand.Requests("file") >= 1; }, 15000), stand.LogText());
    // The failed attempt never reached the server, so only the second press counts.
    CHECK(stand.Requests("login") == 1);
}
