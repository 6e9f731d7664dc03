#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kvl::plugin {

// One transaction on the module's MySQL connection: statements run through it stop at the first
// failure, and whatever ran is rolled back unless commit() succeeded.
class SqlTransaction
{
public:
    SqlTransaction();
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // Runs the statement while nothing has failed; false once anything failed.
    bool exec(const QString &sql);
    bool ok() const { return m_ok; }
    // Commits when every statement ran, otherwise rolls back; true when committed.
    bool commit();
    // The server's error number of the statement that failed (or of the failed commit); 0
    // while nothing failed or when the service cannot tell.
    int errorNo() const { return m_errorNo; }
    // True when the transaction failed before anything of it reached the server.
    bool failedAtStart() const { return m_failedAtStart; }

private:
    bool run(const QString &sql);

    bool m_ok = false;
    bool m_done = false;
    bool m_failedAtStart = false;
    int m_errorNo = 0;
};

// How often runInTransaction runs a transaction that the server aborts for a deadlock or a
// lock wait timeout, counting the first run.
inline constexpr int TransactionRuns = 3;

// Runs the statements, in order, in one transaction; true when all ran and were committed,
// otherwise nothing of them stays on the server. Saves build their statements first and hand
// them over here, so the whole transaction can be run again from the start: a deadlock or a
// lock wait timeout runs it again (up to TransactionRuns runs), and so does a connection found
// lost before the transaction began (the service has reconnected). A transaction cut off
// midway is not run again: it fails, the server has rolled it back. `errorNo`, when given,
// receives the error number of the last failed run (0 on success).
//
// `check`, when given, runs after the statements inside the same transaction (its locking reads
// see what other stations committed and wait for what they hold): Pass commits, Refuse rolls
// back and ends the save (errorNo 0), Failed (a read that failed) is a failure like a
// statement's, run again when the server aborted it for a deadlock or lock wait timeout.
enum class CheckOutcome
{
    Pass,
    Refuse,
    Failed
};
using TransactionCheck = std::function<CheckOutcome()>;
bool runInTransaction(const QStringList &statements, int *errorNo = nullptr,
                      const TransactionCheck &check = {});

} // namespace kvl::plugin
