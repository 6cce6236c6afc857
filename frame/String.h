/*
 * Provides a string value class over std::basic_string, with int lengths and positions and with -1
 * for "not found". Formatting, resource loading and case handling leave the template for the
 * functions in namespace frame, which have a wide and a narrow overload where both are needed.
 * Callers that need raw memory take a buffer, write into it and then release it, which sets the
 * length anew; ReadText wraps that sequence for system calls that copy text. Integers other than
 * the character type are rejected at compile time.
 */
#pragma once
// CString (wide) and CStringA (narrow): value strings with the members the client uses.
#include "frame/FrameApi.h"
#include <string>
#include <cwchar>
#include <cstring>
#include <type_traits>
#include <utility>

namespace frame {
// printf-style formatting with the Windows C runtime rules (%s is wide in wide text, %I64d).
FRAME_API std::wstring FormatArgs(const wchar_t* fmt, va_list args);
FRAME_API std::string FormatArgs(const char* fmt, va_list args);
// Leaves out unchanged when it returns false.
FRAME_API bool LoadResourceString(UINT id, std::wstring& out);
// The case functions work in place on exactly n characters and need no terminator.
FRAME_API void UpperCase(wchar_t* p, size_t n);
FRAME_API void LowerCase(wchar_t* p, size_t n);
FRAME_API void UpperCase(char* p, size_t n);
FRAME_API void LowerCase(char* p, size_t n);
FRAME_API int CompareNoCase(const wchar_t* a, const wchar_t* b);
FRAME_API int CompareNoCase(const char* a, const char* b);
inline size_t Length(const wchar_t* p) { return p ? wcslen(p) : 0; }
inline size_t Length(const char* p) { return p ? strlen(p) : 0; }
}

namespace frame {
// Exists just for integer types other than the character type T. For wide strings, int, char and
// bool match and reach the deleted overloads, while wchar_t does not and keeps its normal meaning.
template <typename T, typename I>
using OtherInteger = std::enable_if_t<std::is_integral<I>::value && !std::is_same<I, T>::value, int>;
}

// Members that return a reference change the string in place; Mid, Left, Right, the Span calls and
// Tokenize are const and return a new string. A null text pointer counts as empty text in
// construction, assignment, appending and comparison.
template <typename T>
class CStringT {
    template <typename I>
    using OtherInteger = frame::OtherInteger<T, I>;

public:
    typedef T XCHAR;
    typedef const T* PCXSTR;
    typedef T* PXSTR;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    CStringT(PCXSTR p) { if (p) m_s.assign(p); }
    // Copies exactly n characters, nulls included, so p needs no terminator but must have n
    // readable characters. A null p or an n of 0 or less gives an empty string.
    CStringT(PCXSTR p, int n) { if (p && n > 0) m_s.assign(p, static_cast<size_t>(n)); }
    explicit CStringT(T ch, int repeat = 1) { if (repeat > 0) m_s.assign(static_cast<size_t>(repeat), ch); }
    explicit CStringT(const std::basic_string<T>& s) : m_s(s) {}
    ~CStringT() = default;

