// The main control against a devserver: a dropped connection, the reconnected greeting, the
// server's end, ending the connection, and where each reply goes.
#include "tests/control/HostFixtures.h"
#include "control/main/ControlGlobals.h"
#include "control/main/LoginInfo.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/BackupProcess.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/PathUtil.h"
#include "common/QuarvText.h"

namespace {

// Gives the text GetLangText holds for a number as a std::wstring, so the tests can compare it
// directly with the box texts that the stand records.
std::wstring LangText(int number) { return GetLangText(number).GetString(); }

// A logged-in client: the host, its views and kim logged in.
struct LoggedIn {
    // The order matters: the host has to be loaded before kim's login can be typed, and the login
    // has to be through before the domain record can arrive. The closing Reset() makes a test
    // count the host's commands from after the login.
    LoggedIn() {
        REQUIRE(host.Load(APP_TYPE_DESKTOP));
        REQUIRE(qvhost::LoginByTyping(host, L"demo", L"kim", L"kim1234"));
        // Both conditions are needed. g_domainInfo is global, so its id alone would not show that
        // this login asked for the record, and a counted request says nothing yet about its reply.
        // Going on earlier would let the domain reply fall into the middle of a test.
        REQUIRE(qvtest::PumpUntil([&] { return server().RequestCount("domain") >= 1 && !g_domainInfo.GetString("id").IsEmpty(); }, 5000));
        host.Reset();
    }
    devserver::Server& server() { return stand.server.server; }
    // The bytes go out as they are on port 9901. Several reply lines joined into one string are
    // therefore written in one call, and the client may find them all in one read.
    void Send(const std::string& bytes) { server().SendRaw(9901, bytes); }
    // Counts the log lines that start with "[S] " and contain the given text. rfind with position
    // 0 can match only at the very start, so it serves as a prefix test and a "[S] " further into
    // a line does not count.
    int Sent(const char* line) const {
        int n = 0;
        for (const std::string& l : stand.log.Lines())
            if (l.rfind("[S] ", 0) == 0 && l.find(line) != std::string::npos) ++n;
        return n;
    }

    qvhost::ClientStand stand;
    qvhost::CTestHost host;
};

// A recording window in the transfer window's place; it frees the copies posted to it.
struct TransferRecorder {
    // The members are initialised in the order of their declaration, window before real.
    // GetTransferDlg() is read before the body calls SetTransferDlg(), so real holds the earlier
    // window and not the recorder.
    TransferRecorder() : window(qvctl::Role::ActiveForm), real(GetTransferDlg()) {
        // The window is made in the active form's role. Clearing the active form leaves it
        // reachable through the transfer window's place only, so replies meant for a form do not
        // get into its counts.
        SetActiveForm(nullptr);
        SetTransferDlg(&window);
        auto free = [](WPARAM, LPARAM argument) -> LRESULT {
            // The receiver owns the copy behind a posted command, so the answer deletes it, or
            // each one would leak. Tests must read the record or the lines that the window noted,
            // not the argument, which points to freed memory afterwards.
            delete reinterpret_cast<CQuarvParse*>(argument);
            return 0;
        };
        // Just these two codes get the deleting answer. The argument of any other code,
        // MM_DOWNLOAD among them, is not freed here.
        window.Answer(MM_UPLOAD, free);
        window.Answer(MM_TRANSFER, free);
    }
    // The destructor body runs before the members are destroyed, so the global pointer goes back
    // to the real window while the recorder still exists and never points to a destroyed one.
    ~TransferRecorder() { SetTransferDlg(real); }
    qvctl::CStandIn window;
    CWnd* real;
};

}

