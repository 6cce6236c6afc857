/*
 * Reads typed dates and times through the system parser and offers calendar arithmetic beside it.
 * ParseText normalises the a.m./p.m. marker, parses into a temporary and takes the result over
 * with Assign. The static helpers work from their arguments and, where needed, today's date, and
 * report failure as a date with invalid status. ExpandKeywords uses a shared table of
 * abbreviations; ParseText does not call it.
 */
#include "ui/OleDateTimeEx.h"
#include <oleauto.h>
#include <cwctype>

namespace {

// Each key is one run of capital letters and digits, because ExpandKeywords looks up one such run
// at a time, after putting the text in capitals.
struct KeywordTable {
    CMapStringToString map{10};
    KeywordTable() {
        static const wchar_t* const rows[][2] = {
            {L"T", L"TODAY"}, {L"N", L"NOW"}, {L"Y", L"YESTERDAY"}, {L"TM", L"TOMORROW"},
            {L"NW", L"NEXT WEEK"}, {L"NM", L"NEXT MONTH"},
            {L"N1", L"NEXT SUNDAY"}, {L"N2", L"NEXT MONDAY"}, {L"N3", L"NEXT TUESDAY"}, {L"N4", L"NEXT WEDNESDAY"},
            {L"N5", L"NEXT THURSDAY"}, {L"N6", L"NEXT FRIDAY"}, {L"N7", L"NEXT SATURDAY"},
            {L"LW", L"LAST WEEK"}, {L"LM", L"LAST MONTH"},
            {L"L1", L"LAST SUNDAY"}, {L"L2", L"LAST MONDAY"}, {L"L3", L"LAST TUESDAY"}, {L"L4", L"LAST WEDNESDAY"},
            {L"L5", L"LAST THURSDAY"}, {L"L6", L"LAST FRIDAY"}, {L"L7", L"LAST SATURDAY"},
            {L"DY", L"DAY BEFORE YESTERDAY"}, {L"DT", L"DAY AFTER TOMORROW"},
            {L"X", L"CHRISTMAS"}, {L"XE", L"CHRISTMAS EVE"}, {L"E", L"EASTER"}, {L"GF", L"GOOD FRIDAY"},
            {L"AW", L"ASH WEDNESDAY"}, {L"H", L"HALLOWEEN"}, {L"NY", L"NEW YEARS"}, {L"NYE", L"NEW YEARS EVE"},
            {L"J4", L"JULY 4TH"}, {L"MD", L"MEMORIAL DAY"}, {L"LD", L"LABOR DAY"}, {L"VD", L"VETERANS DAY"},
            {L"CD", L"COLUMBUS DAY"}, {L"TH", L"THANKSGIVING"}, {L"PD", L"PRESIDENTS DAY"},
        };
        for (const auto& row : rows) map.SetAt(row[0], row[1]);
    }
};

// Filled once, on first use, and freed at process exit.
const KeywordTable& Keywords() {
    static const KeywordTable table;
    return table;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The system's parser reads "AM" and "PM" but not their dotted or spaced forms: the first marker
// found, unless it opens the text, becomes " AM " or " PM " with the blanks around it run together.
CString NormaliseMarkers(const CString& text) {
    static const struct { const wchar_t* marker; const wchar_t* replacement; } markers[] = {
        {L"A.M.", L" AM "}, {L"A M", L" AM "}, {L"A.M", L" AM "}, {L"A M.", L" AM "}, {L"AM.", L" AM "},
        {L"P.M.", L" PM "}, {L"P M", L" PM "}, {L"P.M", L" PM "}, {L"P M.", L" PM "}, {L"PM.", L" PM "},
    };
    CString upper(text);
    upper.MakeUpper();
    for (const auto& m : markers) {
        int at = upper.Find(m.marker);
        // Covers both not found (-1) and a marker at the very start (0), which has no hour before
        // it.
        if (at <= 0) continue;
        CString before = upper.Left(at);
        before.TrimRight();
        CString after = upper.Mid(at + static_cast<int>(wcslen(m.marker)));
        after.TrimLeft();
        // "9 a.m. Monday" has its marker at 2, so "9" and "MONDAY" are joined as "9 AM MONDAY".
        // The result is in capitals; a text without a marker is returned as it came.
        return before + m.replacement + after;
    }
    return text;
}

CString Word(LPCTSTR text, bool last) {
    CString s(text);
    s.Trim();
    if (s.IsEmpty()) return s;
    if (!last) return s.SpanExcluding(L" \t");
    // Walks back from the end to the nearest blank: for "NEXT WEEK" i goes from 9 to 5, which
    // leaves "WEEK". The trim above ensures that the last character is not a blank.
    int i = s.GetLength();
    while (i > 0 && !IsBlank(s[i - 1])) --i;
    return s.Mid(i);
}

// The place of '-' is not checked, so "12-25" and a lone "-" pass, while "12/25" and "3.5" do not.
BOOL IsNumberWord(const CString& word) {
    if (word.IsEmpty()) return FALSE;
    for (int i = 0; i < word.GetLength(); ++i)
        if (!(word[i] >= L'0' && word[i] <= L'9') && word[i] != L'-') return FALSE;
    return TRUE;
}

// Midnight of the current day, so that comparing it with another date at midnight compares whole
// days.
COleDateTime Today() {
    COleDateTime now = COleDateTime::GetCurrentTime();
    return COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
}

// The failure result of the calendar helpers: callers must check the status before they use the
// date.
COleDateTime NotValid() {
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

}

COleDateTimeEx::COleDateTimeEx() : m_nHourOption(0), m_nHourThreshold(7) { Keywords(); }

// The defaulted operator= carries the hour option and threshold over, but this constructor does
// not, so passing an object by value resets them in the copy.
COleDateTimeEx::COleDateTimeEx(const COleDateTimeEx& other)
    : COleDateTime(static_cast<const COleDateTime&>(other)), m_nHourOption(0), m_nHourThreshold(7) {
    Keywords();
}

COleDateTimeEx::COleDateTimeEx(const COleDateTime& other) : COleDateTime(other), m_nHourOption(0), m_nHourThreshold(7) {
    Keywords();
}

COleDateTimeEx::~COleDateTimeEx() = default;

void COleDateTimeEx::Assign(const COleDateTime& other) {
    m_dt = other.m_dt;
    m_status = other.m_status;
}

void COleDateTimeEx::Assign(const COleDateTimeEx& other) {
    // The cast selects the base-class overload; without it this function would call itself without
    // end.
    Assign(static_cast<const COleDateTime&>(other));
    m_nHourOption = other.m_nHourOption;
    m_nHourThreshold = other.m_nHourThreshold;
}

BOOL COleDateTimeEx::IsDayClass(int kind) const {
    if (kind == 0) return TRUE;
    if (kind == 1) return IsWeekday();
    if (kind == 2) return IsWeekend();
    // Shifts the kind to the day number, 1 for Sunday to 7 for Saturday: kind 5 asks for day 3,
    // Tuesday.
    if (kind >= 3 && kind <= 9) return GetDayOfWeek() == kind - 2;
    return FALSE;
}

BOOL COleDateTimeEx::ParseText(LPCTSTR text, DWORD flags, LCID locale) {
    CString work(text);
    if (!(flags & VAR_DATEVALUEONLY)) work = NormaliseMarkers(work);
    COleDateTime parsed;
    // Parsing into a separate object keeps the present date intact when the text is refused.
    if (parsed.ParseDateTime(work, flags, locale)) {
        // Asked for a date, the parser answers a text holding only a time with the zero date.
        bool zeroDate = parsed.GetYear() == 1899 && parsed.GetMonth() == 12 && parsed.GetDay() == 30;
        // The zero date cannot be told from a typed 30 December 1899, so a date-only call refuses
        // that day as well.
        if (!((flags & VAR_DATEVALUEONLY) && zeroDate)) {
            Assign(parsed);
            return TRUE;
        }
    }
    // Keywords (TODAY, NEXT WEEK, ...) are not given a date here: such a text stays unreadable.
    m_status = invalid;
    return FALSE;
}

void COleDateTimeEx::SetHourThreshold(int threshold) {
    if (threshold >= 1 && threshold <= 11) m_nHourThreshold = threshold;
}

void COleDateTimeEx::SetHourOption(int option) {
    if (option >= 0 && option <= 3) m_nHourOption = option;
}

BOOL COleDateTimeEx::IsWeekend() const { return IsSaturday() || IsSunday(); }

BOOL COleDateTimeEx::IsWeekday() const {
    int day = GetDayOfWeek();
    // A range test rather than the opposite of IsWeekend: a day number outside 1 to 7 is then
    // neither.
    return day >= 2 && day <= 6;
}

BOOL COleDateTimeEx::IsLeapYear(int year) const {
    // 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int COleDateTimeEx::GetMonthFromName(LPCTSTR name) {
    static const wchar_t* const months[] = {L"JANUARY", L"FEBRUARY", L"MARCH", L"APRIL", L"MAY", L"JUNE",
                                            L"JULY", L"AUGUST", L"SEPTEMBER", L"OCTOBER", L"NOVEMBER", L"DECEMBER"};
    CString s(name);
    s.TrimRight();
    if (s.IsEmpty()) return 0;
    for (int i = 0; i < 12; ++i) {
        CString full(months[i]);
        // Only the full name or its first three letters match: "sep" gives 9, "SEPT" gives 0.
        // Leading blanks are not cut, so " MAY" gives 0 too.
        if (s.CompareNoCase(full) == 0 || s.CompareNoCase(full.Left(3)) == 0) return i + 1;
    }
    return 0;
}

BOOL COleDateTimeEx::StartsWithWord(LPCTSTR text, LPCTSTR word) {
    CString w = Word(text, false);
    // The text's word holds no blank, so a `word` of two words, such as "NEXT WEEK", never
    // matches. The empty test keeps a blank text from matching an empty `word`.
    return !w.IsEmpty() && w.CompareNoCase(word) == 0;
}

BOOL COleDateTimeEx::EndsWithWord(LPCTSTR text, LPCTSTR word) {
    CString w = Word(text, true);
    return !w.IsEmpty() && w.CompareNoCase(word) == 0;
}

BOOL COleDateTimeEx::IsFirstWordNumber(LPCTSTR text) { return IsNumberWord(Word(text, false)); }
BOOL COleDateTimeEx::IsLastWordNumber(LPCTSTR text) { return IsNumberWord(Word(text, true)); }

COleDateTime COleDateTimeEx::GetNthWeekdayFromToday(int n, int weekday, BOOL after) {
    if (n < 1 || weekday < 1 || weekday > 7) return NotValid();
    COleDateTime day = Today();
    COleDateTimeSpan step(after ? 1.0 : -1.0);
    for (int i = 0, found = 0; i < 200; ++i) {
        // Stepping before the test leaves today out: on a Wednesday, the first Wednesday after is
        // 7 days away. The 200 steps always hold 28 of each weekday, a 29th only when the first is
        // at most 4 days away.
        day += step;
        if (day.GetDayOfWeek() == weekday && ++found == n) return day;
    }
    return NotValid();
}

COleDateTime COleDateTimeEx::GetNthWeekdayOfMonth(int n, int weekday, int month, int year) {
    if (n < 1 || weekday < 1 || weekday > 7) return NotValid();
    COleDateTime first(year, month, 1, 0, 0, 0);
    if (first.GetStatus() != valid) return NotValid();
    // Days from the 1st to the first such weekday, plus whole weeks; the + 7 keeps the remainder
    // from going negative. Fourth Thursday of November 2024: the 1st is a Friday (6), so 1 + (5 -
    // 6 + 7) % 7 + 21 = 28.
    int day = 1 + (weekday - first.GetDayOfWeek() + 7) % 7 + 7 * (n - 1);
    if (day > GetDaysInMonth(month, year)) return NotValid();
    return COleDateTime(year, month, day, 0, 0, 0);
}

COleDateTime COleDateTimeEx::GetNthWeekdayOfMonth(int n, int weekday, int month) {
    COleDateTime today = Today();
    COleDateTime day = GetNthWeekdayOfMonth(n, weekday, month, today.GetYear());
    // A day that falls today has not passed and is kept.
    if (day.GetStatus() == valid && day < today) day = GetNthWeekdayOfMonth(n, weekday, month, today.GetYear() + 1);
    return day;
}

COleDateTime COleDateTimeEx::AddMonths(const COleDateTime& date, int months) {
    if (date.GetStatus() != valid) return NotValid();
    // Counts months from year 0 so that division carries across years. 31 January 2024 plus 1
    // gives 24289, which is year 2024, month 2, and the day is cut to 29. Going by single months
    // repeats the cut: two calls of 1 end on 29 March, one call of 2 on 31 March.
    int index = date.GetYear() * 12 + (date.GetMonth() - 1) + months;
    int year = index / 12, month = index % 12 + 1;
    int day = date.GetDay();
    int length = GetDaysInMonth(month, year);
    if (day > length) day = length;
    return COleDateTime(year, month, day, date.GetHour(), date.GetMinute(), date.GetSecond());
}

int COleDateTimeEx::GetDaysInMonth(int month, int year) {
    switch (month) {
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 0;
    }
}

COleDateTime COleDateTimeEx::GetEasterSunday(int year) {
    // Only this term follows the century. The 24 in the next line is fixed, which limits the years
    // for which the rule is exact.
    int c = year < 1700 ? 4 : year < 1800 ? 5 : year < 1900 ? 6 : year < 2100 ? 0 : year < 2200 ? 1
          : year < 2300 ? 2 : year < 2500 ? 3 : 0;
    int d = (19 * (year % 19) + 24) % 30;
    int e = (2 * (year % 4) + 4 * (year % 7) + 6 * d + 5 + c) % 7;
    // The sum counts from 22 March. For 2024, d = 4 and e = 5 give 31, so 31 March; for 2025, d =
    // 23 and e = 6 give 51, which the line below turns into 20 April.
    if (d + e + 22 <= 31) return COleDateTime(year, 3, d + e + 22, 0, 0, 0);
    int day = d + e - 9;
    // Gauss's two exceptions keep Easter on or before 25 April.
    if (day == 26) day = 19;
    else if (day == 25 && d == 28 && e == 6 && year % 19 > 10) day = 18;
    return COleDateTime(year, 4, day, 0, 0, 0);
}

CString COleDateTimeEx::ExpandKeywords(LPCTSTR text) {
    CString s(text);
    s.Trim();
    s.MakeUpper();
    CString out, word, keyword;
    const CMapStringToString& table = Keywords().map;
    // Ends the current run and appends its keyword, or the run itself when the table lacks it.
    // Only whole runs are replaced: "TM" becomes "TOMORROW", while "10T" stays.
    auto flush = [&] {
        if (word.IsEmpty()) return;
        out += table.Lookup(word, keyword) ? keyword : word;
        word.Empty();
    };
    for (int i = 0; i < s.GetLength(); ++i) {
        wchar_t c = s[i];
        if (std::iswalnum(c)) {
            word += c;
            continue;
        }
        // The run must go out before its separator, and before the blank test below looks at the
        // end of out. "tm,  nw" becomes "TOMORROW, NEXT WEEK".
        flush();
        if (IsBlank(c)) {
            if (!out.IsEmpty() && out[out.GetLength() - 1] == L' ') continue;
            c = L' ';
        }
        out += c;
    }
    // A run that reaches the end of the text has no separator to flush it.
    flush();
    return out;
}

const CMapStringToString& COleDateTimeEx::GetKeywords() { return Keywords().map; }
