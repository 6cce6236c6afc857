// The explorer's log out while the real transfer window runs a queue against a devserver: the
// question, and what the transfer window has done by the time the main control hears the logout.
#include "tests/control/ViewDiskFixtures.h"
#include "tests/control/TransferFixtures.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/main/WindowRegistry.h"
#include "control/transfer/TransferItem.h"
#include "common/QuarvFileTransfer.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"

namespace {

// The transfer window as the main control finds it when the logout arrives.
struct AtLogout {
    bool seen = false;
    bool queueRunning = true;
    bool cancelAsked = false;
    int rows = 0;
};

bool Running(qvxw::TransferStand& t, int row) {
    CQuarvFileTransfer* item = t.window.GetRowItem(row);
    return item && item->IsRunning();
}

LONGLONG Done(qvxw::TransferStand& t, int row) {
    CQuarvFileTransfer* item = t.window.GetRowItem(row);
    return item ? item->GetDone() : -1;
}

}

TEST_CASE("[pipes] Log out during a running queue: No lets it run on, Yes cancels the running row and stops the queue before the logout") {
    qvctl::ViewStage stage;
    stage.LoginRecord();
    // The real transfer window over its own logged-in connection, which the explorer sees as the
    // main connection; its stand-in main control hears the logout.
    qvxw::TransferStand t;
    CViewDisk* view = stage.view;
    REQUIRE(GetTransferDlg() == &t.window);
    REQUIRE(GetMainControl() == &t.main);
    REQUIRE(qvxw::WriteBytes(t.ServerFile(L"next.bin"), "next"));
    t.RunSlowDownload(L"slow.bin", 600000, 8, 30);
    t.AddDownload(L"next.bin", L"/", t.local, false, 4);
    REQUIRE(t.window.IsQueueRunning());
    REQUIRE(GetMainSocket()->IsTransferFile());

    const std::wstring question = GetLangText(9935).GetString() + std::wstring(L"\r\n\r\n") + GetLangText(9938).GetString();
    t.look.boxes.Answer(IDNO);
    qvhost::Click(view, IDC_VIEWDISK_CONNECT);
    REQUIRE(t.look.boxes.boxes.size() == 1);
    CHECK(t.look.boxes.boxes[0].text == question);
    const LONGLONG before = Done(t, 0);
    qvtest::Pump(300);
    CHECK(t.main.Count(MM_LOGOUT) == 0);
    CHECK(t.window.IsQueueRunning());
    CHECK(Running(t, 0));
    CHECK(Done(t, 0) > before);
    CHECK(t.window.GetRowCount() == 2);

    AtLogout at;
    t.main.Answer(MM_LOGOUT, [&](WPARAM, LPARAM) -> LRESULT {
        at.seen = true;
        at.queueRunning = t.window.IsQueueRunning();
        auto* item = static_cast<CTransferItem*>(t.window.GetRowItem(0));
        at.cancelAsked = item && item->cancelRequested;
        at.rows = t.window.GetRowCount();
        return 0;
    });
    t.look.boxes.Answer(IDYES);
    qvhost::Click(view, IDC_VIEWDISK_CONNECT);
    REQUIRE(t.look.boxes.boxes.size() == 2);
    CHECK(t.look.boxes.boxes[1].text == question);
    REQUIRE(qvtest::PumpUntil([&] { return at.seen; }, 5000));
    CHECK(t.main.Count(MM_LOGOUT) == 1);
    CHECK_FALSE(at.queueRunning);
    CHECK(at.cancelAsked);
    CHECK(at.rows == 2);

    // The running row ends cancelled with what came, and the queue never reaches the next row.
    REQUIRE(qvtest::PumpUntil([&] { return !Running(t, 0); }, 10000));
    qvtest::Pump(1000);
    CHECK_FALSE(t.window.IsQueueRunning());
    CHECK(Done(t, 0) < 600000);
    CHECK((t.window.GetRowItem(0)->m_nFlags & ITEM_CANCEL) != 0);
    CHECK(t.Cell(0, 3).find("Cancelled") != std::string::npos);
    CQuarvFileTransfer* next = t.window.GetRowItem(1);
    REQUIRE(next);
    CHECK_FALSE(next->IsRunning());
    CHECK_FALSE(next->IsComplete());
    CHECK(GetFileAttributesW(t.LocalFile(L"next.bin").c_str()) == INVALID_FILE_ATTRIBUTES);
    std::vector<std::string> sent = t.Sent("download.none");
    INFO("downloads asked: " << sent.size());
    for (const std::string& line : sent) CHECK(line.find("next.bin") == std::string::npos);
    CHECK_FALSE(GetMainSocket()->IsTransferFile());
}
