/*
 * Implements a date and time held as an OLE DATE, a double counting days from 30 December 1899,
 * with a status beside it. SetDateTime checks and encodes separate fields; GetParts decodes to
 * whole seconds and feeds the part getters, GetAsSystemTime and Format. A DATE below zero does not
 * run in a straight line, so arithmetic and comparison go through Linear, and FromLinear turns
 * results back. For an invalid value the getters give -1 and Format gives empty text.
 */
#include "frame/OleDateTime.h"
#include <oleauto.h>
#include <cmath>

namespace {

const double kFirstDate = -657434.0;  // 1 January 100
const double kEndDate = 2958466.0;    // 1 January 10000
const long long kDaysTo1970 = 25569;  // 30 December 1899 to 1 January 1970
const long long kSecondsPerDay = 86400;

const wchar_t* const kDayNames[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March", L"April", L"May", L"June",
                                      L"July", L"August", L"September", L"October", L"November", L"December"};

// The end is exclusive. NaN fails both comparisons and so counts as out of range.
bool InRange(double dt) { return dt >= kFirstDate && dt < kEndDate; }

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
long long DaysFromCivil(long long y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative years are
    // shifted first to round down.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // With March as month 0, the formula gives the days before a month: 0 for March, 155 / 5 = 31
    // for April, 308 / 5 = 61 for May.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970 era is 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 = 719468,
    // so the result is 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Leap days are taken out before dividing, or the last day of a leap year would spill into the
    // next. For doe 1460 this gives 1459 / 365 = 3, where 1460 / 365 would give 4.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula: doy 31 gives 157 / 153 = 1, April, and the day becomes 31 - 31 +
    // 1 = 1.
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m indexes the table, so it must be 1 to 12; SetDateTime tests the month before it calls this.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// A DATE as a point on a straight time line, and back: below zero the stored fraction counts forward.
double Linear(double dt) {
    if (dt >= 0) return dt;
    // -1.25 means 06:00 on 29 December 1899. The whole part is -1 and the fraction -0.25 is turned
    // round, giving -0.75, a quarter of a day after -1.
    double whole = std::ceil(dt);
    return whole - (dt - whole);
}

double FromLinear(double t) {
    if (t >= 0) return t;
    double whole = std::floor(t);
    if (whole == t) return t;
    // Undoes Linear: -0.75 has the floor -1, and -1 + (-1 + 0.75) = -1.25.
    return whole + (whole - t);
}

COleDateTime Invalid() {
    COleDateTime value;
    value.SetStatus(COleDateTime::invalid);
    return value;
}

void AppendNumber(CString& out, int value, int width, bool pad) {
    wchar_t text[16];
    const wchar_t* format = !pad || width <= 1 ? L"%d" : width == 2 ? L"%02d" : L"%03d";
    wsprintfW(text, format, value);
    out += text;
}

// Week of the year counted from the first `firstDay` (0 Sunday, 1 Monday) of the year.
int WeekOfYear(int dayOfYear, int weekday, int firstDay) {
    // Days before the first firstDay fall in week 0. If 1 January is a Wednesday and weeks start
    // on Sunday, it gives (0 - 3 + 7) / 7 = 0, and Sunday the 5th gives (4 - 0 + 7) / 7 = 1.
    int daysSinceFirst = (weekday - firstDay + 7) % 7;
    return (dayOfYear - 1 - daysSinceFirst + 7) / 7;
}

}

COleDateTime::COleDateTime(DATE dt) : m_dt(dt), m_status(InRange(dt) ? valid : invalid) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) : m_dt(0), m_status(valid) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time) : m_dt(0), m_status(valid) {
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime COleDateTime::GetCurrentTime() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return COleDateTime(now);
}

// Returns 0 on success and 1 on failure. A failure changes only the status; m_dt keeps its old
// number.
int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_status = invalid;
        return 1;
    }
    long long days = DaysFromCivil(year, month, day) + kDaysTo1970;
    double fraction = (hour * 3600 + minute * 60 + second) / static_cast<double>(kSecondsPerDay);
    // The time of day is added on the straight line, where it counts forward even before 1899, and
    // only then encoded.
    m_dt = FromLinear(static_cast<double>(days) + fraction);
    m_status = valid;
    return 0;
}

bool COleDateTime::GetParts(SYSTEMTIME& parts, int& dayOfYear) const {
    if (m_status != valid || !InRange(m_dt)) return false;
    // Rounds to the nearest second, because a time such as 08:00, a third of a day, has no exact
    // binary fraction and truncating could lose a second.
    long long seconds = static_cast<long long>(std::floor(Linear(m_dt) * kSecondsPerDay + 0.5));
    long long days = seconds / kSecondsPerDay;
    long long rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so times before day 0 leave a negative rest. -0.75 days is
    // -64800 seconds: day 0 and rest -64800 become day -1 and 21600 seconds, or 06:00.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    int y, m, d;
    CivilFromDays(days - kDaysTo1970, y, m, d);
    parts = SYSTEMTIME{};
    parts.wYear = static_cast<WORD>(y);
    parts.wMonth = static_cast<WORD>(m);
    parts.wDay = static_cast<WORD>(d);
    parts.wHour = static_cast<WORD>(rest / 3600);
    parts.wMinute = static_cast<WORD>(rest % 3600 / 60);
    parts.wSecond = static_cast<WORD>(rest % 60);
    // Days since a Sunday: 1 January 1970 was a Thursday.
    parts.wDayOfWeek = static_cast<WORD>((((days - kDaysTo1970) % 7 + 7) % 7 + 4) % 7);
    dayOfYear = static_cast<int>(DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1)) + 1;
    return true;
}

