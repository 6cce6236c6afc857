// The remote side of the explorer on the screen over a listed folder of the stand-in server, with
// a local list under it: what a person sees, held for a screenshot when QV_SHOW_MS is set.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "tests/control/LocalFixtures.h"
#include "control/explorer/LocalFile.h"
#include "common/QuarvText.h"

using Rows = std::vector<std::wstring>;

TEST_CASE("The remote pane tree list and title bar on the screen over a listed folder beside a local list" * doctest::test_suite("alone")) {
    qvctl::PointerLock screen;  // on the screen for a while: no other program's drags meanwhile
    qvctl::ComScope com;
    dstest::Stand stand;
    qvctl::ServerSession session(stand, L"kim", L"kim1234");
    qvctl::RemoteStage stage(true, 1000, 420, 300);
    stage.view.SetWindowText(L"Lumbrel explorer");
    stage.Connect(&session);
    stage.Login(L"kim");
    stage.Settle();
    CRemoteTree& tree = stage.tree;
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    HTREEITEM docs = stage.Node(personal, L"문서");
    REQUIRE(docs);
    tree.SelectItem(docs);
    stage.Settle();
    HTREEITEM group = tree.GetRootOfKind(FIF_AREA_GROUP);
    tree.Expand(group, TVE_EXPAND);
    stage.Settle();
    tree.Expand(tree.GetRootOfKind(FIF_AREA_USER), TVE_EXPAND);
    stage.Settle();
    tree.Expand(docs, TVE_EXPAND);
    stage.Settle();
    CHECK(stage.Rows() == Rows{L"2024 보고서", L"빈 파일.txt", L"회의록 3월.txt"});
    CHECK(stage.Children(group) == Rows{L"영업팀"});
    stage.list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    stage.list.SetFocus();

    // The local list of a scratch folder, below, as the explorer view shows it.
    qvtest::ScratchFolder local;
    qvctl::MakeFile(local.File(L"budget 2024.xls"), 48000);
    qvctl::MakeFile(local.File(L"notes.txt"), 1200);
    ::CreateDirectoryW(local.File(L"photos").c_str(), nullptr);
    CLocalFile localList;
    REQUIRE(localList.CreateList(&stage.view, CRect(0, 424, 1000, 720)));
    localList.InitColumns();
    std::unique_ptr<LOCALITEMDATA> folder = qvctl::LocalItem(local.Path());
    REQUIRE(folder);
    qvtest::Pump(30);
    localList.FillFolder(folder.get());
    CHECK(localList.GetItemCount() == 3);

    stage.view.ShowWindow(SW_SHOW);
    stage.view.UpdateWindow();
    qvtest::Pump(100);
    qvctl::HoldForScreenshot();
}
