// The upload list as qvsmall reads it: the user, the target, the rows of its sources, and what it
// refuses rather than cut or queue.
#include <winsock2.h>
#include <doctest/doctest.h>
#include "programs/qvsmall/UploadList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/small/SmallFixtures.h"
#include <string>

using namespace smalltest;

namespace {

// Members are built in the order they are declared: log takes its folder from appData and path
// comes from folder, so both must stay below the members they read.
struct ListStand {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    qvtest::ScratchFolder folder;
    qvtest::LogCapture log{appData.Path()};
    std::wstring path = folder.File(L"upload.txt");

    // Each call writes the text to the same upload.txt, so one stand can read several lists in
    // turn. The log is not reset between them: a count at the end of a case covers every list read
    // so far.
    void Read(const std::string& text, UploadList& list) {
        REQUIRE(WriteBytes(path, text));
        ReadUploadListFile(CString(path.c_str()), list);
    }
};

// Ends with a finished line inside [TARGET], so a case can append its [SOURCE] section directly.
// The password is a text unlikely to occur elsewhere, which lets a search show whether it leaked.
const char kUser[] = "[USER]\r\ndomain=demo\r\nid=kim\r\npw=Pw-never-logged\r\n[TARGET]\r\ntarget=/inbox\r\n";

std::string Field(const CQuarvParse& record, const char* key) { return qvpipe::Field(record, key); }

}

TEST_CASE("upload list: the user and target, a file and a folder, up to the end key") {
    ListStand stand;
    const std::wstring data = stand.folder.File(L"data");
    const std::wstring photos = data + L"\\photos";
    CreateDirectoryW(data.c_str(), nullptr);
    CreateDirectoryW(photos.c_str(), nullptr);
    REQUIRE(WriteBytes(data + L"\\report.bin", Bytes(1234, 7)));
    UploadList list;
    // source2 is a folder written with a closing backslash. source4 names a folder that exists, so
    // nothing but the end key at source3 can keep it out of the rows.
    stand.Read(std::string(kUser) + "[SOURCE]\r\nsource1=" + N(data) + "\\report.bin\r\nsource2=" + N(photos) +
                   "\\\r\nsource3=___end___\r\nsource4=" + N(data) + "\r\n",
               list);

    REQUIRE(list.login.GetLength() > 0);
    CHECK(list.login.IsCommand("login"));
    CHECK(Field(list.login, "domain") == "demo");
    CHECK(Field(list.login, "id") == "kim");
    // The password can be fetched from the login record by its key, yet the record's own text must
    // not hold it. The text is searched over its full GetLength.
    CHECK(qvtest::Narrow(list.login.GetString("pw")) == "Pw-never-logged");
    CHECK(list.login.GetText() != nullptr);
    CHECK(std::string(list.login.GetText(), static_cast<size_t>(list.login.GetLength())).find("Pw-never-logged") ==
          std::string::npos);

    // Stops the case here on a wrong count, since the rows are indexed below.
    REQUIRE(list.rows.size() == 2);
    const CQuarvParse& file = *list.rows[0];
    CHECK(file.IsCommand("file"));
    CHECK(Field(file, "name") == "report.bin");
    CHECK(file.GetInt64("size") == 1234);
    CHECK(Field(file, "type") == "F");
    CHECK(Field(file, "status") == "client");
    CHECK(Field(file, "path") == N(data));
    CHECK(Field(file, "target") == "/inbox");
    // The closing backslash must not produce an empty name: "data\photos\" splits into the name
    // "photos" and the path of data, as it would without it. A folder's size is 0.
    const CQuarvParse& folder = *list.rows[1];
    CHECK(Field(folder, "name") == "photos");
    CHECK(Field(folder, "path") == N(data));
    CHECK(Field(folder, "type") == "D");
    CHECK(folder.GetInt64("size") == 0);

    CHECK(stand.log.Count("[QVSMALL:TARGET] /inbox") == 1);
    CHECK(stand.log.Count("[QVSMALL:SOURCE] source1 ==> " + N(data) + "\\report.bin") == 1);
    // Reading stops at the end key, so the entry after it leaves no trace in the log either.
    CHECK(stand.log.Count("source4") == 0);
    CHECK(stand.log.Text().find("Pw-never-logged") == std::string::npos);
}

