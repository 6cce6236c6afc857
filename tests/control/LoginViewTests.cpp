// The login view in a host window, against a devserver: typing, clicking, what it stores and
// what reaches the server, its failures, the remembered choices and the language box.
#include "tests/control/HostFixtures.h"
#include "control/main/LoginInfo.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/ViewUserInsertRes.h"
#include "control/main/WindowRegistry.h"
#include "common/QuarvSettings.h"
#include "common/QuarvSocket.h"
#include "common/QuarvText.h"
#include "common/TextScrambler.h"
#include "devserver/Areas.h"
#include <functional>

namespace {

// Looks for each key followed by '=', starting at the '?' and going on from the last match, so
// other keys may stand between them but none may come too early. A line without '?' fails for any
// key, since the search then starts at npos.
bool KeysInOrder(const std::string& line, std::initializer_list<const char*> keys) {
    size_t at = line.find('?');
    for (const char* key : keys) {
        size_t found = line.find(std::string(key) + "=", at);
        if (found == std::string::npos) return false;
        at = found + 1;
    }
    return true;
}

// Gives false for a file that does not exist yet, so it can be polled while the lists are being
// written. The size comes from the file's attributes, without opening the file.
bool FileHasRecords(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow >= 512;
}

// Widens character by character, which is right for plain ASCII such as the server address but not
// for UTF-8 text.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Reads from the language loaded at the time of the call, so the expected box texts follow the
// language the program is using.
std::wstring LangText(int number) { return GetLangText(number).GetString(); }

// Every value below the key, as stored bytes.
void CollectValues(HKEY key, std::vector<std::vector<BYTE>>& out) {
    // The values of this key come first, then each subkey in the same way, all into the one list.
    // Both loops count the index up until the enumeration reports an error, which includes running
    // out of entries.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        // Called without a data buffer, this gives just the size the value needs.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 2, 0);
        // The length is both input and output: the call above left the length of the name in it.
        // Without setting it back to the buffer size, the second call would find the buffer too
        // small for the name and its ending zero.
        nameLength = 256;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        out.push_back(data);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY sub = nullptr;
        // A subkey that cannot be opened for reading is passed over, and its values are not in the
        // list.
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            CollectValues(sub, out);
            RegCloseKey(sub);
        }
    }
}

// Searches the raw bytes for the text twice, as one byte per character and as UTF-16, because a
// value may be stored either way. The text must be ASCII for the narrow form to be right, and not
// empty, since an empty text is found in every value.
bool Holds(const std::vector<BYTE>& data, const std::wstring& text) {
    std::string narrow(text.begin(), text.end());
    std::string bytes(data.begin(), data.end());
    std::string wide(reinterpret_cast<const char*>(text.c_str()), text.size() * sizeof(wchar_t));
    return bytes.find(narrow) != std::string::npos || bytes.find(wide) != std::string::npos;
}

}

