// The remote file list on the screen, with the explorer view played by the stage: columns and
// modes, the rows of each kind, order, opening, the commands, mail attachments and the builder.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/explorer/ControlMenuRes.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/pages/PropertyDialog.h"
#include "control/pages/SendMailDialog.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"
#include "common/TextUtil.h"
#include <algorithm>

using qvctl::MakeRecord;
using qvctl::RemoteStage;

namespace {

using qvctl::N;

// Makes a "file"/"list" record for an entry of /docs with alias equal to name and a size of 2048.
// Keys given in more take the place of these defaults, as {"alias", L"Report"} does, or add fields
// such as "num" and "sid".
qvctl::RecordPtr Row(const wchar_t* type, const wchar_t* name, qvctl::Keys more = {}) {
    return MakeRecord("file", "list", {{"option", L"all"}, {"type", type}, {"name", name}, {"alias", name}, {"path", L"/docs"},
                                       {"size", L"2048"}, {"date", L"2024-05-01 10:00:00"}}, more);
}

// The list on a folder of the personal area ("/docs") or of another user's share.
FILEITEMDATA FolderRecord(bool personal) {
    FILEITEMDATA folder;
    folder.Flags = personal ? (FIF_AREA_PERSONAL | FIF_SERVER_FOLDER) : (FIF_AREA_USER | FIF_NUM_SET | FIF_SERVER_FOLDER);
    // 0x15 is 0x10, 4 and 1. It lacks 8, which the new-folder test adds to get 0x1D, the value
    // with which making a folder is allowed.
    folder.Rights = personal ? 0xFFFF : 0x15;
    FILEITEMDATA::SetText(folder.Path, L"/docs");
    FILEITEMDATA::SetText(folder.ID, personal ? L"" : L"lee");
    FILEITEMDATA::SetText(folder.SP, personal ? L"" : L"2");
    return folder;
}

// The stage logged in as kim with the list on one of the folders above.
struct ListOn {
    RemoteStage stage;
    FILEITEMDATA folder;
    explicit ListOn(bool personal) : folder(FolderRecord(personal)) {
        // The login comes first, because a file row whose record has an empty "sid" takes the
        // logged-in user as its owner.
        stage.Login(L"kim");
        stage.list.SetParentItem(&folder);
    }
};

// Leaves exactly the given rows selected. Row -1 makes the list view apply the state to all its
// rows, which clears the old selection first; an empty list therefore selects nothing.
void Select(CRemoteFile& list, std::initializer_list<int> rows) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// Every file and folder below a folder, recursively.
int CountEntries(const std::wstring& folder) {
    int count = 0;
    WIN32_FIND_DATAW found{};
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that does not exist counts as empty. There is no find handle to close in that case.
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        std::wstring name = found.cFileName;
        // "." names the folder itself and ".." its parent, so following either of them would make
        // the recursion run without end.
        if (name == L"." || name == L"..") continue;
        ++count;
        // A folder counts once for itself and then for its content: a folder with one file and one
        // subfolder holding two files gives 2 + 2 = 4.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) count += CountEntries(folder + L"\\" + name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return count;
}

// Reads the icon index the row really holds in the list view. The tests compare it with the index
// they get from the skin or from the entry's name.
int ImageOf(CRemoteFile& list, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
}

}

