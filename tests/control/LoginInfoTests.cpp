// The login record's getters, read from records as the main control fills them.
#include "tests/control/ControlFixtures.h"
#include "control/main/LoginInfo.h"
#include "devserver/Areas.h"

namespace {

// A key set to a text, or left out (nullptr).
struct Key {
    const char* name;
    // A nullptr leaves the key out of the record, while L"" sets it to an empty text; the tables
    // test both, as in the mail and ucount rows.
    const wchar_t* text;
};

std::wstring Text(const CString& text) { return text.GetString(); }

// Joins both numbers, limit first, so that GetUCount fits the one-string-per-getter table below:
// "12/50" reads as "50 12". The -1 starts would show up in the text if the getter left an argument
// unwritten.
std::wstring UCount(const CLoginInfo& info) {
    int limit = -1, users = -1;
    info.GetUCount(limit, users);
    return std::to_wstring(limit) + L" " + std::to_wstring(users);
}

// Reset comes first because the tests reuse one record for many rows; without it a key left out of
// this row would keep the value of the row before.
void Fill(CLoginInfo& info, std::initializer_list<Key> keys) {
    info.Reset();
    info.SetCommand("login");
    for (const Key& k : keys)
        if (k.text) info.SetString(k.name, k.text);
}

}

TEST_CASE("The quota is full only when more bytes are used than its megabytes hold") {
    struct Row {
        const wchar_t* quota;
        const wchar_t* size;
        int full;
    };
    // The quota is in units of 1048576 bytes and the size in bytes, so 100 holds 104857600. 5000
    // holds 5242880000, less than the 5368709120 used, which makes that row full. Read as
    // 4294967295, the quota -1 holds about 4.5 * 10^15 bytes, more than the 10^15 used. The size
    // -5 must stay below a quota of 0; read as unsigned it would be huge and the row would be
    // full.
    const Row rows[] = {
        {L"100", L"104857600", 0},         // exactly the quota
        {L"100", L"104857601", 1},         // one byte more
        {nullptr, L"1", 1},                // no quota: any byte is too many
        {L"0", L"0", 0},
        {nullptr, nullptr, 0},
        {L"100", nullptr, 0},
        {L"5120", L"5368709120", 0},       // 5 GB used of 5 GB: sizes beyond 32 bits
        {L"5000", L"5368709120", 1},
        {L"-1", L"1000000000000000", 0},   // the quota counts as unsigned: 4294967295 MB
        {L"0", L"-5", 0},                  // a size read as signed
    };
    CLoginInfo info;
    for (const Row& r : rows) {
        INFO("quota " << qvtest::Narrow(r.quota ? r.quota : L"(none)") << ", size "
                      << qvtest::Narrow(r.size ? r.size : L"(none)"));
        Fill(info, {{"quota", r.quota}, {"size", r.size}});
        CHECK(info.IsQuotaFull() == r.full);
    }
}

TEST_CASE("ucount gives the number after the slash first and the one before it second") {
    struct Row {
        const wchar_t* ucount;
        // In the order of GetUCount's arguments, which is the reverse of the text's order.
        int limit, users;
    };
    // With no slash the whole text is the user count, so "7" gives limit 0 and users 7. A side
    // that is empty or not a number counts as 0: "3/" keeps the 3 and has limit 0.
    const Row rows[] = {
        {L"12/50", 50, 12}, {nullptr, 0, 0}, {L"", 0, 0},  {L"7", 0, 7},
        {L"3/", 0, 3},      {L"/9", 0, 0},   {L"abc", 0, 0}, {L"0/0", 0, 0},
    };
    CLoginInfo info;
    for (const Row& r : rows) {
        INFO("ucount " << qvtest::Narrow(r.ucount ? r.ucount : L"(none)"));
        Fill(info, {{"ucount", r.ucount}});
        // Starting at -1 proves that the getter writes both arguments even when the key is
        // missing; a start of 0 would hide one it skipped.
        int limit = -1, users = -1;
        info.GetUCount(limit, users);
        CHECK(limit == r.limit);
        CHECK(users == r.users);
    }
}

