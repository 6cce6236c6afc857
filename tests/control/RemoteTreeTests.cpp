// The remote folder tree on the screen, with the explorer view played by the stage: its roots,
// the listing requests of selections and expansions, the nodes that replies make, and where they go.
#include "tests/control/RemoteFixtures.h"
#include "control/main/LoginInfo.h"
#include "common/QuarvText.h"
#include "ui/SystemImageList.h"
#include <algorithm>

using qvctl::MakeRecord;
using qvctl::RemoteStage;

namespace {

using qvctl::N;

// A folder item of a listing reply.
qvctl::RecordPtr ListedFolder(const wchar_t* alias, const wchar_t* path, qvctl::Keys more = {}, const wchar_t* option = L"all") {
    // name and alias carry the same text here, so a test that must tell them apart has to build
    // its own record. The type L"D" is what makes the item a folder. Address, sid, num and the
    // like come in through more.
    return MakeRecord("file", "list", {{"option", option}, {"status", L"list"}, {"type", L"D"}, {"name", alias},
                                       {"alias", alias}, {"path", path}, {"date", L"2024-05-01 10:00:00"}}, more);
}

// An item shares its listing's option with the closing record, so a folder-only listing has to be
// built and ended with L"folder" in both calls.
qvctl::RecordPtr ListEnd(const wchar_t* path, const wchar_t* option = L"all") { return qvctl::ListingEnd(path, option); }

}

// The table is walked in sibling order, so it fixes the order of the roots as well as their
// values: personal, administration, department, shared.
TEST_CASE("The remote tree's roots: texts, icons, kinds, rights, paths and bold, relabelled with the language") {
    RemoteStage stage;
    // The department name has to be in the login data before ResetRoots, because the text of the
    // department root is made from it: "Department (영업팀)".
    g_LoginInfo.SetString("deptname", L"영업팀");
    stage.tree.ResetRoots();
    CRemoteTree& tree = stage.tree;
    // kind is the area bit used for look-ups, while flags is the whole Flags value written as a
    // number. A change of the constants behind it therefore shows up here. The four values share
    // 0x10000000 and differ in one further bit each.
    struct Root {
        DWORD kind;
        const char* text;
        int icon;
        DWORD flags, rights;
        const wchar_t* path;
    } roots[] = {
        {FIF_AREA_PERSONAL, "My Folder", 2010, 0x11000000, 255, L"/"},
        {FIF_AREA_ADMIN, "Administration", 2020, 0x10100000, 0, L""},
        {FIF_AREA_GROUP, "Department (영업팀)", 2030, 0x12000000, 0, L""},
        {FIF_AREA_USER, "Shared with Me", 2040, 0x14000000, 0, L""},
    };
    HTREEITEM node = tree.GetRootItem();
    for (const Root& root : roots) {
        INFO(std::string(root.text));
        REQUIRE(node);
        // The look-up by area has to return the very node that the sibling walk reached, not just
        // one with the same text.
        CHECK(node == tree.GetRootOfKind(root.kind));
        CHECK(N(tree.GetItemText(node)) == root.text);
        FILEITEMDATA* item = tree.GetNodeRecord(node);
        REQUIRE(item);
        CHECK(item->Flags == root.flags);
        CHECK(item->Rights == root.rights);
        CHECK(N(CString(item->Path)) == N(CString(root.path)));
        // Parent holds no handle. It is -1 on a root whose content has not been listed, and a
        // finished listing puts the number of child folders there, as the 3 in the reply test
        // below shows.
        CHECK(item->Parent == -1);
        // For a root, Index is its own handle cut down to an int; for a node below, it is the
        // parent's handle. The comparison has to cut the handle in the same way, since a handle is
        // wider than an int in a 64-bit build.
        CHECK(item->Index == static_cast<int>(reinterpret_cast<INT_PTR>(node)));
        CHECK((tree.GetItemState(node, TVIS_BOLD) & TVIS_BOLD) != 0);
        // A root reports children before any reply has come, so it can be expanded and its folders
        // asked for.
        CHECK(tree.ItemHasChildren(node));
        int image = -1, selected = -1;
        tree.GetItemImage(node, image, selected);
        // The table holds skin icon numbers, which GetSkinIconIndex turns into positions in the
        // image list. The selected picture equals the normal one, unlike the folder nodes made
        // from replies, which have a closed and an open icon.
        CHECK(image == GetSkinIconIndex(root.icon));
        CHECK(selected == image);
        CHECK(tree.GetKind(node) == root.kind);
        node = tree.GetNextSiblingItem(node);
    }
    // The walk must end right after the fourth root, so an additional root fails here.
    CHECK(node == nullptr);
    CHECK(tree.GetRootOfKind(FIF_AREA_PC) == nullptr);
    // Nothing has been selected by the test: ResetRoots itself leaves the personal root as the
    // current node.
    CHECK(tree.GetCurrentNode() == tree.GetRootOfKind(FIF_AREA_PERSONAL));
    // A null node is answered as the personal root would be, with its area and the path "/", so
    // callers may pass the result of a failed look-up to these two.
    CHECK(tree.GetKind(nullptr) == FIF_AREA_PERSONAL);
    CHECK(N(tree.GetNodePath(nullptr)) == "/");

    qvctl::Language korean(L"Korean");
    // The nodes are relabelled in place by this message; ResetRoots is not called again. The
    // department name in parentheses is kept while the word before it changes.
    tree.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    CHECK(N(tree.GetItemText(tree.GetRootOfKind(FIF_AREA_PERSONAL))) == "내 폴더");
    CHECK(N(tree.GetItemText(tree.GetRootOfKind(FIF_AREA_GROUP))) == "부서 (영업팀)");
    CHECK(N(tree.GetItemText(tree.GetRootOfKind(FIF_AREA_USER))) == "공유받은 폴더");
}