TEST_CASE("The remote list's columns in folder and search mode, and the rows of each kind") {
    RemoteStage stage;
    stage.Login(L"kim");
    CRemoteFile& list = stage.list;
    CHECK(list.GetMode() == CRemoteFile::MODE_FOLDER);
    const char* folderTitles[] = {"Name", "Size", "Type", "Date"};
    const int widths[] = {150, 90, 140, 120};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        LVCOLUMNW column{};
        // For LVCF_TEXT the list view writes the title into the caller's buffer, so pszText and
        // cchTextMax must be set before the call.
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = text;
        column.cchTextMax = 64;
        REQUIRE(list.GetColumn(i, &column));
        CHECK(N(text) == folderTitles[i]);
        CHECK(column.cx == widths[i]);
        // The format word can hold other bits too, and the mask leaves the alignment alone. Only
        // column 1, the size, is aligned to the right.
        CHECK((column.fmt & LVCFMT_JUSTIFYMASK) == (i == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT));
    }

    // The same records are added under both kinds of folder, since a row takes its area, its
    // rights and its SP from the folder that the list shows.
    for (bool personal : {true, false}) {
        INFO(std::string(personal ? "personal folder" : "another user's share"));
        FILEITEMDATA folder = FolderRecord(personal);
        list.DeleteAllItems();
        list.SetParentItem(&folder);
        // The list marks its own parent record with FIF_CURRENT_FOLDER. That is how the folder
        // shown can be told from a folder row in the results of the drop query.
        CHECK(list.GetParentItem()->Flags == (folder.Flags | FIF_CURRENT_FOLDER));
        qvctl::RecordPtr info = MakeRecord("file", "none", {{"spath", L"true"}});
        qvctl::RecordPtr shared = Row(L"D", L"shared");
        // This nested information with spath=true is what sets the row apart from an ordinary
        // folder: FIF_SHARED in its flags and an overlay on its icon.
        shared->SetInfo(info.get());
        list.AddRow(Row(L"F", L"report.txt", {{"sid", L""}}).get());
        list.AddRow(Row(L"D", L"sub", {{"sid", L"lee"}}).get());
        list.AddRow(shared.get());
        // For entries of type U, and for folders with a range, num picks the kind: 0 makes a user
        // entry with FIF_NUM_ZERO, another number a shared folder with FIF_NUM_SET. The author
        // field becomes the rights, so author 5 gives 5, and an entry without it gets 0.
        list.AddRow(Row(L"U", L"lee", {{"num", L"0"}, {"author", L"1"}, {"sid", L"lee"}}).get());
        list.AddRow(Row(L"U", L"pictures", {{"num", L"5"}, {"author", L"5"}}).get());
        list.AddRow(Row(L"D", L"team", {{"range", L"G"}, {"num", L"0"}}).get());
        list.AddRow(Row(L"D", L"admin", {{"range", L"A"}, {"num", L"3"}}).get());
        list.AddRow(Row(L"X", L"odd").get());
        list.AddRow(MakeRecord("user", "list", {{"type", L"F"}, {"name", L"user"}}).get());
        list.AddRow(MakeRecord("file", "list", {{"status", L"end"}, {"type", L"F"}, {"name", L"end"}}).get());
        list.AddRow(MakeRecord("file", "list", {{"status", L"error"}, {"num", L"1204"}, {"type", L"F"}}).get());
        // Eleven records went in and seven rows come out. The unknown type X, the record of
        // another command and the two records with status "end" and "error" add nothing, although
        // three of them carry type F.
        REQUIRE(stage.Rows() == std::vector<std::wstring>{L"report.txt", L"sub", L"shared", L"lee", L"pictures", L"team", L"admin"});
        // Files and folders in another user's share also carry FIF_NO_NUM, those of the personal
        // area do not. The cast gives both branches of the conditional the same type.
        const DWORD area = folder.Flags & FIF_AREA_MASK, outside = personal ? 0 : DWORD(FIF_NO_NUM);
        // A file or folder row of a share takes the rights of the folder, here 0x15. In the
        // personal area it gets 255, although the folder's own record says 0xFFFF.
        const DWORD rights = personal ? 255 : folder.Rights;
        // The size and type texts are worked out with the same helper functions that other code
        // can call, so the expectations hold whatever type names the machine's shell gives.
        struct Expect {
            const char* text;
            std::string size;
            std::string type;
            const char* date;
            DWORD flags, rights;
            const char* id;
            int image;  // the skin icon; 0: the shell's icon of the name
        } expected[] = {
            {"report.txt", N(GetSizeText(2048, SIZE_AUTO)), N(GetServerItemType(L"report.txt", FALSE)), "2024-05-01 10:00:00",
             area | FIF_SERVER_FILE | outside, rights, "kim", 0},
            {"sub", "", N(GetServerItemType(L"sub", TRUE)), "2024-05-01 10:00:00", area | FIF_SERVER_FOLDER | outside, rights, "lee", 0},
            {"shared", "", N(GetServerItemType(L"shared", TRUE)), "2024-05-01 10:00:00",
             area | FIF_SERVER_FOLDER | outside | FIF_SHARED, rights, "", 0},
            {"lee", "", "User", "", area | FIF_NUM_ZERO, 1, "lee", 2060},
            {"pictures", "", "Shared folder", "", area | FIF_NUM_SET, 5, "", 2080},
            {"team", "", "User", "", area | FIF_NUM_ZERO, 0, "", 2060},
            {"admin", "", "Shared folder", "", area | FIF_NUM_SET, 0, "", 2070},
        };
        for (int row = 0; row < 7; ++row) {
            const Expect& e = expected[row];
            INFO(e.text);
            CHECK(N(list.GetItemText(row, 1)) == e.size);
            CHECK(N(list.GetItemText(row, 2)) == e.type);
            CHECK(N(list.GetItemText(row, 3)) == e.date);
            FILEITEMDATA* item = list.GetRowRecord(row);
            REQUIRE(item);
            CHECK(item->Flags == e.flags);
            CHECK(item->Rights == e.rights);
            CHECK(N(item->ID) == e.id);
            CHECK(N(item->Name) == e.text);
            CHECK(N(item->Path) == "/docs");
            CHECK(N(item->SP) == N(folder.SP));
            CHECK(item->Index == row);
            // A nonzero image is a skin icon and is looked up by its number. With 0 the icon has
            // to be the one for the entry's alias, and the second argument says whether it is a
            // folder.
            CHECK(ImageOf(list, row) == (e.image ? GetSkinIconIndex(e.image) : GetServerItemIcon(item->Alias, (e.flags & FIF_SERVER_FOLDER) != 0)));
        }
        CHECK(list.GetRowRecord(0)->Size == 2048);
        // Row() puts 2048 into every record, yet a folder row keeps 0 and shows an empty size
        // text.
        CHECK(list.GetRowRecord(1)->Size == 0);
        // The list view keeps the overlay's number in bits 8 to 11 of the state, so overlay 1
        // reads as 0x100 after masking.
        CHECK((list.GetItemState(2, LVIS_OVERLAYMASK) & LVIS_OVERLAYMASK) == INDEXTOOVERLAYMASK(1));
        CHECK(NestedOf(list.GetRowRecord(2)) != nullptr);   // a folder row keeps its information
        CHECK(NestedOf(list.GetRowRecord(0)) == nullptr);
    }

    // Search mode: other titles, no rows; the rows of a search.
    list.SetMode(CRemoteFile::MODE_SEARCH);
    // Changing the mode empties the list, because the columns, and the way a row is filled, differ
    // between the two.
    CHECK(list.GetItemCount() == 0);
    const char* searchTitles[] = {"Name", "Size", "Folder", "Kind"};
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 64;
        list.GetColumn(i, &column);
        CHECK(N(text) == searchTitles[i]);
    }
    list.AddRow(MakeRecord("file", "search", {{"type", L"F"}, {"name", L"a.txt"}, {"alias", L"a.txt"}, {"path", L"/x/y"},
                                              {"size", L"10"}, {"sid", L""}, {"range", L"U"}}).get());
    REQUIRE(list.GetItemCount() == 1);
    CHECK(N(list.GetItemText(0, 2)) == "/x/y");
    CHECK(N(list.GetItemText(0, 3)) == "U");
    // A search row takes nothing from the folder shown before, which was lee's share with SP 2.
    // Its empty "sid" makes kim the owner, the path is the record's own and SP stays empty.
    FILEITEMDATA* found = list.GetRowRecord(0);
    CHECK(found->Flags == 0x900);
    CHECK(found->Rights == 0x1000004);
    CHECK(N(found->ID) == "kim");
    CHECK(N(found->Path) == "/x/y");
    CHECK(found->SP[0] == 0);
    list.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    list.ToggleView();  // only in folder mode
    // The mask leaves only the bits for the kind of view. The call just made had no effect in
    // search mode, whereas in folder mode below it switches to icons and back.
    CHECK((list.GetStyle() & LVS_TYPEMASK) == LVS_REPORT);
    list.SetMode(CRemoteFile::MODE_FOLDER);
    list.ToggleView();
    CHECK((list.GetStyle() & LVS_TYPEMASK) == LVS_ICON);
    list.ToggleView();
    CHECK((list.GetStyle() & LVS_TYPEMASK) == LVS_REPORT);
}