TEST_CASE("Traffic limits default to 200 when missing or 0, and the mail address to id@domain") {
    struct Row {
        const wchar_t* traffic;
        int expected;
    };
    // A stored "0" means the same as no key. 9999 comes back unchanged, so the getter does not cut
    // values of that size down to the default.
    const Row traffic[] = {{L"0", 200}, {nullptr, 200}, {L"500", 500}, {L"9999", 9999}};
    CLoginInfo info;
    for (const Row& r : traffic) {
        INFO("traffic " << qvtest::Narrow(r.traffic ? r.traffic : L"(none)"));
        // The same text goes under both keys, so one expected number serves both directions.
        Fill(info, {{"trafficupload", r.traffic}, {"trafficdownload", r.traffic}});
        CHECK(info.GetTrafficUpload() == r.expected);
        CHECK(info.GetTrafficDownload() == r.expected);
    }

    struct Mail {
        const wchar_t* email;
        const wchar_t* id;
        const wchar_t* domain;
        const wchar_t* expected;
    };
    // An empty email falls back just as a missing one does. The "@" is added even when id and
    // domain are both missing, so GetEmail is not an empty string for an empty record.
    const Mail mails[] = {
        {L"kim@norvane.example", L"kim", L"demo", L"kim@norvane.example"},
        {L"", L"kim", L"demo", L"kim@demo"},
        {nullptr, L"kim", L"demo", L"kim@demo"},
        {nullptr, nullptr, nullptr, L"@"},
    };
    for (const Mail& m : mails) {
        INFO("email " << qvtest::Narrow(m.email ? m.email : L"(none)"));
        Fill(info, {{"email", m.email}, {"id", m.id}, {"domain", m.domain}});
        CHECK(info.GetEmail() == m.expected);
    }
}

TEST_CASE("Each getter reads its key of the login reply, and after a logout every getter gives its missing value") {
    // This works on the program-wide record instead of a local one. The Reset near the end also
    // keeps these values from reaching later tests.
    CLoginInfo& info = g_LoginInfo;
    Fill(info, {{"id", L"kim"},
                {"domain", L"demo"},
                {"name", L"김민수"},
                {"domainname", L"노르베인"},
                {"deptname", L"개발팀"},
                {"dutyname", L"과장"},
                {"author", L"9"},
                {"quota", L"2048"},
                {"dquota", L"102400"},
                {"size", L"6442450944"},
                {"ucount", L"12/50"},
                {"email", L"kim@norvane.example"},
                {"trafficupload", L"500"},
                {"trafficdownload", L"1000"}});
    // The password holds '=' and '&' to show that such characters survive the scrambling. The last
    // argument is the same text as the id key set above, and GetPW must give the original back.
    info.SetScrambled("pw", L"se=cret&", L"kim");

    // Each getter with what it reads from the reply above, and what it gives for an empty record.
    using Read = std::wstring (*)(const CLoginInfo&);
    // One table serves both states of the record: the loops below read it once against the filled
    // column and once against the empty one. A new getter needs just one row. The lambdas capture
    // nothing, which is what lets them convert to the plain function pointer Read.
    struct Getter {
        const char* name;
        Read read;
        const wchar_t* filled;
        const wchar_t* empty;
    };
    // The size 6442450944 does not fit in 32 bits and is more than the 2048 MB quota holds
    // (2147483648 bytes), so IsQuotaFull reads 1. In the empty column, the mail address and the
    // traffic limits are the values that are neither empty nor 0.
    const Getter getters[] = {
        {"GetID", [](const CLoginInfo& i) { return Text(i.GetID()); }, L"kim", L""},
        {"GetDomain", [](const CLoginInfo& i) { return Text(i.GetDomain()); }, L"demo", L""},
        {"GetPW", [](const CLoginInfo& i) { return Text(i.GetPW()); }, L"se=cret&", L""},
        {"GetName", [](const CLoginInfo& i) { return Text(i.GetName()); }, L"김민수", L""},
        {"GetDomainName", [](const CLoginInfo& i) { return Text(i.GetDomainName()); }, L"노르베인", L""},
        {"GetDeptName", [](const CLoginInfo& i) { return Text(i.GetDeptName()); }, L"개발팀", L""},
        {"GetDutyName", [](const CLoginInfo& i) { return Text(i.GetDutyName()); }, L"과장", L""},
        {"GetAuthor", [](const CLoginInfo& i) { return std::to_wstring(i.GetAuthor()); }, L"9", L"0"},
        {"GetQuota", [](const CLoginInfo& i) { return std::to_wstring(i.GetQuota()); }, L"2048", L"0"},
        {"GetDQuota", [](const CLoginInfo& i) { return std::to_wstring(i.GetDQuota()); }, L"102400", L"0"},
        {"GetSize", [](const CLoginInfo& i) { return std::to_wstring(i.GetSize()); }, L"6442450944", L"0"},
        {"IsQuotaFull", [](const CLoginInfo& i) { return std::to_wstring(i.IsQuotaFull()); }, L"1", L"0"},
        {"GetEmail", [](const CLoginInfo& i) { return Text(i.GetEmail()); }, L"kim@norvane.example", L"@"},
        {"GetTrafficUpload", [](const CLoginInfo& i) { return std::to_wstring(i.GetTrafficUpload()); }, L"500", L"200"},
        {"GetTrafficDownload", [](const CLoginInfo& i) { return std::to_wstring(i.GetTrafficDownload()); }, L"1000", L"200"},
        {"GetUCount", [](const CLoginInfo& i) { return UCount(i); }, L"50 12", L"0 0"},
    };
    for (const Getter& g : getters) CHECK_MESSAGE(qvtest::Narrow(g.read(info).c_str()) == qvtest::Narrow(g.filled), g.name);
    CHECK(std::string(info.GetPrefix()) == "qv://");

    // After login the password is kept as plain text.
    info.SetString("pw", L"plain");
    // SetString has to replace the scrambled state along with the value; if the old mark stayed,
    // GetPW would try to unscramble plain text.
    CHECK(info.GetPW() == L"plain");

    // The logout reply with status "ok" resets the record.
    info.Reset();
    for (const Getter& g : getters) CHECK_MESSAGE(qvtest::Narrow(g.read(info).c_str()) == qvtest::Narrow(g.empty), g.name);
}

