// Local list files: "list" replies written as 512-byte records and read back as records.
#include "tests/support/TestSupport.h"
#include "common/QuarvDataFile.h"
#include "common/QuarvParse.h"
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

// Declared ahead of the list objects in each case, so it outlives them. The db.* files are
// expected in the lumbrel folder below the scratch application data.
struct ListFixture {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    std::wstring File(const wchar_t* name) const { return appData.Path() + L"\\lumbrel\\" + name; }
};

// The answer for a missing file is -1, not 0, so a deleted list file can be told from an empty
// one.
LONGLONG SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A reply as the socket hands it on: built, then parsed from its line.
void MakeReply(CQuarvParse& reply, const wchar_t* status, const wchar_t* option, const wchar_t* name = L"",
               size_t padding = 0) {
    CQuarvParse built;
    built.SetCommand("login");
    built.SetSubCommand("list");
    built.SetString("status", status);
    // A null option leaves the key out of the line altogether, which OnProcList must handle as
    // well as an unknown word.
    if (option) built.SetString("option", option);
    if (*name) built.SetString("name", name);
    // The padding is the last value and 'p' needs no escape, so each added letter lengthens the
    // line by exactly one byte.
    if (padding) built.SetString("pad", std::wstring(padding, L'p').c_str());
    built.Build();
    reply.Reset();
    REQUIRE(reply.Parse(built.GetText(), built.GetLength()) == PARSE_OK);
}

// The readers' loop: Read(512) and parse each block until a read comes back short.
std::vector<std::string> ReadNames(CQuarvDataFile& list) {
    std::vector<std::string> names;
    if (!list.Open()) return names;
    // A file of three records gives three full reads and then a short one, which ends the loop. A
    // trailing part of less than 512 bytes would be left out without an error.
    while (list.Read(QV_DATA_RECORD_SIZE) == QV_DATA_RECORD_SIZE) {
        CQuarvParse record;
        REQUIRE(record.Parse(reinterpret_cast<const char*>(list.m_buffer), QV_DATA_RECORD_SIZE) == PARSE_OK);
        names.push_back(Narrow(record.GetString("name")));
    }
    list.Close();
    return names;
}

}  // namespace

TEST_CASE("a list run writes one record per entry into the file of its option") {
    struct Row { const wchar_t* option; const wchar_t* file; };
    // Options may share a file: both over and new go to db.backup. An unknown word and an absent
    // option both fall to db.duty.
    const Row rows[] = {
        {L"dept", L"db.dept"}, {L"duty", L"db.duty"}, {L"id", L"db.user"},
        {L"over", L"db.backup"}, {L"new", L"db.backup"}, {L"other", L"db.duty"}, {nullptr, L"db.duty"},
    };
    for (const Row& r : rows) {
        ListFixture f;
        CQuarvDataFile list;
        CQuarvParse reply;
        MakeReply(reply, L"start", r.option);
        CHECK(list.OnProcList(&reply) == 0);
        // The third name holds the characters that separate keys and values in a line, so it comes
        // back whole only if they were escaped on the way in.
        const wchar_t* names[] = {L"sales", L"\xC601\xC5C5", L"a&b=c d"};
        for (const wchar_t* name : names) {
            MakeReply(reply, L"next", r.option, name);
            CHECK(list.OnProcList(&reply) == 0);
        }
        MakeReply(reply, L"end", r.option);
        CHECK(list.OnProcList(&reply) == 0);
        // Follows the runs started, not the entries: three names were written and it is 1, and the
        // restart case further down reaches 2 after two starts.
        CHECK(list.m_nListCount == 1);
        CHECK_FALSE(list.IsOpen());
        CHECK_MESSAGE(SizeOf(f.File(r.file)) == 3 * QV_DATA_RECORD_SIZE, "option " << Narrow(r.option ? r.option : L"(none)"));

        // Each record is the received line without its line feed, then zero bytes.
        CQuarvDataFile reader;
        // FALSE as the last argument keeps what the run wrote; with TRUE a setter deletes its
        // file, as SetShared does in the last case.
        reader.SetFile(r.file, ITEM_UPLOAD, FALSE);
        std::vector<std::string> got = ReadNames(reader);
        REQUIRE_MESSAGE(got.size() == 3, "option " << Narrow(r.option ? r.option : L"(none)"));
        CHECK(got[0] == "sales");
        CHECK(got[1] == Narrow(names[1]));
        CHECK(got[2] == "a&b=c d");
    }
}

