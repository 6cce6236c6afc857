/*
 * Feeds CTextConvert a text in one form and compares what it hands back in the wide, ANSI and
 * UTF-8 forms, together with the lengths it reports. Objects are often given a second text through
 * Set or SetWide, so a form left over from the first would show up. Checks on bytes above 0x7F
 * depend on the machine's ANSI code page and are skipped unless it is 1252. The last two cases use
 * the static language table, first by lookup and then through a combo box filled from it.
 */
#include "tests/support/TestSupport.h"
#include "common/TextConvert.h"
#include <string>

namespace {

// The expected bytes below are those of code page 1252, the ANSI code page of the test prefix.
bool AnsiIs1252() {
    if (GetACP() == 1252) return true;
    MESSAGE("the system's ANSI code page is " << GetACP() << ", not 1252: byte checks skipped");
    return false;
}

}  // namespace

// The lengths follow different rules. The ANSI length includes the terminator when the ANSI form
// had to be converted, so L"abc" gives 4, but not when ANSI was the input, where "abc" gives 3.
// The result length leaves the terminator out in both cases, and the wide length is in bytes: 3
// characters of 2 bytes make 6.
TEST_CASE("CTextConvert lengths from each form") {
    struct Row {
        const char* name;
        int form;  // 0: wide text
        const char* narrow;
        const wchar_t* wide;
        int ansiLength, resultLength, utf8Length, wideLength;
    };
    const Row rows[] = {
        {"wide abc", 0, nullptr, L"abc", 4, 3, 3, 6},
        {"ansi abc", TEXT_FORM_ANSI, "abc", nullptr, 3, 3, 3, 6},
        {"ansi abc (2)", TEXT_FORM_ANSI2, "abc", nullptr, 3, 3, 3, 6},
        {"utf8 abc", TEXT_FORM_UTF8, "abc", nullptr, 4, 3, 3, 6},
        {"wide as bytes", TEXT_FORM_WIDE, reinterpret_cast<const char*>(L"abc"), nullptr, 4, 3, 3, 6},
        {"empty wide", 0, nullptr, L"", 1, 0, 0, 0},
        {"empty ansi", TEXT_FORM_ANSI, "", nullptr, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CTextConvert text;
        // Form 0 is this table's own marker for SetWide; the other values go to Set unchanged. The
        // "wide as bytes" row reaches Set as a char pointer, and only its form tells that the
        // bytes are wide characters.
        if (row.form == 0) text.SetWide(row.wide);
        else text.Set(row.narrow, row.form);
        CHECK(text.GetAnsiLength() == row.ansiLength);
        CHECK(text.GetResultLength() == row.resultLength);
        CHECK(text.GetUtf8Length() == row.utf8Length);
        CHECK(text.GetWideLength() == row.wideLength);
        // Emptiness goes with the result length and not with the ANSI length, which is 1 for an
        // empty wide text.
        CHECK(text.IsEmpty() == (row.resultLength == 0));
        // An empty text still has a real, terminated buffer. The check stops the case here because
        // building a std::wstring from a null pointer is undefined.
        REQUIRE(text.GetWide());
        CHECK(std::wstring(text.GetWide()) == (row.resultLength ? L"abc" : L""));
        CHECK(std::string(text.GetAnsi()) == (row.resultLength ? "abc" : ""));
        CHECK(std::string(text.GetUtf8()) == (row.resultLength ? "abc" : ""));
    }

    CTextConvert byDefault;
    CHECK(byDefault.IsEmpty());
    // A default object answers like one set to L"": the single counted character is the
    // terminator.
    CHECK(byDefault.GetAnsiLength() == 1);
    CHECK(std::wstring(byDefault.GetWide()).empty());
}

TEST_CASE("CTextConvert of an absent text makes no forms") {
    CTextConvert text(L"abc");
    // The object held "abc" before, so null pointers below also show that the old forms were
    // dropped. An absent text differs from an empty one: its ANSI length is 0 and not 1.
    text.SetWide(nullptr);
    CHECK(text.GetWide() == nullptr);
    CHECK(text.GetAnsi() == nullptr);
    CHECK(text.GetUtf8() == nullptr);
    CHECK(text.GetWideLength() == 0);
    CHECK(text.GetAnsiLength() == 0);
    CHECK(text.IsEmpty());
    // The fixed copy is the exception: it stays readable without a text and begins with a
    // terminator.
    CHECK(text.GetWideFixed()[0] == 0);
    for (int form : {TEXT_FORM_ANSI, TEXT_FORM_UTF8}) {
        text.Set(nullptr, form);
        CHECK(text.GetWide() == nullptr);
        // Even the form the text was set in comes back as null, with no empty string in its place.
        CHECK(text.GetForm(form) == nullptr);
    }
}

TEST_CASE("CTextConvert between code page 1252 and UTF-8") {
    if (!AnsiIs1252()) return;
    // e acute is in 1252; the Hangul syllable is not and becomes the default character there.
    CTextConvert fromWide(L"caf\u00E9 \uD55C");
    CHECK(std::string(fromWide.GetAnsi()) == "caf\xE9 ?");
    CHECK(fromWide.GetResultLength() == 6);
    CHECK(std::string(fromWide.GetUtf8()) == "caf\xC3\xA9 \xED\x95\x9C");
    // "caf" takes 3 bytes, the accented letter 2, the space 1 and the Hangul syllable 3, which
    // makes 9.
    CHECK(fromWide.GetUtf8Length() == 9);

    CTextConvert fromAnsi("caf\xE9");
    CHECK(std::wstring(fromAnsi.GetWide()) == L"caf\u00E9");
    CHECK(std::string(fromAnsi.GetUtf8()) == "caf\xC3\xA9");
    CHECK(fromAnsi.GetAnsiLength() == 4);
    CHECK(fromAnsi.GetResultLength() == 4);

    CTextConvert fromUtf8("caf\xC3\xA9 \xED\x95\x9C", TEXT_FORM_UTF8);
    CHECK(std::wstring(fromUtf8.GetWide()) == L"caf\u00E9 \uD55C");
    CHECK(std::string(fromUtf8.GetAnsi()) == "caf\xE9 ?");
    // Six characters and the terminator, since the ANSI form was converted from UTF-8 here;
    // fromAnsi above reports 4 without one.
    CHECK(fromUtf8.GetAnsiLength() == 7);
    CHECK(fromUtf8.GetResultLength() == 6);
    CHECK(fromUtf8.GetWideLength() == 12);
    CHECK(fromUtf8.GetFormLength(TEXT_FORM_UTF8) == 9);
    // Compares pointers, not texts: the wide form must be the same buffer that GetWide returns.
    CHECK(fromUtf8.GetForm(TEXT_FORM_WIDE) == fromUtf8.GetWide());
}

TEST_CASE("CTextConvert fixed wide copy stays within its area") {
    std::wstring shortText(L"short");
    CTextConvert text(shortText.c_str());
    CHECK(std::wstring(text.GetWideFixed()) == shortText);

    std::wstring longText(5000, L'x');
    // Marks both sides of the limit. Index 4096 is the last character that fits, so the copy has
    // 4097 characters and ends in y; a z would mean one too many.
    longText[4096] = L'y';
    longText[4097] = L'z';
    text.SetWide(longText.c_str());
    std::wstring fixed(text.GetWideFixed());
    CHECK(fixed.size() == 4097);
    CHECK(fixed.back() == L'y');

    text.SetWide(L"ab");  // the area is cleared before each copy
    const wchar_t* again = text.GetWideFixed();
    CHECK(std::wstring(again) == L"ab");
    // Index 2 holds the terminator of "ab", so index 3 would still be an x from the long text if
    // only the new characters had been written.
    CHECK(again[3] == 0);
}

TEST_CASE("CTextConvert code pages of the language table") {
    const int system = static_cast<int>(GetACP());
    struct Row {
        const wchar_t* name;
        BOOL useSystem;
        int expected;
    };
    // With useSystem set, the English row's own 3 and the default row's 0 give way to the system
    // code page, while Korean keeps 949. Names must match exactly: "korean" and "Klingon" both
    // yield 0 when useSystem is off.
    const Row rows[] = {
        {L"English (US)", TRUE, system}, {L"English (US)", FALSE, 3}, {L"Korean", TRUE, 949},
        {L"Korean", FALSE, 949},         {L"Chinese", FALSE, 950},    {L"(default)", FALSE, 0},
        {L"(default)", TRUE, system},    {nullptr, FALSE, 0},         {L"", TRUE, system},
        {L"korean", FALSE, 0},           {L"Klingon", FALSE, 0},
    };
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.name ? row.name : L"(none)") << " system=" << row.useSystem);
        CHECK(CTextConvert::GetCodePage(row.name, row.useSystem) == row.expected);
    }
    CHECK(CTextConvert::GetConversionCodePage() == system);

    const LANGUAGE_ROW* english = CTextConvert::FindLanguage(L"English (US)");
    REQUIRE(english);
    CHECK(std::wstring(english->szFile) == L"english.lang");
    CHECK(CTextConvert::FindLanguage(L"english (us)") == nullptr);
    CHECK(std::wstring(CTextConvert::GetLanguageName(949)) == L"Korean");
    // A code page without a row yields the default name, whereas FindLanguage answers an unknown
    // name with null.
    CHECK(std::wstring(CTextConvert::GetLanguageName(1234)) == L"(default)");
}

