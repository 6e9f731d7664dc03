#include "SqlTransaction.h"

#include "F_Common.h"
#include "ServerError.h"
#include "UniDataStatus.h"
#include "utf16text.h"

namespace kvl::plugin {

namespace {

bool send(const QString &sql)
{
    return G_UniDataIF && G_UniDataIF->DoSQL(kvl::u16(sql));
}

// One run of the whole transaction; the error number of its failure in `errorNo`.
bool runOnce(const QStringList &statements, const TransactionCheck &check, int &errorNo,
             bool &failedAtStart, bool &refused)
{
    SqlTransaction tx;
    for (const QString &sql : statements)
        if (!tx.exec(sql))
            break;
    if (tx.ok() && check) {
        const CheckOutcome outcome = check();
        if (outcome != CheckOutcome::Pass) {
            refused = outcome == CheckOutcome::Refuse;
            errorNo = refused ? 0 : lastServerError();
            return false; // the transaction rolls back as it goes
        }
    }
    const bool committed = tx.commit();
    errorNo = tx.errorNo();
    failedAtStart = tx.failedAtStart();
    return committed;
}

} // namespace

SqlTransaction::SqlTransaction()
{
    m_ok = run(QStringLiteral("START TRANSACTION"));
    m_failedAtStart = !m_ok;
}

SqlTransaction::~SqlTransaction()
{
    if (!m_done)
        send(QStringLiteral("ROLLBACK"));
}

bool SqlTransaction::run(const QString &sql)
{
    if (send(sql))
        return true;
    m_errorNo = lastServerError();
    return false;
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
    send(QStringLiteral("ROLLBACK"));
    m_ok = false;
    return false;
}

bool runInTransaction(const QStringList &statements, int *errorNo, const TransactionCheck &check)
{
    int error = 0;
    bool committed = false;
    for (int run = 1; run <= TransactionRuns && !committed; ++run) {
        bool failedAtStart = false, refused = false;
        committed = runOnce(statements, check, error, failedAtStart, refused);
        const bool again =
            !refused && (kvl::mysqlerror::isTransient(error) ||
                         (failedAtStart && kvl::mysqlerror::isConnectionLost(error)));
        if (!committed && !again)
            break;
    }
    if (errorNo)
        *errorNo = committed ? 0 : error;
    return committed;
}

} // namespace kvl::plugin
