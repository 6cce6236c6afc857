/*
 * Checks COleDateTime and COleDateTimeSpan against tables of worked values: building a date from
 * parts and reading it back, range limits, arithmetic, formatting, parsing and the current time. A
 * date is a double that counts days from 1899-12-30, with the time of day as the fraction, and
 * many cases sit near zero because negative values store their time differently. Parts turns a
 * date into one fixed text, so most checks compare a whole value at once. The value and its status
 * are checked separately, since a failed call has to leave both in a known state.
 */
#include "tests/support/TestSupport.h"
#include <oleauto.h>
#include <cmath>

namespace {

const LCID kEnglishUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
const LCID kEnglishUK = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), SORT_DEFAULT);

// Reads the value through its six getters, not through Format, so these checks don't depend on the
// code that the Format test covers.
std::string Parts(const COleDateTime& t) {
    char text[64];
    snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
             t.GetMinute(), t.GetSecond());
    return text;
}

}

TEST_CASE("A date value and its parts convert both ways, before and after the zero date") {
    // The weekday counts from 1 for Sunday, so Saturday 1899-12-30 is 7; the day of the year
    // counts from 1 for January 1. Below zero the whole part picks the day and the size of the
    // fraction gives the time: -1.25 is day -1, 1899-12-29, at a quarter of a day, 06:00.
    const struct { int y, mo, d, h, mi, s; double dt; int weekday, yearDay; } rows[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 7, 364},
        {1899, 12, 30, 18, 0, 0, 0.75, 7, 364},
        {1899, 12, 29, 6, 0, 0, -1.25, 6, 363},  // the fraction counts forward below zero
        {1899, 12, 29, 0, 0, 0, -1.0, 6, 363},
        {1900, 1, 1, 0, 0, 0, 2.0, 2, 1},
        {2000, 2, 29, 12, 0, 0, 36585.5, 3, 60},
        {2011, 7, 5, 0, 0, 0, 40729.0, 3, 186},
        {100, 1, 1, 0, 0, 0, -657434.0, 6, 1},
        {9999, 12, 31, 0, 0, 0, 2958465.0, 6, 365},
    };
    for (const auto& row : rows) {
        CAPTURE(row.dt);
        COleDateTime made(row.y, row.mo, row.d, row.h, row.mi, row.s);
        REQUIRE(made.GetStatus() == COleDateTime::valid);
        // The tolerance is in days: 1e-9 of a day is about 0.09 milliseconds, far below the
        // one-second steps of the rows.
        CHECK(std::fabs(made.m_dt - row.dt) < 1e-9);
        COleDateTime read(row.dt);
        char expected[64];
        snprintf(expected, sizeof(expected), "%04d-%02d-%02d %02d:%02d:%02d", row.y, row.mo, row.d, row.h, row.mi, row.s);
        CHECK(Parts(read) == expected);
        CHECK(read.GetDayOfWeek() == row.weekday);
        CHECK(read.GetDayOfYear() == row.yearDay);
        SYSTEMTIME st;
        REQUIRE(read.GetAsSystemTime(st));
        // SYSTEMTIME numbers Sunday 0 where GetDayOfWeek numbers it 1.
        CHECK(st.wDayOfWeek == row.weekday - 1);
        CHECK(COleDateTime(st) == made);
    }
    // A second short of midnight stays on its day; half a second rounds up to the next one.
    CHECK(Parts(COleDateTime(1.0 - 1.0 / 86400)) == "1899-12-30 23:59:59");
    // At 0.4 seconds short of midnight the nearest second is 24:00:00, so the rounding has to
    // carry into the date and not just the time.
    CHECK(Parts(COleDateTime(1.0 - 0.4 / 86400)) == "1899-12-31 00:00:00");
    COleDateTime t;
    // Zero is the success answer. SetTime puts the time on the zero date, and SetDate afterwards
    // starts at midnight instead of keeping 13:45:10.
    CHECK(t.SetTime(13, 45, 10) == 0);
    CHECK(Parts(t) == "1899-12-30 13:45:10");
    CHECK(t.SetDate(2011, 7, 5) == 0);
    CHECK(Parts(t) == "2011-07-05 00:00:00");
}

