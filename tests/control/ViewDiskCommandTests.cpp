// The explorer view's toolbar, command codes, server replies and shell drops, with a stand-in main
// control that records what the view hands it.
#include "tests/control/ViewDiskFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "tests/control/LocalFixtures.h"
#include "tests/control/DropFixtures.h"
#include "control/dialogs/FolderNameDialogRes.h"
#include "control/explorer/CopyMove.h"
#include "control/explorer/DragDropManager.h"
#include "control/explorer/RemotePane.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/FormCapacity.h"
#include "control/pages/PropertyDialog.h"
#include "control/pages/SendMailDialog.h"
#include "common/QuarvText.h"
#include <shlobj.h>
#include <winioctl.h>

using qvctl::MakeRecord;
using qvctl::RecordPtr;
using Rows = std::vector<std::wstring>;

namespace {

// Returns the text as std::wstring so that a check can join pieces with + and compare the result
// with a window's text by value, as in Lang(9870) + L" : gadget". The expected wording then comes
// from the same numbered table in whatever language is loaded.
std::wstring Lang(int number) { return GetLangText(number).GetString(); }

// The last message's place on a row of a list, as the item controls read it. The pointer is the
// whole display's: another test program may move it between the move and its message, so the
// place is checked through the list's own answer and taken again.
void PointAtRow(CListCtrl& list, int row) {
    // Up to twenty rounds of move, ask and, when the answer is another row, a short pump before
    // the next move. The row has to exist already, since its centre is what the pointer is moved
    // to.
    for (int attempt = 0; attempt < 20; ++attempt) {
        qvctl::PointAt(&list, qvctl::CentreOf(list, row));
        if (list.SendMessage(WM_QUARV_COMMAND, MM_HITTEST, HITTEST_ITEM) == row) return;
        qvtest::Pump(20);
    }
    // FAIL ends the test case, so a caller that gets control back may rely on the pointer having
    // been over the row when the list was last asked.
    FAIL("the pointer stays away from row " << row);
}

// Asks Windows for the button's state instead of asking the view. For a null window
// IsWindowEnabled returns FALSE, so an id without a control reads the same as a greyed button.
bool Enabled(CWnd* view, int id) { return ::IsWindowEnabled(::GetDlgItem(view->GetSafeHwnd(), id)) != FALSE; }

// The server list on a folder of the given kind and rights with one row of the given type under
// the cursor.
void ServerRow(qvctl::ViewStage& stage, DWORD flags, DWORD rights, const wchar_t* type, const wchar_t* name) {
    // The pane is shown first because the pointer can only be put over a row that is on screen.
    // The folder is set before the row is added, and the pointer is placed last, when the row has
    // its final place.
    CViewDisk* view = stage.view;
    view->ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
    CRemoteFile& list = view->GetRemoteFile();
    // The tests call this helper several times on one stage. Without emptying the list the count
    // below would grow with each call and the pointer could land on a row of an earlier case.
    list.DeleteAllItems();
    FILEITEMDATA folder;
    folder.Flags = flags;
    folder.Rights = rights;
    FILEITEMDATA::SetText(folder.Path, L"/");
    list.SetParentItem(&folder);
    // The record is a temporary that lives until the end of this statement, which covers the whole
    // AddRow call. Name and alias get the same text, so it makes no difference to the tests which
    // of the two the list shows.
    list.AddRow(MakeRecord("file", "list", {{"type", type}, {"name", name}, {"alias", name}, {"size", L"10"}}).get());
    // Closes the batch that AddRow belongs to, before the row count and the row's position are
    // read.
    list.EndRowBatch();
    REQUIRE(list.GetItemCount() == 1);
    PointAtRow(list, 0);
}

// A drop of shell paths as the shell gives it to a window.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // The count starts at 1 for the extra zero that ends the whole list, and each path adds its
    // length plus its own zero. For the paths "ab" and "c" that is 1 + 3 + 2 = 6 characters: a, b,
    // 0, c, 0, 0.
    size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    // GMEM_ZEROINIT supplies all the terminators, so the loop below copies only the characters of
    // the paths. The block is movable, as the handle in a drop is, and therefore has to be locked
    // to get a pointer to it.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    // pFiles is an offset in bytes from the start of the structure, not a pointer. The list of
    // names begins right behind the header, and fWide marks it as UTF-16.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    // The step over the header is made on a byte pointer, because adding to a DROPFILES or wchar_t
    // pointer would count in units of those types.
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES));
    for (const auto& p : paths) {
        std::copy(p.begin(), p.end(), text);
        // Moves past the path and the zero left behind it, so the next path starts a new string
        // instead of running on from this one.
        text += p.size() + 1;
    }
    ::GlobalUnlock(memory);
    // The block is not freed here. It leaves as the handle that the tests pass in the WPARAM of
    // WM_DROPFILES.
    return static_cast<HDROP>(memory);
}

}  // namespace

