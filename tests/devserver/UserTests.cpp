// Logins, the login lists, the domain and user requests and the sign-up of the stand-in.
#include "tests/devserver/DevServerFixtures.h"
#include "tests/support/LogCapture.h"
#include "common/TextScrambler.h"
#include <cstring>
#include <iterator>

using namespace dstest;

namespace {

// Logs in by hand on a session opened without an id and password, so that the answer itself can be
// examined, refusals included. The password is scrambled with the id as the second input, so the
// same password gives a field that belongs to this id. Records that follow the answer stay on the
// session for the caller to read.
Record Login(Session& session, const wchar_t* id, const wchar_t* pw, const wchar_t* domain, DWORD flag) {
    CQuarvParse login;
    Fill(login, "login", "none", {{"id", id}, {"domain", domain}});
    login.SetScrambled("pw", pw, id);
    login.SetFlag(flag);
    return session.Ask(login);
}

// The bytes of kim's files in the demo seed.
long long KimsBytes() {
    // These figures mirror the seeded files, so a change to kim's files in the seed has to be
    // repeated here. strlen counts bytes and not characters, which is what the server's "size" is
    // compared with; a Korean text therefore weighs more than its number of letters.
    long long total = 30 + 20000 + 5;  // readme.txt, sample photo.jpg, links.txt
    for (const char* text : {"1분기 매출 보고", "3월 회의록", "제안서 초안"}) total += static_cast<long long>(strlen(text));
    return total;
}

}  // namespace

TEST_CASE("Refused logins carry a number and a login answers the login record's keys") {
    Stand stand;
    // One session serves all the refused attempts and then the successful one, so a refusal may
    // neither close the connection nor block later logins on it.
    Session session(stand, nullptr, nullptr);
    struct Row { const wchar_t* id; const wchar_t* pw; const wchar_t* domain; int num; };
    // A wrong password, an unknown id, an empty password and a user of another domain all get
    // 1101, so the number does not tell which part was wrong. Only an unknown domain has its own
    // number, 1102. The second row shows that the password's case counts.
    const Row refused[] = {
        {L"kim", L"wrong", L"demo", 1101},   {L"kim", L"KIM1234", L"demo", 1101}, {L"nobody", L"kim1234", L"demo", 1101},
        {L"kim", L"", L"demo", 1101},        {L"kim", L"kim1234", L"nowhere", 1102},
        {L"kim", L"kim1234", L"tiny", 1101},  // a user of another domain
    };
    for (const Row& row : refused) {
        INFO(Utf8(row.id) << " / " << Utf8(row.pw) << " @ " << Utf8(row.domain));
        Record reply = Login(session, row.id, row.pw, row.domain, 1);
        REQUIRE(reply);
        CHECK(reply->IsCommand("login"));
        CHECK(Status(*reply) == "error");
        CHECK(reply->GetInt("num") == row.num);
    }

    // The domain's name in any case; quota in MB, size in bytes, "ucount" users/limit.
    Record reply = Login(session, L"kim", L"kim1234", L"DEMO", 2);
    REQUIRE(reply);
    CHECK(Status(*reply) == "ok");
    CHECK(Text(*reply, "id") == "kim");
    // The login was sent with DEMO, and the answer gives the name as it is stored.
    CHECK(Text(*reply, "domain") == "demo");
    CHECK(Text(*reply, "name") == "Kim Minsu");
    CHECK(Text(*reply, "domainname") == "Demo Company");
    CHECK(Text(*reply, "deptname") == "영업팀");
    CHECK(Text(*reply, "dutyname") == "대리");
    CHECK(reply->GetInt("author") == 3);
    CHECK(reply->GetInt("quota") == 1024);
    CHECK(reply->GetInt("dquota") == 10240);
    CHECK(reply->GetInt64("size") == KimsBytes());
    CHECK(Text(*reply, "ucount") == "5/20");
    CHECK(Text(*reply, "email") == "kim@demo.test");
    CHECK(reply->GetInt("trafficupload") == 1000);
    CHECK(reply->GetInt("trafficdownload") == 2000);
    // Neither the password nor its hash may leave the server in the answer.
    CHECK_FALSE(reply->IsKey("pw"));
    CHECK_FALSE(reply->IsKey("pwhash"));

    // The administrator is grade 1.
    Session admin(stand, nullptr, nullptr);
    reply = Login(admin, L"admin", L"admin1234", L"demo", 2);
    REQUIRE(reply);
    CHECK(reply->GetInt("author") == 1);
}

