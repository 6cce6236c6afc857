// Drags between the real controls of both sides, in the remote stage's view with the local list
// and tree beside them: server rows onto local folders, local files onto server folders with and
// without the write right, a server folder onto its own child, the desktop, and the builders
// after a refill.
#include "tests/control/RemoteFixtures.h"
#include "tests/control/LocalFixtures.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/LocalFile.h"
#include "control/explorer/LocalTree.h"
#include "common/QuarvText.h"

using qvctl::MakeRecord;

namespace {

qvctl::RecordPtr Listed(const wchar_t* type, const wchar_t* name, const wchar_t* path) {
    return MakeRecord("file", "list", {{"option", L"all"}, {"type", type}, {"name", name}, {"alias", name}, {"path", path},
                                       {"size", L"2048"}, {"date", L"2024-05-01 10:00:00"}});
}

// The remote stage on the screen with the remote list in its top half, the local list in its
// bottom half and the local tree beside the remote tree; kim logged in, "/A" (with "/A/A1") and
// "/B" in the personal root, whose list shows the folder "B" and the file "f.txt".
struct Explorer {
    Explorer() : pointer(), stage(true) {
        qvctl::KeepInFront(stage.view.GetSafeHwnd());
        stage.tree.SetWindowPos(nullptr, 0, 25, 300, 260, SWP_NOZORDER);
        stage.list.SetWindowPos(nullptr, 304, 25, 596, 260, SWP_NOZORDER);
        REQUIRE(tree.CreateTree(&stage.view, CRect(0, 290, 300, 560)));
        REQUIRE(list.CreateList(&stage.view, CRect(304, 290, 900, 560)));
        list.InitColumns();
        REQUIRE(::CreateDirectoryW(folder.File(L"inbox").c_str(), nullptr));
        REQUIRE(qvctl::MakeFile(folder.File(L"local.txt"), 10));
        item = qvctl::LocalItem(folder.Path());
        REQUIRE(item);
        list.FillFolder(item.get());
        list.SetParentItem(item->Convert());
        tree.Init();
        current = tree.InsertByIDList(item->IDList.Get());
        tree.SelectItem(current);

        stage.Login(L"kim");
        personal = stage.tree.GetRootOfKind(FIF_AREA_PERSONAL);
        stage.Reply(Listed(L"D", L"A", L"/A"));
        stage.Reply(Listed(L"D", L"B", L"/B"));
        stage.Reply(Listed(L"F", L"f.txt", L"/f.txt"));
        stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/"}}));
        a = stage.Node(personal, L"A");
        stage.tree.Expand(personal, TVE_EXPAND);
        stage.tree.Expand(a, TVE_EXPAND);
        stage.Reply(MakeRecord("file", "list", {{"option", L"folder"}, {"type", L"D"}, {"name", L"A1"}, {"alias", L"A1"}, {"path", L"/A/A1"}}));
        stage.Reply(MakeRecord("file", "list", {{"option", L"folder"}, {"status", L"end"}, {"path", L"/A"}}));
        a1 = stage.Node(a, L"A1");
        REQUIRE(a1);
        qvtest::Pump(50);
        CDragDropManager::Global.Reset();
        stage.main.commands.clear();
    }
    ~Explorer() { CDragDropManager::Global.Reset(); }

    POINT Row(CListCtrl& of, const wchar_t* text) {
        LVFINDINFOW find{};
        find.flags = LVFI_STRING;
        find.psz = text;
        const int row = of.FindItem(&find);
        REQUIRE_MESSAGE(row >= 0, qvtest::Narrow(text));
        const CPoint centre = qvctl::CentreOf(of, row);
        return qvctl::ScreenPoint(of.GetSafeHwnd(), centre.x, centre.y);
    }
    POINT Node(CTreeCtrl& of, HTREEITEM node) {
        const CPoint centre = qvctl::CentreOf(of, node);
        return qvctl::ScreenPoint(of.GetSafeHwnd(), centre.x, centre.y);
    }
    void Drag(POINT from, POINT to) {
        qvctl::MouseMoveTo(from);
        qvctl::MouseDown();
        qvctl::MouseMoveTo(POINT{from.x + 25, from.y + 15});
        REQUIRE(CDragDropManager::Global.IsDragging());
        qvctl::MouseMoveTo(to, 6);
        qvctl::MouseUp();
        qvtest::Pump(30);
    }