TEST_CASE("[pipes] A user logs in by typing and clicking: the update question, the settings, the login and what follows") {
    qvhost::ClientStand stand;
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    qvhost::HoldForScreenshot();
    // Both boxes are ticked before the login because the login stores what they ask for; the
    // checks of the saved id, domain and password below depend on it. The third box is left alone,
    // so automatic login must stay off.
    qvhost::Click(host.login, IDC_VIEWLOGIN_SAVE_ID);
    qvhost::Click(host.login, IDC_VIEWLOGIN_SAVE_PASSWORD);
    REQUIRE(qvhost::LoginByTyping(host, L"demo", L"kim", L"kim1234"));
    auto& server = stand.server.server;

    // The update server was asked where the main server is, with the keys in their order.
    std::string update = server.LastRequest("update:connect.update");
    INFO(update);
    // The order is checked apart from the values below, so a failure shows which of the two has
    // changed.
    CHECK(KeysInOrder(update, {"option", "version", "domain", "code", "lang", "owner"}));
    CHECK(update.find("option=client") != std::string::npos);
    CHECK(update.find("domain=demo") != std::string::npos);
    CHECK(update.find("code=U") != std::string::npos);
    CHECK(update.find("owner=ViewLogin") != std::string::npos);

    // The answer's address and the user's choices are stored.
    CQuarvSettings settings;
    CHECK(qvtest::Narrow(CQuarvSettings::ReadServer()) == stand.server.options.address);
    CHECK(CQuarvSettings::ReadType() == L"lumbrel");
    CHECK(settings.GetSaveUserID() == L"kim");
    CHECK(settings.GetSaveDomain() == L"demo");
    CHECK(settings.GetSaveUserPW() == L"kim1234");
    CHECK_FALSE(settings.GetAutoLogin());

    // The login line of the main control: the login view's flag and the server's version.
    std::string login = server.LastRequest("login");
    INFO(login);
    // A desktop login sends flag 1; the embedded start further down sends 3.
    CHECK(login.find("flag=0x00000001") != std::string::npos);
    CHECK(login.find("version=1.0.0.1") != std::string::npos);
    CHECK(login.find("id=kim") != std::string::npos);
    CHECK(CQuarvSettings::ReadVersion() == L"1.0.0.1");

    // Logged in: the explorer layout, the status word, the domain asked for, the lists kept.
    CHECK(host.Status() == SOCK_STATUS_LOGIN);
    CHECK(g_LoginInfo.GetName() == L"Kim Minsu");
    CHECK(g_LoginInfo.GetPW() == L"kim1234");
    // The socket's upload limit must have been set from the login record, not left at whatever it
    // was before.
    CHECK(CQuarvSocket::GetTraffic(TRUE) == g_LoginInfo.GetTrafficUpload());
    // The request goes out after the login, so messages have to be pumped until the server has
    // seen it, for at most 5 seconds.
    REQUIRE(qvtest::PumpUntil([&] { return server.RequestCount("domain") >= 1; }, 5000));
    CHECK(server.LastRequest("domain").find("domain.init?") != std::string::npos);
    // The lists lie in a folder with the same name as the type read from the settings above.
    const std::wstring lists = stand.server.appData.Path() + L"\\lumbrel\\";
    CHECK(qvtest::PumpUntil(
        [&] {
            // All three files must be there at the same moment; the condition is tried again until
            // they are or the time is up.
            return FileHasRecords(lists + L"db.dept") && FileHasRecords(lists + L"db.duty") &&
                   FileHasRecords(lists + L"db.user");
        },
        5000));
    // The explorer view was handed the login reply itself, not the request that followed it.
    REQUIRE(qvtest::PumpUntil([&] { return host.explorer->Count(MM_RECEIVE) >= 1; }, 5000));
    const auto* handed = host.explorer->Last(MM_RECEIVE);
    // REQUIRE ends the test here if no record was handed over, as the next lines use the pointer.
    REQUIRE(handed->record);
    CHECK(handed->record->IsCommand("login"));
    CHECK(handed->record->Check("status", L"ok"));
    CHECK(stand.boxes.boxes.empty());
    // The fields keep what the boxes remember.
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID) == L"kim");
}

