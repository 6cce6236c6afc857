// Drag and drop between the explorer's item controls: the drop and cursor rules as tables, then
// real drags (SendInput) between windows that answer as the controls do, inside a stand-in view.
#include "tests/control/DropFixtures.h"
#include "control/explorer/DragDropManager.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvText.h"
#include <ios>

using qvctl::Record;

namespace {

const DWORD kPersonal = FIF_AREA_PERSONAL;
const DWORD kGroup = FIF_AREA_GROUP;
const DWORD kUser = FIF_AREA_USER;

// One case of the drop table: the source control with its record, the target control with its
// record, and the expected result. A row has a command or a message, not both; a row with 0 for
// both expects a refusal without a message.
struct DropRow {
    const char* what;
    int source;
    FILEITEMDATA sr;
    int target;
    FILEITEMDATA tr;  // its Flags are the target flags T
    WPARAM command;
    int message;
};

}

TEST_CASE("The drop rules: source, target, their flags, rights and paths give an action or a message" * doctest::test_suite("alone")) {
    const DWORD file = kPersonal | FIF_SERVER_FILE, folder = kPersonal | FIF_SERVER_FOLDER;
    // The two shares differ only in FIF_NUM_SET against FIF_NUM_ZERO. With the same rights of 2, a
    // server file on the open one gives MM_COPY and on the closed one 9945.
    const DWORD shareOpen = kUser | FIF_SERVER_FOLDER | FIF_NUM_SET, shareClosed = kUser | FIF_SERVER_FOLDER | FIF_NUM_ZERO;
    // The folder that a list is showing, as opposed to a row in it. It carries no
    // FIF_SERVER_FOLDER here; the row that needs both flags adds it.
    const DWORD listFolder = kPersonal | FIF_CURRENT_FOLDER;
    // A list row keeps its parent in Path and its own name in Name, while a tree node has its full
    // path in Path and no name. So the row "/a" with "sub" is the node "/a/sub". Paths are
    // compared without regard to case ("/A/Sub" is the same folder, 9949) and by whole parts
    // ("/a/subway" is not below "/a/sub", so MM_MOVE). They are compared only within one area and
    // one share: "/a" onto "/a/b" gives 9949 in the same area but MM_MOVE in another. For rights,
    // 2 lets an upload through and 4 gives 9941.
    const DropRow rows[] = {
        // From the local list and tree: uploads into server folders that take writes.
        {"local file on a server folder row", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_REMOTE_FILE, Record(folder, 2, L"/", L"d"), MM_UPLOAD, 0},
        {"local file on a row without write right", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_REMOTE_FILE, Record(folder, 4, L"/", L"d"), 0, 9941},
        {"local file on the remote list's folder", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_REMOTE_FILE, Record(listFolder, 255, L"/a"), MM_UPLOAD, 0},
        {"local folder on a remote tree folder", IDC_LOCAL_TREE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\s"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), MM_UPLOAD, 0},
        {"local file on the personal root", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_REMOTE_TREE, Record(FIF_ROOT | kPersonal, 255, L"/"), 0, 0},
        {"local file on a closed share", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_REMOTE_TREE, Record(shareClosed, 2, L"/x"), 0, 0},
        {"local file on a local folder row", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_LOCAL_FILE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\s", L"d"), 0, 9948},
        {"local file on its own list", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_LOCAL_FILE, Record(FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\s"), 0, 9948},
        {"local folder on a local tree folder", IDC_LOCAL_TREE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\s"), IDC_LOCAL_TREE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:"), 0, 9948},
        {"local file on the desktop", IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), IDC_DESKTOP_TARGET, Record(FIF_DESKTOP, FIR_ALL, L"C:\\u"), 0, 0},
        // From the remote list: downloads, moves, copies.
        {"server file on a local folder row", IDC_REMOTE_FILE, Record(file, 255, L"/"), IDC_LOCAL_FILE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\s"), MM_DOWNLOAD, 0},
        {"server file on a local file row", IDC_REMOTE_FILE, Record(file, 255, L"/"), IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), MM_DOWNLOAD, 0},
        {"server file on a drive row", IDC_REMOTE_FILE, Record(file, 255, L"/"), IDC_LOCAL_FILE, Record(FIF_LOCAL_OTHER, FIR_ALL, L""), 0, 9948},
        {"server file on a drive node", IDC_REMOTE_FILE, Record(file, 255, L"/"), IDC_LOCAL_TREE, Record(FIF_LOCAL_OTHER, FIR_ALL, L""), 0, 9948},
        {"server file on a local tree folder", IDC_REMOTE_FILE, Record(file, 255, L"/"), IDC_LOCAL_TREE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:"), MM_DOWNLOAD, 0},
        {"server file on the desktop", IDC_REMOTE_FILE, Record(file, 255, L"/"), IDC_DESKTOP_TARGET, Record(FIF_DESKTOP, FIR_ALL, L"C:\\u"), MM_DOWNLOAD, 0},
        {"server file on another folder's node", IDC_REMOTE_FILE, Record(file, 255, L"/a", L"f"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/b"), MM_MOVE, 0},
        {"server file on its own folder's node", IDC_REMOTE_FILE, Record(file, 255, L"/a", L"f"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), 0, 9949},
        {"server folder on its own sub-folder's node", IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"sub"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a/sub/deeper"), 0, 9949},
        {"server folder on its own node", IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"sub"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/A/Sub"), 0, 9949},
        {"server folder on a node of a like name", IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"sub"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a/subway"), MM_MOVE, 0},
        {"server folder row on itself", IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"sub"), IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"sub"), 0, 9949},
        {"server folder row on a sibling row", IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"sub"), IDC_REMOTE_FILE, Record(folder, 255, L"/a", L"other"), MM_MOVE, 0},
        {"server row on its list's folder", IDC_REMOTE_FILE, Record(file, 255, L"/a", L"f"), IDC_REMOTE_FILE, Record(listFolder | FIF_SERVER_FOLDER, 255, L"/a"), 0, 0},
        {"server file on an open share", IDC_REMOTE_FILE, Record(file, 255, L"/a", L"f"), IDC_REMOTE_TREE, Record(shareOpen, 2, L"/x"), MM_COPY, 0},
        {"server file on an open share without write right", IDC_REMOTE_FILE, Record(file, 255, L"/a", L"f"), IDC_REMOTE_TREE, Record(shareOpen, 4, L"/x"), 0, 9945},
        {"server file on a closed share", IDC_REMOTE_FILE, Record(file, 255, L"/a", L"f"), IDC_REMOTE_TREE, Record(shareClosed, 2, L"/x"), 0, 9945},
        {"share entry on a folder node", IDC_REMOTE_FILE, Record(shareOpen, 4, L"/", L"x"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/b"), MM_COPY, 0},
        {"share entry on a share node", IDC_REMOTE_FILE, Record(shareOpen, 4, L"/", L"x"), IDC_REMOTE_TREE, Record(shareOpen, 2, L"/y"), 0, 9947},
        {"share entry on a root", IDC_REMOTE_FILE, Record(shareOpen, 4, L"/", L"x"), IDC_REMOTE_TREE, Record(FIF_ROOT | kPersonal, 255, L"/"), 0, 9947},
        {"share entry on the remote list", IDC_REMOTE_FILE, Record(shareOpen, 4, L"/", L"x"), IDC_REMOTE_FILE, Record(folder, 255, L"/", L"d"), 0, 0},
        {"share entry on a local file row", IDC_REMOTE_FILE, Record(shareOpen, 4, L"/", L"x"), IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), 0, 9948},
        {"share entry on the local list's folder", IDC_REMOTE_FILE, Record(shareOpen, 4, L"/", L"x"), IDC_LOCAL_FILE, Record(FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\s"), MM_DOWNLOAD, 0},
        // From the remote tree.
        {"node on another node", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/b"), MM_MOVE, 0},
        {"node on its own child", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a/b"), 0, 9949},
        {"node on itself", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), 0, 9949},
        {"node on its own row in the list", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_FILE, Record(folder, 255, L"/", L"a"), 0, 9949},
        {"node on the list showing it", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_FILE, Record(listFolder, 255, L"/a"), 0, 9949},
        {"node on a sibling row", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_FILE, Record(folder, 255, L"/", L"b"), MM_MOVE, 0},
        {"node on the same path of another area", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_REMOTE_TREE, Record(kGroup | FIF_SERVER_FOLDER, 0xFFFF, L"/a/b"), MM_MOVE, 0},
        {"node on the same path of another share", IDC_REMOTE_TREE, Record(shareOpen & ~FIF_NUM_SET, 0xFFFF, L"/a", L"", L"/s1"), IDC_REMOTE_TREE, Record(shareOpen & ~FIF_NUM_SET, 2, L"/a/b", L"", L"/s2"), MM_MOVE, 0},
        {"node on a local folder", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_LOCAL_TREE, Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:"), MM_DOWNLOAD, 0},
        {"node on a local file row", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), 0, 0},
        {"node on the desktop", IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/a"), IDC_DESKTOP_TARGET, Record(FIF_DESKTOP, FIR_ALL, L"C:\\u"), MM_DOWNLOAD, 0},
        {"share node on a local file row", IDC_REMOTE_TREE, Record(shareOpen, 4, L"/x"), IDC_LOCAL_FILE, Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\s"), 0, 9948},
        {"share node on a folder node", IDC_REMOTE_TREE, Record(shareOpen, 4, L"/x"), IDC_REMOTE_TREE, Record(folder, 0xFFFF, L"/b"), MM_COPY, 0},
        {"share node on a file row", IDC_REMOTE_TREE, Record(shareOpen, 4, L"/x"), IDC_REMOTE_FILE, Record(file, 255, L"/", L"f"), 0, 9947},
    };
    for (const DropRow& row : rows) {
        // Names the row in the output when one of its checks fails; the loop goes on, so one run
        // shows all rows that differ.
        INFO(row.what);
        // DecideDrop is static and gets everything it judges as arguments, so the table needs no
        // window and no running drag. The flags are passed beside the records; here both come from
        // the same record.
        const CDragDropManager::Drop drop =
            CDragDropManager::DecideDrop(row.source, row.sr, row.sr.Flags, row.target, row.tr, row.tr.Flags);
        CHECK(drop.command == row.command);
        CHECK(drop.message == row.message);
    }
}

TEST_CASE("The cursor rules: the arrow only where a drop can land" * doctest::test_suite("alone")) {
    // CanDrop sees only the target control and the two flag sets, not rights or paths, so its
    // answer can differ from DecideDrop. A server file over a local file row is FALSE here, while
    // the drop table gives MM_DOWNLOAD for it. FIF_NUM_ZERO overrules the flags that would allow a
    // drop: FIF_NUM_SET with FIF_SERVER_FOLDER is TRUE on the remote list, and adding FIF_NUM_ZERO
    // makes it FALSE.
    const struct { int target; DWORD s, t; BOOL allowed; } rows[] = {
        {IDC_LOCAL_FILE, FIF_SERVER_FILE, FIF_LOCAL_FOLDER, TRUE},
        {IDC_LOCAL_FILE, FIF_SERVER_FILE, FIF_LOCAL_FILE, FALSE},
        {IDC_LOCAL_FILE, FIF_SERVER_FILE, FIF_CURRENT_FOLDER, TRUE},
        {IDC_LOCAL_TREE, FIF_SERVER_FILE, FIF_LOCAL_OTHER | FIF_LOCAL_FOLDER, FALSE},
        {IDC_LOCAL_TREE, FIF_SERVER_FILE, 0, FALSE},
        {IDC_REMOTE_TREE, FIF_LOCAL_FILE, FIF_SERVER_FOLDER, TRUE},
        {IDC_REMOTE_TREE, FIF_LOCAL_FILE, FIF_SERVER_FILE, FALSE},
        {IDC_REMOTE_TREE, FIF_LOCAL_FILE, FIF_NUM_SET, TRUE},
        {IDC_REMOTE_TREE, FIF_NUM_SET, FIF_NUM_SET, FALSE},
        {IDC_REMOTE_TREE, FIF_LOCAL_FILE, FIF_NUM_ZERO, FALSE},
        {IDC_REMOTE_FILE, FIF_LOCAL_FILE, FIF_SERVER_FOLDER, TRUE},
        {IDC_REMOTE_FILE, FIF_LOCAL_FILE, FIF_CURRENT_FOLDER, TRUE},
        {IDC_REMOTE_FILE, FIF_SERVER_FILE, FIF_CURRENT_FOLDER, FALSE},
        {IDC_REMOTE_FILE, FIF_LOCAL_FILE, FIF_NUM_SET | FIF_SERVER_FOLDER, TRUE},
        {IDC_REMOTE_FILE, FIF_LOCAL_FILE, FIF_NUM_SET, FALSE},
        {IDC_REMOTE_FILE, FIF_LOCAL_FILE, FIF_NUM_SET | FIF_NUM_ZERO | FIF_SERVER_FOLDER, FALSE},
        {IDC_REMOTE_FILE, FIF_LOCAL_FILE, FIF_SERVER_FILE, FALSE},
        {IDC_DESKTOP_TARGET, FIF_SERVER_FILE, FIF_DESKTOP, TRUE},
        {IDC_DESKTOP_TARGET, FIF_LOCAL_FILE, FIF_DESKTOP, FALSE},
        {0, FIF_SERVER_FILE, FIF_SERVER_FOLDER, FALSE},
    };
    for (const auto& row : rows) {
        // These rows have no name, so the values identify them. The target is written before
        // std::hex, which stays in force for the numbers after it.
        INFO("target " << row.target << " S " << std::hex << row.s << " T " << row.t);
        CHECK(CDragDropManager::CanDrop(row.target, row.s, row.t) == row.allowed);
    }
}

namespace {

// A stand-in explorer view with its four item controls and one other child window, and the
// manager reset over them. The view's commands are answered by what the test sets.
struct DropView {
    // The children take the address of view, so view has to be declared before them. Reset stands
    // last in the body, when the view and its five children exist and are on the screen.
    DropView()
        : view(qvctl::Role::ExplorerView, true, 720, 420),
          remoteTree(&view, IDC_REMOTE_TREE, CRect(10, 10, 170, 200)),
          remoteList(&view, IDC_REMOTE_FILE, CRect(180, 10, 530, 200)),
          localTree(&view, IDC_LOCAL_TREE, CRect(10, 210, 170, 400)),
          localList(&view, IDC_LOCAL_FILE, CRect(180, 210, 530, 400)),
          other(&view, 300, CRect(540, 10, 710, 400)) {
        view.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The drags use real mouse input, which goes to whatever window lies under the pointer, so
        // a window in front of the view would take it.
        qvctl::KeepInFront(view.m_hWnd);
        view.UpdateWindow();
        qvtest::Pump(50);
        CDragDropManager::Global.Reset();
    }
    // The manager is global and outlives this view. A destructor's body runs before the members
    // are destroyed, so the manager is reset while the windows still exist.
    ~DropView() { CDragDropManager::Global.Reset(); }

    // The centre of a window's client area in screen coordinates, which the mouse helpers take. A
    // client area of 160 by 190 gives the point (80, 95) before the conversion.
    static POINT Middle(CWnd& wnd) {
        CRect r;
        wnd.GetClientRect(&r);
        return qvctl::ScreenPoint(wnd.m_hWnd, r.Width() / 2, r.Height() / 2);
    }
    // Presses on the source and moves over the target, as a person starts a drag.
    void DragOver(CWnd& source, CWnd& target) {
        qvctl::MouseMoveTo(Middle(source));
        qvctl::MouseDown();
        qvctl::MouseMoveTo(Middle(target));
        // Stops the test here if the press and the move did not start a drag, as the checks after
        // it would mean nothing. The source must have been made draggable and given its record
        // before this call. The button is still down on return, so the caller has to release it.
        REQUIRE(CDragDropManager::Global.IsDragging());
    }

    // Members are built in this order and destroyed in reverse, so the message box recorder and
    // the pointer lock are there before the first window and go after the last one.
    qvtest::MessageBoxRecorder boxes;
    qvctl::PointerLock pointer;
    qvctl::CStandIn view;
    qvctl::CItemStandIn remoteTree, remoteList, localTree, localList, other;
};

// With a null instance LoadCursorW returns the shared system cursor, so the same id gives the same
// handle and can be compared with GetCursor. A shared cursor must not be destroyed.
HCURSOR Cursor(LPCWSTR id) { return ::LoadCursorW(nullptr, id); }

// What the view saw while it acted on a drop's command.
struct Seen {
    int count = 0;
    LPARAM argument = 0;
    int dropSource = 0;
    int targetControl = 0;
    DWORD_PTR targetItem = 0;
    FILEITEMDATA target, source;
    bool hadTarget = false, hadSource = false;
};

// Builds the view's answer to a command. It reads the manager from inside the handler, the moment
// at which the real view would. The result is captured by reference, so it must stay alive as long
// as commands can arrive.
qvctl::CStandIn::Handler Watch(Seen& seen) {
    return [&seen](WPARAM, LPARAM argument) -> LRESULT {
        CDragDropManager& manager = CDragDropManager::Global;
        ++seen.count;
        seen.argument = argument;
        seen.dropSource = manager.GetDropSource();
        seen.targetControl = manager.GetTarget().control;
        seen.targetItem = manager.GetTarget().item;
        // The assignment inside the condition notes whether there is a record and also guards the
        // dereference; without a record the copy is left untouched.
        if ((seen.hadTarget = manager.GetTargetRecord() != nullptr)) seen.target = *manager.GetTargetRecord();
        if ((seen.hadSource = manager.GetSourceRecord() != nullptr)) seen.source = *manager.GetSourceRecord();
        return 0;
    };
}

}

TEST_CASE("A server row dragged onto a local folder downloads there: the view acts on copies of both records" * doctest::test_suite("alone")) {
    DropView v;
    v.remoteList.draggable = true;
    v.remoteList.record = Record(FIF_AREA_PERSONAL | FIF_SERVER_FILE, 255, L"/docs", L"a.txt");
    v.remoteList.item = 3;
    v.localList.flags = FIF_LOCAL_FOLDER;
    v.localList.record = Record(FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\scratch", L"in");
    v.localList.item = 5;
    Seen seen;
    v.view.Answer(MM_DOWNLOAD, Watch(seen));

    v.DragOver(v.remoteList, v.localList);
    // The source control holds the capture during the drag, so moves and the release still reach
    // it while the pointer is over other windows.
    CHECK(::GetCapture() == v.remoteList.m_hWnd);
    // The list is refilled while the drag runs: the manager keeps what was dragged.
    v.remoteList.record = Record(0, 0, L"", L"changed");
    CHECK(::GetCursor() == Cursor(IDC_ARROW));
    CHECK(v.localList.highlighted);

    // Over a window of the view that is none of the four: refused, and that window is asked nothing.
    qvctl::MouseMoveTo(DropView::Middle(v.other));
    CHECK(::GetCursor() == Cursor(IDC_NO));
    CHECK(v.other.questions.empty());
    // Leaving the target takes its highlight away, even though the window now under the pointer
    // cannot take the drop.
    CHECK_FALSE(v.localList.highlighted);
    // Over a local file row: refused too.
    v.localTree.flags = FIF_LOCAL_FILE;
    qvctl::MouseMoveTo(DropView::Middle(v.localTree));
    CHECK(::GetCursor() == Cursor(IDC_NO));

    // The refusals on the way do not end the drag: back over the folder, the same drag can still
    // be dropped.
    qvctl::MouseMoveTo(DropView::Middle(v.localList));
    qvctl::MouseUp();
    CHECK_FALSE(CDragDropManager::Global.IsDragging());
    CHECK(::GetCapture() == nullptr);
    // The handler must have run exactly once before the fields it filled are worth checking.
    REQUIRE(seen.count == 1);
    CHECK(v.view.Count(MM_DOWNLOAD) == 1);
    CHECK(seen.argument == DROP_COMMAND_ARGUMENT);
    CHECK(seen.dropSource == IDC_REMOTE_FILE);
    CHECK(seen.targetControl == IDC_LOCAL_FILE);
    CHECK(seen.targetItem == 5);
    REQUIRE(seen.hadTarget);
    CHECK(std::wstring(seen.target.Name) == L"in");
    REQUIRE(seen.hadSource);
    // The name from the time of the press, not "changed", which the list's record was given during
    // the drag.
    CHECK(std::wstring(seen.source.Name) == L"a.txt");
    CHECK(std::wstring(seen.source.Path) == L"/docs");
    CHECK_FALSE(v.localList.highlighted);
    CHECK(v.boxes.boxes.empty());
    // After the drop nothing is remembered: a later button press takes the current folder.
    CHECK(CDragDropManager::Global.GetTargetRecord() == nullptr);
    CHECK(CDragDropManager::Global.GetSourceRecord() == nullptr);
    CHECK(CDragDropManager::Global.GetDropSource() == 0);
    CHECK(v.other.questions.empty());
}

TEST_CASE("The place under the release is asked again: a target that changed since the last move refuses the drop" * doctest::test_suite("alone")) {
    DropView v;
    v.remoteList.draggable = true;
    v.remoteList.record = Record(FIF_AREA_PERSONAL | FIF_SERVER_FILE, 255, L"/", L"a.txt");
    v.localList.flags = FIF_LOCAL_FOLDER;
    v.view.Answer(MM_DOWNLOAD, LRESULT(0));

    v.DragOver(v.remoteList, v.localList);
    CHECK(::GetCursor() == Cursor(IDC_ARROW));
    // The list now shows a drive where the folder was (refilled without a mouse move).
    v.localList.flags = FIF_LOCAL_OTHER;
    v.localList.record = Record(FIF_LOCAL_OTHER, FIR_ALL, L"");
    // Counted after the last move and just before the release, so one question more can only come
    // from the release itself.
    const int askedBefore = v.localList.Asked(HITTEST_FLAGS);
    qvctl::MouseUp();
    CHECK(v.localList.Asked(HITTEST_FLAGS) == askedBefore + 1);
    CHECK(v.view.Count(MM_DOWNLOAD) == 0);
    REQUIRE(v.boxes.boxes.size() == 1);
    // The same outcome as the table's row for a server file on a drive row. The text shown is
    // looked up by number, so the language texts must be loaded by now.
    CHECK(v.boxes.boxes[0].text == GetLangText(9948).GetString());
    CHECK(v.boxes.boxes[0].caption == GetLangText(9874).GetString());
    CHECK(v.boxes.boxes[0].type == MB_OK);
    // The message number can still be read after the drop, while the target record is already
    // cleared.
    CHECK(CDragDropManager::Global.GetMessageNumber() == 9948);
    CHECK(CDragDropManager::Global.GetTargetRecord() == nullptr);
}

TEST_CASE("Esc or a lost capture ends a drag without a drop" * doctest::test_suite("alone")) {
    DropView v;
    v.remoteList.draggable = true;
    v.remoteList.record = Record(FIF_AREA_PERSONAL | FIF_SERVER_FILE, 255, L"/", L"a.txt");
    v.localList.flags = FIF_LOCAL_FOLDER;

    // doctest runs the whole test case again for each subcase, so both start with a fresh view and
    // the checks at the end apply to both ways of ending a drag.
    SUBCASE("Esc") {
        v.DragOver(v.remoteList, v.localList);
        CHECK(v.localList.highlighted);
        qvctl::PressKeyOn(v.remoteList.m_hWnd, VK_ESCAPE);
    }
    SUBCASE("another window takes the mouse") {
        v.DragOver(v.remoteList, v.localList);
        // Windows lets one window of the thread hold the capture, so this takes it from the source
        // control, which is told by WM_CAPTURECHANGED. It is released again afterwards so that the
        // check for no capture below holds in this subcase too.
        v.other.SetCapture();
        qvtest::Pump(20);
        ::ReleaseCapture();
    }
    CHECK_FALSE(CDragDropManager::Global.IsDragging());
    CHECK(::GetCapture() == nullptr);
    CHECK_FALSE(v.localList.highlighted);
    CHECK(CDragDropManager::Global.GetSourceRecord() == nullptr);
    // The button has been down since DragOver. Its release after the drag has ended must cause
    // neither a command nor a message box, and it leaves the mouse up for the next test.
    qvctl::MouseUp();
    CHECK(v.view.commands.empty());
    CHECK(v.boxes.boxes.empty());
}

TEST_CASE("A server item dropped on the desktop downloads into the desktop folder; a local item is not dropped there" * doctest::test_suite("alone")) {
    DropView v;
    qvctl::CDesktopStandIn desktop(CRect(760, 40, 960, 240));
    CDragDropManager::Global.Reset();
    REQUIRE(CDragDropManager::Global.GetDesktopWindow() == desktop.Window());
    Seen seen;
    v.view.Answer(MM_DOWNLOAD, Watch(seen));
    const POINT onDesktop{860, 140};

    v.remoteTree.draggable = true;
    v.remoteTree.record = Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 0xFFFF, L"/docs");
    // The drag is written out here because DragOver takes a child control as its target, and this
    // one ends at a point outside the view.
    qvctl::MouseMoveTo(DropView::Middle(v.remoteTree));
    qvctl::MouseDown();
    qvctl::MouseMoveTo(onDesktop);
    CHECK(::GetCursor() == Cursor(IDC_ARROW));
    qvctl::MouseUp();
    REQUIRE(seen.count == 1);
    CHECK(seen.targetControl == IDC_DESKTOP_TARGET);
    REQUIRE(seen.hadTarget);
    // None of the four item controls supplies this record: the manager fills it in for the
    // desktop, with the name from GetDesktopItem(0). Only the length of the date is checked.
    CHECK(seen.target.Flags == FIF_DESKTOP);
    CHECK(seen.target.Rights == FIR_ALL);
    CHECK(std::wstring(seen.target.Name) == GetDesktopItem(0)->Name);
    CHECK(std::wstring(seen.target.Date).size() == 19);

    v.localList.draggable = true;
    v.localList.record = Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\scratch", L"f.txt");
    qvctl::MouseMoveTo(DropView::Middle(v.localList));
    qvctl::MouseDown();
    qvctl::MouseMoveTo(onDesktop);
    // The opposite direction to the first drag: for the desktop, CanDrop allows a server source
    // and refuses a local one.
    CHECK(::GetCursor() == Cursor(IDC_NO));
    qvctl::MouseUp();
    // The one command is the download from the first drag. The local item added none, and no
    // message box either, as the table's row with 0 for both says.
    CHECK(v.view.commands.size() == 1);
    CHECK(v.boxes.boxes.empty());
}

TEST_CASE("A server folder dropped onto its own child is refused with 9949, onto another folder it is moved" * doctest::test_suite("alone")) {
    DropView v;
    Seen seen;
    v.view.Answer(MM_MOVE, Watch(seen));
    v.remoteTree.draggable = true;
    v.remoteTree.record = Record(FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 0xFFFF, L"/a");
    v.remoteList.flags = FIF_AREA_PERSONAL | FIF_SERVER_FOLDER;
    // Path and name together give "/a/b", which lies below the dragged node "/a".
    v.remoteList.record = Record(v.remoteList.flags, 255, L"/a", L"b");

    v.DragOver(v.remoteTree, v.remoteList);
    // The arrow shows although the drop will be refused: the cursor depends on the flags alone,
    // and the paths are compared only at the release.
    CHECK(::GetCursor() == Cursor(IDC_ARROW));
    qvctl::MouseUp();
    CHECK(seen.count == 0);
    REQUIRE(v.boxes.boxes.size() == 1);
    CHECK(v.boxes.boxes[0].text == GetLangText(9949).GetString());

    // The same row now stands for "/b", outside the dragged folder, so the second drag is a move.
    // Only the path differs between the two drops.
    v.remoteList.record = Record(v.remoteList.flags, 255, L"/", L"b");
    v.DragOver(v.remoteTree, v.remoteList);
    qvctl::MouseUp();
    REQUIRE(seen.count == 1);
    CHECK(seen.dropSource == IDC_REMOTE_TREE);
    CHECK(std::wstring(seen.source.Path) == L"/a");
    // The recorder keeps its boxes for the whole test, so this is still the one from the first
    // drop.
    CHECK(v.boxes.boxes.size() == 1);
}

TEST_CASE("Drags start only for readable files and folders, and the buttons' target is a control's current folder" * doctest::test_suite("alone")) {
    DropView v;
    CDragDropManager& manager = CDragDropManager::Global;
    // The value started is both the expected result of BeginDrag and the expected state of
    // IsDragging. The last two server folders of like flags differ in rights: 255 starts a drag, 2
    // does not, as it lacks the read right.
    const struct { const char* what; DWORD flags; DWORD rights; int started; } rows[] = {
        {"local file", FIF_LOCAL_FILE, FIR_ALL, 1},
        {"server folder", FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, 1},
        {"drive", FIF_LOCAL_OTHER, FIR_ALL, 0},
        {"closed share", FIF_SERVER_FOLDER | FIF_NUM_ZERO, 255, 0},
        {"server root", FIF_ROOT | FIF_AREA_PERSONAL, 255, 0},
        {"folder without the read right", FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 2, 0},
    };
    for (const auto& row : rows) {
        INFO(row.what);
        FILEITEMDATA record = Record(row.flags, row.rights, L"/");
        // The source is the remote list for all rows, even the local ones, so the outcome depends
        // on the record's flags and rights and not on whether they suit the control.
        CHECK(manager.BeginDrag(IDC_REMOTE_FILE, &record, 0, 5, 5) == row.started);
        CHECK(manager.IsDragging() == row.started);
        // Checks both directions: the list has the capture when a drag started, and does not have
        // it when the start was refused.
        CHECK((::GetCapture() == v.remoteList.m_hWnd) == (row.started == 1));
        // Runs after a refused start as well, where there is no drag to end, and leaves each row
        // without a drag or a capture for the next one.
        manager.Cancel();
        CHECK(::GetCapture() == nullptr);
    }
    FILEITEMDATA record = Record(FIF_LOCAL_FILE, FIR_ALL, L"C:\\");
    CHECK(manager.BeginDrag(300, &record, 0, 5, 5) == 0);  // not one of the four

    v.localList.folder = Record(FIF_CURRENT_FOLDER | FIF_LOCAL_FOLDER, FIR_ALL, L"C:\\scratch");
    // No row is meant, so the item is -1. It has to come back unchanged through DWORD_PTR, hence
    // the cast in the check below.
    v.localList.item = static_cast<LRESULT>(-1);
    manager.SetTarget(IDC_LOCAL_FILE);
    REQUIRE(manager.GetTargetRecord());
    CHECK(std::wstring(manager.GetTargetRecord()->Path) == L"C:\\scratch");
    CHECK(manager.GetTarget().control == IDC_LOCAL_FILE);
    CHECK(manager.GetTarget().item == static_cast<DWORD_PTR>(-1));
    // One question although the record was read twice: the manager keeps the answer and does not
    // ask the control again.
    CHECK(v.localList.Asked(HITTEST_FOLDER) == 1);
    manager.ClearTarget();
    CHECK(manager.GetTargetRecord() == nullptr);

    v.remoteTree.hasFolder = false;  // a tree has no current-folder record
    manager.SetSource(IDC_REMOTE_TREE);
    CHECK(manager.GetSourceRecord() == nullptr);
    // The control is remembered even though it gave no record, so code that uses a source has to
    // test the record by itself.
    CHECK(manager.GetSource().control == IDC_REMOTE_TREE);
    manager.SetTarget(IDC_REMOTE_FILE);
    CHECK(manager.GetTargetRecord() != nullptr);
    // Reset clears both sides: the target record just set and the source control that was
    // remembered without a record.
    manager.Reset();
    CHECK(manager.GetTargetRecord() == nullptr);
    CHECK(manager.GetSource().control == 0);
}
