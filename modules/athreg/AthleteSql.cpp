/*
 * Builds the athlete module's SQL statements as text, each chosen by a kind number or built from
 * its arguments, with anonymous helpers supplying the shared pieces. Every statement scoped to a
 * meet and category reads both from G_ComIF at the moment it is built. Text meant as a number is
 * parsed and written from the parsed value, raising kvl::ConvertError when it does not parse, and
 * other text goes through kvl::sql::quote. The INSERT builders read the dataset's current row
 * field by field, in the order of their column lists.
 */
#include "AthleteSql.h"

#include "F_Common.h"
#include "TextHelpers.h"
#include "converterror.h"
#include "dataset.h"
#include "sqlquote.h"

#include <stdexcept>

namespace athreg {

using kvl::plugin::G_ComIF;
using kvl::plugin::PadZeros;
using kvl::plugin::ZeroIfBlank;

namespace {

// The G_UniDataIF item that AthleteNoWidth reads the athlete number width from.
constexpr int NumberWidthSetting = 102012;

QString meet()
{
    // Read again on every call, so a statement built after the current meet changes carries the
    // new id.
    return kvl::sql::number(qint64(G_ComIF->GetKVLID()));
}

QString category()
{
    return kvl::sql::number(qint64(G_ComIF->GetBSXMLB()));
}

QString meetAndCategory(const QString &prefix)
{
    // The prefix goes before both columns: "A." gives "A.FN_KVL_ID = <meet> AND A.FN_XMLB_ID =
    // <category>", and an empty prefix leaves the bare names for single-table statements.
    return prefix + QStringLiteral("FN_KVL_ID = ") + meet() + QStringLiteral(" AND ") + prefix +
           QStringLiteral("FN_XMLB_ID = ") + category();
}

// A whole number written from its parsed value; the empty text stays empty so an optional
// condition can be left out.
QString integerText(const QString &text, const QString &what)
{
    // Blank or whitespace-only text gives the empty result instead of an error; each caller
    // decides whether that drops a condition or becomes 0.
    if (text.trimmed().isEmpty())
        return {};
    const auto value = kvl::sql::parseInteger(text);
    if (!value)
        throw kvl::ConvertError(
            QStringLiteral("'%1' is not a valid number for %2").arg(text, what));
    // The statement carries the parsed number rather than the entered text.
    return kvl::sql::number(*value);
}

// A number that a statement must have: blank counts as 0.
QString requiredInteger(const QString &text, const QString &what)
{
    const QString n = integerText(text, what);
    // For example "" gives "0", "7" gives "7", and "x" raises ConvertError naming the column.
    return n.isEmpty() ? QStringLiteral("0") : n;
}

QString decimalText(const QString &text, const QString &what)
{
    // ZeroIfBlank runs before parsing, so blank text does not reach the parse as empty; the error
    // message still quotes the text as it was given.
    const QString t = ZeroIfBlank(text);
    const auto value = kvl::sql::parseNumber(t);
    if (!value)
        throw kvl::ConvertError(
            QStringLiteral("'%1' is not a valid number for %2").arg(text, what));
    return kvl::sql::number(*value);
}

const QString &param(const QStringList &params, int index)
{
    // Only the upper bound is checked, because every index passed in this file is a literal from 0
    // to 5; a short list raises std::out_of_range instead of reading past its end.
    if (index >= params.size())
        throw std::out_of_range("athlete statement parameter " + std::to_string(index) +
                                " is missing");
    return params.at(index);
}

// " AND <column> = <n>" when the entry is not empty.
QString optionalCondition(const QString &column, const QString &entry)
{
    const QString n = integerText(entry, column);
    // For example column FN_YDY_JBID with entry "3" gives " AND FN_YDY_JBID = 3", entry "" gives
    // nothing, and entry "a" raises with the column in the message.
    return n.isEmpty() ? QString() : QStringLiteral(" AND ") + column + QStringLiteral(" = ") + n;
}

QString eventsSql(const QString &otherSexTag)
{
    QString sql = QStringLiteral("SELECT A.FC_CSXM_NAME,A.FN_CSXM_DM,A.FN_ID,A.FN_XMRS,A.FN_ISQNXM,"
                                 "A.FN_DWRS FROM kvl_csbsxmb A LEFT JOIN kvl_dict B ON "
                                 "A.FN_CSXM_DM = B.CODE WHERE ") +
                  meetAndCategory(QStringLiteral("A."));
    // The tag is wrapped in % and quoted as a whole, so events whose MEMO contains it anywhere are
    // left out; an event with no dictionary row has a NULL MEMO and is left out as well, since NOT
    // LIKE on NULL is not true.
    if (!otherSexTag.isEmpty())
        sql += QStringLiteral(" AND B.MEMO NOT lIKE ") +
               kvl::sql::quote(QLatin1Char('%') + otherSexTag + QLatin1Char('%'));
    return sql;
}

QString deleteRegistrationsSql(const QString &athleteId)
{
    // Removes all registrations of one athlete in the current meet and category; a blank id is
    // written as 0.
    return QStringLiteral("DELETE FROM kvl_ydybsxmb WHERE ") + meetAndCategory({}) +
           QStringLiteral(" AND FN_YDY_ID2 = ") +
           requiredInteger(athleteId, QStringLiteral("FN_YDY_ID2"));
}

QString fieldText(kvl::DataSet *ds, const char *name)
{
    return ds->field(QLatin1String(name)).asString();
}

// Names and codes are trimmed before quoting, while the result and remark texts go through
// quotedAsIs and keep their spaces.
QString quotedTrimmed(kvl::DataSet *ds, const char *name)
{
    return kvl::sql::quote(fieldText(ds, name).trimmed());
}

QString quotedAsIs(kvl::DataSet *ds, const char *name)
{
    return kvl::sql::quote(fieldText(ds, name));
}

QString integerField(kvl::DataSet *ds, const char *name)
{
    return requiredInteger(fieldText(ds, name), QLatin1String(name));
}

QString decimalField(kvl::DataSet *ds, const char *name)
{
    return decimalText(fieldText(ds, name), QLatin1String(name));
}

QString athleteNumber(kvl::DataSet *ds)
{
    // The width comes from G_ComIF->GetBHSize(), not from the dictionary setting that
    // AthleteNoWidth reads.
    return kvl::sql::quote(PadZeros(fieldText(ds, "FC_YDY_ID"), G_ComIF->GetBHSize()));
}

QString birthDate(kvl::DataSet *ds)
{
    kvl::Field f = ds->field(QStringLiteral("FD_YDY_CSR"));
    // A null field gives NULL, a date or datetime is written as yyyy-MM-dd without its time, and
    // any other type goes in as its text, which QuoteOrNull also turns into NULL when blank.
    if (f.isNull())
        return QStringLiteral("NULL");
    if (f.type() == kvl::FieldType::Date || f.type() == kvl::FieldType::DateTime)
        return QuoteOrNull(f.asDateTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    return QuoteOrNull(f.asString());
}

QString joinValues(const QStringList &values)
{
    // Also closes the VALUES list, because callers write "VALUES(" themselves: {"1","2","'x'"}
    // gives "1,2,'x')".
    return values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Shared by athleteInsert and AthleteRowColumns, so the row save and the full INSERT name the same
// 21 columns in the same order.
const char *const AthleteColumns =
    "FC_YDY_ID,FN_YDY_DWID,FN_YDY_DWH,FN_YDY_JBID,FN_YDY_JBH,FN_YDY_XBH,FC_YDY_XM,FC_YDY_WWXM,"
    "FD_YDY_CSR,FN_YDY_TZ,FN_YDY_SG,FN_YDY_SJ,FC_YDY_ZJH,FC_YDY_ZCM,FC_YDY_SFJG,FN_YDY_SFCS,"
    "FN_YDY_SFYCSZG,FN_YDY_ZGQR,FN_YDY_GL,FC_YDY_XYDW,FC_YDY_BZ";

QString athleteInsert(kvl::DataSet *ds)
{
    // 24 values: FN_ID, meet and category, then one per AthleteColumns name in that order; adding
    // a column means adding its value at the same position.
    const QStringList values = {
        integerField(ds, "FN_ID"),
        meet(),
        category(),
        athleteNumber(ds),
        integerField(ds, "FN_YDY_DWID"),
        integerField(ds, "FN_YDY_DWH"),
        integerField(ds, "FN_YDY_JBID"),
        integerField(ds, "FN_YDY_JBH"),
        integerField(ds, "FN_YDY_XBH"),
        quotedTrimmed(ds, "FC_YDY_XM"),
        quotedTrimmed(ds, "FC_YDY_WWXM"),
        birthDate(ds),
        decimalField(ds, "FN_YDY_TZ"),
        decimalField(ds, "FN_YDY_SG"),
        integerField(ds, "FN_YDY_SJ"),
        quotedTrimmed(ds, "FC_YDY_ZJH"),
        quotedTrimmed(ds, "FC_YDY_ZCM"),
        quotedTrimmed(ds, "FC_YDY_SFJG"),
        integerField(ds, "FN_YDY_SFCS"),
        integerField(ds, "FN_YDY_SFYCSZG"),
        integerField(ds, "FN_YDY_ZGQR"),
        integerField(ds, "FN_YDY_GL"),
        quotedTrimmed(ds, "FC_YDY_XYDW"),
        quotedTrimmed(ds, "FC_YDY_BZ"),
    };
    return QStringLiteral("INSERT INTO kvl_ydyb (FN_ID,FN_KVL_ID,FN_XMLB_ID,") +
           QLatin1String(AthleteColumns) + QStringLiteral(") VALUES(") + joinValues(values);
}

QString registrationInsert(kvl::DataSet *ds, const QString &eventCode, const QString &eventId)
{
    // The 16 values follow the column list below; the event code and event id come from the
    // arguments rather than the row, and each is written as 0 when blank.
    const QStringList values = {
        integerField(ds, "FN_ID"),
        meet(),
        category(),
        athleteNumber(ds),
        integerField(ds, "FN_YDY_ID2"),
        integerField(ds, "FN_SJ"),
        requiredInteger(eventCode, QStringLiteral("FN_CSXM_DM")),
        quotedTrimmed(ds, "FC_CSXM_NAME"),
        quotedAsIs(ds, "FC_BMCJ"),
        quotedAsIs(ds, "FC_ZHCJ"),
        quotedAsIs(ds, "FC_ZGS_CJ"),
        decimalField(ds, "FD_ZGS_CJ"),
        quotedAsIs(ds, "FC_BZ"),
        integerField(ds, "FN_SFZZ"),
        requiredInteger(eventId, QStringLiteral("FN_CSXM_ID")),
        integerField(ds, "FN_SFZY"),
    };
    return QStringLiteral("INSERT INTO kvl_ydybsxmb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FC_YDY_ID,"
                          "FN_YDY_ID2,FN_SJ,FN_CSXM_DM,FC_CSXM_NAME,FC_BMCJ,FC_ZHCJ,FC_ZGS_CJ,"
                          "FD_ZGS_CJ,FC_BZ,FN_SFZZ,FN_CSXM_ID,FN_SFZY) VALUES(") +
           joinValues(values);
}

} // namespace

QString GetAthleteSql(int kind, const QString &Text1, const QString &Text2)
{
    switch (kind) {
    case 1:
        return eventsSql(Text1);
    case 2:
        // ifnull makes a NULL FN_ISQNXM count as 0, so such events stay in the list.
        return eventsSql(Text1) + QStringLiteral(" AND ifnull(A.FN_ISQNXM,0) < 2 ");
    case 3:
        return QStringLiteral("SELECT * from kvl_ydybsxmb WHERE ") + meetAndCategory({}) +
               QStringLiteral(" AND FN_YDY_ID2 = ") +
               requiredInteger(Text1, QStringLiteral("FN_YDY_ID2"));
    case 4:
        return deleteRegistrationsSql(Text1);
    case 5:
        // Text1 is the new number and Text2 the athlete id, while kinds 3 and 4 take the id from
        // Text1.
        return QStringLiteral("UPDATE kvl_ydybsxmb SET FC_YDY_ID = ") + kvl::sql::quote(Text1) +
               QStringLiteral(" WHERE ") + meetAndCategory({}) +
               QStringLiteral(" AND FN_YDY_ID2 = ") +
               requiredInteger(Text2, QStringLiteral("FN_YDY_ID2"));
    case 6:
        // Scoped by category only: the registry row is found by its code within the current
        // category, whatever the meet.
        return QStringLiteral("SELECT FC_YDY_ZCH,FC_YDY_ZWXM,FC_YDY_WWXM,FD_YDY_CSRQ,FN_YDY_SG,"
                              "FN_YDY_TZ,FC_YDY_SFZH FROM kvl_ydyzcb WHERE FN_XMLB_ID = ") +
               category() + QStringLiteral(" AND FC_YDY_ZCH = ") + kvl::sql::quote(Text1);
    case 7:
        // The condition is built by the module from ids and digits only.
        return QStringLiteral("SELECT FN_ID,FC_YDY_ID FROM kvl_ydyb WHERE ") + meetAndCategory({}) +
               QStringLiteral(" AND ") + Text1;
    case 8:
        // Text2 is appended after AND as it stands and narrows the deletion of kind 4.
        return deleteRegistrationsSql(Text1) + QStringLiteral(" AND ") + Text2;
    default:
        return {};
    }
}

QString RegistrationCountSql(qint64 athleteId, int eventCode)
{
    // Both arguments are already numbers, so this statement never raises.
    return QStringLiteral("SELECT count(*) AS CN FROM kvl_ydybsxmb WHERE ") + meetAndCategory({}) +
           QStringLiteral(" AND FN_YDY_ID2 = ") + kvl::sql::number(athleteId) +
           QStringLiteral(" AND FN_CSXM_DM = ") + kvl::sql::number(qint64(eventCode));
}

QStringList EntryColumns()
{
    return {
        QStringLiteral("FC_CSXM_NAME"), QStringLiteral("FC_BMCJ"),   QStringLiteral("FC_ZHCJ"),
        QStringLiteral("FC_ZGS_CJ"),    QStringLiteral("FN_SFZY"),   QStringLiteral("FN_SFZZ"),
        QStringLiteral("FN_SJ"),        QStringLiteral("FC_BZ"),     QStringLiteral("FN_CSXM_DM"),
        QStringLiteral("FN_CSXM_ID"),   QStringLiteral("FD_ZGS_CJ"), QStringLiteral("FN_YDY_ID2")};
}

QString LockEventSql(qint64 eventId)
{
    // Selects by FN_ID alone, without the meet and category scope that LockAthleteSql adds.
    return QStringLiteral("SELECT FN_ID FROM kvl_csbsxmb WHERE FN_ID = ") +
           kvl::sql::number(eventId) + QStringLiteral(" FOR UPDATE");
}

QString LockAthleteSql(qint64 athleteId)
{
    return QStringLiteral("SELECT FN_ID FROM kvl_ydyb WHERE ") + meetAndCategory({}) +
           QStringLiteral(" AND FN_ID = ") + kvl::sql::number(athleteId) +
           QStringLiteral(" FOR UPDATE");
}

QString KeepEntryLinkSql(qint64 id)
{
    // The three values land in the connection's session variables, which RestoreEntryLinkSql reads
    // back. Both must run on the same connection, Keep before the rewrite and Restore after it,
    // with no other Keep in between, since a second Keep overwrites the variables.
    return QStringLiteral("SELECT FN_TTID, FC_TTBH, FC_YDY_ID INTO @kvl_ttid, @kvl_ttbh, "
                          "@kvl_ydyid FROM kvl_ydybsxmb WHERE FN_ID = ") +
           kvl::sql::number(id) + QStringLiteral(" FOR UPDATE");
}

QString RestoreEntryLinkSql(qint64 id)
{
    return QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = @kvl_ttid, FC_TTBH = @kvl_ttbh, "
                          "FC_YDY_ID = @kvl_ydyid WHERE FN_ID = ") +
           kvl::sql::number(id);
}

QString GetAthleteListSql(int kind, const QStringList &params)
{
    switch (kind) {
    case 1:
        // P0, P1 and P2 filter FN_YDY_DWID, FN_YDY_JBID and FN_YDY_XBH, and a blank one is left
        // out.
        return QStringLiteral("SELECT * FROM kvl_ydyb WHERE ") + meetAndCategory({}) +
               optionalCondition(QStringLiteral("FN_YDY_DWID"), param(params, 0)) +
               optionalCondition(QStringLiteral("FN_YDY_JBID"), param(params, 1)) +
               optionalCondition(QStringLiteral("FN_YDY_XBH"), param(params, 2));
    case 2: {
        QString sql = QStringLiteral(
            "SELECT A.*,IF(A.FN_YDY_XBH = 1,'男','女') as FC_XB,B.FC_CSJB_NAME,C.FC_CSDW_NAME FROM "
            "kvl_ydyb A left join kvl_csjbb B on A.FN_YDY_JBID = B.FN_ID LEFT JOIN kvl_csdwb C ON "
            "C.FN_ID = A.FN_YDY_DWID ");
        // P0 "1" adds the registrations join, giving one row per registration of each athlete,
        // while an athlete without registrations still gets one row; any other value keeps one row
        // per athlete.
        if (param(params, 0) == QLatin1String("1"))
            sql += QStringLiteral("LEFT JOIN kvl_ydybsxmb D ON A.FN_ID = D.FN_YDY_ID2 ");
        sql += QStringLiteral("WHERE ") + meetAndCategory(QStringLiteral("A.")) +
               optionalCondition(QStringLiteral("A.FN_YDY_DWID"), param(params, 1)) +
               optionalCondition(QStringLiteral("A.FN_YDY_JBID"), param(params, 2)) +
               optionalCondition(QStringLiteral("A.FN_YDY_XBH"), param(params, 3));
        // The search condition is built by the form with the quoting helper.
        if (!param(params, 4).isEmpty())
            sql += QStringLiteral(" AND ") + param(params, 4);
        return sql;
    }
    case 3: {
        QStringList values;
        // All six entries are required and blanks become 0: {"5","","2","","","1"} gives
        // VALUES(5,<meet>,<category>,0,2,0,0,1), with P0 as FN_ID and P1 to P5 after meet and
        // category.
        for (int i = 0; i < 6; ++i)
            values << requiredInteger(param(params, i), QStringLiteral("P%1").arg(i));
        return QStringLiteral("INSERT INTO kvl_ydyb (FN_ID,FN_KVL_ID,FN_XMLB_ID,FN_YDY_DWID,"
                              "FN_YDY_DWH,FN_YDY_JBID,FN_YDY_JBH,FN_YDY_XBH) VALUES(") +
               values.at(0) + QLatin1Char(',') + meet() + QLatin1Char(',') + category() +
               QLatin1Char(',') + values.mid(1).join(QLatin1Char(',')) + QLatin1Char(')');
    }
    case 4:
        // Counts the registrations for event P0 in the current meet and category, narrowed through
        // the kvl_ydyb join by the athlete columns in P1 to P4.
        return QStringLiteral("SELECT count(*) as CN FROM kvl_ydybsxmb A LEFT JOIN kvl_ydyb B ON "
                              "A.FN_YDY_ID2 = B.FN_ID WHERE ") +
               meetAndCategory(QStringLiteral("A.")) + QStringLiteral(" AND A.FN_CSXM_DM = ") +
               integerText(param(params, 0), QStringLiteral("FN_CSXM_DM")) +
               optionalCondition(QStringLiteral("B.FN_YDY_JBID"), param(params, 1)) +
               optionalCondition(QStringLiteral("B.FN_YDY_XBH"), param(params, 2)) +
               optionalCondition(QStringLiteral("B.FN_YDY_SFYCSZG"), param(params, 3)) +
               optionalCondition(QStringLiteral("B.FN_YDY_ZGQR"), param(params, 4));
    case 5:
        // Like kind 4, but P1 must give FN_YDY_DWID and the optional conditions move to P2 to P5.
        return QStringLiteral("select count(*) as CN FROM kvl_ydybsxmb A left join kvl_ydyb B on "
                              "A.FN_YDY_ID2 = B.FN_ID WHERE ") +
               meetAndCategory(QStringLiteral("A.")) + QStringLiteral(" AND A.FN_CSXM_DM = ") +
               integerText(param(params, 0), QStringLiteral("FN_CSXM_DM")) +
               QStringLiteral(" AND B.FN_YDY_DWID = ") +
               integerText(param(params, 1), QStringLiteral("FN_YDY_DWID")) +
               optionalCondition(QStringLiteral("B.FN_YDY_JBID"), param(params, 2)) +
               optionalCondition(QStringLiteral("B.FN_YDY_XBH"), param(params, 3)) +
               optionalCondition(QStringLiteral("B.FN_YDY_SFYCSZG"), param(params, 4)) +
               optionalCondition(QStringLiteral("B.FN_YDY_ZGQR"), param(params, 5));
    default:
        return {};
    }
}

QString GetInsertSql(kvl::DataSet *ds, int kind, const QString &EventCode, const QString &EventId)
{
    switch (kind) {
    case 1:
        return athleteInsert(ds);
    case 2:
        return registrationInsert(ds, EventCode, EventId);
    default:
        return {};
    }
}

int AthleteNoWidth()
{
    const QString lemma = ZeroIfBlank(
        kvl::plugin::fromServiceText(kvl::plugin::G_UniDataIF->GetItem(NumberWidthSetting)));
    // A non-number raises with the text that was read, after ZeroIfBlank.
    const auto width = kvl::sql::parseInteger(lemma);
    if (!width)
        throw kvl::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(lemma));
    return int(*width);
}

QStringList AthleteRowColumns()
{
    // Splitting the shared list gives the 21 names in the INSERT's order.
    return QString::fromLatin1(AthleteColumns).split(QLatin1Char(','));
}

QString PadAthleteNo(const QString &number)
{
    // A blank number returns "0" before the setting is read, so it costs no dictionary query.
    if (number.trimmed().isEmpty())
        return QStringLiteral("0");
    return PadAthleteNo(number, AthleteNoWidth());
}

QString PadAthleteNo(const QString &number, int width)
{
    if (number.trimmed().isEmpty())
        return QStringLiteral("0");
    // Longer numbers come back unchanged and are never cut: "42" at width 5 gives "00042", while
    // "123456" stays as it is.
    if (number.size() >= width)
        return number;
    return QString(width - number.size(), QLatin1Char('0')) + number;
}

QString QuoteOrNull(const QString &text)
{
    // Whitespace-only text counts as blank; any other text is quoted untrimmed.
    if (text.trimmed().isEmpty())
        return QStringLiteral("NULL");
    return kvl::sql::quote(text);
}

} // namespace athreg
