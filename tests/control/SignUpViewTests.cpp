// The sign-up view in a host window, against a devserver: from the login view's link through the
// domain search, the form's checks and the registration to a login as the new user.
#include "tests/control/HostFixtures.h"
#include "control/main/LoginInfo.h"
#include "control/main/ViewLoginRes.h"
#include "control/main/ViewUserInsertRes.h"
#include "control/main/WindowRegistry.h"
#include "control/pages/SelectUserDialogRes.h"
#include "common/QuarvSettings.h"
#include "common/QuarvText.h"
#include <functional>

namespace {

std::wstring LangText(int number) { return GetLangText(number).GetString(); }

bool Enabled(CWnd* view, int id) { return view->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

// The form's fields a person fills in, and whether they can.
const int kFormFields[] = {IDC_VIEWUSERINSERT_ID,   IDC_VIEWUSERINSERT_PASSWORD, IDC_VIEWUSERINSERT_CONFIRM,
                           IDC_VIEWUSERINSERT_NAME, IDC_VIEWUSERINSERT_EMAIL,    IDOK,
                           IDC_VIEWUSERINSERT_SEARCH_DEPT, IDC_VIEWUSERINSERT_SEARCH_DUTY};

// Not the opposite of IsLocked: both ask for every listed field to agree and the domain box to be
// the other way round, so a half-enabled form fails both.
bool IsUnlocked(CWnd* view) {
    for (int id : kFormFields)
        if (!Enabled(view, id)) return false;
    return !Enabled(view, IDC_VIEWUSERINSERT_DOMAIN);
}

bool IsLocked(CWnd* view) {
    for (int id : kFormFields)
        if (Enabled(view, id)) return false;
    return Enabled(view, IDC_VIEWUSERINSERT_DOMAIN);
}

// Runs a step on the picker dialog of this thread once it exists (shown or not yet: a modal
// loop shows its dialog only when its queue goes idle, which a timer may put off).
struct NextDialog {
    // The step is kept in a static because a timer callback gets no context of its own. That
    // leaves room for one pending step: a second NextDialog built before the first has run would
    // replace its step.
    explicit NextDialog(std::function<void(HWND)> step) {
        s_step = std::move(step);
        ::SetTimer(nullptr, 0, 50, &Tick);
    }
    static BOOL CALLBACK Find(HWND window, LPARAM found) {
        wchar_t cls[32] = {0};
        ::GetClassNameW(window, cls, 32);
        // "#32770" is the class Windows gives every standard dialog, message boxes included; the
        // tree control is what singles out the picker.
        if (std::wstring(cls) == L"#32770" && ::GetDlgItem(window, IDC_SELECTUSER_TREE)) {
            *reinterpret_cast<HWND*>(found) = window;
            // FALSE ends the enumeration, so the first match is kept.
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        HWND dialog = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), &Find, reinterpret_cast<LPARAM>(&dialog));
        // With no picker yet the timer stays alive and looks again 50 ms later.
        if (!dialog || !s_step) return;
        ::KillTimer(nullptr, id);
        // The timer is already stopped and the step is taken out before it runs, because the step
        // sends messages to the dialog and may let others through. A second tick then finds
        // nothing to do.
        auto step = std::move(s_step);
        // A moved-from std::function has no specified content, so it is emptied explicitly for the
        // test above.
        s_step = nullptr;
        step(dialog);
    }
    static std::function<void(HWND)> s_step;
};
std::function<void(HWND)> NextDialog::s_step;

// Each picks the first entry and takes it; an empty picker is cancelled, so nothing waits.
void PickFirstDepartment(HWND dialog) {
    HWND tree = ::GetDlgItem(dialog, IDC_SELECTUSER_TREE);
    HTREEITEM root = TreeView_GetRoot(tree);
    // Selecting comes before IDOK, since the dialog takes whatever is selected at that moment.
    if (root) TreeView_SelectItem(tree, root);
    ::SendMessageW(dialog, WM_COMMAND, root ? IDOK : IDCANCEL, 0);
}

void PickFirstDuty(HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_SELECTUSER_DUTIES);
    const bool any = ListView_GetItemCount(list) > 0;
    // State and mask are the same two bits, so both are set and the item's other states stay as
    // they were.
    if (any) ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(dialog, WM_COMMAND, any ? IDOK : IDCANCEL, 0);
}

