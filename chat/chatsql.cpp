/*
 * Builds the chat room's SQL texts for reading the port entry, the group choices and a group's
 * users, and for inserting this station's presence row.
 */
#include "chatsql.h"

#include "sqlquote.h"

namespace kvl::chat {

QString portQuery()
{
    // Both columns are trimmed, so padded values in KVL_DICT still match the literals.
    return QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category)=") +
           sql::quote(QStringLiteral("系统参数")) + QStringLiteral(" and TRIM(CODE)=") +
           sql::quote(QStringLiteral("kvl_sys_cs@1"));
}

QString groupsQuery()
{
    return QStringLiteral("SELECT DISTINCT FC_Group FROM KVL_MesUser");
}

QString usersQuery(const QString &group)
{
    // Rows with a blank group are returned for every group, so users without one show up under
    // each choice.
    return QStringLiteral("SELECT * FROM KVL_MesUser WHERE TRIM(FC_Group)=") + sql::quote(group) +
           QStringLiteral(" or TRIM(FC_Group)=''");
}

QString insertPresence(qint64 id, const QString &group, const QString &name, const QString &address,
                       quint16 port)
{
    // The columns are listed explicitly, and the values follow in that order: numbers through
    // sql::number, texts through sql::quote.
    return QStringLiteral(
               "INSERT INTO KVL_MesUser (FN_ID,FC_Group,FC_Name,FC_IP,FN_Port) VALUES(") +
           sql::number(id) + QLatin1Char(',') + sql::quote(group) + QLatin1Char(',') +
           sql::quote(name) + QLatin1Char(',') + sql::quote(address) + QLatin1Char(',') +
           sql::number(qint64(port)) + QLatin1Char(')');
}

} // namespace kvl::chat
