// The explorer's "file" requests of the stand-in over the areas: listings, rights, new folders,
// deletes, renames, search and the picker's view.
#include "tests/devserver/DevServerFixtures.h"
#include "common/TextScrambler.h"
#include <algorithm>
#include <map>

using namespace dstest;

namespace {

struct Where { const wchar_t* path; const wchar_t* address; const wchar_t* sid; const wchar_t* spath; };

std::vector<Record> List(Session& session, const wchar_t* option, const Where& where) {
    CQuarvParse request;
    Fill(request, "file", "list",
         {{"option", option}, {"path", where.path}, {"address", where.address}, {"sid", where.sid},
          {"alias", L""}, {"spath", where.spath}, {"id", L"x"}});
    return session.AskAll(request);
}

// The items of a listing by name (the closing record left out).
std::map<std::string, const CQuarvParse*> Items(const std::vector<Record>& replies) {
    std::map<std::string, const CQuarvParse*> items;
    for (size_t i = 0; i + 1 < replies.size(); ++i) items[Text(*replies[i], "name")] = replies[i].get();
    return items;
}

std::string Names(const std::vector<Record>& replies) {
    std::string names;
    for (size_t i = 0; i + 1 < replies.size(); ++i) names += Text(*replies[i], "name") + "|";
    return names;
}

// The refusal's number of a request answered with one record; -1 when it was not refused.
int Refusal(Session& session, CQuarvParse& request) {
    Record reply = session.Ask(request);
    REQUIRE(reply);
    return Status(*reply) == "error" ? reply->GetInt("num") : -1;
}

// The reply to a request of the command "file".
Record Step(Session& session, const char* sub, std::initializer_list<std::pair<const char*, const wchar_t*>> keys) {
    CQuarvParse request;
    Fill(request, "file", sub, keys);
    Record reply = session.Ask(request);
    REQUIRE(reply);
    return reply;
}

Record Nested(const CQuarvParse& item) {
    REQUIRE(item.IsKey("info"));
    return Record(item.GetInfo());
}

}  // namespace

TEST_CASE("The own folder lists its entries, then an end with the bytes used and the folder's information") {
    Stand stand;
    Session session(stand, L"kim", L"kim1234");
    std::vector<Record> all = List(session, L"all", {L"/", L"", L"", L""});
    CHECK(Names(all) == "readme.txt|공유 폴더|문서|사진|");
    auto items = Items(all);
    const CQuarvParse* readme = items["readme.txt"];
    REQUIRE(readme);
    CHECK(readme->IsSubCommand("list"));
    CheckKeys(*readme, {{"option", "all"}, {"type", "F"}, {"alias", "readme.txt"}, {"path", "/"}, {"size", "30"},
                        {"sid", ""}, {"spath", ""}});
    CHECK(Text(*readme, "date").size() == 19);
    CHECK_FALSE(readme->IsKey("address"));
    CHECK_FALSE(readme->IsKey("num"));  // a "num" would make a folder an area entry
    const CQuarvParse* docs = items["문서"];
    REQUIRE(docs);
    CHECK(Text(*docs, "type") == "D");
    CHECK(Text(*docs, "path") == "/문서");
    CHECK(docs->GetInt("author") == 0x3F);
    Record info = Nested(*docs);
    CHECK(info->GetInt("countD") == 1);
    CHECK(info->GetInt("countF") == 2);
    CHECK(info->GetInt64("size") == static_cast<long long>(std::string("1분기 매출 보고3월 회의록").size()));
    CHECK(Text(*info, "spath") == "false");
    // Folders that kim shares show as shared.
    CHECK(Text(*Nested(*items["공유 폴더"]), "spath") == "true");
    CHECK(Text(*Nested(*items["사진"]), "spath") == "true");

    const CQuarvParse& end = *all.back();
    CHECK(Status(end) == "end");
    CHECK(Text(end, "option") == "all");
    CHECK(end.GetInt64("size") > 20000);
    Record folder = Nested(end);
    CHECK(folder->GetInt("countD") == 3);
    CHECK(folder->GetInt("countF") == 1);
    CHECK(folder->GetInt64("size") == end.GetInt64("size"));

    // An expansion asks for folders only; the option comes back on every record.
    std::vector<Record> folders = List(session, L"folder", {L"/문서", L"", L"", L""});
    CHECK(Names(folders) == "2024 보고서|");
    for (auto& r : folders) CHECK(Text(*r, "option") == "folder");
    CHECK(Text(*folders[0], "path") == "/문서/2024 보고서");
    // The files of a folder lie in the folder.
    std::vector<Record> report = List(session, L"all", {L"/문서/2024 보고서", L"", L"", L""});
    CHECK(Names(report) == "1분기 실적.txt|");
    CHECK(Text(*report[0], "path") == "/문서/2024 보고서");
    // An empty file and an empty folder list as such.
    std::vector<Record> inside = List(session, L"all", {L"/문서", L"", L"kim", L""});
    CHECK(Items(inside)["빈 파일.txt"]->GetInt64("size") == 0);
}