TEST_CASE("A login of the main control is followed by the department, job-title and user lists") {
    Stand stand;
    Session session(stand, nullptr, nullptr);
    // The lists come unasked behind the login's answer. Login takes only that answer, and the loop
    // below reads the rest with Next.
    REQUIRE(Login(session, L"lee", L"lee1234", L"demo", 1));
    struct List { const char* option; const char* key; std::vector<std::string> values; };
    // Both the order of the lists and the order of the values within each are fixed. Each list is
    // framed by a "start" and an "end" record with one "next" record per value, and the key column
    // names the field that holds the value.
    const List lists[] = {
        {"dept", "code", {"01", "0101", "0102"}},
        {"duty", "num", {"1", "2", "3"}},
        {"id", "id", {"admin", "kim", "lee", "park", "choi"}},
    };
    for (const List& list : lists) {
        INFO(list.option);
        Record start = session.Next();
        REQUIRE(start);
        CHECK(start->IsCommand("login"));
        CHECK(start->IsSubCommand("list"));
        CHECK(Text(*start, "option") == list.option);
        CHECK(Status(*start) == "start");
        for (const std::string& value : list.values) {
            Record next = session.Next();
            REQUIRE(next);
            CHECK(Status(*next) == "next");
            CHECK(Text(*next, "option") == list.option);
            CHECK(Text(*next, list.key) == value);
            CHECK_FALSE(next->IsKey("pw"));
            CHECK_FALSE(next->IsKey("pwhash"));
            // Each line becomes one 512-byte record of a list file.
            next->Build();
            // The limit is strict: 511 bytes pass and 512 fail.
            CHECK(next->GetLength() < 512);
        }
        Record end = session.Next();
        REQUIRE(end);
        CHECK(Status(*end) == "end");
    }
    // Nothing else follows the lists.
    CQuarvParse noop;
    // The noop serves as a marker. If the server had sent anything more after the last "end", that
    // record would arrive before the noop's answer and fail the check.
    noop.SetCommand("noop");
    noop.SetInt("count", 7);
    Record answer = session.Ask(noop);
    REQUIRE(answer);
    CHECK(answer->IsCommand("noop"));

    // The embedded control's login has them too; the transfer program's and the web control's
    // forms' logins have none.
    for (DWORD flag : {3u, 2u, 4u, 5u}) {
        INFO("flag " << flag);
        Session other(stand, nullptr, nullptr);
        CQuarvParse login;
        Fill(login, "login", "none", {{"id", L"lee"}, {"domain", L"demo"}});
        login.SetScrambled("pw", L"lee1234", L"lee");
        login.SetFlag(flag);
        // The number of replies depends on the flag, so they are collected until nothing more
        // comes.
        std::vector<Record> replies = other.AskUntilQuiet(login);
        REQUIRE(!replies.empty());
        CHECK(Status(*replies[0]) == "ok");
        // Flag 3 brings the login's answer and three framed lists: 3 departments and 3 job titles
        // with start and end make 5 each, and 5 users make 7, so 1 + 5 + 5 + 7 = 18 records. The
        // other flags bring the answer alone.
        CHECK(replies.size() == (flag == 3 ? 1u + 5 + 5 + 7 : 1u));
    }
}

