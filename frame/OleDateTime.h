#pragma once
// A date and time as an automation DATE: days since 30 December 1899, the fraction being the time
// of day (before that date the fraction still counts forward: -1.25 is 29 December 1899, 6:00).
// Valid values lie between 1 January 100 and 31 December 9999; times are kept to the second.
#include "frame/FrameApi.h"
#include "frame/String.h"
#include "frame/OleDateTimeSpan.h"

// The 16-bit name for GetTickCount would take the place of COleDateTime::GetCurrentTime.
#undef GetCurrentTime

class FRAME_API COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dt);  // not valid outside the years 100 to 9999
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    COleDateTime(const SYSTEMTIME& time);

    // The local date and time, to the second.
    static COleDateTime GetCurrentTime();

    DATE m_dt;
    DateTimeStatus m_status;

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // Parts of a valid value; -1 for any other.
    int GetYear() const;
    int GetMonth() const;                // 1 to 12
    int GetDay() const;                  // 1 to 31
    int GetHour() const;                 // 0 to 23
    int GetMinute() const;               // 0 to 59
    int GetSecond() const;               // 0 to 59
    int GetDayOfWeek() const;            // 1 Sunday to 7 Saturday
    int GetDayOfYear() const;            // 1 to 366
    BOOL GetAsSystemTime(SYSTEMTIME& time) const;  // FALSE for a value that is not valid

    // Each returns 0 and makes the value valid, or returns 1 and makes it invalid when a part is out of
    // range (the value is then left as it was). SetDate gives midnight, SetTime the zero date.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    COleDateTime& operator=(DATE dt) { return *this = COleDateTime(dt); }
    COleDateTime& operator=(const SYSTEMTIME& time) { return *this = COleDateTime(time); }

    // The system's date parser with its flags (VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY) and locale.
    // On failure the value becomes the zero date, not valid, and the result is FALSE.
    BOOL ParseDateTime(LPCTSTR text, DWORD flags = 0, LCID locale = LANG_USER_DEFAULT);

    // strftime codes (%Y %m %d %H %M %S %I %p %y %j %w %U %W %a %A %b %B %c %x %X %%, and %#d and
    // the like without leading zeros); names in English. An empty text for a value that is not valid.
    CString Format(LPCTSTR format) const;

    // Arithmetic and order by the time line, not the stored number (they differ before 1900).
    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTimeSpan operator-(const COleDateTime& other) const;  // not valid, and zero, unless both are
    COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }

    bool operator==(const COleDateTime& other) const { return m_status == other.m_status && m_dt == other.m_dt; }
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

private:
    // Broken down to the second; false for a value that is not valid.
    bool GetParts(SYSTEMTIME& parts, int& dayOfYear) const;
};