TEST_CASE("The tops of the group, user and administrator areas list their entries, which list their folders") {
    Stand stand;
    Session kim(stand, L"kim", L"kim1234");
    // The group area: the department of the user.
    std::vector<Record> group = List(kim, L"all", {L"", L"group", L"", L""});
    REQUIRE(group.size() == 2);
    const CQuarvParse& dept = *group[0];
    CHECK(Text(dept, "type") == "D");
    CHECK(Text(dept, "range") == "G");
    CHECK(Text(dept, "num") == "0");
    CHECK(Text(dept, "alias") == "영업팀");
    CHECK(Text(dept, "sid") == "0101");
    CHECK(Text(dept, "spath") == "group");
    CHECK(Text(dept, "address") == "group");
    CHECK(Text(dept, "path") == "/");
    CHECK(Status(*group[1]) == "end");
    std::vector<Record> sales = List(kim, L"all", {L"/", L"group", L"0101", L"group"});
    CHECK(Names(sales) == "영업 자료|주간 보고|");
    for (size_t i = 0; i + 1 < sales.size(); ++i) {
        CHECK(Text(*sales[i], "address") == "group");
        CHECK(Text(*sales[i], "sid") == "0101");
        CHECK(Text(*sales[i], "spath") == "group");
        CHECK(sales[i]->GetInt("author") == 0x3F);
        CHECK_FALSE(sales[i]->IsKey("num"));
    }
    CHECK(Names(List(kim, L"all", {L"/영업 자료", L"group", L"0101", L"group"})) == "고객 목록.txt|");

    // The administrator area: everyone may list and download, only administrators change it.
    std::vector<Record> admin = List(kim, L"all", {L"", L"admin", L"", L""});
    REQUIRE(admin.size() == 2);
    CHECK(Text(*admin[0], "range") == "A");
    CHECK(Text(*admin[0], "spath") == "admin");
    CHECK(admin[0]->GetInt("author") == 5);
    std::vector<Record> forms = List(kim, L"all", {L"/", L"admin", L"demo", L"admin"});
    CHECK(Names(forms) == "공지 첨부|양식|");
    CHECK(forms[0]->GetInt("author") == 5);
    Session administrator(stand, L"admin", L"admin1234");
    CHECK(List(administrator, L"all", {L"/", L"admin", L"demo", L"admin"})[0]->GetInt("author") == 0x3F);

    // The user area: the owners who share with the user, then their shares, then the folders.
    Session lee(stand, L"lee", L"lee1234");
    std::vector<Record> owners = List(lee, L"all", {L"", L"user", L"", L""});
    REQUIRE(owners.size() == 2);
    CHECK(Text(*owners[0], "range") == "U");
    CHECK(Text(*owners[0], "num") == "0");
    CHECK(Text(*owners[0], "sid") == "kim");
    CHECK(Text(*owners[0], "alias") == "Kim Minsu");
    CHECK(Text(*owners[0], "spath") == "user");
    // A refresh of an entry sends "address" "group" whatever its area: "spath" decides.
    std::vector<Record> shares = List(lee, L"all", {L"", L"group", L"kim", L"user"});
    REQUIRE(shares.size() == 2);
    const CQuarvParse& share = *shares[0];
    CHECK(Text(share, "type") == "S");
    CHECK(Text(share, "range") == "U");
    CHECK(share.GetInt("num") == 1);
    CHECK(Text(share, "alias") == "공유 폴더");
    CHECK(Text(share, "sid") == "kim");
    CHECK(Text(share, "spath") == "1");
    CHECK(share.GetInt("author") == 5);  // download only
    CHECK_FALSE(share.IsKey("pw"));
    std::vector<Record> inShare = List(lee, L"all", {L"/", L"user", L"kim", L"1"});
    CHECK(Names(inShare) == "제안서 초안.txt|참고자료|");
    CHECK(inShare[0]->GetInt("author") == 5);
    CHECK(Text(*inShare[1], "path") == "/참고자료");
    CHECK(Names(List(lee, L"all", {L"/참고자료", L"user", L"kim", L"1"})) == "links.txt|");

    // Kim sees lee's share with its password, scrambled as the client checks it.
    std::vector<Record> fromLee = List(kim, L"all", {L"", L"user", L"lee", L"user"});
    REQUIRE(fromLee.size() == 2);
    CHECK(fromLee[0]->GetInt("num") == 2);
    CHECK(Text(*fromLee[0], "pw") == "B992DC74EC35B77FCBB8DB8C988C8A9A");
    CHECK(qvtest::Narrow(DecodeText(fromLee[0]->GetString("pw"))) == "design77");

    // A top without an address, or of another kind, lists nothing.
    for (const wchar_t* address : {L"", L"pc"}) {
        std::vector<Record> none = List(kim, L"all", {L"", address, L"", L""});
        REQUIRE(none.size() == 1);
        CHECK(Status(*none[0]) == "end");
    }
}