// Each table row sets the login state, the server folder with one item and, for focus 212, a local
// item, then sends MM_FOCUS and reads the buttons. Two further cases after the table change one
// thing at a time: the local list's folder, and the focus itself.
TEST_CASE("The toolbar follows the focused control its item and both lists' folders") {
    qvctl::PointerLock pointer;  // the items are found under the pointer
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    qvtest::ScratchFolder local;
    REQUIRE(qvctl::MakeFile(local.File(L"notes.txt"), 100));
    std::unique_ptr<LOCALITEMDATA> folder = qvctl::LocalItem(local.Path());
    REQUIRE(folder);
    // The two kinds of server folder the table uses. The personal one is the user's own root; the
    // shared one carries the user area flag and no root flag, so there the outcome depends on the
    // rights given beside it.
    const DWORD personal = FIF_AREA_PERSONAL | FIF_ROOT | FIF_SERVER_FOLDER;
    const DWORD shared = FIF_AREA_USER | FIF_SERVER_FOLDER;
    // The four bools are the expected states of the buttons that depend on the item and the
    // folders. Notice and Options have no column because they follow the logged field directly.
    struct Row {
        const char* name;
        bool logged;
        int focus;
        DWORD serverFlags, serverRights;
        const wchar_t* type;
        bool makeFolder, remove, download, upload;
    };
    // Focus 210 is the server list and 212 the local one. The shared rows take the rights apart: 4
    // allows Download but not Upload, 2 does not allow Download, and 6, which is 4 + 2, allows
    // Upload. Make folder and Delete stay off for another user's file even where Download is on.
    const Row rows[] = {
        {"own file", true, 210, personal, 255, L"F", true, true, true, false},
        {"own folder", true, 210, personal, 255, L"D", true, true, true, false},
        {"logged out", false, 210, personal, 255, L"F", false, false, false, false},
        {"another user's file shared for download", true, 210, shared, 4, L"F", false, false, true, false},
        {"another user's file shared without download", true, 210, shared, 2, L"F", false, false, false, false},
        {"a local file into an own folder", true, 212, personal, 255, L"F", false, true, false, true},
        {"a local file into a shared folder without upload", true, 212, shared, 4, L"F", false, true, false, false},
        {"a local file into a shared folder with upload", true, 212, shared, 6, L"F", false, true, false, true},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        stage.socket.SetStatus(row.logged ? SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN : SOCK_STATUS_CONNECTED);
        // The server list is filled for the local rows too, because its folder is the destination
        // that decides Upload. With the same local file, rights 4 leave Upload off and rights 6
        // turn it on.
        ServerRow(stage, row.serverFlags, row.serverRights, row.type, L"item");
        if (row.focus == 212) {
            view->ShowLocalPane(IDC_VIEWDISK_LOCALFILE);
            CLocalFile& list = view->GetLocalFile();
            // The scratch folder holds notes.txt and nothing else, so exactly one row must come
            // in.
            REQUIRE(list.FillFolder(folder.get()) == 1);
            list.SetParentItem(folder->Convert());
            // ServerRow has left the pointer over the server list. There is one pointer, so it has
            // to be moved to the local row before the focus goes to the local list, or no local
            // item would be found under it.
            PointAtRow(list, 0);
        }
        // The focus message comes after the status, the folders and the pointer are in place,
        // since the button states read below are those left by this message.
        view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, row.focus);
        CHECK(view->GetFocusCtrl() == row.focus);
        CHECK(Enabled(view, IDC_VIEWDISK_MAKEFOLDER) == row.makeFolder);
        CHECK(Enabled(view, IDC_VIEWDISK_DELETE) == row.remove);
        CHECK(Enabled(view, IDC_VIEWDISK_DOWNLOAD) == row.download);
        CHECK(Enabled(view, IDC_VIEWDISK_UPLOAD) == row.upload);
        CHECK(Enabled(view, IDC_VIEWDISK_OPTIONS) == row.logged);
        CHECK(Enabled(view, IDC_VIEWDISK_NOTICE) == row.logged);
        // Mail and Connect whatever the state.
        CHECK(Enabled(view, IDC_VIEWDISK_MAIL));
        CHECK(Enabled(view, IDC_VIEWDISK_CONNECT));
        // The active form is the focused control itself, not the view that holds it.
        CHECK(GetActiveForm() == view->GetDlgItem(row.focus));
    }
    // A local shell object as the local list's folder greys Download.
    stage.socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
    // A folder that has every right but is marked as a local object of another kind, so a greyed
    // button cannot come from missing rights.
    FILEITEMDATA shell;
    shell.Flags = FIF_LOCAL_OTHER;
    shell.Rights = FIR_ALL;
    view->GetLocalFile().SetParentItem(&shell);
    // The same server folder, rights and file type as the first table row, where Download was
    // enabled. What differs is the local list's folder, which would be the place to download to.
    ServerRow(stage, personal, 255, L"F", L"item");
    view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 210);
    CHECK_FALSE(Enabled(view, IDC_VIEWDISK_DOWNLOAD));
    // No control: nothing that needs an item.
    view->OnSelectCtrl(0);
    CHECK_FALSE(Enabled(view, IDC_VIEWDISK_MAKEFOLDER));
    CHECK_FALSE(Enabled(view, IDC_VIEWDISK_DOWNLOAD));
    CHECK(view->GetFocusCtrl() == 0);
}

TEST_CASE("Home Notice Options Manager and Mail reach their requests and dialogs") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord(L"kim", 3);
    // A mark taken before an action lets SentSince return the requests that came after it, so what
    // the login sent does not count here.
    size_t mark = stage.Mark();
    qvhost::Click(view, IDC_VIEWDISK_HOME);
    std::vector<std::string> sent = stage.SentSince(mark);
    // The order is part of the check: the capacity request goes first and the notice list second,
    // which is why the two are looked up by index.
    REQUIRE(sent.size() == 2);
    CHECK(sent[0].find("monitor.list?") != std::string::npos);
    CHECK(sent[0].find("option=capacity") != std::string::npos);
    CHECK(sent[1].find("board.list?") != std::string::npos);
    CHECK(sent[1].find("range=10") != std::string::npos);
    CHECK(view->GetBoardList().IsWindowVisible());

    // A null sub selects the other record check: the Notice page gets a board command with its
    // subcommand and range, while the Options page gets a record that carries the user's id.
    struct Row {
        const char* name;
        int button;
        WPARAM code;
        int mask, start;
        bool parentIsView;
        const char* sub;
    };
    // In both rows start is a bit that mask contains: 0x2000 is the whole of the Notice mask, and
    // 0x40000000 is part of 0x52400000. The Manager further down keeps to the same rule, with
    // 0x20000000 inside 0x200A0000.
    const Row rows[] = {
        {"Notice", IDC_VIEWDISK_NOTICE, MM_CLICK_NOTICE, 0x2000, 0x2000, false, "check"},
        {"Options", IDC_VIEWDISK_OPTIONS, MM_CLICK_OPTION, 0x52400000, 0x40000000, true, nullptr},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        // The first pass clicks the button and the second sends the matching command code. Both
        // have to open the same pages with the same record, so they share all the checks.
        for (int way = 0; way < 2; ++way) {
            // The counter runs on from one showing to the next, so the test compares it with the
            // value just before the action. Only when it has risen by one does GetLastShowing
            // describe this action and not an earlier one.
            const int before = CPropertyDialog::GetShowingCount();
            if (way == 0) qvhost::Click(view, row.button);
            else view->SendMessage(WM_QUARV_COMMAND, row.code, 0);
            REQUIRE(CPropertyDialog::GetShowingCount() == before + 1);
            const CPropertyDialog::Showing& showing = CPropertyDialog::GetLastShowing();
            CHECK(showing.mask == row.mask);
            CHECK(showing.start == row.start);
            CHECK(showing.owner == view);
            CHECK((showing.parent == view) == row.parentIsView);
            if (row.sub) {
                CHECK(showing.record.IsCommand("board"));
                CHECK(showing.record.IsSubCommand(row.sub));
                CHECK(showing.record.GetString("range") == L"0");
            } else {
                CHECK(showing.record.GetString("id") == L"kim");
            }
        }
    }
    // The Manager opens for an administrator only.
    int before = CPropertyDialog::GetShowingCount();
    view->SendMessage(WM_QUARV_COMMAND, MM_CLICK_ADMIN, 0);
    CHECK(CPropertyDialog::GetShowingCount() == before);
    // The same code that opened nothing a moment ago is sent again, with the login record's author
    // value as the one change between the two calls.
    g_LoginInfo.SetInt("author", 1);
    view->SendMessage(WM_QUARV_COMMAND, MM_CLICK_ADMIN, 0);
    REQUIRE(CPropertyDialog::GetShowingCount() == before + 1);
    CHECK(CPropertyDialog::GetLastShowing().mask == 0x200A0000);
    CHECK(CPropertyDialog::GetLastShowing().start == 0x20000000);
    CHECK(CPropertyDialog::GetLastShowing().parent == nullptr);
    // Logged out: Notice and Options open nothing.
    stage.socket.SetStatus(SOCK_STATUS_CONNECTED);
    // Taken afresh, because the Manager has raised the count by one since the last reading.
    before = CPropertyDialog::GetShowingCount();
    view->SendMessage(WM_QUARV_COMMAND, MM_CLICK_NOTICE, 0);
    view->SendMessage(WM_QUARV_COMMAND, MM_CLICK_OPTION, 0);
    CHECK(CPropertyDialog::GetShowingCount() == before);

    // The socket status is still the logged-out one set above, so this also shows that Mail opens
    // without a login.
    const int mails = CSendMailDialog::GetShowingCount();
    qvhost::Click(view, IDC_VIEWDISK_MAIL);
    REQUIRE(CSendMailDialog::GetShowingCount() == mails + 1);
    CHECK(CSendMailDialog::GetLastShowing().parent == &view->GetRemoteFile());
    CHECK(CSendMailDialog::GetLastShowing().flags == 1);
}