// The sign-up view shown from the login view's link; with a domain searched, the form unlocked.
struct SignUp {
    // With search true the constructor returns only once the domain is accepted, the form is
    // unlocked, both list files are complete and the recorded boxes are cleared. With false it
    // stops at the visible, still locked form, so a test can prepare settings or the server first.
    explicit SignUp(bool search = true) {
        REQUIRE(host.Load(APP_TYPE_DESKTOP));
        view = host.insert;
        qvhost::ClickLink(host.login, IDC_VIEWLOGIN_SIGNUP);
        REQUIRE(host.WaitForLayout(3));
        REQUIRE(view->IsWindowVisible());
        if (!search) return;
        Search(L"demo");
        REQUIRE(stand.WaitForBoxes(1));
        CHECK(stand.LastBox() == LangText(1110));
        REQUIRE(IsUnlocked(view));
        // The department and job-title lists follow the check; the pickers read them.
        const std::wstring lists = stand.server.appData.Path() + L"\\lumbrel\\";
        REQUIRE(qvtest::PumpUntil([&] { return ListDone(lists + L"db.dept") && ListDone(lists + L"db.duty"); }, 5000));
        // The search's own box would otherwise satisfy the next WaitForBoxes(1) at once, before
        // the step under test had shown anything.
        stand.boxes.boxes.clear();
    }
    // A list file whose end has come: it is closed again, so it can be opened alone.
    static bool ListDone(const std::wstring& path) {
        // Share mode 0 makes the open fail while another handle is in use on the file, so success
        // means that its writer has let go of it.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        CloseHandle(file);
        // The size floor keeps a file that exists but is still empty from counting as done: 0
        // bytes fails, 512 passes.
        return size.QuadPart >= 512;
    }
    // Returns right after the click. The outcome comes later as a message box, so callers follow
    // up with WaitForBoxes.
    void Search(const wchar_t* domain) {
        qvhost::Type(view, IDC_VIEWUSERINSERT_DOMAIN, domain);
        qvhost::Click(view, IDC_VIEWUSERINSERT_SEARCH_DOMAIN);
    }
    // Types into all five boxes, so nothing from an earlier Fill remains; leaving out the email
    // empties that box.
    void Fill(const wchar_t* id, const wchar_t* password, const wchar_t* confirm, const wchar_t* name,
              const wchar_t* email = L"") {
        qvhost::Type(view, IDC_VIEWUSERINSERT_ID, id);
        qvhost::Type(view, IDC_VIEWUSERINSERT_PASSWORD, password);
        qvhost::Type(view, IDC_VIEWUSERINSERT_CONFIRM, confirm);
        qvhost::Type(view, IDC_VIEWUSERINSERT_NAME, name);
        qvhost::Type(view, IDC_VIEWUSERINSERT_EMAIL, email);
    }
    // Registers and waits for the server's answer.
    void Register() {
        // The count is taken before the click, so a registration made earlier in the same test
        // cannot pass for this one: with 1 request seen already, the wait ends at 2. Boxes have no
        // such baseline, so callers with an old box on record must clear it first. A form refused
        // by its own checks sends no request and fails here.
        const int users = server().RequestCount("user");
        qvhost::Click(view, IDOK);
        REQUIRE(qvtest::PumpUntil([&] { return server().RequestCount("user") > users; }, 5000));
        REQUIRE(stand.WaitForBoxes(1));
    }
    devserver::Server& server() { return stand.server.server; }

    // Members are built in this order and destroyed in reverse, so the stand with its server is
    // there before the host window and outlasts it.
    qvhost::ClientStand stand;
    qvhost::CTestHost host;
    CViewUserInsert* view = nullptr;
};

}

