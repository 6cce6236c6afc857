/*
 * Checks CString, the wide string class, and in a few places its narrow twin CStringA: formatting,
 * searching, slicing, editing in place, tokenizing, direct buffer access and loading from the
 * string table. Most tests run a table whose rows pair a call's text with its result or with the
 * edit to run, and that text is captured so a failure names its row. The compile-time traits near
 * the end prove which operand types the operators accept, so a wrong overload stops the build
 * instead of failing a test.
 */
#include "tests/support/TestSupport.h"
#include "tests/frame/FrameTestRes.h"

TEST_CASE("CString formats with the Windows runtime's rules") {
    CString s;
    // In a wide format %s takes wide text and %I64d a 64-bit number: 1 shifted left by 40 is
    // 1099511627776, which a 32-bit read would lose.
    s.Format(L"%s|%d|%I64d|%x|%08x", L"abc", -5, static_cast<long long>(1) << 40, 255u, 0x1234u);
    CHECK(s == L"abc|-5|1099511627776|ff|00001234");
    CString name(L"name");
    s.Format(L"[%s]", name);
    CHECK(s == L"[name]");
}

TEST_CASE("CString searches from a start position and answers -1 past the end") {
    const CString s(L"one.two.three");
    // The dots stand at 3 and 7, and the words start at 0, 4 and 8. A negative start finds nothing
    // instead of counting as 0, and an empty text is found at the start position itself. FindOneOf
    // answers the first position of any character in the set: w at 5 comes before h at 9.
    const struct { const char* call; int got, expected; } cases[] = {
        {"Find('.')", s.Find(L'.'), 3},
        {"Find('.', 4)", s.Find(L'.', 4), 7},
        {"Find('.', 8)", s.Find(L'.', 8), -1},
        {"Find('.', 50)", s.Find(L'.', 50), -1},
        {"Find('.', -1)", s.Find(L'.', -1), -1},
        {"Find(\"two\")", s.Find(L"two"), 4},
        {"Find(\"t\", 5)", s.Find(L"t", 5), 8},
        {"Find(\"three\", 9)", s.Find(L"three", 9), -1},
        {"Find(\"t\", 50)", s.Find(L"t", 50), -1},
        {"Find(\"\", 2)", s.Find(L"", 2), 2},
        {"ReverseFind('.')", s.ReverseFind(L'.'), 7},
        {"ReverseFind('x')", s.ReverseFind(L'x'), -1},
        {"FindOneOf(\"wh\")", s.FindOneOf(L"wh"), 5},
        {"FindOneOf(\"xyz\")", s.FindOneOf(L"xyz"), -1},
        {"FindOneOf(\"\")", s.FindOneOf(L""), -1},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.call));
        CHECK(c.got == c.expected);
    }
}

TEST_CASE("CString slices clamp negative counts and positions past the end") {
    const CString s(L"abcdef");
    // A negative start moves to 0 without shortening the count, so Mid(-2, 3) gives three
    // characters, abc, and not just one. The results are held as CString objects because each call
    // returns a temporary.
    const struct { const char* call; CString got; const wchar_t* expected; } cases[] = {
        {"Left(2)", s.Left(2), L"ab"},
        {"Left(-1)", s.Left(-1), L""},
        {"Left(10)", s.Left(10), L"abcdef"},
        {"Right(2)", s.Right(2), L"ef"},
        {"Right(-1)", s.Right(-1), L""},
        {"Right(10)", s.Right(10), L"abcdef"},
        {"Mid(2)", s.Mid(2), L"cdef"},
        {"Mid(-3)", s.Mid(-3), L"abcdef"},
        {"Mid(6)", s.Mid(6), L""},
        {"Mid(9)", s.Mid(9), L""},
        {"Mid(2, 3)", s.Mid(2, 3), L"cde"},
        {"Mid(4, 10)", s.Mid(4, 10), L"ef"},
        {"Mid(-2, 3)", s.Mid(-2, 3), L"abc"},
        {"Mid(1, -1)", s.Mid(1, -1), L""},
        {"Mid(7, 1)", s.Mid(7, 1), L""},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.call));
        CHECK(qvtest::Narrow(c.got) == qvtest::Narrow(c.expected));
    }
}