TEST_CASE("[pipes] A dropped connection brings the login layout back, says so, tells the explorer view, and a new login works") {
    LoggedIn client;
    client.server().DropMainConnections();
    // Layout 4 is the login layout: in the table of the layout test below it leaves the login view
    // as the only one visible.
    REQUIRE(client.host.WaitForLayout(4));
    REQUIRE(client.stand.WaitForBoxes(1));
    CHECK(client.stand.LastBox() == LangText(1103));
    REQUIRE(qvtest::PumpUntil([&] { return client.host.explorer->Count(MM_LOGGEDOUT) == 1; }, 2000));
    // Zero means that no bit is left in the status word, neither for the login nor for the
    // connection. A logout answered by the server leaves SOCK_STATUS_LOGOUT instead.
    CHECK(client.host.Status() == 0);
    CHECK(client.stand.log.Count("Lumbrel logout message  " + qvtest::Narrow(LangText(1103).c_str())) == 1);
    client.host.Reset();
    REQUIRE(qvhost::LoginByTyping(client.host, L"demo", L"kim", L"kim1234"));
    CHECK(client.host.Status() == SOCK_STATUS_LOGIN);
    // One login comes from the setup and one from the typing above. A third would mean that the
    // client had logged in by itself after the drop.
    CHECK(client.server().RequestCount("login") == 2);
}

TEST_CASE("[pipes] The greeting of a connection the socket got back logs in again and goes on with the transfer queue") {
    LoggedIn client;
    TransferRecorder transfer;
    CQuarvSocket* socket = client.host.main->GetSocket();
    // The bits are set by hand to play a socket that came back while a transfer was running. They
    // are added to the login status rather than replacing it, and the greeting sent next has to
    // act on both: log in again and tell the transfer window to go on.
    socket->AddStatus(SOCK_STATUS_RECONNECTED | SOCK_STATUS_TRANSFER);
    client.Send(qvhost::ReplyLine("connect", "none", {{"status", L"ok"}, {"os", L"linux"}}));
    REQUIRE(qvtest::PumpUntil([&] { return client.server().RequestCount("login") == 2; }, 5000));
    REQUIRE(qvtest::PumpUntil([&] { return transfer.window.Count(MM_NEXT) == 1; }, 2000));
    CHECK(transfer.window.Last(MM_NEXT)->argument == 0);
    REQUIRE(client.host.WaitForLayout(2));
    // The comparison is with the whole word, not with one bit, so it also shows that the
    // reconnected and transfer bits are gone once the new login is through.
    CHECK(client.host.Status() == SOCK_STATUS_LOGIN);
    // A greeting of the first connection only sends the login (no transfer was running).
    CHECK(transfer.window.Count(MM_NEXT) == 1);
}

TEST_CASE("[pipes] The server's end of the connection shows its text when it names one and brings the login layout back") {
    // num is the text number in the server's line, box the number of the text expected in a
    // message box, with 0 for no box, and logouts the number of logout requests the client may
    // send.
    struct Row {
        const char* name;
        const wchar_t* num;
        int box;
        int logouts;
    };
    // With num 1201 the client shows text 1201 and sends one logout request. With num 0 it shows
    // nothing and sends no logout. Both rows end in the login layout with status 0.
    const Row rows[] = {{"with a number", L"1201", 1201, 1}, {"without one", L"0", 0, 0}};
    for (const Row& row : rows) {
        INFO(row.name);
        // Each row needs a client of its own: the end of the connection takes the login away, and
        // the logout count and the empty box list below are absolute numbers that need a fresh
        // start.
        LoggedIn client;
        client.Send(qvhost::ReplyLine("connect", "none", {{"status", L"end"}, {"num", row.num}}));
        REQUIRE(client.host.WaitForLayout(4));
        REQUIRE(qvtest::PumpUntil([&] { return client.host.explorer->Count(MM_LOGOUT) == 1; }, 2000));
        // The explorer view gets MM_LOGOUT with MM_CLOSE here, while a dropped connection gives it
        // MM_LOGGEDOUT.
        CHECK(client.host.explorer->Last(MM_LOGOUT)->argument == MM_CLOSE);
        CHECK(client.host.Status() == 0);
        // That no box and no logout request comes cannot be waited for, so the message loop runs
        // for 300 ms to give a wrong one time to turn up.
        qvtest::Pump(300);
        CHECK(client.Sent("/logout.none?") == row.logouts);
        if (row.box) {
            REQUIRE(client.stand.WaitForBoxes(1));
            CHECK(client.stand.LastBox() == LangText(row.box));
        } else {
            CHECK(client.stand.boxes.boxes.empty());
        }
    }
}