TEST_CASE("Make folder asks a name and sends it for a server control only") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    ServerRow(stage, FIF_AREA_PERSONAL | FIF_ROOT | FIF_SERVER_FOLDER, 255, L"D", L"docs");
    struct Row {
        int focus;
        bool sent;
    };
    // The same dialog script runs for both rows, so the outcome depends on the focus alone: 210,
    // the server list, gives one request and 212, the local list, gives none.
    const Row rows[] = {{210, true}, {212, false}};
    for (const Row& row : rows) {
        INFO("focus " << row.focus);
        view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, row.focus);
        const size_t mark = stage.Mark();
        qvctl::ModalScript script;
        // The steps are queued before the command goes out, because a modal dialog holds the
        // SendMessage call until it closes and the test could not type into it afterwards.
        script.Then([](CWnd* dialog) { qvctl::Type(dialog, IDC_FOLDERNAME_EDIT, L"new folder"); })
            .Then([](CWnd* dialog) { qvctl::Click(dialog, IDOK); });
        script.Run([&] {
            view->SendMessage(WM_QUARV_COMMAND, MM_CLICK_NEWFOLDER, 0);
            // The view's own return value says nothing about the dialog, so the callback hands the
            // script a fixed IDOK as its result.
            return static_cast<INT_PTR>(IDOK);
        });
        std::vector<std::string> sent = stage.SentSince(mark);
        REQUIRE(sent.size() == (row.sent ? 1u : 0u));
        if (row.sent) {
            // The request is parsed back so that the name with its space is compared as one whole
            // value. The path must be that of the folder selected in the server tree.
            CQuarvParse request;
            request.Parse(sent[0].c_str());
            CHECK(request.IsSubCommand("make"));
            CHECK(request.GetString("name") == L"new folder");
            CHECK(request.GetString("path") == view->GetRemoteTree().GetSelectedPath());
        }
    }
}

TEST_CASE("Delete tells the focused control and forwards only server deletes") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    // One record serves all four rows. It stays owned here while the messages carry its bare
    // pointer, and its text is compared as a whole, so a forwarded delete has to arrive unchanged.
    auto request = MakeRecord("file", "delete", {{"name", L"a.txt"}, {"path", L"/"}});
    struct Row {
        int focus;
        size_t sent;
    };
    // 209 and 210 forward the record to the server. 211 and 212 are on the local side and must
    // send nothing, although they receive the very same message.
    const Row rows[] = {{209, 1}, {210, 1}, {211, 0}, {212, 0}};
    for (const Row& row : rows) {
        INFO("focus " << row.focus);
        view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, row.focus);
        const size_t mark = stage.Mark();
        view->SendMessage(WM_QUARV_COMMAND, MM_DELETE, reinterpret_cast<LPARAM>(request.get()));
        std::vector<std::string> sent = stage.SentSince(mark);
        REQUIRE(sent.size() == row.sent);
        if (row.sent) CHECK(sent[0] == request->GetText());
    }
}

TEST_CASE("Log out during a transfer: No keeps it and Yes stops the transfer before the logout") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    qvctl::CStandIn transfer(qvctl::Role::ActiveForm);
    SetActiveForm(nullptr);
    SetTransferDlg(&transfer);
    // The transfer bit beside the login bit is what puts the view in the middle of a transfer, the
    // state in which Connect has to ask before it logs out.
    stage.socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN | SOCK_STATUS_TRANSFER);
    // The answer is laid down before the click, since the question comes up while the click is
    // being handled.
    stage.boxes.Answer(IDNO);
    qvhost::Click(view, IDC_VIEWDISK_CONNECT);
    qvtest::Pump(50);
    REQUIRE(stage.boxes.boxes.size() == 1);
    CHECK(stage.boxes.boxes[0].text == Lang(9935) + L"\r\n\r\n" + Lang(9938));
    CHECK(stage.boxes.boxes[0].caption == Lang(9000));
    // After No, neither side may have been told anything: no logout for the main control and no
    // end for the transfer.
    CHECK(stage.main.Count(MM_LOGOUT) == 0);
    CHECK(transfer.Count(MM_END) == 0);

    // The status has not been touched since the first click, so the same question comes again and
    // the answer is all that differs.
    stage.boxes.Answer(IDYES);
    qvhost::Click(view, IDC_VIEWDISK_CONNECT);
    qvtest::Pump(50);
    REQUIRE(transfer.Count(MM_END) == 1);
    // The running item is cancelled: an MM_END with 2040 would leave it running.
    CHECK(transfer.Last(MM_END)->argument == 0);
    REQUIRE(stage.main.Count(MM_LOGOUT) == 1);
    CHECK(stage.main.Last(MM_LOGOUT)->argument == 0);
    // The server side is emptied at once.
    CHECK(view->GetRemoteFile().GetItemCount() == 0);
    SetTransferDlg(nullptr);

    // Embedded, Connect ends instead.
    qvctl::ViewStage web(APP_TYPE_WEB);
    web.LoginRecord();
    web.view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VIEWDISK_CONNECT, BN_CLICKED), 0);
    qvtest::Pump(30);
    REQUIRE(web.main.Count(MM_END) == 1);
    // The embedded view sends MM_END with the code itself as the argument, where the desktop view
    // sent MM_LOGOUT with 0.
    CHECK(web.main.Last(MM_END)->argument == MM_END);
    CHECK(web.main.Count(MM_LOGOUT) == 0);
}

