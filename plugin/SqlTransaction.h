#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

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
    // COMMIT was sent and the connection was lost before its answer came: the server may have
    // stored the transaction or not.
    bool commitAnswerLost() const { return m_commitAnswerLost; }
    // The server's error number of the statement that failed (or of the failed commit); 0
    // while nothing failed or when the service cannot tell.
    int errorNo() const { return m_errorNo; }
    // The server's message of that failure; empty when none is known.
    QString errorText() const { return m_errorText; }

private:
    bool run(const QString &sql);

    bool m_ok = false;
    bool m_done = false;
    bool m_commitAnswerLost = false;
    int m_errorNo = 0;
    QString m_errorText;
};

// A statement of a transaction. One with a `gone` text must change a row (the DELETE of a
// stored row that the save writes again): when it changes none, another station deleted the
// row meanwhile, and the whole transaction is refused with that text instead of bringing the
// row back. One made by newRow() inserts a row that is not stored yet, by its table and its
// server-side id (column FN_ID): after a COMMIT whose answer was lost, that row being there
// or not tells whether the transaction was stored.
struct SqlStatement
{
    SqlStatement(QString text) : sql(std::move(text)) {} // a plain statement
    SqlStatement(QString text, QString goneText) : sql(std::move(text)), gone(std::move(goneText))
    {}
    static SqlStatement newRow(QString insert, QString table, qint64 id)
    {
        SqlStatement s(std::move(insert));
        s.newRowTable = std::move(table);
        s.newRowId = id;
        return s;
    }
    QString sql;
    QString gone;
    QString newRowTable; // empty: no new row
    qint64 newRowId = 0;
};

// The statements of one transaction, in order; plain texts convert.
class SqlStatements
{
public:
    SqlStatements() = default;
    SqlStatements(std::initializer_list<SqlStatement> list) : m_list(list) {}
    SqlStatements(const QStringList &texts);
    SqlStatements &operator<<(const SqlStatement &s);
    SqlStatements &operator<<(const SqlStatements &s);
    bool isEmpty() const { return m_list.isEmpty(); }
    qsizetype size() const { return m_list.size(); }
    const SqlStatement &at(qsizetype i) const { return m_list.at(i); }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    QList<SqlStatement> m_list;
};

// How a transaction that was not reported committed ended.
struct TransactionFailure
{
    int errorNo = 0;    // the server's error number of the last failed run; 0 when refused
    QString errorText;  // the server's message of it (it names the column of a value too long)
    int statement = -1; // index of the statement that failed or changed no row; -1 none
    QString gone;       // the `gone` text of a statement that changed no row
    int recNo = 0;      // saveMarkedRows: the list row that statement writes; 0 none
    // The answer to COMMIT was lost and it could not be found out whether the server stored
    // the transaction: it may be there whole or not at all.
    bool uncertain = false;
    QList<qint64> newRows; // uncertain: the ids of the new rows it inserted (newRow())
};

// How often runInTransaction runs a transaction that the server aborts for a deadlock or a
// lock wait timeout, or that lost its connection, counting the first run.
inline constexpr int TransactionRuns = 3;

// Runs the statements, in order, in one transaction; true when all ran and were committed,
// otherwise nothing of them stays on the server (unless `failure` says uncertain). Saves build
// their statements first and hand them over here, so the whole transaction can be run again
// from the start: a deadlock, a lock wait timeout or a connection lost anywhere in it before
// COMMIT (the service has reconnected, the server rolled back what ran) runs it again, up to
// TransactionRuns runs. `failure`, when given, says how the last run ended (cleared on
// success).
//
// A connection lost while COMMIT waits for its answer is never run again blindly: the server
// may have stored it. On the new session `probe` (or, when none is given, the new rows of the
// statements, see SqlStatement) tells what is there: Stored ends as a success, NotStored runs
// it again as above, Unknown (or nothing to ask) ends uncertain.
//
// `check`, when given, runs after the statements inside the same transaction (its locking reads
// see what other stations committed and wait for what they hold): Pass commits, Refuse rolls
// back and ends the save (errorNo 0), Failed (a read that failed) is a failure like a
// statement's, run again on the same terms.
//
// `before`, when given, runs inside the transaction right after it began and before the
// statements, with the same outcomes: the locking reads a save takes first, in one fixed order
// on every station (the entry limits' locks, the stored rows it compares), so that stations
// saving the same rows wait for each other instead of deadlocking.
enum class CheckOutcome
{
    Pass,
    Refuse,
    Failed
};
using TransactionCheck = std::function<CheckOutcome()>;
// What a transaction whose COMMIT lost its answer left on the server. NotStored: nothing of it
// is there, or a second run writes exactly what is there (a rewrite of stored rows by id).
enum class CommitState
{
    Stored,
    NotStored,
    Unknown
};
using CommitProbe = std::function<CommitState()>;
bool runInTransaction(const SqlStatements &statements, TransactionFailure *failure = nullptr,
                      const TransactionCheck &check = {}, const CommitProbe &probe = {},
                      const TransactionCheck &before = {});

} // namespace kvl::plugin
