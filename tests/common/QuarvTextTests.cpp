/*
 * Writes small language files byte by byte, loads them by language name through CQuarvText::Load
 * and compares the texts that the lookup functions give back. The encoders build the bytes of each
 * file form, LanguageFolder puts them where the loader looks, and CheckTexts compares a table of
 * keys. A lookup without an entry gives back the key or number itself, so many checks prove
 * absence by expecting the number. Load and the lookups share one table, so a test has to load its
 * own file before it looks anything up. The last test reads the language files beside the test
 * program instead.
 */
#include "tests/support/TestSupport.h"
#include "common/QuarvText.h"
#include <string>
#include <vector>

namespace {

// Each 16-bit unit becomes two bytes, and a surrogate pair is simply two units in a row. For
// example, 0xD55C splits into low 5C and high D5, written as 5C D5 in little-endian and D5 5C in
// big-endian.
std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (wchar_t unit : text) {
        char low = static_cast<char>(unit & 0xFF), high = static_cast<char>((unit >> 8) & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string Utf8WithMark(const std::wstring& text) {
    // Passing the length instead of -1 leaves the terminator out of the count, so n is the exact
    // number of text bytes and no stray zero is written at the end of the file.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return "\xEF\xBB\xBF" + bytes;
}

// The value goes under HKEY_CURRENT_USER, so a ScratchRegistry must be alive before the call;
// without one the write would reach the user's real settings.
void SetProgramFolder(const std::wstring& folder) {
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\NorVane\\Lumbrel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) == ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: a folder of 10 characters is stored as (10
    // + 1) * 2 = 22 bytes.
    RegSetValueExW(key, L"system.ProgramFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A program folder of its own with an empty "language" folder, recorded in a scratch registry.
struct LanguageFolder {
    // Declared first so that it exists before the constructor body records the program folder, and
    // is destroyed after the other members.
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData; // the loader's log lines
    qvtest::ScratchFolder folder;
    LanguageFolder() {
        CreateDirectoryW(folder.File(L"language").c_str(), nullptr);
        SetProgramFolder(folder.Path());
    }
    std::wstring Path(const wchar_t* name) const { return folder.File(L"language") + L"\\" + name; }
    void Write(const wchar_t* name, const std::string& bytes) const {
        // CREATE_ALWAYS empties an existing file, so a test can write the same name again with
        // shorter content and no old tail stays behind. The share mode of 0 keeps other opens out,
        // so the handle must be closed before the loader runs.
        HANDLE file = CreateFileW(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        REQUIRE(file != INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
};

struct Expect {
    const wchar_t* key;
    const wchar_t* text;
};

// Looks each key up as text, so it is not padded to four digits. CHECK carries on after a
// mismatch, so one run reports every wrong row with its context and key.
void CheckTexts(const std::vector<Expect>& rows, const std::string& context) {
    for (const auto& row : rows) {
        INFO(context << " key " << qvtest::Narrow(row.key));
        CHECK(qvtest::Narrow(GetLangText(row.key)) == qvtest::Narrow(row.text));
    }
}

} // namespace

TEST_CASE("Language file in the UTF-16 form keeps key and text as written") {
    LanguageFolder language;
    // The line ends are mixed on purpose of the rules checked here: CR LF, LF alone and CR alone
    // each end a line. The 9006 pair depends on the lone CR; without that break the two entries
    // would run together instead of the second replacing the first.
    const std::wstring lines = L"# a comment line\r\n"
                               L"9001=Open\r\n"
                               L"9002=\r\n"
                               L"=text\r\n"
                               L"9003=a=b\r\n"
                               L"=a=b\r\n"
                               L"9004=Size # of files\r\n"
                               L"9005= two  blanks \n"
                               L"\r\n\n"
                               L"9006=first\r"
                               L"9006=second\n"
                               L"9007=\x00F6\xD55C\x4E2D\r\n";
    // The first '=' after a non-empty key separates key and text, and later ones are dropped:
    // 9003=a=b gives "ab". A leading '=' is skipped, so =a=b gives key a with text b. A '#'
    // anywhere discards the line, so 9004 comes back as its own number. Blanks around the text are
    // kept.
    const std::vector<Expect> expected = {
        {L"9001", L"Open"},    {L"9002", L""},          {L"text", L"text"},
        {L"9003", L"ab"},      {L"a", L"b"},            {L"9004", L"9004"},
        {L"9005", L" two  blanks "}, {L"9006", L"second"}, {L"9007", L"\x00F6\xD55C\x4E2D"},
    };
    for (bool bigEndian : {false, true}) {
        language.Write(L"english.lang", Utf16(lines, bigEndian));
        std::string context = bigEndian ? "big-endian" : "little-endian";
        // The result names the form: 1 for little-endian UTF-16 and 2 for big-endian. The tests
        // below expect 3 for a UTF-8 mark and 0 for a file without a mark.
        CHECK(CQuarvText::IsUnicode(language.Path(L"english.lang").c_str()) == (bigEndian ? 2 : 1));
        REQUIRE(CQuarvText::Load(L"English (US)") == 1);
        CheckTexts(expected, context);
    }
}

TEST_CASE("The last line of a language file counts without a line end") {
    LanguageFolder language;
    struct Row {
        const char* form;
        std::string bytes;
    };
    // No row ends with a line break, so the last entry must be stored when the data runs out. A
    // bare ANSI key still makes an entry with empty text: 9002 reads as "", whereas a missing
    // entry would read as "9002".
    const std::vector<Row> rows = {
        {"UTF-16", Utf16(L"9001=One\r\n9002=Two", false)},
        {"UTF-16 big-endian", Utf16(L"9001=One\n9002=Two", true)},
        {"UTF-8", Utf8WithMark(L"9001=One\r\n9002=Two")},
        {"ANSI", "9001 One\r\n9002 Two"},
        {"ANSI key only", "9001 One\r\n9002"},
    };
    for (const auto& row : rows) {
        language.Write(L"default.lang", row.bytes);
        // The loader has no file for this name, so it takes default.lang.
        REQUIRE(CQuarvText::Load(L"Klingon") == 1);
        CheckTexts({{L"9001", L"One"}, {L"9002", std::string(row.form) == "ANSI key only" ? L"" : L"Two"}}, row.form);
    }
    // A comment on the last line still stores nothing.
    language.Write(L"default.lang", Utf16(L"9001=One\r\n9002=Two # not stored", false));
    REQUIRE(CQuarvText::Load(L"Klingon") == 1);
    // Getting the number back shows that the whole line was dropped; cutting only at the '#' would
    // have left "Two " as the text.
    CHECK(qvtest::Narrow(GetLangText(9002)) == "9002");
}

TEST_CASE("Language file in the ANSI form takes four bytes of key and one separator") {
    LanguageFolder language;
    const std::string accented = "caf\xE9";
    language.Write(L"default.lang", "9001 Open\r\n"
                                    "9002=Open\r\n"
                                    "12345 text\r\n"
                                    "#9003 comment\r\n"
                                    "900\r\n"
                                    "9005\r\n"
                                    "9006 " + accented + "\n"
                                    "9007 a=b#c\r\n");
    CHECK(CQuarvText::IsUnicode(language.Path(L"default.lang").c_str()) == 0);
    REQUIRE(CQuarvText::Load(L"Klingon") == 1);
    wchar_t wide[8] = {0};
    // The expected text is converted with the system's ANSI code page, because what the byte E9
    // means depends on the machine. The -1 also copies the terminator.
    MultiByteToWideChar(CP_ACP, 0, accented.c_str(), -1, wide, 8);
    CheckTexts({{L"9001", L"Open"},
                {L"9002", L"Open"},
                {L"1234", L" text"},
                {L"#900", L"#900"},
                {L"9003", L"9003"},
                {L"9005", L""},
                {L"9006", wide},
                {L"9007", L"a=b#c"}},
               "ANSI");
}

TEST_CASE("A language file with a UTF-8 byte-order mark is read as UTF-8") {
    LanguageFolder language;
    // The literal is split after \x00D6 because the letters "ff" are hex digits and would
    // otherwise be read as part of the escape. The 9004 text is one character of four UTF-8 bytes
    // that must come back as two UTF-16 units. The '#' rule is that of the UTF-16 form.
    language.Write(L"korean.lang", Utf8WithMark(L"9001=\x00D6" L"ffnen\r\n9002=\xC5F4\xAE30\r\n9003=a=b # x\r\n"
                                                L"9004=\xD83D\xDE00\r\n"));
    CHECK(CQuarvText::IsUnicode(language.Path(L"korean.lang").c_str()) == 3);
    REQUIRE(CQuarvText::Load(L"Korean") == 1);
    CheckTexts({{L"9001", L"\x00D6" L"ffnen"}, {L"9002", L"\xC5F4\xAE30"}, {L"9003", L"9003"},
                {L"9004", L"\xD83D\xDE00"}},
               "UTF-8");
}

TEST_CASE("Language names choose their files and fall back to default.lang") {
    LanguageFolder language;
    language.Write(L"english.lang", Utf16(L"9001=English\r\n", false));
    language.Write(L"korean.lang", Utf16(L"9001=Korean\r\n", false));
    language.Write(L"chinese.lang", "9001 Chinese\r\n");
    language.Write(L"default.lang", Utf16(L"9001=Default\r\n9002=only here\r\n", false));
    struct Row {
        const wchar_t* name;
        const wchar_t* text;
    };
    // Names must match in case too: "english (us)" gets default.lang. "(default)" means the Korean
    // file, while an empty or null name means default.lang.
    const std::vector<Row> rows = {
        {L"English (US)", L"English"}, {L"Korean", L"Korean"},    {L"(default)", L"Korean"},
        {L"Chinese", L"Chinese"},      {L"english (us)", L"Default"}, {L"Klingon", L"Default"},
        {L"", L"Default"},             {nullptr, L"Default"},
    };
    for (const auto& row : rows) {
        std::string name = row.name ? qvtest::Narrow(row.name) : "(none)";
        INFO("language " << name);
        CHECK(CQuarvText::Load(row.name) == 1);
        CHECK(qvtest::Narrow(GetLangText(9001)) == qvtest::Narrow(row.text));
        // Each load replaces the whole table.
        CHECK(qvtest::Narrow(GetLangText(9002)) == (std::wstring(row.text) == L"Default" ? "only here" : "9002"));
    }
    // Without an argument the Korean file is chosen, unlike with an explicit null. The table holds
    // the default texts at this point, so "Korean" can only come from this load.
    CHECK(CQuarvText::Load() == 1);
    CHECK(qvtest::Narrow(GetLangText(9001)) == "Korean");

    // A language whose file is missing gets the default file.
    DeleteFileW(language.Path(L"chinese.lang").c_str());
    CHECK(CQuarvText::Load(L"Chinese") == 1);
    CHECK(qvtest::Narrow(GetLangText(9001)) == "Default");
}

TEST_CASE("A language file that cannot be read is a failure and leaves every text at its number") {
    LanguageFolder language;
    language.Write(L"english.lang", Utf16(L"9001=Open\r\n", false));
    // A successful load first, so that the checks below can tell an emptied table from one that
    // still holds the old text. The setup runs again for each SUBCASE.
    REQUIRE(CQuarvText::Load(L"English (US)") == 1);
    REQUIRE(qvtest::Narrow(GetLangText(9001)) == "Open");

    SUBCASE("neither the language's file nor default.lang exists") {
        CHECK(CQuarvText::Load(L"Korean") == 0);
    }
    SUBCASE("the file is held open by another program") {
        for (const char* form : {"UTF-16", "ANSI"}) {
            INFO(form);
            language.Write(L"english.lang", std::string(form) == "ANSI" ? std::string("9001 Open\r\n")
                                                                         : Utf16(L"9001=Open\r\n", false));
            // Share mode 0 makes any other open of the file fail until the handle is closed. It
            // must be closed before the next round, or Write could not replace the file.
            HANDLE held = CreateFileW(language.Path(L"english.lang").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr);
            REQUIRE(held != INVALID_HANDLE_VALUE);
            CHECK(CQuarvText::Load(L"English (US)") == 0);
            CloseHandle(held);
            CHECK(qvtest::Narrow(GetLangText(9001)) == "9001");
        }
    }
    CHECK(qvtest::Narrow(GetLangText(9001)) == "9001");
}

TEST_CASE("Texts are looked up by their number written in four digits") {
    LanguageFolder language;
    // The UTF-16 form is needed for the five-digit key; the ANSI form would cut it to 1234.
    language.Write(L"default.lang", Utf16(L"0012=twelve\r\n12345=five digits\r\n9883=Regular\r\n", false));
    REQUIRE(CQuarvText::Load(L"Klingon") == 1);
    // Numbers are padded to at least four digits, so 12 finds "0012" and 12345 stays whole. A text
    // key is used as it stands, so L"12" finds nothing and comes back unchanged. A grade is looked
    // up at 9880 plus its value: grade 3 gives 9883.
    CHECK(qvtest::Narrow(GetLangText(12)) == "twelve");
    CHECK(qvtest::Narrow(GetLangText(77)) == "0077");
    CHECK(qvtest::Narrow(GetLangText(12345)) == "five digits");
    CHECK(qvtest::Narrow(GetLangText(L"12")) == "12");
    CHECK(qvtest::Narrow(GetGradeText(3)) == "Regular");
    CHECK(qvtest::Narrow(GetGradeText(4)) == "9884");
}

TEST_CASE("The shipped language files hold every text number the shared library uses") {
    qvtest::ScratchRegistry registry;
    qvtest::ScratchAppData appData;
    wchar_t module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    // Cuts the program's file name and the backslash before it, leaving the folder that must
    // contain "language".
    folder.resize(folder.rfind(L'\\'));
    SetProgramFolder(folder);

    // Rights (in the order they are listed) and the user grades 0-6 and 9.
    const int numbers[] = {9000, 9118, 9119, 9120, 9121, 9122, 9880, 9881, 9882, 9883, 9884, 9885, 9886, 9889};
    struct Row {
        const wchar_t* language;
        const wchar_t* file;
        wchar_t first, last; // the script the texts are written in, for all but the product name
    };
    const Row rows[] = {
        {L"English (US)", L"english.lang", L'A', L'z'},
        {L"Korean", L"korean.lang", 0xAC00, 0xD7A3},
        {L"Chinese", L"chinese.lang", 0x4E00, 0x9FFF},
        {L"any other", L"default.lang", L'A', L'z'},
    };
    for (const auto& row : rows) {
        std::wstring path = folder + L"\\language\\" + row.file;
        INFO(qvtest::Narrow(path.c_str()));
        CHECK(CQuarvText::IsUnicode(path.c_str()) == 3);  // saved as UTF-8 with its mark
        REQUIRE(CQuarvText::Load(row.language) == 1);
        for (int number : numbers) {
            CString text = GetLangText(number);
            INFO("text " << number << " = " << qvtest::Narrow(text));
            CHECK_FALSE(text.IsEmpty());
            wchar_t digits[8];
            swprintf(digits, 8, L"%04d", number);
            // A missing text would come back as its four digits, so this check catches a number
            // the file lacks.
            CHECK(text != digits);
            if (number == 9000) continue;
            bool inScript = false;
            // One character in the range is enough, so texts that mix in digits, blanks or Latin
            // letters still pass.
            for (int i = 0; i < text.GetLength(); ++i)
                if (text[i] >= row.first && text[i] <= row.last) inScript = true;
            CHECK(inScript);
        }
    }
}
