#pragma once
// A date value that reads a date or time out of text a user typed. The text goes to the system's
// parser (in the locale it is given) after its a.m./p.m. marker is put in the form that parser reads
// ("10 a.m." becomes "10 AM "). Words such as TODAY or NEXT WEEK name no date: they are refused.
#include "frame/OleDateTime.h"
#include "frame/Map.h"

class COleDateTimeEx : public COleDateTime {
public:
    COleDateTimeEx();
    // Copies the date and status only: the hour option and threshold start again at 0 and 7.
    COleDateTimeEx(const COleDateTimeEx& other);
    COleDateTimeEx(const COleDateTime& other);
    COleDateTimeEx& operator=(const COleDateTimeEx& other) = default;
    virtual ~COleDateTimeEx();

    virtual void Assign(const COleDateTime& other);    // date and status
    virtual void Assign(const COleDateTimeEx& other);  // date, status, hour option and threshold
    // Kind 0 any day, 1 a weekday, 2 a weekend day, 3 to 9 Sunday to Saturday; any other kind: FALSE.
    virtual BOOL IsDayClass(int kind) const;
    // Flags of the system parser: 0 date and/or time, VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY (then a text
    // holding only a time is refused). On failure the status becomes invalid, the date stays, result 0.
    virtual BOOL ParseText(LPCTSTR text, DWORD flags, LCID locale);
    virtual int GetHourThreshold() const { return m_nHourThreshold; }
    virtual void SetHourThreshold(int threshold);  // 1 to 11, others ignored
    virtual int GetHourOption() const { return m_nHourOption; }
    virtual void SetHourOption(int option);  // 0 to 3, others ignored
    virtual BOOL IsWeekend() const;
    virtual BOOL IsWeekday() const;  // Monday to Friday of a valid date
    virtual BOOL IsSunday() const { return GetDayOfWeek() == 1; }
    virtual BOOL IsMonday() const { return GetDayOfWeek() == 2; }
    virtual BOOL IsTuesday() const { return GetDayOfWeek() == 3; }
    virtual BOOL IsWednesday() const { return GetDayOfWeek() == 4; }
    virtual BOOL IsThursday() const { return GetDayOfWeek() == 5; }
    virtual BOOL IsFriday() const { return GetDayOfWeek() == 6; }
    virtual BOOL IsSaturday() const { return GetDayOfWeek() == 7; }
    virtual BOOL IsJanuary() const { return GetMonth() == 1; }
    virtual BOOL IsFebruary() const { return GetMonth() == 2; }
    virtual BOOL IsMarch() const { return GetMonth() == 3; }
    virtual BOOL IsApril() const { return GetMonth() == 4; }
    virtual BOOL IsMay() const { return GetMonth() == 5; }
    virtual BOOL IsJune() const { return GetMonth() == 6; }
    virtual BOOL IsJuly() const { return GetMonth() == 7; }
    virtual BOOL IsAugust() const { return GetMonth() == 8; }
    virtual BOOL IsSeptember() const { return GetMonth() == 9; }
    virtual BOOL IsOctober() const { return GetMonth() == 10; }
    virtual BOOL IsNovember() const { return GetMonth() == 11; }
    virtual BOOL IsDecember() const { return GetMonth() == 12; }
    virtual BOOL IsLeapYear() const { return IsLeapYear(GetYear()); }
    virtual BOOL IsLeapYear(int year) const;
    virtual BOOL IsValid() const { return GetStatus() == valid; }

    // Calendar helpers.
    // 1 to 12 for "JANUARY" or "JAN" to "DECEMBER" or "DEC", in any case, trailing blanks cut; else 0.
    static int GetMonthFromName(LPCTSTR name);
    // Whether the first or last blank-separated word of a text is `word` (in any case).
    static BOOL StartsWithWord(LPCTSTR text, LPCTSTR word);
    static BOOL EndsWithWord(LPCTSTR text, LPCTSTR word);
    // Whether the first or last word is a number: digits and '-' only.
    static BOOL IsFirstWordNumber(LPCTSTR text);
    static BOOL IsLastWordNumber(LPCTSTR text);
    // The n-th (from 1) day of a weekday (1 Sunday to 7 Saturday) after today or before it, at most 200
    // days away; not valid when there is none.
    static COleDateTime GetNthWeekdayFromToday(int n, int weekday, BOOL after);
    // The n-th (from 1) day of a weekday in a month; not valid when the month has fewer.
    static COleDateTime GetNthWeekdayOfMonth(int n, int weekday, int month, int year);
    // The same in this year, or in the next when this year's has passed.
    static COleDateTime GetNthWeekdayOfMonth(int n, int weekday, int month);
    // Moved by whole months, the day cut to the length of the month it lands in; the time is kept.
    static COleDateTime AddMonths(const COleDateTime& date, int months);
    // 28 to 31, or 0 for a month outside 1 to 12.
    static int GetDaysInMonth(int month, int year);
    // Easter Sunday by Gauss's rule (exact for the years 1900 to 2199).
    static COleDateTime GetEasterSunday(int year);
    // The text trimmed, in capitals, blanks run together, and each abbreviation of the keyword table
    // ("T", "NW", "XE", ...) written out ("TODAY", "NEXT WEEK", "CHRISTMAS EVE", ...).
    static CString ExpandKeywords(LPCTSTR text);
    // The process's keyword table, abbreviation to keyword, filled on the first construction.
    static const CMapStringToString& GetKeywords();

private:
    int m_nHourOption;     // kept and copied; no step reads it
    int m_nHourThreshold;  // kept and copied; no step reads it
};