TEST_CASE("CString changes in place: case, trims, Replace and Remove") {
    // The lambdas capture nothing, so they convert to this plain function pointer. Edits without a
    // count of their own return 0 to match the count column.
    typedef int (*Edit)(CString&);
    // Replace goes on after the text it has put in and never scans it again: aaaa with aa made a
    // gives aa after 2 replacements, not a. The row that turns ab into abab depends on this,
    // because its replacement contains the search text. An empty search text matches nothing, and
    // a null replacement deletes.
    const struct { const char* call; const wchar_t* input; Edit edit; int count; const wchar_t* expected; } cases[] = {
        {"MakeUpper", L"Ärger 1a", [](CString& s) { s.MakeUpper(); return 0; }, 0, L"ÄRGER 1A"},
        {"MakeLower", L"ÄrGER 1A", [](CString& s) { s.MakeLower(); return 0; }, 0, L"ärger 1a"},
        {"Trim()", L"\t  a b \r\n", [](CString& s) { s.Trim(); return 0; }, 0, L"a b"},
        {"TrimLeft()", L"\t  a b \r\n", [](CString& s) { s.TrimLeft(); return 0; }, 0, L"a b \r\n"},
        {"TrimRight()", L"\t  a b \r\n", [](CString& s) { s.TrimRight(); return 0; }, 0, L"\t  a b"},
        {"Trim() of blanks only", L" \t ", [](CString& s) { s.Trim(); return 0; }, 0, L""},
        {"Trim('x')", L"xxaxbxx", [](CString& s) { s.Trim(L'x'); return 0; }, 0, L"axb"},
        {"TrimLeft('x')", L"xxaxbxx", [](CString& s) { s.TrimLeft(L'x'); return 0; }, 0, L"axbxx"},
        {"TrimRight('x')", L"xxaxbxx", [](CString& s) { s.TrimRight(L'x'); return 0; }, 0, L"xxaxb"},
        {"Trim(\"-=\")", L"-=a=-", [](CString& s) { s.Trim(L"-="); return 0; }, 0, L"a"},
        {"TrimLeft(\"=-\")", L"-=a=-", [](CString& s) { s.TrimLeft(L"=-"); return 0; }, 0, L"a=-"},
        {"TrimRight(\"-=\")", L"-=a=-", [](CString& s) { s.TrimRight(L"-="); return 0; }, 0, L"-=a"},
        {"Trim(\"-\") of the set only", L"--", [](CString& s) { s.Trim(L"-"); return 0; }, 0, L""},
        {"Trim(\"\")", L" a ", [](CString& s) { s.Trim(L""); return 0; }, 0, L" a "},
        {"Replace('-', '+')", L"a-b-c", [](CString& s) { return s.Replace(L'-', L'+'); }, 2, L"a+b+c"},
        {"Replace(\".\", \"::\")", L"a.b.c", [](CString& s) { return s.Replace(L".", L"::"); }, 2, L"a::b::c"},
        {"Replace(\"aa\", \"a\")", L"aaaa", [](CString& s) { return s.Replace(L"aa", L"a"); }, 2, L"aa"},
        {"Replace(\"ab\", \"abab\")", L"abab", [](CString& s) { return s.Replace(L"ab", L"abab"); }, 2, L"abababab"},
        {"Replace(\"b\", null)", L"abc", [](CString& s) { return s.Replace(L"b", nullptr); }, 1, L"ac"},
        {"Replace(\"\", \"x\")", L"abc", [](CString& s) { return s.Replace(L"", L"x"); }, 0, L"abc"},
        {"Replace(\"z\", \"y\")", L"abc", [](CString& s) { return s.Replace(L"z", L"y"); }, 0, L"abc"},
        {"Remove('-')", L"-a-b--c", [](CString& s) { return s.Remove(L'-'); }, 4, L"abc"},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.call));
        CString s(c.input);
        CHECK(c.edit(s) == c.count);
        CHECK(qvtest::Narrow(s) == qvtest::Narrow(c.expected));
    }
    CStringA narrow("abc-1");
    // MakeUpper returns the string it changed, so the call can stand inside an expression.
    CHECK(narrow.MakeUpper() == "ABC-1");
}

TEST_CASE("Tokenize skips runs of delimiters and ends with position -1 and an empty token") {
    const struct { const wchar_t* input; const wchar_t* delims; const char* tokens; } cases[] = {
        {L"a,b;;c", L",;", "a|b|c"},
        {L",,lead", L",", "lead"},
        {L"trail,,", L",", "trail"},
        {L"", L",", ""},
        {L",,,", L",", ""},
        {L"one two", L"", "one two"},
    };
    for (const auto& c : cases) {
        CAPTURE(qvtest::Narrow(c.input));
        const CString s(c.input);
        std::string tokens;
        // The position carries the scan from call to call. It is still not -1 when the last token
        // comes back; only the call after that sets -1 and returns an empty token. For a,b;;c that
        // makes three tokens and a fourth call that ends the scan.
        int pos = 0;
        CString token = s.Tokenize(c.delims, pos);
        // The guard stops the loop after 10 tokens if the position never becomes -1; no row has
        // more than 3.
        for (int guard = 0; pos != -1 && guard < 10; ++guard) {
            tokens += (tokens.empty() ? "" : "|") + qvtest::Narrow(token);
            token = s.Tokenize(c.delims, pos);
        }
        CHECK(tokens == c.tokens);
        CHECK(pos == -1);
        CHECK(token.IsEmpty());
    }
}

