// The remote tree's commands as a person gives them: clicks on protected shares, the context
// menu, keys, delete, new folder, rename, properties and sharing, and the transfer builder.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/dialogs/CheckPasswordDialogRes.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/explorer/ControlMenuRes.h"
#include "control/explorer/DragDropManager.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/PropertyDialog.h"
#include "common/QuarvText.h"
#include "common/TextScrambler.h"
#include <algorithm>

using qvctl::MakeRecord;
using qvctl::RemoteStage;

namespace {

using qvctl::N;

// Builds one row of a server listing: a folder (type "D") with option "all", its name equal to its
// alias. Callers use `more` to give "option" another value, such as "folder", or to add the keys
// of another area, such as address, num and sid.
qvctl::RecordPtr Listed(const wchar_t* alias, const wchar_t* path, qvctl::Keys more = {}) {
    return MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"name", alias}, {"alias", alias}, {"path", path}}, more);
}

// Ends a batch of rows, so a test sends it after the last Listed record. The path is that of the
// folder being listed: "/" for the personal root, "/A" for that folder, and empty for the listings
// in the user and group areas.
qvctl::RecordPtr Closing(const wchar_t* path, const wchar_t* option = L"all") { return qvctl::ListingEnd(path, option); }

// Logged in as kim with "/A" (holding "/A/A1") and "/B" in the personal root, "/A" opened.
struct Seeded {
    RemoteStage stage;
    // Handles into the nodes of stage.tree, each good only while its node exists. After a new
    // listing a test may have to look a child up again by name, as the rename test does for "B".
    HTREEITEM personal = nullptr, a = nullptr, a1 = nullptr, b = nullptr;
    // Each step needs the one before. The login must come before the personal root is looked up,
    // and the root's listing must be complete before "A" and "B" can be found. "A" is expanded
    // before its own listing is answered, and only then does "A1" exist.
    explicit Seeded(bool visible = false) : stage(visible) {
        stage.Login(L"kim");
        personal = stage.tree.GetRootOfKind(FIF_AREA_PERSONAL);
        stage.Reply(Listed(L"A", L"/A"));
        stage.Reply(Listed(L"B", L"/B"));
        stage.Reply(Closing(L"/"));
        a = stage.Node(personal, L"A");
        b = stage.Node(personal, L"B");
        stage.tree.Expand(personal, TVE_EXPAND);
        stage.tree.Expand(a, TVE_EXPAND);
        // The answer to expanding "/A" carries option "folder", in the row and in the closing
        // record alike, where the root's first listing was an "all" one.
        stage.Reply(Listed(L"A1", L"/A/A1", {{"option", L"folder"}}));
        stage.Reply(Closing(L"/A", L"folder"));
        a1 = stage.Node(a, L"A1");
        // Messages still queued from the setup are handled before the recorded commands are
        // dropped. In the other order, late ones would be counted in the Sent() of the test that
        // follows.
        qvtest::Pump(20);
        stage.main.commands.clear();
    }
};

// The button pressed and the mouse moved at once: the tree decides on a drag inside its own
// handling of the press, from the moves already queued.
void PressAndMove(POINT from, POINT to) {
    // Absolute mouse input is scaled to the primary screen, whose size in pixels these two calls
    // give.
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT input[2] = {};
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    const POINT at[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
        // Turns a pixel into the 0 to 65535 scale that SendInput expects. Adding half the width
        // rounds to the nearest unit: at a width of 1920, x = 102 gives (6684672 + 960) / 1920 =
        // 3482, where plain division would cut 3481.6 down to 3481. The LL constant keeps the
        // product in 64 bits.
        input[i].mi.dx = static_cast<LONG>((at[i].x * 65536LL + width / 2) / width);
        input[i].mi.dy = static_cast<LONG>((at[i].y * 65536LL + height / 2) / height);
        input[i].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    // Only the first event presses the button, and it moves to `from` as well, so the press lands
    // there; the second event is a plain move to `to`. Nothing here releases the button: the
    // caller has to do that with MouseUp.
    input[0].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    // Both events go in with one call, so no other input can come between the press and the move.
    // SendInput returns how many events it inserted, and anything below 2 ends the test.
    REQUIRE(::SendInput(2, input, sizeof(INPUT)) == 2);
}

// A right-click on a node and the menu item a person picks (0: the menu closed with Esc).
std::unique_ptr<qvctl::MenuPicker> RightClickAndPick(RemoteStage& stage, HTREEITEM node, UINT item) {
    // The click lands on the middle of the node's label and makes that node the tree's current
    // one. Tests that pass 0 want just this effect: the command or drop they send next acts on the
    // clicked node.
    auto picker = qvctl::RightClickMenu(&stage.tree, qvctl::CentreOf(stage.tree, node), item);
    REQUIRE(picker->opened);
    return picker;
}

}