TEST_CASE("[pipes] The sign-up view opens from the login link, asks the update server for the domain and unlocks the form") {
    SignUp form(false);
    CHECK(GetActiveForm() == form.view);
    CHECK(IsLocked(form.view));
    CHECK_FALSE(Enabled(form.view, IDC_VIEWUSERINSERT_DEPT));
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_USAGE) == L"200Mb");
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_SEARCH_DOMAIN) == LangText(9163));
    qvhost::HoldForScreenshot();
    form.Search(L"demo");
    // The box is the signal that the whole chain, update server, main server and domain check, has
    // finished; the checks below rely on that.
    REQUIRE(form.stand.WaitForBoxes(1));
    CHECK(form.stand.LastBox() == LangText(1110));
    CHECK(IsUnlocked(form.view));
    CHECK_FALSE(Enabled(form.view, IDC_VIEWUSERINSERT_DEPT));
    CHECK_FALSE(Enabled(form.view, IDC_VIEWUSERINSERT_DUTY));
    // The update server named the main server; the search is remembered.
    std::string update = form.server().LastRequest("update:connect.update");
    INFO(update);
    CHECK(update.find("option=client") != std::string::npos);
    CHECK(update.find("domain=demo") != std::string::npos);
    CHECK(update.find("owner=") == std::string::npos);
    CHECK(CQuarvSettings::ReadSaveDomain() == L"demo");
    CHECK(form.server().LastRequest("domain").find("domain.check?status=start&domain=demo") != std::string::npos);
    CHECK(form.view->GetConfig()->GetInt("CONFIG_QUOTA") == 500);
    // The view's connection is its own: the main control stays unconnected.
    CHECK(form.host.Status() == 0);
    // Leaves time for a second box to turn up, so that the count of 1 below means something.
    qvtest::Pump(300);
    CHECK(form.stand.boxes.boxes.size() == 1);
}

TEST_CASE("[pipes] Searching the domain searched last, with a stored server, connects without the update server") {
    SignUp form(false);
    // Written before the search, so the typed domain equals the remembered one; that match is what
    // spares the update server.
    CQuarvSettings::WriteSaveDomain(L"demo");
    form.Search(L"demo");
    REQUIRE(form.stand.WaitForBoxes(1));
    CHECK(IsUnlocked(form.view));
    // The box has already come, so the search is over, and no connection on 9908 shows that the
    // update server was not asked.
    CHECK(form.server().ConnectionCount(9908) == 0);
}

TEST_CASE("[pipes] A domain the server does not know keeps the form locked with the server's text") {
    SignUp form(false);
    // Remembering the name sends the search straight to the main server, so the refusal checked
    // here is that server's and not the update server's.
    CQuarvSettings::WriteSaveDomain(L"nowhere");
    form.Search(L"nowhere");
    REQUIRE(form.stand.WaitForBoxes(1));
    CHECK(form.stand.LastBox() == LangText(1102));
    CHECK(IsLocked(form.view));
    // An empty domain is not searched at all.
    form.stand.boxes.boxes.clear();
    // The search above has connected already, so the test compares with this count instead of with
    // 0.
    const int connections = form.server().ConnectionCount(9901);
    form.Search(L"");
    REQUIRE(form.stand.WaitForBoxes(1));
    CHECK(form.stand.LastBox() == LangText(9901));
    CHECK(form.server().ConnectionCount(9901) == connections);
}