TEST_CASE("Embedded Upload and Download announce the small transfer program and never ask for the transfer window") {
    struct Row {
        int type;
        bool embedded;
    };
    // One stage is built for each program type, since the type is given to its constructor. Both
    // web types must behave alike and differ from the desktop.
    const Row rows[] = {{APP_TYPE_DESKTOP, false}, {APP_TYPE_WEB, true}, {APP_TYPE_WEB_VEMBROK, true}};
    for (const Row& row : rows) {
        INFO("type " << row.type);
        qvctl::ViewStage stage(row.type);
        stage.LoginRecord();
        for (WPARAM code : {WPARAM(MM_CLICK_DOWNLOAD), WPARAM(MM_CLICK_UPLOAD)}) {
            // Emptied for each code, so that the counts belong to this code alone and front() is
            // the first command it caused.
            stage.main.commands.clear();
            stage.view->SendMessage(WM_QUARV_COMMAND, code, 0);
            qvtest::Pump(20);
            CHECK((stage.main.Count(MM_PEER_SMALL) == 1) == row.embedded);
            // The announcement has to be the first thing the main control hears, ahead of whatever
            // else the command sends.
            if (row.embedded) CHECK(stage.main.commands.front().code == MM_PEER_SMALL);
            // The code that asks for the transfer window differs by direction. The desktop must
            // send the matching one once, and the embedded types must not.
            const WPARAM window = code == MM_CLICK_DOWNLOAD ? MM_DOWNLOAD : MM_UPLOAD;
            CHECK((stage.main.Count(window) == 1) == !row.embedded);
            CHECK(CDragDropManager::Global.GetTargetRecord() == nullptr);
        }
    }
}

TEST_CASE("Replies: listing ends with and without a size a folder-only listing other users and unknown commands") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    // A known starting value shows whether a listing end has written the size.
    g_LoginInfo.SetInt64("size", 777);
    struct SizeRow {
        const wchar_t* size;
        __int64 kept;
    };
    // The two sizes that must be ignored come before the valid one: "0" and "-5" leave 777
    // standing, and then "4096" replaces it. In the other order the 777 would already be gone when
    // they are tried.
    const SizeRow sizes[] = {{L"0", 777}, {L"-5", 777}, {L"4096", 4096}};
    for (const SizeRow& row : sizes) {
        INFO(qvtest::Narrow(row.size));
        stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/"}, {"size", row.size}}));
        CHECK(g_LoginInfo.GetSize() == row.kept);
    }

    // A folder-only listing makes nodes and no rows.
    CRemoteTree& tree = view->GetRemoteTree();
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    // Emptied first, so that the zero rows checked after the listing say something about the
    // folder-only option and not about what was there before.
    view->GetRemoteFile().DeleteAllItems();
    stage.Reply(MakeRecord("file", "list", {{"option", L"folder"}, {"type", L"D"}, {"name", L"only"}, {"alias", L"only"}, {"path", L"/"}}));
    stage.Reply(MakeRecord("file", "list", {{"option", L"folder"}, {"status", L"end"}, {"path", L"/"}}));
    CHECK(qvctl::ChildNamed(tree, personal, L"only"));
    CHECK(view->GetRemoteFile().GetItemCount() == 0);

    // "user"/"view" of another user leaves the login record; the user's own joins it.
    stage.Reply(MakeRecord("user", "view", {{"id", L"lee"}, {"domain", L"demo"}, {"name", L"Lee"}, {"pw", L"x"}}));
    // The reply's id is lee while kim is logged in, so the name from the login stays.
    CHECK(g_LoginInfo.GetName() == L"Kim Minsu");
    // The same reply shape with the user's own id. The new name is taken over, but the pw value in
    // the reply must not displace the password of the login.
    stage.Reply(MakeRecord("user", "view", {{"id", L"kim"}, {"domain", L"demo"}, {"name", L"Kim M."}, {"pw", L"other"}}));
    CHECK(g_LoginInfo.GetName() == L"Kim M.");
    CHECK(g_LoginInfo.GetPW() == L"kim1234");
    CHECK(g_LoginInfo.GetID() == L"kim");

    stage.Reply(MakeRecord("gadget", "none", {{"status", L"ok"}}));
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_ERROR) == Lang(9870) + L" : gadget");

    // A refused "make" is shown in the status line.
    stage.Reply(MakeRecord("file", "make", {{"status", L"error"}, {"num", L"9941"}}));
    // The reply carries only a number, and the status line shows the text that the number stands
    // for in the language table, after the general error prefix.
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_ERROR) == Lang(9870) + L" : " + Lang(9941));
}

TEST_CASE("A refused rename or delete is shown and the folder is listed again, the tree left as it was") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    CRemoteTree& tree = view->GetRemoteTree();
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    tree.SelectItem(personal);
    // Lets the messages posted by the selection run before the replies are fed in, so the folder
    // is settled when the node arrives.
    qvtest::Pump(30);
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"name", L"keep"}, {"alias", L"keep"}, {"path", L"/"}}));
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"status", L"end"}, {"path", L"/"}}));
    // The node has to be there at the start, or its presence after a refusal would prove nothing.
    REQUIRE(qvctl::ChildNamed(tree, personal, L"keep"));
    struct Row {
        const char* sub;
        std::vector<std::pair<const char*, const wchar_t*>> keys;
    };
    const Row rows[] = {
        {"update", {{"status", L"error"}, {"num", L"9945"}, {"name", L"renamed"}, {"oldname", L"keep"}, {"path", L"/"}}},
        {"delete", {{"status", L"error"}, {"num", L"9945"}, {"name", L"keep"}, {"path", L"/"}}},
    };
    for (const Row& row : rows) {
        INFO(row.sub);
        // The keys come from the table at run time, so the record is put together one key at a
        // time. Build comes after the last key, so that the finished text holds them all.
        RecordPtr reply(new CQuarvParse);
        reply->Reset();
        reply->SetCommand("file");
        reply->SetSubCommand(row.sub);
        for (const auto& key : row.keys) reply->SetString(key.first, key.second);
        reply->Build();
        // Marked inside the loop and after the set-up, so the single request found below is the
        // new listing that this refusal caused.
        const size_t mark = stage.Mark();
        stage.Reply(reply);
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_ERROR) == Lang(9870) + L" : " + Lang(9945));
        CHECK(qvctl::ChildNamed(tree, personal, L"keep"));
        // The refused rename names both the old and the new folder. A tree that changed before
        // looking at the status would show "renamed" here.
        CHECK_FALSE(qvctl::ChildNamed(tree, personal, L"renamed"));
        std::vector<std::string> sent = stage.SentSince(mark);
        REQUIRE(sent.size() == 1);
        CHECK(sent[0].find("file.list?") != std::string::npos);
    }
    // An accepted rename of option "file" renames the node.
    stage.Reply(MakeRecord("file", "update", {{"option", L"file"}, {"status", L"ok"}, {"name", L"renamed"}, {"oldname", L"KEEP"}, {"path", L"/"}}));
    CHECK(qvctl::ChildNamed(tree, personal, L"renamed"));
}