TEST_CASE("A user reply about the logged-in user updates its keys and keeps the login itself") {
    // The record as a successful login leaves it: the reply's keys and the plain password.
    CLoginInfo info;
    devserver::MakeRecord(info, "login", "none",
                          {{"status", L"ok"}, {"id", L"kim"}, {"domain", L"demo"}, {"pw", L"kim1234"},
                           {"name", L"김민수"}, {"quota", L"2048"}, {"deptname", L"영업팀"}});
    info.Build();

    struct Row {
        const char* sub;
        const char* key;
        const wchar_t* value;  // in the reply
        const wchar_t* after;  // in the record afterwards
    };
    // The rows run in turn against the same record, so what one row changes is still there for the
    // next. id, domain and pw are held back from both kinds of reply, and the other keys are
    // replaced or added.
    const Row rows[] = {
        {"init", "name", L"김민수 과장", L"김민수 과장"},   // replaced
        {"init", "email", L"kim@demo.example", L"kim@demo.example"},  // joined
        {"init", "id", L"someone", L"kim"},                 // the login's own keys stay
        {"init", "domain", L"other", L"demo"},
        {"view", "pw", L"guess", L"kim1234"},
        {"view", "quota", L"4096", L"4096"},
    };
    for (const Row& r : rows) {
        INFO(r.sub << " " << r.key);
        // A new reply for each row holds just the status and that row's key, so a change in the
        // record can be traced to one key.
        CQuarvParse reply;
        devserver::MakeRecord(reply, "user", r.sub, {{"status", L"ok"}, {r.key, r.value}});
        info.TakeUserKeys(&reply);
        CHECK(info.GetString(r.key) == r.after);
        // The reply's own command is "user". Had TakeUserKeys copied it, the record could no
        // longer build a login line.
        CHECK(info.IsCommand("login"));
        CHECK(info.IsSubCommand("none"));
        CHECK(info.GetPW() == L"kim1234");
    }
    // Keys the replies did not name are still there, and the record still builds a login line.
    CHECK(info.GetDeptName() == L"영업팀");
    std::string line = info.GetText();
    CHECK(line.find("/login.none?") != std::string::npos);
    CHECK(line.find("id=kim") != std::string::npos);

    // A scrambled password stays scrambled, as the login request holds it before the reply.
    CLoginInfo request;
    request.SetCommand("login");
    request.SetString("id", L"kim");
    request.SetScrambled("pw", L"kim1234", L"kim");
    CQuarvParse reply;
    devserver::MakeRecord(reply, "user", "init", {{"name", L"Kim"}});
    request.TakeUserKeys(&reply);
    // The mark tells GetPW to unscramble the value. If it were lost in the update, the scrambled
    // text itself would be taken for the password.
    CHECK(request.FindItem("pw")->m_cMark == VALUE_SCRAMBLED);
    CHECK(request.GetPW() == L"kim1234");
    // A null reply is accepted and changes nothing: the name from the reply before is still there.
    request.TakeUserKeys(nullptr);
    CHECK(request.GetName() == L"Kim");
}
