/*
 * Checks a date class derived from COleDateTime, from reading text to calendar arithmetic and the
 * expansion of keywords. Most cases are tables of inputs and expected results, run in a loop that
 * captures the row so that a failure names it. Parsing is given its locale explicitly, which keeps
 * the results apart from the user's own date settings. A result is judged by its status as well as
 * its date, since a failed parse leaves the old date in place. A few calendar checks start from
 * the current day and therefore test ranges instead of fixed dates.
 */
#include "tests/support/TestSupport.h"
#include "ui/OleDateTimeEx.h"
#include <oleauto.h>

namespace {

// The four locales differ in the order of day, month and year, so the same numbers can mean
// different days.
const LCID kEnglishUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
const LCID kEnglishUK = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), SORT_DEFAULT);
const LCID kGerman = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
const LCID kKorean = MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT);

// Formats down to the minute; seconds take no part in the comparisons that use it.
std::string Text(const COleDateTime& t) { return qvtest::Narrow(t.Format(L"%Y-%m-%d %H:%M")); }

}

TEST_CASE("ParseText reads numeric dates in the locale's order, month names and a.m./p.m. times") {
    // A time without a date falls on 1899-12-30, day zero of OLE dates, and VAR_TIMEVALUEONLY
    // gives that same day by dropping the date. In the 12-hour rows 12 a.m. is 00:00 and 12 p.m.
    // is 12:00. 7/5 in the US and 5/7 in the UK both mean 5 July.
    const struct { const wchar_t* text; DWORD flags; LCID locale; const char* expected; } rows[] = {
        // Numbers in each order.
        {L"7/5/2011", 0, kEnglishUS, "2011-07-05 00:00"},
        {L"5/7/2011", 0, kEnglishUK, "2011-07-05 00:00"},
        {L"5.7.2011", 0, kGerman, "2011-07-05 00:00"},
        {L"2011-07-05", 0, kEnglishUS, "2011-07-05 00:00"},
        {L"2011/7/5", 0, kKorean, "2011-07-05 00:00"},
        {L"2011.07.05", 0, kKorean, "2011-07-05 00:00"},
        {L"  7/5/2011  ", 0, kEnglishUS, "2011-07-05 00:00"},
        // Month names.
        {L"July 5, 2011", 0, kEnglishUS, "2011-07-05 00:00"},
        {L"5 July 2011", 0, kEnglishUK, "2011-07-05 00:00"},
        {L"Jul 5 2011", 0, kEnglishUS, "2011-07-05 00:00"},
        {L"5-Jul-2011", 0, kEnglishUS, "2011-07-05 00:00"},
        {L"Tuesday, July 5, 2011", 0, kEnglishUS, "2011-07-05 00:00"},
        {L"july 5, 2011 10 a.m.", 0, kEnglishUS, "2011-07-05 10:00"},
        // Times, with each kind of marker.
        {L"10 AM", 0, kEnglishUS, "1899-12-30 10:00"},
        {L"10 A.M.", 0, kEnglishUS, "1899-12-30 10:00"},
        {L"10 a.m.", 0, kEnglishUS, "1899-12-30 10:00"},
        {L"10 a m", 0, kEnglishUS, "1899-12-30 10:00"},
        {L"10a.m", 0, kEnglishUS, "1899-12-30 10:00"},
        {L"10 am.", 0, kEnglishUS, "1899-12-30 10:00"},
        {L"10 p.m.", 0, kEnglishUS, "1899-12-30 22:00"},
        {L"10:30 P.M", 0, kEnglishUS, "1899-12-30 22:30"},
        {L"3 P M", 0, kEnglishUS, "1899-12-30 15:00"},
        {L"3 pm.", 0, kEnglishUS, "1899-12-30 15:00"},
        {L"12 a.m.", 0, kEnglishUS, "1899-12-30 00:00"},
        {L"12 p.m.", 0, kEnglishUS, "1899-12-30 12:00"},
        {L"2011/7/5 10 p.m.", 0, kKorean, "2011-07-05 22:00"},
        {L"7/5/2011 10 PM", VAR_DATEVALUEONLY, kEnglishUS, "2011-07-05 00:00"},
        {L"10 p.m.", VAR_TIMEVALUEONLY, kEnglishUS, "1899-12-30 22:00"},
        {L"2011-07-05 13:45", VAR_TIMEVALUEONLY, kEnglishUS, "1899-12-30 13:45"},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.text));
        CAPTURE(row.flags);
        CAPTURE(row.locale);
        // A new object per row, so no date from an earlier row can make a later one pass.
        COleDateTimeEx value;
        CHECK(value.ParseText(row.text, row.flags, row.locale));
        CHECK(value.IsValid());
        CHECK(Text(value) == row.expected);
    }
}