TEST_CASE("Replies are copied apart from requests and a posted request is sent as it was built") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    const size_t mark = stage.Mark();
    // The refresh posts its request; a reply and a second request come before the main control reads it.
    view->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 4);
    stage.Reply(MakeRecord("file", "view", {{"status", L"ok"}, {"name", L"reply"}}));
    view->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 8);
    // The view keeps one record for its requests and another for its replies. The second refresh
    // rewrites the first of them, and the reply that came between stays readable in the other.
    CHECK(view->GetRequest()->IsSubCommand("list"));
    CHECK(view->GetReply()->IsSubCommand("view"));
    std::vector<std::string> sent = stage.SentSince(mark);
    REQUIRE(sent.size() == 2);
    CHECK(sent[0].find("file.list?") != std::string::npos);
    CHECK(sent[0].find("option=all") != std::string::npos);
    CHECK(sent[1].find("option=folder") != std::string::npos);
    CHECK(sent[0].find("quota=0") != std::string::npos);
    // The word "reply" is the name carried by the record that came in between. It would turn up
    // here if the posted request shared its storage with the incoming reply.
    CHECK(sent[0].find("reply") == std::string::npos);
}

TEST_CASE("Two move replies in a row reach the copy and move dialog while it is the active form") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    qvctl::CStandIn dialog(qvctl::Role::ActiveForm);
    dialog.recordCodes = {MM_MOVE, MM_COPY, MM_RECEIVE};
    SetActiveForm(&dialog);
    // The two moves have different names, so the check on index 1 shows that the second reply
    // arrived with its own content and was not a repeat of the first.
    stage.Reply(MakeRecord("file", "move", {{"status", L"list"}, {"name", L"a"}}));
    stage.Reply(MakeRecord("file", "move", {{"status", L"ok"}, {"name", L"b"}}));
    stage.Reply(MakeRecord("file", "copy", {{"status", L"ok"}, {"name", L"c"}}));
    // Neither a move nor a copy, so it reaches the active form under the general code MM_RECEIVE.
    stage.Reply(MakeRecord("share", "list", {{"status", L"ok"}}));
    REQUIRE(dialog.Count(MM_MOVE) == 2);
    CHECK(dialog.Lines(MM_MOVE)[1].find("name=b") != std::string::npos);
    CHECK(dialog.Count(MM_COPY) == 1);
    CHECK(dialog.Count(MM_RECEIVE) == 1);
    SetActiveForm(nullptr);
    // Without an active form the replies are dropped.
    stage.Reply(MakeRecord("file", "move", {{"status", L"ok"}}));
    CHECK(dialog.Count(MM_MOVE) == 2);
    // A drop's move makes the real dialog the active form and shows it.
    view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, 210);
    view->SendMessage(WM_QUARV_COMMAND, MM_MOVE, 0);
    CHECK(GetActiveForm() == view->GetCopyMove());
    CHECK(view->GetCopyMove()->IsWindowVisible());
    view->GetCopyMove()->ShowWindow(SW_HIDE);
}

TEST_CASE("The listing road: the user's id the status line the history Back without history and Up on a root") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    CRemoteTree& tree = view->GetRemoteTree();
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    tree.SelectItem(personal);
    qvtest::Pump(30);
    const size_t mark = stage.Mark();
    // The request is built without an id, so the id found in the sent text must have been put in
    // by the view from the login.
    auto request = MakeRecord("file", "list", {{"option", L"all"}, {"path", L"/docs"}});
    CHECK(view->SendMessage(WM_QUARV_COMMAND, MM_USERINFO, reinterpret_cast<LPARAM>(request.get())) == 1);
    std::vector<std::string> sent = stage.SentSince(mark);
    REQUIRE(sent.size() == 1);
    CQuarvParse out;
    out.Parse(sent[0].c_str());
    CHECK(out.GetString("id") == L"kim");
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_ERROR) == Lang(9872) + L" : /docs");
    // The history records the selected tree node, here the personal root, even though the request
    // itself asks for /docs.
    CHECK(view->GetRemotePane()->GetHistoryEntry() == personal);
    // A null listing, Back and Next return 0; Up on a root changes nothing.
    CHECK(view->SendMessage(WM_QUARV_COMMAND, MM_USERINFO, 0) == 0);
    // A zero argument means there is no node to go to, and both directions answer that with 0. Up
    // takes its start from the tree and returns 1 even when the selection stays where it is.
    CHECK(view->SendMessage(WM_QUARV_COMMAND, MM_BACK, 0) == 0);
    CHECK(view->SendMessage(WM_QUARV_COMMAND, MM_FORWARD, 0) == 0);
    CHECK(view->SendMessage(WM_QUARV_COMMAND, MM_UP, 0) == 1);
    CHECK(tree.GetSelectedItem() == personal);
    // Back: the listing it brings is not recorded; the next ordinary one is.
    const int position = view->GetRemotePane()->GetHistoryPosition();
    // Here the argument is the node to go back to. Selecting it brings a listing, which the pump
    // lets run, and the history position must not move because of it.
    view->SendMessage(WM_QUARV_COMMAND, MM_BACK, reinterpret_cast<LPARAM>(tree.GetRootOfKind(FIF_AREA_ADMIN)));
    qvtest::Pump(30);
    CHECK(view->GetRemotePane()->GetHistoryPosition() == position);
    // An ordinary listing straight afterwards moves the position by exactly one, so the pause in
    // recording covers the one listing that Back brought.
    view->SendMessage(WM_QUARV_COMMAND, MM_USERINFO, reinterpret_cast<LPARAM>(request.get()));
    CHECK(view->GetRemotePane()->GetHistoryPosition() == position + 1);
    // Codes the view does not know return 1.
    CHECK(view->SendMessage(WM_QUARV_COMMAND, 2999, 0) == 1);
}

