// The start dialog against the stand-in's update and web servers: its answers, its wait, its look,
// and the updater it fetches, checks and starts.
#include "tests/lumbrel/LumbrelFixtures.h"
#include "programs/lumbrel/StartDlg.h"
#include "programs/lumbrel/resource.h"
#include "common/QuarvParse.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include <thread>

using qvtest::Narrow;
using devserver::UpdateAnswer;
using devserver::UpdateKind;
using devserver::UpdateReply;

namespace {

// The key under which the stand's server counts a fetch of the updater; the tests expect 0 where
// no update may begin and 1 after an accepted "start".
const char kUpdaterRequest[] = "web:/download/update.php?type=update&dir=lumbrel";

// Reads the registry directly and not through CQuarvSettings, so the checks do not lean on the
// settings code that the dialog and these tests write with.
std::string UserValue(const wchar_t* name) {
    return qvtest::ReadRawValue(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\Lumbrel", name).Text();
}

// Runs the dialog modally; the milliseconds it stayed.
DWORD RunModal(CStartDlg& dialog, INT_PTR* result = nullptr) {
    // Tick counts are unsigned, so the difference stays right even when the counter wraps to zero
    // during the run.
    DWORD started = GetTickCount();
    INT_PTR r = dialog.DoModal();
    if (result) *result = r;
    return GetTickCount() - started;
}

// A null address leaves the reply's own default in place, while "" sets an empty one; the address
// rows below need that difference.
UpdateReply Answer(UpdateAnswer answer, const char* address = nullptr, const wchar_t* message = L"", int num = 0) {
    UpdateReply reply;
    reply.answer = answer;
    if (address) reply.address = std::string(address);
    reply.message = message;
    reply.num = num;
    return reply;
}

}

TEST_CASE("a \"no\" closes the dialog at once and stores the address and the type, after a question in its order") {
    lumtest::StartStand stand;
    CStartDlg dialog;
    INT_PTR result = 0;
    CHECK(RunModal(dialog, &result) < 10000);
    CHECK(result == IDOK);
    CHECK(dialog.GetUpdate() == 0);
    CHECK(UserValue(L"system.Server") == stand.stand.options.address);
    CHECK(UserValue(L"program.Type") == "lumbrel");
    CHECK(UserValue(L"ad.URL") == "http://old.example/ad");

    std::string question = stand.Server().LastRequest("update:connect.check");
    CQuarvParse asked;
    REQUIRE(asked.Parse(question.c_str()) == 0);
    CHECK(asked.IsCommand("connect"));
    CHECK(asked.IsSubCommand("check"));
    // Each search begins where the last key was found, so a key standing before its predecessor is
    // missed: with "domain=" ahead of "version=", the search for "domain=" starts too late and
    // gives npos. A missing key leaves the position as it was, so the later keys are still checked
    // on their own.
    size_t at = 0;
    for (auto key : {"option=", "version=", "domain=", "code=", "lang=", "owner="}) {
        size_t found = question.find(key, at);
        CHECK_MESSAGE(found != std::string::npos, key << " in order in " << question);
        at = found == std::string::npos ? at : found;
    }
    CHECK(Narrow(asked.GetString("option")) == "client");
    CHECK(Narrow(asked.GetString("version")) == "1.0.0.1");
    CHECK(Narrow(asked.GetString("domain")) == "demo");
    CHECK(Narrow(asked.GetString("code")) == "U");
    CHECK(Narrow(asked.GetString("lang")) == "English (US)");
    CHECK(Narrow(asked.GetString("owner")) == "DlgStart");
    CHECK(stand.Server().RequestCount(kUpdaterRequest) == 0);
}

TEST_CASE("an update server that is silent or not there: the wait runs out, the dialog closes and the check is ended") {
    for (bool refused : {false, true}) {
        INFO((refused ? "refused" : "silent after its greeting"));
        lumtest::StartStand stand;
        // Silence matters only to the first case; a refused connection never gets as far as the
        // question, which is why its request count below is 0.
        stand.Server().SetUpdateReply(UpdateKind::Program, Answer(UpdateAnswer::Silent));
        stand.Server().SetRefuseUpdate(refused);
        CStartDlg dialog;
        // Cut to 1.5 seconds to keep the test short. The lower bound of 1400 leaves 100 ms for
        // coarse ticks; the upper one of 8000 allows a slow close but stays far below the 60
        // seconds of the read.
        dialog.m_dwWaitCheck = 1500;
        DWORD stayed = RunModal(dialog);
        // The read of the check would wait 60 seconds: closing the dialog ended it.
        CHECK(stayed >= 1400);
        CHECK(stayed < 8000);
        CHECK(dialog.GetUpdate() == 0);
        CHECK(stand.Server().RequestCount("update:connect.check") == (refused ? 0 : 1));
        CHECK(UserValue(L"system.Server") == "old.example");
        CHECK(UserValue(L"program.Type").empty());
    }
}

TEST_CASE("replies of other commands before the answer are skipped") {
    lumtest::StartStand stand;
    // The server itself must stay quiet, or its own answer could arrive before the two records the
    // thread sends.
    stand.Server().SetUpdateReply(UpdateKind::Program, Answer(UpdateAnswer::Silent));
    std::thread answer([&] {
        // Waits until the question has been counted, at most 200 times 50 ms or 10 seconds, so the
        // records do not run ahead of it.
        for (int i = 0; i < 200 && stand.Server().RequestCount("update:connect.check") == 0; ++i) Sleep(50);
        CQuarvParse other, no;
        other.SetCommand("file");
        other.SetString("status", L"no");
        other.SetString("address", L"wrong.example");
        other.Build();
        no.SetCommand("connect");
        no.SetSubCommand("check");
        no.SetString("status", L"no");
        no.SetString("address", L"right.example");
        no.Build();
        // Both records go out in one buffer, so the dialog has to tell them apart itself; had it
        // acted on the first "no", wrong.example would be stored.
        stand.Server().SendRaw(9908, std::string(other.GetText()) + no.GetText());
    });
    CStartDlg dialog;
    // Twice the limit checked below, so a stay under 10 seconds shows that the answer closed the
    // dialog and not the end of the wait.
    dialog.m_dwWaitCheck = 20000;
    DWORD stayed = RunModal(dialog);
    // The thread uses the stand by reference, so it must be finished before the stand goes out of
    // scope; a std::thread destroyed unjoined would also end the program.
    answer.join();
    CHECK(stayed < 10000);
    CHECK(UserValue(L"system.Server") == "right.example");
}

TEST_CASE("the address becomes the main server only as a plain host, the message the advertisement only as a web address") {
    lumtest::StartStand stand;
    struct Row {
        const char* address;
        const wchar_t* message;
        const char *server, *ad;  // the settings afterwards
    };
    // One character more than the 253 a DNS name may have when written out. The string must
    // outlive the rows, which keep only a pointer to its characters.
    std::string longName(254, 'a');
    const Row rows[] = {
        {"10.1.2.3", L"http://ad.example/news", "10.1.2.3", "http://ad.example/news"},
        {"main.example.com", L"https://ad.example/x?y=1", "main.example.com", "https://ad.example/x?y=1"},
        {"", L"", "old.example", "http://old.example/ad"},
        {"http://bad host:99/x", L"javascript:alert(1)", "old.example", "http://old.example/ad"},
        {"main.example.com:9901", L"file:///C:/boot.ini", "old.example", "http://old.example/ad"},
        {"main.example.com/path", L"http://", "old.example", "http://old.example/ad"},
        {"main example", L"http://ad.example/\"quoted\"", "old.example", "http://old.example/ad"},
        {"-main.example", L"ftp://ad.example/", "old.example", "http://old.example/ad"},
        {"main..example", L"", "old.example", "http://old.example/ad"},
        {"main.example\x01", L"", "old.example", "http://old.example/ad"},
        {longName.c_str(), L"", "old.example", "http://old.example/ad"},
    };
    for (const Row& row : rows) {
        INFO("address [" << row.address << "] message [" << Narrow(row.message) << "]");
        // A refused value shows itself by the old one surviving, so both settings are put back for
        // each row. Without that, main.example.com from the second row would still be there when
        // the third expects old.example.
        CQuarvSettings::WriteServer(L"old.example");
        CQuarvSettings::WriteAdURL(L"http://old.example/ad");
        stand.Server().SetUpdateReply(UpdateKind::Program, Answer(UpdateAnswer::No, row.address, row.message));
        CStartDlg dialog;
        RunModal(dialog);
        CHECK(UserValue(L"system.Server") == row.server);
        CHECK(UserValue(L"ad.URL") == row.ad);
        // The type is stored in every row, even where both the address and the message are
        // refused.
        CHECK(UserValue(L"program.Type") == "lumbrel");
    }
}

TEST_CASE("after a failed update a \"start\" is taken as \"no\"") {
    lumtest::StartStand stand;
    stand.Server().SetUpdateReply(UpdateKind::Program, Answer(UpdateAnswer::Start, "10.1.2.3", L"", 1234));
    CStartDlg dialog;
    // Set by hand here to stand for a start that follows a failed update. The reply still counts
    // as an answer: its address and the type are stored, and only the update is dropped.
    dialog.m_bSkipUpdate = true;
    CHECK(RunModal(dialog) < 10000);
    CHECK(dialog.GetUpdate() == 0);
    CHECK(UserValue(L"system.Server") == "10.1.2.3");
    CHECK(UserValue(L"program.Type") == "lumbrel");
    CHECK(stand.Server().RequestCount(kUpdaterRequest) == 0);
    CHECK(stand.log.Count("[M] The last update failed: this start goes on without one.") == 1);
    CHECK(stand.log.Count("Update Start..") == 0);
}

TEST_CASE("the start window: its picture's size in the middle of the desktop, on top, the red text, no button") {
    lumtest::StartStand stand;
    stand.Server().SetUpdateReply(UpdateKind::Program, Answer(UpdateAnswer::Silent));
    CStartDlg dialog;
    // Long enough that the dialog does not close by itself while it is being examined.
    dialog.m_dwWaitCheck = 60000;
    // Created modeless, so that the test keeps control and can pump messages between its checks.
    REQUIRE(dialog.Create(IDD_START));
    qvtest::Pump(100);
    CRect rect, desktop;
    dialog.GetWindowRect(&rect);
    GetWindowRect(GetDesktopWindow(), &desktop);
    // On a desktop of 1920 by 1080 the left edge is 1499 / 2 = 749 and the top 997 / 2 = 498.
    // Right and bottom are added to these rounded values, giving 1170 and 581, so the size stays
    // exactly 421 by 83.
    CHECK(rect == CRect((desktop.Width() - 421) / 2, (desktop.Height() - 83) / 2, (desktop.Width() - 421) / 2 + 421,
                        (desktop.Height() - 83) / 2 + 83));
    CHECK((dialog.GetExStyle() & WS_EX_TOPMOST) != 0);
    CHECK(dialog.IsWindowVisible());
    // The button exists but is hidden; the lookup must find it, since its result is used at once.
    CHECK_FALSE(dialog.GetDlgItem(IDOK)->IsWindowVisible());
    CHECK(dialog.m_picture.IsLoaded());
    CString text;
    dialog.m_label.GetWindowText(text);
    CHECK(Narrow(text) == "Checking for updates...");

    // Escape and Enter do not close it, wherever they are typed.
    for (HWND target : {dialog.m_hWnd, dialog.m_label.m_hWnd})
        for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
            // Posted and not sent, because a message loop handles dialog keys as it takes them
            // from the queue; a sent message would go straight to the window procedure and prove
            // nothing about that path.
            PostMessageW(target, WM_KEYDOWN, key, 0);
            PostMessageW(target, WM_KEYUP, key, 0);
        }
    qvtest::Pump(200);
    CHECK(dialog.IsWindowVisible());