    // A number is never taken for a character: `text + count` must not append a control character,
    // and a number is written into text only through Format.
    template <typename I, OtherInteger<I> = 0> CStringT(I) = delete;
    // Keeps a number from passing as the character of the repeat constructor: (65, 3) does not
    // compile, (L'A', 3) does.
    template <typename I, OtherInteger<I> = 0> CStringT(I, int) = delete;
    template <typename I, OtherInteger<I> = 0> CStringT& operator=(I) = delete;
    template <typename I, OtherInteger<I> = 0> CStringT& operator+=(I) = delete;

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR p) { if (p) m_s.assign(p); else m_s.clear(); return *this; }
    CStringT& operator=(T ch) { m_s.assign(1, ch); return *this; }

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    PCXSTR GetString() const { return m_s.c_str(); }
    // The pointer belongs to this string and holds until the string is changed or destroyed.
    operator PCXSTR() const { return m_s.c_str(); }
    const std::basic_string<T>& str() const { return m_s; }

    // The index is not checked here, unlike in SetAt, which ignores a bad one: i must lie between
    // 0 and GetLength(), where the last value reads the terminator.
    T GetAt(int i) const { return m_s[static_cast<size_t>(i)]; }
    void SetAt(int i, T ch) { if (i >= 0 && i < GetLength()) m_s[static_cast<size_t>(i)] = ch; }
    T operator[](int i) const { return GetAt(i); }

    CStringT& operator+=(const CStringT& s) { m_s += s.m_s; return *this; }
    CStringT& operator+=(PCXSTR p) { if (p) m_s += p; return *this; }
    CStringT& operator+=(T ch) { m_s += ch; return *this; }
    void Append(PCXSTR p) { if (p) m_s += p; }
    void Append(PCXSTR p, int n) { if (p && n > 0) m_s.append(p, static_cast<size_t>(n)); }
    void AppendChar(T ch) { m_s += ch; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, PCXSTR b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(PCXSTR a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, T b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(T a, const CStringT& b) { CStringT r(a); r += b; return r; }

    // Just the sign of the result has a meaning, and null compares equal to an empty string.
    int Compare(PCXSTR p) const { return m_s.compare(p ? p : Empty_()); }
    int CompareNoCase(PCXSTR p) const { return frame::CompareNoCase(m_s.c_str(), p ? p : Empty_()); }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_s < b.m_s; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.m_s > b.m_s; }

    CStringT Mid(int first) const { return Mid(first, GetLength() - first); }
    // Out-of-range values are clipped, not refused: on "hello", Mid(2, 10) gives "llo", Mid(-1, 2)
    // gives "he" and Mid(5, 1) gives an empty string. The test against the length must come before
    // substr, which throws for a start past the end.
    CStringT Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (count < 0) count = 0;
        if (first >= GetLength()) return CStringT();
        return CStringT(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    }
    CStringT Left(int count) const { return Mid(0, count); }
    CStringT Right(int count) const {
        if (count < 0) count = 0;
        if (count >= GetLength()) return *this;
        return CStringT(m_s.substr(m_s.size() - static_cast<size_t>(count)));
    }
    // Returns the leading run of characters from set, which may be empty: "12ab" with "0123456789"
    // gives "12". SpanExcluding is the reverse and stops at the first character of set.
    CStringT SpanIncluding(PCXSTR set) const { return Left(static_cast<int>(Span(set, true))); }
    CStringT SpanExcluding(PCXSTR set) const { return Left(static_cast<int>(Span(set, false))); }

    CStringT& MakeUpper() { if (!m_s.empty()) frame::UpperCase(&m_s[0], m_s.size()); return *this; }
    CStringT& MakeLower() { if (!m_s.empty()) frame::LowerCase(&m_s[0], m_s.size()); return *this; }
    CStringT& MakeReverse() { m_s.assign(m_s.rbegin(), m_s.rend()); return *this; }

    CStringT& TrimLeft() { size_t i = 0; while (i < m_s.size() && IsSpace(m_s[i])) ++i; m_s.erase(0, i); return *this; }
    CStringT& TrimRight() { size_t n = m_s.size(); while (n > 0 && IsSpace(m_s[n - 1])) --n; m_s.resize(n); return *this; }
    // Trimming the right end first leaves fewer characters to move when the front is erased.
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& TrimLeft(T ch) { size_t i = 0; while (i < m_s.size() && m_s[i] == ch) ++i; m_s.erase(0, i); return *this; }
    CStringT& TrimRight(T ch) { size_t n = m_s.size(); while (n > 0 && m_s[n - 1] == ch) --n; m_s.resize(n); return *this; }
    CStringT& Trim(T ch) { return TrimRight(ch).TrimLeft(ch); }
    // Finding no character outside the set means that the whole string is to go, so npos is turned
    // into the full length here and into 0 in TrimRight.
    CStringT& TrimLeft(PCXSTR set) { size_t i = m_s.find_first_not_of(set ? set : Empty_()); m_s.erase(0, i == std::basic_string<T>::npos ? m_s.size() : i); return *this; }
    CStringT& TrimRight(PCXSTR set) { size_t i = m_s.find_last_not_of(set ? set : Empty_()); m_s.resize(i == std::basic_string<T>::npos ? 0 : i + 1); return *this; }
    CStringT& Trim(PCXSTR set) { return TrimRight(set).TrimLeft(set); }

    // A negative start finds nothing, where a plain cast would have turned it into a huge
    // position.
    int Find(T ch, int start = 0) const { return Pos(start < 0 ? std::basic_string<T>::npos : m_s.find(ch, static_cast<size_t>(start))); }
    int Find(PCXSTR sub, int start = 0) const {
        if (!sub || start < 0 || start > GetLength()) return -1;
        return Pos(m_s.find(sub, static_cast<size_t>(start)));
    }
    int ReverseFind(T ch) const { return Pos(m_s.rfind(ch)); }
    int FindOneOf(PCXSTR set) const { return set ? Pos(m_s.find_first_of(set)) : -1; }

    int Replace(T from, T to) {
        int n = 0;
        for (auto& c : m_s) if (c == from) { c = to; ++n; }
        return n;
    }
    int Replace(PCXSTR from, PCXSTR to) {
        size_t flen = frame::Length(from);
        if (flen == 0) return 0;
        std::basic_string<T> repl(to ? to : Empty_());
        int n = 0;
        // The search resumes behind the inserted text, so a replacement that contains the searched
        // text is not replaced again and the loop ends. Replacing "a" with "ab" in "aa" gives
        // "aba", then "abab", and returns 2.
        for (size_t pos = m_s.find(from); pos != std::basic_string<T>::npos; pos = m_s.find(from, pos + repl.size())) {
            m_s.replace(pos, flen, repl);
            ++n;
        }
        return n;
    }
    int Remove(T ch) {
        size_t before = m_s.size();
        std::basic_string<T> r;
        for (T c : m_s) if (c != ch) r += c;
        m_s.swap(r);
        return static_cast<int>(before - m_s.size());
    }
    // The position is clipped to the string, so a large i appends and a negative one inserts at
    // the front. Both Insert overloads return the new length.
    int Insert(int i, T ch) { if (i < 0) i = 0; if (i > GetLength()) i = GetLength(); m_s.insert(static_cast<size_t>(i), 1, ch); return GetLength(); }
    int Insert(int i, PCXSTR p) { if (i < 0) i = 0; if (i > GetLength()) i = GetLength(); if (p) m_s.insert(static_cast<size_t>(i), p); return GetLength(); }
    // A position outside the string or a count below 1 deletes nothing; a count that runs past the
    // end deletes up to the end.
    int Delete(int i, int count = 1) {
        if (i >= 0 && count > 0 && i < GetLength()) m_s.erase(static_cast<size_t>(i), static_cast<size_t>(count));
        return GetLength();
    }

    // Start with pos at 0 and call until pos is -1; the result is then empty and no token. Runs of
    // delimiters are skipped, so no empty tokens appear: "a,,b" with "," gives "a" and sets pos to
    // 2, then "b" with pos 5, and the third call sets -1. Test pos after the call and before using
    // the token, as the last token still comes with a pos of 0 or more.
    CStringT Tokenize(PCXSTR delims, int& pos) const {
        if (pos < 0 || pos >= GetLength()) { pos = -1; return CStringT(); }
        std::basic_string<T> d(delims ? delims : Empty_());
        size_t start = m_s.find_first_not_of(d, static_cast<size_t>(pos));
        if (start == std::basic_string<T>::npos) { pos = -1; return CStringT(); }
        size_t end = m_s.find_first_of(d, start);
        if (end == std::basic_string<T>::npos) end = m_s.size();
        pos = static_cast<int>(end + 1);
        return CStringT(m_s.substr(start, end - start));
    }

    // Arguments that are strings themselves are passed as their text.
    template <typename... A>
    void Format(PCXSTR fmt, const A&... args) { FormatRaw(fmt, Arg(args)...); }
    // Formats into a temporary first, so this string may itself be one of the arguments.
    template <typename... A>
    void AppendFormat(PCXSTR fmt, const A&... args) { CStringT t; t.FormatRaw(fmt, Arg(args)...); m_s += t.m_s; }
    // Takes the format from a string resource, held in f while it is in use. If the resource is
    // not found, f is empty and so is the result.
    template <typename... A>
    void Format(UINT id, const A&... args) { CStringT f; f.LoadString(id); FormatRaw(f.GetString(), Arg(args)...); }
    // FormatArgs builds a complete new string before m_s is replaced, so a string can be formatted
    // from its own text. A failed format leaves it empty.
    void FormatV(PCXSTR fmt, va_list args) { m_s = frame::FormatArgs(fmt ? fmt : Empty_(), args); }

    BOOL LoadString(UINT id);

    // Makes room for at least minLength characters and never shortens the string, so the old text
    // stays in front. The pointer ends with the next change of the string; call ReleaseBuffer
    // after writing, or the length still counts the unused places.
    PXSTR GetBuffer(int minLength) {
        if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
        return &m_s[0];
    }
    PXSTR GetBuffer() { return GetBuffer(0); }
    PXSTR GetBufferSetLength(int length) { m_s.resize(static_cast<size_t>(length < 0 ? 0 : length)); return &m_s[0]; }
    // Without an argument the text ends at its first null: after GetBuffer(260) and a write of
    // "abc" the length becomes 3. Pass the length when the text may contain nulls. A length beyond
    // the buffer is cut to the buffer's size, so this call never grows the string.
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) newLength = static_cast<int>(frame::Length(m_s.c_str()));
        if (newLength > GetLength()) newLength = GetLength();
        m_s.resize(static_cast<size_t>(newLength));
    }
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    void Preallocate(int n) { if (n > 0) m_s.reserve(static_cast<size_t>(n)); }