TEST_CASE("Shell drops: a file a folder a missing path a sparse file over 4 GiB and refused destinations") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    qvtest::ScratchFolder local;
    REQUIRE(qvctl::MakeFile(local.File(L"report 1.txt"), 1234));
    REQUIRE(::CreateDirectoryW(local.File(L"photos").c_str(), nullptr));
    const std::wstring big = local.File(L"big.bin");
    {
        // The file is made sparse so that its 5 GiB need not take up that much disk. Its size is
        // what matters: the low 32 bits of 5368709120 are 1073741824, so a size cut to a DWORD
        // would come out as 1 GiB.
        HANDLE file = ::CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        // DeviceIoControl needs somewhere to write the byte count when it is called without an
        // OVERLAPPED structure.
        DWORD returned = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER size;
        size.QuadPart = 5LL * 1024 * 1024 * 1024;
        // Moving the file pointer and then setting the end of the file there gives the length
        // without writing any data.
        REQUIRE(::SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
        REQUIRE(::SetEndOfFile(file));
        ::CloseHandle(file);
    }
    // A long path is read whole.
    std::wstring deep = local.Path();
    // The folders are made one at a time because CreateDirectoryW makes only the last part of a
    // path. Each step adds 28 characters, so six add 168, and the file name with its backslash
    // adds 39. That is 207 in all, over the 200 required below whatever the scratch folder's own
    // path is.
    for (int i = 0; i < 6; ++i) {
        deep += L"\\a rather long folder name " + std::to_wstring(i);
        REQUIRE(::CreateDirectoryW(deep.c_str(), nullptr));
    }
    const std::wstring longFile = deep + L"\\the file at the end of a long path.txt";
    REQUIRE(longFile.size() > 200);
    REQUIRE(qvctl::MakeFile(longFile, 5));

    FILEITEMDATA own;
    own.Flags = FIF_AREA_PERSONAL | FIF_ROOT | FIF_SERVER_FOLDER;
    own.Rights = 255;
    FILEITEMDATA::SetText(own.Path, L"/docs");
    // The server list's folder is where a drop goes, so its path /docs is the target expected in
    // each queued record.
    view->GetRemoteFile().SetParentItem(&own);
    stage.main.commands.clear();
    // Five paths are dropped in one go. The missing one stands in the middle, so the two behind it
    // show that it is passed over without ending the drop.
    view->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({local.File(L"report 1.txt"), local.File(L"photos"),
                                                                      local.File(L"missing.txt"), big, longFile})),
                      0);
    const std::vector<std::string> queued = stage.main.Lines(MM_BACKUP);
    REQUIRE(queued.size() == 4);
    struct Want {
        const wchar_t* name;
        const wchar_t* type;
        __int64 size;
    };
    const Want wants[] = {{L"report 1.txt", L"F", 1234},
                          {L"photos", L"D", 0},
                          {L"big.bin", L"F", 5LL * 1024 * 1024 * 1024},
                          {L"the file at the end of a long path.txt", L"F", 5}};
    for (size_t i = 0; i < 4; ++i) {
        INFO(i);
        CQuarvParse record;
        record.Parse(queued[i].c_str());
        CHECK(record.GetString("name") == wants[i].name);
        CHECK(record.GetString("type") == wants[i].type);
        // Read as 64 bits, or the size of the large file would not survive the comparison. The
        // folder comes with size 0.
        CHECK(record.GetInt64("size") == wants[i].size);
        CHECK(record.GetString("status") == L"client");
        CHECK(record.GetString("target") == L"/docs");
    }
    CQuarvParse last;
    last.Parse(queued[3].c_str());
    // The path is the folder that holds the dropped file, without the file's name, which travels
    // in its own key.
    CHECK(last.GetString("path") == CString(deep.c_str()));
    // The whole drop ends in one upload command, and it is the last command recorded. By then all
    // four items are queued.
    REQUIRE(stage.main.Count(MM_UPLOAD) == 1);
    CHECK(stage.main.commands.back().code == MM_UPLOAD);

    struct Refused {
        const char* name;
        DWORD flags, rights;
        bool logged;
    };
    // Each row fails for its own reason: the first has full rights but lies in another user's
    // area, the second is the user's own area with rights 4 only, and the third has both but no
    // login.
    const Refused refused[] = {
        {"another user's area without a share mark", FIF_AREA_USER | FIF_SERVER_FOLDER, 255, true},
        {"a folder without the upload right", FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 4, true},
        {"logged out", FIF_AREA_PERSONAL | FIF_SERVER_FOLDER, 255, false},
    };
    for (const Refused& row : refused) {
        INFO(row.name);
        stage.socket.SetStatus(row.logged ? SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN : SOCK_STATUS_CONNECTED);
        FILEITEMDATA folder;
        folder.Flags = row.flags;
        folder.Rights = row.rights;
        FILEITEMDATA::SetText(folder.Path, L"/x");
        view->GetRemoteFile().SetParentItem(&folder);
        stage.main.commands.clear();
        // This file was accepted in the drop above, so a refusal here can only come from the
        // destination or the login.
        view->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({local.File(L"report 1.txt")})), 0);
        CHECK(stage.main.Count(MM_BACKUP) == 0);
        CHECK(stage.main.Count(MM_UPLOAD) == 0);
        // The cursor over the view says so.
        view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        CHECK(::GetCursor() == ::LoadCursorW(nullptr, IDC_NO));
    }
    // Login and the accepted folder are put back, and the cursor has to follow them. The handles
    // can be compared directly because LoadCursorW returns the same shared handle for a system
    // cursor.
    stage.socket.SetStatus(SOCK_STATUS_CONNECTED | SOCK_STATUS_LOGIN);
    view->GetRemoteFile().SetParentItem(&own);
    view->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    CHECK(::GetCursor() == ::LoadCursorW(nullptr, IDC_ARROW));
}