TEST_CASE("ParseText refuses keywords, empty and unreadable texts, and times where a date is asked for") {
    // The keywords are refused here even though the class can expand them: ParseText does no
    // expansion itself. With VAR_DATEVALUEONLY "7/5/2011 10 a.m." fails, while the plain "10 PM"
    // form in the table above is read with the same flag.
    const struct { const wchar_t* text; DWORD flags; } rows[] = {
        {L"", 0}, {L"   ", 0}, {nullptr, 0},
        {L"TODAY", 0}, {L"T", 0}, {L"today", 0}, {L"NEXT WEEK", 0}, {L"NW", 0}, {L"next week", VAR_DATEVALUEONLY},
        {L"TM", 0}, {L"X", VAR_DATEVALUEONLY}, {L"now", VAR_TIMEVALUEONLY},
        {L"abc", 0}, {L"13/13/2011", 0}, {L"2/30/2011", 0},
        // A marker that opens the text is left for the system's parser, which does not read it.
        {L"A.M. 10", 0}, {L"P.M. 10", VAR_TIMEVALUEONLY},
        // Asked for a date, a text holding only a time is refused.
        {L"10 AM", VAR_DATEVALUEONLY}, {L"10:30", VAR_DATEVALUEONLY},
        // Markers are not put in the parser's form when only a date is read.
        {L"7/5/2011 10 a.m.", VAR_DATEVALUEONLY},
    };
    for (const auto& row : rows) {
        // The null text gets a name of its own here instead of going through Narrow.
        CAPTURE(row.text ? qvtest::Narrow(row.text) : std::string("(null)"));
        CAPTURE(row.flags);
        // Starts from a valid, known date, so the checks below can tell a changed status from a
        // changed date.
        COleDateTimeEx value(COleDateTime(2001, 2, 3, 4, 5, 6));
        CHECK_FALSE(value.ParseText(row.text, row.flags, kEnglishUS));
        CHECK_FALSE(value.IsValid());
        // The date stays as it was; only the status tells the failure.
        CHECK(value.m_dt == COleDateTime(2001, 2, 3, 4, 5, 6).m_dt);
    }
}

TEST_CASE("Copies of a parsed value take the date; only Assign takes the hour option and threshold") {
    COleDateTimeEx source;
    CHECK(source.GetHourOption() == 0);
    CHECK(source.GetHourThreshold() == 7);
    // The option and threshold get values other than their defaults, 0 and 7, so that a copy which
    // takes them can be told from one that does not. Values out of range are dropped, not clamped:
    // after 4 the option is still 3, after 0 and 12 the threshold is still 11.
    source.SetHourOption(3);
    source.SetHourThreshold(11);
    source.SetHourOption(4);      // out of range: ignored
    source.SetHourThreshold(0);   // out of range: ignored
    source.SetHourThreshold(12);  // out of range: ignored
    CHECK(source.GetHourOption() == 3);
    CHECK(source.GetHourThreshold() == 11);
    REQUIRE(source.ParseText(L"2011-07-05", 0, kEnglishUS));

    COleDateTimeEx copy(source);
    // Equality looks at the date and not at the settings: the two objects compare equal with
    // options 3 and 0.
    CHECK(copy == source);
    CHECK(copy.GetHourOption() == 0);
    CHECK(copy.GetHourThreshold() == 7);

    COleDateTimeEx assigned;
    assigned.Assign(source);
    CHECK(assigned == source);
    CHECK(assigned.GetHourOption() == 3);
    CHECK(assigned.GetHourThreshold() == 11);

    COleDateTimeEx plain;
    plain.SetHourOption(2);
    // The cast picks the overload for the base class, which has no hour settings to hand over, so
    // plain keeps its own option 2.
    plain.Assign(static_cast<const COleDateTime&>(source));
    CHECK(plain == source);
    CHECK(plain.GetHourOption() == 2);
}