TEST_CASE("Rows match by Name, not by the shown alias - a search lists both records - a search's end record adds no row") {
    ListOn on(true);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    list.AddRow(Row(L"F", L"a.txt", {{"alias", L"Report"}}).get());
    list.AddRow(Row(L"F", L"b.txt", {{"alias", L"Report"}}).get());     // the same alias, another entry
    list.AddRow(Row(L"F", L"a.txt", {{"alias", L"Renamed"}, {"size", L"99"}}).get());  // the same entry again
    // Three records give two rows: the second has the same alias but another Name, and the third
    // repeats the Name a.txt and so updates row 0.
    CHECK(stage.Rows() == std::vector<std::wstring>{L"Report", L"Report"});
    CHECK(list.FindRow(L"a.txt") == 0);
    CHECK(list.FindRow(L"Report") == -1);
    CHECK(list.GetRowRecord(0)->Size == 99);  // updated; its text stays
    CHECK(N(list.GetItemText(0, 1)) == N(GetSizeText(99, SIZE_AUTO)));

    list.SetMode(CRemoteFile::MODE_SEARCH);
    qvctl::RecordPtr hit = MakeRecord("file", "search", {{"type", L"F"}, {"name", L"a.txt"}, {"alias", L"a.txt"}, {"path", L"/x"}});
    stage.Reply(hit);
    stage.Reply(MakeRecord("file", "search", {{"type", L"F"}, {"name", L"a.txt"}, {"alias", L"a.txt"}, {"path", L"/y"}}));
    stage.Reply(MakeRecord("file", "search", {{"status", L"end"}, {"value", L"a"}, {"count", L"2"}}));
    // Both files are called a.txt but lie in /x and /y. Folder mode would have taken the second
    // record for an update of the first; a search has to keep both rows.
    CHECK(list.GetItemCount() == 2);
}

TEST_CASE("Server texts longer than a record's fields are cut to fit them - in the list's two modes and in the tree") {
    ListOn on(true);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    // Each text is longer than the field it goes into: 400 characters for the name, 300 for the
    // alias, 60 for the owner, 40 for the date and 401 for the path.
    const std::wstring name(400, L'n'), alias(300, L'a'), sid(60, L's'), date(40, L'2'), path = L"/" + std::wstring(400, L'p');
    list.AddRow(Row(L"F", name.c_str(), {{"alias", alias.c_str()}, {"sid", sid.c_str()}, {"date", date.c_str()}}).get());
    FILEITEMDATA* item = list.GetRowRecord(0);
    REQUIRE(item);
    // What remains is one character less than the field holds, as the last place belongs to the
    // terminating null. The name of 400 characters comes back with MAX_PATH - 1 = 259, the alias
    // with 127, the owner with 31 and the date with 21.
    CHECK(std::wstring(item->Name) == name.substr(0, MAX_PATH - 1));
    CHECK(std::wstring(item->Alias) == alias.substr(0, 127));
    CHECK(std::wstring(item->ID) == sid.substr(0, 31));
    CHECK(std::wstring(item->Date) == date.substr(0, 21));

    list.SetMode(CRemoteFile::MODE_SEARCH);
    list.AddRow(MakeRecord("file", "search", {{"type", L"F"}, {"name", L"hit.txt"}, {"alias", L"hit.txt"}, {"path", path.c_str()},
                                              {"sid", sid.c_str()}}).get());
    item = list.GetRowRecord(0);
    REQUIRE(item);
    CHECK(std::wstring(item->Path) == path.substr(0, MAX_PATH - 1));
    CHECK(std::wstring(item->ID) == sid.substr(0, 31));

    // A folder node of the personal root's listing.
    CRemoteTree& tree = stage.tree;
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    // The tree fills the same kind of record from a listing, so the limits on path, alias and date
    // have to hold there too.
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"name", alias.c_str()}, {"alias", alias.c_str()},
                                            {"path", path.c_str()}, {"date", date.c_str()}}));
    stage.Reply(qvctl::ListingEnd(L"/"));
    REQUIRE(tree.GetChildItem(personal));
    FILEITEMDATA* node = tree.GetNodeRecord(tree.GetChildItem(personal));
    REQUIRE(node);
    CHECK(std::wstring(node->Path) == path.substr(0, MAX_PATH - 1));
    CHECK(std::wstring(node->Alias) == alias.substr(0, 127));
    CHECK(std::wstring(node->Date) == date.substr(0, 21));
}

