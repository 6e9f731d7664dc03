#pragma once

#include <QStringView>

// Result texts as typed ("1:02:03.5*7", "12.5") and their sortable numeric form.
namespace kvl::result {

// -99: no value.
inline constexpr double noValue = -99;

// Every character a decimal digit (any script), "." or "-"; the empty text passes.
bool isNumStr(QStringView text);

// A text that passed isNumStr as a number: ASCII digits, an optional leading "-", at most one
// "."; anything else raises ConvertError.
double readNumber(QStringView text);

// Times with ":" in seconds, thousandths after the first "*"; 0 and the empty text give -99.
// Raises ConvertError for a part that passes isNumStr but is no number.
double bscjToInt1(QStringView text);
// The same, never negative.
double bscjToInt2(QStringView text);

} // namespace kvl::result
