// Server-side copies and moves of the stand-in, as the copy-and-move dialog sends them.
#include "tests/devserver/DevServerFixtures.h"
#include "tests/support/LogCapture.h"

using namespace dstest;

namespace {

struct Item {
    const char* sub;          // "copy" or "move"
    const wchar_t* status;    // "start" or "exist"
    const wchar_t* option;    // "", "over" or "join"
    const wchar_t* name;
    const wchar_t* path;      // the folder holding the source
    const wchar_t* target;    // the folder it goes into
    const wchar_t* type;      // "F" or "D"
    const wchar_t* sid;
    const wchar_t* spath;
    DWORD flag;               // a copy's: 0x10 "sid" and "spath" are the source's, 0x20 the target's
};

void Build(CQuarvParse& r, const Item& item) {
    r.SetCommand("file");
    r.SetSubCommand(item.sub);
    if (std::string(item.sub) == "copy") r.SetFlag(item.flag);
    r.SetString("status", item.status);
    if (*item.option) r.SetString("option", item.option);
    r.SetString("name", item.name);
    r.SetInt64("size", 0);
    r.SetString("path", item.path);
    r.SetString("target", item.target);
    r.SetString("type", item.type);
    r.SetString("spath", item.spath);
    r.SetString("sid", item.sid);
}

// The statuses of the replies to one item, up to its "end" or a refusal; "exist" ends too.
std::string Statuses(Session& session, const Item& item, std::vector<Record>* replies = nullptr) {
    CQuarvParse r;
    Build(r, item);
    REQUIRE(session.SendRecord(r));
    std::string statuses;
    for (;;) {
        Record reply = session.Next();
        REQUIRE(reply);
        CHECK(reply->IsSubCommand(item.sub));
        std::string status = Status(*reply);
        statuses += (Text(*reply, "option") == "folder" ? "folder:" : "") + status;
        if (status == "error") statuses += " " + Text(*reply, "num");
        bool last = status == "error" || status == "exist" || (status == "end");
        if (replies) replies->push_back(std::move(reply));
        if (last) return statuses;
        statuses += ",";
    }
}

std::string Read(const std::wstring& path) { return Exists(path) ? qvtest::ReadWholeFile(path) : "(missing)"; }

// One item and the statuses of its answers, asked by the session given (else the test's).
struct Step {
    Item item;
    const char* statuses;
    Session* session = nullptr;
};

void Run(Session& session, std::initializer_list<Step> steps) {
    for (const Step& step : steps) {
        const Item& item = step.item;
        INFO(item.sub << " " << Utf8(item.name) << " " << Utf8(item.path) << " -> " << Utf8(item.target) << " "
                      << Utf8(item.status) << "/" << Utf8(item.option) << " spath " << Utf8(item.spath));
        CHECK(Statuses(step.session ? *step.session : session, item) == step.statuses);
    }
}

}  // namespace