TEST_CASE("A date out of range is not valid and has no parts or text") {
    // Each row breaks a single field. 2011 is no leap year, 2000 is one but still has no February
    // 30, and the years 99 and 10000 lie just outside the range of 100 to 9999.
    const struct { int y, mo, d, h, mi, s; } rows[] = {
        {2011, 2, 29, 0, 0, 0}, {2000, 2, 30, 0, 0, 0}, {99, 12, 31, 0, 0, 0}, {10000, 1, 1, 0, 0, 0},
        {2011, 0, 1, 0, 0, 0},  {2011, 13, 1, 0, 0, 0}, {2011, 4, 31, 0, 0, 0}, {2011, 1, 0, 0, 0, 0},
        {2011, 1, 1, 24, 0, 0}, {2011, 1, 1, 0, 60, 0}, {2011, 1, 1, 0, 0, 60}, {2011, 1, 1, -1, 0, 0},
    };
    for (const auto& row : rows) {
        CAPTURE(row.y);
        CAPTURE(row.mo);
        CAPTURE(row.d);
        CAPTURE(row.h);
        // Starts from a valid date, so the checks show that the failed call replaces the old
        // value's status instead of leaving it valid.
        COleDateTime t(2011, 7, 5, 0, 0, 0);
        CHECK(t.SetDateTime(row.y, row.mo, row.d, row.h, row.mi, row.s) == 1);
        CHECK(t.GetStatus() == COleDateTime::invalid);
        CHECK(t.GetYear() == -1);
        CHECK(t.GetDayOfWeek() == -1);
        CHECK(t.Format(L"%Y-%m-%d").IsEmpty());
        SYSTEMTIME st;
        CHECK_FALSE(t.GetAsSystemTime(st));
    }
    // 2958465 is 9999-12-31 and -657434 is 100-01-01, so these values step one day past each end
    // and then onto the lower limit itself.
    CHECK(COleDateTime(2958466.0).GetStatus() == COleDateTime::invalid);
    CHECK(COleDateTime(-657435.0).GetStatus() == COleDateTime::invalid);
    CHECK(COleDateTime(-657434.0).GetStatus() == COleDateTime::valid);
}

TEST_CASE("Date arithmetic runs along the time line across the zero date") {
    COleDateTime noon(2011, 7, 5, 12, 0, 0);
    CHECK(Parts(noon + COleDateTimeSpan(1.5)) == "2011-07-07 00:00:00");
    CHECK(Parts(noon - COleDateTimeSpan(0, 13, 0, 0)) == "2011-07-04 23:00:00");
    COleDateTime early(1899, 12, 31, 0, 0, 0);
    // On the time line this is 1.0 - 1.75 = -0.75, which is 18 hours before the zero date, or
    // 06:00 on 1899-12-29. That moment is stored as -1.25. Storing the plain result -0.75 would
    // read as 18:00 on 1899-12-30.
    COleDateTime back = early - COleDateTimeSpan(1.75);
    CHECK(Parts(back) == "1899-12-29 06:00:00");
    CHECK(back.m_dt == -1.25);
    // Subtracting the stored values directly would give 1.0 - (-1.25) = 2.25, half a day too much.
    CHECK((early - back).GetTotalDays() == 1.75);
    // -1.25 is later than -1.0: 6:00 and midnight of the same day.
    CHECK(COleDateTime(-1.25) > COleDateTime(-1.0));
    CHECK(COleDateTime(-1.0) < COleDateTime(0.0));
    CHECK(noon >= noon);
    CHECK(COleDateTime(9999, 12, 31, 0, 0, 0).operator+(COleDateTimeSpan(1.0)).GetStatus() == COleDateTime::invalid);

    // Parts of a span, each signed as the span.
    const struct { double days; LONG d, h, m, s; } spans[] = {
        {1.5, 1, 12, 0, 0}, {-1.5, -1, -12, 0, 0}, {0.999999999, 1, 0, 0, 0}, {-0.25, 0, -6, 0, 0},
        {2.0 + 3.0 / 24 + 4.0 / 1440 + 5.0 / 86400, 2, 3, 4, 5},
    };
    // The third row is about 0.09 milliseconds short of a day and must round to 1 day exactly, not
    // to 0 days 23:59:59. In the -1.5 row the days and the hours are both negative.
    for (const auto& row : spans) {
        CAPTURE(row.days);
        COleDateTimeSpan span(row.days);
        CHECK(span.GetDays() == row.d);
        CHECK(span.GetHours() == row.h);
        CHECK(span.GetMinutes() == row.m);
        CHECK(span.GetSeconds() == row.s);
    }

    // A value that is not valid gives a zero span that is not valid either.
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    COleDateTimeSpan diff = bad - noon;
    CHECK(diff.GetStatus() == COleDateTimeSpan::invalid);
    CHECK(diff.GetDays() == 0);
    CHECK((noon - bad).GetStatus() == COleDateTimeSpan::invalid);
    CHECK((bad + COleDateTimeSpan(1.0)).GetStatus() == COleDateTime::invalid);
    // Null is a status apart from invalid, and a sum with a valid span keeps it.
    COleDateTimeSpan nullSpan;
    nullSpan.SetStatus(COleDateTimeSpan::null);
    CHECK((nullSpan + COleDateTimeSpan(1.0)).GetStatus() == COleDateTimeSpan::null);
}

