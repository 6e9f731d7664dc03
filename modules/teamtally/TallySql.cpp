/*
 * Builds the SELECT texts of the team tally module, each limited to the meet and category
 * currently given by the common services. Every number taken from text passes through wholeNumber,
 * which throws kvl::ConvertError on a bad value. Every ordered read ends with FN_ID, so tied rows
 * keep one order between reads.
 */
#include "TallySql.h"

#include "F_Common.h"
#include "converterror.h"
#include "sqlquote.h"
#include "utf16text.h"

using kvl::plugin::fromServiceText;
using kvl::plugin::G_ComIF;

namespace teamtally {

namespace {

QString meet()
{
    return QString::number(G_ComIF->GetKVLID());
}

QString category()
{
    return QString::number(G_ComIF->GetBSXMLB());
}

// parseInteger returns no value for text that is not an integer, which becomes a ConvertError
// naming the text.
qint64 wholeNumber(const QString &text)
{
    const auto value = kvl::sql::parseInteger(text);
    if (!value)
        throw kvl::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}

// Rows tied on every ordering column come by id, as the reports print them: the server's
// own order of ties changes from one read to the next.
constexpr QLatin1String TieBreak(",FN_ID");

QString meetAndCategory()
{
    return QStringLiteral(" WHERE FN_KVL_ID = ") + meet() + QStringLiteral(" AND FN_XMLB_ID = ") +
           category();
}

QString columnsOf(const QString &columns, const QString &table)
{
    return fromServiceText(G_ComIF->GetSXsql1(31, kvl::u16(columns), kvl::u16(table)));
}

// With places "3" and groups "2", the column list gains ",FN_d1ms,FN_d2ms,FN_d3ms,FN_zf1,FN_zf2".
// A count of 0 or less adds no columns.
QString tableOne(const QString &places, const QString &groups)
{
    QString sql = QStringLiteral("SELECT FN_KVL_ID,FN_ID,FC_dwmc,FN_bsmcjf,FN_pjljf,FN_BSF,FN_JJF,"
                                 "FN_JFHJ,FN_zfmc,FN_tjfzbh,FN_JF");
    const qint64 placeCount = wholeNumber(places);
    const qint64 groupCount = wholeNumber(groups);
    for (qint64 i = 1; i <= placeCount; ++i)
        sql += QStringLiteral(",FN_d%1ms").arg(i);
    for (qint64 j = 1; j <= groupCount; ++j)
        sql += QStringLiteral(",FN_zf%1").arg(j);
    return sql + QStringLiteral(" From kvl_ttzfb1") + meetAndCategory() +
           QStringLiteral(" ORDER BY FN_JFHJ DESC,FN_JF DESC") + TieBreak;
}

} // namespace

// The fourth text is ignored. Any kind other than 1, 5, 9, 10 or 16 gives the empty text.
QString GetTallySql(int kind, const QString &Text1, const QString &Text2, const QString &)
{
    switch (kind) {
    case 1:
        return QStringLiteral("select DISTINCT FC_fzm from kvl_ttzfxm") + meetAndCategory();
    case 5:
        return tableOne(Text1, Text2);
    case 9:
        // Text1 is the column list and Text2 the table for the common services' builder. The rows
        // are then sorted by FN_tjfzbh, then by total and score, highest first.
        return columnsOf(Text1, Text2) +
               QStringLiteral(" ORDER BY FN_tjfzbh,FN_JFHJ DESC,FN_JF DESC") + TieBreak;
    case 10:
        // Text1 must be a whole number, otherwise ConvertError is thrown before any text is
        // returned.
        return QStringLiteral("SELECT * FROM kvl_ttzfb4") + meetAndCategory() +
               QStringLiteral(" and FN_ttzfb_id = ") + kvl::sql::number(wholeNumber(Text1));
    case 16:
        return columnsOf(Text1, Text2) +
               QStringLiteral(" ORDER BY FN_tjfzbh DESC,FN_ttzf DESC,FN_JF DESC,") +
               QStringLiteral("FN_jps DESC,FN_yps DESC") + TieBreak;
    default:
        return {};
    }
}

} // namespace teamtally