    // Dragged by any point of its client area.
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // From (10, 10) to (60, 40) the mouse goes 50 right and 30 down, and the window's corner must
    // have moved by the same amount.
    dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 40));
    CRect moved;
    dialog.GetWindowRect(&moved);
    CHECK(moved.TopLeft() == CPoint(rect.left + 50, rect.top + 30));

    // Going away ends the check that waits in its read.
    DWORD started = GetTickCount();
    dialog.DestroyWindow();
    CHECK(GetTickCount() - started < 5000);
}

TEST_CASE("[machine] a \"start\" fetches the updater into a private folder and starts the checked file with -t=1") {
    lumtest::SignedStand stand;
    stand.ServeUpdater(L"signed");
    stand.server.SetUpdateReply(UpdateKind::Program, Answer(UpdateAnswer::Start, nullptr, L"http://ad.example/news", 1234));
    qvtest::MessageBoxRecorder boxes;
    CStartDlg dialog;
    RunModal(dialog);
    INFO(stand.log.Text());
    CHECK(dialog.GetUpdate() == 1);
    CHECK(dialog.m_nUpdateText == 1234);
    CHECK(stand.log.Count("Update Start..1234.") == 1);
    CHECK(stand.server.RequestCount(kUpdaterRequest) == 1);
    CHECK(UserValue(L"ad.URL") == "http://ad.example/news");
    // Exactly one folder must have been made; its name is not known beforehand, so the expected
    // path, command line and working folder are all built from it.
    std::vector<std::wstring> folders = stand.TempFolders();
    REQUIRE(folders.size() == 1);
    std::wstring updater = folders[0] + L"\\qvupdate.exe";
    qvtest::StubRun run = qvtest::ReadStubRun(updater, 10000);
    CHECK(run.ran);
    CHECK(run.commandLine == "\"" + Narrow(updater.c_str()) + "\" -t=1");
    CHECK(run.folder == Narrow(folders[0].c_str()));
    // A box would mean that the user was told of a failure although the updater was started.
    CHECK(boxes.boxes.empty());
}