// Builds user "lee" with one protected share, then clicks the share in three rounds: the dialog
// cancelled, a wrong password followed by the right one in the same dialog, and a last click that
// must bring up no dialog.
TEST_CASE("A click on a protected share of another user asks its password: Cancel keeps the selection, a wrong one is refused, the right one opens it" * doctest::test_suite("alone")) {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    HTREEITEM users = tree.GetRootOfKind(FIF_AREA_USER);
    tree.SelectItem(users);
    stage.Reply(Listed(L"lee", L"", {{"address", L"user"}, {"num", L"0"}, {"sid", L"lee"}}));
    stage.Reply(Closing(L""));
    HTREEITEM owner = stage.Node(users, L"lee");
    tree.Expand(users, TVE_EXPAND);
    // "lee" is selected before the next listing arrives; the share in that listing is then looked
    // up under this node.
    tree.SelectItem(owner);
    // The listing carries the password scrambled with the owner's id "lee" as the key, while the
    // dialog further down is given plain text. The tree therefore has to bring the two into one
    // form before it can compare them.
    const CString scrambled = EncodeText(L"design77", L"lee");
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"S"}, {"alias", L"디자인 시안"}, {"path", L"/"},
                                            {"address", L"user"}, {"num", L"2"}, {"sid", L"lee"}, {"spath", L"2"}, {"pw", scrambled}}));
    stage.Reply(Closing(L""));
    tree.Expand(owner, TVE_EXPAND);
    qvtest::Pump(30);
    HTREEITEM share = stage.Node(owner, L"디자인 시안");
    REQUIRE(share);
    // The lock state of a share is kept in a record nested in the node's own record. The pointer
    // is fetched once and read through the whole test: its "status" is "no" while locked and must
    // turn to "ok" in this same object.
    CQuarvParse* nested = NestedOf(tree.GetNodeRecord(share));
    REQUIRE(nested);
    tree.EnsureVisible(share);
    // Sent(before) leaves out the commands of the setup. The mark is not moved between the rounds,
    // so the later count covers the cancelled dialog as well as the unlocking.
    size_t before = stage.Sent().size();
    // Cleared so that the value found after the unlocking can only have been set by it.
    stage.focused = 0;

    // A click on the share until its dialog came up (a click lost to another program is made again).
    auto clickShare = [&](qvctl::ModalScript& script) {
        // Repeats only while no step of the script has run. Once the dialog has been handled, the
        // share is not clicked a second time, which could change the selection or the commands
        // counted later.
        for (int attempt = 0; attempt < 3 && script.StepsRun() == 0; ++attempt) {
            // 600 ms is longer than the default double-click time of Windows, which is 500 ms.
            qvtest::Pump(600);  // no double click with the click before
            script.Run([&] {
                qvctl::ClickAt(&tree, qvctl::CentreOf(tree, share));
                return INT_PTR(0);
            });
        }
    };
    qvctl::ModalScript cancel;
    cancel.Then([](CWnd* d) {
        CHECK(qvctl::TextOf(d->GetSafeHwnd()) == L"Check Password");
        qvctl::Click(d, IDCANCEL);
    });
    clickShare(cancel);
    // Proves that the dialog really came up. The checks that nothing was sent and nothing was
    // selected would also hold if the click had been lost.
    CHECK(cancel.StepsRun() == 1);
    CHECK(tree.GetSelectedItem() == owner);  // refused: the selection did not move
    CHECK(stage.Sent(before).empty());
    CHECK(N(nested->GetString("status")) == "no");
    CHECK(stage.focused == 0);
    // The click still told everyone which item was clicked.
    CHECK(N(g_selectedItem.GetString("alias")) == "디자인 시안");
    CHECK(N(g_selectedItem.GetString("id")) == "lee");

    // Created before the second script runs, because the wrong password raises a message box while
    // the dialog is open. The recorder takes that box, and the script's second step counts it.
    qvtest::MessageBoxRecorder boxes;
    qvctl::ModalScript unlock;
    unlock.Then([](CWnd* d) {
              // Differs from the right password in the case of one letter only, so the comparison
              // has to be case-sensitive.
              qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"Design77");
              qvctl::Click(d, IDOK);
          })
        .Then([&](CWnd* d) {
            CHECK(boxes.boxes.size() == 1);  // wrong: the dialog stays
            qvctl::Type(d, IDC_CHECKPASSWORD_EDIT, L"design77");
            qvctl::Click(d, IDOK);
        });
    clickShare(unlock);
    CHECK(unlock.StepsRun() == 2);
    CHECK(N(nested->GetString("status")) == "ok");
    CHECK(stage.focused == 209);
    CHECK(tree.GetSelectedItem() == share);
    auto sent = stage.Sent(before);
    // One command in all since `before`: neither the cancelled dialog nor the wrong password sent
    // anything, and the unlocking sent a single request for the share.
    REQUIRE(sent.size() == 1);
    CHECK(N(sent[0]->GetString("spath")) == "2");

    // Unlocked: the next click asks nothing.
    tree.SelectItem(owner);
    qvtest::Pump(20);
    // The selection was moved back to "lee" first, so this click has to change it again and passes
    // through the same password question as the earlier ones.
    qvctl::ClickAt(&tree, qvctl::CentreOf(tree, share));
    CHECK(qvctl::FindThreadDialog() == nullptr);
    CHECK(tree.GetSelectedItem() == share);
}