TEST_CASE("[pipes] Failed logins say why in a box and never hang") {
    using Setup = std::function<void(qvhost::ClientStand&, CViewLogin*)>;
    struct Row {
        const char* name;
        const wchar_t* domain;
        const wchar_t* id;
        const wchar_t* password;
        // Runs after the host is loaded and before anything is typed, so it can change the server,
        // the stored settings and the view itself. An empty one leaves the stand as it is.
        Setup setup;
        int box;        // the text shown, 0: none
        bool loggedIn;  // the explorer layout follows
    };
    auto address = [](const char* text) {
        return [text](qvhost::ClientStand& s, CViewLogin*) {
            devserver::UpdateReply reply;
            reply.address = text;
            s.server.server.SetUpdateReply(devserver::UpdateKind::Login, reply);
        };
    };
    // The short timeout matters for the silent server, where nothing but the timeout ends the wait
    // for an answer.
    auto answer = [](devserver::UpdateAnswer kind) {
        return [kind](qvhost::ClientStand& s, CViewLogin* view) {
            devserver::UpdateReply reply;
            reply.answer = kind;
            s.server.server.SetUpdateReply(devserver::UpdateKind::Login, reply);
            view->SetUpdateTimeout(1000);
        };
    };
    // Leaves the stored server address in place, so the login can fall back to it; the two setups
    // below take that way out by emptying the address or pointing it where no server is expected
    // to answer.
    auto refused = [](qvhost::ClientStand& s, CViewLogin*) { s.server.server.SetRefuseUpdate(true); };
    auto refusedNoServer = [](qvhost::ClientStand& s, CViewLogin*) {
        s.server.server.SetRefuseUpdate(true);
        CQuarvSettings::WriteServer(L"");
    };
    auto refusedDeadServer = [](qvhost::ClientStand& s, CViewLogin*) {
        s.server.server.SetRefuseUpdate(true);
        CQuarvSettings::WriteServer(L"127.254.254.254");
    };
    // The rows follow the stages of a login. 9901 to 9903 come from the view's own check of the
    // fields, 1864 from an address in the update answer that is refused, 526 from having no server
    // to reach, and 1101 and 1102 from the server's login reply. When the update server fails but
    // a stored address works, the user is logged in without any box.
    const Row rows[] = {
        {"wrong password", L"demo", L"kim", L"wrong", nullptr, 1101, false},
        {"unknown domain", L"nowhere", L"kim", L"kim1234", nullptr, 1102, false},
        {"empty domain", L"", L"kim", L"kim1234", nullptr, 9901, false},
        {"empty user id", L"demo", L"", L"kim1234", nullptr, 9902, false},
        {"empty password", L"demo", L"kim", L"", nullptr, 9903, false},
        {"empty address", L"demo", L"kim", L"kim1234", address(""), 1864, false},
        {"malformed address", L"demo", L"kim", L"kim1234", address("127.0.0.1/../x y"), 1864, false},
        {"address too long", L"demo", L"kim", L"kim1234", address(std::string(300, 'a').c_str()), 1864, false},
        {"update server down, stored server", L"demo", L"kim", L"kim1234", refused, 0, true},
        {"update server down, no stored server", L"demo", L"kim", L"kim1234", refusedNoServer, 526, false},
        {"update server down, stored server unreachable", L"demo", L"kim", L"kim1234", refusedDeadServer, 526, false},
        {"update server closes, stored server", L"demo", L"kim", L"kim1234", answer(devserver::UpdateAnswer::Close),
         0, true},
        {"update server silent, stored server", L"demo", L"kim", L"kim1234", answer(devserver::UpdateAnswer::Silent),
         0, true},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        // Each row gets its own stand and host, so request counts, boxes and settings start fresh.
        // The host is declared second and so is destroyed first, while the server it talks to
        // still exists.
        qvhost::ClientStand stand;
        qvhost::CTestHost host;
        REQUIRE(host.Load(APP_TYPE_DESKTOP));
        // Read twice on purpose: this is the address before the setup, and serverBefore is the one
        // after it. A setup such as refusedNoServer changes the stored address itself, so the
        // failure check has to compare with the later one.
        const CString storedServer = CQuarvSettings::ReadServer();
        if (row.setup) row.setup(stand, host.login);
        const CString serverBefore = CQuarvSettings::ReadServer();
        qvhost::Type(host.login, IDC_VIEWLOGIN_DOMAIN, row.domain);
        qvhost::Type(host.login, IDC_VIEWLOGIN_ID, row.id);
        qvhost::Type(host.login, IDC_VIEWLOGIN_PASSWORD, row.password);
        qvhost::Click(host.login, IDOK);
        auto& server = stand.server.server;
        if (row.loggedIn) {
            CHECK(host.WaitForLayout(2));
            CHECK(host.Status() == SOCK_STATUS_LOGIN);
            // A login by way of the stored address must leave that address as it was.
            CHECK(CQuarvSettings::ReadServer() == storedServer);
        } else {
            REQUIRE(stand.WaitForBoxes(1, 8000));
            // Goes on pumping for a moment after the first box, so that a second box or a late
            // layout change would be seen by the checks below.
            qvtest::Pump(300);
            // One MM_SHOW is expected just for the two refusals that come from the main server's
            // reply. The failures before that point must not make the host change its view.
            CHECK(host.Count(MM_SHOW) == (row.box == 1101 || row.box == 1102 ? 1 : 0));
            CHECK(host.Status() != SOCK_STATUS_LOGIN);
            // A failed login must not replace the stored server, not even when the update answer
            // held an address.
            CHECK(CQuarvSettings::ReadServer() == serverBefore);
        }
        if (row.box) {
            // REQUIRE guards the indexing below, and the exact count shows that a failure is not
            // reported twice.
            REQUIRE(stand.boxes.boxes.size() == 1);
            // rfind with position 0 tests whether the box text starts with the expected message;
            // more text may follow it.
            CHECK(stand.boxes.boxes[0].text.rfind(LangText(row.box), 0) == 0);
            CHECK(stand.boxes.boxes[0].caption == LangText(9000));
        } else {
            CHECK(stand.boxes.boxes.empty());
        }
        // Checks that fail send nothing anywhere.
        if (row.box >= 9901) {
            CHECK(server.ConnectionCount(9908) == 0);
            CHECK(server.RequestCount("login") == 0);
        }
        // Here the update server did answer, so a connection is expected, but no login may be sent
        // on the strength of a refused address.
        if (row.box == 1864) CHECK(server.RequestCount("login") == 0);
    }
}