TEST_CASE("Rights come from the logged-in user and the share, never from the request") {
    Stand stand;
    Session anonymous(stand, nullptr, nullptr);
    CQuarvParse request;
    Fill(request, "file", "list", {{"option", L"all"}, {"path", L"/"}});
    CHECK(Refusal(anonymous, request) == 1201);

    Session lee(stand, L"lee", L"lee1234");
    Session park(stand, L"park", L"park1234");
    struct Row { Session* session; const char* sub; const wchar_t *name, *path, *sid, *spath; int num; };
    const Row rows[] = {
        {&lee, "list", L"", L"/", L"kim", L"", 1308},                 // another user's own folder
        {&lee, "list", L"", L"/", L"kim", L"3", 1308},                // a share not given to lee
        {&lee, "list", L"", L"/", L"lee", L"1", 1308},                // the share's owner is kim
        {&lee, "list", L"", L"/", L"0101", L"group", 1308},           // another department
        {&lee, "list", L"", L"/", L"kim", L"user", -1},               // kim shares with lee
        {&park, "list", L"", L"/", L"lee", L"user", 1308},            // lee shares nothing with park
        {&lee, "list", L"", L"/", L"kim", L"../1", 1308},
        {&lee, "delete", L"제안서 초안.txt", L"/", L"kim", L"1", 1301},  // download only
        {&lee, "make", L"new", L"/", L"kim", L"1", 1301},
        {&lee, "update", L"제안서 초안.txt", L"/", L"kim", L"1", 1301},
        {&lee, "delete", L"사내 규정.txt", L"/공지 첨부", L"demo", L"admin", 1301},
        {&lee, "make", L"new", L"/", L"demo", L"admin", 1301},
        {&park, "make", L"new", L"/", L"kim", L"3", -1},              // every right
    };
    for (const Row& row : rows) {
        INFO(row.sub << " " << Utf8(row.name) << " in " << Utf8(row.path) << " sid " << Utf8(row.sid) << " spath "
                     << Utf8(row.spath));
        CQuarvParse r;
        Fill(r, "file", row.sub,
             {{"option", L"file"}, {"domain", L"demo"}, {"name", row.name}, {"oldname", row.name},
              {"path", row.path}, {"sid", row.sid}, {"spath", row.spath}});
        // A forged right and owner in the request change nothing.
        r.SetInt("author", 0xFFFF);
        r.SetString("id", L"kim");
        r.SetString("address", L"admin");
        if (std::string(row.sub) == "update") r.SetString("name", L"renamed.txt");
        if (std::string(row.sub) == "update") {
            // A refused rename names no option, so no tree renames its node.
            Record reply = row.session->Ask(r);
            REQUIRE(reply);
            CHECK(reply->GetInt("num") == row.num);
            CHECK_FALSE(reply->IsKey("option"));
        } else if (std::string(row.sub) == "list") {
            std::vector<Record> replies = row.session->AskAll(r);
            CHECK((Status(*replies.back()) == "error" ? replies.back()->GetInt("num") : -1) == row.num);
        } else {
            CHECK(Refusal(*row.session, r) == row.num);
        }
    }
    CHECK(Exists(stand.server.UserFolder(L"demo", L"kim") + L"\\공유 폴더\\제안서 초안.txt"));
    CHECK_FALSE(Exists(stand.server.UserFolder(L"demo", L"kim") + L"\\공유 폴더\\new"));
    CHECK(Exists(stand.server.UserFolder(L"demo", L"kim") + L"\\사진\\new"));
    CHECK(Exists(stand.server.AdminFolder(L"demo") + L"\\공지 첨부\\사내 규정.txt"));

    // Transfers resolve through the same areas: an upload into the download-only share is
    // skipped as refused, a folder download from it lists the share's entries.
    CQuarvParse grant;
    Fill(grant, "file", "transfer", {{"status", L"start"}});
    Record granted = lee.Ask(grant);
    REQUIRE(granted);
    CHECK(Status(*granted) == "ok");
    CQuarvParse upload;
    Fill(upload, "upload", "none",
         {{"status", L"start"}, {"option", L"over"}, {"name", L"up.txt"}, {"size", L"3"}, {"path", L"/"},
          {"type", L"F"}, {"spath", L"1"}, {"sid", L"kim"}});
    Record skipped = lee.Ask(upload);
    REQUIRE(skipped);
    CHECK(Status(*skipped) == "next");
    CHECK(skipped->GetInt("num") == 1301);
    CQuarvParse download;
    Fill(download, "download", "none",
         {{"status", L"start"}, {"option", L"none"}, {"name", L"참고자료"}, {"size", L"0"}, {"path", L"/"},
          {"type", L"D"}, {"spath", L"1"}, {"sid", L"kim"}});
    std::vector<Record> entries = lee.AskAll(download);
    REQUIRE(entries.size() == 2);
    CHECK(Text(*entries[0], "name") == "links.txt");
    CHECK(Text(*entries[0], "path") == "/참고자료");
    CHECK(Text(*entries[0], "spath") == "1");
    Fill(download, "download", "none",
         {{"status", L"start"}, {"name", L"memo.txt"}, {"path", L"/개인"}, {"type", L"F"}, {"sid", L"lee"},
          {"spath", L"2"}});
    Record other = park.Ask(grant);
    REQUIRE(other);
    Record refused = park.Ask(download);
    REQUIRE(refused);
    CHECK(Status(*refused) == "error");
    CHECK(refused->GetInt("num") == 1308);
}

