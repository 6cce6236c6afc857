// The bars over the remote tree and list: their buttons, layout and pictures, and the folder
// history behind Back and Next, which never hands out a node that went.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "control/explorer/RemotePane.h"
#include "control/explorer/RemoteFilePane.h"
#include "common/QuarvText.h"

using qvctl::RemoteStage;

namespace {

using qvctl::N;

HTREEITEM Fake(int n) { return reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(0x1000 + n)); }

// Turns the child's screen rectangle into its parent's client coordinates, so the expected places
// hold wherever the parent window stands.
CRect InParent(CWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    child->GetParent()->ScreenToClient(&rect);
    return rect;
}

bool Enabled(CRemotePane& pane, int id) { return pane.GetButton(id)->IsWindowEnabled() != FALSE; }

// A pane of its own on a stand-in view, as the explorer view makes it.
struct PaneStage {
    // The members are built in this order and destroyed in reverse: the registry and the language
    // exist before the windows, and both panes go before the view that is their parent.
    qvtest::ScratchRegistry registry;
    qvctl::Language language;
    qvctl::CStandIn view{qvctl::Role::ExplorerView, false, 400, 100};
    CRemotePane pane;
    CRemoteFilePane filePane;
    PaneStage() {
        qvctl::UseProgramSkin();
        // The width of 300 matters to the layout test: the two hidden buttons are expected where
        // this first width put them.
        REQUIRE(pane.Create(nullptr, L"REMOTE_FOLDER_TITLE", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 25), &view, 0));
        REQUIRE(filePane.Create(nullptr, L"REMOTE_FILE_TITLE", WS_CHILD | WS_VISIBLE, CRect(0, 40, 380, 65), &view, 0));
    }
};

}

TEST_CASE("The remote pane's buttons and caption: three shown, two hidden, placed from the right edge and moved with it") {
    PaneStage stage;
    CRemotePane& pane = stage.pane;
    const struct {
        int id;
        const char* text;
        bool shown;
    } buttons[] = {{IDC_REMOTEPANE_BACK, "Back", true},
                   {IDC_REMOTEPANE_NEXT, "Next", true},
                   {IDC_REMOTEPANE_UP, "Up", true},
                   {IDC_REMOTEPANE_SEARCH, "Search", false},
                   {IDC_REMOTEPANE_FOLDER, "Folder", false}};
    for (const auto& b : buttons) {
        INFO(b.text);
        CQuarvButton* button = pane.GetButton(b.id);
        REQUIRE(button);
        CHECK(button->GetDlgCtrlID() == b.id);
        CString text;
        button->GetWindowText(text);
        CHECK(N(text) == b.text);
        // The style bit is read because IsWindowVisible would also depend on the parent windows
        // being shown.
        CHECK(((button->GetStyle() & WS_VISIBLE) != 0) == b.shown);
        CHECK(button->getType() == CQuarvButton::TYPE_HOT);
    }
    CHECK(N(stage.pane.GetLabel()->GetSafeHwnd() ? CString(L"label") : CString()) == "label");
    CString caption;
    pane.GetLabel()->GetWindowText(caption);
    CHECK(N(caption) == "Folder");
    pane.SetTitle(GetLangText(9890));
    pane.GetLabel()->GetWindowText(caption);
    CHECK(N(caption) == "Server");

    // The creation's own size message already placed them from the right edge.
    for (int width : {300, 420, 200}) {
        INFO(width);
        // The first width is the one the pane already has, so that round checks the placing done
        // at creation; the other two check growing and shrinking.
        pane.MoveWindow(0, 0, width, 25);
        // Each button is 22 wide with a gap of 3, and Up ends 8 before the right edge. At width
        // 420 that gives Back 340 to 362, Next 365 to 387 and Up 390 to 412, while the caption
        // ends at 330, 10 short of Back.
        CHECK(InParent(pane.GetButton(IDC_REMOTEPANE_BACK)) == CRect(width - 80, 2, width - 58, 22));
        CHECK(InParent(pane.GetButton(IDC_REMOTEPANE_NEXT)) == CRect(width - 55, 2, width - 33, 22));
        CHECK(InParent(pane.GetButton(IDC_REMOTEPANE_UP)) == CRect(width - 30, 2, width - 8, 22));
        CHECK(InParent(pane.GetLabel()) == CRect(4, 1, width - 90, 23));
    }
    // Search and Folder keep the places they were made at (client width 300 then).
    CHECK(InParent(pane.GetButton(IDC_REMOTEPANE_SEARCH)) == CRect(245, 2, 267, 22));
    // 300 - 30 gives 270. The pane is 200 wide by now, so a button that moved with the edge would
    // stand at 170 instead.
    CHECK(InParent(pane.GetButton(IDC_REMOTEPANE_FOLDER)) == CRect(270, 2, 292, 22));
    CHECK(pane.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH) == 0);
}