TEST_CASE("Files are copied and moved with ok then end within and between areas as the rights allow") {
    Stand stand;
    Session kim(stand, L"kim", L"kim1234");
    Session lee(stand, L"lee", L"lee1234");
    const std::wstring home = stand.server.UserFolder(L"demo", L"kim");
    const std::wstring leeHome = stand.server.UserFolder(L"demo", L"lee");
    REQUIRE(WriteText(home + L"\\문서\\readme.txt", "older"));

    Run(kim, {
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/사진", L"F", L"", L"", 0x20}, "ok,end"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/문서", L"F", L"", L"", 0x20}, "exist"},
        {{"copy", L"exist", L"", L"readme.txt", L"/", L"/문서", L"F", L"", L"", 0x20}, "exist"},
        {{"copy", L"exist", L"over", L"readme.txt", L"/", L"/문서", L"F", L"", L"", 0x20}, "ok,end"},
        {{"move", L"start", L"", L"readme.txt", L"/사진", L"/문서", L"F", L"", L"", 0}, "exist"},
        {{"move", L"exist", L"join", L"readme.txt", L"/사진", L"/문서", L"F", L"kim", L"", 0}, "ok,end"},
        {{"move", L"start", L"", L"회의록 3월.txt", L"/문서", L"/", L"F", L"", L"", 0}, "ok,end"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/", L"F", L"", L"", 0x20}, "error 1303"},  // onto itself
        {{"move", L"start", L"over", L"readme.txt", L"/", L"/", L"F", L"", L"", 0}, "error 1303"},
        {{"copy", L"start", L"", L"missing.txt", L"/", L"/문서", L"F", L"", L"", 0x20}, "error 1204"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/nowhere", L"F", L"", L"", 0x20}, "error 1204"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/문서", L"D", L"", L"", 0x20}, "error 1204"},  // not a folder
        {{"copy", L"start", L"", L"..", L"/", L"/문서", L"F", L"", L"", 0x20}, "error 1203"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/../lee", L"F", L"", L"", 0x20}, "error 1203"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/", L"F", L"lee", L"", 0x20}, "error 1308"},
        // Out of kim's download-only share into lee's own folder.
        {{"copy", L"start", L"", L"제안서 초안.txt", L"/", L"/개인", L"F", L"kim", L"1", 0x10}, "ok,end", &lee},
        {{"copy", L"start", L"", L"참고자료", L"/", L"/개인", L"D", L"kim", L"1", 0x10}, "ok,folder:list,folder:end",
         &lee},
        // Into it: no upload right there.
        {{"copy", L"start", L"", L"memo.txt", L"/개인", L"/", L"F", L"kim", L"1", 0x20}, "error 1301", &lee},
        // Moves stay in one place and need the delete right.
        {{"move", L"start", L"", L"제안서 초안.txt", L"/", L"/참고자료", L"F", L"kim", L"1", 0}, "error 1301", &lee},
        // Kim's photos are not shared with lee.
        {{"copy", L"start", L"", L"sample photo.jpg", L"/", L"/개인", L"F", L"kim", L"3", 0x10}, "error 1308", &lee},
        // Into lee's share for kim, which may be written.
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/", L"F", L"lee", L"2", 0x20}, "ok,end"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/", L"F", L"lee", L"2", 0x20}, "exist"},
        // The department folder and the own folder; lee is of another department.
        {{"copy", L"start", L"", L"고객 목록.txt", L"/영업 자료", L"/", L"F", L"0101", L"group", 0x10}, "ok,end"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/주간 보고", L"F", L"0101", L"group", 0x20}, "ok,end"},
        {{"copy", L"start", L"", L"고객 목록.txt", L"/영업 자료", L"/", L"F", L"0101", L"group", 0x10}, "error 1308",
         &lee},
    });
    const std::string readme = Read(home + L"\\readme.txt");
    CHECK(readme.size() == 30);
    CHECK(Read(home + L"\\문서\\readme.txt") == readme);  // overwritten, then moved over
    CHECK_FALSE(Exists(home + L"\\사진\\readme.txt"));
    CHECK(Exists(home + L"\\회의록 3월.txt"));
    CHECK_FALSE(Exists(home + L"\\문서\\회의록 3월.txt"));
    CHECK(Read(leeHome + L"\\개인\\제안서 초안.txt") == Read(home + L"\\공유 폴더\\제안서 초안.txt"));
    CHECK(Exists(leeHome + L"\\개인\\참고자료"));
    CHECK_FALSE(Exists(home + L"\\공유 폴더\\memo.txt"));
    CHECK(Exists(home + L"\\공유 폴더\\제안서 초안.txt"));
    CHECK(Read(leeHome + L"\\디자인 시안\\readme.txt") == Read(home + L"\\readme.txt"));
    CHECK(Exists(home + L"\\고객 목록.txt"));
    CHECK(Exists(stand.server.DeptFolder(L"demo", L"0101") + L"\\주간 보고\\readme.txt"));

    // An "exist" names the file and the size that is there.
    std::vector<Record> replies;
    CHECK(Statuses(kim, {"copy", L"start", L"", L"readme.txt", L"/", L"/문서", L"F", L"", L"", 0x20}, &replies) ==
          "exist");
    CHECK(Text(*replies[0], "name") == "readme.txt");
    CHECK(replies[0]->GetInt64("size") == 30);
    CHECK(Text(*replies[0], "target") == "/문서");
}