TEST_CASE("New folders, renames and deletes change the area's folder and refuse what they must") {
    Stand stand;
    Session kim(stand, L"kim", L"kim1234");
    const std::wstring home = stand.server.UserFolder(L"demo", L"kim");
    const std::wstring sales = stand.server.DeptFolder(L"demo", L"0101");

    CQuarvParse make;
    Fill(make, "file", "make", {{"domain", L"demo"}, {"name", L"새 폴더"}, {"path", L"/문서"}, {"sid", L""}, {"spath", L""}});
    Record made = kim.Ask(make);
    REQUIRE(made);
    CHECK(made->IsSubCommand("make"));
    CHECK(Status(*made) == "ok");
    CHECK(Text(*made, "type") == "D");
    CHECK(Text(*made, "name") == "새 폴더");
    CHECK(Text(*made, "alias") == "새 폴더");
    CHECK(Text(*made, "path") == "/문서/새 폴더");
    CHECK(made->IsKey("info"));
    CHECK(Exists(home + L"\\문서\\새 폴더"));
    Fill(make, "file", "make", {{"name", L"team"}, {"path", L"/주간 보고"}, {"sid", L"0101"}, {"spath", L"group"}});
    made = kim.Ask(make);
    REQUIRE(made);
    CHECK(Status(*made) == "ok");
    CHECK(Text(*made, "address") == "group");
    CHECK(Text(*made, "spath") == "group");
    CHECK(Exists(sales + L"\\주간 보고\\team"));

    struct Row { const char* sub; const wchar_t* name; const wchar_t* oldname; const wchar_t* path; int num; };
    const Row refused[] = {
        {"make", L"새 폴더", L"", L"/문서", 1302},    {"make", L"..", L"", L"/", 1203},
        {"make", L"a\\b", L"", L"/", 1203},           {"make", L"CON", L"", L"/", 1203},
        {"make", L"x", L"", L"/nowhere", 1204},        {"make", L"x", L"", L"/../..", 1203},
        {"make", L"", L"", L"/", 1203},                {"update", L"문서", L"사진", L"/", 1302},
        {"update", L"b.txt", L"missing.txt", L"/", 1204}, {"update", L"..", L"readme.txt", L"/", 1203},
        {"delete", L"missing.txt", L"", L"/", 1204},   {"delete", L"", L"", L"/", 1306},
        {"delete", L"", L"", L"", 1306},               {"delete", L"..", L"", L"/문서", 1203},
    };
    for (const Row& row : refused) {
        INFO(row.sub << " " << Utf8(row.name) << " " << Utf8(row.oldname) << " in " << Utf8(row.path));
        CQuarvParse r;
        Fill(r, "file", row.sub, {{"option", L"file"}, {"name", row.name}, {"oldname", row.oldname}, {"path", row.path}});
        CHECK(Refusal(kim, r) == row.num);
    }

    // A rename in the list (option "file", also for folders) and in the tree (option "folder").
    Record renamed = Step(kim, "update", {{"option", L"file"}, {"name", L"읽어보기.txt"}, {"oldname", L"readme.txt"}, {"path", L"/"}});
    CHECK(Status(*renamed) == "ok");
    CheckKeys(*renamed, {{"option", "file"}, {"oldname", "readme.txt"}, {"name", "읽어보기.txt"}});
    CHECK(Exists(home + L"\\읽어보기.txt"));
    CHECK_FALSE(Exists(home + L"\\readme.txt"));
    CHECK(Status(*Step(kim, "update", {{"option", L"folder"}, {"name", L"Docs"}, {"oldname", L"문서"}, {"path", L"/"}})) ==
          "ok");
    CHECK(Exists(home + L"\\Docs\\2024 보고서\\1분기 실적.txt"));
    // A name that differs only in case is the same entry.
    CHECK(Status(*Step(kim, "update", {{"option", L"file"}, {"name", L"DOCS"}, {"oldname", L"Docs"}, {"path", L"/"}})) ==
          "ok");

    // Deletes: rows by name in their folder, a tree node by its own path, then the closing record.
    CHECK(Status(*Step(kim, "delete", {{"name", L"빈 파일.txt"}, {"path", L"/DOCS"}, {"sid", L"kim"}, {"spath", L""}})) ==
          "ok");
    CHECK(Status(*Step(kim, "delete", {{"domain", L"demo"}, {"path", L"/DOCS/2024 보고서"}, {"sid", L""}})) == "ok");
    Record end = Step(kim, "delete", {{"status", L"end"}, {"path", L"/DOCS"}});
    CHECK(end->IsSubCommand("delete"));
    CheckKeys(*end, {{"status", "end"}, {"path", "/DOCS"}});
    CHECK_FALSE(Exists(home + L"\\DOCS\\빈 파일.txt"));
    CHECK_FALSE(Exists(home + L"\\DOCS\\2024 보고서"));
    CHECK(Exists(home + L"\\DOCS\\회의록 3월.txt"));
    CHECK(Status(*Step(kim, "delete", {{"name", L"team"}, {"path", L"/주간 보고"}, {"sid", L"0101"}, {"spath", L"group"}})) ==
          "ok");
    CHECK_FALSE(Exists(sales + L"\\주간 보고\\team"));
}