TEST_CASE("The folder history: back and next through A B C, a new folder after going back drops the way forward") {
    PaneStage stage;
    CRemotePane& pane = stage.pane;
    // The position is the zero-based index of the current entry, and -1 means there is none.
    CHECK(pane.GetHistoryPosition() == -1);
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_BACK));
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_NEXT));
    // Up does not depend on the history, so it is enabled even while the history is empty.
    CHECK(Enabled(pane, IDC_REMOTEPANE_UP));
    HTREEITEM a = Fake(1), b = Fake(2), c = Fake(3), d = Fake(4);
    pane.AddHistory(a);
    pane.AddHistory(b);
    pane.AddHistory(c);
    CHECK(pane.GetHistoryPosition() == 2);
    CHECK(Enabled(pane, IDC_REMOTEPANE_BACK));
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_NEXT));

    // The buttons, as a person clicks them: the view gets the node.
    stage.view.commands.clear();
    // A click moves the position first and then sends the view the node it arrived at: from index
    // 2 to 1, which is B. This view only records the command and selects nothing, so the position
    // change comes from the pane itself.
    qvctl::Click(&pane, IDC_REMOTEPANE_BACK);
    REQUIRE(stage.view.Last(MM_BACK));
    CHECK(reinterpret_cast<HTREEITEM>(stage.view.Last(MM_BACK)->argument) == b);
    CHECK(Enabled(pane, IDC_REMOTEPANE_BACK));
    CHECK(Enabled(pane, IDC_REMOTEPANE_NEXT));
    qvctl::Click(&pane, IDC_REMOTEPANE_BACK);
    CHECK(reinterpret_cast<HTREEITEM>(stage.view.Last(MM_BACK)->argument) == a);
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_BACK));
    qvctl::Click(&pane, IDC_REMOTEPANE_NEXT);
    CHECK(reinterpret_cast<HTREEITEM>(stage.view.Last(MM_FORWARD)->argument) == b);
    qvctl::Click(&pane, IDC_REMOTEPANE_UP);
    CHECK(stage.view.Last(MM_UP)->argument == 0);
    pane.GetButton(IDC_REMOTEPANE_SEARCH)->ShowWindow(SW_SHOW);
    qvctl::Click(&pane, IDC_REMOTEPANE_SEARCH);
    CHECK(stage.view.Count(MM_SEARCH) == 1);
    pane.GetButton(IDC_REMOTEPANE_FOLDER)->ShowWindow(SW_SHOW);
    qvctl::Click(&pane, IDC_REMOTEPANE_FOLDER);
    CHECK(stage.view.Count(MM_FOLDER) == 1);

    // At B with C ahead: D takes C's slot and nothing is ahead any more.
    pane.AddHistory(d);
    // B was index 1, so D lands in slot 2, over C. The null in slot 3 marks the end of the
    // history.
    CHECK(pane.GetHistoryPosition() == 2);
    CHECK(pane.GetHistorySlot(2) == d);
    CHECK(pane.GetHistorySlot(3) == nullptr);
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_NEXT));
    // Next at the last entry returns null and leaves the position alone, unlike Back at the first
    // entry, which steps out to -1.
    CHECK(pane.HistoryNext() == nullptr);
    CHECK(pane.GetHistoryPosition() == 2);

    // Back at the first entry: the position leaves the history; both buttons go grey.
    CHECK(pane.HistoryBack() == b);
    CHECK(pane.HistoryBack() == a);
    CHECK(pane.HistoryBack() == nullptr);
    CHECK(pane.GetHistoryPosition() == -1);
    CHECK(pane.HistoryBack() == nullptr);
    // The walk above called HistoryBack directly instead of clicking, so the button states are
    // brought up to date by hand before they are checked.
    pane.EnableButtons();
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_BACK));
    CHECK_FALSE(Enabled(pane, IDC_REMOTEPANE_NEXT));
    CHECK(pane.GetHistoryEntry() == nullptr);
    // From -1 the next index is 0, which still holds A.
    CHECK(pane.HistoryNext() == a);  // the entries after the position stay
    CHECK(pane.GetHistoryEntry() == a);

    pane.ClearHistory();
    CHECK(pane.GetHistoryPosition() == -1);
    CHECK(pane.GetHistorySlot(0) == nullptr);
}