TEST_CASE("a record longer than a block is refused and one that fills it is kept") {
    ListFixture f;
    CQuarvDataFile list;
    CQuarvParse reply;
    MakeReply(reply, L"start", L"dept");
    list.OnProcList(&reply);

    MakeReply(reply, L"next", L"dept", L"first");
    CHECK(list.OnProcList(&reply) == 0);
    // The padding alone is above 512 bytes. The refusal leaves no partial block behind: the next
    // record is accepted and the final size is exactly two blocks.
    MakeReply(reply, L"next", L"dept", L"long", 600);
    REQUIRE(strlen(reply.GetText()) > 600);
    CHECK(list.OnProcList(&reply) == -1);

    // Exactly 512 bytes of line: find the padding that makes it so.
    CQuarvParse probe;
    MakeReply(probe, L"next", L"dept", L"full", 1);
    size_t base = strlen(probe.GetText());
    if (probe.GetText()[base - 1] == '\n') --base;
    MakeReply(reply, L"next", L"dept", L"full", 1 + (QV_DATA_RECORD_SIZE - base));
    size_t length = strlen(reply.GetText());
    if (reply.GetText()[length - 1] == '\n') --length;
    REQUIRE(length == QV_DATA_RECORD_SIZE);
    CHECK(list.OnProcList(&reply) == 0);

    MakeReply(reply, L"end", L"dept");
    list.OnProcList(&reply);
    CHECK(SizeOf(f.File(L"db.dept")) == 2 * QV_DATA_RECORD_SIZE);

    CQuarvDataFile reader;
    reader.SetDept(ITEM_UPLOAD, FALSE);
    std::vector<std::string> got = ReadNames(reader);
    REQUIRE(got.size() == 2);
    CHECK(got[0] == "first");
    CHECK(got[1] == "full");
}

TEST_CASE("a new start of a list replaces the old file even when the old run never ended") {
    ListFixture f;
    CQuarvDataFile list;
    CQuarvParse reply;
    MakeReply(reply, L"start", L"id");
    list.OnProcList(&reply);
    for (const wchar_t* name : {L"u1", L"u2", L"u3", L"u4"}) {
        MakeReply(reply, L"next", L"id", name);
        list.OnProcList(&reply);
    }
    // No "end": the connection broke. The next run starts over.
    MakeReply(reply, L"start", L"id");
    // The second start has to empty the file. Appending would leave five blocks, and overwriting
    // from the front would leave v1 followed by three old records.
    list.OnProcList(&reply);
    MakeReply(reply, L"next", L"id", L"v1");
    list.OnProcList(&reply);
    MakeReply(reply, L"end", L"id");
    list.OnProcList(&reply);
    CHECK(list.m_nListCount == 2);
    CHECK(SizeOf(f.File(L"db.user")) == QV_DATA_RECORD_SIZE);

    CQuarvDataFile reader;
    reader.SetUser(ITEM_UPLOAD, FALSE);
    std::vector<std::string> got = ReadNames(reader);
    REQUIRE(got.size() == 1);
    CHECK(got[0] == "v1");
}

TEST_CASE("list files live in the application-data folder and a missing one reads as empty") {
    ListFixture f;
    CQuarvDataFile reader;
    reader.SetDuty(ITEM_UPLOAD, FALSE);
    CHECK(Narrow(reader.GetDataPath()) == Narrow(f.File(L"db.duty").c_str()));
    CHECK((reader.m_nFlags & ITEM_UPLOAD) != 0);
    CHECK(reader.Open() == 0);
    CHECK(ReadNames(reader).empty());

    // A reset deletes the file; the other setters point at their own names.
    CQuarvDataFile writer;
    writer.SetShared(ITEM_DOWNLOAD, TRUE);
    CHECK((writer.m_nFlags & ITEM_DOWNLOAD) != 0);
    REQUIRE(writer.Open() == 1);
    // The rest of the array is filled with zero bytes, so the block has the same shape as the
    // records that OnProcList writes.
    char block[QV_DATA_RECORD_SIZE] = "qv://x/a.b?name=z";
    CHECK(writer.Write(block, QV_DATA_RECORD_SIZE) == QV_DATA_RECORD_SIZE);
    writer.Close();
    CHECK(SizeOf(f.File(L"db.shared")) == QV_DATA_RECORD_SIZE);
    writer.SetShared(ITEM_DOWNLOAD, TRUE);
    CHECK(SizeOf(f.File(L"db.shared")) == -1);
    writer.SetSUser(ITEM_DOWNLOAD, FALSE);
    CHECK(Narrow(writer.GetDataPath()) == Narrow(f.File(L"db.suser").c_str()));

    // Steps without a start, and other statuses, do not fail.
    CQuarvDataFile idle;
    CQuarvParse reply;
    // An end with no run open returns 0, unlike the next step below, which has an entry to lose
    // and returns -1.
    MakeReply(reply, L"end", L"dept");
    CHECK(idle.OnProcList(&reply) == 0);
    MakeReply(reply, L"other", L"dept");
    CHECK(idle.OnProcList(&reply) == 0);
    MakeReply(reply, L"next", L"dept", L"lost");
    CHECK(idle.OnProcList(&reply) == -1);  // nothing open to write into
    CHECK(idle.OnProcList(nullptr) == 0);
}
