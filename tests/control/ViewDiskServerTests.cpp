// The explorer view against the stand-in server: the refresh bits and listings as the server
// receives them, and what a login brings after its reply.
#include "tests/control/ViewDiskFixtures.h"
#include "tests/control/DialogFixtures.h"
#include "control/explorer/ViewDiskRes.h"
#include "control/dialogs/HelpWindow.h"
#include "control/main/LoginInfo.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"

using qvctl::MakeRecord;
using Rows = std::vector<std::wstring>;

TEST_CASE("Refresh bits reach the server as listings of the folder shown: 0 4 8 and 12") {
    qvctl::LiveExplorer client;
    CViewDisk* view = client.view;
    view->ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
    const Rows root{L"공유 폴더", L"문서", L"사진", L"readme.txt"};
    REQUIRE(qvctl::RowTexts(view->GetRemoteFile()) == root);
    struct Row {
        LPARAM bits;
        const wchar_t* option;
    };
    // Bit 8 alone asks for folders; with bit 4 set as well the full listing wins, and 0 asks for
    // the same as 4.
    const Row rows[] = {{8, L"folder"}, {4, L"all"}, {12, L"all"}, {0, L"all"}};
    for (const Row& row : rows) {
        INFO("bits " << row.bits);
        // Counted before the message, so the wait below cannot be met by the login's own listing.
        const int before = client.server().RequestCount("file");
        view->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, row.bits);
        // Bit 4 empties the list at once; bit 8 alone keeps its rows.
        CHECK((view->GetRemoteFile().GetItemCount() == 0) == ((row.bits & 4) != 0 || row.bits == 0));
        REQUIRE(qvtest::PumpUntil([&] { return client.server().RequestCount("file") > before; }, 5000));
        // The request is waited for first, then the reply: Settle by itself could return before
        // anything was sent, and LastRequest would give the previous row's request.
        client.Settle();
        qvctl::RecordPtr request = client.LastRequest("file");
        CHECK(request->IsSubCommand("list"));
        CHECK(request->GetString("option") == row.option);
        CHECK(request->GetString("path") == L"/");
        CHECK(request->GetString("quota") == L"0");
        CHECK(request->GetString("id") == L"kim");
        CHECK_FALSE(request->IsKey("address"));
        CHECK(qvctl::RowTexts(view->GetRemoteFile()) == root);
    }
    // The tree keeps its children through every listing.
    CRemoteTree& tree = view->GetRemoteTree();
    // readme.txt is missing here because the tree holds folders only.
    CHECK(qvctl::ChildTexts(tree, tree.GetRootOfKind(FIF_AREA_PERSONAL)) == Rows{L"공유 폴더", L"문서", L"사진"});
}

TEST_CASE("A folder expanded asks for its folders only and a department folder is listed with its address") {
    qvctl::LiveExplorer client;
    CViewDisk* view = client.view;
    CRemoteTree& tree = view->GetRemoteTree();
    HTREEITEM personal = tree.GetRootOfKind(FIF_AREA_PERSONAL);
    HTREEITEM docs = qvctl::ChildNamed(tree, personal, L"문서");
    REQUIRE(docs);
    // Kept from before the expansion, to show that a folder-only reply adds to the tree and leaves
    // the list alone.
    const Rows rows = qvctl::RowTexts(view->GetRemoteFile());
    tree.Expand(docs, TVE_EXPAND);
    client.Settle();
    qvctl::RecordPtr expansion = client.LastRequest("file");
    CHECK(expansion->GetString("option") == L"folder");
    CHECK(expansion->GetString("path") == L"/문서");
    CHECK(qvctl::ChildTexts(tree, docs) == Rows{L"2024 보고서"});
    // No rows: the list still shows the root.
    CHECK(qvctl::RowTexts(view->GetRemoteFile()) == rows);

    HTREEITEM group = tree.GetRootOfKind(FIF_AREA_GROUP);
    tree.Expand(group, TVE_EXPAND);
    client.Settle();
    // ChildNamed looks once and does not wait, so the group's reply has to be in before the
    // department is searched for.
    HTREEITEM sales = qvctl::ChildNamed(tree, group, L"영업팀");
    REQUIRE(sales);
    tree.SelectItem(sales);
    client.Settle();
    qvctl::RecordPtr listing = client.LastRequest("file");
    CHECK(listing->GetString("option") == L"all");
    CHECK(listing->GetString("address") == L"group");
    CHECK_FALSE(listing->GetString("sid").IsEmpty());
    CHECK(listing->IsKey("spath"));
    CHECK(qvctl::RowTexts(view->GetRemoteFile()) == Rows{L"영업 자료", L"주간 보고"});
    // The refresh of a shared folder keeps its address.
    view->SendMessage(WM_QUARV_COMMAND, MM_REFRESH, 4);
    client.Settle();
    qvctl::RecordPtr refresh = client.LastRequest("file");
    CHECK(refresh->GetString("address") == L"group");
    // The sid has no fixed value in the test: it is checked to be present above and to be the same
    // after the refresh.
    CHECK(refresh->GetString("sid") == listing->GetString("sid"));
    CHECK(qvctl::RowTexts(view->GetRemoteFile()) == Rows{L"영업 자료", L"주간 보고"});
}

