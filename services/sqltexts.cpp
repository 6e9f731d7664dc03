/*
 * Assembles statement texts by kind number from a scope and two caller texts, and maps message
 * codes to fixed texts. Table names, column lists and conditions in first and second are joined in
 * unchanged; only kinds 51 and 55 pass first through sql::quote.
 */
#include "sqltexts.h"

#include "sqlquote.h"

namespace kvl::sqltexts {

std::optional<QString> statement(int kind, const Scope &scope, const QString &first,
                                 const QString &second)
{
    const QString meet = QString::number(scope.meet);
    const QString category = QString::number(scope.category);
    // Shared by kinds 11, 13, 31 and 35: for meet 7 and category 3, kind 13 with first "T" gives
    // "DELETE FROM T WHERE FN_KVL_ID = 7 AND FN_XMLB_ID = 3".
    const QString meetAndCategory = QStringLiteral(" WHERE FN_KVL_ID = ") + meet +
                                    QStringLiteral(" AND FN_XMLB_ID = ") + category;
    switch (kind) {
    case 10:
        return QStringLiteral("DELETE FROM ") + first + QStringLiteral(" WHERE FN_ID = ") + second;
    case 11:
        return QStringLiteral("DELETE FROM ") + first + meetAndCategory +
               QStringLiteral(" AND FN_ID = ") + second;
    case 12:
        // Here second is a whole condition, not an id.
        return QStringLiteral("DELETE FROM ") + first + QStringLiteral(" WHERE ") + second;
    case 13:
        return QStringLiteral("DELETE FROM ") + first + meetAndCategory;
    case 31:
        return QStringLiteral("SELECT ") + first + QStringLiteral(" FROM ") + second +
               meetAndCategory;
    case 33:
        return QStringLiteral("SELECT * FROM ") + first;
    case 34:
        return QStringLiteral("SELECT ") + first + QStringLiteral(" FROM ") + second;
    case 35:
        return QStringLiteral("SELECT * FROM ") + first + meetAndCategory +
               QStringLiteral(" AND FN_ID = ") + second;
    case 36:
        return QStringLiteral("SELECT * FROM ") + first + QStringLiteral(" WHERE FN_ID = ") +
               second;
    case 37:
        return QStringLiteral("SELECT * FROM ") + first + QStringLiteral(" WHERE FN_KVL_ID = ") +
               meet;
    case 40:
        return QStringLiteral("SELECT * FROM kvl_dqkvl WHERE FN_SYDW_ID = ") +
               QString::number(scope.organisation);
    case 50:
        return QStringLiteral("SELECT * FROM KVL_DICT WHERE ") + first;
    case 51:
        return QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = ") + sql::quote(first);
    case 55:
        return QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = ") +
               sql::quote(first) + QStringLiteral(" AND MEMO like '%[L") + category +
               QStringLiteral("]%'");
    // Kinds not listed, including gaps such as 32, give nullopt rather than an empty text.
    default:
        return std::nullopt;
    }
}

std::optional<QString> message(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("没有举办运动会！");
    case 4:
        return QStringLiteral("输入错， 请重新输入。");
    case 5:
        return QStringLiteral("输入错误！");
    case 6:
        return QStringLiteral("该记录已存在！重新输入。");
    case 7:
        return QStringLiteral("全能项目只能添加或删除，不能修改！");
    case 8:
        return QStringLiteral("该项目参赛人数已报满！");
    // Codes 1 and 3 have no message and give nullopt like any other unlisted code.
    default:
        return std::nullopt;
    }
}

} // namespace kvl::sqltexts