// The expressions passed in use the local names st and doy. GetDayOfWeek adds 1, so Sunday is 1
// there but 0 in SYSTEMTIME.
#define QV_DATE_PART(name, expr)                 \
    int COleDateTime::name() const {             \
        SYSTEMTIME st;                           \
        int doy;                                 \
        return GetParts(st, doy) ? (expr) : -1;  \
    }
QV_DATE_PART(GetYear, st.wYear)
QV_DATE_PART(GetMonth, st.wMonth)
QV_DATE_PART(GetDay, st.wDay)
QV_DATE_PART(GetHour, st.wHour)
QV_DATE_PART(GetMinute, st.wMinute)
QV_DATE_PART(GetSecond, st.wSecond)
QV_DATE_PART(GetDayOfWeek, st.wDayOfWeek + 1)
QV_DATE_PART(GetDayOfYear, doy)
#undef QV_DATE_PART

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
    int doy;
    return GetParts(time, doy) ? TRUE : FALSE;
}

BOOL COleDateTime::ParseDateTime(LPCTSTR text, DWORD flags, LCID locale) {
    DATE parsed = 0;
    // The parser does not write to the text; its declaration lacks the const.
    if (!text || FAILED(::VarDateFromStr(const_cast<LPOLESTR>(text), locale, flags, &parsed)) || !InRange(parsed)) {
        // Unlike a failed SetDateTime, a failed parse also resets the number.
        m_dt = 0;
        m_status = invalid;
        return FALSE;
    }
    m_dt = parsed;
    m_status = valid;
    return TRUE;
}

CString COleDateTime::Format(LPCTSTR format) const {
    CString out;
    SYSTEMTIME st;
    int doy = 0;
    if (!format || !GetParts(st, doy)) return out;
    for (const wchar_t* p = format; *p; ++p) {
        if (*p != L'%') {
            out += *p;
            continue;
        }
        bool pad = true;
        // A # after the percent sign drops leading zeros; for c and x it selects the long form
        // instead.
        if (p[1] == L'#') {
            pad = false;
            ++p;
        }
        wchar_t code = p[1];
        // A percent sign that ends the format is dropped.
        if (!code) break;
        ++p;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        switch (code) {
        case L'a': out += CString(kDayNames[st.wDayOfWeek], 3); break;
        case L'A': out += kDayNames[st.wDayOfWeek]; break;
        case L'b': out += CString(kMonthNames[st.wMonth - 1], 3); break;
        case L'B': out += kMonthNames[st.wMonth - 1]; break;
        // Format calls itself for the composite codes. The inner formats contain no composite
        // code, so the recursion ends after one level.
        case L'c': out += Format(pad ? L"%m/%d/%y %H:%M:%S" : L"%A, %B %#d, %Y %H:%M:%S"); break;
        case L'x': out += Format(pad ? L"%m/%d/%y" : L"%A, %B %#d, %Y"); break;
        case L'X': out += Format(L"%H:%M:%S"); break;
        case L'd': AppendNumber(out, st.wDay, 2, pad); break;
        case L'H': AppendNumber(out, st.wHour, 2, pad); break;
        case L'I': AppendNumber(out, hour12, 2, pad); break;
        case L'j': AppendNumber(out, doy, 3, pad); break;
        case L'm': AppendNumber(out, st.wMonth, 2, pad); break;
        case L'M': AppendNumber(out, st.wMinute, 2, pad); break;
        case L'S': AppendNumber(out, st.wSecond, 2, pad); break;
        case L'p': out += st.wHour < 12 ? L"AM" : L"PM"; break;
        case L'w': AppendNumber(out, st.wDayOfWeek, 1, pad); break;
        case L'U': AppendNumber(out, WeekOfYear(doy, st.wDayOfWeek, 0), 2, pad); break;
        case L'W': AppendNumber(out, WeekOfYear(doy, st.wDayOfWeek, 1), 2, pad); break;
        case L'y': AppendNumber(out, st.wYear % 100, 2, pad); break;
        case L'Y': AppendNumber(out, st.wYear, 1, false); break;
        case L'%': out += L'%'; break;
        case L'z': case L'Z': break;  // no time zone is kept with the value
        default:
            // Unknown codes are copied with their percent sign, but a # between the two is lost.
            out += L'%';
            out += code;
            break;
        }
    }
    return out;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    if (m_status != valid || span.GetStatus() != COleDateTimeSpan::valid) return Invalid();
    // The sum must be taken on the straight line. Half a day after -1.25 is -0.75 + 0.5 = -0.25,
    // stored as -1.75, 18:00 on the same day; adding to the raw number would give -0.75, a day
    // late.
    double t = Linear(m_dt) + span.m_span;
    // The constructor marks a sum outside the supported dates as invalid.
    COleDateTime result(FromLinear(t));
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const {
    return *this + -span;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    COleDateTimeSpan span;
    if (m_status != valid || other.m_status != valid) {
        span.SetStatus(COleDateTimeSpan::invalid);
        return span;
    }
    // The span is in days, negative when other is the later date.
    span.m_span = Linear(m_dt) - Linear(other.m_dt);
    return span;
}

bool COleDateTime::operator<(const COleDateTime& other) const {
    // Raw numbers would order times within a day backwards below zero: -1.25 is 06:00 and -1.75 is
    // 18:00 of one day, but on the line -0.75 < -0.25.
    return Linear(m_dt) < Linear(other.m_dt);
}