TEST_CASE("Selecting a node asks for its whole content and expanding another for its folders, by the node's area") {
    RemoteStage stage;
    stage.Login(L"kim");
    // Login leaves a listing of the personal root pending. It has to be closed first, or the
    // replies below would be taken as answers to it and their nodes would land under the wrong
    // root.
    stage.Reply(ListEnd(L"/"));  // the login's listing of the personal root
    CRemoteTree& tree = stage.tree;
    // Nodes of each kind under the roots, as the server's replies make them.
    tree.SelectItem(tree.GetRootOfKind(FIF_AREA_GROUP));
    // num 0 marks the top folder of a department. The table below expects a request for such a
    // node to carry its sid and spath but an empty alias.
    stage.Reply(ListedFolder(L"영업팀", L"/", {{"address", L"group"}, {"num", L"0"}, {"sid", L"0101"}, {"spath", L"group"}, {"range", L"G"}}));
    stage.Reply(ListEnd(L""));
    tree.SelectItem(tree.GetRootOfKind(FIF_AREA_USER));
    // An owner of shares also has num 0, but an empty path. Selecting that node lists the shares,
    // and the next replies go under it.
    stage.Reply(ListedFolder(L"Lee Jiyoung", L"", {{"address", L"user"}, {"num", L"0"}, {"sid", L"lee"}, {"spath", L"user"}}));
    stage.Reply(ListEnd(L""));
    HTREEITEM owner = stage.Node(tree.GetRootOfKind(FIF_AREA_USER), L"Lee Jiyoung");
    REQUIRE(owner);
    tree.SelectItem(owner);
    // num 2 makes this a share proper. Its request then names the alias and the spath "2", where
    // the two nodes with num 0 send an empty alias.
    stage.Reply(ListedFolder(L"디자인 시안", L"/", {{"address", L"user"}, {"num", L"2"}, {"sid", L"lee"}, {"spath", L"2"}}));
    stage.Reply(ListEnd(L""));
    HTREEITEM share = stage.Node(owner, L"디자인 시안");
    HTREEITEM team = stage.Node(tree.GetRootOfKind(FIF_AREA_GROUP), L"영업팀");
    // The table below stores these handles, so both nodes must exist before it is built.
    REQUIRE(share);
    REQUIRE(team);

    using Keys = std::vector<std::pair<const char*, const wchar_t*>>;
    // An expected L"" and an expected nullptr differ: the first wants the key in the request with
    // an empty value, the second wants no such key. The personal root, for instance, must send
    // neither address nor sid.
    struct Case {
        const char* what;
        HTREEITEM node;
        Keys keys;  // nullptr: the key is absent
    } cases[] = {
        {"personal root", tree.GetRootOfKind(FIF_AREA_PERSONAL),
         {{"option", L"all"}, {"path", L"/"}, {"address", nullptr}, {"sid", nullptr}, {"id", L"kim"}}},
        {"group root", tree.GetRootOfKind(FIF_AREA_GROUP),
         {{"option", L"all"}, {"path", L""}, {"address", L"group"}, {"sid", L""}, {"alias", L""}, {"spath", L""}, {"id", L"kim"}}},
        {"administrator root", tree.GetRootOfKind(FIF_AREA_ADMIN),
         {{"path", L""}, {"address", L"admin"}, {"sid", L""}, {"alias", L""}, {"spath", L""}}},
        {"department top", team,
         {{"path", L"/"}, {"address", L"group"}, {"sid", L"0101"}, {"alias", L""}, {"spath", L"group"}}},
        {"owner of shares", owner,
         {{"path", L""}, {"address", L"user"}, {"sid", L"lee"}, {"alias", L""}, {"spath", L"user"}}},
        {"a share", share,
         {{"option", L"all"}, {"path", L"/"}, {"address", L"user"}, {"sid", L"lee"}, {"alias", L"디자인 시안"}, {"spath", L"2"}}},
    };
    // The selections made during the set-up get time to send their requests, so that none of them
    // is counted for the first case.
    qvtest::Pump(20);
    // The order matters. Each case selects a node other than the current one, starting from the
    // owner selected above, so each selection is a real change. The last case leaves the share
    // selected, which the first subcase relies on.
    for (const Case& c : cases) {
        INFO(std::string(c.what));
        // The number of requests so far serves as the start index for Sent, which then returns
        // just what this case caused.
        size_t before = stage.Sent().size();
        tree.SelectItem(c.node);
        qvtest::Pump(20);
        // A node under a closed one opens its way first: that is an expansion's folder listing.
        auto sent = stage.Sent(before);
        sent.erase(std::remove_if(sent.begin(), sent.end(), [](const CQuarvParse* r) { return r->Check("option", L"folder") != FALSE; }),
                   sent.end());
        // Once the folder listings are taken out, one selection must leave exactly one request: a
        // second would fill the list twice, and none would leave it empty.
        REQUIRE(sent.size() == 1);
        CHECK(sent[0]->IsCommand("file"));
        CHECK(sent[0]->IsSubCommand("list"));
        for (const auto& key : c.keys) {
            INFO(std::string(key.first));
            // The default "(none)" keeps a missing key from passing as an empty one: for the group
            // root, sid is expected as "", so a request without sid gives "(none)" and fails.
            if (!key.second) CHECK_FALSE(sent[0]->IsKey(key.first));
            else CHECK(N(sent[0]->GetString(key.first, L"(none)")) == N(CString(key.second)));
        }
        CHECK(tree.GetCurrentNode() == c.node);
        // The view emptied the list and gave it the node's record.
        CHECK(stage.list.GetItemCount() == 0);
        // The list's parent item takes the node's flags with FIF_CURRENT_FOLDER added, so a
        // comparison with the node's flags alone would fail.
        CHECK(stage.list.GetParentItem()->Flags == (tree.GetNodeRecord(c.node)->Flags | FIF_CURRENT_FOLDER));
    }

    // doctest runs the test case again from its top for each SUBCASE, so every one starts with a
    // fresh stage and with the share as current node. The share's whole content was asked for when
    // it was selected, so opening it needs no second request.
    SUBCASE("expanding the selected node asks nothing") {
        size_t before = stage.Sent().size();
        tree.Expand(share, TVE_EXPAND);
        qvtest::Pump(20);
        CHECK(stage.Sent(before).empty());
    }
    SUBCASE("expanding another node asks for its folders and makes it current") {
        // The selection moves away from the department first, because expanding the node that is
        // already current asks for nothing.
        tree.SelectItem(tree.GetRootOfKind(FIF_AREA_PERSONAL));
        qvtest::Pump(20);
        size_t before = stage.Sent().size();
        size_t rows = stage.list.GetItemCount();
        // The department has no listed folders yet, but the expansion succeeds because a
        // placeholder child stands under it until it opens.
        CHECK(tree.Expand(team, TVE_EXPAND));
        qvtest::Pump(20);
        auto sent = stage.Sent(before);
        REQUIRE(sent.size() == 1);
        // An expansion asks with the option "folder", where a selection asks with "all". The other
        // keys still come from the node, here the department's sid.
        CHECK(N(sent[0]->GetString("option")) == "folder");
        CHECK(N(sent[0]->GetString("sid")) == "0101");
        CHECK(tree.GetCurrentNode() == team);
        CHECK(static_cast<size_t>(stage.list.GetItemCount()) == rows);  // the list stays as it was
        CHECK(stage.Children(team).empty());  // the placeholder went once the node opened
    }
    SUBCASE("without a connection nothing is asked") {
        // The status is cleared before the selection and the expansion, so both ways of asking are
        // tried without a connection.
        stage.socket.SetStatus(0);
        size_t before = stage.Sent().size();
        tree.SelectItem(team);
        tree.Expand(tree.GetRootOfKind(FIF_AREA_ADMIN), TVE_EXPAND);
        qvtest::Pump(20);
        CHECK(stage.Sent(before).empty());
    }
}