TEST_CASE("[machine] an updater that fails its fetch or check is not started, the user is told once and the start goes on") {
    lumtest::SignedStand stand;
    std::vector<BYTE> signedBytes = qvtest::ReadFileBytes(qvtest::PackageFile(L"signed", L"qvstub.exe"));
    struct Row {
        const char* name;
        const wchar_t* served;  // null: nothing served
        bool announceServed;    // the size and digest of what is served, else of the signed updater
        long long sizeDelta;
        const char* reason;
    };
    const Row rows[] = {
        {"unsigned", L"unsigned", true, 0, "the updater did not pass its check"},
        {"signed by another signer", L"othersigner", true, 0, "the updater did not pass its check"},
        {"not what was announced", L"unsigned", false, 0, "the updater did not pass its check"},
        {"not the announced size", L"signed", true, 1, "the updater did not pass its check"},
        {"not served", nullptr, false, 0, "the download failed"},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        std::vector<BYTE> served = signedBytes;
        // A served row gets back the bytes that were put on the server. The row without a file
        // must remove what an earlier row left there; the deletion is repeated for up to 5 seconds
        // in case the file is still in use, and a file already gone counts as removed.
        if (row.served) served = stand.ServeUpdater(row.served);
        else REQUIRE(qvtest::PumpUntil([&] { return DeleteFileW(stand.server.WebFile("update", "lumbrel").c_str()) != FALSE ||
                                                     GetLastError() == ERROR_FILE_NOT_FOUND; }, 5000));
        // In the row "not what was announced" the unsigned file is served while the size and
        // digest are those of the signed one.
        const std::vector<BYTE>& announced = row.announceServed ? served : signedBytes;
        qvtest::MessageBoxRecorder boxes;
        CStartDlg dialog;
        // RunUpdater is called without running the dialog, so the fields it works from are filled
        // by hand. Starting at 1 also makes the later GetUpdate() == 0 show that the failure
        // cleared it.
        dialog.m_bUpdate = 1;
        // A delta of 1 announces one byte too many while the digest still fits, so only the size
        // can fail that row.
        dialog.m_nUpdateSize = static_cast<long long>(announced.size()) + row.sizeDelta;
        dialog.m_strUpdateDigest = qvtest::DigestOf(announced).c_str();
        // The log runs on through all rows, so counts are compared with those before the call. The
        // total and the count for the reason must both grow by one: one failure, and for the
        // expected reason.
        int before = stand.log.Count("[E] The update is not installed: ");
        int beforeReason = stand.log.Count("[E] The update is not installed: " + std::string(row.reason));
        CHECK(dialog.RunUpdater() == 0);
        CHECK(dialog.GetUpdate() == 0);
        // Must hold before the next lines, which read the first box.
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(Narrow(boxes.boxes[0].text.c_str()) == Narrow(GetLangText(1191)));
        CHECK(Narrow(boxes.boxes[0].caption.c_str()) == "Lumbrel");
        CHECK(stand.log.Count("[E] The update is not installed: " + std::string(row.reason)) == beforeReason + 1);
        CHECK(stand.log.Count("[E] The update is not installed: ") == before + 1);
        // Nothing was started and nothing is left behind.
        CHECK(stand.TempFolders().empty());
    }
}
