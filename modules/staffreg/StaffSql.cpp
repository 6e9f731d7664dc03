/*
 * Builds the SQL for kvl_hwryb: a SELECT of one unit's staff in the current meet and category, and
 * an INSERT of one dataset row. Only kind 1 is handled, and any other kind gives an empty string.
 * Numeric values pass through wholeNumber, which throws ConvertError naming the field, so
 * SaveIfChanged can show that message before the general failure text.
 */
#include "StaffSql.h"

#include "F_Common.h"
#include "TextHelpers.h"
#include "converterror.h"
#include "dataset.h"
#include "sqlquote.h"

#include <QStringList>

using kvl::plugin::G_ComIF;
using kvl::plugin::ZeroIfBlank;

namespace staffreg {

namespace {

// Blank text counts as 0; text that does not parse, such as "12a" for 邮编, throws
// "“邮编”不是有效的数字：12a".
QString wholeNumber(const QString &text, const QString &what)
{
    const auto value = kvl::sql::parseInteger(ZeroIfBlank(text));
    if (!value)
        throw kvl::ConvertError(QStringLiteral("“%1”不是有效的数字：%2").arg(what, text.trimmed()));
    return kvl::sql::number(*value);
}

// Text values reach the statement only through kvl::sql::quote, after trimming.
QString quotedTrimmed(kvl::DataSet &ds, const char *field)
{
    return kvl::sql::quote(ds.field(QLatin1String(field)).asString().trimmed());
}

QString numberOf(kvl::DataSet &ds, const char *field, const QString &what)
{
    return wholeNumber(ds.field(QLatin1String(field)).asString(), what);
}

} // namespace

QString GetStaffSql(int kind, const QString &unitId)
{
    if (kind != 1)
        return {};
    // Meet and category ids come from the service; unitId must parse as a whole number, otherwise
    // ConvertError is thrown.
    return QStringLiteral("SELECT * FROM kvl_hwryb WHERE FN_KVL_ID = ") +
           kvl::sql::number(qint64(G_ComIF->GetKVLID())) + QStringLiteral(" AND FN_XMLB_ID = ") +
           kvl::sql::number(qint64(G_ComIF->GetBSXMLB())) + QStringLiteral(" and FN_DW_ID = ") +
           wholeNumber(unitId, QStringLiteral("单位编号"));
}

QString GetStaffInsertSql(kvl::DataSet &ds, int kind)
{
    if (kind != 1)
        return {};
    // The order of these values must match the column list in the statement below, one for one.
    const QStringList values = {
        kvl::sql::number(qint64(G_ComIF->GetKVLID())),
        kvl::sql::number(qint64(G_ComIF->GetBSXMLB())),
        numberOf(ds, "FN_DW_ID", QStringLiteral("单位编号")),
        numberOf(ds, "FN_ID", QStringLiteral("编号")),
        quotedTrimmed(ds, "FC_ZM"),
        quotedTrimmed(ds, "FC_XM"),
        numberOf(ds, "FN_XB", QStringLiteral("性别")),
        numberOf(ds, "FN_JR", QStringLiteral("是否兼任")),
        quotedTrimmed(ds, "FC_WW_XM"),
        quotedTrimmed(ds, "FC_LXDZ"),
        quotedTrimmed(ds, "FCLXDH"),
        numberOf(ds, "FN_YB", QStringLiteral("邮编")),
    };
    return QStringLiteral("INSERT INTO kvl_hwryb (FN_KVL_ID,FN_XMLB_ID,FN_DW_ID,FN_ID,FC_ZM,FC_XM,"
                          "FN_XB,FN_JR,FC_WW_XM,FC_LXDZ,FCLXDH,FN_YB) VALUES(") +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace staffreg