TEST_CASE("Records of an older stand-in with passwords in them are stored hashed") {
    // The records must be on disk before the server starts, so this test prepares the folder and
    // starts its own server instead of using a Stand.
    qvtest::ScratchFolder folder;
    const std::wstring data = folder.File(L"data");
    CreateDirectoryW(data.c_str(), nullptr);
    REQUIRE(WriteText(data + L"\\records.lines",
                      "qv://seed/domain.none?domain=old&name=Old&ucount=5\n"
                      "qv://seed/user.none?domain=old&id=ann&pw=Ann-pass9&name=Ann&author=3\n"));
    // Declared before the server and therefore destroyed after it, so that Winsock is still up
    // while the server shuts down. The scratch folder, declared first, goes last for the same
    // reason.
    Winsock winsock;
    devserver::Server server;
    devserver::Options options;
    options.address = qvtest::TestAddress();
    options.dataFolder = data;
    std::string error;
    REQUIRE_MESSAGE(server.Start(options, &error), error);
    std::string records = qvtest::ReadWholeFile(data + L"\\records.lines");
    // Starting is enough to rewrite the file: the plain password must be gone and a hash in its
    // place before anyone has logged in, while the domain's record stays.
    CHECK(records.find("Ann-pass9") == std::string::npos);
    CHECK(records.find("pwhash=pbkdf2") != std::string::npos);
    CHECK(records.find("domain.none?domain=old") != std::string::npos);
    Client client(options.address, 9901);
    REQUIRE(client.connected);
    CQuarvParse greeting;
    // This is a plain Client, which does not read the greeting by itself. Left unread, it would be
    // taken for the login's answer.
    REQUIRE(client.ReadRecord(greeting));
    CQuarvParse login;
    Fill(login, "login", "none", {{"id", L"ann"}, {"domain", L"old"}});
    login.SetScrambled("pw", L"Ann-pass9", L"ann");
    REQUIRE(client.SendRecord(login));
    Record reply = client.Next();
    REQUIRE(reply);
    // The old password still works, which shows that the stored hash was made from it.
    CHECK(Status(*reply) == "ok");
}

TEST_CASE("Domain and user requests answer the logged-in user's own domain and records") {
    Stand stand;
    Session session(stand, nullptr, nullptr);
    CQuarvParse init;
    Fill(init, "domain", "init", {{"domain", L"demo"}});
    Record reply = session.Ask(init);
    REQUIRE(reply);
    CHECK(Status(*reply) == "error");
    // The same request is sent before and after the login, so the 1201 can only come from the
    // missing login.
    CHECK(reply->GetInt("num") == 1201);

    REQUIRE(Login(session, L"kim", L"kim1234", L"demo", 2));
    reply = session.Ask(init);
    REQUIRE(reply);
    CHECK(reply->IsSubCommand("init"));
    CHECK(Status(*reply) == "ok");
    CHECK(Text(*reply, "domain") == "demo");
    CHECK(Text(*reply, "id") == "kim");
    // Here "count" is the number of users and "ucount" the limit, whereas the login's answer puts
    // both into "ucount" as 5/20.
    CHECK(reply->GetInt("count") == 5);
    CHECK(reply->GetInt("ucount") == 20);
    CHECK(reply->GetInt("dquota") == 10240);
    // The quotas of the domain's five users added up, 5620, as opposed to "dquota", which is what
    // the domain itself has.
    CHECK(reply->GetInt("quota") == 2048 + 1024 + 1024 + 500 + 1024);
    CQuarvParse other;
    Fill(other, "domain", "init", {{"domain", L"tiny"}});
    reply = session.Ask(other);
    REQUIRE(reply);
    CHECK(Status(*reply) == "error");
    // A domain that exists but is not the user's own gets the same number as an unknown one does
    // at login.
    CHECK(reply->GetInt("num") == 1102);

    struct Row { const char* sub; const wchar_t *id, *domain; const char* status; int num; const char* name; };
    // "init" works for the logged-in user only, while "view" may ask for others of the same
    // domain. A user of another domain gets 1111 just like one who does not exist, so the answer
    // does not give away that the id is in use there.
    const Row rows[] = {
        {"init", L"kim", L"demo", "ok", 0, "Kim Minsu"},
        {"init", L"lee", L"demo", "error", 1301, ""},  // its answer would become kim's login record
        {"view", L"lee", L"demo", "ok", 0, "Lee Jiyoung"},
        {"view", L"nobody", L"demo", "error", 1111, ""},
        {"view", L"solo", L"tiny", "error", 1111, ""},  // another domain's user
    };
    for (const Row& row : rows) {
        INFO(row.sub << " " << Utf8(row.id));
        CQuarvParse request;
        Fill(request, "user", row.sub, {{"domain", row.domain}, {"id", row.id}});
        reply = session.Ask(request);
        REQUIRE(reply);
        CHECK(reply->IsCommand("user"));
        CHECK(reply->IsSubCommand(row.sub));
        CHECK(Status(*reply) == row.status);
        CHECK(reply->GetInt("num") == row.num);
        CHECK(Text(*reply, "name") == row.name);
        CHECK_FALSE(reply->IsKey("pw"));
        CHECK_FALSE(reply->IsKey("pwhash"));
    }
}

