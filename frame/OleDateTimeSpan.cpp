/*
 * Does arithmetic on day spans held as a double plus a status. The binary operators merge both
 * statuses first, and the sum or difference survives only if the merged status is valid. The part
 * getters all start from one rounded count of seconds, so they agree with each other.
 */
#include "frame/OleDateTimeSpan.h"
#include <cmath>

namespace {

COleDateTimeSpan::DateTimeSpanStatus Combined(COleDateTimeSpan::DateTimeSpanStatus a,
                                              COleDateTimeSpan::DateTimeSpanStatus b) {
    // Null is tested before invalid, so null with invalid gives null.
    if (a == COleDateTimeSpan::null || b == COleDateTimeSpan::null) return COleDateTimeSpan::null;
    if (a != COleDateTimeSpan::valid || b != COleDateTimeSpan::valid) return COleDateTimeSpan::invalid;
    return COleDateTimeSpan::valid;
}

COleDateTimeSpan WithStatus(double days, COleDateTimeSpan::DateTimeSpanStatus status) {
    COleDateTimeSpan span(status == COleDateTimeSpan::valid ? days : 0.0);
    // The constructor has just marked the span valid, so the status must be set after it.
    span.SetStatus(status);
    return span;
}

}

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) {
    // Parts are not range-checked: 0 days and 30 hours gives 1.25, and negative parts subtract.
    m_span = days + hours / 24.0 + minutes / (24.0 * 60.0) + seconds / (24.0 * 60.0 * 60.0);
    m_status = valid;
}

long long COleDateTimeSpan::RoundedSeconds() const {
    // Fractions such as 1/24 are inexact in binary; truncating could lose a second.
    return std::llround(m_span * 86400.0);
}

LONG COleDateTimeSpan::GetDays() const { return static_cast<LONG>(RoundedSeconds() / 86400); }
// For 1 day 2:03:04 the count is 93784; the remainder 7384 gives 2 hours.
LONG COleDateTimeSpan::GetHours() const { return static_cast<LONG>(RoundedSeconds() % 86400 / 3600); }
LONG COleDateTimeSpan::GetMinutes() const { return static_cast<LONG>(RoundedSeconds() % 3600 / 60); }
LONG COleDateTimeSpan::GetSeconds() const { return static_cast<LONG>(RoundedSeconds() % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const {
    return WithStatus(m_span + other.m_span, Combined(m_status, other.m_status));
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const {
    return WithStatus(m_span - other.m_span, Combined(m_status, other.m_status));
}

COleDateTimeSpan COleDateTimeSpan::operator-() const {
    return WithStatus(-m_span, m_status);
}