// doctest runs the body anew for each subcase, so each starts with its own client. What MM_END
// sends depends on the status word: logged in, merely connected, or 0.
TEST_CASE("[pipes] MM_END logs out when logged in, only ends a connection, and sends nothing when disconnected") {
    SUBCASE("logged in: logout, then the connection's end") {
        LoggedIn client;
        // SendMessage returns only after the control has handled MM_END, so the status can be
        // checked at once without pumping messages.
        client.host.main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
        CHECK(client.host.Status() == 0);
        std::vector<std::string> sent;
        // The log keeps the order of sending. Picking out just the logout and connect lines lets
        // the test check that order without being disturbed by other requests of the login.
        for (const std::string& l : client.stand.log.Lines())
            if (l.find("[S] ") == 0 && (l.find("/logout.") != std::string::npos || l.find("/connect.none") != std::string::npos))
                sent.push_back(l);
        REQUIRE(sent.size() == 2);
        // The logout has to come first, naming the user and the domain, since the line after it
        // ends the connection it travels on.
        CHECK(sent[0].find("/logout.none?id=kim&domain=demo&option=no") != std::string::npos);
        CHECK(sent[1].find("/connect.none?status=end") != std::string::npos);
        // Logging out and ending the connection are two steps, but together they ask the host for
        // a new layout only once.
        CHECK(client.host.Count(MM_SHOW) == 1);
    }
    SUBCASE("connected, not logged in: the end alone") {
        LoggedIn client;
        // Only the status word is changed: the connection stays open and the login record still
        // holds kim. The control must therefore go by the status when it decides whether a logout
        // is due.
        client.host.main->GetSocket()->SetStatus(SOCK_STATUS_CONNECTED);
        client.host.main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
        CHECK(client.Sent("/logout.") == 0);
        CHECK(client.Sent("/connect.none?status=end") == 1);
        CHECK(client.host.Status() == 0);
    }
    SUBCASE("disconnected: nothing") {
        qvhost::ClientStand stand;
        qvhost::CTestHost host;
        REQUIRE(host.Load(APP_TYPE_DESKTOP));
        host.main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
        qvtest::Pump(200);
        // The client never connected, and MM_END must not open a connection just to announce its
        // end. The pump before this gives such an attempt time to reach the server.
        CHECK(stand.server.server.ConnectionCount(9901) == 0);
        CHECK(host.Status() == 0);
        CHECK(host.Count(MM_SHOW) == 0);
    }
}

