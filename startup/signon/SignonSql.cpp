/*
 * Builds the two SQL texts the sign-on dialog runs, the unit list and the password comparison;
 * numbers go in through kvl::sql::number and the password through kvl::sql::quote.
 */
#include "SignonSql.h"

#include "F_Common.h"
#include "sqlquote.h"

namespace kvl::signon {

using kvl::plugin::G_ComIF;

QString GetUnitListSql(int kind)
{
    // The meet ID and the category come from the common service, so without it the filter cannot
    // be built and the empty text is returned.
    if (kind != 1 || !G_ComIF)
        return {};
    return QStringLiteral("select FN_ID,FN_KVL_ID,FC_CSDW_NAME,FN_CSDW_BH,FC_CSDW_YDYBHB,"
                          "FC_CSDW_YDYBHE,FN_IF_BM from kvl_csdwb where FN_KVL_ID = ") +
           kvl::sql::number(static_cast<qint64>(G_ComIF->GetKVLID())) +
           QStringLiteral(" and FN_IF_BM = ") +
           kvl::sql::number(static_cast<qint64>(G_ComIF->GetBSXMLB())) +
           QStringLiteral(" group by FC_CSDW_NAME order by FN_CSDW_BH");
}

QString GetPasswordCheckSql(qint64 unitId, const QString &password)
{
    // Binary on both sides: no collation may fold case or pad trailing blanks.
    return QStringLiteral("select FN_ID,IF(BINARY FC_LOGIN_PW = BINARY ") +
           kvl::sql::quote(password) +
           QStringLiteral(",1,0) AS FN_OK from kvl_csdwb where FN_ID = ") +
           kvl::sql::number(unitId);
}

} // namespace kvl::signon