TEST_CASE("[pipes] The boxes show the saved choices, and automatic login needs both of the others") {
    struct Row {
        const char* name;
        bool id, password, autoLogin;
        // What the view must show, which can differ from what is saved: a saved automatic login
        // appears unticked and disabled when the password is missing.
        bool idTicked, passwordTicked, autoTicked, autoEnabled;
    };
    // The id box stands for id and domain together. Automatic login is enabled only where both id
    // and password are saved, so the row with a password alone keeps its password box ticked but
    // leaves the third box disabled.
    const Row rows[] = {
        {"nothing saved", false, false, false, false, false, false, false},
        {"id saved, no password", true, false, false, true, false, false, false},
        {"id and password saved", true, true, false, true, true, false, true},
        {"everything saved", true, true, true, true, true, true, true},
        {"password without id", false, true, false, false, true, false, false},
        {"automatic login without password", true, false, true, true, false, false, false},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        qvhost::ClientStand stand(false);
        // The settings have to be written before the host loads, because the view fills its boxes
        // and fields from them while it is being set up.
        qvhost::SaveLogin(row.id ? L"kim" : L"", row.id ? L"demo" : L"", row.password ? L"kim1234" : L"", row.autoLogin);
        qvhost::CTestHost host;
        // An embedded host: the automatic login of the desktop program stays out of this.
        REQUIRE(host.Load(APP_TYPE_WEB));
        CHECK(host.login->IsSaveIDChecked() == row.idTicked);
        CHECK(host.login->IsSavePasswordChecked() == row.passwordTicked);
        CHECK(host.login->IsAutoLoginChecked() == row.autoTicked);
        // IsWindowEnabled gives a BOOL, so it is compared with FALSE to get a real bool for the
        // table's column.
        CHECK((host.login->GetDlgItem(IDC_VIEWLOGIN_AUTO_LOGIN)->IsWindowEnabled() != FALSE) == row.autoEnabled);
        // The fields show what is remembered.
        CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID) == (row.id ? L"kim" : L""));
        CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_DOMAIN) == (row.id ? L"demo" : L""));
        CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_PASSWORD) == (row.password ? L"kim1234" : L""));
    }
}

TEST_CASE("[pipes] Unticking a box clears its fields and settings, and ticking them again enables automatic login") {
    qvhost::ClientStand stand;
    // With id and password saved, both boxes start ticked and the third one enabled. The first
    // click on the id box below therefore unticks it.
    qvhost::SaveLogin(L"kim", L"demo", L"kim1234", false);
    CQuarvSettings settings;
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    CHECK(host.login->GetDlgItem(IDC_VIEWLOGIN_AUTO_LOGIN)->IsWindowEnabled());
    qvhost::Click(host.login, IDC_VIEWLOGIN_SAVE_ID);
    CHECK_FALSE(host.login->IsSaveIDChecked());
    CHECK_FALSE(host.login->GetDlgItem(IDC_VIEWLOGIN_AUTO_LOGIN)->IsWindowEnabled());
    qvhost::Click(host.login, IDOK);  // the saved fields as they stand
    REQUIRE(host.WaitForLayout(2));
    // The login stores the state of the boxes: with the id box unticked, id and domain are
    // emptied, while the password, whose box is still ticked, stays saved.
    CHECK(settings.GetSaveUserID() == L"");
    CHECK(settings.GetSaveDomain() == L"");
    CHECK(settings.GetSaveUserPW() == L"kim1234");
    // The next time the view is shown, the fields no box remembers are empty.
    host.ShowView(4);
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID) == L"");
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_DOMAIN) == L"");
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_PASSWORD) == L"kim1234");
    qvhost::Click(host.login, IDC_VIEWLOGIN_SAVE_ID);
    // The password box was ticked all along, so ticking the id box again is enough to enable the
    // third one.
    CHECK(host.login->GetDlgItem(IDC_VIEWLOGIN_AUTO_LOGIN)->IsWindowEnabled());
    qvhost::Click(host.login, IDC_VIEWLOGIN_AUTO_LOGIN);
    CHECK(host.login->IsAutoLoginChecked());
    // At most 16 characters in the id and the password fields.
    qvhost::Type(host.login, IDC_VIEWLOGIN_ID, L"abcdefghijklmnopq");
    // 17 letters are typed and the last one, q, is dropped.
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID) == L"abcdefghijklmnop");
    qvhost::Type(host.login, IDC_VIEWLOGIN_PASSWORD, L"12345678901234567");
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_PASSWORD) == L"1234567890123456");
}