TEST_CASE("[pipes] Replies go where they belong: the active form, the explorer view, the login record, nobody") {
    LoggedIn client;
    qvctl::CStandIn form(qvctl::Role::ActiveForm);
    struct Row {
        std::string line;
        const char* to;  // "form", "explorer" or "none"
    };
    // The command, the subcommand and sometimes a field pick the receiver. A "domain"/"check"
    // reply goes to the form when it has an option and to nobody here when it has none. A command
    // like "strange" still ends up at the explorer view, while noop and mail reach neither window.
    const Row rows[] = {
        {qvhost::ReplyLine("domain", "check", {{"option", L"dept"}, {"status", L"ok"}}), "form"},
        {qvhost::ReplyLine("domain", "delete", {{"option", L"duty"}}), "form"},
        {qvhost::ReplyLine("domain", "update", {{"status", L"ok"}}), "form"},
        {qvhost::ReplyLine("domain", "view", {{"status", L"ok"}}), "form"},
        {qvhost::ReplyLine("domain", "check", {{"status", L"ok"}}), "none"},  // the sign-up view is not shown
        {qvhost::ReplyLine("monitor", "list", {{"count", L"3"}}), "form"},
        {qvhost::ReplyLine("system", "view", {{"status", L"ok"}}), "form"},
        {qvhost::ReplyLine("share", "list", {{"status", L"ok"}}), "explorer"},
        {qvhost::ReplyLine("board", "list", {{"num", L"1"}}), "explorer"},
        {qvhost::ReplyLine("file", "list", {{"name", L"a.txt"}}), "explorer"},
        {qvhost::ReplyLine("user", "view", {{"id", L"lee"}}), "explorer"},
        {qvhost::ReplyLine("strange", "none", {{"status", L"ok"}}), "explorer"},
        {qvhost::ReplyLine("noop", "none", {{"count", L"3"}}), "none"},
        {qvhost::ReplyLine("mail", "none", {{"status", L"ok"}}), "none"},
    };
    for (const Row& row : rows) {
        INFO(row.line);
        // The form and the explorer view serve all rows, so each row is judged by the difference
        // from these counts. They have to be taken before the line is sent.
        const int toForm = form.Count(MM_RECEIVE), toExplorer = client.host.explorer->Count(MM_RECEIVE);
        client.Send(row.line);
        // A noop of our own after each line: once its reply is in, the line before it was handled.
        const int noops = client.server().RequestCount("noop");
        CQuarvParse noop;
        noop.SetCommand("noop");
        noop.SetInt("count", 1);
        noop.Build();
        // The noop record lives on the stack. SendMessage keeps it valid until the control is done
        // with it; a posted message would be handled after the record's scope had ended.
        client.host.main->SendMessage(WM_QUARV_COMMAND, MM_SEND, reinterpret_cast<LPARAM>(&noop));
        REQUIRE(qvtest::PumpUntil([&] { return client.server().RequestCount("noop") > noops; }, 2000));
        // The server's count shows only that the noop has arrived there. This pump lets its reply
        // come back, and with it the tested line that was sent earlier on the same connection.
        qvtest::Pump(100);
        const std::string to = row.to;
        CHECK(form.Count(MM_RECEIVE) == toForm + (to == "form" ? 1 : 0));
        CHECK(client.host.explorer->Count(MM_RECEIVE) == toExplorer + (to == "explorer" ? 1 : 0));
        // For a row that nobody receives the pointer stays null, and the check of the record is
        // skipped.
        const qvctl::CStandIn::Command* last =
            to == "form" ? form.Last(MM_RECEIVE) : to == "explorer" ? client.host.explorer->Last(MM_RECEIVE) : nullptr;
        if (last) {
            REQUIRE(last->record);
            CQuarvParse sent;
            // The expected command and subcommand are parsed from the line that was sent, so the
            // table need not name them a second time.
            sent.Parse(row.line.c_str());
            CHECK(std::string(last->record->GetCommand()) == sent.GetCommand());
            CHECK(std::string(last->record->GetSubCommand()) == sent.GetSubCommand());
        }
    }
    // A "domain"/"init" reply becomes the domain record.
    client.Send(qvhost::ReplyLine("domain", "init", {{"domain", L"demo"}, {"count", L"42"}}));
    REQUIRE(qvtest::PumpUntil([&] { return g_domainInfo.GetInt("count") == 42; }, 2000));
    // Without an active form the form's replies go nowhere.
    SetConfig(CONFIG_ACTIVE_FORM, nullptr);
    client.Send(qvhost::ReplyLine("monitor", "list", {{"count", L"1"}}));
    qvtest::Pump(300);
    // Six rows of the table go to the form: four "domain" replies, "monitor" and "system". The
    // "monitor" reply sent after the active form was taken away must not make it seven.
    CHECK(form.Count(MM_RECEIVE) == 6);
}

