// The explorer view as a person meets it: built whole by Create, its start layout, the swaps of its
// areas, its texts, and after a login against the stand-in server the tree, the file rows, the
// notices and the login line.
#include "tests/control/ViewDiskFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/explorer/CopyMove.h"
#include "control/explorer/RemoteFilePane.h"
#include "control/explorer/Search.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/FormCapacity.h"
#include "common/QuarvText.h"
#include "ui/QuarvSplitter.h"

using Rows = std::vector<std::wstring>;

namespace {
std::wstring Lang(int number) { return GetLangText(number).GetString(); }
}

TEST_CASE("The explorer view is whole when Create returns: the chart the notices and no information pane") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    CHECK(GetViewDisk() == view);
    CHECK(view->IsLayoutReady());
    // The only layout of the splitters is the one at the end of Create: sizes before it left them alone.
    CHECK(view->GetLayoutCount() == 1);
    for (int i = 0; i < CViewDisk::SPLIT_COUNT; ++i) {
        INFO("splitter " << i);
        REQUIRE(view->GetSplitter(i));
        CHECK(view->GetSplitter(i)->IsReady());
    }
    // Pane 2 of this splitter and pane 1 of the local one are the places where areas take turns:
    // here the chart and the notices hold them, in other tests the file lists.
    CHECK(view->GetSplitter(CViewDisk::SPLIT_REMOTEVIEW)->GetPane(2) == view->GetCapacityView());
    CHECK(view->GetSplitter(CViewDisk::SPLIT_LOCALVIEW)->GetPane(1) == &view->GetBoardList());
    // Size 0 means the information pane is folded; it stays a pane, so the chart keeps index 2.
    CHECK(view->GetSplitter(CViewDisk::SPLIT_REMOTEVIEW)->GetPaneSize(1) == 0);
    CHECK(view->GetCapacityView()->IsWindowVisible());
    CHECK(view->GetBoardList().IsWindowVisible());
    CHECK_FALSE(qvctl::IsShown(view, IDC_VIEWDISK_REMOTEFILE));
    CHECK_FALSE(qvctl::IsShown(view, IDC_VIEWDISK_LOCALFILE));
    CHECK_FALSE(qvctl::IsShown(view, IDC_VIEWDISK_SHOWINFO));
    CHECK_FALSE(view->GetSearchView()->IsWindowVisible());
    CHECK(view->GetRemoteTree().IsWindowVisible());
    CHECK_FALSE(qvctl::IsShown(view, IDC_VIEWDISK_MANAGER));
    // The panes fill the view below the toolbar band.
    CRect client, tree, board;
    // The child rectangles come in screen coordinates and are turned into the view's own, or they
    // would shift with the position of the host window.
    view->GetClientRect(&client);
    view->GetRemoteTree().GetWindowRect(&tree);
    view->ScreenToClient(&tree);
    view->GetBoardList().GetWindowRect(&board);
    view->ScreenToClient(&board);
    CHECK(tree.top >= 70);
    // For a client area 900 wide and 600 high the notices must reach at least x 896 and end above
    // y 570.
    CHECK(board.right >= client.right - 4);
    CHECK(board.bottom < client.bottom - 30);
    CHECK(view->GetCapacityView()->GetBkText() == L"#fefefe");
    CHECK(view->GetCopyMove()->GetSafeHwnd());
    CHECK_FALSE(view->GetCopyMove()->IsWindowVisible());
}

TEST_CASE("The explorer view's texts come from the language and follow a language change") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    struct Row {
        int id;
        int text;
    };
    // Pairs a control with the number of its text, so expected texts come from the loaded language
    // rather than from literals.
    const Row rows[] = {{IDC_VIEWDISK_CONNECT, 9102}, {IDC_VIEWDISK_MAKEFOLDER, 9105}, {IDC_VIEWDISK_DELETE, 9106},
                        {IDC_VIEWDISK_DOWNLOAD, 9108}, {IDC_VIEWDISK_UPLOAD, 9109}, {IDC_VIEWDISK_OPTIONS, 9110},
                        {IDC_VIEWDISK_HELP, 9111},    {IDC_VIEWDISK_MANAGER, 9099}, {IDC_VIEWDISK_HOME, 9096},
                        {IDC_VIEWDISK_NOTICE, 9097},  {IDC_VIEWDISK_MAIL, 9098},    {IDC_VIEWDISK_MESSAGE, 9005},
                        {IDC_VIEWDISK_LOCALFILETITLE, 9700}};
    // Looks the expected texts up when it runs, so the same check serves both languages. It
    // compares whole strings, which means a control left in the old language fails after the
    // switch.
    auto check = [&] {
        for (const Row& row : rows) {
            INFO("control " << row.id);
            CHECK(qvctl::WindowText(view, row.id) == Lang(row.text));
        }
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_LOCALFOLDERTITLE) == L"  " + Lang(9890));
        wchar_t caption[64] = {0};
        ::GetWindowTextW(view->GetSafeHwnd(), caption, 64);
        CHECK(std::wstring(caption) == Lang(9000));
    };
    check();
    // A literal is needed beside check(): if Load changed nothing, view and table would still
    // agree with each other and the check would pass.
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_CONNECT) == L"Log out");
    CQuarvText::Load(L"Korean");
    // The message tells the view to take its texts again after the table was loaded; it is sent,
    // not posted, so its handler has run when the checks begin.
    view->SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    check();
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_CONNECT) == L"로그아웃");
    // Still four columns: renaming the headings must not insert them a second time.
    CHECK(view->GetBoardList().GetHeaderCtrl()->GetItemCount() == 4);
    CQuarvText::Load(L"English (US)");
}