TEST_CASE("The 1001st folder in the history keeps the newest hundred before it") {
    PaneStage stage;
    CRemotePane& pane = stage.pane;
    // The first 1000 entries fit. Adding the 1001st drops the oldest 900, so 901 to 1000 move to
    // slots 0 to 99 and the new one takes slot 100.
    for (int i = 1; i <= 1001; ++i) pane.AddHistory(Fake(i));
    CHECK(pane.GetHistoryPosition() == 100);
    CHECK(pane.GetHistorySlot(0) == Fake(901));
    CHECK(pane.GetHistorySlot(99) == Fake(1000));
    CHECK(pane.GetHistorySlot(100) == Fake(1001));
    CHECK(pane.GetHistorySlot(101) == nullptr);
    int back = 0;
    // Each step back must give the number one lower, from 1000 in slot 99 down to 901 in slot 0.
    // That is 100 steps, and the next call returns null and ends the loop.
    for (HTREEITEM node; (node = pane.HistoryBack()) != nullptr; ++back) CHECK(node == Fake(1000 - back));
    CHECK(back == 100);
}

TEST_CASE("The history never hands out a node that went: purged when a node is deleted and emptied when the roots are rebuilt") {
    RemoteStage stage;
    stage.Login(L"kim");
    CRemoteTree& tree = stage.tree;
    // Login has already selected this root, which makes it the first history entry.
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    for (const wchar_t* name : {L"A", L"B", L"C"})
        stage.Reply(qvctl::MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"alias", name}, {"path", (std::wstring(L"/") + name).c_str()}}));
    stage.Reply(qvctl::MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/"}}));
    HTREEITEM a = stage.Node(personal, L"A"), b = stage.Node(personal, L"B"), c = stage.Node(personal, L"C");
    // Each selection adds an entry, giving personal, A, B, C in slots 0 to 3. No server session is
    // connected, so the closing record is handed in by hand after each one.
    for (HTREEITEM node : {a, b, c}) {
        tree.SelectItem(node);
        stage.Reply(qvctl::MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}}));
    }
    CRemotePane& pane = stage.pane;
    CHECK(pane.GetHistorySlot(0) == personal);
    CHECK(pane.GetHistorySlot(3) == c);
    CHECK(pane.GetHistoryPosition() == 3);

    // The entries personal, A, B, C become personal, A, C. The position drops from 3 to 2 with
    // them, so it still names C.
    tree.DeleteItem(b);  // the tree lets go of B
    CHECK(pane.GetHistoryPosition() == 2);
    CHECK(pane.GetHistoryEntry() == c);
    // Here the stage's view acts on the command and selects the node in the tree, so the whole
    // round trip is checked: A lies directly before C once B is gone.
    qvctl::Click(&pane, IDC_REMOTEPANE_BACK);
    qvtest::Pump(20);
    CHECK(tree.GetSelectedItem() == a);
    qvctl::Click(&pane, IDC_REMOTEPANE_NEXT);
    qvtest::Pump(20);
    CHECK(tree.GetSelectedItem() == c);
    CHECK(pane.GetHistoryPosition() == 2);  // Back and Next add nothing

    // Deleting the current entry's node (selected: the tree selects another, which is recorded).
    tree.DeleteItem(c);
    qvtest::Pump(20);
    // Walks the slots up to the first null, so the deleted node must be missing from the whole
    // history and not just from the current entry.
    for (int i = 0; pane.GetHistorySlot(i); ++i) CHECK(pane.GetHistorySlot(i) != c);
    // Which node is selected next is the tree's choice, so the check compares with the selection
    // and names no node.
    CHECK(pane.GetHistoryEntry() == tree.GetSelectedItem());

    // A logout and a login rebuild the roots: nothing of the old tree is left to go back to.
    stage.Logout();
    CHECK(pane.GetHistoryPosition() == -1);
    CHECK_FALSE(pane.GetButton(IDC_REMOTEPANE_BACK)->IsWindowEnabled());
    stage.Login(L"kim");
    qvtest::Pump(20);
    // The login's own selection of the new personal root is the single entry.
    CHECK(pane.GetHistoryPosition() == 0);
    CHECK(pane.GetHistoryEntry() == tree.GetRootOfKind(FIF_AREA_PERSONAL));
    CHECK(pane.HistoryBack() == nullptr);
}