TEST_CASE("Calendar tests of a date value: weekdays, months, leap years and day classes") {
    // 3 to 9 July 2011: Sunday to Saturday.
    for (int day = 3; day <= 9; ++day) {
        CAPTURE(day);
        // Noon instead of midnight shows that the time of day does not disturb the day tests.
        COleDateTimeEx t(COleDateTime(2011, 7, day, 12, 0, 0));
        const BOOL byName[] = {t.IsSunday(), t.IsMonday(), t.IsTuesday(), t.IsWednesday(), t.IsThursday(), t.IsFriday(), t.IsSaturday()};
        for (int i = 0; i < 7; ++i) CHECK(byName[i] == (i == day - 3));
        // Day classes 3 to 9 stand for Sunday to Saturday. In this week the day of the month
        // equals the class number, so 3 July is a Sunday and class 3.
        for (int kind = 3; kind <= 9; ++kind) CHECK(t.IsDayClass(kind) == (kind == day));
        bool weekend = day == 3 || day == 9;
        CHECK(t.IsWeekend() == weekend);
        CHECK(t.IsWeekday() == !weekend);
        // Class 1 is a working day, 2 a weekend day and 0 any day; numbers outside 0 to 9 match
        // nothing.
        CHECK(t.IsDayClass(1) == !weekend);
        CHECK(t.IsDayClass(2) == weekend);
        CHECK(t.IsDayClass(0));
        CHECK_FALSE(t.IsDayClass(10));
        CHECK_FALSE(t.IsDayClass(-1));
        CHECK(t.IsJuly());
        CHECK_FALSE(t.IsJune());
    }
    for (int month = 1; month <= 12; ++month) {
        CAPTURE(month);
        COleDateTimeEx t(COleDateTime(2011, month, 1, 0, 0, 0));
        const BOOL byName[] = {t.IsJanuary(), t.IsFebruary(), t.IsMarch(), t.IsApril(), t.IsMay(), t.IsJune(),
                               t.IsJuly(), t.IsAugust(), t.IsSeptember(), t.IsOctober(), t.IsNovember(), t.IsDecember()};
        for (int i = 0; i < 12; ++i) CHECK(byName[i] == (i == month - 1));
    }
    COleDateTimeEx t;
    // 1900 and 2100 divide by 100 but not by 400 and are common years; 2000 and 2400 are leap
    // years. The form with an argument ignores the object's own date, the one without uses it.
    const struct { int year; bool leap; } years[] = {{2000, true}, {1900, false}, {2012, true}, {2011, false}, {2100, false}, {2400, true}};
    for (const auto& row : years) {
        CAPTURE(row.year);
        CHECK(t.IsLeapYear(row.year) == row.leap);
        CHECK(COleDateTimeEx(COleDateTime(row.year, 3, 1, 0, 0, 0)).IsLeapYear() == row.leap);
    }
    // A value that is not valid is no day at all.
    COleDateTimeEx bad;
    bad.SetStatus(COleDateTime::invalid);
    CHECK_FALSE(bad.IsValid());
    // For an invalid value both tests are false, so code must not take "not a weekend" to mean a
    // weekday.
    CHECK_FALSE(bad.IsWeekday());
    CHECK_FALSE(bad.IsWeekend());
    CHECK_FALSE(bad.IsSunday());
}