TEST_CASE("FillLanguageCombo selects the row of the language") {
    // The style has no CBS_SORT, so the rows stay in the order they were added, and the fixed
    // indexes below depend on that.
    HWND box = CreateWindowExW(0, L"COMBOBOX", L"", WS_OVERLAPPED | CBS_DROPDOWNLIST, 0, 0, 200, 200, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    REQUIRE_MESSAGE(box, "CreateWindowEx failed: " << GetLastError());
    CComboBox combo;
    REQUIRE(combo.Attach(box));
    CComboBox* wnd = &combo;

    struct Row {
        const wchar_t* language;
        int selected;
    };
    // A null or unknown language falls back to row 0, the row that "(default)" selects.
    const Row rows[] = {{L"Chinese", 1}, {L"Klingon", 0}, {L"(default)", 0}, {L"Korean", 3},
                        {L"English (US)", 2}, {nullptr, 0}};
    for (const Row& row : rows) {
        INFO(qvtest::Narrow(row.language ? row.language : L"(none)"));
        CTextConvert::FillLanguageCombo(wnd, row.language, TRUE);
        // The count stays at 4 through the whole loop because TRUE empties the box before each
        // fill.
        CHECK(SendMessageW(box, CB_GETCOUNT, 0, 0) == 4);
        CHECK(SendMessageW(box, CB_GETCURSEL, 0, 0) == row.selected);
    }

    wchar_t text[64] = {};
    SendMessageW(box, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    CHECK(std::wstring(text) == L"English (US)");
    // The item data is a pointer to the language's LANGUAGE_ROW. It shows the stored code page 3,
    // without the system substitution that GetCodePage can make.
    auto* data = reinterpret_cast<const LANGUAGE_ROW*>(SendMessageW(box, CB_GETITEMDATA, 2, 0));
    REQUIRE(data);
    CHECK(data->nCodePage == 3);
    CHECK(std::wstring(data->szName) == L"English (US)");

    CTextConvert::FillLanguageCombo(wnd, L"Korean", FALSE);  // without reset the rows are added again
    CHECK(SendMessageW(box, CB_GETCOUNT, 0, 0) == 8);

    CTextConvert::FillLanguageCombo(nullptr, L"Korean", TRUE);  // no box: nothing to do
    combo.DestroyWindow();
}