TEST_CASE("A row's icon and type come from its name and kind: nothing is made or opened on the disk, whatever the name") {
    ListOn on(true);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    // The stage may already have files of its own in this folder, so the test compares two counts
    // instead of expecting zero.
    const int before = CountEntries(stage.appData.Path());
    // These names would lead somewhere else if they were used as file paths: upwards, to an
    // absolute path, to a device or into a subfolder. plain.doc is the ordinary case beside them.
    const wchar_t* names[] = {L"..\\..\\escape.txt", L"..\\up", L"C:\\Windows\\win.ini", L"con", L"plain.doc", L"dir\\inside.txt"};
    for (const wchar_t* name : names) {
        list.AddRow(Row(L"F", name).get());
        // Each name is used for a file and, with a suffix, for a folder. The suffix keeps the two
        // apart, since a second record with the same Name would update a row instead of adding
        // one. Six names thus give twelve rows.
        list.AddRow(Row(L"D", (std::wstring(name) + L"-folder").c_str()).get());
    }
    CHECK(list.GetItemCount() == 12);
    CHECK(CountEntries(stage.appData.Path()) == before);
    // The folder an icon file would have gone to, named by the user's address, never appears.
    CHECK(::GetFileAttributesW((stage.appData.Path() + L"\\lumbrel\\" + g_LoginInfo.GetEmail().GetString()).c_str()) ==
          INVALID_FILE_ATTRIBUTES);
    CHECK(ImageOf(list, list.FindRow(L"plain.doc")) == GetServerItemIcon(L"plain.doc", FALSE));
}

TEST_CASE("The list sorts folders before files, then by name (in a search by folder first), case ignored") {
    ListOn on(true);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    // The files are added before the folders and in no order, so the expected result cannot come
    // from the order of arrival.
    for (const wchar_t* f : {L"b.txt", L"A.txt", L"c.txt"}) list.AddRow(Row(L"F", f).get());
    for (const wchar_t* d : {L"Zeta", L"alpha"}) list.AddRow(Row(L"D", d).get());
    list.Sort();
    // By character codes Zeta would stand before alpha, since capital letters have the lower
    // codes. Ignoring case puts alpha first.
    CHECK(stage.Rows() == std::vector<std::wstring>{L"alpha", L"Zeta", L"A.txt", L"b.txt", L"c.txt"});
    // Share and user entries are ordered by name alone.
    list.DeleteAllItems();
    for (const wchar_t* u : {L"park", L"Choi", L"lee"}) list.AddRow(Row(L"U", u, {{"num", L"0"}}).get());
    list.Sort();
    CHECK(stage.Rows() == std::vector<std::wstring>{L"Choi", L"lee", L"park"});
    list.SetMode(CRemoteFile::MODE_SEARCH);
    auto hit = [&](const wchar_t* name, const wchar_t* path) {
        list.AddRow(MakeRecord("file", "search", {{"type", L"F"}, {"name", name}, {"alias", name}, {"path", path}}).get());
    };
    hit(L"b.txt", L"/b");
    hit(L"a.txt", L"/b");
    // By name alone z.txt would be last. Its folder /A comes before /b when case is ignored, so it
    // moves to the front, and within /b the names decide: a.txt, then b.txt.
    hit(L"z.txt", L"/A");
    list.Sort();
    CHECK(stage.Rows() == std::vector<std::wstring>{L"z.txt", L"a.txt", L"b.txt"});
}

TEST_CASE("A list copies a node's record without its nested information: both keep their own, and both go without a double free") {
    RemoteStage stage;
    stage.Login(L"kim");
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"alias", L"A"}, {"path", L"/A"}}));
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/"}}));
    HTREEITEM a = stage.Node(stage.tree.GetRootOfKind(FIF_AREA_PERSONAL), L"A");
    FILEITEMDATA* node = stage.tree.GetNodeRecord(a);
    qvctl::RecordPtr own = MakeRecord("file", "none", {{"countF", L"3"}});
    // The node keeps its nested record as a plain number and owns it from here on. The smart
    // pointer has to release it, or the record would be deleted twice.
    node->Info = reinterpret_cast<ULONG_PTR>(own.release());
    stage.list.SetParentItem(node);
    // Copying the pointer along with the other fields would leave two owners of one record. The
    // list's copy therefore starts without any.
    CHECK(stage.list.GetParentItem()->Info == 0);
    // A listing's end with information: the list's own record now, the node's untouched.
    qvctl::RecordPtr info = MakeRecord("file", "none", {{"countF", L"7"}});
    // Different numbers tell the two records apart: 3 belongs to the node, 7 comes with the end of
    // the listing.
    qvctl::RecordPtr end = MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}});
    end->SetInfo(info.get());
    stage.list.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(end.get()));
    REQUIRE(NestedOf(stage.list.GetParentItem()));
    CHECK(NestedOf(stage.list.GetParentItem())->GetInt("countF") == 7);
    CHECK(NestedOf(node)->GetInt("countF") == 3);
    // Setting the parent again drops the list's record with 7. Reading 3 from the node afterwards
    // shows that its own record was not freed along with it.
    stage.list.SetParentItem(node);  // the list's own goes, the node's stays
    CHECK(NestedOf(node)->GetInt("countF") == 3);
    // The tree's personal root takes the information of a listing's end, replacing its own.
    stage.tree.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(end.get()));
    // The same end is sent twice on purpose: the second time the root already holds information,
    // which has to be replaced by the new one.
    stage.tree.SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(end.get()));
    CHECK(NestedOf(stage.tree.GetNodeRecord(stage.tree.GetRootOfKind(FIF_AREA_PERSONAL)))->GetInt("countF") == 7);
}