TEST_CASE("The sign-up's domain check answers the configuration and the department and job-title lists") {
    Stand stand;
    Session session(stand, nullptr, nullptr);
    CQuarvParse check;
    Fill(check, "domain", "check", {{"status", L"start"}, {"domain", L"nowhere"}});
    Record reply = session.Ask(check);
    REQUIRE(reply);
    CHECK(Status(*reply) == "error");
    CHECK(reply->GetInt("num") == 1102);

    Fill(check, "domain", "check", {{"status", L"start"}, {"domain", L"demo"}});
    std::vector<Record> replies = session.AskUntilQuiet(check);
    REQUIRE(!replies.empty());
    // The first record is moved out here and the others below, so replies must not be read after
    // this.
    reply = std::move(replies[0]);
    CHECK(reply->IsSubCommand("check"));
    CHECK(Status(*reply) == "ok");
    CHECK(reply->GetInt("num") == 1110);
    CHECK(reply->GetInt("CONFIG_QUOTA") == 500);
    CHECK(reply->GetInt("CONFIG_AUTH_LIST") == 9);
    CHECK(reply->GetInt("CONFIG_UTRAFFIC") == 1000);
    CHECK(reply->GetInt("CONFIG_DTRAFFIC") == 1000);
    // The pickers' lists follow, and no user list without a login.
    std::vector<Record> lists(std::make_move_iterator(replies.begin() + 1), std::make_move_iterator(replies.end()));
    std::string options;
    for (auto& r : lists) {
        CHECK(r->IsSubCommand("list"));
        // Only the "start" records add to the text, so it spells out which lists came and in what
        // order.
        if (Status(*r) == "start") options += Text(*r, "option") + " ";
    }
    CHECK(options == "dept duty ");
    // A start and an end for each of the two lists, with 3 departments and 3 job titles, make 10
    // records.
    CHECK(lists.size() == 2 + 3 + 2 + 3);
}