// doctest runs the case from the top for each SUBCASE, so each one starts with a fresh tree and an
// empty box recorder.
TEST_CASE("Delete in the tree: refused without the right, for an area's top and for a shared folder - asked, then sent with its end record" * doctest::test_suite("alone")) {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    qvtest::MessageBoxRecorder boxes;

    SUBCASE("key Delete on the personal root deletes nothing: an area's top never goes") {
        tree.SelectItem(seeded.personal);
        qvtest::Pump(20);
        // Selecting a node can send a listing of its own. Clearing here leaves in Sent() only what
        // the key causes.
        stage.main.commands.clear();
        tree.SetFocus();
        qvctl::PressKey(&tree, VK_DELETE);  // the node last expanded was "/A": the key means the root
        REQUIRE(boxes.boxes.size() == 1);
        // Expected texts are read from the language table by number, so these checks don't depend
        // on the wording.
        CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9942)));
        CHECK(N(boxes.boxes[0].caption.c_str()) == N(GetLangText(9382)));
        CHECK(stage.Sent().empty());
        CHECK(tree.GetRootOfKind(FIF_AREA_PERSONAL) == seeded.personal);
    }
    // The menu greys Delete where it is refused: the key and the view's button still reach it.
    auto selectB = [&] {
        // Selects "B", answers with an empty listing and drops what the selection sent, so that a
        // later Sent() shows the work of the delete alone.
        tree.SelectItem(seeded.b);
        stage.Reply(Closing(L"/B"));
        qvtest::Pump(20);
        stage.main.commands.clear();
    };
    SUBCASE("without the delete right") {
        // 0xFFFF & ~0x10 is 0xFFEF: every right except the one bit. The refusal below can
        // therefore come from that bit and from no other missing right.
        tree.GetNodeRecord(seeded.b)->Rights = 0xFFFF & ~0x10;
        selectB();
        // Sent straight to the tree, since a greyed menu item could not be picked.
        tree.SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9942)));
        CHECK((boxes.boxes[0].type & MB_TYPEMASK) == MB_OK);
        CHECK(stage.Sent().empty());
        CHECK(stage.Node(seeded.personal, L"B"));
    }
    SUBCASE("a shared folder") {
        // A folder counts as shared through an info record attached to its row, here one with
        // "spath" set.
        qvctl::RecordPtr info = MakeRecord("file", "none", {{"spath", L"true"}});
        qvctl::RecordPtr shared = Listed(L"B", L"/B");
        shared->SetInfo(info.get());
        // Lists the personal root again so that "B" comes back with the info record attached. "A"
        // is listed too, since a listing drops the children it does not name. selectB goes on
        // using seeded.b, so the test relies on the listing updating that node in place.
        tree.PrepareListing(seeded.personal, FALSE);
        stage.Reply(Listed(L"A", L"/A"));
        stage.Reply(shared);
        stage.Reply(Closing(L"/", L"folder"));
        selectB();
        tree.SetFocus();
        qvctl::PressKey(&tree, VK_DELETE);
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9968)));
        CHECK(stage.Sent().empty());
    }
    SUBCASE("answered Cancel") {
        // Set before the menu is used, because the question is asked and answered while the delete
        // is being handled.
        boxes.Answer(IDCANCEL);
        RightClickAndPick(stage, seeded.b, ID_CONTROLMENU_DELETE);
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(N(boxes.boxes[0].text.c_str()) == "Do you really want to delete /B?");
        // Masks out everything but the buttons and the icon, so other style flags of the box do
        // not matter.
        CHECK((boxes.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK)) == (MB_OKCANCEL | MB_ICONEXCLAMATION));
        CHECK(stage.Sent().empty());
        CHECK(stage.Node(seeded.personal, L"B"));
    }
    SUBCASE("answered OK: the item and its end, the node gone, the parent listed again") {
        // With "B" selected and "A" right-clicked, the test can tell whether the delete follows
        // the clicked node or the selection. No answer is set for the box: the recorder's default
        // has to count as OK.
        tree.SelectItem(seeded.b);  // selected elsewhere than what is deleted
        stage.Reply(Closing(L"/B"));
        qvtest::Pump(20);
        stage.main.commands.clear();
        RightClickAndPick(stage, seeded.a, ID_CONTROLMENU_DELETE);
        qvtest::Pump(20);
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(N(boxes.boxes[0].text.c_str()) == "Do you really want to delete /A?");
        auto sent = stage.Sent();
        // Three records in a fixed order: the item to delete, the end record that closes the
        // batch, and the request to list the parent again.
        REQUIRE(sent.size() == 3);
        CHECK(sent[0]->IsSubCommand("delete"));
        CHECK(N(sent[0]->GetString("domain")) == "demo");
        CHECK(N(sent[0]->GetString("path")) == "/A");
        // The default "(none)" would come back for a missing key, so this check asks for a key
        // that is present and empty, which a plain GetString could not tell apart.
        CHECK(N(sent[0]->GetString("sid", L"(none)")) == "");
        CHECK(N(sent[0]->GetString("spath", L"(none)")) == "");
        // An item carries no status at all; "status" = "end" is what marks the record after it as
        // the end.
        CHECK_FALSE(sent[0]->IsKey("status"));
        CHECK(N(sent[1]->GetString("status")) == "end");
        CHECK(N(sent[1]->GetString("path")) == "/");
        CHECK(sent[2]->IsSubCommand("list"));
        CHECK(N(sent[2]->GetString("option")) == "folder");
        CHECK(N(sent[2]->GetString("path")) == "/");
        CHECK(stage.Node(seeded.personal, L"A") == nullptr);
        // The deleted node was the current one, so the tree must forget it. The selection is kept
        // separately and stays on "B".
        CHECK(tree.GetCurrentNode() == nullptr);
        CHECK(tree.GetSelectedItem() == seeded.b);
        // The server refused: its listing brings the folder back.
        stage.Reply(Listed(L"A", L"/A", {{"option", L"folder"}}));
        stage.Reply(Listed(L"B", L"/B", {{"option", L"folder"}}));
        stage.Reply(Closing(L"/", L"folder"));
        // "B" was in the tree all along, yet "A" is expected before it, so the returning folder is
        // not simply added at the end.
        CHECK(stage.Children(seeded.personal) == std::vector<std::wstring>{L"A", L"B"});
    }
    SUBCASE("deleting the folder that holds the selection selects its parent, which is listed") {
        // The selection sits one level below the folder that is deleted, so it would vanish along
        // with it.
        tree.SelectItem(seeded.a1);
        qvtest::Pump(20);
        stage.main.commands.clear();
        RightClickAndPick(stage, seeded.a, ID_CONTROLMENU_DELETE);
        qvtest::Pump(20);
        auto sent = stage.Sent();
        // Still three records: selecting the parent and refreshing it must not send two listings.
        REQUIRE(sent.size() == 3);
        // The parent is now the selected node, so it is listed with "all". In the case above,
        // where the selection stayed elsewhere, the parent was listed with "folder".
        CHECK(N(sent[2]->GetString("option")) == "all");
        CHECK(N(sent[2]->GetString("path")) == "/");
        CHECK(tree.GetSelectedItem() == seeded.personal);
        CHECK(stage.Node(seeded.personal, L"A") == nullptr);
    }
}