TEST_CASE("Against the server: a new folder is added sorted and a refused one is shown in the status line") {
    qvctl::LiveExplorer client;
    CViewDisk* view = client.view;
    view->ShowRemotePane(IDC_VIEWDISK_REMOTEFILE);
    view->SendMessage(WM_QUARV_COMMAND, MM_FOCUS, IDC_VIEWDISK_REMOTEFILE);
    // Both rounds type the same name: the first adds the folder, the second is refused by the
    // server. The list must look the same after each, so a refusal adds no second row.
    for (int round = 0; round < 2; ++round) {
        INFO("round " << round);
        qvctl::ModalScript script;
        script.Then([](CWnd* dialog) { qvctl::Type(dialog, 217, L"가계부"); }).Then([](CWnd* dialog) { qvctl::Click(dialog, IDOK); });
        // The function given to Run clicks the button, while the script's two steps, typing the
        // name and pressing OK, are for the dialog that the click opens.
        script.Run([&] {
            qvhost::Click(view, IDC_VIEWDISK_MAKEFOLDER);
            return static_cast<INT_PTR>(IDOK);
        });
        client.Settle();
        CHECK(qvctl::RowTexts(view->GetRemoteFile()) == Rows{L"가계부", L"공유 폴더", L"문서", L"사진", L"readme.txt"});
    }
    // The second one exists already: the refusal's text.
    const std::wstring status = qvctl::WindowText(view, IDC_VIEWDISK_ERROR);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    CHECK(status.rfind(GetLangText(9870).GetString() + std::wstring(L" : "), 0) == 0);
    CHECK(status.size() > 10);
}

TEST_CASE("After a login the page of the setting ad.URL opens once the reply is handled and only for a web address") {
    qvctl::ViewStage stage;
    CViewDisk* view = stage.view;
    struct Row {
        const wchar_t* address;
        bool shown;
    };
    const Row rows[] = {{L"https://ads.demo.test/welcome", true}, {L"file:///C:/windows/system.ini", false}, {L"", false}};
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.address));
        CQuarvSettings::WriteAdURL(row.address);
        stage.LoginRecord();
        bool opened = false;
        // Turns true when Reply comes back. Reply uses SendMessage, so a dialog opened inside the
        // handler would run its step while this is still false and fail the check.
        bool returned = false;
        qvctl::ModalScript script;
        script.Then([&](CWnd* dialog) {
            opened = true;
            CHECK(returned);
            ::PostMessageW(dialog->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
        });
        script.Run(
            [&] {
                const size_t mark = stage.Mark();
                // The reply carries no user name, so the name found in the login line at the end
                // must come from the record LoginRecord stored.
                stage.Reply(MakeRecord("login", "none", {{"status", L"ok"}, {"id", L"kim"}}));
                returned = true;
                // The listing of the personal root went out, no later steps yet.
                CHECK(stage.SentSince(mark).size() >= 1);
                // Pumping lets the steps after the reply run: 2000 ms where a page is expected,
                // 900 ms where the test watches that none comes.
                qvtest::Pump(row.shown ? 2000 : 900);
                return static_cast<INT_PTR>(IDOK);
            },
            row.shown ? 10000 : 3000);
        CHECK(opened == row.shown);
        CHECK(qvctl::WindowText(view, IDC_VIEWDISK_LOGIN).find(L"Kim Minsu") != std::wstring::npos);
    }
    CQuarvSettings::WriteAdURL(L"");
}

TEST_CASE("An administrator's login shows the Manager button and a user's hides it") {
    struct Row {
        const wchar_t* id;
        const wchar_t* pw;
        bool manager;
    };
    const Row rows[] = {{L"admin", L"admin1234", true}, {L"lee", L"lee1234", false}};
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.id));
        // Made anew for each row, so each login starts on its own server and host, and the first
        // client is gone before the second logs in.
        qvctl::LiveExplorer client(row.id, row.pw);
        CHECK(qvctl::IsShown(client.view, IDC_VIEWDISK_MANAGER) == row.manager);
        CHECK(g_LoginInfo.GetID() == row.id);
    }
}
