/*
 * Reads the system's yyyy-mm-dd date texts strictly, turns them into date values and checks
 * whether a day lies inside a start and end window; any unreadable text raises ConvertError.
 */
#include "datetext.h"

#include "converterror.h"
#include "datevalue.h"

#include <QString>

#include <cmath>

namespace kvl::datetext {

namespace {

// Only ASCII digits; QString::toInt would take blanks and signs too.
int digitsValue(QStringView part, qsizetype minDigits, qsizetype maxDigits, bool *ok)
{
    *ok = part.size() >= minDigits && part.size() <= maxDigits;
    if (!*ok)
        return 0;
    int value = 0;
    for (const QChar c : part) {
        // The loop goes on after a bad character, but ok stays false and the result is 0.
        if (c < u'0' || c > u'9')
            *ok = false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return *ok ? value : 0;
}

} // namespace

QDate readDate(QStringView text)
{
    const QStringView t = text.trimmed();
    const auto parts = t.split(u'-');
    QDate date;
    if (parts.size() == 3) {
        bool okYear = false;
        bool okMonth = false;
        bool okDay = false;
        const int year = digitsValue(parts[0], 4, 4, &okYear);
        const int month = digitsValue(parts[1], 1, 2, &okMonth);
        const int day = digitsValue(parts[2], 1, 2, &okDay);
        if (okYear && okMonth && okDay)
            date = QDate(year, month, day);
    }
    // A month or day out of range gives an invalid QDate, so day 31 in month 4 raises just like a
    // malformed text.
    if (!date.isValid())
        throw ConvertError(QStringLiteral("\"%1\" is not a valid date").arg(text));
    return date;
}

double dateValue(QStringView text)
{
    return toDateValue(readDate(text));
}

bool inWindow(QStringView start, QStringView end, double day)
{
    const double first = dateValue(start);
    const double last = dateValue(end);
    if (first == 0 || last == 0)
        return false;
    // The time of day is cut off, so any time on the last day still lies inside the window.
    const double whole = std::trunc(day);
    return first <= whole && whole <= last;
}

} // namespace kvl::datetext