TEST_CASE("New folder in the tree: refused without the right, else named in the dialog, asked for and placed under the node it was asked for" * doctest::test_suite("alone")) {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    qvtest::MessageBoxRecorder boxes;

    tree.GetNodeRecord(seeded.b)->Rights = 0;
    // Opens the menu and closes it again just to make "B" the current node; the command is then
    // sent to the tree directly.
    RightClickAndPick(stage, seeded.b, 0);
    tree.SendMessage(WM_COMMAND, ID_CONTROLMENU_NEWFOLDER, 0);
    REQUIRE(boxes.boxes.size() == 1);
    CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9943)));
    CHECK(N(boxes.boxes[0].caption.c_str()) == N(GetLangText(9000)));

    // Cancel, an empty name, then a name.
    RightClickAndPick(stage, seeded.a, 0);
    qvctl::NewFolderInDialog(&tree, nullptr);
    qvctl::NewFolderInDialog(&tree, L"");
    qvtest::Pump(20);
    // Covers both tries above: the cancelled dialog and the empty name must each send nothing.
    CHECK(stage.Sent().empty());
    qvctl::NewFolderInDialog(&tree, L"새 폴더");
    qvtest::Pump(20);
    auto sent = stage.Sent();
    REQUIRE(sent.size() == 1);
    CHECK(sent[0]->IsSubCommand("make"));
    CHECK(N(sent[0]->GetString("name")) == "새 폴더");
    // The request names the parent folder in "path" and the new folder in "name". The reply
    // further down gives the full path of the new folder instead.
    CHECK(N(sent[0]->GetString("path")) == "/A");
    CHECK(N(sent[0]->GetString("domain")) == "demo");
    // Something else is selected (and listed) before the reply comes.
    tree.SelectItem(seeded.b);
    qvtest::Pump(20);
    // "B" is selected when this reply arrives. A tree that placed the new folder under the
    // selection would fail the next two checks.
    stage.Reply(MakeRecord("file", "make", {{"status", L"ok"}, {"type", L"D"}, {"name", L"새 폴더"}, {"alias", L"새 폴더"}, {"path", L"/A/새 폴더"}}));
    CHECK(stage.Children(seeded.a) == std::vector<std::wstring>{L"A1", L"새 폴더"});
    CHECK(stage.Children(seeded.b).empty());
    // The list shows "/B": a folder made in "/A" is no row of it.
    CHECK(stage.Rows().empty());
}