private:
    std::basic_string<T> m_s;

    static PCXSTR Empty_() { static const T z[1] = {0}; return z; }
    static bool IsSpace(T c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
    static int Pos(size_t p) { return p == std::basic_string<T>::npos ? -1 : static_cast<int>(p); }
    // Counts the leading characters that are in set, or with including false those that are not.
    // If nothing stops the run, it covers the whole string. For a null set the answers are 0 and
    // the whole length.
    size_t Span(PCXSTR set, bool including) const {
        if (!set) return including ? 0 : m_s.size();
        size_t p = including ? m_s.find_first_not_of(set) : m_s.find_first_of(set);
        return p == std::basic_string<T>::npos ? m_s.size() : p;
    }
    template <typename U> static const U& Arg(const U& v) { return v; }
    // A variadic call cannot portably take a class object, so a string goes in as its character
    // pointer, and other arguments pass through the template above unchanged. The pointer stays
    // valid because the argument outlives the FormatRaw call.
    static PCXSTR Arg(const CStringT& s) { return s.GetString(); }
    void FormatRaw(PCXSTR fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        FormatV(fmt, ap);
        va_end(ap);
    }
};

// Defined for wide strings, since LoadResourceString delivers wide text. On failure the old text
// is cleared, not kept.
template <>
inline BOOL CStringT<wchar_t>::LoadString(UINT id) {
    std::wstring s;
    if (!frame::LoadResourceString(id, s)) { m_s.clear(); return FALSE; }
    m_s.swap(s);
    return TRUE;
}