TEST_CASE("[pipes] Automatic login runs once, when the desktop program first shows the login view") {
    qvhost::ClientStand stand;
    // Saved before the host loads, since the automatic login starts from the settings when the
    // view is first shown; nothing is typed or clicked in this test.
    qvhost::SaveLogin(L"kim", L"demo", L"kim1234", true);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    REQUIRE(host.WaitForLayout(2));
    CQuarvSettings settings;
    auto& server = stand.server.server;
    CHECK(server.RequestCount("login") == 1);
    CHECK(server.LastRequest("login").find("id=kim") != std::string::npos);
    // Logged out, the view comes back and waits for the user.
    host.Reset();
    host.main->SendMessage(WM_QUARV_COMMAND, MM_LOGOUT, MM_LOGGEDOUT);
    REQUIRE(host.WaitForLayout(4));
    // Leaves time for an unwanted second login to be sent; without the wait the count below would
    // be checked too early to notice one.
    qvtest::Pump(500);
    CHECK(server.RequestCount("login") == 1);
    // The saved choice is still on after the logout, so it is not the setting that holds back a
    // second login.
    CHECK(settings.GetAutoLogin());
}

TEST_CASE("[pipes] An embedded start logs in at once as the user it was given, whatever is saved") {
    qvhost::ClientStand stand;
    // An embedded start has a server setting of its own. It must be written before Load, because
    // the login begins at once.
    CQuarvSettings::WriteActiveXServer(Wide(stand.server.options.address).c_str());
    // A different user is saved, with automatic login on, so the id in the login line shows which
    // of the two sources was used.
    qvhost::SaveLogin(L"lee", L"demo", L"lee1234", true);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_WEB, L"demo", L"kim", L"kim1234"));
    REQUIRE(host.WaitForLayout(2));
    std::string login = stand.server.server.LastRequest("login");
    INFO(login);
    CHECK(login.find("id=kim") != std::string::npos);
    CHECK(login.find("flag=0x00000003") != std::string::npos);
    CHECK(g_LoginInfo.GetName() == L"Kim Minsu");
    // A record handed to an embedded control's login is not taken: only the flag is set.
    CQuarvParse other;
    devserver::MakeRecord(other, "login", "none", {{"id", L"lee"}, {"domain", L"demo"}});
    other.Build();
    // SendMessage returns only after the main control has handled the message, so the local record
    // outlives its use and the result can be checked without pumping.
    host.main->SendMessage(WM_QUARV_COMMAND, MM_LOGIN, reinterpret_cast<LPARAM>(&other));
    CHECK(g_LoginInfo.GetID() == L"kim");
    // Still the flag of the embedded login, 3, and not the 1 of a login from the desktop view.
    CHECK(g_LoginInfo.GetFlag() == 3);
}