TEST_CASE("Rename in the tree: the same name in another case and a name the folder-name dialog refuses send nothing - a rename is sent, the paths follow, and a refusal comes back") {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    qvtest::MessageBoxRecorder boxes;
    auto rename = [&](HTREEITEM node, const wchar_t* text) {
        // A tree control opens its label editor only when it has the focus.
        tree.SetFocus();
        CEdit* edit = tree.EditLabel(node);
        // The editor has to open for every node passed in, even for a root or a group folder. Such
        // a rename is turned down when the edit ends, not when it starts.
        REQUIRE(edit);
        edit->SetWindowText(text);
        // FALSE ends the edit as accepted; TRUE would cancel it and the new text would never be
        // judged.
        tree.EndEditLabelNow(FALSE);
        qvtest::Pump(20);
    };
    // "a" equals "A" when case is ignored, so this is no rename. It raises no box either: the next
    // step expects its own box to be the first.
    rename(seeded.a, L"a");
    CHECK(stage.Sent().empty());
    rename(seeded.a, L"A;B");
    REQUIRE(boxes.boxes.size() == 1);
    CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9962)));
    CHECK(N(boxes.boxes[0].caption.c_str()) == N(GetLangText(9874)));
    CHECK(stage.Sent().empty());
    CHECK(N(tree.GetItemText(seeded.a)) == "A");
    rename(seeded.personal, L"Root");  // a root is never renamed
    CHECK(stage.Sent().empty());

    rename(seeded.a, L"C");
    auto sent = stage.Sent();
    // The rename request is followed by a listing of the parent, which later shows whether the
    // server accepted the new name.
    REQUIRE(sent.size() == 2);
    CHECK(sent[0]->IsSubCommand("update"));
    CHECK(N(sent[0]->GetString("option")) == "folder");
    CHECK(N(sent[0]->GetString("name")) == "C");
    CHECK(N(sent[0]->GetString("oldname")) == "A");
    // The request gives the parent's path, with the old and new names in keys of their own, so
    // "/A" to "/C" travels as path "/", oldname "A" and name "C".
    CHECK(N(sent[0]->GetString("path")) == "/");
    CHECK(N(tree.GetItemText(seeded.a)) == "C");
    CHECK(N(tree.GetNodeRecord(seeded.a)->Path) == "/C");
    // The new path reaches the children before any reply: "/A/A1" becomes "/C/A1". Without this,
    // the next request for "A1" would name a folder under the old path.
    CHECK(N(tree.GetNodeRecord(seeded.a1)->Path) == "/C/A1");
    CHECK(sent[1]->IsSubCommand("list"));
    CHECK(N(sent[1]->GetString("option")) == "folder");
    // The server refused it: its listing names "A" again, and "C" goes.
    stage.Reply(Listed(L"A", L"/A", {{"option", L"folder"}}));
    // The listing holds "A" and "B" but no "C". At its closing record the node it did not name is
    // removed.
    stage.Reply(Listed(L"B", L"/B", {{"option", L"folder"}}));
    stage.Reply(Closing(L"/", L"folder"));
    CHECK(stage.Children(seeded.personal) == std::vector<std::wstring>{L"A", L"B"});

    // A node outside the personal area is never renamed from the tree.
    HTREEITEM group = tree.GetRootOfKind(FIF_AREA_GROUP);
    tree.SelectItem(group);
    stage.Reply(Listed(L"team", L"/", {{"address", L"group"}, {"num", L"0"}, {"sid", L"0101"}}));
    stage.Reply(Closing(L""));
    qvtest::Pump(20);
    stage.main.commands.clear();
    rename(stage.Node(group, L"team"), L"other");
    CHECK(stage.Sent().empty());

    // The view renames a child on a rename reply of the list: its path follows, its Name stays empty.
    HTREEITEM b = stage.Node(seeded.personal, L"B");
    qvctl::RecordPtr reply = MakeRecord("file", "update", {{"option", L"file"}, {"status", L"ok"}, {"name", L"B2"}, {"oldname", L"B"}});
    // RenameNode returns 1 when it renamed the node and, as the last check shows, 0 for a null
    // node.
    CHECK(tree.RenameNode(b, reply.get()) == 1);
    CHECK(N(tree.GetItemText(b)) == "B2");
    // Only the last part of the path changes: "/B" becomes "/B2".
    CHECK(N(tree.GetNodeRecord(b)->Path) == "/B2");
    CHECK(N(tree.GetNodeRecord(b)->Alias) == "B2");
    CHECK(tree.GetNodeRecord(b)->Name[0] == 0);
    CHECK(tree.RenameNode(nullptr, reply.get()) == 0);
}