TEST_CASE("Format writes strftime codes with English names") {
    COleDateTime t(2011, 7, 5, 13, 45, 10);
    // A # drops leading zeros, and with %x it picks the long date. %w counts Sunday as 0, so
    // Tuesday is 2. An unknown code such as %q is written out unchanged.
    const struct { const wchar_t* format; const char* expected; } rows[] = {
        {L"%Y-%m-%d", "2011-07-05"},
        {L"%#d/%#m/%y", "5/7/11"},
        {L"%A %a %B %b", "Tuesday Tue July Jul"},
        {L"%H:%M:%S %I%p %#I", "13:45:10 01PM 1"},
        {L"%j %w %U %W", "186 2 27 27"},
        {L"%c|%x|%X", "07/05/11 13:45:10|07/05/11|13:45:10"},
        {L"%#x", "Tuesday, July 5, 2011"},
        {L"100%% %q", "100% %q"},
        {L"", ""},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.format));
        CHECK(qvtest::Narrow(t.Format(row.format)) == row.expected);
    }
    // The 12-hour clock has no hour 0: midnight is written as 12 AM.
    CHECK(qvtest::Narrow(COleDateTime(0.0).Format(L"%p %I")) == "AM 12");
    CHECK(qvtest::Narrow(COleDateTime(100, 1, 1, 0, 0, 0).Format(L"%Y %B")) == "100 January");
}

TEST_CASE("ParseDateTime reads text in the locale it is given and refuses what it cannot read") {
    // The same text 7/5/2011 is July 5 in the US locale and May 7 in the UK one. With
    // VAR_DATEVALUEONLY the time falls to midnight, and with VAR_TIMEVALUEONLY the date falls to
    // the zero date.
    const struct { const wchar_t* text; LCID locale; DWORD flags; const char* expected; } rows[] = {
        {L"7/5/2011", kEnglishUS, 0, "2011-07-05 00:00:00"},
        {L"7/5/2011", kEnglishUK, 0, "2011-05-07 00:00:00"},
        {L"2011-07-05 13:45:10", kEnglishUS, 0, "2011-07-05 13:45:10"},
        {L"2011-07-05 13:45:10", kEnglishUS, VAR_DATEVALUEONLY, "2011-07-05 00:00:00"},
        {L"2011-07-05 13:45:10", kEnglishUS, VAR_TIMEVALUEONLY, "1899-12-30 13:45:10"},
        {L"10:30 PM", kEnglishUS, 0, "1899-12-30 22:30:00"},
        {L"July 5, 2011", kEnglishUS, 0, "2011-07-05 00:00:00"},
    };
    for (const auto& row : rows) {
        CAPTURE(qvtest::Narrow(row.text));
        CAPTURE(row.locale);
        COleDateTime t;
        CHECK(t.ParseDateTime(row.text, row.flags, row.locale));
        CHECK(t.GetStatus() == COleDateTime::valid);
        CHECK(Parts(t) == row.expected);
    }
    const wchar_t* refused[] = {L"", L"abc", L"13/13/2011", L"next week"};
    for (const wchar_t* text : refused) {
        CAPTURE(qvtest::Narrow(text));
        // The earlier valid date must not survive a refused text: both the status and the stored
        // number are reset.
        COleDateTime t(2011, 7, 5, 0, 0, 0);
        CHECK_FALSE(t.ParseDateTime(text, 0, kEnglishUS));
        CHECK(t.GetStatus() == COleDateTime::invalid);
        CHECK(t.m_dt == 0.0);
    }
    COleDateTime t;
    CHECK_FALSE(t.ParseDateTime(nullptr));
}

TEST_CASE("The current time is the local time to the second") {
    // Read before the tested call; the two-second allowance at the end covers a second that turns
    // over between the two readings.
    SYSTEMTIME before;
    ::GetLocalTime(&before);
    COleDateTime now = COleDateTime::GetCurrentTime();
    REQUIRE(now.GetStatus() == COleDateTime::valid);
    COleDateTime expected(before);
    CHECK(std::fabs((now - expected).GetTotalSeconds()) <= 2.0);
}
