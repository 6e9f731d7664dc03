#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kvl {

// Text rules of the class library that the dictionary data follows.

// Splits a dictionary memo into its items the way the class library reads a comma text:
// commas and blanks (codes 1..32) both separate items, an item in double quotes may hold
// them ("" inside stands for one quote), two commas give an empty item and a comma at the
// very end a final empty one.
QStringList splitCommaText(const QString &text);

// The value of the first item that begins with `letter` (case-sensitive): the rest of that
// item, possibly empty; none when no item begins with it (a longer `letter` never matches).
// Trimmed the class library's way: characters with codes up to 32 go at both ends.
QString trimBlanks(const QString &text);

std::optional<QString> memoElement(const QString &memo, const QString &letter);

} // namespace kvl