TEST_CASE("Property and Share of a tree node hand the properties dialog the node's record" * doctest::test_suite("alone")) {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    // The counter is shared by the whole program and may already be above 0, so the checks compare
    // with its value at the start.
    int shown = CPropertyDialog::GetShowingCount();
    RightClickAndPick(stage, seeded.a1, ID_CONTROLMENU_PROPERTY);
    REQUIRE(CPropertyDialog::GetShowingCount() == shown + 1);
    const CPropertyDialog::Showing& showing = CPropertyDialog::GetLastShowing();
    CHECK(showing.mask == CPropertyDialog::PAGE_FILEINFO);
    CHECK(showing.start == CPropertyDialog::PAGE_FILEINFO);
    CHECK(showing.owner == &stage.view);
    CHECK(showing.record.IsCommand("file"));
    CHECK(showing.record.GetFlag() == (FIF_AREA_PERSONAL | FIF_SERVER_FOLDER | 0x40000000));
    // For the properties page "name" holds the full path "/A/A1", "path" the parent "/A" and
    // "alias" the bare name. The share page below differs: there "path" and "name" are both the
    // full path.
    CHECK(N(showing.record.GetString("name")) == "/A/A1");
    CHECK(N(showing.record.GetString("path")) == "/A");
    CHECK(N(showing.record.GetString("alias")) == "A1");
    CHECK(N(showing.record.GetString("id")) == "kim");
    CHECK(N(showing.record.GetString("range")) == "U");
    CHECK(showing.record.GetInt("author") == 0xFFFF);

    // F10 is the same, as a system key.
    tree.SetFocus();
    qvctl::PressKey(&tree, VK_F10);
    CHECK(CPropertyDialog::GetShowingCount() == shown + 2);

    RightClickAndPick(stage, seeded.b, ID_CONTROLMENU_SHARE);
    REQUIRE(CPropertyDialog::GetShowingCount() == shown + 3);
    const CPropertyDialog::Showing& share = CPropertyDialog::GetLastShowing();
    CHECK(share.mask == CPropertyDialog::PAGE_SHARE);
    CHECK(share.start == CPropertyDialog::PAGE_SHARE);
    CHECK(N(share.record.GetString("option")) == "folder");
    CHECK(N(share.record.GetString("path")) == "/B");
    CHECK(N(share.record.GetString("name")) == "/B");
    CHECK(N(share.record.GetString("type")) == "D");
    // The default of -1 shows that "author" is really there with the value 0, and not just
    // missing.
    CHECK(share.record.GetInt("author", -1) == 0);

    // Another user's folder is not shared from here: only a log line.
    tree.GetNodeRecord(seeded.b)->Flags = FIF_AREA_USER | FIF_SERVER_FOLDER;
    tree.SetFocus();
    // "B" is still the current node from the right-click above. Only its flags have changed, from
    // the personal area to the user area, so they alone decide the refusal.
    tree.SendMessage(WM_COMMAND, ID_CONTROLMENU_SHARE, 0);
    CHECK(CPropertyDialog::GetShowingCount() == shown + 3);
}