TEST_CASE("The notice list: newest first its ranges relabelling and a double click that opens the notice" * doctest::test_suite("alone")) {
    qvctl::PointerLock pointer;
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    CBoardList& board = view->GetBoardList();
    struct Range {
        int asked;
        int sent;
    };
    // Zero and negative numbers turn into 5, while 10 and 7 are sent as they are.
    const Range ranges[] = {{0, 5}, {-3, 5}, {10, 10}, {7, 7}};
    for (const Range& range : ranges) {
        INFO(range.asked);
        // A row is put in on each round, so that the empty list checked after the refresh is the
        // work of the refresh.
        stage.Reply(MakeRecord("board", "list", {{"title", L"old"}, {"num", L"1"}, {"count", L"3"}}));
        const size_t mark = stage.Mark();
        board.SendMessage(WM_QUARV_COMMAND, MM_REFRESH, static_cast<LPARAM>(range.asked));
        // The rows go before the request does.
        CHECK(board.GetItemCount() == 0);
        std::vector<std::string> sent = stage.SentSince(mark);
        REQUIRE(sent.size() == 1);
        CQuarvParse request;
        request.Parse(sent[0].c_str());
        CHECK(request.IsCommand("board"));
        CHECK(request.IsSubCommand("list"));
        CHECK(request.GetInt("range") == range.sent);
    }
    view->SendMessage(WM_QUARV_COMMAND, MM_BOARD, 0);
    CHECK(stage.main.Last(MM_SEND)->line.find("range=10") != std::string::npos);

    // A arrives first and carries the earlier date. B arrives second and must take row 0, which
    // pushes A down to row 1.
    stage.Reply(MakeRecord("board", "list", {{"title", L"A"}, {"name", L"admin"}, {"date", L"2024-01-01"}, {"count", L"4"}, {"num", L"11"}}));
    stage.Reply(MakeRecord("board", "list", {{"title", L"B"}, {"name", L"choi"}, {"date", L"2024-02-01"}, {"count", L"9"}, {"num", L"12"}}));
    REQUIRE(board.GetItemCount() == 2);
    CHECK(board.GetItemText(0, 0) == L"B");
    CHECK(board.GetItemText(1, 0) == L"A");
    CHECK(board.GetItemText(0, 1) == L"choi");
    CHECK(board.GetItemText(0, 3) == L"9");

    board.SendMessage(WM_QUARV_COMMAND, MM_LANGUAGE, MM_REFRESH);
    // Relabelling gives the existing columns new texts. A count of 8 would mean that a second set
    // had been added.
    CHECK(board.GetHeaderCtrl()->GetItemCount() == 4);

    // A double click on a row opens the notice board page at that notice.
    view->ShowLocalPane(IDC_VIEWDISK_BOARD);
    const int before = CPropertyDialog::GetShowingCount();
    CRect row;
    // The label rectangle gives a point inside row 0, which is B by now, so the opened notice must
    // carry B's number 12 and count 9.
    board.GetItemRect(0, &row, LVIR_LABEL);
    qvctl::ClickAt(&board, row.CenterPoint(), false, true);
    REQUIRE(CPropertyDialog::GetShowingCount() == before + 1);
    const CPropertyDialog::Showing& showing = CPropertyDialog::GetLastShowing();
    CHECK(showing.mask == 0x2000);
    CHECK(showing.start == 0x2000);
    CHECK(showing.owner == view);
    CHECK(showing.record.IsSubCommand("check"));
    CHECK(showing.record.GetString("range") == L"0");
    CHECK(showing.record.GetString("num") == L"12");
    CHECK(showing.record.GetString("count") == L"9");
    // Under the rows: nothing.
    CRect client;
    board.GetClientRect(&client);
    // Five pixels in from the lower right corner lies below the two rows. The count stays at the
    // one opening from before.
    qvctl::ClickAt(&board, CPoint(client.right - 5, client.bottom - 5), false, true);
    CHECK(CPropertyDialog::GetShowingCount() == before + 1);
}

TEST_CASE("Command codes that forward, show or swap: a table of what each one does") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    stage.LoginRecord();
    auto record = MakeRecord("user", "update", {{"id", L"kim"}, {"name", L"x"}});
    struct Forward {
        WPARAM code;
        bool posted;
    };
    // A sent command holds the caller until the main control has it, while a posted one waits in
    // the queue. The table fixes which is which, because callers may depend on either behaviour.
    const Forward forwards[] = {{MM_SEND, false}, {MM_APPLY, false}, {MM_USER, true}, {MM_RENAME, true}, {MM_SEARCH, true}};
    for (const Forward& row : forwards) {
        INFO("code " << row.code);
        const size_t mark = stage.Mark();
        view->SendMessage(WM_QUARV_COMMAND, row.code, reinterpret_cast<LPARAM>(record.get()));
        // A sent one has arrived when the call returns; a posted one only after the queue ran.
        size_t now = 0;
        // Counts straight from the recorded commands, beginning at the mark, which is an index
        // into them. SentSince must not be used before this, since it lets the queue run and a
        // posted command would already have arrived.
        for (size_t i = mark; i < stage.main.commands.size(); ++i) now += stage.main.commands[i].code == MM_SEND;
        CHECK(now == (row.posted ? 0u : 1u));
        std::vector<std::string> sent = stage.SentSince(mark);
        REQUIRE(sent.size() == 1);
        CHECK(sent[0] == record->GetText());
        // A null record is not forwarded.
        const size_t again = stage.Mark();
        view->SendMessage(WM_QUARV_COMMAND, row.code, 0);
        if (row.code != MM_SEARCH) CHECK(stage.SentSince(again).empty());
    }
    view->SendMessage(WM_QUARV_COMMAND, MM_FOLDER, 0);

    const wchar_t* text = L"Connection to the server was lost";
    // An error gets the prefix text and goes to the error line. The status text below goes to a
    // control of its own and is shown without a prefix.
    view->SendMessage(WM_QUARV_COMMAND, MM_ERROR, reinterpret_cast<LPARAM>(text));
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_ERROR) == Lang(9870) + L" : " + text);
    view->SendMessage(WM_QUARV_COMMAND, MM_STATUSTEXT, reinterpret_cast<LPARAM>(L"3 files sent"));
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_MESSAGE) == L"3 files sent");

    // MM_SHOW 210 shows the server list and takes it as the focus; 218 hides it.
    view->SendMessage(WM_QUARV_COMMAND, MM_SHOW, 210);
    CHECK(view->GetRemoteFile().IsWindowVisible());
    CHECK(view->GetFocusCtrl() == 210);
    view->SendMessage(WM_QUARV_COMMAND, MM_SHOW, 218);
    CHECK_FALSE(view->GetRemoteFile().IsWindowVisible());
    // Hiding the list also moves the focus value to 218, so it no longer names the list that is
    // now hidden.
    CHECK(view->GetFocusCtrl() == 218);

    // The folder information from a record, and the pane opened and closed.
    auto item = MakeRecord("file", "list", {{"name", L"reports"}, {"dept", L"영업팀"}, {"size", L"2048"}, {"author", L"255"}});
    view->SendMessage(WM_QUARV_COMMAND, MM_PANEUPDATE, reinterpret_cast<LPARAM>(item.get()));
    const std::wstring info = qvctl::WindowText(view, IDC_VIEWDISK_FOLDERINFO);
    CHECK(info.find(L"reports") != std::wstring::npos);
    CHECK(info.find(L"\r\n") != std::wstring::npos);
    // Compared with the state before the command, so the check holds whether the pane starts open
    // or closed.
    const bool shown = view->IsFolderInfoShown();
    view->SendMessage(WM_QUARV_COMMAND, MM_FOLDERINFO, 0);
    CHECK(view->IsFolderInfoShown() != shown);

    // A logout empties the server side down to its roots.
    CRemoteTree& tree = view->GetRemoteTree();
    // A node under a root, so that the emptying below has something to remove.
    stage.Reply(MakeRecord("file", "list", {{"option", L"all"}, {"type", L"D"}, {"name", L"gone"}, {"alias", L"gone"}, {"path", L"/"}}));
    for (WPARAM code : {WPARAM(MM_LOGGEDOUT), WPARAM(MM_LOGOUT)}) {
        view->SendMessage(WM_QUARV_COMMAND, code, 0);
        CHECK(view->GetRemoteFile().GetItemCount() == 0);
        // The four roots stay while their children go. The second code meets a tree that is
        // already empty and has to leave it in the same state.
        CHECK(qvctl::ChildTexts(tree, TVI_ROOT).size() == 4);
        CHECK_FALSE(qvctl::ChildNamed(tree, tree.GetRootOfKind(FIF_AREA_PERSONAL), L"gone"));
    }
}