TEST_CASE("Search finds the user's own files by any part of the name and the picker's view lists a folder") {
    Stand stand;
    Session kim(stand, L"kim", L"kim1234");
    struct Row { const wchar_t* value; std::vector<std::string> found; };  // holding folder|name
    const Row rows[] = {
        {L"보고", {}},  // a folder's name: search finds files
        {L"실적", {"/문서/2024 보고서|1분기 실적.txt"}},
        {L"TXT", {"/|readme.txt", "/공유 폴더/참고자료|links.txt", "/공유 폴더|제안서 초안.txt",
                  "/문서/2024 보고서|1분기 실적.txt", "/문서|빈 파일.txt", "/문서|회의록 3월.txt"}},
        {L"memo", {}},  // lee's file
        {L"", {}},
    };
    for (const Row& row : rows) {
        INFO(Utf8(row.value));
        CQuarvParse search;
        Fill(search, "file", "search", {{"value", row.value}, {"path", L"/"}});
        std::vector<Record> replies = kim.AskAll(search);
        CHECK(Status(*replies.back()) == "end");
        std::vector<std::string> found;
        for (size_t i = 0; i + 1 < replies.size(); ++i) {
            CHECK(replies[i]->IsSubCommand("search"));
            CHECK(Text(*replies[i], "type") == "F");
            found.push_back(Text(*replies[i], "path") + "|" + Text(*replies[i], "name"));
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = row.found;
        std::sort(expected.begin(), expected.end());
        CHECK(found == expected);
    }

    CQuarvParse view;
    Fill(view, "file", "view", {{"option", L"all"}, {"path", L"/문서"}});
    std::vector<Record> rows2 = kim.AskUntilQuiet(view);
    REQUIRE(rows2.size() == 3);
    CHECK(Text(*rows2[0], "name") == "2024 보고서");
    CHECK(Text(*rows2[0], "type") == "D");
    CHECK(Text(*rows2[1], "type") == "F");
    CHECK(Text(*rows2[1], "alias") == "빈 파일.txt");
    CHECK(rows2[2]->GetInt64("size") == static_cast<long long>(std::string("3월 회의록").size()));
    for (auto& r : rows2) {
        CHECK(r->IsSubCommand("view"));
        CHECK(Text(*r, "id") == "kim");
        CHECK(Text(*r, "date").size() == 19);
    }
    Fill(view, "file", "view", {{"option", L"all"}, {"path", L"/../lee"}});
    std::vector<Record> outside = kim.AskUntilQuiet(view);
    REQUIRE(outside.size() == 1);
    CHECK(outside[0]->GetInt("num") == 1203);
}

TEST_CASE("A generated folder lists whole") {
    // The benchmark's folder has 10000 entries; making so many costs Wine time that grows with
    // the square of the count, so the test makes fewer by the same code.
    Stand stand;
    REQUIRE(stand.server.GenerateFolder(L"demo", L"kim", L"bench", 2000));
    CHECK_FALSE(stand.server.GenerateFolder(L"demo", L"nobody", L"bench", 10));
    CHECK_FALSE(stand.server.GenerateFolder(L"demo", L"kim", L"..", 10));
    Session kim(stand, L"kim", L"kim1234");
    std::vector<Record> all = List(kim, L"all", {L"/bench", L"", L"", L""});
    REQUIRE(all.size() == 2001);
    Record info = Nested(*all.back());
    CHECK(info->GetInt("countD") == 20);
    CHECK(info->GetInt("countF") == 1980);
    CHECK(Text(*all[0], "name") == "file 00000.dat");
    CHECK(Text(*all[99], "name") == "file 00100.dat");
    CHECK(Text(*all[1980], "name") == "folder 00099");
    CHECK(all[5]->GetInt64("size") == 5);
    std::vector<Record> folders = List(kim, L"folder", {L"/bench", L"", L"", L""});
    CHECK(folders.size() == 21);
    // The replies of a large listing keep their order when they go out one by one.
    stand.server.SetSplitReplies(1);
    std::vector<Record> again = List(kim, L"folder", {L"/bench", L"", L"", L""});
    CHECK(Names(again) == Names(folders));
}

TEST_CASE("The top of a share or a department is named as the tree shows it in downloads and copies") {
    Stand stand;
    Session lee(stand, L"lee", L"lee1234");
    Session park(stand, L"park", L"park1234");
    CQuarvParse grant;
    Fill(grant, "file", "transfer", {{"status", L"start"}});
    for (Session* session : {&lee, &park}) REQUIRE(Status(*session->Ask(grant)) == "ok");
    auto download = [](Session& session, const wchar_t* path, const wchar_t* name, const wchar_t* sid,
                       const wchar_t* spath) {
        CQuarvParse request;
        Fill(request, "download", "none",
             {{"status", L"start"}, {"name", name}, {"size", L"0"}, {"path", path}, {"type", L"D"}, {"sid", sid},
              {"spath", spath}});
        return session.AskAll(request);
    };
    // A share's node: its owner's entry has no path, the node's text is the share's alias.
    std::vector<Record> top = download(lee, L"", L"공유 폴더", L"kim", L"1");
    CHECK(Names(top) == "제안서 초안.txt|참고자료|");
    CHECK(Text(*top[0], "path") == "/공유 폴더");
    // The download's entries then name that folder first.
    std::vector<Record> inner = download(lee, L"/공유 폴더", L"참고자료", L"kim", L"1");
    CHECK(Names(inner) == "links.txt|");
    // An alias other than the folder's name.
    CHECK(Names(download(park, L"", L"Kim photos", L"kim", L"3")) == "sample photo.jpg|");
    CHECK(Status(*download(park, L"", L"사진", L"kim", L"3").back()) == "error");
    // A department's node.
    CHECK(Names(download(park, L"", L"영업팀", L"0101", L"group")) == "영업 자료|주간 보고|");

    // A copy of a share's top into the own folder: its entries lie in the share's top.
    CQuarvParse copy;
    Fill(copy, "file", "copy",
         {{"status", L"start"}, {"name", L"공유 폴더"}, {"path", L""}, {"target", L"/개인"}, {"type", L"D"},
          {"sid", L"kim"}, {"spath", L"1"}});
    copy.SetFlag(0x10);
    std::vector<Record> copied = lee.AskAll(copy);
    REQUIRE(copied.size() == 4);
    CHECK(Status(*copied[0]) == "ok");
    CHECK(Text(*copied[1], "path") == "/");
    CHECK(Text(*copied[1], "target") == "/개인/공유 폴더");
    CHECK(Exists(stand.server.UserFolder(L"demo", L"lee") + L"\\개인\\공유 폴더"));
}
