/*
 * Turns a query kind and the form's parameter list into SQL text. Each statement is limited to the
 * meet and category that the common services report, and both are read again on every build. Each
 * parameter goes through item, which parses it and writes the parsed number back, so the text
 * holds that number and not the item's own characters. optional drops a filter when its item is
 * empty; required always writes it. GetResultSql hands kinds 1 to 6 to one builder each, and every
 * builder reads its items by fixed position, so the caller's list order is part of the contract.
 */
#include "ResultSql.h"

#include "F_Common.h"
#include "converterror.h"
#include "sqlquote.h"

namespace resultq {

using kvl::plugin::G_ComIF;

namespace {

// The meet id from the common services, written with the same number formatter as the items. It is
// read on every build, so a change of meet shows up in the next statement.
QString meet()
{
    return kvl::sql::number(qint64(G_ComIF->GetKVLID()));
}

QString category()
{
    return kvl::sql::number(qint64(G_ComIF->GetBSXMLB()));
}

// Item i of the list (the empty text past its end), as a number written from its parsed value;
// the empty text stays empty.
QString item(const QStringList &params, int i)
{
    // Trimmed first, so an item of only spaces counts as empty and drops an optional filter.
    const QString text = params.value(i).trimmed();
    if (text.isEmpty())
        return {};
    // Text that does not parse throws ConvertError. The message quotes the untrimmed item and its
    // position i, so the operator sees exactly what was passed.
    const auto value = kvl::sql::parseInteger(text);
    if (!value)
        throw kvl::ConvertError(QStringLiteral("'%1' is not a valid integer value (item %2)")
                                    .arg(params.value(i))
                                    .arg(i));
    return kvl::sql::number(*value);
}

// " AND <column> = <item>" when the item is not empty.
QString optional(const QString &column, const QStringList &params, int i)
{
    // An empty item adds no condition. For example, an empty sex item keeps both sexes in the
    // list.
    const QString n = item(params, i);
    return n.isEmpty() ? QString() : QStringLiteral(" AND ") + column + QStringLiteral(" = ") + n;
}

// " AND <column> = <item>" whatever the item holds: these kinds need every item.
QString required(const QString &column, const QStringList &params, int i)
{
    // The condition is written even for an empty item, so callers must fill every position that
    // these kinds read.
    return QStringLiteral(" AND ") + column + QStringLiteral(" = ") + item(params, i);
}

// Results are joined to their grouping through FN_CSFZ_ID. The LEFT JOIN keeps a result that has
// no grouping, but any filter on a B column then drops that row, because B's columns are NULL
// there.
QString resultsOfMeet(const QString &select)
{
    return select +
           QStringLiteral(" FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON A.FN_CSFZ_ID = B.FN_ID "
                          "WHERE A.FN_KVL_ID = ") +
           meet() + QStringLiteral(" AND A.FN_XMLB_ID = ") + category();
}

// Items 0 (level id) and 1 (sex), both optional. GROUP BY gives one row per unit that has a
// result, and unit 0 is left out.
QString units(const QStringList &p)
{
    return resultsOfMeet(QStringLiteral("SELECT A.FN_DW_ID,A.FN_DW_BH,A.FC_DW_MC")) +
           optional(QStringLiteral("B.FN_CSJB_ID"), p, 0) +
           optional(QStringLiteral("B.FN_XB_ID"), p, 1) +
           QStringLiteral(" AND A.FN_DW_ID != 0 GROUP BY A.FN_DW_ID");
}

// Event names join within the grouping's meet and category, as the results do.
QString events(const QStringList &p)
{
    // Filters here apply to A, the grouping table itself, so an event is listed once it has a
    // grouping, even if no result has been entered for it yet.
    return QStringLiteral("SELECT A.FN_CSXM_ID,B.FC_CSXM_NAME FROM kvl_bsfz A LEFT JOIN "
                          "kvl_csbsxmb B ON B.FN_CSXM_DM = A.FN_CSXM_ID and B.FN_KVL_ID = "
                          "A.FN_KVL_ID and B.FN_XMLB_ID = A.FN_XMLB_ID WHERE A.FN_KVL_ID = ") +
           meet() + QStringLiteral(" AND A.FN_XMLB_ID = ") + category() +
           optional(QStringLiteral("A.FN_CSJB_ID"), p, 0) +
           optional(QStringLiteral("A.FN_XB_ID"), p, 1) +
           QStringLiteral(" AND A.FN_CSXM_ID != 0 GROUP BY A.FN_CSXM_ID");
}

// Items 0 (level), 1 (sex) and 2 (unit), each optional. There is one row per athlete, keyed by
// FN_YDY_ID1, and athlete 0 is left out.
QString athletes(const QStringList &p)
{
    return resultsOfMeet(QStringLiteral("SELECT A.FN_YDY_ID1,A.FC_YDY_BH1,A.FC_YDY_XM")) +
           optional(QStringLiteral("B.FN_CSJB_ID"), p, 0) +
           optional(QStringLiteral("B.FN_XB_ID"), p, 1) +
           optional(QStringLiteral("A.FN_DW_ID"), p, 2) +
           QStringLiteral(" AND A.FN_YDY_ID1 != 0 GROUP BY A.FN_YDY_ID1");
}

QString rounds(const QStringList &p)
{
    // Items 0 to 3 (level, sex, event, round) are all required. The form reads FN_ZSC from the
    // first row to list rounds, and FN_BS_FZ to count a round's groups.
    return QStringLiteral("SELECT FN_ZSC,FN_BS_FZ FROM kvl_bsfz WHERE FN_KVL_ID = ") + meet() +
           QStringLiteral(" AND FN_XMLB_ID = ") + category() +
           required(QStringLiteral("FN_CSJB_ID"), p, 0) +
           required(QStringLiteral("FN_XB_ID"), p, 1) +
           required(QStringLiteral("FN_CSXM_ID"), p, 2) + required(QStringLiteral("FN_SC"), p, 3);
}

// One row per heat held, with its number: heats need not run 1, 2, 3 without a gap.
QString heats(const QStringList &p)
{
    // Items 0 to 4 (level, sex, event, round, group) are all required. FN_BSLS > 0 leaves out
    // results that have no heat, and GROUP BY keeps one row per heat number.
    return resultsOfMeet(QStringLiteral("SELECT A.FN_ID,B.FN_ZLS,A.FN_BSLS")) +
           required(QStringLiteral("B.FN_CSJB_ID"), p, 0) +
           required(QStringLiteral("B.FN_XB_ID"), p, 1) +
           required(QStringLiteral("B.FN_CSXM_ID"), p, 2) +
           required(QStringLiteral("B.FN_SC"), p, 3) +
           required(QStringLiteral("A.FN_FZ_BH"), p, 4) +
           QStringLiteral(" AND A.FN_BSLS > 0 GROUP BY A.FN_BSLS");
}

// Item 8 picks the last sort key, and item 9 sets the direction of results. Ordering "0" with item
// 9 "0" gives ",A.FD_BSCJ Desc"; with item 9 empty it gives ",A.FD_BSCJ". "1" sorts by place
// ascending and "2" by points descending. Any other text, "3" included, sorts by totals
// descending.
QString orderingSuffix(const QStringList &p)
{
    const QString ordering = p.value(8).trimmed();
    if (ordering == QStringLiteral("0"))
        return p.value(9).trimmed() == QStringLiteral("0") ? QStringLiteral(",A.FD_BSCJ Desc")
                                                           : QStringLiteral(",A.FD_BSCJ");
    if (ordering == QStringLiteral("1"))
        return QStringLiteral(",A.FN_BS_MC");
    if (ordering == QStringLiteral("2"))
        return QStringLiteral(",A.FN_BS_FS Desc");
    return QStringLiteral(",A.FN_BS_JF Desc");
}

// The event names join within the result's own meet and category: an event code is reused by
// every meet of the database, and matching it alone would show another meet's name and join
// each result once per meet that uses the code.
QString results(const QStringList &p)
{
    // Items 0 to 7 filter level, sex, unit, athlete, event, round, group and heat, each optional.
    // FC_BS_CJ is cut before its first '*', so "12.5*2" shows as "12.5". GROUP BY A.FN_ID keeps
    // one row per result, whatever the joins add.
    return QStringLiteral(
               "SELECT A.FN_ID,B.FN_fzzl,C.FC_CSJB_NAME,D.FC_CSDW_NAME,IF(B.FN_XB_ID = "
               "1,'男','女') AS FC_XB,CONCAT(TRIM(A.FC_YDY_XM),'(',TRIM(A.FC_YDY_BH1),')') AS "
               "FC_NAME,E.FC_CSXM_NAME,B.FN_SC,A.FN_FZ_BH,A.FN_BSLS,IF(LOCATE('*',A.FC_BS_CJ) = "
               "0,A.FC_BS_CJ,SUBSTRING(A.FC_BS_CJ,1,LOCATE('*',A.FC_BS_CJ)-1)) as "
               "FC_BS_CJ,A.FD_BSCJ,A.FN_BS_MC,A.FN_BS_FS,A.FN_BS_JF,CASE A.FN_SFHS WHEN 1 THEN "
               "'胜' WHEN 2 THEN '平' WHEN 3 THEN '负' ELSE ' ' END AS FC_HS,IF(A.FN_SF_DB = "
               "1,'是',' ') AS FC_DB,A.FC_JLMC FROM kvl_bscj A LEFT JOIN kvl_bsfz B ON "
               "A.FN_CSFZ_ID = B.FN_ID LEFT JOIN KVL_CSJBB C ON B.FN_CSJB_ID = C.FN_ID LEFT JOIN "
               "kvl_csdwb D ON A.FN_DW_ID = D.FN_ID LEFT JOIN kvl_csbsxmb E ON B.FN_CSXM_ID = "
               "E.FN_CSXM_DM AND E.FN_KVL_ID = A.FN_KVL_ID AND E.FN_XMLB_ID = A.FN_XMLB_ID WHERE "
               "A.FN_KVL_ID = ") +
           meet() + QStringLiteral(" AND A.FN_XMLB_ID = ") + category() +
           optional(QStringLiteral("B.FN_CSJB_ID"), p, 0) +
           optional(QStringLiteral("B.FN_XB_ID"), p, 1) +
           optional(QStringLiteral("A.FN_DW_ID"), p, 2) +
           optional(QStringLiteral("A.FN_YDY_ID1"), p, 3) +
           optional(QStringLiteral("B.FN_CSXM_ID"), p, 4) +
           optional(QStringLiteral("B.FN_SC"), p, 5) +
           optional(QStringLiteral("A.FN_FZ_BH"), p, 6) +
           optional(QStringLiteral("A.FN_BSLS"), p, 7) +
           QStringLiteral(" GROUP BY A.FN_ID ORDER BY B.FN_SC,A.FN_FZ_BH") + orderingSuffix(p);
}

} // namespace

// Each kind maps onto exactly one builder. Any kind outside 1 to 6 gives the empty text and reads
// no parameter.
QString GetResultSql(int kind, const QStringList &params)
{
    switch (kind) {
    case 1:
        return units(params);
    case 2:
        return events(params);
    case 3:
        return athletes(params);
    case 4:
        return rounds(params);
    case 5:
        return heats(params);
    case 6:
        return results(params);
    default:
        return {};
    }
}

} // namespace resultq