TEST_CASE("[pipes] Transfer replies reach the transfer window whole, each posted one as a copy of its own") {
    LoggedIn client;
    // Declared after the client, the recorder is destroyed first, so the real transfer window is
    // back in its place while the host is taken down.
    TransferRecorder transfer;
    // Two upload replies in one read, then one the window must not see, a download and the
    // transfer run's answer.
    client.Send(qvhost::ReplyLine("upload", "none", {{"status", L"ok"}, {"num", L"7"}, {"name", L"a.txt"}}) +
                qvhost::ReplyLine("upload", "none", {{"status", L"next"}, {"num", L"8"}, {"name", L"b.txt"}}) +
                qvhost::ReplyLine("upload", "none", {{"status", L"cancel"}, {"num", L"9"}}) +
                qvhost::ReplyLine("upload", "none", {{"status", L"exist"}, {"num", L"10"}, {"size", L"5"}}) +
                qvhost::ReplyLine("download", "none", {{"status", L"error"}, {"num", L"1204"}}) +
                qvhost::ReplyLine("file", "transfer", {{"status", L"ok"}, {"num", L"4711"}}));
    // The "file"/"transfer" line is the last of the six, so its arrival shows that the lines
    // before it have been read. The pump that follows gives the cancelled upload time to appear,
    // should it be passed on by mistake.
    REQUIRE(qvtest::PumpUntil([&] { return transfer.window.Count(MM_TRANSFER) == 1; }, 5000));
    qvtest::Pump(200);
    const std::vector<std::string> uploads = transfer.window.Lines(MM_UPLOAD);
    // Four upload replies were sent and three arrive, with the numbers 7, 8 and 10 in their order.
    // The one with status "cancel" and number 9 is held back.
    REQUIRE(uploads.size() == 3);
    CHECK(uploads[0].find("status=ok&num=7&name=a.txt") != std::string::npos);
    CHECK(uploads[1].find("status=next&num=8&name=b.txt") != std::string::npos);
    CHECK(uploads[2].find("status=exist&num=10") != std::string::npos);
    CHECK(transfer.window.Lines(MM_DOWNLOAD).size() == 1);
    CHECK(transfer.window.Last(MM_DOWNLOAD)->record->GetInt("num") == 1204);
    CHECK(transfer.window.Last(MM_TRANSFER)->record->GetInt("num") == 4711);
    // None of them is the main control's receive record, which the next line overwrites.
    for (const auto& c : transfer.window.commands)
        if (c.code == MM_UPLOAD || c.code == MM_TRANSFER) CHECK(c.argument != 0);
}

TEST_CASE("[pipes] Server messages open one box at a time, after the reply was handled, in their order") {
    LoggedIn client;
    // depth is the number of boxes open at the moment and deepest the highest value it reached. A
    // deepest of 1 at the end proves that no box was opened on top of another.
    struct Watch {
        int depth = 0, deepest = 0;
        std::vector<std::wstring> texts;
    } watch;
    frame::MessageBoxHook previous = nullptr;
    void* previousContext = nullptr;
    // The box's own loop runs while it is open: the next message arrives in it.
    auto hook = [](HWND, LPCWSTR text, LPCWSTR, UINT, void* context) -> int {
        // The lambda captures nothing, so that it can serve as the hook, and finds its Watch
        // through the context pointer instead.
        auto* w = static_cast<Watch*>(context);
        // The depth is raised before the box pumps messages and lowered after. A second box opened
        // from within that loop would find depth at 1, raise it to 2 and leave that in deepest.
        w->deepest = std::max(w->deepest, ++w->depth);
        w->texts.push_back(text);
        qvtest::Pump(300);
        --w->depth;
        return IDOK;
    };
    // The earlier hook and its context are kept and put back before the checks, since the context
    // set here is a local variable of this test.
    frame::SetMessageBoxHook(hook, &watch, &previous, &previousContext);
    client.Send(qvhost::ReplyLine("message", "none", {{"num", L"1101"}}) + qvhost::ReplyLine("message", "none", {{"num", L"1105"}}));
    // A text is noted when its box opens, while the box still has its 300 ms to run. Waiting for
    // depth 0 as well makes sure that the last box is closed again.
    REQUIRE(qvtest::PumpUntil([&] { return watch.texts.size() >= 2 && watch.depth == 0; }, 5000));
    // By now both boxes are gone. This message shows that the control opens boxes again after its
    // waiting messages have run out.
    client.Send(qvhost::ReplyLine("message", "none", {{"num", L"1111"}}));
    REQUIRE(qvtest::PumpUntil([&] { return watch.texts.size() >= 3 && watch.depth == 0; }, 5000));
    frame::SetMessageBoxHook(previous, previousContext);
    CHECK(watch.deepest == 1);
    REQUIRE(watch.texts.size() == 3);
    CHECK(watch.texts[0] == LangText(1101));
    CHECK(watch.texts[1] == LangText(1105));
    CHECK(watch.texts[2] == LangText(1111));
}