TEST_CASE("GetBuffer keeps the text and ReleaseBuffer(-1) takes the length from the terminator") {
    CString path;
    // The API writes straight into the string's buffer, so the string doesn't know its new length
    // until ReleaseBuffer measures it.
    DWORD n = GetModuleFileNameW(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH);
    path.ReleaseBuffer();
    CHECK(path.GetLength() == static_cast<int>(n));
    CHECK(path.Right(4).CompareNoCase(L".exe") == 0);

    CString s(L"hello world");
    wchar_t* p = s.GetBuffer(32);
    CHECK(wcscmp(p, L"hello world") == 0);
    // The argument is a separate literal, not p, because formatting a buffer into itself would
    // read text already being overwritten.
    swprintf(p, 32, L"%ls and more", L"hello");
    s.ReleaseBuffer(-1);
    CHECK(s == L"hello and more");
    p = s.GetBuffer();  // no minimum: the buffer of the current text
    // Ends the text after five characters, but the length changes only with the ReleaseBuffer
    // below.
    p[5] = 0;
    s.ReleaseBuffer();
    CHECK(s == L"hello");
    s.GetBuffer(10);
    s.ReleaseBuffer(3);  // an explicit length wins over the terminator
    CHECK(s == L"hel");
    // Asks for less than the three characters held, which must not cut the text.
    s.GetBuffer(2);
    s.ReleaseBuffer(50);  // never past the buffer
    CHECK(s == L"hel");
    // The length is set to 4 at once, and the buffer also has room for the terminator that wcscpy
    // writes.
    wcscpy(s.GetBufferSetLength(4), L"wxyz");
    s.ReleaseBuffer();
    CHECK(s == L"wxyz");
}

TEST_CASE("LoadString reads the program's string table and Format takes its format from there") {
    CString s;
    CHECK(s.LoadString(IDS_TEST_FILES));
    CHECK(qvtest::Narrow(s) == "파일 %d개");
    CString f;
    // This overload takes a string id, loads the format from the table and then fills it in.
    f.Format(IDS_TEST_FILES, 3);
    CHECK(qvtest::Narrow(f) == "파일 3개");
    // A missing string empties the text, whether its block of 16 exists or not.
    const UINT missing[] = {IDS_TEST_MISSING, 9999};
    for (UINT id : missing) {
        CAPTURE(id);
        // Starts with text, so the check shows that a failed load clears it.
        CString stale(L"stale");
        CHECK_FALSE(stale.LoadString(id));
        CHECK(stale.IsEmpty());
    }
}

namespace {
// False unless the specialization below fits. That one exists only when appending a V to a CString
// compiles, so an unsupported type gives false instead of a build error.
template <class V, class = void> struct Appends : std::false_type {};
template <class V> struct Appends<V, std::void_t<decltype(std::declval<CString&>() += std::declval<V>())>> : std::true_type {};
// Asks the same of a constant CString with V on its right.
template <class V, class = void> struct Concatenates : std::false_type {};
template <class V>
struct Concatenates<V, std::void_t<decltype(std::declval<const CString&>() + std::declval<V>())>> : std::true_type {};
// Here V is the left operand, which needs overloads of its own.
template <class V, class = void> struct Prepends : std::false_type {};
template <class V>
struct Prepends<V, std::void_t<decltype(std::declval<V>() + std::declval<const CString&>())>> : std::true_type {};
}

TEST_CASE("A number never becomes a character of a CString") {
    // `text + count` would append a control character: none of these may compile.
    static_assert(!Appends<int>::value, "+= int");
    static_assert(!Appends<unsigned>::value, "+= unsigned");
    static_assert(!Appends<char>::value, "+= narrow char");
    static_assert(!Concatenates<int>::value, "+ int");
    static_assert(!Concatenates<DWORD>::value, "+ DWORD");
    static_assert(!Prepends<long>::value, "long +");
    static_assert(!std::is_assignable<CString&, int>::value, "= int");
    static_assert(!std::is_constructible<CString, int>::value, "CString(int)");
    static_assert(!std::is_constructible<CStringA, wchar_t>::value, "CStringA(wchar_t)");
    // A character is taken only when asked for by name.
    static_assert(!std::is_convertible<wchar_t, CString>::value, "implicit CString from a character");
    // Shows that the traits can be true at all; otherwise the denials above would also hold for a
    // broken trait.
    static_assert(Appends<wchar_t>::value && Concatenates<wchar_t>::value && Prepends<wchar_t>::value, "characters");
    static_assert(Appends<const wchar_t*>::value && Concatenates<CString>::value, "texts");

    CString s(L"n=");
    s += L'5';
    CHECK(s + L'!' == L"n=5!");
    CHECK(L'>' + s == L">n=5");
    CHECK(CString(L'-', 3) == L"---");
    // The text is n=5 here, so the number 12 is added as digits and gives n=512.
    s.AppendFormat(L"%d", 12);
    CHECK(s == L"n=512");
}