TEST_CASE("The tree's keys and menu: F1 asks for help, F5 and Reload list the node again, Download goes to the view" * doctest::test_suite("alone")) {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    tree.SelectItem(seeded.b);
    qvtest::Pump(20);
    stage.main.commands.clear();
    stage.view.commands.clear();
    tree.SetFocus();
    qvctl::PressKey(&tree, VK_F1);
    CHECK(stage.view.Count(MM_HELP) == 1);
    qvctl::PressKey(&tree, VK_F5);
    CHECK(stage.main.Count(MM_REFRESH) == 1);
    CHECK(stage.main.Last(MM_REFRESH)->argument == 8);
    // The picker keeps the enabled state of the menu's items, so it can still be asked about them
    // after the menu has closed.
    auto picker = RightClickAndPick(stage, seeded.b, ID_CONTROLMENU_RELOAD);
    CHECK(picker->opened);
    CHECK(stage.main.Count(MM_REFRESH) == 2);
    // What the menu offers on a folder of one's own, logged in.
    CHECK(qvctl::Enabled(*picker, ID_CONTROLMENU_NEWFOLDER));
    CHECK(qvctl::Enabled(*picker, ID_CONTROLMENU_DELETE));
    CHECK_FALSE(qvctl::Enabled(*picker, ID_CONTROLMENU_UPLOAD));

    // The node is found under the pointer: a click that another program's pointer moved is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Both recorders are emptied before each try, so the counts after the loop belong to the
        // last try only.
        stage.main.commands.clear();
        stage.view.commands.clear();
        RightClickAndPick(stage, seeded.a1, ID_CONTROLMENU_DOWNLOAD);
        qvtest::Pump(30);
        // Null when no item record arrived, which counts as a failed try just like a record for
        // another node.
        const auto* sent = stage.main.Last(MM_BACKUP);
        if (sent && sent->record && sent->record->Check("name", L"A1")) break;
    }
    CHECK(stage.view.Count(MM_DOWNLOAD) == 1);
    CHECK(stage.main.Count(MM_DOWNLOAD) == 1);
    REQUIRE(stage.main.Count(MM_BACKUP) == 1);  // a download's end record is the view's own
    const CQuarvParse* item = stage.main.Last(MM_BACKUP)->record.get();
    CHECK(N(item->GetString("name")) == "A1");  // the right-clicked node, not the selected one
    CHECK(N(item->GetString("path")) == "/A");
    CHECK(N(item->GetString("target")) == N(stage.localFolder.Path));
    CHECK(item->GetFlag() == 0x40);
    CHECK(N(item->GetString("status")) == "server");
    CHECK(N(item->GetString("type")) == "D");
}

TEST_CASE("The tree's drop query answers the node under the cursor and shows a folder drop-highlighted" * doctest::test_suite("alone")) {
    Seeded seeded;
    CRemoteTree& tree = seeded.stage.tree;
    // The drop query carries no position: the tree reads the cursor, so the pointer has to be
    // placed first. The last argument picks the question: 1 for the node's flags, 4 for its handle
    // and 2 for its record.
    qvctl::PointAt(&tree, qvctl::CentreOf(tree, seeded.b));
    CHECK(static_cast<DWORD>(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1)) == (FIF_AREA_PERSONAL | FIF_SERVER_FOLDER));
    CHECK(tree.GetDropHilightItem() == seeded.b);
    // Asking for the handle keeps the highlight set by query 1, while asking for the record, as
    // below, removes it.
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 4) == reinterpret_cast<LRESULT>(seeded.b));
    CHECK(tree.GetDropHilightItem() == seeded.b);
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 2) == reinterpret_cast<LRESULT>(tree.GetNodeRecord(seeded.b)));
    CHECK(tree.GetDropHilightItem() == nullptr);
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 3) == 0);
    // A root is no folder: no highlight.
    qvctl::PointAt(&tree, qvctl::CentreOf(tree, seeded.personal));
    CHECK(static_cast<DWORD>(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1)) == 0x11000000);
    CHECK(tree.GetDropHilightItem() == nullptr);
    qvctl::PointAt(&tree, qvctl::CentreOf(tree, seeded.b));
    // Sets the highlight again so that the next query has one to remove.
    tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1);
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 11) == 0);
    CHECK(tree.GetDropHilightItem() == nullptr);
    // Below the last node: nothing there.
    CRect client;
    tree.GetClientRect(&client);
    // Five pixels above the bottom edge is empty space, because the few seeded nodes do not fill
    // the tree.
    qvctl::PointAt(&tree, CPoint(client.Width() / 2, client.bottom - 5));
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1) == 0);
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 2) == 0);
    CHECK(tree.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 4) == 0);
}