TEST_CASE("Opening a row: a folder moves the tree, a file shows its properties, a search row does nothing" * doctest::test_suite("alone")) {
    RemoteStage stage;
    stage.Login(L"kim");
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"name", L"A"}, {"alias", L"A"}, {"path", L"/A"}}));
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"F"}, {"name", L"f.txt"}, {"alias", L"f.txt"}, {"path", L"/"}}));
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/"}}));
    CRemoteFile& list = stage.list;
    REQUIRE(stage.Rows() == std::vector<std::wstring>{L"A", L"f.txt"});
    HTREEITEM a = stage.Node(stage.tree.GetRootOfKind(FIF_AREA_PERSONAL), L"A");
    qvtest::Pump(20);
    // Sent(before) returns only what was sent after this point, so the requests of the login and
    // of the setup do not count.
    size_t before = stage.Sent().size();
    qvctl::ClickAt(&list, qvctl::CentreOf(list, 0), false, true);
    qvtest::Pump(30);
    CHECK(stage.tree.GetSelectedItem() == a);
    auto sent = stage.Sent(before);
    // Opening the folder goes through the tree's selection, and that sends a single listing
    // request for /A. A second one would mean that the list had asked for itself as well.
    REQUIRE(sent.size() == 1);
    CHECK(N(sent[0]->GetString("path")) == "/A");
    CHECK(N(list.GetParentItem()->Path) == "/A");
    // The rows of the old folder are gone as soon as the folder changes. New ones appear only with
    // the replies sent below.
    CHECK(list.GetItemCount() == 0);

    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"F"}, {"name", L"in.txt"}, {"alias", L"in.txt"}, {"path", L"/A"}}));
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/A"}}));
    int shown = CPropertyDialog::GetShowingCount();
    // 600 ms is longer than the default double-click time of Windows, 500 ms, so the next clicks
    // at the same place are not joined to the ones before.
    qvtest::Pump(600);
    qvctl::ClickAt(&list, qvctl::CentreOf(list, 0), false, true);
    REQUIRE(CPropertyDialog::GetShowingCount() == shown + 1);
    const CQuarvParse& record = CPropertyDialog::GetLastShowing().record;
    CHECK(record.GetFlag() == (FIF_AREA_PERSONAL | FIF_SERVER_FILE | 0x20000000));
    CHECK(N(record.GetString("alias")) == "in.txt");
    // In this record "name" holds the folder of the entry, /A, and the entry's own name is found
    // under "alias".
    CHECK(N(record.GetString("name")) == "/A");
    CHECK(N(record.GetString("type")) == N(list.GetItemText(0, 2)));

    list.SetMode(CRemoteFile::MODE_SEARCH);
    list.AddRow(MakeRecord("file", "search", {{"type", L"F"}, {"name", L"s"}, {"alias", L"s"}, {"path", L"/"}}).get());
    size_t now = stage.view.commands.size();
    qvtest::Pump(600);
    qvctl::ClickAt(&list, qvctl::CentreOf(list, 0), false, true);
    CHECK(CPropertyDialog::GetShowingCount() == shown + 1);
    // The search starts at the position noted before the click, so the commands of the earlier
    // openings do not matter.
    for (size_t i = now; i < stage.view.commands.size(); ++i) CHECK(stage.view.commands[i].code != MM_OPEN);
}

TEST_CASE("Delete in the list names the rows in its question, sends them with their end record, and lists the folder again") {
    ListOn on(false);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    list.AddRow(Row(L"F", L"one.txt").get());
    list.AddRow(Row(L"D", L"two").get());
    list.AddRow(Row(L"U", L"three", {{"num", L"0"}}).get());
    qvtest::Pump(20);
    // Sent() looks at what the main control's recorder holds, so it is emptied after the setup and
    // each subcase starts with nothing sent.
    stage.main.commands.clear();
    qvtest::MessageBoxRecorder boxes;

    // doctest runs the whole body again for each subcase, so each gets three fresh rows and a
    // fresh recorder for the boxes.
    SUBCASE("without the right") {
        // The share's 0x15 is enough to delete, as the last subcase shows. With 4 alone the other
        // two bits are gone, and the list answers with text 9942 instead of a question.
        list.GetParentItem()->Rights = 4;
        Select(list, {0});
        list.SetFocus();
        qvctl::PressKey(&list, VK_DELETE);
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9942)));
        CHECK(stage.Sent().empty());
    }
    SUBCASE("nothing selected: nothing asked") {
        Select(list, {});
        // An empty selection ends the command before the question, so no box with an empty list of
        // names can appear.
        list.SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
        CHECK(boxes.boxes.empty());
        CHECK(stage.Sent().empty());
    }
    SUBCASE("answered Cancel") {
        Select(list, {0, 1});
        boxes.Answer(IDCANCEL);
        list.SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
        REQUIRE(boxes.boxes.size() == 1);
        // The question lists the selected rows by name, joined by a comma and a space. After
        // Cancel the rows stay and no request goes out.
        CHECK(N(boxes.boxes[0].text.c_str()) == "Do you really want to delete one.txt, two?");
        CHECK(list.GetItemCount() == 3);
        CHECK(stage.Sent().empty());
    }
    SUBCASE("answered OK") {
        Select(list, {0, 1, 2});
        list.SendMessage(WM_QUARV_COMMAND, MM_DELETE, 0);
        qvtest::Pump(30);
        REQUIRE(boxes.boxes.size() == 1);
        CHECK(N(boxes.boxes[0].text.c_str()) == "Do you really want to delete one.txt, two, three?");
        auto sent = stage.Sent();
        REQUIRE(sent.size() == 4);  // two rows (the user entry is only logged), the end, the listing again
        CHECK(N(sent[0]->GetString("name")) == "one.txt");
        CHECK(N(sent[0]->GetString("path")) == "/docs");
        CHECK(N(sent[0]->GetString("sid")) == "kim");  // a file row's owner: "sid", else the user
        CHECK(N(sent[0]->GetString("spath")) == "2");
        CHECK(N(sent[0]->GetString("domain")) == "demo");
        CHECK(N(sent[1]->GetString("name")) == "two");
        CHECK(N(sent[2]->GetString("status")) == "end");
        CHECK(N(sent[2]->GetString("path")) == "/docs");
        // The order counts: first the entries, then the end record that closes them, and the new
        // listing last, so that the server gets it after the deletions.
        CHECK(sent[3]->IsSubCommand("list"));
        CHECK(N(sent[3]->GetString("option")) == "all");
        // The list is emptied when the new listing is requested and fills again only with the
        // server's replies, which do not come here.
        CHECK(list.GetItemCount() == 0);
    }
}