TEST_CASE("The remote list's title bar: its caption, the style button and the folder-information button with its two pictures") {
    PaneStage stage;
    CRemoteFilePane& pane = stage.filePane;
    CString text;
    pane.GetInfoButton()->GetWindowText(text);
    CHECK(N(text) == "Folder info");
    pane.GetStyleButton()->GetWindowText(text);
    CHECK(text.IsEmpty());
    pane.GetLabel()->GetWindowText(text);
    CHECK(N(text) == "Folder");
    pane.SetCaption(L"Location: /docs");
    pane.GetLabel()->GetWindowText(text);
    CHECK(N(text) == "Location: /docs");
    CHECK(pane.GetUpPicture()->IsLoaded());
    CHECK(pane.GetDownPicture()->IsLoaded());
    // The info picture points at one of the pane's two pictures, so comparing pointers tells which
    // one is in use.
    CHECK(pane.GetInfoPicture() == pane.GetUpPicture());

    for (int width : {380, 500}) {
        INFO(width);
        pane.MoveWindow(0, 40, width, 25);
        CHECK(InParent(pane.GetStyleButton()) == CRect(4, 2, 29, 22));
        // The caption starts after the style button and leaves 50 free before the info button: at
        // width 500 it ends at 340 and the button runs from 390 to 492.
        CHECK(InParent(pane.GetLabel()) == CRect(32, 1, width - 160, 23));
        CHECK(InParent(pane.GetInfoButton()) == CRect(width - 110, 2, width - 8, 22));
    }

    stage.view.commands.clear();
    qvctl::Click(&pane, IDC_REMOTEFILEPANE_INFO);
    CHECK(stage.view.Count(MM_FOLDERINFO) == 1);
    // The button is a toggle: the first click sets state 1 with the down picture, the second
    // returns to 0 and the up picture.
    CHECK(pane.GetInfoPicture() == pane.GetDownPicture());
    CHECK(pane.GetFolderInfoState() == 1);
    qvctl::Click(&pane, IDC_REMOTEFILEPANE_INFO);
    CHECK(pane.GetInfoPicture() == pane.GetUpPicture());
    CHECK(pane.GetFolderInfoState() == 0);
    qvctl::Click(&pane, IDC_REMOTEFILEPANE_STYLE);
    CHECK(stage.view.Count(MM_PANEBUTTON) == 1);

    qvctl::Language korean(L"Korean");
    // Changing the language does not touch the window by itself here; this message has the pane
    // read its texts again.
    pane.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    pane.GetInfoButton()->GetWindowText(text);
    CHECK(N(text) == "폴더 정보");
}
