#pragma once

#include <QString>

#include <cstdint>

namespace kvl {

// The SQL text of a dictionary lookup by kind: 52 (by code), 53 and 54 (by category and
// lemma), 56 (the same among the entries tagged for `category`), 59 (category of a code);
// any other kind gives the empty text. Texts are quoted with the one quoting helper; codes
// go in unquoted, so the server compares them as numbers.
QString BuildDictSQL(int kind, const QString &S1, const QString &S2, std::int32_t category);

// A code as the unquoted decimal text kinds 52 and 59 take.
inline QString dictCode(std::int32_t cd)
{
    return QString::number(cd);
}

} // namespace kvl
