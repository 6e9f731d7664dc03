/*
 * Builds the SQL text of the team events: the free-athlete and member lists, the join and release
 * updates, the team INSERT, and the FOR UPDATE reads that lock rows inside a caller's transaction.
 * Every statement is limited to the current meet and category, read from the common services each
 * time a statement is built. Numbers given as text are parsed and written again from their value,
 * and texts go through kvl::sql::quote. A bad number raises kvl::ConvertError and an absent list
 * parameter raises std::out_of_range, so no statement carrying an unchecked value is returned. An
 * unknown kind gives the empty text.
 */
#include "TeamSql.h"

#include "F_Common.h"
#include "TextHelpers.h"
#include "converterror.h"
#include "dataset.h"
#include "sqlquote.h"

#include <stdexcept>

namespace teamevt {

using kvl::plugin::G_ComIF;
using kvl::plugin::PadZeros;
using kvl::plugin::ZeroIfBlank;

namespace {

QString meet()
{
    return kvl::sql::number(qint64(G_ComIF->GetKVLID()));
}

QString category()
{
    return kvl::sql::number(qint64(G_ComIF->GetBSXMLB()));
}

// A whole number written from its parsed value; a blank text counts as 0.
QString integerText(const QString &text, const QString &what)
{
    const auto value = kvl::sql::parseInteger(ZeroIfBlank(text));
    if (!value)
        throw kvl::ConvertError(
            QStringLiteral("'%1' is not a valid number for %2").arg(text, what));
    return kvl::sql::number(*value);
}

// Works like integerText, for decimal columns such as FD_ZGS_CJ.
QString decimalText(const QString &text, const QString &what)
{
    const auto value = kvl::sql::parseNumber(ZeroIfBlank(text));
    if (!value)
        throw kvl::ConvertError(
            QStringLiteral("'%1' is not a valid number for %2").arg(text, what));
    return kvl::sql::number(*value);
}

// A team id: a whole number, never blank, so no statement matches every team-less row.
QString teamId(const QString &text)
{
    // Checked before integerText, which would turn a blank text into 0.
    if (text.trimmed().isEmpty())
        throw kvl::ConvertError(QStringLiteral("'' is not a valid team id"));
    return integerText(text, QStringLiteral("FN_TTID"));
}

const QString &item(const QStringList &params, int index)
{
    // A parameter past the list's end raises std::out_of_range naming its index, before
    // QStringList::at is reached.
    if (index >= params.size())
        throw std::out_of_range("team statement parameter " + std::to_string(index) +
                                " is missing");
    return params.at(index);
}

// Lists the athletes of this meet and category with their registrations. Callers append conditions
// on B in the WHERE clause, which keeps only athletes with a matching registration row.
QString athleteSelect()
{
    return QStringLiteral(
               "select A.FN_ID,A.FC_YDY_ID,A.FC_YDY_XM,B.FC_BMCJ,B.FC_ZHCJ from kvl_ydyb "
               "A left join kvl_ydybsxmb B ON A.FN_ID = B.FN_YDY_ID2 WHERE "
               "A.FN_KVL_ID = ") +
           meet() + QStringLiteral(" AND A.FN_XMLB_ID = ") + category();
}

QString fieldText(kvl::DataSet *ds, const char *name)
{
    return ds->field(QLatin1String(name)).asString();
}

QString integerField(kvl::DataSet *ds, const char *name)
{
    return integerText(fieldText(ds, name), QLatin1String(name));
}

QString quotedTrimmed(kvl::DataSet *ds, const char *name)
{
    return kvl::sql::quote(fieldText(ds, name).trimmed());
}

QString teamInsert(kvl::DataSet *ds)
{
    // The values follow the column list one for one, 20 of each, so a new column needs its value
    // at the same place. Blank number fields become 0; a team without a level gets FN_JB_ID 0.
    const QStringList values = {
        meet(),
        category(),
        integerField(ds, "FN_DW_ID"),
        integerField(ds, "FN_DW_BH"),
        quotedTrimmed(ds, "FC_DBD_MC"),
        integerField(ds, "FN_JB_ID"),
        integerField(ds, "FN_JB_BH"),
        integerField(ds, "FN_XM_ID"),
        integerField(ds, "FN_XM_DM"),
        quotedTrimmed(ds, "FC_TTBH"),
        quotedTrimmed(ds, "FC_TT_XM"),
        quotedTrimmed(ds, "FC_BMCJ"),
        quotedTrimmed(ds, "FC_ZHCJ"),
        quotedTrimmed(ds, "FC_ZGS_CJ"),
        decimalText(fieldText(ds, "FD_ZGS_CJ"), QStringLiteral("FD_ZGS_CJ")),
        integerField(ds, "FN_XB"),
        integerField(ds, "FN_ID"),
        integerField(ds, "FN_SFZZ"),
        integerField(ds, "FN_SFQR"),
        quotedTrimmed(ds, "FC_BZ"),
    };
    return QStringLiteral("INSERT INTO kvl_ttxmb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_DW_BH,FC_DBD_MC,"
                          "FN_JB_ID,FN_JB_BH,FN_XM_ID,FN_XM_DM,FC_TTBH,FC_TT_XM,FC_BMCJ,FC_ZHCJ,"
                          "FC_ZGS_CJ,FD_ZGS_CJ,FN_XB,FN_ID,FN_SFZZ,FN_SFQR,FC_BZ) VALUES(") +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

// Kind 1 gives the members of team param; kind 2 unlinks every registration of team param. Kind 3
// gives the category's events whose dictionary memo holds the marker text. Kind 4 gives all teams
// with sex text and level and unit names. Kinds 3 and 4 ignore param.
QString GetTeamSql(int kind, const QString &param)
{
    switch (kind) {
    case 1:
        return athleteSelect() + QStringLiteral(" AND B.FN_TTID = ") + teamId(param);
    case 2:
        return QStringLiteral(
                   "UPDATE kvl_ydybsxmb SET FN_TTID = 0,FC_TTBH = '' WHERE FN_KVL_ID = ") +
               meet() + QStringLiteral(" AND FN_XMLB_ID = ") + category() +
               QStringLiteral(" AND FN_TTID = ") + teamId(param);
    case 3:
        return QStringLiteral(
                   "SELECT A.* FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON A.FN_CSXM_DM = "
                   "B.CODE WHERE A.FN_KVL_ID = ") +
               meet() + QStringLiteral(" AND A.FN_XMLB_ID = ") + category() +
               QStringLiteral(" AND B.MEMO lIKE '%X112002%'");
    case 4:
        // Follows the sex rule used when adding a team: 1 is one text and any other value is the
        // other.
        return QStringLiteral("SELECT A.*,IF(FN_XB = 1,'男','女') as FC_CXB,B.FC_CSJB_NAME,"
                              "C.FC_CSDW_NAME from kvl_ttxmb A LEFT JOIN kvl_csjbb B ON A.FN_JB_ID "
                              "= B.FN_ID LEFT JOIN kvl_csdwb C ON A.FN_DW_ID = C.FN_ID WHERE "
                              "A.FN_KVL_ID = ") +
               meet() + QStringLiteral(" AND A.FN_XMLB_ID = ") + category();
    default:
        return {};
    }
}

QString GetTeamListSql(int kind, const QStringList &params)
{
    switch (kind) {
    case 1: {
        // Takes the free athletes of one sex, unit and event. The level filter is added only when
        // params[3] is not exactly "0": "0" lists every level, "7" only level 7.
        QString sql = athleteSelect() + QStringLiteral(" AND A.FN_YDY_XBH = ") +
                      integerText(item(params, 0), QStringLiteral("FN_YDY_XBH")) +
                      QStringLiteral(" AND A.FN_YDY_DWID = ") +
                      integerText(item(params, 1), QStringLiteral("FN_YDY_DWID")) +
                      QStringLiteral(" AND B.FN_CSXM_DM = ") +
                      integerText(item(params, 2), QStringLiteral("FN_CSXM_DM")) +
                      QStringLiteral(" AND ( B.FN_TTID IS NULL OR B.FN_TTID = 0)");
        if (item(params, 3) != QLatin1String("0"))
            sql += QStringLiteral(" AND A.FN_YDY_JBID = ") +
                   integerText(item(params, 3), QStringLiteral("FN_YDY_JBID"));
        return sql;
    }
    case 2:
        // Sets the team and team number on the registration of athlete params[2] in event
        // params[3].
        return QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = ") +
               integerText(item(params, 0), QStringLiteral("FN_TTID")) +
               QStringLiteral(",FC_TTBH = ") + kvl::sql::quote(item(params, 1)) +
               QStringLiteral(" WHERE FN_KVL_ID = ") + meet() +
               QStringLiteral(" AND FN_XMLB_ID = ") + category() +
               QStringLiteral(" AND FN_YDY_ID2 = ") +
               integerText(item(params, 2), QStringLiteral("FN_YDY_ID2")) +
               QStringLiteral(" AND FN_CSXM_DM = ") +
               integerText(item(params, 3), QStringLiteral("FN_CSXM_DM"));
    default:
        return {};
    }
}

QString GetTeamInsertSql(kvl::DataSet *rows, int kind)
{
    if (kind != 1)
        return {};
    return teamInsert(rows);
}

QString ReleaseMemberSql(const QString &team, const QString &athleteId, const QString &eventCode)
{
    // Uses the join update with team 0 and an empty number, plus a condition on the current team,
    // so a registration moved to another team is left unchanged.
    return GetTeamListSql(2, {QStringLiteral("0"), QString(), athleteId, eventCode}) +
           QStringLiteral(" AND FN_TTID = ") + teamId(team);
}

QString LockTeamSql(const QString &team)
{
    // FOR UPDATE keeps the row locked until the caller's transaction ends; a blank team raises
    // before any text is returned.
    return QStringLiteral("SELECT FN_ID FROM kvl_ttxmb WHERE FN_KVL_ID = ") + meet() +
           QStringLiteral(" AND FN_XMLB_ID = ") + category() + QStringLiteral(" AND FN_ID = ") +
           teamId(team) + QStringLiteral(" FOR UPDATE");
}

QString LockMemberCountSql(const QString &team)
{
    return QStringLiteral("SELECT count(*) AS CN FROM kvl_ydybsxmb WHERE FN_KVL_ID = ") + meet() +
           QStringLiteral(" AND FN_XMLB_ID = ") + category() + QStringLiteral(" AND FN_TTID = ") +
           teamId(team) + QStringLiteral(" FOR UPDATE");
}

QString LockRegistrationSql(const QString &athleteId, const QString &eventCode)
{
    return QStringLiteral("SELECT FN_TTID FROM kvl_ydybsxmb WHERE FN_KVL_ID = ") + meet() +
           QStringLiteral(" AND FN_XMLB_ID = ") + category() +
           QStringLiteral(" AND FN_YDY_ID2 = ") +
           integerText(athleteId, QStringLiteral("FN_YDY_ID2")) +
           QStringLiteral(" AND FN_CSXM_DM = ") +
           integerText(eventCode, QStringLiteral("FN_CSXM_DM")) + QStringLiteral(" FOR UPDATE");
}

QString LockUnitTeamsSql(qint64 unitId, qint64 levelId, int sex, int eventCode)
{
    // IFNULL makes a null level equal 0, the level id given to a team added without levels.
    return QStringLiteral("SELECT FC_DBD_MC FROM kvl_ttxmb WHERE FN_KVL_ID = ") + meet() +
           QStringLiteral(" AND FN_XMLB_ID = ") + category() + QStringLiteral(" AND FN_DW_ID = ") +
           kvl::sql::number(unitId) + QStringLiteral(" AND IFNULL(FN_JB_ID, 0) = ") +
           kvl::sql::number(levelId) + QStringLiteral(" AND FN_XB = ") +
           kvl::sql::number(qint64(sex)) + QStringLiteral(" AND FN_XM_DM = ") +
           kvl::sql::number(qint64(eventCode)) + QStringLiteral(" FOR UPDATE");
}

QString ComposeTeamNo(int unitNo, int levelNo, int sex, int eventNo, qint64 freshId)
{
    const QString id = QString::number(freshId);
    // PadZeros is applied to unit, level and event with widths 3, 2 and 3, and the sex digit is
    // added as it is. Only the last five digits of freshId follow, so 123456789 gives "56789", and
    // a shorter id is used whole.
    return PadZeros(QString::number(unitNo), 3) + PadZeros(QString::number(levelNo), 2) +
           QString::number(sex) + PadZeros(QString::number(eventNo), 3) + id.right(5);
}

} // namespace teamevt