    qvctl::PointerLock pointer;
    qvctl::ComScope com;
    qvtest::MessageBoxRecorder boxes;
    qvtest::ScratchFolder folder;
    qvctl::RemoteStage stage;
    CLocalFile list;
    CLocalTree tree;
    std::unique_ptr<LOCALITEMDATA> item;
    HTREEITEM current = nullptr, personal = nullptr, a = nullptr, a1 = nullptr;
};

// The view's drop handling: the focused server control's download builder with the drop's target.
void DownloadOnDrop(Explorer& e) {
    e.stage.view.Answer(MM_DOWNLOAD, [&e](WPARAM, LPARAM) -> LRESULT {
        FILEITEMDATA* target = CDragDropManager::Global.GetTargetRecord();
        if (e.stage.focused == IDC_REMOTE_FILE) e.stage.list.SetTransferData(target, MM_DOWNLOAD);
        else e.stage.tree.SetTransferData(target, MM_DOWNLOAD);
        return 0;
    });
}

// The same for an upload: the local list's builder.
void UploadOnDrop(Explorer& e) {
    e.stage.view.Answer(MM_UPLOAD, [&e](WPARAM, LPARAM) -> LRESULT {
        e.list.SetTransferData(CDragDropManager::Global.GetTargetRecord(), MM_UPLOAD);
        return 0;
    });
}

}

TEST_CASE("A server row dragged onto the local list downloads into the folder row it lands on, or into the folder shown" * doctest::test_suite("alone")) {
    Explorer e;
    DownloadOnDrop(e);
    e.Drag(e.Row(e.stage.list, L"f.txt"), e.Row(e.list, L"inbox"));
    REQUIRE(e.stage.main.Count(MM_BACKUP) == 1);
    const CQuarvParse& record = *e.stage.main.Last(MM_BACKUP)->record;
    CHECK(record.GetString("name") == L"f.txt");
    CHECK(record.GetString("target") == e.folder.File(L"inbox").c_str());
    CHECK(e.stage.focused == IDC_REMOTE_FILE);
    CHECK(e.list.GetItemState(e.list.GetNextItem(-1, LVNI_ALL), LVIS_DROPHILITED) == 0);

    // On a file row: the folder the local list shows.
    e.Drag(e.Row(e.stage.list, L"f.txt"), e.Row(e.list, L"local.txt"));
    REQUIRE(e.stage.main.Count(MM_BACKUP) == 2);
    CHECK(e.stage.main.Last(MM_BACKUP)->record->GetString("target") == e.folder.Path().c_str());
    CHECK(e.boxes.boxes.empty());
}

TEST_CASE("A local file dragged onto a server folder uploads there with the write right and is refused with 9941 without it" * doctest::test_suite("alone")) {
    Explorer e;
    UploadOnDrop(e);
    e.Drag(e.Row(e.list, L"local.txt"), e.Row(e.stage.list, L"B"));
    REQUIRE(e.stage.main.Count(MM_BACKUP) == 1);
    CHECK(e.stage.main.Last(MM_BACKUP)->record->GetString("target") == L"/B");

    // Another user's folder that takes no writes.
    FILEITEMDATA share = qvctl::Record(FIF_AREA_USER | FIF_NUM_SET | FIF_SERVER_FOLDER, 0x15, L"/docs");
    FILEITEMDATA::SetText(share.ID, L"lee");
    e.stage.list.DeleteAllItems();
    e.stage.list.SetParentItem(&share);
    e.stage.list.AddRow(Listed(L"D", L"theirs", L"/docs/theirs").get());
    qvtest::Pump(30);
    e.Drag(e.Row(e.list, L"local.txt"), e.Row(e.stage.list, L"theirs"));
    CHECK(e.stage.main.Count(MM_BACKUP) == 1);
    REQUIRE(e.boxes.boxes.size() == 1);
    CHECK(e.boxes.boxes[0].text == GetLangText(9941).GetString());
    CHECK(e.boxes.boxes[0].caption == GetLangText(9874).GetString());
}

