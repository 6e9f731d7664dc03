#pragma once

#include <QDate>
#include <QStringView>

// Dates as the system writes them ("yyyy-mm-dd") and the registration window.
namespace kvl::datetext {

// Year (four digits), month and day separated by "-", blanks around allowed; anything else,
// the empty text included, raises ConvertError.
QDate readDate(QStringView text);

// The date value (days from 1899-12-30) of readDate at time 0.
double dateValue(QStringView text);

// Start and end as date texts (readDate); false when either is the day 0; else whether the
// calendar day of the date value lies between them, both included.
bool inWindow(QStringView start, QStringView end, double day);

} // namespace kvl::datetext