TEST_CASE("A folder copy names its entries before its end and a folder move is one step and nothing goes into itself") {
    Stand stand;
    Session kim(stand, L"kim", L"kim1234");
    const std::wstring home = stand.server.UserFolder(L"demo", L"kim");
    std::vector<Record> replies;
    CHECK(Statuses(kim, {"copy", L"start", L"", L"문서", L"/", L"/사진", L"D", L"", L"", 0x20}, &replies) ==
          "ok,folder:list,folder:list,folder:list,folder:end");
    REQUIRE(replies.size() == 5);
    CHECK(Exists(home + L"\\사진\\문서"));
    const char* names[] = {"2024 보고서", "빈 파일.txt", "회의록 3월.txt"};
    const char* types[] = {"D", "F", "F"};
    for (int i = 0; i < 3; ++i) {
        const CQuarvParse& entry = *replies[static_cast<size_t>(i) + 1];
        INFO(names[i]);
        CHECK(Text(entry, "name") == names[i]);
        CHECK(Text(entry, "type") == types[i]);
        CHECK(Text(entry, "path") == "/문서");
        CHECK(Text(entry, "target") == "/사진/문서");
    }
    // The client copies the entries one by one, into the copy.
    CHECK(Statuses(kim, {"copy", L"start", L"", L"회의록 3월.txt", L"/문서", L"/사진/문서", L"F", L"", L"", 0x20}) ==
          "ok,end");
    CHECK(Statuses(kim, {"copy", L"start", L"", L"2024 보고서", L"/문서", L"/사진/문서", L"D", L"", L"", 0x20}) ==
          "ok,folder:list,folder:end");
    CHECK(Read(home + L"\\사진\\문서\\회의록 3월.txt") == Read(home + L"\\문서\\회의록 3월.txt"));
    // A copy into a folder of that name that is there fills it.
    CHECK(Statuses(kim, {"copy", L"start", L"", L"문서", L"/", L"/사진", L"D", L"", L"", 0x20}) ==
          "ok,folder:list,folder:list,folder:list,folder:end");

    Run(kim, {
        {{"copy", L"start", L"", L"문서", L"/", L"/문서", L"D", L"", L"", 0x20}, "error 1303"},
        {{"copy", L"start", L"", L"문서", L"/", L"/문서/2024 보고서", L"D", L"", L"", 0x20}, "error 1303"},
        {{"move", L"start", L"", L"문서", L"/", L"/문서/2024 보고서", L"D", L"", L"", 0}, "error 1303"},
        {{"move", L"start", L"", L"문서", L"/", L"/", L"D", L"", L"", 0}, "error 1303"},
        {{"move", L"start", L"", L"문서", L"/", L"/사진", L"D", L"", L"", 0}, "error 1302"},  // a 문서 is there
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/사진/문서", L"F", L"", L"", 0x20}, "ok,end"},
        {{"copy", L"start", L"", L"readme.txt", L"/", L"/사진", L"D", L"", L"", 0x20}, "error 1204"},
        {{"move", L"start", L"", L"2024 보고서", L"/문서", L"/공유 폴더", L"D", L"", L"", 0}, "ok,end"},
    });
    CHECK(Exists(home + L"\\공유 폴더\\2024 보고서\\1분기 실적.txt"));
    CHECK_FALSE(Exists(home + L"\\문서\\2024 보고서"));
}

TEST_CASE("A copy that would pass the owner's quota is refused") {
    Stand stand;
    Session park(stand, L"park", L"park1234");  // 500 MB
    const std::wstring home = stand.server.UserFolder(L"demo", L"park");
    HANDLE file = CreateFileW((home + L"\\big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 300LL * 1048576;  // sparse enough on the host's disk: only its length is set
    REQUIRE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    REQUIRE(SetEndOfFile(file));
    CloseHandle(file);
    CHECK(Statuses(park, {"copy", L"start", L"", L"big.bin", L"/", L"/내 문서", L"F", L"", L"", 0x20}) ==
          "error 1304");
    CHECK_FALSE(Exists(home + L"\\내 문서\\big.bin"));
    // A move takes no more room.
    CHECK(Statuses(park, {"move", L"start", L"", L"big.bin", L"/", L"/내 문서", L"F", L"", L"", 0}) == "ok,end");
}