TEST_CASE("A server folder dragged onto its own child in the tree is refused with 9949 and moved onto another folder" * doctest::test_suite("alone")) {
    Explorer e;
    qvctl::CStandIn form(qvctl::Role::ActiveForm);
    int moves = 0;
    e.stage.view.Answer(MM_MOVE, [&](WPARAM, LPARAM) -> LRESULT {
        ++moves;
        return 0;
    });
    e.Drag(e.Node(e.stage.tree, e.a), e.Node(e.stage.tree, e.a1));
    CHECK(moves == 0);
    REQUIRE(e.boxes.boxes.size() == 1);
    CHECK(e.boxes.boxes[0].text == GetLangText(9949).GetString());
    e.Drag(e.Node(e.stage.tree, e.a), e.Node(e.stage.tree, e.stage.Node(e.personal, L"B")));
    CHECK(moves == 1);
    CHECK(e.boxes.boxes.size() == 1);
}

TEST_CASE("A server row dropped on a test-made desktop shell window downloads into the desktop folder" * doctest::test_suite("alone")) {
    Explorer e;
    qvctl::CDesktopStandIn desktop(CRect(910, 100, 1020, 300));
    CDragDropManager::Global.Reset();
    FILEITEMDATA dropped;
    e.stage.view.Answer(MM_DOWNLOAD, [&](WPARAM, LPARAM) -> LRESULT {
        if (FILEITEMDATA* target = CDragDropManager::Global.GetTargetRecord()) dropped = *target;
        return 0;
    });
    e.Drag(e.Row(e.stage.list, L"f.txt"), POINT{960, 200});
    CHECK(dropped.Flags == FIF_DESKTOP);
    CHECK(CDragDropManager::Global.GetTarget().control == 0);  // cleared after the drop
    CString desktopPath = MakePath(PATH_LOCAL, dropped.Path, dropped.Name);
    wchar_t expected[MAX_PATH] = {};
    REQUIRE(::SHGetSpecialFolderPathW(nullptr, expected, CSIDL_DESKTOPDIRECTORY, FALSE));
    CHECK(desktopPath.CompareNoCase(expected) == 0);
}

TEST_CASE("After a drop and a refill of the local list the tree's Upload takes its current node" * doctest::test_suite("alone")) {
    Explorer e;
    UploadOnDrop(e);
    e.Drag(e.Row(e.list, L"local.txt"), e.Row(e.stage.list, L"B"));
    REQUIRE(e.stage.main.Count(MM_BACKUP) == 1);
    // The local list is listed again: the rows the drag knew are gone.
    REQUIRE(e.list.Refill() == 2);
    // The Upload button with the tree focused: the view's target is the remote list's folder.
    CDragDropManager::Global.SetTarget(IDC_REMOTE_FILE);
    REQUIRE(CDragDropManager::Global.GetTargetRecord());
    CHECK(e.tree.SetTransferData(CDragDropManager::Global.GetTargetRecord(), MM_UPLOAD) == 0);
    CDragDropManager::Global.ClearTarget();
    REQUIRE(e.stage.main.Count(MM_BACKUP) == 2);
    const CQuarvParse& record = *e.stage.main.Last(MM_BACKUP)->record;
    CHECK(record.GetString("name") == GetFileName(e.folder.Path().c_str(), FALSE));
    CHECK(record.GetString("type") == L"D");
}
