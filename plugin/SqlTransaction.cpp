#include "SqlTransaction.h"

#include "CommitProbe.h"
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

// Runs a check hook; false when it did not pass, with how in `failure` and `refused`. Every
// read of the run is part of it: one that failed fails the run, whatever the hook made of it
// (a count the server broke off is no count to pass or refuse by), and runs it again where
// the error allows, a deadlock victim's among them, whose transaction the server has ended.
bool passes(const TransactionCheck &check, TransactionFailure &failure, bool &refused)
{
    const CheckOutcome outcome = check();
    const int failedRead = transactionServerError();
    if (outcome == CheckOutcome::Pass && failedRead == 0)
        return true;
    refused = outcome == CheckOutcome::Refuse && failedRead == 0;
    if (!refused) {
        failure.errorNo = failedRead ? failedRead : lastServerError();
        failure.errorText = lastServerErrorText();
    }
    return false;
}

// One run of the whole transaction; how it failed in `failure`, `refused` when it must not
// run again, `commitLost` when COMMIT was sent and its answer lost.
bool runOnce(const SqlStatements &statements, const TransactionCheck &before,
             const TransactionCheck &check, TransactionFailure &failure, bool &refused,
             bool &commitLost)
{
    failure = TransactionFailure();
    SqlTransaction tx;
    if (tx.ok() && before && !passes(before, failure, refused))
        return false;
    for (int i = 0; tx.ok() && i < statements.size(); ++i) {
        const SqlStatement &s = statements.at(i);
        if (!tx.exec(s.sql)) {
            failure.statement = i;
            break;
        }
        // A service that cannot tell the count (-1) refuses nothing.
        if (!s.gone.isEmpty() && lastAffectedRows() == 0) {
            failure.statement = i;
            failure.gone = s.gone;
            refused = true;
            return false; // the transaction rolls back as it goes
        }
    }
    if (tx.ok() && check && !passes(check, failure, refused))
        return false;
    const bool committed = tx.commit();
    failure.errorNo = tx.errorNo();
    failure.errorText = tx.errorText();
    commitLost = tx.commitAnswerLost();
    return committed;
}

} // namespace

SqlStatements::SqlStatements(const QStringList &texts)
{
    for (const QString &sql : texts)
        m_list << SqlStatement(sql);
}

SqlStatements &SqlStatements::operator<<(const SqlStatement &s)
{
    m_list << s;
    return *this;
}

SqlStatements &SqlStatements::operator<<(const SqlStatements &s)
{
    m_list << s.m_list;
    return *this;
}

SqlTransaction::SqlTransaction()
{
    m_ok = run(QStringLiteral("START TRANSACTION"));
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
    m_errorText = lastServerErrorText();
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
    m_commitAnswerLost = m_ok && kvl::mysqlerror::isConnectionLost(m_errorNo);
    // Ends the lost session's transaction at the service too; the new session holds nothing.
    send(QStringLiteral("ROLLBACK"));
    m_ok = false;
    return false;
}

bool runInTransaction(const SqlStatements &statements, TransactionFailure *failure,
                      const TransactionCheck &check, const CommitProbe &probe,
                      const TransactionCheck &before)
{
    TransactionFailure last;
    bool committed = false;
    for (int run = 1; run <= TransactionRuns && !committed; ++run) {
        bool refused = false;
        bool commitLost = false;
        committed = runOnce(statements, before, check, last, refused, commitLost);
        if (commitLost) {
            // Run again only what is known not to be there: a second run of a stored
            // transaction meets its own rows.
            const CommitState state = probe ? probe() : newRowsStored(statements);
            if (state == CommitState::Stored) {
                committed = true;
                break;
            }
            if (state == CommitState::Unknown) {
                last.uncertain = true;
                last.newRows = newRowIds(statements);
                break;
            }
            continue;
        }
        // Each run starts over on a session that holds nothing of the one before.
        const bool again = !refused && (kvl::mysqlerror::isTransient(last.errorNo) ||
                                        kvl::mysqlerror::isConnectionLost(last.errorNo));
        if (!committed && !again)
            break;
    }
    if (failure)
        *failure = committed ? TransactionFailure() : last;
    return committed;
}

} // namespace kvl::plugin