TEST_CASE("[pipes] The form's checks refuse ids and passwords that cannot log in, and nothing is sent") {
    SignUp form;
    const std::wstring idRules = LangText(9954) + L"\r\n" + LangText(9955);
    struct Row {
        const wchar_t* id;
        const wchar_t* password;
        const wchar_t* confirm;
        const wchar_t* name;
        std::wstring box;
    };
    // The order of the checks shows in the rows: an empty password with a filled confirmation
    // gives 9903 and the reverse gives 9904, so emptiness is reported before the mismatch, 9905.
    // The ids in the rows for 9956 fail on their first character alone; those for idRules hold a
    // capital, a space, a sign or a non-Latin letter.
    const Row rows[] = {
        {L"", L"pw1234", L"pw1234", L"New", LangText(9902)},
        {L"1abc", L"pw1234", L"pw1234", L"New", LangText(9956)},
        {L".abc", L"pw1234", L"pw1234", L"New", LangText(9956)},
        {L"-abc", L"pw1234", L"pw1234", L"New", LangText(9956)},
        {L"_abc", L"pw1234", L"pw1234", L"New", LangText(9956)},
        {L"Kim", L"pw1234", L"pw1234", L"New", idRules},
        {L"ki m", L"pw1234", L"pw1234", L"New", idRules},
        {L"kim!", L"pw1234", L"pw1234", L"New", idRules},
        {L"김", L"pw1234", L"pw1234", L"New", idRules},
        {L"newbie", L"", L"pw1234", L"New", LangText(9903)},
        {L"newbie", L"pw1234", L"", L"New", LangText(9904)},
        {L"newbie", L"pw1234", L"pw1234", L"", LangText(9906)},
        {L"newbie", L"pw1234", L"pw12345", L"New", LangText(9905)},
    };
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.id) << " / " << qvtest::Narrow(row.password) << " / " << qvtest::Narrow(row.confirm));
        // Cleared in every round, or the previous row's box would be read as this row's answer.
        form.stand.boxes.boxes.clear();
        form.Fill(row.id, row.password, row.confirm, row.name);
        qvhost::Click(form.view, IDOK);
        REQUIRE(form.stand.WaitForBoxes(1));
        CHECK(qvtest::Narrow(form.stand.LastBox().c_str()) == qvtest::Narrow(row.box.c_str()));
        // The count covers the whole test, so one request that slips out fails every later row as
        // well.
        CHECK(form.server().RequestCount("user") == 0);
    }
    // As at login, an id or password takes 16 characters at most.
    qvhost::Type(form.view, IDC_VIEWUSERINSERT_ID, L"abcdefghijklmnopq");
    // Seventeen letters, a to q, were typed; the q is dropped.
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_ID) == L"abcdefghijklmnop");
    qvhost::Type(form.view, IDC_VIEWUSERINSERT_PASSWORD, L"12345678901234567");
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_PASSWORD) == L"1234567890123456");
    qvhost::Type(form.view, IDC_VIEWUSERINSERT_CONFIRM, L"12345678901234567");
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_CONFIRM) == L"1234567890123456");
    // Lower-case letters with a digit and an underscore after the first character pass.
    form.stand.boxes.boxes.clear();
    // The dot and the hyphen pass here too, although the rows above refuse them as a first
    // character.
    form.Fill(L"a1_b.c-d", L"pw1234", L"pw1234", L"New");
    form.Register();
    CHECK(form.stand.LastBox() == LangText(1109));
}

