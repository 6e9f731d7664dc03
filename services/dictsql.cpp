/*
 * Builds the SQL text for each dictionary lookup kind.
 */
#include "dictsql.h"

#include "sqlquote.h"

namespace kvl {

QString BuildDictSQL(int kind, const QString &S1, const QString &S2, std::int32_t category)
{
    switch (kind) {
    case 52:
        // S1 is appended as given, so it must already be a number's text, such as dictCode gives.
        return QStringLiteral("select * from KVL_DICT WHERE code = ") + S1;
    case 53:
    case 54:
        return QStringLiteral("select * from KVL_DICT WHERE TRIM(category) = ") + sql::quote(S1) +
               QStringLiteral(" and TRIM(lemma) = ") + sql::quote(S2);
    case 56:
        return QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = ") + sql::quote(S1) +
               QStringLiteral(" and TRIM(lemma) = ") + sql::quote(S2) +
               QStringLiteral(" AND MEMO like '%[L") + QString::number(category) +
               QStringLiteral("]%'");
    case 59:
        return QStringLiteral("select category from KVL_DICT WHERE code = ") + S1;
    default:
        return {};
    }
}

} // namespace kvl