TEST_CASE("[pipes] After a user reply the login record still logs in again as the same user") {
    LoggedIn client;
    client.host.main->SendMessage(WM_QUARV_COMMAND, MM_USER, MM_REFRESH);
    REQUIRE(qvtest::PumpUntil([&] { return client.server().RequestCount("user") == 1; }, 2000));
    // The request names the user by the domain and id of the login, and its reply is then taken
    // into g_LoginInfo, the same record that a new login is sent from.
    CHECK(client.server().LastRequest("user").find("user.init?domain=demo&id=kim") != std::string::npos);
    // The "dutyname" key is the sign that the fields of the user reply have arrived in the login
    // record.
    REQUIRE(qvtest::PumpUntil([&] { return g_LoginInfo.GetString("status") == L"ok" && g_LoginInfo.IsKey("dutyname"); }, 2000));
    qvtest::Pump(200);
    // The record must keep "login" as its command although a "user" reply was merged into it, and
    // the password checked below must survive too. MM_LOGIN sends the record as it stands, so
    // losing either would break the login after a reconnection.
    CHECK(g_LoginInfo.IsCommand("login"));
    CHECK(g_LoginInfo.GetID() == L"kim");
    CHECK(g_LoginInfo.GetDomain() == L"demo");
    CHECK(g_LoginInfo.GetPW() == L"kim1234");
    // The socket's way back after a reconnection: the login record as it stands.
    client.host.main->SendMessage(WM_QUARV_COMMAND, MM_LOGIN, 0);
    REQUIRE(client.host.WaitForLayout(2));
    CHECK(client.server().RequestCount("login") == 2);
    CHECK(client.host.Status() == SOCK_STATUS_LOGIN);
    // The domain's own refresh asks for the domain record of the user's domain.
    const int domains = client.server().RequestCount("domain");
    client.host.main->SendMessage(WM_QUARV_COMMAND, MM_DOMAIN, MM_REFRESH);
    REQUIRE(qvtest::PumpUntil([&] { return client.server().RequestCount("domain") > domains; }, 2000));
    CHECK(client.server().LastRequest("domain").find("domain.init?domain=demo") != std::string::npos);
}

TEST_CASE("[pipes] The backup scheduler starts with every login and stops with the desktop program's logout") {
    LoggedIn client;
    REQUIRE(GetBackupProcess());
    CHECK(GetBackupProcess()->IsScheduling());
    client.host.main->SendMessage(WM_QUARV_COMMAND, MM_LOGOUT, MM_LOGGEDOUT);
    // The logout does not just stop the scheduler: GetBackupProcess() is already null when
    // SendMessage returns.
    CHECK(GetBackupProcess() == nullptr);
    REQUIRE(qvtest::PumpUntil([&] { return client.host.explorer->Count(MM_LOGGEDOUT) == 1; }, 2000));
    // Logged out already: a second logout changes nothing, not even the layout.
    client.host.Reset();
    client.host.main->SendMessage(WM_QUARV_COMMAND, MM_LOGOUT, 0);
    CHECK(client.host.Count(MM_SHOW) == 0);
}