TEST_CASE("The right-hand areas swap once however often they are asked") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    CQuarvSplitter* remote = view->GetSplitter(CViewDisk::SPLIT_REMOTEVIEW);
    CQuarvSplitter* local = view->GetSplitter(CViewDisk::SPLIT_LOCALVIEW);
    // The second round asks for the area already in place, and nothing may change, in the splitter
    // or in what is visible.
    for (int round = 0; round < 2; ++round) {
        view->ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
        CHECK(remote->GetPane(2) == &view->GetRemoteFile());
        CHECK(view->GetRemoteFile().IsWindowVisible());
        CHECK_FALSE(view->GetCapacityView()->IsWindowVisible());
        CHECK(qvctl::IsShown(view, IDC_VIEWDISK_SHOWINFO));
        // The information pane opens with the list.
        CHECK(remote->GetPaneSize(1) == 38);
    }
    // The call toggles the information pane: 38 becomes 0 here, asking for the list again leaves
    // it at 0, and the second call turns it back on for the loop below.
    view->OnShowFolderInfo();
    CHECK(remote->GetPaneSize(1) == 0);
    view->ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
    CHECK(remote->GetPaneSize(1) == 0);
    view->OnShowFolderInfo();
    for (int round = 0; round < 2; ++round) {
        view->ShowRemotePane(0);
        CHECK(remote->GetPane(2) == view->GetCapacityView());
        CHECK(view->GetCapacityView()->IsWindowVisible());
        CHECK_FALSE(view->GetRemoteFile().IsWindowVisible());
        CHECK(remote->GetPaneSize(1) == 0);
        // The pane is folded while the chart is shown, yet the setting stays on: size and setting
        // are kept apart, so the choice outlasts the swap.
        CHECK(view->IsFolderInfoShown());
        CHECK(qvctl::TextOfWindow(view->GetLocalPane()->GetLabel()) == Lang(5000));
    }
    for (int round = 0; round < 2; ++round) {
        view->ShowLocalPane(IDC_VIEWDISK_LOCALFILE);
        CHECK(local->GetPane(1) == &view->GetLocalFile());
        CHECK(view->GetLocalFile().IsWindowVisible());
        CHECK_FALSE(view->GetBoardList().IsWindowVisible());
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_LOCALFILETITLE).rfind(Lang(9897), 0) == 0);
    }
    for (int round = 0; round < 2; ++round) {
        view->ShowLocalPane(IDC_VIEWDISK_BOARD);
        CHECK(local->GetPane(1) == &view->GetBoardList());
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_LOCALFILETITLE) == Lang(9700));
    }
    CQuarvSplitter* tree = view->GetSplitter(CViewDisk::SPLIT_REMOTETREE);
    for (int round = 0; round < 2; ++round) {
        // The message swaps the tree for the search form and also moves the server list to its
        // search mode; MM_FOLDER below has to undo both.
        view->SendMessage(WM_QUARV_COMMAND, MM_SEARCH, 0);
        CHECK(tree->GetPane(1) == view->GetSearchView());
        CHECK(view->GetSearchView()->IsWindowVisible());
        CHECK_FALSE(view->GetRemoteTree().IsWindowVisible());
        CHECK(view->GetRemoteFile().GetMode() == CRemoteFile::MODE_SEARCH);
    }
    view->SendMessage(WM_QUARV_COMMAND, MM_FOLDER, 0);
    CHECK(tree->GetPane(1) == &view->GetRemoteTree());
    CHECK(view->GetRemoteTree().IsWindowVisible());
    CHECK(view->GetRemoteFile().GetMode() == CRemoteFile::MODE_FOLDER);
}