// The replies answer the listing that Login asked for, so the nodes are expected under the
// personal root without any selection by the test.
TEST_CASE("Reply items make nodes of their area and kind under the node whose listing they answer") {
    RemoteStage stage;
    stage.Login(L"kim");
    CRemoteTree& tree = stage.tree;
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    stage.Reply(ListedFolder(L"문서", L"/문서", {{"author", L"1"}}));
    // A file in the same listing gets no tree node: it is missing from the children checked below
    // and is not counted in the total of 3.
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"F"}, {"alias", L"readme.txt"}, {"path", L"/"}}));
    stage.Reply(ListedFolder(L"공유 폴더", L"/공유 폴더", {{"info", L""}}));
    // A shared folder: its nested record says so.
    qvctl::RecordPtr info = MakeRecord("file", "none", {{"spath", L"true"}, {"countD", L"1"}});
    qvctl::RecordPtr shared = ListedFolder(L"사진", L"/사진");
    shared->SetInfo(info.get());
    shared->Build();
    stage.Reply(shared);
    stage.Reply(ListEnd(L"/"));
    // The children stand in the order of their names, not of arrival: 문서 came first but stands
    // second.
    CHECK(stage.Children(personal) == std::vector<std::wstring>{L"공유 폴더", L"문서", L"사진"});
    HTREEITEM docs = stage.Node(personal, L"문서"), photos = stage.Node(personal, L"사진");
    FILEITEMDATA* item = tree.GetNodeRecord(docs);
    CHECK(item->Flags == (FIF_AREA_PERSONAL | FIF_SERVER_FOLDER));
    // In the personal area the rights are 0xFFFF although the reply said author 1. In the other
    // areas the author value is taken as it is, as the table in the subcase below shows.
    CHECK(item->Rights == 0xFFFF);
    CHECK(item->Index == static_cast<int>(reinterpret_cast<INT_PTR>(personal)));
    CHECK(N(CString(item->Path)) == "/문서");
    // The reply had no sid, so ID stays empty. Name stays empty too although the reply carried
    // one; the tree shows the folder by its item text.
    CHECK(item->ID[0] == 0);
    CHECK(item->Name[0] == 0);
    CHECK(N(CString(item->Date)) == "2024-05-01 10:00:00");
    CHECK(tree.GetNodeRecord(photos)->Flags == (FIF_AREA_PERSONAL | FIF_SERVER_FOLDER | FIF_SHARED));
    // Overlay 1 is the share mark. It has to follow FIF_SHARED, so the plain folder next to it
    // must have no overlay at all.
    CHECK((tree.GetItemState(photos, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) == INDEXTOOVERLAYMASK(1));
    CHECK((tree.GetItemState(docs, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) == 0);
    int image = -1, selected = -1;
    tree.GetItemImage(docs, image, selected);
    CHECK(image == CSystemImageList::Global.GetFolderIcon(FALSE));
    CHECK(selected == CSystemImageList::Global.GetFolderIcon(TRUE));
    // The listing ended: the child count, and the child button only where there are children.
    CHECK(tree.GetNodeRecord(personal)->Parent == 3);

    SUBCASE("an item whose alias names a child in another case updates that child") {
        tree.PrepareListing(personal, TRUE);  // listed again, as the view's refresh does
        stage.Reply(ListedFolder(L"문서", L"/문서"));
        // SHARED and shared differ only in case and so name one child. The second item changes the
        // text and path of the node that the first one made, which leaves two children for three
        // items, with the later spelling.
        stage.Reply(ListedFolder(L"SHARED", L"/SHARED"));
        stage.Reply(ListedFolder(L"shared", L"/shared", {{"author", L"16"}}));
        stage.Reply(ListEnd(L"/"));
        CHECK(stage.Children(personal) == std::vector<std::wstring>{L"shared", L"문서"});
        CHECK(N(CString(tree.GetNodeRecord(stage.Node(personal, L"shared"))->Path)) == "/shared");
        // The listing no longer names the other folders: they went.
        CHECK(tree.GetNodeRecord(personal)->Parent == 2);
    }
    SUBCASE("kinds and rights outside the personal area") {
        HTREEITEM users = tree.GetRootOfKind(FIF_AREA_USER);
        // The personal listing is already closed, so the one pending listing is that of this root,
        // and all items below go under it whatever address they carry.
        tree.SelectItem(users);
        stage.Reply(ListedFolder(L"lee", L"", {{"address", L"user"}, {"num", L"0"}, {"sid", L"lee"}, {"author", L"1"}}));
        stage.Reply(ListedFolder(L"share", L"/", {{"address", L"user"}, {"num", L"7"}, {"sid", L"lee"}, {"spath", L"7"}, {"author", L"5"}}));
        stage.Reply(ListedFolder(L"dept", L"/x", {{"address", L"group"}, {"num", L"3"}, {"sid", L"0101"}}));
        stage.Reply(ListedFolder(L"nonum", L"/y", {{"address", L"admin"}, {"sid", L"demo"}, {"author", L"4"}}));
        stage.Reply(ListedFolder(L"pc", L"/z", {{"address", L"pc"}, {"sid", L"me"}}));
        stage.Reply(MakeRecord("file", "list", {{"type", L"S"}, {"alias", L"bare share"}, {"pw", L"#ABCD"}, {"sid", L"choi"}, {"address", L"user"}, {"num", L"9"}}));
        stage.Reply(ListEnd(L""));
        // The area comes from each item's address, not from the root it stands under. With num 0
        // the node gets FIF_NUM_ZERO, with 7 FIF_NUM_SET, and without num FIF_NO_NUM. The pc item
        // is the exception: it gets no num flag and its sid is not kept. A missing author gives
        // rights 0.
        struct Expect {
            const wchar_t* text;
            DWORD flags, rights;
            const char* id;
            int icon;  // 0: the folder icons
        } expected[] = {
            {L"lee", FIF_AREA_USER | FIF_NUM_ZERO | FIF_SERVER_FOLDER, 1, "lee", 2060},
            {L"share", FIF_AREA_USER | FIF_NUM_SET | FIF_SERVER_FOLDER, 5, "lee", 2080},
            {L"dept", FIF_AREA_GROUP | FIF_NUM_SET | FIF_SERVER_FOLDER, 0, "0101", 2070},
            {L"nonum", FIF_AREA_ADMIN | FIF_NO_NUM | FIF_SERVER_FOLDER, 4, "demo", 0},
            {L"pc", FIF_AREA_PC | FIF_SERVER_FOLDER, 0, "", 0},
            {L"bare share", FIF_AREA_USER | FIF_NUM_SET | FIF_SERVER_FOLDER, 0, "choi", 2080},
        };
        for (const Expect& e : expected) {
            INFO(N(std::wstring(e.text)));
            HTREEITEM node = stage.Node(users, e.text);
            REQUIRE(node);
            FILEITEMDATA* record = tree.GetNodeRecord(node);
            CHECK(record->Flags == e.flags);
            CHECK(record->Rights == e.rights);
            CHECK(N(CString(record->ID)) == e.id);
            int i = -1, s = -1;
            tree.GetItemImage(node, i, s);
            // Icon 0 in the table stands for the system's closed folder picture; the other numbers
            // are skin icons. The expected icons follow area and num: 2060 for an owner, 2080 for
            // a share, 2070 for a numbered department folder.
            CHECK(i == (e.icon ? GetSkinIconIndex(e.icon) : CSystemImageList::Global.GetFolderIcon(FALSE)));
        }
        // A share with a password and no information gets a locked share record of its own.
        CQuarvParse* nested = NestedOf(tree.GetNodeRecord(stage.Node(users, L"bare share")));
        REQUIRE(nested);
        CHECK(nested->IsCommand("share"));
        CHECK(nested->IsSubCommand("none"));
        CHECK(N(nested->GetString("status")) == "no");
        CHECK(N(nested->GetString("pw")) == "#ABCD");
    }
    SUBCASE("files, closing records and refusals make no node") {
        // Three reasons for no node are tried one by one: a file, a closing record even though its
        // type says folder, and a type that is neither.
        CHECK(tree.AddNode(MakeRecord("file", "list", {{"type", L"F"}, {"alias", L"a.txt"}}).get()) == nullptr);
        CHECK(tree.AddNode(MakeRecord("file", "list", {{"type", L"D"}, {"status", L"end"}}).get()) == nullptr);
        CHECK(tree.AddNode(MakeRecord("file", "list", {{"type", L"X"}, {"alias", L"x"}}).get()) == nullptr);
    }
}

TEST_CASE("Listing items go under the node whose listing they answer, and the list shows only the last selection's") {
    RemoteStage stage;
    stage.Login(L"kim");
    CRemoteTree& tree = stage.tree;
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    stage.Reply(ListedFolder(L"A", L"/A"));
    stage.Reply(ListedFolder(L"B", L"/B"));
    stage.Reply(ListedFolder(L"C", L"/C"));
    stage.Reply(ListEnd(L"/"));
    HTREEITEM a = stage.Node(personal, L"A"), b = stage.Node(personal, L"B"), c = stage.Node(personal, L"C");
    // A selected, C expanded, B selected, before any reply came back.
    tree.SelectItem(a);
    // Expanding C makes it current and sends a folder listing between the two whole ones. The
    // pending order is therefore A, C, B, and the replies below keep to it.
    tree.Expand(c, TVE_EXPAND);
    tree.SelectItem(b);
    qvtest::Pump(20);
    CHECK(tree.GetCurrentNode() == b);
    auto file = [](const wchar_t* alias, const wchar_t* path) {
        return MakeRecord("file", "list", {{"option", L"all"}, {"type", L"F"}, {"name", alias}, {"alias", alias}, {"path", path}});
    };
    // B is current by now, but this item must go under A, whose listing is the first one pending.
    // Placing replies under the current node would put it under B.
    stage.Reply(ListedFolder(L"in A", L"/A/in A"));
    stage.Reply(file(L"a.txt", L"/A"));
    stage.Reply(ListEnd(L"/A"));
    stage.Reply(ListedFolder(L"in C", L"/C/in C", {}, L"folder"));
    stage.Reply(ListEnd(L"/C", L"folder"));
    stage.Reply(ListedFolder(L"in B", L"/B/in B"));
    stage.Reply(file(L"b.txt", L"/B"));
    stage.Reply(ListEnd(L"/B"));
    CHECK(stage.Children(a) == std::vector<std::wstring>{L"in A"});
    CHECK(stage.Children(b) == std::vector<std::wstring>{L"in B"});
    CHECK(stage.Children(c) == std::vector<std::wstring>{L"in C"});
    // A's file must not appear although its reply came after the list had been emptied for B. Of
    // B's own reply both the folder and the file become rows.
    CHECK(stage.Rows() == std::vector<std::wstring>{L"in B", L"b.txt"});
    CHECK(N(CString(stage.list.GetParentItem()->Path)) == "/B");

    SUBCASE("a listing whose node went leaves no items anywhere") {
        // Selecting A and then B changes the selection twice, so both are listed again and A's
        // reply is expected first.
        tree.SelectItem(a);
        tree.SelectItem(b);
        qvtest::Pump(10);
        // The pending listing has to outlast its node. If it went with A, the reply for A would be
        // taken as B's and "again A" would turn up under B and in the list.
        tree.DeleteItem(a);  // a node goes while its listing is pending
        stage.Reply(ListedFolder(L"again A", L"/A/again A"));
        stage.Reply(ListEnd(L"/A"));
        stage.Reply(ListedFolder(L"again B", L"/B/again B"));
        stage.Reply(ListEnd(L"/B"));
        CHECK(stage.Children(personal) == std::vector<std::wstring>{L"B", L"C"});
        // "in B" is gone: a finished listing removes the children that it did not name.
        CHECK(stage.Children(b) == std::vector<std::wstring>{L"again B"});
        CHECK(stage.Rows() == std::vector<std::wstring>{L"again B"});
    }
    SUBCASE("a refused listing ends it") {
        tree.SelectItem(a);
        tree.SelectItem(b);
        qvtest::Pump(10);
        // The refusal carries no path and no closing record follows it, so it has to end A's
        // listing by itself. Otherwise the next item would be put under A instead of B.
        stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"error"}, {"num", L"1204"}}));
        stage.Reply(ListedFolder(L"only B", L"/B/only B"));
        stage.Reply(ListEnd(L"/B"));
        CHECK(stage.Children(b) == std::vector<std::wstring>{L"only B"});
        // A refused listing leaves the children from the earlier one in place; they are not
        // cleared as after a listing that ended without naming them.
        CHECK(stage.Children(a) == std::vector<std::wstring>{L"in A"});
    }
}