TEST_CASE("Calendar helpers: month names, words, days in a month, moved months, weekdays and Easter") {
    // Full names and three-letter forms match in either case. Trailing blanks are accepted, a
    // leading blank is not, and "Sept" is neither form and gives 0.
    const struct { const wchar_t* name; int month; } names[] = {
        {L"JANUARY", 1}, {L"jan", 1}, {L"May", 5}, {L"december  ", 12}, {L"Sept", 0}, {L"", 0}, {L" JAN", 0}, {nullptr, 0},
    };
    for (const auto& row : names) {
        CAPTURE(row.name ? qvtest::Narrow(row.name) : std::string("(null)"));
        CHECK(COleDateTimeEx::GetMonthFromName(row.name) == row.month);
    }
    // Blanks around the text and letter case do not matter, but the word must stand alone:
    // "nextweek" does not start with "next".
    CHECK(COleDateTimeEx::StartsWithWord(L"  next  week", L"NEXT"));
    CHECK_FALSE(COleDateTimeEx::StartsWithWord(L"nextweek", L"next"));
    CHECK(COleDateTimeEx::EndsWithWord(L"next week ", L"Week"));
    CHECK_FALSE(COleDateTimeEx::EndsWithWord(L"", L""));
    CHECK(COleDateTimeEx::IsFirstWordNumber(L"2011-07 July"));
    CHECK_FALSE(COleDateTimeEx::IsFirstWordNumber(L"July 2011"));
    CHECK(COleDateTimeEx::IsLastWordNumber(L"July 2011"));
    CHECK_FALSE(COleDateTimeEx::IsLastWordNumber(L"2011 July"));

    const struct { int month, year, days; } lengths[] = {{2, 2000, 29}, {2, 1900, 28}, {2, 2012, 29}, {4, 2011, 30}, {12, 2011, 31}, {0, 2011, 0}, {13, 2011, 0}};
    for (const auto& row : lengths) {
        CAPTURE(row.month);
        CAPTURE(row.year);
        CHECK(COleDateTimeEx::GetDaysInMonth(row.month, row.year) == row.days);
    }
    // When the target month is shorter, the day moves back to its last day and the time stays: 31
    // January plus one month is 28 February, 09:30. In the last case 11 + 14 = 25, which is
    // January two years later.
    CHECK(Text(COleDateTimeEx::AddMonths(COleDateTime(2011, 1, 31, 9, 30, 0), 1)) == "2011-02-28 09:30");
    CHECK(Text(COleDateTimeEx::AddMonths(COleDateTime(2012, 3, 31, 0, 0, 0), -1)) == "2012-02-29 00:00");
    CHECK(Text(COleDateTimeEx::AddMonths(COleDateTime(2011, 11, 15, 0, 0, 0), 14)) == "2013-01-15 00:00");

    // Thanksgiving 2011: the fourth Thursday of November; no fifth Monday in February 2011.
    CHECK(Text(COleDateTimeEx::GetNthWeekdayOfMonth(4, 5, 11, 2011)) == "2011-11-24 00:00");
    CHECK(Text(COleDateTimeEx::GetNthWeekdayOfMonth(1, 2, 8, 2011)) == "2011-08-01 00:00");
    CHECK(COleDateTimeEx::GetNthWeekdayOfMonth(5, 2, 2, 2011).GetStatus() == COleDateTime::invalid);
    COleDateTime today = COleDateTime::GetCurrentTime();
    // Cuts the time off, because the results compared with it are whole days and one that falls on
    // today must still pass next >= today.
    today.SetDate(today.GetYear(), today.GetMonth(), today.GetDay());
    // Without a year the next occurrence is meant: this year's if it is still to come or is today,
    // otherwise next year's.
    COleDateTime next = COleDateTimeEx::GetNthWeekdayOfMonth(1, 2, today.GetMonth());
    REQUIRE(next.GetStatus() == COleDateTime::valid);
    CHECK(next >= today);
    CHECK(next.GetYear() - today.GetYear() <= 1);
    for (BOOL after : {TRUE, FALSE}) {
        CAPTURE(after);
        COleDateTime day = COleDateTimeEx::GetNthWeekdayFromToday(2, 1, after);
        REQUIRE(day.GetStatus() == COleDateTime::valid);
        CHECK(day.GetDayOfWeek() == 1);
        double distance = after ? (day - today).GetTotalDays() : (today - day).GetTotalDays();
        // Today itself is not counted. If today is a Sunday the second one is 14 days away;
        // otherwise the first is 1 to 6 days off and the second 8 to 13.
        CHECK(distance > 7.0);
        CHECK(distance <= 14.0);
    }
    // The 30th Sunday is at least 29 * 7 + 1 = 204 days ahead.
    CHECK(COleDateTimeEx::GetNthWeekdayFromToday(30, 1, TRUE).GetStatus() == COleDateTime::invalid);  // past 200 days

    // In the last three years the plain formula lands a week late, on 26 April 1981 and on 25
    // April in 1954 and 2049.
    const struct { int year; const char* easter; } easters[] = {
        {2000, "2000-04-23"}, {2011, "2011-04-24"}, {2024, "2024-03-31"}, {2019, "2019-04-21"},
        {1981, "1981-04-19"}, {1954, "1954-04-18"}, {2049, "2049-04-18"},  // Gauss's two exceptions
    };
    for (const auto& row : easters) {
        CAPTURE(row.year);
        CHECK(qvtest::Narrow(COleDateTimeEx::GetEasterSunday(row.year).Format(L"%Y-%m-%d")) == row.easter);
    }
}

TEST_CASE("The keyword table holds each abbreviation once and expands them word by word") {
    const CMapStringToString& table = COleDateTimeEx::GetKeywords();
    // A map keeps one value per key, so an abbreviation entered twice would lower this count.
    // Adding a keyword means changing the number.
    CHECK(table.GetCount() == 39);
    CString keyword;
    CHECK(table.Lookup(L"NYE", keyword));
    CHECK(keyword == L"NEW YEARS EVE");
    // The result is in capitals, outer blanks are trimmed and inner runs become one blank. A comma
    // also separates words and is kept. Words outside the table, such as "at" and "10", pass
    // through.
    const struct { const wchar_t* text; const char* expanded; } rows[] = {
        {L"  t  ", "TODAY"},
        {L"nw", "NEXT WEEK"},
        {L"n1   and  L7", "NEXT SUNDAY AND LAST SATURDAY"},
        {L"xe,x", "CHRISTMAS EVE,CHRISTMAS"},
        {L"J4 at 10", "JULY 4TH AT 10"},
        {L"tomorrow", "TOMORROW"},
        {L"", ""},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.text));
        CHECK(qvtest::Narrow(COleDateTimeEx::ExpandKeywords(row.text)) == row.expanded);
    }
}