TEST_CASE("Sign-up refuses what breaks the rules and takes grade, quota and traffic from the domain") {
    Stand stand;
    Session session(stand, nullptr, nullptr);
    struct Row { const wchar_t *domain, *id, *pw, *name, *dept; int num; };
    // Each row is meant to break one rule, and its number says which: 1106 for the id, 1107 for
    // the password, 1108 for the name, 1112 for the department, 1105 for an id already taken. The
    // last two fail because of the domain. None may leave a user behind, since the user count is
    // checked further down.
    const Row rows[] = {
        {L"demo", L"Jung", L"pw12345", L"Jung", L"0101", 1106},     // a capital
        {L"demo", L"1jung", L"pw12345", L"Jung", L"0101", 1106},    // a digit first
        {L"demo", L"_jung", L"pw12345", L"Jung", L"0101", 1106},
        {L"demo", L"ju ng", L"pw12345", L"Jung", L"0101", 1106},
        {L"demo", L"jung/x", L"pw12345", L"Jung", L"0101", 1106},
        {L"demo", L"abcdefghijklmnopq", L"pw12345", L"Jung", L"0101", 1106},  // 17 characters
        {L"demo", L"", L"pw12345", L"Jung", L"0101", 1106},
        {L"demo", L"jung", L"", L"Jung", L"0101", 1107},
        {L"demo", L"jung", L"abcdefghijklmnopq", L"Jung", L"0101", 1107},
        {L"demo", L"jung", L"pw12345", L"", L"0101", 1108},
        {L"demo", L"jung", L"pw12345", L"Jung", L"9999", 1112},
        {L"demo", L"kim", L"pw12345", L"Another Kim", L"0101", 1105},
        {L"tiny", L"jung", L"pw12345", L"Jung", L"01", 1104},        // the domain is full
        {L"nowhere", L"jung", L"pw12345", L"Jung", L"", 1102},
    };
    for (const Row& row : rows) {
        INFO(Utf8(row.domain) << " " << Utf8(row.id) << " " << Utf8(row.pw) << " " << Utf8(row.name));
        CQuarvParse insert;
        Fill(insert, "user", "insert",
             {{"domain", row.domain}, {"id", row.id}, {"name", row.name}, {"pw", row.pw}, {"email", L""},
              {"dept", row.dept}});
        Record reply = session.Ask(insert);
        REQUIRE(reply);
        CHECK(reply->IsSubCommand("insert"));
        CHECK(Status(*reply) == "error");
        CHECK(reply->GetInt("num") == row.num);
    }

    // A request that claims the administrator's grade, a large quota and no traffic limit.
    CQuarvParse insert;
    // Apart from the claims, this request shows what is allowed: an id with a dot, a hyphen, a
    // digit and an underscore after the first letter, a name with a space, and an empty email.
    Fill(insert, "user", "insert",
         {{"domain", L"demo"}, {"id", L"jung.h-2_"}, {"name", L"정 하나"}, {"pw", L"Pw!23456"}, {"email", L""},
          {"quota", L"999999"}, {"author", L"1"}, {"dept", L"0102"}, {"duty", L"3"}, {"type", L"D"},
          {"trafficupload", L"9999"}, {"trafficdownload", L"9999"}});
    Record reply = session.Ask(insert);
    REQUIRE(reply);
    CHECK(Status(*reply) == "ok");
    CHECK(reply->GetInt("num") == 1109);
    // The id now exists, so a second sign-up with another name and password is refused. The login
    // below must still find the first name and password.
    Fill(insert, "user", "insert", {{"domain", L"demo"}, {"id", L"jung.h-2_"}, {"name", L"x"}, {"pw", L"other"}});
    reply = session.Ask(insert);
    REQUIRE(reply);
    CHECK(reply->GetInt("num") == 1105);

    // The new user logs in with what the domain gives, also after the server starts again.
    for (int round = 0; round < 2; ++round) {
        INFO("round " << round);
        // Opened anew in each round, because the server is stopped at the end of round 0 and the
        // second login needs a connection to the restarted one.
        Session user(stand, nullptr, nullptr);
        reply = Login(user, L"jung.h-2_", L"Pw!23456", L"demo", 2);
        REQUIRE(reply);
        CHECK(Status(*reply) == "ok");
        CHECK(Text(*reply, "name") == "정 하나");
        // The grade 9, the quota 500 and both traffic figures of 1000 are those the domain check
        // lists, not the 1, 999999 and 9999 that the request claimed.
        CHECK(reply->GetInt("author") == 9);
        CHECK(reply->GetInt("quota") == 500);
        CHECK(reply->GetInt("trafficupload") == 1000);
        CHECK(reply->GetInt("trafficdownload") == 1000);
        CHECK(Text(*reply, "deptname") == "디자인팀");
        CHECK(Text(*reply, "dutyname") == "사원");
        // The email was sent empty, so the server made one from the id and the domain.
        CHECK(Text(*reply, "email") == "jung.h-2_@demo");
        // Five seeded users and the new one. Neither the refused rows nor the repeated sign-up may
        // have added to it.
        CHECK(Text(*reply, "ucount") == "6/20");
        CHECK(Exists(stand.server.UserFolder(L"demo", L"jung.h-2_")));
        if (round == 0) {
            // Restarting with the same options means the same data folder, so round 1 can only
            // succeed if the sign-up was written to disk.
            stand.server.Stop();
            std::string error;
            REQUIRE_MESSAGE(stand.server.Start(stand.options, &error), error);
        }
    }
    // The stored records hold no password, plain or scrambled.
    std::string records = qvtest::ReadWholeFile(stand.options.dataFolder + L"\\records.lines");
    // An unreadable file would come back empty, and then every search below would find nothing and
    // pass without proving anything.
    REQUIRE_FALSE(records.empty());
    // Values are stored with some characters escaped, so the new password is searched for both as
    // typed and with its exclamation mark written as %21.
    for (const char* secret : {"Pw!23456", "Pw%2123456", "kim1234", "admin1234"}) {
        INFO(secret);
        CHECK(records.find(secret) == std::string::npos);
    }
    // Scrambled with the id, as a login sends it, so a copy of the field from the wire would be
    // found here.
    CHECK(records.find(qvtest::Narrow(EncodeText(L"Pw!23456", L"jung.h-2_"))) == std::string::npos);
    // The %24 is the escaped dollar sign that follows the name of the hash method.
    CHECK(records.find("pwhash=pbkdf2%24") != std::string::npos);
}