// The deleted members do not cover a sum: without these two, `text + 5` could turn 5 into a
// character through the friend operators. An exact match on the integer type makes the deleted
// overload win.
template <typename T, typename I, frame::OtherInteger<T, I> = 0>
CStringT<T> operator+(const CStringT<T>&, I) = delete;
template <typename T, typename I, frame::OtherInteger<T, I> = 0>
CStringT<T> operator+(I, const CStringT<T>&) = delete;

typedef CStringT<wchar_t> CString;
typedef CStringT<char> CStringA;
typedef CStringT<wchar_t> CStringW;

namespace frame {
// Fills text through a call of the system that copies at most `capacity` characters, terminator
// included, and answers how many it copied (GetWindowText, LB_GETTEXT, CB_GETLBTEXT, ...). Empty
// for a length of 0 or less (an error such as LB_ERR among them).
template <class Copy>
void ReadText(CString& text, int length, Copy&& copy) {
    // For a length of 5 the buffer has 6 places, the call answers 5 and ReleaseBuffer(5) drops the
    // terminator's place. A negative answer must become 0 first, because ReleaseBuffer takes a
    // negative number as a request to search for the terminator. The text is emptied before the
    // length test, so an error leaves no old text behind.
    text.Empty();
    if (length <= 0) return;
    int copied = copy(text.GetBufferSetLength(length + 1), length + 1);
    text.ReleaseBuffer(copied > 0 ? copied : 0);
}
}