TEST_CASE("Rename in the list sends the old and new Name, refuses what the folder-name dialog refuses, and lists the folder again") {
    ListOn on(true);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    list.AddRow(Row(L"D", L"old", {{"alias", L"Old shown"}}).get());
    qvtest::Pump(20);
    stage.main.commands.clear();
    stage.view.Answer(MM_REFRESH, 0);  // only noted here, so the row stays to be read back
    qvtest::MessageBoxRecorder boxes;
    auto rename = [&](const wchar_t* text) {
        list.SetFocus();
        CEdit* edit = list.EditLabel(0);
        // EditLabel returns null when the list does not start editing, and the lines below would
        // then use a null pointer. That is why this is a REQUIRE.
        REQUIRE(edit);
        edit->SetWindowText(text);
        // The Return key is posted rather than sent, so it passes through the message loop that
        // Pump() runs, as a real key press would.
        list.PostMessage(WM_KEYDOWN, VK_RETURN, 1);
        edit->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
        qvtest::Pump(40);
    };
    rename(L"old");  // the Name as it is
    CHECK(stage.Sent().empty());
    // The bar is refused before anything is sent: box 9962 opens, no request goes out, and the
    // folder is not listed again.
    rename(L"new|name");
    REQUIRE(boxes.boxes.size() == 1);
    CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9962)));
    CHECK(stage.Sent().empty());
    CHECK(stage.view.Count(MM_REFRESH) == 0);
    rename(L"new");
    auto sent = stage.Sent();
    // One request in all: neither the unchanged name nor the refused one has left anything behind
    // in what was sent.
    REQUIRE(sent.size() == 1);
    CHECK(sent[0]->IsSubCommand("update"));
    CHECK(N(sent[0]->GetString("option")) == "file");  // folders too
    CHECK(N(sent[0]->GetString("name")) == "new");
    // The old name is the entry's Name and not the alias "Old shown" that the user sees, because
    // the server knows the entry by its Name.
    CHECK(N(sent[0]->GetString("oldname")) == "old");
    CHECK(N(sent[0]->GetString("path")) == "/docs");
    CHECK(N(list.GetRowRecord(0)->Name) == "new");
    // Only the Name and the text in the list change at once. The alias stays as it was in the
    // record, and it is the new listing that brings the server's version.
    CHECK(N(list.GetRowRecord(0)->Alias) == "Old shown");
    CHECK(N(list.GetItemText(0, 0)) == "new");
    // The folder is listed again, so a refused rename does not stay shown.
    REQUIRE(stage.view.Count(MM_REFRESH) == 1);
    CHECK(stage.view.Last(MM_REFRESH)->argument == 4);
}

TEST_CASE("New folder in the list, and Send Mail with the selected files") {
    ListOn on(false);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    list.AddRow(Row(L"F", L"one.txt", {{"size", L"100"}}).get());
    list.AddRow(Row(L"D", L"two").get());
    list.AddRow(Row(L"F", L"three.txt", {{"size", L"300"}}).get());
    qvtest::Pump(20);
    stage.main.commands.clear();
    qvtest::MessageBoxRecorder boxes;

    list.GetParentItem()->Rights = 0x15;
    list.SendMessage(WM_COMMAND, ID_CONTROLMENU_NEWFOLDER, 0);
    // With 0x15 the command stops at text 9943 and opens no dialog for the name.
    REQUIRE(boxes.boxes.size() == 1);
    CHECK(N(boxes.boxes[0].text.c_str()) == N(GetLangText(9943)));
    // 0x1D is 0x15 with 8 added, the bit that making a folder needs.
    list.GetParentItem()->Rights = 0x1D;
    qvctl::NewFolderInDialog(&list, L"made");
    qvtest::Pump(20);
    auto sent = stage.Sent();
    REQUIRE(sent.size() == 1);
    CHECK(sent[0]->IsSubCommand("make"));
    CHECK(N(sent[0]->GetString("name")) == "made");
    CHECK(N(sent[0]->GetString("path")) == "/docs");
    // The new folder belongs to the share that is shown, so the request names its owner lee and
    // its SP, not the logged-in user.
    CHECK(N(sent[0]->GetString("sid")) == "lee");
    CHECK(N(sent[0]->GetString("spath")) == "2");
    stage.Reply(MakeRecord("file", "make", {{"status", L"ok"}, {"type", L"D"}, {"name", L"made"}, {"alias", L"made"}, {"path", L"/docs/made"}}));
    // The rows came in as one.txt, two and three.txt. The reply to "make" adds its folder and also
    // sorts the list, so both folders now stand before the files.
    CHECK(stage.Rows() == std::vector<std::wstring>{L"made", L"two", L"one.txt", L"three.txt"});

    int shown = CSendMailDialog::GetShowingCount();
    // These numbers go by the sorted order: row 1 is the folder two, rows 2 and 3 are one.txt and
    // three.txt. Row 0, the new folder, is left out.
    Select(list, {1, 2, 3});
    list.SendMessage(WM_COMMAND, ID_CONTROLMENU_SENDMAIL, 0);
    REQUIRE(CSendMailDialog::GetShowingCount() == shown + 1);
    const CSendMailDialog::Showing& mail = CSendMailDialog::GetLastShowing();
    CHECK(mail.parent == &list);
    CHECK(mail.flags == 16);
    REQUIRE(mail.attachments.size() == 2);  // the folder is no attachment
    CHECK(N(mail.attachments[0]->GetString("name")) == "one.txt");
    CHECK(mail.attachments[0]->GetInt64("size") == 100);
    CHECK(mail.attachments[0]->IsSubCommand("list"));
    CHECK(N(mail.attachments[0]->GetString("status")) == "server");
    CHECK(N(mail.attachments[0]->GetString("type")) == "F");
    CHECK(N(mail.attachments[0]->GetString("path")) == "/docs");
    // The record of this row has no "sid". The attachment takes the owner of the folder shown,
    // lee, whereas the delete request for a file row names the row's own id.
    CHECK(N(mail.attachments[0]->GetString("sid")) == "lee");
    CHECK(N(mail.attachments[0]->GetString("spath")) == "2");
    CHECK(N(mail.attachments[1]->GetString("name")) == "three.txt");

    // A search row's file lies in an area of its own.
    list.SetMode(CRemoteFile::MODE_SEARCH);
    list.AddRow(MakeRecord("file", "search", {{"type", L"F"}, {"name", L"hit.txt"}, {"alias", L"hit.txt"}, {"path", L"/x"}, {"sid", L"park"}}).get());
    Select(list, {0});
    list.SendMessage(WM_COMMAND, ID_CONTROLMENU_SENDMAIL, 0);
    REQUIRE(CSendMailDialog::GetLastShowing().attachments.size() == 1);
    CHECK(N(CSendMailDialog::GetLastShowing().attachments[0]->GetString("sid")) == "park");
}

