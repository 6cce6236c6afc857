// Registry values written and read back with their exact types, sizes and failure results.
#include "tests/support/TestSupport.h"
#include "tests/support/LogCapture.h"
#include "common/QuarvRegistry.h"
#include <string>
#include <vector>

using qvtest::Narrow;

namespace {

// The trailing backslash is needed because subkeys such as "backup\\" are appended directly to
// this path.
const wchar_t kBase[] = L"SOFTWARE\\NorVane\\Lumbrel\\";

using qvtest::RawValue;

// Reads through the test helper instead of CQuarvRegistry, so a mistake made alike in the class's
// writing and reading cannot hide itself.
RawValue ReadRaw(HKEY root, const std::wstring& key, const wchar_t* name) {
    return qvtest::ReadRawValue(root, key.c_str(), name);
}

}

TEST_CASE("registry values are stored with their types and exact sizes under created keys") {
    qvtest::ScratchRegistry scratch;
    // A null root stands for HKEY_CURRENT_USER.
    CQuarvRegistry reg(nullptr, kBase);
    CHECK(reg.GetRoot() == HKEY_CURRENT_USER);
    REQUIRE(reg.SetRegistry(L"", L"text", L"abc") == 1);
    REQUIRE(reg.SetRegistry(L"", L"empty", L"") == 1);
    REQUIRE(reg.SetInt(L"", L"number", -2) == 1);
    // The zeros inside the block would expose a write or read that treats it as text and stops
    // early.
    const BYTE block[5] = {1, 0, 2, 0, 3};
    REQUIRE(reg.SetRegistry(L"backup\\", L"backup.0001", block, 5) == 1);

    struct Row { const wchar_t* key; const wchar_t* name; DWORD type; size_t size; };
    // Text sizes count bytes with the terminator: "abc" takes (3 + 1) * 2 = 8 and the empty text
    // 2. The binary block has nothing added to its 5 bytes.
    const Row rows[] = {
        {L"SOFTWARE\\NorVane\\Lumbrel", L"text", REG_SZ, 8},
        {L"SOFTWARE\\NorVane\\Lumbrel", L"empty", REG_SZ, 2},
        {L"SOFTWARE\\NorVane\\Lumbrel", L"number", REG_DWORD, 4},
        {L"SOFTWARE\\NorVane\\Lumbrel\\backup", L"backup.0001", REG_BINARY, 5},
    };
    for (const Row& r : rows) {
        RawValue v = ReadRaw(HKEY_CURRENT_USER, r.key, r.name);
        CHECK_MESSAGE(v.present, Narrow(r.name));
        CHECK_MESSAGE(v.type == r.type, Narrow(r.name));
        CHECK_MESSAGE(v.data.size() == r.size, Narrow(r.name));
    }

    CString text;
    CHECK(reg.GetRegistry(L"", L"text", text) == 1);
    CHECK(Narrow(text) == "abc");
    CHECK(reg.GetRegistry(L"", L"empty", text) == 1);
    CHECK(text.IsEmpty());
    int number = 0;
    CHECK(reg.GetRegistry(L"", L"number", number) == 1);
    CHECK(number == -2);
    BYTE back[8] = {};
    DWORD read = 0;
    // The buffer is larger than the value, so the count in read, not the buffer size, tells how
    // many bytes are valid.
    CHECK(reg.GetRegistry(L"backup\\", L"backup.0001", back, sizeof(back), &read) == 1);
    CHECK(read == 5);
    CHECK(memcmp(back, block, 5) == 0);

    // The same values through the full forms and a path set later.
    CQuarvRegistry other;
    // With an empty path set, the calls below pass the base path themselves as an extra first
    // argument.
    other.SetPath(nullptr, L"");
    CHECK(other.GetRoot() == HKEY_CURRENT_USER);
    CHECK(other.GetRegistry(kBase, L"", L"text", text) == 1);
    CHECK(Narrow(text) == "abc");
    CHECK(other.KeyExists(kBase, L"backup\\") == 1);
    CHECK(other.KeyExists(kBase, L"nothing\\") == 0);
}