TEST_CASE("[pipes] A new user registers with a department and a job title, goes back with Cancel and logs in") {
    SignUp form;
    // Set up before the click, because the click does not return until the modal picker has
    // closed. The timer fires inside the picker's own message loop and answers it from there.
    NextDialog department(&PickFirstDepartment);
    qvhost::Click(form.view, IDC_VIEWUSERINSERT_SEARCH_DEPT);
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_DEPT) == L"경영지원팀");
    // Built only after the first picker has closed, as both share the one static step.
    NextDialog duty(&PickFirstDuty);
    qvhost::Click(form.view, IDC_VIEWUSERINSERT_SEARCH_DUTY);
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_DUTY) == L"사원");
    form.Fill(L"newbie", L"pw1234", L"pw1234", L"New Bee");
    qvhost::HoldForScreenshot();
    form.Register();
    CHECK(form.stand.LastBox() == LangText(1109));
    // The request: its keys in order, the mail address made of id and domain, the domain's defaults.
    std::string insert = form.server().LastRequest("user");
    INFO(insert);
    const char* keys[] = {"domain=demo", "id=newbie", "name=New%20Bee", "pw=pw1234", "email=newbie%40demo",
                          "quota=500", "author=9", "dept=01", "duty=3", "type=D", "trafficupload=1000",
                          "trafficdownload=1000"};
    // Each key is searched from where the previous one was found, so a key that comes too early in
    // the request is missed. After a miss the position stays put and the remaining keys are still
    // checked. The space in the name travels as %20 and the @ as %40.
    size_t at = 0;
    for (const char* key : keys) {
        INFO(key);
        size_t found = insert.find(key, at);
        CHECK(found != std::string::npos);
        if (found != std::string::npos) at = found;
    }
    // Registered: the form is locked again, the user goes back with Cancel.
    CHECK(IsLocked(form.view));
    qvhost::Click(form.view, IDCANCEL);
    REQUIRE(form.host.WaitForLayout(4));
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_DOMAIN) == L"");
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_DEPT) == L"");
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_DUTY) == L"");
    CQuarvSettings settings;
    // A right edge other than 0 shows that a rectangle was stored.
    CHECK(settings.GetInsertUserPos().right != 0);
    CHECK(form.stand.log.Count("[S] qv://") > 0);
    // Exactly one closing record: Cancel ends the view's connection once, not again when the
    // layout changes.
    CHECK(form.stand.log.Count("/connect.none?status=end&option=no") == 1);
    // The new user logs in.
    form.host.Reset();
    REQUIRE(qvhost::LoginByTyping(form.host, L"demo", L"newbie", L"pw1234"));
    CHECK(g_LoginInfo.GetName() == L"New Bee");
    CHECK(g_LoginInfo.GetAuthor() == 9);
    // The mail box was left empty in Fill, so this address was made by the form, stored by the
    // server and brought back by the login.
    CHECK(g_LoginInfo.GetEmail() == L"newbie@demo");
}

TEST_CASE("[pipes] The domain's configuration sets the new user's figures, defaults without it, and a forged grade is not honoured") {
    SignUp form;
    // A configuration that names none of its values.
    form.server().SendRaw(9901, qvhost::ReplyLine("domain", "check", {{"status", L"ok"}, {"num", L"1110"}}));
    REQUIRE(form.stand.WaitForBoxes(1));
    // The first configuration had CONFIG_QUOTA at 500. Its absence now shows that the new reply
    // replaced the old one instead of being merged into it, and that the figures below are the
    // view's defaults.
    REQUIRE(qvtest::PumpUntil([&] { return !form.view->GetConfig()->IsKey("CONFIG_QUOTA"); }, 2000));
    form.stand.boxes.boxes.clear();
    form.Fill(L"plain", L"pw1234", L"pw1234", L"Plain", L"plain@example.test");
    form.Register();
    std::string insert = form.server().LastRequest("user");
    INFO(insert);
    // No picker was used, which gives the empty dept and the duty of 0. The typed address is sent
    // instead of one made from id and domain.
    CHECK(insert.find("email=plain%40example.test&quota=500&author=9&dept=&duty=0&type=D&trafficupload=1000&"
                      "trafficdownload=1000") != std::string::npos);

    // A configuration that makes the new user an administrator.
    form.view->Lock(1);
    form.stand.boxes.boxes.clear();
    form.server().SendRaw(9901, qvhost::ReplyLine("domain", "check",
                                     {{"status", L"ok"}, {"num", L"1110"}, {"CONFIG_AUTH_LIST", L"1"},
                                      {"CONFIG_QUOTA", L"99999"}}));
    REQUIRE(form.stand.WaitForBoxes(1));
    form.stand.boxes.boxes.clear();
    form.Fill(L"forger", L"pw1234", L"pw1234", L"Forger");
    form.Register();
    // The view passes on what the configuration says, here a quota of 99999 and an author of 1.
    // Whether they count is decided by the server, which the login below shows.
    CHECK(form.server().LastRequest("user").find("quota=99999&author=1&") != std::string::npos);
    CHECK(form.stand.LastBox() == LangText(1109));
    qvhost::Click(form.view, IDCANCEL);
    REQUIRE(form.host.WaitForLayout(4));
    form.host.Reset();
    REQUIRE(qvhost::LoginByTyping(form.host, L"demo", L"forger", L"pw1234"));
    // The server kept its own figures: the 1 asked for became 9, and the quota of 99999 became
    // 500.
    CHECK(g_LoginInfo.GetAuthor() == 9);
    CHECK(g_LoginInfo.GetQuota() == 500);
}

