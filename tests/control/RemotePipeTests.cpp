// Downloads of the remote controls in the embedded program types: the small transfer program's
// pipe takes the items and the closing record, and is closed again whatever the builder sent.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/common/PipeFixtures.h"
#include "control/main/WindowRegistry.h"
#include "common/CommandCodes.h"
#include "common/QuarvBase.h"

TEST_CASE("[pipes] embedded remote downloads go down the small program's pipe - a tree builder without a node closes it too") {
    qvpipe::Stand stand;
    qvctl::EnglishTexts texts;
    qvtest::MessageBoxRecorder boxes;
    qvpipe::CPipeOwner owner;
    CQuarvBase server;
    REQUIRE(server.Start(&owner, CLASS_LUMBREL_CONTROLX, PEER_CONTROLX, 4) == 1);
    qvpipe::Peer small(stand, L"/m=rawserve /c=ClassNameLumbrelSmall /t=3 /r=3");
    REQUIRE(small.WaitFor("listening"));

    qvctl::CStandIn view(qvctl::Role::ExplorerView, false, 640, 300);
    qvctl::CStandIn main(qvctl::Role::MainControl);
    CRemoteTree tree;
    REQUIRE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 200, 300), &view, 209));
    CRemoteFile list;
    REQUIRE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(200, 0, 640, 300), &view, 210));
    list.InitColumns();
    FILEITEMDATA folder = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER | FIF_CURRENT_FOLDER, 0x1F, L"/docs");
    list.SetParentItem(&folder);
    const qvctl::Keys common = {{"option", L"all"}, {"path", L"/docs"}, {"size", L"10"}, {"date", L"2024-05-01 10:00:00"}};
    list.AddRow(qvctl::MakeRecord("file", "list", common, {{"type", L"F"}, {"name", L"one.txt"}, {"alias", L"one.txt"}}).get());
    list.AddRow(qvctl::MakeRecord("file", "list", common, {{"type", L"D"}, {"name", L"two"}, {"alias", L"two"}}).get());
    qvtest::Pump(20);
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    FILEITEMDATA target = qvctl::Record(FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER, FIR_ALL, stand.folder.Path().c_str());
    SetAppType(APP_TYPE_WEB);

    // Nothing to send from the tree (no current node): the pipe it took is given back.
    CHECK(tree.SetTransferData(&target, MM_DOWNLOAD) == 0);
    CHECK(small.WaitFor("client ", 5000));
    CHECK(small.Count("client ") == 1);

    // The list's rows and the closing record go down the pipe, none to the main control.
    CHECK(list.SetTransferData(&target, MM_DOWNLOAD) == 0);
    CHECK(qvtest::PumpUntil([&] { return small.Count("client ") == 2; }, 5000));
    CHECK(main.Count(MM_BACKUP) == 0);
    std::string written;
    for (const std::string& line : small.Lines())
        if (line.rfind("client ", 0) == 0) written = line;
    CHECK(written.find(" bytes 0") == std::string::npos);
    SetAppType(0);
}