TEST_CASE("The notice list answers the newest notices oldest first, and the board page all of them") {
    Stand stand;
    Session anonymous(stand, nullptr, nullptr);
    CQuarvParse list;
    list.SetCommand("board");
    list.SetSubCommand("list");
    list.SetInt("range", 5);
    Record reply = anonymous.Ask(list);
    REQUIRE(reply);
    CHECK(Status(*reply) == "error");
    // Notices need a login as well, and the number is the one the domain request gives without
    // one.
    CHECK(reply->GetInt("num") == 1201);

    Session session(stand, L"kim", L"kim1234");
    struct Row { int range; std::vector<int> nums; };
    // There are 13 notices. A range of 0 or below counts as 5, and one above 13 gives them all.
    // The newest are picked first and then put in ascending order, so 2 gives 12, 13 and not 13,
    // 12.
    const Row rows[] = {
        {5, {9, 10, 11, 12, 13}},
        {0, {9, 10, 11, 12, 13}},
        {-3, {9, 10, 11, 12, 13}},
        {2, {12, 13}},
        {10, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {50, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Row& row : rows) {
        INFO("range " << row.range);
        list.SetInt("range", row.range);
        std::vector<Record> replies = session.AskUntilQuiet(list);
        std::vector<int> nums;
        for (auto& r : replies) {
            CHECK(r->IsSubCommand("list"));
            CHECK_FALSE(Text(*r, "title").empty());
            CHECK_FALSE(Text(*r, "date").empty());
            CHECK(r->IsKey("count"));
            nums.push_back(r->GetInt("num"));
        }
        // Comparing the whole vectors checks the number of notices and their order at once.
        CHECK(nums == row.nums);
    }
    CQuarvParse check;
    check.SetCommand("board");
    check.SetSubCommand("check");
    // For "check" a range of 0 does not fall back to five as it does for "list": all 13 notices
    // are expected.
    check.SetString("range", L"0");
    check.SetInt("num", 11);
    check.SetInt("count", 33);
    std::vector<Record> notices = session.AskUntilQuiet(check);
    REQUIRE(notices.size() == 13);
    CHECK(notices.back()->GetInt("num") == 13);
    const CQuarvParse* eleventh = Find(notices, "num", "11");
    // Find may come back without a match, so this has to stand before the pointer is used.
    REQUIRE(eleventh);
    CHECK(eleventh->IsSubCommand("check"));
    // The "count" expected for notice 11 is the 33 that the request carries along with that
    // number.
    CheckKeys(*eleventh, {{"title", "새 버전 배포"}, {"name", "admin"}, {"date", "2024-10-21 09:30:00"},
                          {"message", "새 클라이언트가 배포되었습니다."}, {"domain", "demo"}, {"count", "33"}});
}