TEST_CASE("[pipes] Cancel with no connection only changes the layout, clears the form and saves the position") {
    SignUp form(false);
    // Typed but not searched, so there is text for Cancel to clear and still no connection to end.
    qvhost::Type(form.view, IDC_VIEWUSERINSERT_DOMAIN, L"demo");
    qvhost::Click(form.view, IDCANCEL);
    REQUIRE(form.host.WaitForLayout(4));
    CHECK(qvhost::TextOf(form.view, IDC_VIEWUSERINSERT_DOMAIN) == L"");
    CHECK(IsLocked(form.view));
    CQuarvSettings settings;
    CHECK(settings.GetInsertUserPos().right != 0);
    // Gives a late connection or box time to appear before both are checked to be absent.
    qvtest::Pump(200);
    CHECK(form.server().ConnectionCount(9901) == 0);
    CHECK(form.stand.boxes.boxes.empty());
}

TEST_CASE("[pipes] The domain search never holds the window, and an update server that fails says so") {
    struct Row {
        const char* name;
        bool silent;
    };
    const Row rows[] = {{"silent", true}, {"refused", false}};
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        // A fresh stand for each row, so the silent reply set in the first does not carry over to
        // the second.
        SignUp form(false);
        if (row.silent) {
            devserver::UpdateReply reply;
            reply.answer = devserver::UpdateAnswer::Silent;
            form.server().SetUpdateReply(devserver::UpdateKind::Login, reply);
            // Set before the search starts and well below the 8000 ms allowed for the box, so the
            // view's own timeout is what ends the wait.
            form.view->SetUpdateTimeout(1500);
        } else {
            form.server().SetRefuseUpdate(true);
        }
        const DWORD start = GetTickCount();
        form.Search(L"demo");
        // Search returned in under 1000 ms, less than the 1500 ms timeout of the silent row, so
        // the click cannot have sat out the wait.
        CHECK(GetTickCount() - start < 1000);
        REQUIRE(form.stand.WaitForBoxes(1, 8000));
        // rfind with position 0 tries only the start of the string, so this asks whether the box
        // begins with the text; more may follow it.
        CHECK(form.stand.LastBox().rfind(LangText(526), 0) == 0);
        CHECK(IsLocked(form.view));
        // Without an answer from the update server the search goes no further: no domain request
        // reaches the main server.
        CHECK(form.server().RequestCount("domain") == 0);
    }
}

TEST_CASE("[pipes] A broken connection locks the form and says so") {
    SignUp form;
    // The view is told of the break directly; the server's side of the connection is not touched.
    form.view->SendMessage(WM_QUARV_COMMAND, MM_LOGOUT, MM_BROKEN);
    REQUIRE(form.stand.WaitForBoxes(1));
    CHECK(form.stand.LastBox() == LangText(1103));
    CHECK(IsLocked(form.view));
    // The main control's word about a sign-up reply changes nothing in the view.
    CQuarvParse reply;
    // The reply reports success on purpose: if the view acted on it, the box count or the lock
    // could change. It is built before it is passed, and SendMessage has finished with this local
    // record when it returns.
    reply.SetCommand("user");
    reply.SetSubCommand("insert");
    reply.SetString("status", L"ok");
    reply.Build();
    CHECK(form.view->SendMessage(WM_QUARV_COMMAND, MM_USER, reinterpret_cast<LPARAM>(&reply)) == 0);
    CHECK(form.view->SendMessage(WM_QUARV_COMMAND, MM_DOMAIN, reinterpret_cast<LPARAM>(&reply)) == 0);
    CHECK(IsLocked(form.view));
}