TEST_CASE("The list's builder: downloads of the selected files and folders, search rows from their own area, copies into server folders by server paths") {
    RemoteStage stage;
    stage.Login(L"kim");
    CRemoteFile& list = stage.list;
    // Copies and moves on the server go to the active form, downloads to the main control. The
    // test therefore needs a recorder in each place.
    qvctl::CStandIn form(qvctl::Role::ActiveForm);
    FILEITEMDATA folder = FolderRecord(false);
    list.SetParentItem(&folder);
    list.AddRow(Row(L"F", L"one.txt", {{"size", L"100"}}).get());
    list.AddRow(Row(L"D", L"two").get());
    list.AddRow(Row(L"U", L"entry", {{"num", L"0"}}).get());
    qvtest::Pump(20);
    stage.main.commands.clear();
    // The builder works on the selection. With none it returns 0 and sends nothing, not even an
    // end record.
    CHECK(list.SetTransferData(&stage.localFolder, MM_DOWNLOAD) == 0);
    CHECK(stage.main.Count(MM_BACKUP) == 0);  // nothing selected, nothing sent

    Select(list, {0, 1, 2});
    list.SendMessage(WM_COMMAND, ID_CONTROLMENU_DOWNLOAD, 0);
    stage.focused = 210;
    qvtest::Pump(30);
    // Three rows are selected but two commands go out: the file and the folder can be downloaded,
    // the user entry cannot.
    REQUIRE(stage.main.Count(MM_BACKUP) == 2);
    const CQuarvParse* file = stage.main.commands[0].record.get();
    // Other commands may stand before the first MM_BACKUP among those recorded, so the loop looks
    // for it instead of trusting position 0.
    for (const auto& c : stage.main.commands)
        if (c.code == MM_BACKUP) {
            file = c.record.get();
            break;
        }
    CHECK(N(file->GetString("name")) == "one.txt");
    CHECK(file->GetInt64("size") == 100);
    CHECK(N(file->GetString("type")) == "F");
    CHECK(N(file->GetString("path")) == "/docs");
    CHECK(N(file->GetString("target")) == N(stage.localFolder.Path));
    // The flag tells the kinds of transfer apart: 0x40 for this download, 0x10 for the copy and
    // 0x20 for the move further down.
    CHECK(file->GetFlag() == 0x40);
    CHECK(N(file->GetString("sid")) == "lee");
    CHECK(N(file->GetString("spath")) == "2");
    // The command takes along the icon index of its row, so the receiver can show the same icon.
    CHECK(file->GetInt("num") == ImageOf(list, 0));
    CHECK(stage.main.Last(MM_BACKUP)->record->Check("type", L"D"));

    // A search row names its own area, not the folder shown before.
    list.SetMode(CRemoteFile::MODE_SEARCH);
    list.AddRow(MakeRecord("file", "search", {{"type", L"F"}, {"name", L"hit.txt"}, {"alias", L"hit.txt"}, {"path", L"/x"}, {"sid", L"park"}}).get());
    Select(list, {0});
    stage.main.commands.clear();
    list.SetTransferData(&stage.localFolder, MM_DOWNLOAD);
    REQUIRE(stage.main.Count(MM_BACKUP) == 1);
    CHECK(N(stage.main.Last(MM_BACKUP)->record->GetString("sid")) == "park");
    CHECK(N(stage.main.Last(MM_BACKUP)->record->GetString("spath")) == "");
    CHECK(N(stage.main.Last(MM_BACKUP)->record->GetString("path")) == "/x");

    // Copied into a folder row of the server: a server path; the id record by the target's kind.
    list.SetMode(CRemoteFile::MODE_FOLDER);
    list.SetParentItem(&folder);
    list.AddRow(Row(L"F", L"one.txt").get());
    Select(list, {0});
    FILEITEMDATA target = qvctl::Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, L"/mine", L"in here");
    list.SetTransferData(&target, MM_COPY);
    // One file gives two commands, the file itself and a record with status "end" that closes the
    // run.
    REQUIRE(form.Count(MM_BACKUP) == 2);
    const CQuarvParse* copy = form.commands[0].record.get();
    CHECK(copy->IsSubCommand("copy"));
    // The target is the folder's path and its name joined with a slash: /mine and "in here" give
    // /mine/in here.
    CHECK(N(copy->GetString("target")) == "/mine/in here");
    CHECK(copy->GetFlag() == 0x10);
    CHECK(N(copy->GetString("sid")) == "lee");  // no drop from the list: the folder shown
    CHECK(N(form.commands[1].record->GetString("status")) == "end");
    // The recorder keeps its commands, so it is emptied to make the move's record number 0 again.
    form.commands.clear();
    FILEITEMDATA share = qvctl::Record(FIF_AREA_USER | FIF_NUM_SET | FIF_SERVER_FOLDER, 2, L"/", L"", L"7");
    FILEITEMDATA::SetText(share.ID, L"choi");
    list.SetTransferData(&share, MM_MOVE);
    REQUIRE(form.Count(MM_BACKUP) == 2);
    CHECK(form.commands[0].record->IsSubCommand("move"));
    CHECK(form.commands[0].record->GetFlag() == 0x20);
    // When the target is a share, the command carries the target's owner and number, choi and 7.
    // For the personal folder above it carried those of the source, lee's share.
    CHECK(N(form.commands[0].record->GetString("sid")) == "choi");
    CHECK(N(form.commands[0].record->GetString("spath")) == "7");
}

