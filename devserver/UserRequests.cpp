// Logins and accounts: "login" (with the department, job-title and user lists after it),
// "logout", "domain"/"init" and "check", "user"/"init", "view" and "insert" (the sign-up, which
// needs no login).
#include "devserver/Areas.h"
#include "devserver/MainSession.h"
#include "devserver/Refusals.h"
#include "common/QuarvParse.h"

namespace devserver {

namespace {

// The limits count wchar_t units and are applied at sign-up only; OnLogin does not test them. An
// id or password of 16 passes and one of 17 is refused.
const size_t kMaxIdLength = 16;
const size_t kMaxPasswordLength = 16;
const size_t kMaxNameLength = 32;

// Returns a string of its own, so a caller may keep the value whatever happens to the record
// afterwards.
std::wstring Text(const CQuarvParse& record, const char* key) { return std::wstring(record.GetString(key).GetString()); }

// Echoes the request's subcommand, so one helper serves every request here that is refused
// outright. It only sends: the caller must return afterwards, or a second answer would follow.
void Refuse(MainSession& session, const char* command, const CQuarvParse& request, int num) {
    CQuarvParse reply;
    reply.SetCommand(command);
    reply.SetSubCommand(request.GetSubCommand());
    reply.SetString("status", L"error");
    reply.SetInt("num", num);
    session.Send(reply);
}

// The keys of a user that the login record and the user pages read (never the password).
void SetUserKeys(CQuarvParse& r, const Store& store, const User& user) {
    // The domain may be null here, so each use below has a fallback: an empty name, a quota of 0
    // and a user limit of 0.
    const Domain* domain = store.FindDomain(user.domain);
    r.SetString("id", user.id.c_str());
    r.SetString("domain", user.domain.c_str());
    r.SetString("name", user.name.c_str());
    r.SetString("domainname", domain ? domain->name.c_str() : L"");
    r.SetString("dept", user.dept.c_str());
    r.SetString("deptname", user.deptName.c_str());
    r.SetString("duty", user.duty.c_str());
    r.SetString("dutyname", user.dutyName.c_str());
    r.SetInt("author", user.author);
    r.SetInt64("quota", user.quota);  // MB
    r.SetInt64("dquota", domain ? domain->quota : 0);
    r.SetInt64("size", UsedBytes(store, user));  // bytes
    // Two ints take at most 11 characters each, so with the slash and the terminator 24 of the 40
    // are needed. With 3 users and a limit of 50 the text is "3/50".
    wchar_t count[40];
    swprintf(count, 40, L"%d/%d", store.UserCount(user.domain), domain ? domain->userLimit : 0);
    r.SetString("ucount", count);
    r.SetString("email", user.email.c_str());
    r.SetInt("trafficupload", user.trafficUpload);
    r.SetInt("trafficdownload", user.trafficDownload);
}

// These are the same four settings that OnUserInsert copies into a new user, so what a client is
// told here is what a sign-up will get. A setting added to one place belongs in the other too.
void SetConfig(CQuarvParse& r, const Domain& domain) {
    r.SetInt64("CONFIG_QUOTA", domain.newQuota);
    r.SetInt("CONFIG_AUTH_LIST", domain.newGrade);
    r.SetInt("CONFIG_UTRAFFIC", domain.newUpload);
    r.SetInt("CONFIG_DTRAFFIC", domain.newDownload);
}

// Sends one record of a list. Values are passed as text, so callers convert numbers first; a
// "start" or "end" step has no keys beyond option and status.
void ListStep(MainSession& session, const wchar_t* option, const wchar_t* status,
              std::initializer_list<std::pair<const char*, std::wstring>> keys = {}) {
    CQuarvParse r;
    MakeRecord(r, "login", "list", {{"option", option}, {"status", status}});
    for (auto& key : keys) r.SetString(key.first, key.second.c_str());
    session.Send(r);
}

// The lists that the client keeps in its list files: departments ("dept"), job titles ("duty")
// and, after a login, the domain's users ("id"), each "start", one "next" an entry, "end".
void SendLists(MainSession& session, const Domain& domain, bool users) {
    // An empty list still sends its "start" and "end", with no "next" between them.
    ListStep(session, L"dept", L"start");
    for (const Dept& d : domain.depts) ListStep(session, L"dept", L"next", {{"code", d.code}, {"name", d.name}});
    ListStep(session, L"dept", L"end");
    ListStep(session, L"duty", L"start");
    for (const Duty& d : domain.duties)
        ListStep(session, L"duty", L"next",
                 {{"num", std::to_wstring(d.num)}, {"name", d.name}, {"author", std::to_wstring(d.author)}});
    ListStep(session, L"duty", L"end");
    // The sign-up asks without a login, so it stops here and gets no user list.
    if (!users) return;
    ListStep(session, L"id", L"start");
    for (const User* u : session.state.store.Users(domain.id))
        ListStep(session, L"id", L"next",
                 {{"id", u->id}, {"name", u->name}, {"dept", u->dept}, {"deptname", u->deptName}, {"duty", u->duty},
                  {"dutyname", u->dutyName}});
    ListStep(session, L"id", L"end");
}

// Resolves the domain, then the user within it, then the password. A refused attempt returns
// before session.user is touched, so an earlier login on the same session stays in force.
void OnLogin(MainSession& session, CQuarvParse& request) {
    Store& store = session.state.store;
    const Domain* domain = store.FindDomain(Text(request, "domain"));
    if (!domain) {
        Refuse(session, "login", request, kUnknownDomain);
        return;
    }
    // "pw" comes scrambled with the id; the getter unscrambles it.
    const User* user = store.FindUser(domain->id, Text(request, "id"));
    // The null test must come first because the password check dereferences the user. An unknown
    // id and a wrong password share one number, so the answer does not tell which ids exist.
    if (!user || !store.CheckPassword(*user, Text(request, "pw"))) {
        Refuse(session, "login", request, kWrongLogin);
        return;
    }
    // The session keeps the store's pointer, not a copy, so the User must stay at that address for
    // as long as the session may use it.
    session.user = user;
    CQuarvParse r;
    r.SetCommand("login");
    r.SetString("status", L"ok");
    SetUserKeys(r, store, *user);
    session.Send(r);
    // The main control's logins (flags 1 and 3: the login view, the embedded control) keep the
    // lists in files; the transfer program (2) and the web control's forms (bit 4) do not read
    // them, and a form would take a list line for its login's answer.
    DWORD flag = request.GetFlag();
    // Flags 1 and 3 have the low bit and not the bit of 4, so they get the lists; 2 lacks the low
    // bit, and 5 is stopped by the bit of 4.
    if ((flag & 0x1) && !(flag & 0x4)) SendLists(session, *domain, true);
}

// Answers "ok" even when nobody is logged in. The session itself goes on: requests that need a
// user are refused from here until the next login.
void OnLogout(MainSession& session, CQuarvParse&) {
    session.user = nullptr;
    CQuarvParse r;
    r.SetCommand("logout");
    r.SetString("status", L"ok");
    session.Send(r);
}

// Reports the domain of the logged-in user; a request without a "domain" key means that one. A
// given name is compared without regard to case.
void OnDomainInit(MainSession& session, CQuarvParse& request) {
    if (!session.user) {
        Refuse(session, "domain", request, kNotLoggedIn);
        return;
    }
    Store& store = session.state.store;
    const Domain* domain = store.FindDomain(session.user->domain);
    // Only the user's own domain: another one's figures are not the user's to read.
    if (!domain || (request.IsKey("domain") && _wcsicmp(Text(request, "domain").c_str(), domain->id.c_str()) != 0)) {
        Refuse(session, "domain", request, kUnknownDomain);
        return;
    }
    // Sums the quotas assigned to the users, not the space they use: three users with 100 each
    // give 300, however little they store. The domain's own quota goes out separately as "dquota".
    long long given = 0;
    std::vector<const User*> users = store.Users(domain->id);
    for (const User* u : users) given += u->quota;
    CQuarvParse r;
    r.SetCommand("domain");
    r.SetSubCommand("init");
    r.SetString("status", L"ok");
    r.SetString("domain", domain->id.c_str());
    r.SetString("id", session.user->id.c_str());
    r.SetString("name", domain->name.c_str());
    r.SetInt64("quota", given);
    r.SetInt64("dquota", domain->quota);
    r.SetInt("count", static_cast<int>(users.size()));
    // Here "ucount" is the limit alone, such as 50, while SetUserKeys sends "3/50" under the same
    // key.
    r.SetInt("ucount", domain->userLimit);
    SetConfig(r, *domain);
    session.Send(r);
}

// The sign-up's search for a domain: its configuration, then its departments and job titles.
void OnDomainCheck(MainSession& session, CQuarvParse& request) {
    const Domain* domain = session.state.store.FindDomain(Text(request, "domain"));
    if (!domain) {
        Refuse(session, "domain", request, kUnknownDomain);
        return;
    }
    CQuarvParse r;
    r.SetCommand("domain");
    r.SetSubCommand("check");
    r.SetString("status", L"ok");
    // Success has a number here too, so a client cannot take the mere presence of "num" for a
    // refusal.
    r.SetInt("num", kDomainFound);
    r.SetString("domain", domain->id.c_str());
    r.SetString("name", domain->name.c_str());
    SetConfig(r, *domain);
    session.Send(r);
    SendLists(session, *domain, false);
}

// Shared by "init" and "view", so both answers hold the same keys and differ only in the
// subcommand.
void SendUser(MainSession& session, const char* sub, const User& user) {
    CQuarvParse r;
    r.SetCommand("user");
    r.SetSubCommand(sub);
    r.SetString("status", L"ok");
    SetUserKeys(r, session.state.store, user);
    session.Send(r);
}

// Without an "id" key the answer is the user's own record. Unlike domain names, the id is compared
// exactly, including case.
void OnUserInit(MainSession& session, CQuarvParse& request) {
    if (!session.user) {
        Refuse(session, "user", request, kNotLoggedIn);
        return;
    }
    // The answer goes into the client's login record: only the user's own.
    if (request.IsKey("id") && Text(request, "id") != session.user->id) {
        Refuse(session, "user", request, kNoRight);
        return;
    }
    SendUser(session, "init", *session.user);
}

void OnUserView(MainSession& session, CQuarvParse& request) {
    if (!session.user) {
        Refuse(session, "user", request, kNotLoggedIn);
        return;
    }
    std::wstring domain = request.IsKey("domain") ? Text(request, "domain") : session.user->domain;
    // Looks only in the session's own domain. A user of another domain gets the same answer as an
    // id that does not exist.
    const User* user = _wcsicmp(domain.c_str(), session.user->domain.c_str()) == 0
                           ? session.state.store.FindUser(session.user->domain, Text(request, "id"))
                           : nullptr;
    if (!user) {
        Refuse(session, "user", request, kUnknownUser);
        return;
    }
    SendUser(session, "view", *user);
}

// Accepts 1 to 16 characters, the first a lower-case letter: "a.b-1" passes, while "1abc", "Abc"
// and "a b" do not.
bool IsAllowedId(const std::wstring& id) {
    if (id.empty() || id.size() > kMaxIdLength || id[0] < L'a' || id[0] > L'z') return false;
    for (wchar_t c : id)
        if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'_')) return false;
    return true;
}