TEST_CASE("[pipes] The layouts the main control makes itself, and the transfer window it shows") {
    qvhost::ClientStand stand(false);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    CWnd* transfer = GetTransferDlg();
    REQUIRE(transfer);
    CHECK_FALSE(transfer->IsWindowVisible());
    // Windows gives a visible top-level window with this style a taskbar button of its own.
    CHECK((transfer->GetExStyle() & WS_EX_APPWINDOW) != 0);
    // state is what OnQuarvShowWindow is asked for and result what it returns. The three flags say
    // which views must be visible afterwards.
    struct Row {
        int state;
        unsigned long result;
        bool login, insert, explorer;
    };
    // State 3 leaves the sign-up view alone, 4 the login view and 2 the explorer view. State 101
    // hides all three and returns its own number, and 9 is a state the control does not know,
    // answered with 0.
    const Row rows[] = {
        {3, 2, false, true, false},
        {4, 2, true, false, false},
        {2, 1, false, false, true},
        {101, 101, false, false, false},
        {9, 0, false, false, false},
    };
    for (const Row& row : rows) {
        INFO("state " << row.state);
        // Each row starts from the same mixture, login and explorer shown and sign-up hidden, so a
        // layout has to hide views as well as show them. State 3, for example, must hide two and
        // show the third.
        host.login->ShowWindow(SW_SHOW);
        host.insert->ShowWindow(SW_HIDE);
        host.explorer->ShowWindow(SW_SHOW);
        CHECK(host.main->OnQuarvShowWindow(row.state) == row.result);
        if (row.state == 9) continue;
        CHECK((host.login->IsWindowVisible() != FALSE) == row.login);
        CHECK((host.insert->IsWindowVisible() != FALSE) == row.insert);
        CHECK((host.explorer->IsWindowVisible() != FALSE) == row.explorer);
    }
    // The sign-up and login views fill the host's client area.
    host.main->OnQuarvShowWindow(3);
    CRect client, view;
    host.GetClientRect(&client);
    host.insert->GetWindowRect(&view);
    CHECK(view.Width() == client.Width());

    // Downloads show the transfer window whatever the quota; uploads not when it is full.
    g_LoginInfo.Reset();
    // The quota counts megabytes and the size bytes. One megabyte is 1048576 bytes, so 1048577 is
    // one byte over and the upload is refused, while exactly 1048576, set further down, still lets
    // the transfer window appear.
    g_LoginInfo.SetString("quota", L"1");
    g_LoginInfo.SetString("size", L"1048577");
    CHECK(host.main->SendMessage(WM_QUARV_COMMAND, MM_UPLOAD, 0) == 0);
    CHECK_FALSE(transfer->IsWindowVisible());
    host.main->SendMessage(WM_QUARV_COMMAND, MM_DOWNLOAD, 0);
    CHECK(transfer->IsWindowVisible());
    transfer->ShowWindow(SW_HIDE);
    g_LoginInfo.SetString("size", L"1048576");
    host.main->SendMessage(WM_QUARV_COMMAND, MM_UPLOAD, 0);
    CHECK(transfer->IsWindowVisible());
    transfer->ShowWindow(SW_HIDE);
    // State 7 shows the transfer window and still returns 0, as the unknown state 9 does, so the
    // return value does not tell whether something was shown.
    CHECK(host.main->SendMessage(WM_QUARV_COMMAND, MM_SHOW, 7) == 0);
    CHECK(transfer->IsWindowVisible());
    transfer->ShowWindow(SW_HIDE);
    // The login record is global; the quota and size set here would otherwise stay in it for the
    // tests that follow.
    g_LoginInfo.Reset();

    // The status word as it is, and codes the control does not know.
    host.main->GetSocket()->SetStatus(0x62);
    CHECK(host.main->SendMessage(WM_QUARV_COMMAND, MM_STATUS, 0) == 0x62);
    host.main->GetSocket()->SetStatus(0);
    CHECK(host.main->SendMessage(WM_QUARV_COMMAND, MM_CANCEL, 5) == 0);
    CHECK(host.main->SendMessage(WM_QUARV_COMMAND, MM_PEER_SMALL, MM_LOGGEDOUT) == 0);
    CHECK(host.main->SendMessage(WM_QUARV_COMMAND, MM_SEND, 0) == 0);
}

TEST_CASE("[pipes] An embedded main control puts the explorer view on top at its own size") {
    qvhost::ClientStand stand(false);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_WEB_VEMBROK, L"demo", L"kim", L"kim1234"));
    // The view gets a size of its own, so that a layout which fills the host, as the sign-up and
    // login views do in the desktop program, would show in the checks below.
    host.explorer->SetWindowPos(nullptr, 30, 30, 200, 150, SWP_NOZORDER);
    CHECK(host.main->OnQuarvShowWindow(2) == 1);
    CRect rect;
    host.explorer->GetWindowRect(&rect);
    CHECK(rect.Width() == 200);
    CHECK(rect.Height() == 150);
    CHECK(host.explorer->IsWindowVisible());
    CHECK(GetTransferDlg() != nullptr);
}