TEST_CASE("Embedded views: type 16 has no toolbar login line or status line and type 4 keeps its toolbar") {
    struct Row {
        int type;
        bool toolbar;
    };
    const Row rows[] = {{APP_TYPE_WEB_VEMBROK, false}, {APP_TYPE_WEB, true}};
    for (const Row& row : rows) {
        INFO("type " << row.type);
        // Made inside the loop, because the type has to be known before the view is created, and
        // the destructor sets it back to 0.
        qvctl::ViewStage stage(row.type);
        CViewDisk* view = stage.view;
        CHECK(qvctl::IsShown(view, IDC_VIEWDISK_HOME) == row.toolbar);
        CHECK(qvctl::IsShown(view, IDC_VIEWDISK_LOGIN) == row.toolbar);
        CHECK(qvctl::IsShown(view, IDC_VIEWDISK_ERROR) == row.toolbar);
        CHECK_FALSE(qvctl::IsShown(view, IDC_VIEWDISK_CONNECT));
        // The Manager button sits where Connect was.
        CRect manager, connect;
        // A hidden window keeps its rectangle, so Connect's place can still be read and compared.
        view->GetDlgItem(IDC_VIEWDISK_MANAGER)->GetWindowRect(&manager);
        view->GetDlgItem(IDC_VIEWDISK_CONNECT)->GetWindowRect(&connect);
        CHECK(manager == connect);
        CQuarvSplitter* main = view->GetSplitter(CViewDisk::SPLIT_MAIN);
        CHECK(main->GetPaneCount() == (row.toolbar ? 4 : 2));
        if (!row.toolbar) {
            CRect client, tree;
            view->GetClientRect(&client);
            // Despite the variable's name, this is the rectangle of the whole remote splitter; at
            // 0, 0 nothing is left above it or to its left.
            view->GetSplitter(CViewDisk::SPLIT_REMOTE)->GetWindowRect(&tree);
            view->ScreenToClient(&tree);
            CHECK(tree.top == 0);
            CHECK(tree.left == 0);
        }
    }
}

TEST_CASE("After a login the explorer shows the personal tree the notices newest first and the login line" * doctest::test_suite("alone")) {
    // Declared before the client, so it is destroyed after it and the lock is held until the whole
    // client is gone.
    qvctl::PointerLock pointer;
    qvctl::LiveExplorer client;
    CViewDisk* view = client.view;
    CRemoteTree& tree = view->GetRemoteTree();
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    REQUIRE(personal);
    // The same listing feeds both: three folders reach the tree, while the list also gets
    // readme.txt, placed after the folders.
    CHECK(qvctl::ChildTexts(tree, personal) == Rows{L"공유 폴더", L"문서", L"사진"});
    // The root's listing filled the list too, sorted, though the chart is shown.
    CHECK(qvctl::RowTexts(view->GetRemoteFile()) == Rows{L"공유 폴더", L"문서", L"사진", L"readme.txt"});
    CListCtrl& board = view->GetBoardList();
    // The constructor waits for the first notice and a quiet spell, not for a full set, so the
    // count of 10 is awaited here before rows are read.
    REQUIRE(qvtest::PumpUntil([&] { return board.GetItemCount() == 10; }, 5000));
    CHECK(board.GetItemText(0, 0) == L"송년회 안내");
    CHECK(board.GetItemText(1, 0) == L"연말 정산 자료");
    CHECK(board.GetItemText(0, 1) == L"admin");
    CHECK(board.GetItemText(0, 2) == L"2024-12-16 17:00:00");
    CHECK(board.GetItemText(0, 3) == L"19");
    // The request asked for 10, the number of rows awaited above.
    CHECK(client.LastRequest("board")->GetInt("range") == 10);
    const std::wstring login = qvctl::WindowText(view, IDC_VIEWDISK_LOGIN);
    CHECK(login.find(L"Demo Company") != std::wstring::npos);
    CHECK(login.find(L"Kim Minsu") != std::wstring::npos);
    CHECK(login.find(L"영업팀") != std::wstring::npos);
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_CONNECT) == Lang(9102));
    CHECK_FALSE(qvctl::IsShown(view, IDC_VIEWDISK_MANAGER));
    CHECK(view->GetCapacityView()->IsWindowVisible());
    CHECK(client.server().RequestCount("monitor") >= 1);
    // The logged-in state opens the buttons that need it.
    CHECK(view->GetDlgItem(IDC_VIEWDISK_OPTIONS)->IsWindowEnabled());
    CHECK(view->GetDlgItem(IDC_VIEWDISK_NOTICE)->IsWindowEnabled());
    view->UpdateWindow();
    qvhost::HoldForScreenshot();

    // A click on the personal root: the list of its files takes the chart's place.
    CRect rect;
    // TRUE asks for the rectangle of the label alone, so its centre falls on the text and not on
    // the indent or the expand button.
    tree.GetItemRect(personal, &rect, TRUE);
    qvctl::ClickAt(&tree, rect.CenterPoint());
    client.Settle();
    // A click on the node already selected starts its label edit a moment later: the person
    // leaves it.
    qvtest::Pump(800);
    // TRUE cancels the edit, so the node keeps its name and no rename comes of it; without an open
    // edit the message does nothing.
    tree.SendMessage(TVM_ENDEDITLABELNOW, TRUE, 0);
    CHECK(view->GetRemoteFile().IsWindowVisible());
    CHECK(qvctl::RowTexts(view->GetRemoteFile()) == Rows{L"공유 폴더", L"문서", L"사진", L"readme.txt"});
    CHECK(view->GetFocusCtrl() == IDC_VIEWDISK_REMOTETREE);
    CHECK(GetActiveForm() == &tree);
    CHECK(qvctl::TextOfWindow(view->GetLocalPane()->GetLabel()).rfind(Lang(9897), 0) == 0);
    view->UpdateWindow();
    qvhost::HoldForScreenshot();
}