// Grade, quota and traffic come from the domain's configuration, whatever the request says.
void OnUserInsert(MainSession& session, CQuarvParse& request) {
    Store& store = session.state.store;
    const Domain* domain = store.FindDomain(Text(request, "domain"));
    std::wstring id = Text(request, "id"), password = Text(request, "pw"), name = Text(request, "name");
    // Zero means no objection so far, so each refusal constant must be non-zero. In the chain
    // below the first failing test decides which number is sent.
    int refusal = 0;
    if (!domain) refusal = kUnknownDomain;
    else if (!IsAllowedId(id)) refusal = kBadId;
    else if (password.empty() || password.size() > kMaxPasswordLength) refusal = kBadPassword;
    else if (name.empty() || name.size() > kMaxNameLength) refusal = kBadName;
    std::wstring dept = Text(request, "dept");
    int duty = request.GetInt("duty");
    // Testing refusal first also protects the domain pointer, since a null domain has already set
    // it. An empty dept and a duty of 0 mean none was chosen and are accepted without a lookup.
    if (!refusal && ((!dept.empty() && !domain->FindDept(dept)) || (duty != 0 && !domain->FindDuty(duty))))
        refusal = kBadDeptOrDuty;
    if (!refusal) {
        User user;
        // Takes the store's spelling of the domain, not the request's, so the user's record
        // matches the domain's id exactly.
        user.domain = domain->id;
        user.id = id;
        user.name = name;
        user.email = Text(request, "email");
        // With id "kim" and domain "demo" the default is "kim@demo".
        if (user.email.empty()) user.email = id + L"@" + domain->id;
        user.dept = dept;
        user.duty = duty ? std::to_wstring(duty) : std::wstring();
        user.author = domain->newGrade;
        user.quota = domain->newQuota;
        user.trafficUpload = domain->newUpload;
        user.trafficDownload = domain->newDownload;
        // The store has the last word: a non-zero result becomes the refusal sent below. The
        // password goes in separately and is not a field set on the User here.
        refusal = store.InsertUser(user, password);
    }
    // One answer serves both outcomes and returns the id as it was requested. A successful sign-up
    // does not log the session in; session.user stays as it was.
    CQuarvParse r;
    r.SetCommand("user");
    r.SetSubCommand("insert");
    r.SetString("status", refusal ? L"error" : L"ok");
    r.SetInt("num", refusal ? refusal : kUserAdded);
    r.SetString("id", id.c_str());
    session.Send(r);
}

}  // namespace

// True means the request belonged here and was answered, even if with a refusal; false means
// nothing was sent and the caller may try elsewhere. "login" and "logout" match whatever their
// subcommand, the others need both parts.
bool HandleUserRequest(MainSession& session, CQuarvParse& request) {
    if (request.IsCommand("login")) OnLogin(session, request);
    else if (request.IsCommand("logout")) OnLogout(session, request);
    else if (request.IsCommand("domain") && request.IsSubCommand("init")) OnDomainInit(session, request);
    else if (request.IsCommand("domain") && request.IsSubCommand("check")) OnDomainCheck(session, request);
    else if (request.IsCommand("user") && request.IsSubCommand("init")) OnUserInit(session, request);
    else if (request.IsCommand("user") && request.IsSubCommand("view")) OnUserView(session, request);
    else if (request.IsCommand("user") && request.IsSubCommand("insert")) OnUserInsert(session, request);
    else return false;
    return true;
}

}
