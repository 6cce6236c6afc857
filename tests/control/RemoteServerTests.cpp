// The remote tree and list against the stand-in server: listings of the areas, quick selections,
// the history's walk, new folders, renames and deletes read back from the server's disk, refusals
// that come back, missing rights and a protected share.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/dialogs/CheckPasswordDialogRes.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/explorer/ControlMenuRes.h"
#include "common/QuarvText.h"
#include <algorithm>

using qvctl::RemoteStage;
using Rows = std::vector<std::wstring>;

namespace {

using qvctl::N;

// True for files and folders alike. A path whose attributes can't be read counts as not there.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A server of the test's own and the stage connected to it, logged in and listed.
struct Connected {
    // The order matters: the session logs in to the stand, and the stage keeps a pointer to the
    // session. Destruction runs in reverse, so the stage goes before the session and the session
    // before its server.
    dstest::Stand stand;
    qvctl::ServerSession session;
    RemoteStage stage;
    explicit Connected(const wchar_t* id = L"kim", const wchar_t* pw = L"kim1234") : session(stand, id, pw) {
        stage.Connect(&session);
        stage.Login(id);
        // Waits for the listing that Login asked for, so a test starts with the personal root
        // already filled.
        stage.Settle();
    }
    HTREEITEM Personal() { return stage.tree.GetRootOfKind(FIF_AREA_PERSONAL); }
    // Selects a node and returns once its listing has been delivered. A null node stops the test
    // here, since SelectItem would take null as a request to clear the selection.
    void Select(HTREEITEM node) {
        REQUIRE(node);
        stage.tree.SelectItem(node);
        stage.Settle();
    }
    // The disk path of something in the logged-in user's own folder; the given path must start
    // with a backslash.
    std::wstring Own(const wchar_t* path) { return stand.server.UserFolder(L"demo", session.id) + path; }
};

// Renames a row as a person does, through its edit box. The focus comes first because the list
// view needs it for label editing. Enter is posted so that it arrives through the message queue
// like a typed key. The server's answer is not waited for: callers call Settle afterwards.
void Rename(CRemoteFile& list, int row, const wchar_t* text) {
    list.SetFocus();
    CEdit* edit = list.EditLabel(row);
    REQUIRE(edit);
    edit->SetWindowText(text);
    edit->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    qvtest::Pump(40);
}

void SelectRows(CRemoteFile& list, std::initializer_list<int> rows) {
    // Index -1 addresses every row, so whatever was selected before is cleared and exactly the
    // given rows remain.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

}

TEST_CASE("Against the server: the personal root lists its folders and files and each area its entries") {
    Connected c;
    RemoteStage& stage = c.stage;
    CHECK(stage.Children(c.Personal()) == Rows{L"공유 폴더", L"문서", L"사진"});
    // The list shows files as well as folders, folders first; the tree above holds the same
    // folders without readme.txt.
    CHECK(stage.Rows() == Rows{L"공유 폴더", L"문서", L"사진", L"readme.txt"});
    CHECK(stage.tree.GetNodeRecord(c.Personal())->Parent == 3);
    // The listing's end carried the folder's information: the list and the personal root keep it.
    CHECK(NestedOf(stage.list.GetParentItem()) != nullptr);
    CHECK(NestedOf(stage.tree.GetNodeRecord(c.Personal())) != nullptr);

    HTREEITEM group = stage.tree.GetRootOfKind(FIF_AREA_GROUP);
    c.Select(group);
    CHECK(stage.Children(group) == Rows{L"영업팀"});
    CHECK(stage.Rows() == Rows{L"영업팀"});
    CHECK(N(stage.list.GetItemText(0, 2)) == N(GetLangText(9878)));
    HTREEITEM team = stage.Node(group, L"영업팀");
    c.Select(team);
    CHECK(stage.Children(team) == Rows{L"영업 자료", L"주간 보고"});
    CHECK(stage.Rows() == Rows{L"영업 자료", L"주간 보고"});

    HTREEITEM users = stage.tree.GetRootOfKind(FIF_AREA_USER);
    c.Select(users);
    // The session is kim's, and the users area lists the other user without kim.
    REQUIRE(stage.Children(users) == Rows{L"Lee Jiyoung"});
    HTREEITEM lee = stage.Node(users, L"Lee Jiyoung");
    c.Select(lee);
    CHECK(stage.Children(lee) == Rows{L"디자인 시안"});

    // Expanding a node that is not selected lists its folders only, under it.
    HTREEITEM docs = stage.Node(c.Personal(), L"문서");
    stage.tree.Expand(c.Personal(), TVE_EXPAND);
    stage.tree.Expand(docs, TVE_EXPAND);
    stage.Settle();
    // The folder also holds two text files, which the tree leaves out.
    CHECK(stage.Children(docs) == Rows{L"2024 보고서"});
    CHECK(stage.Rows() == Rows{L"디자인 시안"});  // the list still shows the selection
}

TEST_CASE("Against the server: two quick selections show only the second folder and every node gets its own folders") {
    Connected c;
    RemoteStage& stage = c.stage;
    HTREEITEM docs = stage.Node(c.Personal(), L"문서"), photos = stage.Node(c.Personal(), L"사진");
    stage.tree.SelectItem(docs);
    stage.tree.SelectItem(photos);
    // Pump runs the window messages but does not hand over the replies, so both selections are
    // made before either answer reaches the controls.
    qvtest::Pump(30);
    // More than two means that entries are waiting besides the two closing records.
    CHECK(stage.replies.size() > 2);  // both answers are waiting
    stage.Settle();
    CHECK(stage.Rows() == Rows{L"sample photo.jpg"});
    // The answer for the folder left behind still fills its own node, though its rows must not
    // appear in the list.
    CHECK(stage.Children(docs) == Rows{L"2024 보고서"});
    // This folder holds just a picture file, so its node gets no children.
    CHECK(stage.Children(photos).empty());
    CHECK(N(stage.list.GetParentItem()->Path) == "/사진");
}

TEST_CASE("Against the server: Back Next and Up walk the folders opened and list them again" * doctest::test_suite("alone")) {
    Connected c;
    RemoteStage& stage = c.stage;
    CRemotePane& pane = stage.pane;
    HTREEITEM docs = stage.Node(c.Personal(), L"문서");
    c.Select(docs);
    HTREEITEM reports = stage.Node(docs, L"2024 보고서");
    c.Select(reports);
    CHECK(stage.Rows() == Rows{L"1분기 실적.txt"});
    qvctl::Click(&pane, IDC_REMOTEPANE_BACK);
    stage.Settle();
    CHECK(stage.tree.GetSelectedItem() == docs);
    CHECK(stage.Rows() == Rows{L"2024 보고서", L"빈 파일.txt", L"회의록 3월.txt"});
    qvctl::Click(&pane, IDC_REMOTEPANE_NEXT);
    stage.Settle();
    CHECK(stage.tree.GetSelectedItem() == reports);
    // Reports is the last entry again, so there is nothing ahead.
    CHECK_FALSE(pane.GetButton(IDC_REMOTEPANE_NEXT)->IsWindowEnabled());
    // Up opens the parent as a new visit, so unlike Back and Next it adds an entry.
    qvctl::Click(&pane, IDC_REMOTEPANE_UP);
    stage.Settle();
    CHECK(stage.tree.GetSelectedItem() == docs);
    CHECK(pane.GetHistoryPosition() == 3);  // personal, docs, reports, docs again
    // A folder row opened: the tree follows, the list shows it.
    int row = stage.RowOf(L"2024 보고서");
    REQUIRE(row >= 0);
    // Outlasts the default double-click time of 500 ms, so the click on Up can't pair with the one
    // that follows.
    qvtest::Pump(600);
    qvctl::ClickAt(&stage.list, qvctl::CentreOf(stage.list, row), false, true);
    stage.Settle();
    CHECK(stage.tree.GetSelectedItem() == reports);
    CHECK(stage.Rows() == Rows{L"1분기 실적.txt"});
}

TEST_CASE("Against the server: a new folder and renames are read back from the disk and a refused rename comes back as it was") {
    Connected c;
    RemoteStage& stage = c.stage;
    CRemoteFile& list = stage.list;
    qvtest::MessageBoxRecorder boxes;
    qvctl::NewFolderInDialog(&list, L"새 폴더");
    stage.Settle();
    // The disk is checked as well as the controls, because a row or node alone would not prove
    // that the server carried out the request.
    CHECK(Exists(c.Own(L"\\새 폴더")));
    CHECK(stage.RowOf(L"새 폴더") >= 0);
    CHECK(stage.Node(c.Personal(), L"새 폴더"));
    CHECK(stage.Rows().front() == L"공유 폴더");  // sorted again

    // Renamed in the list: the server's folder and the tree's node follow.
    Rename(list, stage.RowOf(L"새 폴더"), L"Made");
    stage.Settle();
    CHECK(Exists(c.Own(L"\\Made")));
    CHECK_FALSE(Exists(c.Own(L"\\새 폴더")));
    CHECK(stage.RowOf(L"Made") >= 0);
    HTREEITEM made = stage.Node(c.Personal(), L"Made");
    REQUIRE(made);
    // The node's path must follow the new name, since a path left at the old one would name a
    // folder that no longer exists.
    CHECK(N(stage.tree.GetNodeRecord(made)->Path) == "/Made");

    // A name that is taken: refused, and the listing that follows shows the old name.
    Rename(list, stage.RowOf(L"Made"), L"문서");
    stage.Settle();
    CHECK(Exists(c.Own(L"\\Made")));
    CHECK(stage.RowOf(L"Made") >= 0);
    const Rows after = stage.Rows();
    // The folder that owns the name stays listed once. A second one would mean that the refused
    // text was left on the renamed row.
    CHECK(std::count(after.begin(), after.end(), std::wstring(L"문서")) == 1);

    // Renamed in the tree, then refused there the same way.
    stage.tree.SetFocus();
    CEdit* edit = stage.tree.EditLabel(made);
    REQUIRE(edit);
    edit->SetWindowText(L"Tree made");
    // FALSE ends the editing and keeps the typed text; TRUE would cancel the rename.
    stage.tree.EndEditLabelNow(FALSE);
    stage.Settle();
    CHECK(Exists(c.Own(L"\\Tree made")));
    // Looked up again by its new text, so the next step does not rely on the earlier handle
    // surviving the rename.
    HTREEITEM renamed = stage.Node(c.Personal(), L"Tree made");
    REQUIRE(renamed);
    edit = stage.tree.EditLabel(renamed);
    REQUIRE(edit);
    edit->SetWindowText(L"사진");
    stage.tree.EndEditLabelNow(FALSE);
    stage.Settle();
    // The refused node is back to its earlier name, and the folder whose name was wanted is there
    // once.
    CHECK(stage.Children(c.Personal()) == Rows{L"Tree made", L"공유 폴더", L"문서", L"사진"});
    // The two refused renames were undone by the listing without a message box.
    CHECK(boxes.boxes.empty());
}

TEST_CASE("Against the server: delete answered both ways and a refusal that comes back") {
    Connected c;
    RemoteStage& stage = c.stage;
    CRemoteFile& list = stage.list;
    qvtest::MessageBoxRecorder boxes;
    HTREEITEM docs = stage.Node(c.Personal(), L"문서");
    c.Select(docs);
    REQUIRE(stage.Rows() == Rows{L"2024 보고서", L"빈 파일.txt", L"회의록 3월.txt"});
    // Rows 1 and 2 are the two text files; row 0 is the folder, which is kept for the delete from
    // the tree.
    SelectRows(list, {1, 2});
    // The answer is set before the key is pressed, because the question opens while the key is
    // being handled.
    boxes.Answer(IDCANCEL);
    list.SetFocus();
    qvctl::PressKey(&list, VK_DELETE);
    stage.Settle();
    CHECK(Exists(c.Own(L"\\문서\\빈 파일.txt")));
    CHECK(stage.Rows().size() == 3);
    SelectRows(list, {1, 2});
    boxes.Answer(IDOK);
    qvctl::PressKey(&list, VK_DELETE);
    stage.Settle();
    // One question for each press of Delete, however many rows are selected.
    REQUIRE(boxes.boxes.size() == 2);
    CHECK(qvtest::Narrow(boxes.boxes[1].text.c_str()) == "Do you really want to delete 빈 파일.txt, 회의록 3월.txt?");
    CHECK_FALSE(Exists(c.Own(L"\\문서\\빈 파일.txt")));
    CHECK_FALSE(Exists(c.Own(L"\\문서\\회의록 3월.txt")));
    CHECK(stage.Rows() == Rows{L"2024 보고서"});

    // A folder deleted from the tree goes from the disk.
    HTREEITEM reports = stage.Node(docs, L"2024 보고서");
    stage.tree.SelectItem(reports);
    stage.Settle();
    stage.tree.SetFocus();
    qvctl::PressKey(&stage.tree, VK_DELETE);
    stage.Settle();
    CHECK_FALSE(Exists(c.Own(L"\\문서\\2024 보고서")));
    CHECK(stage.Children(docs).empty());
    // The selected node is gone, and the selection moves to its parent.
    CHECK(stage.tree.GetSelectedItem() == docs);

    // The top of the department: the tree lets it be deleted, the server refuses, it comes back.
    HTREEITEM group = stage.tree.GetRootOfKind(FIF_AREA_GROUP);
    c.Select(group);
    HTREEITEM team = stage.Node(group, L"영업팀");
    REQUIRE(team);
    c.Select(team);
    stage.tree.SetFocus();
    qvctl::PressKey(&stage.tree, VK_DELETE);
    stage.Settle();
    // Looks for a folder inside the department's own, which shows that the contents survived too.
    CHECK(Exists(c.stand.server.DeptFolder(L"demo", L"0101") + L"\\영업 자료"));
    CHECK(stage.Children(group) == Rows{L"영업팀"});
    // The node comes back, but the selection stays on the parent it moved to when the node was
    // removed.
    CHECK(stage.tree.GetSelectedItem() == group);
}

TEST_CASE("Against the server: a share with the download right only refuses delete and rename before asking" * doctest::test_suite("alone")) {
    Connected c(L"lee", L"lee1234");
    RemoteStage& stage = c.stage;
    qvtest::MessageBoxRecorder boxes;
    HTREEITEM users = stage.tree.GetRootOfKind(FIF_AREA_USER);
    c.Select(users);
    HTREEITEM kim = stage.Node(users, L"Kim Minsu");
    REQUIRE(kim);
    c.Select(kim);
    HTREEITEM share = stage.Node(kim, L"공유 폴더");
    REQUIRE(share);
    c.Select(share);
    CHECK(stage.Rows() == Rows{L"참고자료", L"제안서 초안.txt"});
    CHECK((stage.tree.GetNodeRecord(share)->Rights & 0x10) == 0);
    stage.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    stage.list.SetFocus();
    qvctl::PressKey(&stage.list, VK_DELETE);
    // Counted before any Settle: the refusal comes from the control itself, without waiting for a
    // server reply.
    REQUIRE(boxes.boxes.size() == 1);
    CHECK(qvtest::Narrow(boxes.boxes[0].text.c_str()) == qvtest::Narrow(GetLangText(9942)));
    stage.tree.SetFocus();
    qvctl::PressKey(&stage.tree, VK_DELETE);
    // The tree refuses in the same way with a box of its own.
    CHECK(boxes.boxes.size() == 2);
    stage.Settle();
    CHECK(Exists(c.stand.server.UserFolder(L"demo", L"kim") + L"\\공유 폴더\\제안서 초안.txt"));
    // The menu offers what the rights allow: download and mail, no delete or rename.
    auto picker = qvctl::RightClickMenu(&stage.list, qvctl::CentreOf(stage.list, 1), 0);
    REQUIRE(picker->opened);
    CHECK(qvctl::Enabled(*picker, ID_CONTROLMENU_DOWNLOAD));
    CHECK(qvctl::Enabled(*picker, ID_CONTROLMENU_SENDMAIL));
    CHECK_FALSE(qvctl::Enabled(*picker, ID_CONTROLMENU_DELETE));
    CHECK_FALSE(qvctl::Enabled(*picker, ID_CONTROLMENU_RENAME));
    CHECK_FALSE(qvctl::Enabled(*picker, ID_CONTROLMENU_NEWFOLDER));
}

TEST_CASE("Against the server: a protected share answered wrong then right opens and its files are listed" * doctest::test_suite("alone")) {
    Connected c;
    RemoteStage& stage = c.stage;
    qvtest::MessageBoxRecorder boxes;
    HTREEITEM users = stage.tree.GetRootOfKind(FIF_AREA_USER);
    c.Select(users);
    HTREEITEM lee = stage.Node(users, L"Lee Jiyoung");
    c.Select(lee);
    HTREEITEM share = stage.Node(lee, L"디자인 시안");
    REQUIRE(share);
    stage.tree.Expand(lee, TVE_EXPAND);
    stage.Settle();
    // A click on the share until its dialog came up (a click lost to another program is made again).
    auto clickShare = [&](qvctl::ModalScript& script) {
        // Tries up to three times, but stops as soon as the script has run a step, so a dialog
        // that was already answered is not opened again.
        for (int attempt = 0; attempt < 3 && script.StepsRun() == 0; ++attempt) {
            qvtest::Pump(600);  // no double click with the click before
            // The click is made inside Run because the password dialog is modal: the script has to
            // answer it while the click is still being handled.
            script.Run([&]() -> INT_PTR {
                qvctl::ClickAt(&stage.tree, qvctl::CentreOf(stage.tree, share));
                return 0;
            });
        }
        stage.Settle();
    };
    qvctl::ModalScript cancel;
    cancel.Then([](CWnd* d) { qvctl::Click(d, IDCANCEL); });
    clickShare(cancel);
    CHECK(cancel.StepsRun() == 1);
    // Cancelling leaves the selection where it was, on the share's owner.
    CHECK(stage.tree.GetSelectedItem() == lee);
    qvctl::ModalScript unlock;
    // Two steps for one click: the wrong password brings the dialog up again, and the second step
    // answers it with the right one.
    unlock.Then([](CWnd* d) {
              qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"design");
              qvctl::Click(d, IDOK);
          })
        .Then([](CWnd* d) {
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"design77");
            qvctl::Click(d, IDOK);
        });
    clickShare(unlock);
    CHECK(unlock.StepsRun() == 2);
    // The single box belongs to the wrong password; neither the cancel nor the right password adds
    // one.
    CHECK(boxes.boxes.size() == 1);
    CHECK(stage.tree.GetSelectedItem() == share);
    CHECK(stage.Rows() == Rows{L"logo v2.png"});
}