TEST_CASE("The list's drop query, keys and menu" * doctest::test_suite("alone")) {
    ListOn on(true);
    RemoteStage& stage = on.stage;
    CRemoteFile& list = stage.list;
    FILEITEMDATA& folder = on.folder;
    list.AddRow(Row(L"D", L"dir").get());
    list.AddRow(Row(L"F", L"file.txt").get());
    qvtest::Pump(20);
    // The query message carries only its own number and no position, so the test moves the pointer
    // and the list looks up what lies under it.
    qvctl::PointAt(&list, qvctl::CentreOf(list, 0));
    CHECK(static_cast<DWORD>(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1)) == (FIF_AREA_PERSONAL | FIF_SERVER_FOLDER));
    // Query 1 does two things: it returns the flags of the row under the pointer, and it
    // highlights that row if it is a folder. A file row, checked below, returns its flags but gets
    // no highlight.
    CHECK((list.GetItemState(0, LVIS_DROPHILITED) & LVIS_DROPHILITED) != 0);
    // Query 4 takes the highlight away again. It returns 0 here over row 0 and -1 over the empty
    // area below.
    CHECK(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 4) == 0);
    CHECK((list.GetItemState(0, LVIS_DROPHILITED) & LVIS_DROPHILITED) == 0);
    qvctl::PointAt(&list, qvctl::CentreOf(list, 1));
    CHECK(static_cast<DWORD>(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1)) == (FIF_AREA_PERSONAL | FIF_SERVER_FILE));
    CHECK((list.GetItemState(1, LVIS_DROPHILITED) & LVIS_DROPHILITED) == 0);
    // Query 2 returns a pointer to the row's record and query 3 one to the record of the folder
    // shown, even when the pointer is over a row. Both are the list's own records, compared by
    // address, so the receiver must not free them.
    CHECK(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 2) == reinterpret_cast<LRESULT>(list.GetRowRecord(1)));
    CHECK(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 3) == reinterpret_cast<LRESULT>(list.GetParentItem()));
    CHECK(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 5) == 0);
    CRect client;
    list.GetClientRect(&client);
    // The point lies near the lower edge, below the two rows. There a drop means the folder shown,
    // so queries 1 and 2 answer with the parent record.
    qvctl::PointAt(&list, CPoint(client.Width() / 2, client.bottom - 10));
    CHECK(static_cast<DWORD>(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 1)) == (folder.Flags | FIF_CURRENT_FOLDER));
    CHECK(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 2) == reinterpret_cast<LRESULT>(list.GetParentItem()));
    CHECK(list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, 4) == -1);

    stage.view.commands.clear();
    stage.view.Answer(MM_REFRESH, 0);  // only noted: the rows stay for the menu below
    list.SetFocus();
    qvctl::PressKey(&list, VK_F1);
    CHECK(stage.view.Count(MM_HELP) == 1);
    qvctl::PressKey(&list, VK_F5);
    CHECK(stage.view.Count(MM_REFRESH) == 1);
    CHECK(stage.view.Last(MM_REFRESH)->argument == 4);
    int shown = CPropertyDialog::GetShowingCount();
    // The menu of a row: the right-clicked row is what Property and Share take.
    auto picker = qvctl::RightClickMenu(&list, qvctl::CentreOf(list, 0), ID_CONTROLMENU_SHARE);
    REQUIRE(picker->opened);
    CHECK(qvctl::Enabled(*picker, ID_CONTROLMENU_SHARE));
    CHECK(stage.focused == 210);
    REQUIRE(CPropertyDialog::GetShowingCount() == shown + 1);
    const CQuarvParse& share = CPropertyDialog::GetLastShowing().record;
    // Share opens the property dialog with the share page alone.
    CHECK(CPropertyDialog::GetLastShowing().mask == CPropertyDialog::PAGE_SHARE);
    CHECK(N(share.GetString("option")) == "folder");
    // The path is the folder shown and the row's name joined together, /docs and dir. The name is
    // given separately as well.
    CHECK(N(share.GetString("path")) == "/docs/dir");
    CHECK(N(share.GetString("name")) == "dir");

    // F10 (a system key) after a right-click that hit no row: the folder shown.
    CHECK(qvctl::RightClickMenu(&list, CPoint(client.Width() / 2, client.bottom - 10), 0)->opened);
    list.SetFocus();
    qvctl::PressKey(&list, VK_F10);
    REQUIRE(CPropertyDialog::GetShowingCount() == shown + 2);
    // The right-click beside the rows has cleared the row remembered from the menu before. Had it
    // been kept, the dialog would show dir instead of /docs.
    CHECK(N(CPropertyDialog::GetLastShowing().record.GetString("name")) == "/docs");
    CHECK(N(CPropertyDialog::GetLastShowing().record.GetString("id")) == "kim");
}
