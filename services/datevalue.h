#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

// Dates cross the service interfaces as the class library's date-time value: days since
// 1899-12-30, the time of day as the fraction.
namespace kvl {

inline QDate dateValueEpoch()
{
    return QDate(1899, 12, 30);
}

inline double toDateValue(const QDate &date)
{
    return static_cast<double>(dateValueEpoch().daysTo(date));
}

inline double toDateValue(const QDateTime &dateTime)
{
    const double day = toDateValue(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction still counts forwards within the day.
    return day < 0 ? day - fraction : day + fraction;
}

// The whole-day part, read the way the class library reads it (truncation towards zero).
inline QDate dateOfValue(double value)
{
    return dateValueEpoch().addDays(static_cast<qint64>(std::trunc(value)));
}

inline QDateTime fromDateValue(double value)
{
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const int msecs = static_cast<int>(std::llround(fraction * 86400000.0));
    return QDateTime(dateOfValue(value), QTime(0, 0)).addMSecs(msecs);
}

} // namespace kvl