TEST_CASE("Help opens the help window over the view") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    // Zero stands for a click on the button, and the other two are the command codes that must
    // lead to the same window.
    for (WPARAM way : {WPARAM(0), WPARAM(MM_HELP), WPARAM(MM_CLICK_HELP)}) {
        INFO("way " << way);
        if (way == 0) qvhost::Click(view, IDC_VIEWDISK_HELP);
        else view->SendMessage(WM_QUARV_COMMAND, way, 0);
        qvtest::Pump(50);
        HWND help = qvctl::FindThreadDialog();
        REQUIRE(help);
        // The owner is the top-level window around the view, because Windows gives a dialog a
        // top-level owner even when it is opened from a child window.
        CHECK(::GetWindow(help, GW_OWNER) == stage.host.GetSafeHwnd());
        ::SendMessageW(help, WM_CLOSE, 0, 0);
        // Lets the closed window go before the next round, which would otherwise find the old one
        // and take it for its own.
        qvtest::Pump(30);
    }
}

TEST_CASE("The local side: a folder chosen in the tree fills the list and refresh bit 1 reads it again") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    qvtest::ScratchFolder local;
    REQUIRE(qvctl::MakeFile(local.File(L"first.txt"), 10));
    REQUIRE(::CreateDirectoryW(local.File(L"inner").c_str(), nullptr));
    std::unique_ptr<LOCALITEMDATA> folder = qvctl::LocalItem(local.Path());
    REQUIRE(folder);
    CLocalTree& tree = view->GetLocalTree();
    HTREEITEM node = tree.InsertByIDList(folder->IDList.Get());
    REQUIRE(node);
    view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_VIEWDISK_LOCALTREE);
    // The focus on the local tree brings the local list.
    CHECK(view->GetLocalFile().IsWindowVisible());
    tree.SelectItem(node);
    // The rows may come some time after the selection, so the test waits for both with a limit
    // instead of for a fixed time.
    qvtest::PumpUntil([&] { return view->GetLocalFile().GetItemCount() == 2; }, 3000);
    // The folder stands before the file although "first.txt" comes before "inner" in the alphabet.
    CHECK(qvctl::RowTexts(view->GetLocalFile()) == Rows{L"inner", L"first.txt"});
    CHECK(qvctl::WindowText(view, IDC_VIEWDISK_LOCALFILETITLE) == Lang(9897) + local.Path());
    REQUIRE(view->GetLocalFile().GetCurrentFolder());
    CHECK(std::wstring(view->GetLocalFile().GetCurrentFolder()->Path) == local.Path());

    REQUIRE(qvctl::MakeFile(local.File(L"second.txt"), 10));
    const size_t mark = stage.Mark();
    view->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 1);
    // Read without pumping, so the list must have been filled again by the time the refresh call
    // returns.
    CHECK(qvctl::RowTexts(view->GetLocalFile()) == Rows{L"inner", L"first.txt", L"second.txt"});
    CHECK(tree.GetSelectedItem() == node);
    // The local side asks the server nothing.
    CHECK(stage.SentSince(mark).empty());
    // The tree shows folders and no files, and after the refresh the folder is there once, not
    // twice.
    CHECK(qvctl::ChildTexts(tree, node) == Rows{L"inner"});
}

TEST_CASE("The capacity view: its colour text, its request and the replies of each chart") {
    qvctl::ViewStage stage;
    stage.LoginRecord();
    CFormCapacity* capacity = stage.view->GetCapacityView();
    REQUIRE(capacity);
    capacity->SetBkColor(RGB(0x12, 0x34, 0x56));
    // A COLORREF keeps red in its lowest byte, so this colour is the number 0x563412. The text has
    // red first, and the three different bytes would show a swapped order at once.
    CHECK(capacity->GetBkText() == L"#123456");
    const size_t mark = stage.Mark();
    capacity->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 0);
    // Refreshing makes the capacity view the active form, which is where replies are handed on to.
    CHECK(GetActiveForm() == capacity);
    std::vector<std::string> sent = stage.SentSince(mark);
    REQUIRE(sent.size() == 1);
    CQuarvParse request;
    request.Parse(sent[0].c_str());
    CHECK(request.IsCommand("monitor"));
    CHECK(request.GetString("option") == L"capacity");
    CHECK(request.GetString("domain") == L"demo");
    CHECK(request.GetString("type") == L"A");
    // Type U and type D mark the user's and the domain's chart. Both records are read back after
    // both replies, so the second must not have overwritten the first.
    auto user = MakeRecord("monitor", "list", {{"option", L"capacity"}, {"type", L"U"}, {"size", L"3|1024"}, {"quota", L"1024"}});
    auto domain = MakeRecord("monitor", "list", {{"option", L"capacity"}, {"type", L"D"}, {"size", L"9|10240"}, {"quota", L"10240"}});
    capacity->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(user.get()));
    capacity->SendMessage(WM_QUARV_COMMAND, MM_RECEIVE, reinterpret_cast<LPARAM>(domain.get()));
    CHECK(capacity->GetUserRecord()->GetString("size") == L"3|1024");
    CHECK(capacity->GetDomainRecord()->GetString("size") == L"9|10240");
    // The refresh left the global active form pointing at a window of this stage, so it is cleared
    // before the stage is destroyed.
    SetActiveForm(nullptr);
}