TEST_CASE("[pipes] A greeting from a Windows server switches server paths to backslashes and keeps a stored version") {
    struct Row {
        const wchar_t* os;
        wchar_t separator;
    };
    // "Windows" is recognised whatever its case and whatever follows it: both "Windows Server
    // 2003" and "WINDOWS" give a backslash. For "linux" the slash stays.
    const Row rows[] = {{L"Windows Server 2003", L'\\'}, {L"WINDOWS", L'\\'}, {L"linux", L'/'}};
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.os));
        LoggedIn client;
        // The separator is global. Starting from a slash makes a backslash the work of this
        // greeting, and setting it back at the end keeps the next row and later tests independent
        // of this one.
        SetPathSeparator(L'/', PATH_SERVER);
        CQuarvSettings::WriteVersion(L"9.9.9.9");
        client.Send(qvhost::ReplyLine("connect", "none", {{"status", L"ok"}, {"os", row.os}, {"version", L"2.0.0.0"}}));
        REQUIRE(qvtest::PumpUntil([&] { return client.stand.log.Count("Connection state 0x00000002") >= 1; }, 3000));
        CHECK(GetPathSeparator(PATH_SERVER) == row.separator);
        CHECK(CQuarvSettings::ReadVersion() == L"9.9.9.9");
        // A greeting to a logged-in connection sends no second login.
        qvtest::Pump(200);
        CHECK(client.server().RequestCount("login") == 1);
        SetPathSeparator(L'/', PATH_SERVER);
    }
}

TEST_CASE("[pipes] The logout reply empties the login record and brings the login layout back") {
    LoggedIn client;
    client.Send(qvhost::ReplyLine("logout", "none", {{"status", L"ok"}}));
    REQUIRE(client.host.WaitForLayout(4));
    CHECK(g_LoginInfo.GetID() == L"");
    CHECK(g_LoginInfo.GetPW() == L"");
    // The server answered on a connection that is still there, so the status is SOCK_STATUS_LOGOUT
    // and not the 0 that a drop or MM_END leaves.
    CHECK(client.host.Status() == SOCK_STATUS_LOGOUT);
    REQUIRE(qvtest::PumpUntil([&] { return client.host.explorer->Count(MM_LOGGEDOUT) == 1; }, 2000));
}

// Who gets a "user"/"insert" reply depends on whether the sign-up view is visible when it arrives,
// so the same line is sent twice, first with the view shown and then after it has given way.
TEST_CASE("[pipes] A sign-up answer on the main connection goes to the shown sign-up view, which gives way to the login view") {
    LoggedIn client;
    client.host.ShowView(3);
    client.Send(qvhost::ReplyLine("user", "insert", {{"status", L"ok"}, {"num", L"1109"}}));
    REQUIRE(qvtest::PumpUntil([&] { return !client.host.insert->IsWindowVisible(); }, 3000));
    CHECK(client.host.login->IsWindowVisible());
    // Without the sign-up view shown, the same answer is the explorer view's.
    client.Send(qvhost::ReplyLine("user", "insert", {{"status", L"ok"}, {"num", L"1109"}}));
    REQUIRE(qvtest::PumpUntil([&] { return client.host.explorer->Count(MM_RECEIVE) >= 2; }, 3000));
    CHECK(client.host.explorer->Last(MM_RECEIVE)->record->IsSubCommand("insert"));
}

TEST_CASE("[pipes] The language a web page sets is stored and relabels the views") {
    qvhost::ClientStand stand(false);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    // The argument is a plain pointer to the language name, which the control reads during the
    // call.
    host.main->SendMessage(WM_QUARV_COMMAND, MM_SETLANGUAGE, reinterpret_cast<LPARAM>(L"Korean"));
    CHECK(CQuarvSettings::ReadLanguage() == L"Korean");
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID_CAPTION) == L"아이디");
    CHECK(host.Count(MM_LANGUAGE) == 1);
    // The loaded texts are global to the program, and other tests compare with English titles and
    // questions, so English has to be loaded again.
    CQuarvText::Load(L"English (US)");
}