TEST_CASE("The tree's builder: copies and moves into server folders name server paths - the dragged node only for a drop from the tree" * doctest::test_suite("alone")) {
    Seeded seeded;
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    // Stands in for the active form and records the transfer records that SetTransferData sends
    // out.
    qvctl::CStandIn form(qvctl::Role::ActiveForm);
    RightClickAndPick(stage, seeded.a1, 0);  // the current node

    // The target is path plus name: "/B" and "sub" give "/B/sub". The second target further down
    // has no name, so there it stays "/B".
    FILEITEMDATA row = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, L"/B", L"sub");
    FILEITEMDATA::SetText(row.ID, L"kim");
    CHECK(tree.SetTransferData(&row, MM_COPY) == 0);
    REQUIRE(form.Count(MM_BACKUP) == 2);
    // Points into the form's recorded commands, so it is used only before they are cleared for the
    // move.
    const CQuarvParse* copy = form.commands[0].record.get();
    CHECK(copy->IsSubCommand("copy"));
    CHECK(N(copy->GetString("target")) == "/B/sub");
    CHECK(N(copy->GetString("name")) == "A1");
    CHECK(N(copy->GetString("path")) == "/A");
    CHECK(copy->GetFlag() == 0x20);  // the target's area
    CHECK(N(copy->GetString("sid")) == "kim");
    CHECK(N(form.commands[1].record->GetString("status")) == "end");

    // A node of a share moved: its own area.
    FILEITEMDATA* a1 = tree.GetNodeRecord(seeded.a1);
    // Edits the live record of the current node, so that the move starts from a share of "lee"
    // instead of a personal folder.
    a1->Flags = FIF_AREA_USER | FIF_NUM_SET | FIF_SERVER_FOLDER;
    FILEITEMDATA::SetText(a1->ID, L"lee");
    FILEITEMDATA::SetText(a1->SP, L"2");
    form.commands.clear();
    FILEITEMDATA node = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 0xFFFF, L"/B");
    tree.SetTransferData(&node, MM_MOVE);
    REQUIRE(form.Count(MM_BACKUP) == 2);
    CHECK(form.commands[0].record->IsSubCommand("move"));
    CHECK(N(form.commands[0].record->GetString("target")) == "/B");
    // The flag and the sid now follow the source node, where the copy above carried the flag of
    // the target's area.
    CHECK(form.commands[0].record->GetFlag() == 0x10);
    CHECK(N(form.commands[0].record->GetString("sid")) == "lee");
    CHECK(N(form.commands[0].record->GetString("spath")) == "2");
    // The builder also returns 0 for the copy that worked, so this value does not mark a failure;
    // the check only asks that a null target is accepted.
    CHECK(tree.SetTransferData(nullptr, MM_MOVE) == 0);
}

TEST_CASE("A real drag of a tree node onto the local list downloads that node - the menu afterwards takes the current node" * doctest::test_suite("alone")) {
    qvctl::PointerLock pointer;
    // The stage is made visible because real mouse input goes to the window that is on the screen
    // under the pointer.
    Seeded seeded(true);
    RemoteStage& stage = seeded.stage;
    CRemoteTree& tree = stage.tree;
    qvctl::CItemStandIn local(&stage.view, IDC_LOCAL_FILE, CRect(620, 300, 880, 540));
    local.flags = FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER;
    local.record = stage.localFolder;
    local.folder = stage.localFolder;
    local.BringWindowToTop();
    // The drag manager is a global object, so anything an earlier drag left in it is cleared
    // first.
    CDragDropManager::Global.Reset();
    // The current node is "B" while the drag takes "A1", which shows that a drag sends the node it
    // started on.
    RightClickAndPick(stage, seeded.b, 0);  // "B" is the current node
    stage.main.commands.clear();

    POINT from = qvctl::ScreenPoint(tree.GetSafeHwnd(), qvctl::CentreOf(tree, seeded.a1).x, qvctl::CentreOf(tree, seeded.a1).y);
    qvctl::MouseMoveTo(from);
    qvtest::Pump(600);  // no double click with an earlier press
    // A move of 30 by 20 pixels is well past the few pixels Windows by default still takes for a
    // click.
    PressAndMove(from, POINT{from.x + 30, from.y + 20});
    qvtest::Pump(50);
    qvctl::MouseMoveTo(qvctl::ScreenPoint(local.GetSafeHwnd(), 100, 100), 8);
    qvtest::Pump(50);
    // Releases the button that PressAndMove pressed, which makes the drop.
    qvctl::MouseUp();
    // Waits up to 3 seconds for the download and then goes on either way; the REQUIRE below
    // decides.
    qvtest::PumpUntil([&] { return stage.main.Count(MM_DOWNLOAD) == 1; }, 3000);
    REQUIRE(stage.main.Count(MM_BACKUP) == 1);
    CHECK(N(stage.main.Last(MM_BACKUP)->record->GetString("name")) == "A1");
    CHECK(stage.focused == 209);

    stage.main.commands.clear();
    // A menu that another program's window closed before the pick is opened again.
    for (int attempt = 0; attempt < 3 && stage.main.Count(MM_BACKUP) == 0; ++attempt) {
        RightClickAndPick(stage, seeded.b, ID_CONTROLMENU_DOWNLOAD);
        qvtest::PumpUntil([&] { return stage.main.Count(MM_BACKUP) > 0; }, 1500);
    }
    REQUIRE(stage.main.Count(MM_BACKUP) == 1);
    // The node of the finished drag must not linger: the menu's download names "B", not "A1".
    CHECK(N(stage.main.Last(MM_BACKUP)->record->GetString("name")) == "B");
}