TEST_CASE("missing registry values read as empty text and zero") {
    qvtest::ScratchRegistry scratch;
    CQuarvRegistry reg(HKEY_CURRENT_USER, kBase);
    // The old contents of text and number make the reset visible. A missing number reads as 0, so
    // only the result tells it from a stored 0. A byte buffer, by contrast, is left untouched.
    CString text = L"old";
    CHECK(reg.GetRegistry(L"", L"missing", text) == 0);
    CHECK(text.IsEmpty());
    int number = 7;
    CHECK(reg.GetRegistry(L"", L"missing", number) == 0);
    CHECK(number == 0);
    BYTE buffer[4] = {9, 9, 9, 9};
    CHECK(reg.GetRegistry(L"", L"missing", buffer, sizeof(buffer)) == 0);
    CHECK(buffer[0] == 9);
    // A block larger than the buffer fails and leaves the buffer as it was.
    const BYTE big[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    REQUIRE(reg.SetRegistry(L"", L"big", big, 16) == 1);
    CHECK(reg.GetRegistry(L"", L"big", buffer, sizeof(buffer)) == 0);
    CHECK(buffer[0] == 9);
    CHECK(buffer[3] == 9);
}

TEST_CASE("registry text values of any length read whole") {
    qvtest::ScratchRegistry scratch;
    CQuarvRegistry reg(HKEY_CURRENT_USER, kBase);
    // Each round overwrites the same value with a longer one. The largest takes (16384 + 1) * 2 =
    // 32770 bytes, so a fixed small read buffer would not do.
    for (int length : {255, 256, 1000, 16384}) {
        CString text;
        // The running alphabet makes a shifted or repeated piece show up in the comparison, not
        // just a wrong length.
        for (int i = 0; i < length; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
        REQUIRE(reg.SetRegistry(L"", L"long", text) == 1);
        CString back;
        CHECK_MESSAGE(reg.GetRegistry(L"", L"long", back) == 1, "length " << length);
        CHECK_MESSAGE(back == text, "length " << length << " read " << back.GetLength());
    }
}

TEST_CASE("registry roots keep every bit of their handle") {
    qvtest::ScratchMachineRegistry machine;
    // On 64-bit Windows the predefined roots are sign-extended, so HKEY_CURRENT_USER is
    // 0xFFFFFFFF80000001. Passing one through a 32-bit unsigned value would clear the upper half
    // and the comparison would fail.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS}) {
        CQuarvRegistry reg(root, kBase);
        CHECK(reinterpret_cast<ULONG_PTR>(reg.GetRoot()) == reinterpret_cast<ULONG_PTR>(root));
    }
    CQuarvRegistry reg(HKEY_LOCAL_MACHINE, kBase);
    REQUIRE(reg.SetRegistry(L"", L"install.WebHost", L"web.example") == 1);
    // While the scratch object is alive, the value written under HKEY_LOCAL_MACHINE is expected
    // below its own root.
    RawValue v = ReadRaw(machine.Root(), L"SOFTWARE\\NorVane\\Lumbrel", L"install.WebHost");
    CHECK(v.present);
}

TEST_CASE("deleting a registry value logs its path and name whether or not it exists") {
    qvtest::ScratchRegistry scratch;
    // Must exist before the first delete, since the log lines are read back from its folder.
    qvtest::ScratchAppData appData;
    CQuarvRegistry reg(HKEY_CURRENT_USER, kBase);
    reg.SetRegistry(L"", L"gone", L"x");
    CHECK(reg.DelRegistry(L"", L"gone") == 1);
    CHECK(!ReadRaw(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\Lumbrel", L"gone").present);
    // Nothing was written under backup in this test, so the delete fails with 0 but still has to
    // log.
    CHECK(reg.DelRegistry(L"backup\\", L"backup.0003") == 0);

    std::vector<std::string> lines = qvtest::DayLogMessages(appData.Path());
    // Exactly two lines means that the SetRegistry call added none. REQUIRE stops here on another
    // count, before the indexing below.
    REQUIRE(lines.size() == 2);
    CHECK(lines[0] == "[DeleteReg] path=SOFTWARE\\NorVane\\Lumbrel\\, name=gone");
    CHECK(lines[1] == "[DeleteReg] path=SOFTWARE\\NorVane\\Lumbrel\\backup\\, name=backup.0003");
}
