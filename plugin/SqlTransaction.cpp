#include "SqlTransaction.h"

#include "F_Common.h"
#include "utf16text.h"

namespace kvl::plugin {

namespace {

bool run(const QString &sql)
{
    return G_UniDataIF && G_UniDataIF->DoSQL(kvl::u16(sql));
}

} // namespace

SqlTransaction::SqlTransaction() : m_ok(run(QStringLiteral("START TRANSACTION"))) {}

SqlTransaction::~SqlTransaction()
{
    if (!m_done)
        run(QStringLiteral("ROLLBACK"));
}

bool SqlTransaction::exec(const QString &sql)
{
    if (m_ok && !run(sql))
        m_ok = false;
    return m_ok;
}

bool SqlTransaction::commit()
{
    m_done = true;
    if (m_ok && run(QStringLiteral("COMMIT")))
        return true;
    run(QStringLiteral("ROLLBACK"));
    m_ok = false;
    return false;
}

bool runInTransaction(const QStringList &statements)
{
    SqlTransaction tx;
    for (const QString &sql : statements)
        if (!tx.exec(sql))
            break;
    return tx.commit();
}

} // namespace kvl::plugin