TEST_CASE("upload list: what is left without a user or a first source") {
    ListStand stand;
    const std::wstring file = stand.folder.File(L"one.txt");
    REQUIRE(WriteBytes(file, "x"));
    // user tells whether a login record is expected, rows how many sources are queued. The two are
    // independent: with an empty domain there is no login, but source1 still gives its row.
    // Sources are read from source1 on, so source2 alone gives none. The last three cases fix the
    // limit for the id and the password: 59 characters pass, 60 are refused.
    const struct {
        const char* name;
        std::string text;
        bool user;
        size_t rows;
    } cases[] = {
        {"no first source", std::string(kUser) + "[SOURCE]\r\nsource2=" + N(file) + "\r\n", true, 0},
        {"no source section", kUser, true, 0},
        {"an empty domain", "[USER]\r\ndomain=\r\nid=kim\r\npw=x\r\n[SOURCE]\r\nsource1=" + N(file) + "\r\n", false, 1},
        {"no user section", "[SOURCE]\r\nsource1=" + N(file) + "\r\n", false, 1},
        {"an id past 59 characters", "[USER]\r\ndomain=demo\r\nid=" + std::string(60, 'k') + "\r\npw=x\r\n", false, 0},
        {"a password past 59 characters", "[USER]\r\ndomain=demo\r\nid=kim\r\npw=" + std::string(60, 'p') + "\r\n", false, 0},
        {"an id of 59 characters", "[USER]\r\ndomain=demo\r\nid=" + std::string(59, 'k') + "\r\npw=x\r\n", true, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        UploadList list;
        stand.Read(c.text, list);
        CHECK((list.login.GetLength() > 0) == c.user);
        CHECK(list.rows.size() == c.rows);
    }
    // The log covers all the cases above, and just the two with 60 characters give this line. An
    // empty domain or a missing section leaves no login without it.
    CHECK(stand.log.Count("[QVSMALL:USER] The user is refused") == 2);
    CHECK(stand.log.Text().find(std::string(60, 'p')) == std::string::npos);
}

TEST_CASE("upload list: a value too long or a source that cannot be read is refused, never cut or queued") {
    ListStand stand;
    const std::wstring good = stand.folder.File(L"good.txt");
    REQUIRE(WriteBytes(good, "good"));
    const std::wstring held = stand.folder.File(L"held.txt");
    REQUIRE(WriteBytes(held, "held"));
    // A path whose first 259 characters name a file that exists: cut, it would be queued.
    const std::wstring longFolder = stand.folder.File(std::wstring(120, L'a').c_str());
    CreateDirectoryW(longFolder.c_str(), nullptr);
    std::wstring cut = longFolder + L"\\";
    // Pads the path to exactly 259 characters, the most that MAX_PATH (260 with the closing null)
    // allows. If the folder and its backslash take 200, 59 letters follow. They must take fewer
    // than 259, or the unsigned subtraction wraps.
    cut += std::wstring(259 - cut.size(), L'b');
    REQUIRE(WriteBytes(cut, "cut"));
    const std::wstring tooLong = cut + L"c";

    // Share mode 0 makes any other open for reading fail while this handle lives, so it must stay
    // open until the list has been read.
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(holder != INVALID_HANDLE_VALUE);
    UploadList list;
    stand.Read(std::string(kUser) + "[SOURCE]\r\nsource1=" + N(tooLong) + "\r\nsource2=" + N(held) + "\r\nsource3=" +
                   N(stand.folder.File(L"missing.txt")) + "\r\nsource4=" + N(good) + "\r\n",
               list);
    CloseHandle(holder);
    // The one good source comes last: the three refused before it must not end the reading.
    REQUIRE(list.rows.size() == 1);
    CHECK(Field(*list.rows[0], "name") == "good.txt");
    CHECK(stand.log.Count("[QVSMALL:SOURCE] source1 is refused: longer than 259 characters.") == 1);
    CHECK(stand.log.Count("[QVSMALL:SOURCE] source2 is left out: it cannot be opened for reading") == 1);
    CHECK(stand.log.Count("[QVSMALL:SOURCE] source3 is left out: it cannot be read") == 1);

    // A target too long for its buffer queues nothing.
    UploadList refused;
    // The slash and 259 letters make 260 characters. The source is the readable good.txt, so the
    // empty rows can come only from the target, and the login is still filled.
    stand.Read("[USER]\r\ndomain=demo\r\nid=kim\r\npw=x\r\n[TARGET]\r\ntarget=/" + std::string(259, 't') +
                   "\r\n[SOURCE]\r\nsource1=" + N(good) + "\r\n",
               refused);
    CHECK(refused.rows.empty());
    CHECK(refused.login.GetLength() > 0);
    CHECK(stand.log.Count("[QVSMALL:TARGET] The target is refused") == 1);
}

TEST_CASE("upload list: a sparse file over 4 GiB keeps its 64-bit size") {
    ListStand stand;
    const std::wstring big = stand.folder.File(L"big.bin");
    HANDLE file = CreateFileW(big.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // A sparse file can have this length without taking up 4 GiB of disk.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    // 4294979641, which cut to 32 bits would leave 12345.
    const long long size = 4LL * 1024 * 1024 * 1024 + 12345;
    LARGE_INTEGER at;
    at.QuadPart = size;
    REQUIRE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    REQUIRE(SetEndOfFile(file));
    // The handle shares nothing, so the file could not be opened for reading before this.
    CloseHandle(file);
    UploadList list;
    stand.Read(std::string(kUser) + "[SOURCE]\r\nsource1=" + N(big) + "\r\n", list);
    REQUIRE(list.rows.size() == 1);
    CHECK(list.rows[0]->GetInt64("size") == size);
    DeleteFileW(big.c_str());
}
