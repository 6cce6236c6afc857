// The transfer window as a person uses it, against a devserver: rows queued as the explorer and
// the backup queue them, Start, the files on both sides, the rows and counters read back.
#include "tests/control/TransferFixtures.h"
#include "control/transfer/TransferDlgRes.h"
#include "control/transfer/TransferItem.h"
#include "common/QuarvFile.h"
#include "common/QuarvSocket.h"
#include <cstdlib>

using namespace qvxw;

TEST_CASE("A queued download runs from Start to the end of the queue") {
    TransferStand t;
    const std::string bytes = Bytes(100000, 1);
    REQUIRE(WriteBytes(t.ServerFile(L"one.bin"), bytes));
    t.AddDownload(L"one.bin", L"/", t.local, false, 100000);
    REQUIRE(t.window.GetRowCount() == 1);
    CHECK(t.Cell(0, 0) == "one.bin");
    CHECK(t.Cell(0, 1) == "100,000");
    CHECK(t.Cell(0, 3) == "Waiting");
    t.Start();
    REQUIRE(t.WaitForEnd(1, 20000));
    CHECK(ReadBytes(t.LocalFile(L"one.bin")) == bytes);
    CHECK((t.Flags(0) & ITEM_COMPLETE) != 0);
    CHECK(t.Cell(0, 3) == "100%");
    REQUIRE(t.look.boxes.boxes.size() == 1);
    CHECK(qvtest::Narrow(t.look.boxes.boxes[0].text.c_str()) == "The transfer is complete.");
    CHECK((t.relay.m_pSocket->GetStatus() & SOCK_STATUS_TRANSFER) == 0);
    CHECK(t.relay.m_pSocket->GetStatus(SOCK_STATUS_LOGIN) == SOCK_STATUS_LOGIN);
}

namespace {
// With QV_SHOT_SECONDS set, a window stays on the screen that long for a screenshot.
void HoldForShot(CWnd& wnd) {
    if (const char* seconds = std::getenv("QV_SHOT_SECONDS")) {
        wnd.SetWindowPos(&CWnd::wndTop, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        qvtest::Pump(static_cast<DWORD>(atoi(seconds)) * 1000);
    }
}
}

TEST_CASE("The transfer window shows a queue in progress with its rows and states and counters and buttons") {
    TransferStand t;
    REQUIRE(WriteBytes(t.ServerFile(L"report.pdf"), Bytes(30000, 2)));
    REQUIRE(WriteBytes(t.ServerFile(L"video.mp4"), Bytes(4000000, 3)));
    REQUIRE(WriteBytes(t.ServerFile(L"notes.txt"), Bytes(1200, 4)));
    REQUIRE(WriteBytes(t.LocalFile(L"photo.jpg"), Bytes(250000, 5)));
    t.AddDownload(L"report.pdf", L"/", t.local, false, 30000);
    t.AddDownload(L"missing.doc", L"/", t.local, false, 5000);
    t.AddDownload(L"video.mp4", L"/", t.local, false, 4000000);
    t.AddDownload(L"notes.txt", L"/", t.local, false, 1200);
    t.AddUpload(L"photo.jpg", t.local, L"/", false, 250000);
    t.window.ShowWindow(SW_SHOW);
    t.stand.server.SetFramePause(40);
    t.Start();
    // The third row runs: the first is done, the second was refused by the server.
    REQUIRE(qvtest::PumpUntil([&] { return (t.Flags(2) & ITEM_RUNNING) && t.window.GetTotals().GetDone() > 100000; }, 20000));
    qvtest::Pump(1200);
    CHECK(t.Cell(0, 3) == "100%");
    CHECK(t.Cell(1, 3).find("The file or folder is not there.") != std::string::npos);
    CHECK(t.Cell(3, 3) == "Waiting");
    CHECK_FALSE(t.window.m_btnStart.IsWindowEnabled());
    CHECK(TextOf(t.window.m_lblCount) == "[2/5]");
    HoldForShot(t.window);
    t.stand.server.SetFramePause(0);
    REQUIRE(t.WaitForEnd(1, 60000));
    CHECK(ReadBytes(t.LocalFile(L"video.mp4")) == Bytes(4000000, 3));
    CHECK(ReadBytes(t.ServerFile(L"photo.jpg")) == Bytes(250000, 5));
    CHECK(TextOf(t.window.m_lblCount) == "[5/5]");
}