TEST_CASE("[pipes] Started with login data, the desktop program's login view shows it and logs in when told") {
    qvhost::ClientStand stand;
    // The saved user differs from the one given at the start, and automatic login is off, so the
    // fields can show kim only if the start data come before the settings.
    qvhost::SaveLogin(L"lee", L"demo", L"lee1234", false);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP_USER, L"demo", L"kim", L"kim1234"));
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID) == L"kim");
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_DOMAIN) == L"demo");
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_PASSWORD) == L"kim1234");
    // The message is posted, so the view handles it during the pumping in WaitForLayout. Until
    // then the view just shows the data and waits.
    host.login->PostMessage(WM_QUARV_COMMAND, MM_PEER_EXEC, 0);
    REQUIRE(host.WaitForLayout(2));
    CHECK(stand.server.server.LastRequest("login").find("id=kim") != std::string::npos);
    // Shown again, the fields still show the login record, whatever the boxes remember.
    host.ShowView(4);
    CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_ID) == L"kim");
}

TEST_CASE("[pipes] A language chosen in the box is stored and relabels every window in order") {
    for (const wchar_t* language : {L"Korean", L"English (US)"}) {
        INFO(qvtest::Narrow(language));
        qvhost::ClientStand stand(false);
        qvhost::CTestHost host;
        REQUIRE(host.Load(APP_TYPE_DESKTOP));
        std::vector<std::string> order;
        // Makes a handler that notes its window's name when it is told to refresh; other arguments
        // are answered but not noted. The list is captured by reference and the name by value,
        // because the name is a parameter that ends with this call.
        auto record = [&order](const char* name) {
            return [&order, name](WPARAM, LPARAM argument) -> LRESULT {
                if (argument == MM_REFRESH) order.push_back(name);
                return 0;
            };
        };
        qvctl::CStandIn form(qvctl::Role::ActiveForm);
        form.Answer(MM_LANGUAGE, record("active form"));
        host.explorer->Answer(MM_LANGUAGE, record("explorer"));
        host.onCommand = [&order](WPARAM code, LPARAM argument) {
            if (code == MM_LANGUAGE && argument == MM_REFRESH) order.push_back("host");
        };
        // The transfer window in the middle: a stand-in for the real one while it is asked.
        CWnd* transfer = GetTransferDlg();
        qvctl::CStandIn transferStandIn(qvctl::Role::ActiveForm);
        transferStandIn.Answer(MM_LANGUAGE, record("transfer"));
        SetActiveForm(&form);
        SetTransferDlg(&transferStandIn);
        qvhost::ChooseLanguage(host.login, IDC_VIEWLOGIN_LANGUAGE, language);
        SetTransferDlg(transfer);
        CHECK(CQuarvSettings::ReadLanguage() == language);
        // The main control tells them in its order, then the view tells its parent.
        const std::vector<std::string> expected = {"active form", "host", "transfer", "explorer", "host"};
        // Comparing the whole list checks the order and also that no window is told more often
        // than expected; the host is meant to appear twice.
        CHECK(order == expected);
        // Turned into a wstring first, because comparing two wchar_t pointers would compare
        // addresses and not texts.
        const bool korean = std::wstring(language) == L"Korean";
        if (korean) qvhost::HoldForScreenshot();
        CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_DOMAIN_CAPTION) == (korean ? L"도메인" : L"Domain"));
        CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_SAVE_ID) ==
              (korean ? L"도메인/아이디 저장" : L"Remember domain and ID"));
        // This label is in the sign-up view, not in the one where the language was chosen, so it
        // shows that the change reaches the other views too.
        CHECK(qvhost::TextOf(host.insert, IDC_VIEWUSERINSERT_SEARCH_DOMAIN) == (korean ? L"도메인 검색" : L"Search domain"));
        CHECK(qvhost::TextOf(host.login, IDC_VIEWLOGIN_SIGNUP) == (korean ? L"회원가입" : L"Sign up"));
        // The box still shows the chosen language, and the id field has the focus.
        HWND combo = host.login->GetDlgItem(IDC_VIEWLOGIN_LANGUAGE)->GetSafeHwnd();
        wchar_t shown[64] = {0};
        ::GetWindowTextW(combo, shown, 64);
        CHECK(std::wstring(shown) == language);
        // The form is a local object that ends with this round of the loop, so the pointer to it
        // must be cleared before that.
        SetActiveForm(nullptr);
        // The loaded texts are shared by the whole program; without this the Korean round would
        // leave its language to whatever runs next.
        CQuarvText::Load(L"English (US)");
    }
}

TEST_CASE("[pipes] No log line and no setting holds the password or its scrambled form") {
    qvhost::ClientStand stand;
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    qvhost::Click(host.login, IDC_VIEWLOGIN_SAVE_ID);
    qvhost::Click(host.login, IDC_VIEWLOGIN_SAVE_PASSWORD);
    // This click has to come last: the box is disabled until the other two are ticked. With all
    // three on, everything the view can remember is written to the settings.
    qvhost::Click(host.login, IDC_VIEWLOGIN_AUTO_LOGIN);
    REQUIRE(qvhost::LoginByTyping(host, L"demo", L"kim", L"kim1234"));
    host.main->SendMessage(WM_QUARV_COMMAND, MM_PEER_SMALL, MM_CONNECTION);  // the hand-over's log line
    host.main->SendMessage(WM_QUARV_COMMAND, MM_END, 0);
    // Uses the user id as the key, as the login requests in these tests do, so this is the form
    // the password takes in them.
    const std::wstring scrambled = EncodeText(L"kim1234", L"kim").GetString();
    std::string log = stand.log.Text();
    // An empty log would pass the two searches below without proving anything, so the log must
    // first be shown to hold the login.
    REQUIRE(log.find("login") != std::string::npos);
    CHECK(log.find("kim1234") == std::string::npos);
    CHECK(log.find(qvtest::Narrow(scrambled.c_str())) == std::string::npos);
    std::vector<std::vector<BYTE>> values;
    // Goes through the whole registry tree of the stand instead of single known settings, so a
    // value added later is covered as well.
    CollectValues(stand.server.registry.Root(), values);
    // Without any values the loop below would check nothing and still pass.
    REQUIRE_FALSE(values.empty());
    for (const auto& value : values) {
        CHECK_FALSE(Holds(value, L"kim1234"));
        // The scrambled form must not be stored either, since it can be turned back into the
        // password with the user id.
        CHECK_FALSE(Holds(value, scrambled));
    }
    CQuarvSettings settings;
    CHECK(settings.GetSaveUserPW() == L"kim1234");  // saved, enciphered
    CHECK(settings.GetAutoLogin());
}

TEST_CASE("[pipes] Each login request the view posts stays as it was built until the main control reads it") {
    qvhost::ClientStand stand(false);
    qvhost::CTestHost host;
    REQUIRE(host.Load(APP_TYPE_DESKTOP));
    // Takes the main control's place, so the view's requests arrive here and are kept instead of
    // starting a login. The real one is put back at the end.
    qvctl::CStandIn main(qvctl::Role::MainControl);
    // Two requests posted one after the other, before the main control has read either.
    qvhost::Type(host.login, IDC_VIEWLOGIN_DOMAIN, L"demo");
    qvhost::Type(host.login, IDC_VIEWLOGIN_ID, L"kim");
    qvhost::Type(host.login, IDC_VIEWLOGIN_PASSWORD, L"kim1234");
    // Copies the text of the fields into the view's members. The login message is sent directly,
    // not by a click on the button, so this has to be done first.
    host.login->UpdateData(TRUE);
    host.login->SendMessage(WM_QUARV_COMMAND, MM_LOGIN, 0);
    qvhost::Type(host.login, IDC_VIEWLOGIN_ID, L"lee");
    qvhost::Type(host.login, IDC_VIEWLOGIN_PASSWORD, L"lee1234");
    host.login->UpdateData(TRUE);
    host.login->SendMessage(WM_QUARV_COMMAND, MM_LOGIN, 0);
    // No messages are pumped on purpose before this point, so both requests should still be
    // queued. If the view kept a single record for them, the second would have overwritten the
    // first and both lines would name lee.
    REQUIRE(qvtest::PumpUntil([&] { return main.Count(MM_LOGIN) == 2; }, 2000));
    const std::vector<std::string> lines = main.Lines(MM_LOGIN);
    REQUIRE(lines.size() == 2);
    CHECK(lines[0].find("id=kim") != std::string::npos);
    CHECK(lines[1].find("id=lee") != std::string::npos);
    // The two logins are the last commands received, so the one before the last is kim's; its
    // password must not have become lee1234.
    CHECK(main.commands[main.commands.size() - 2].record->GetString("pw") == L"kim1234");
    CHECK(main.Last(MM_LOGIN)->record->GetFlag() == 1);
    SetMainControl(host.main);
}
