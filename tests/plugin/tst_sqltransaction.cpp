// The shared transaction helper and save loop against the real server, with a second
// connection that holds locks: runs again after a deadlock, a lock wait timeout or a lost
// connection, up to three runs, never after any other failure; a list keeps its marks until a
// run commits; a check run inside the transaction sees its writes, may refuse it, and a check's
// read the server aborts runs the whole transaction again, also when the check took it for a
// pass (a count chosen as the deadlock victim is never committed); a hook run before the
// statements reads first on the same terms; a row found gone refuses it whole.
// A connection cut while COMMIT waits for its answer (a relay in front of the server) is run
// again only where its probe finds nothing of it stored.

#include "CommitProbe.h"
#include "CommonInterfaceRealization.h"
#include "DataRead.h"
#include "F_Common.h"
#include "MarkedRowSave.h"
#include "NewRowIds.h"
#include "SqlTransaction.h"
#include "UniDataStatus.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "relayedservice.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using kvl::plugin::G_UniDataIF;
using kvl::plugin::SqlStatements;

namespace {

// Rows 1-30 with v = 0.
const char *const Fixture = R"SQL(
DROP TABLE IF EXISTS tx_probe;
CREATE TABLE tx_probe (id INT PRIMARY KEY, v INT NOT NULL, t VARCHAR(3) NOT NULL DEFAULT '')
 ENGINE=InnoDB;
INSERT INTO tx_probe (id, v) SELECT seq, 0 FROM seq_1_to_30;
DROP TABLE IF EXISTS tx_rows;
CREATE TABLE tx_rows (FN_ID BIGINT PRIMARY KEY, v INT NOT NULL) ENGINE=InnoDB
)SQL";

using Cut = kvltest::TcpRelay::CommitCut;

} // namespace

class SqlTransactionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void retriesWhatTheServerAborts_data();
    void retriesWhatTheServerAborts();
    void deadlockIsRunAgain();
    void checkInsideTheTransaction_data();
    void checkInsideTheTransaction();
    void beforeHookRunsFirst_data();
    void beforeHookRunsFirst();
    void countChosenAsDeadlockVictimRunsAgain_data();
    void countChosenAsDeadlockVictimRunsAgain();
    void readTakenForAPassFailsTheRun();
    void savedListKeepsMarksUntilCommitted_data();
    void savedListKeepsMarksUntilCommitted();
    void serviceTellsErrorNumbers();
    void lostConnectionRunsTheWholeTransactionAgain_data();
    void lostConnectionRunsTheWholeTransactionAgain();
    void rowFoundGoneRefusesTheWholeTransaction();
    void lostCommitAnswerIsProbed_data();
    void lostCommitAnswerIsProbed();
    void savedListAfterLostCommitAnswer_data();
    void savedListAfterLostCommitAnswer();
    void deleteAfterLostCommitAnswer_data();
    void deleteAfterLostCommitAnswer();

private:
    qint64 runs();          // transactions this session began so far
    void waitForLockWait(); // until the service's transaction waits for a lock
    qint64 value(int id);
    // The other station locks row `id` for `ms` milliseconds (none for 0); join the thread.
    std::thread holdRow(int id, int ms);
    // G_UniDataIF through the relay until the returned guard goes.
    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;     // checks and set-up
    std::unique_ptr<kvltest::TestDb> m_holder; // the other station: holds locks
};

void SqlTransactionTest::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_plugin_tx"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_holder = std::make_unique<kvltest::TestDb>(m_settings.database);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(kvl::TUniData::withOwnConnection());
    QVERIFY(kvl::ConnectUni(G_UniDataIF.get(),
                            {m_settings.host, m_settings.user, m_settings.password,
                             m_settings.database, QString::number(m_settings.port)}));
    QVERIFY(G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 1"));
}

void SqlTransactionTest::cleanupTestCase()
{
    G_UniDataIF->UniFree();
    kvl::plugin::releaseServices();
    m_holder.reset();
    m_db.reset();
}

void SqlTransactionTest::init()
{
    m_db->execScript(QString::fromUtf8(Fixture));
}

qint64 SqlTransactionTest::runs()
{
    kvl::DataSet status;
    if (!G_UniDataIF->GetDATA(u"SHOW SESSION STATUS LIKE 'Com_begin'", &status))
        return -1;
    return status.field(QStringLiteral("Value")).asInt64();
}

void SqlTransactionTest::waitForLockWait()
{
    // A loaded machine (sanitizer builds in parallel) can take seconds to reach the wait;
    // giving up early would let the other station's statements overtake it. The server
    // refreshes innodb_trx only when it was last read over 100 ms ago: read more often (or
    // right after the last case's wait) it would show transactions that are gone or miss
    // the one now waiting.
    for (int i = 0; i < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (m_db->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx "
                                       "WHERE trx_state = 'LOCK WAIT'")) > 0)
            return;
    }
}

qint64 SqlTransactionTest::value(int id)
{
    return m_db->count(QStringLiteral("SELECT v FROM tx_probe WHERE id = %1").arg(id));
}

std::thread SqlTransactionTest::holdRow(int id, int ms)
{
    if (ms <= 0)
        return {};
    m_holder->exec(QStringLiteral("START TRANSACTION"));
    m_holder->query(QStringLiteral("SELECT * FROM tx_probe WHERE id = %1 FOR UPDATE").arg(id));
    return std::thread([this, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        m_holder->exec(QStringLiteral("COMMIT"));
    });
}

void SqlTransactionTest::retriesWhatTheServerAborts_data()
{
    QTest::addColumn<int>("holdMs");   // how long the other station keeps row 1 locked, 0 none
    QTest::addColumn<QString>("last"); // the last statement of the transaction
    QTest::addColumn<bool>("committed");
    QTest::addColumn<int>("expectedRuns");
    QTest::addColumn<int>("errorNo");
    QTest::newRow("no conflict") << 0 << "UPDATE tx_probe SET v = 7 WHERE id = 2" << true << 1 << 0;
    QTest::newRow("lock freed after one timeout")
        << 1500 << "UPDATE tx_probe SET v = 7 WHERE id = 2" << true << 2 << 0;
    QTest::newRow("lock held past three timeouts")
        << 5000 << "UPDATE tx_probe SET v = 7 WHERE id = 2" << false << 3
        << int(kvl::mysqlerror::LockWaitTimeout);
    QTest::newRow("duplicate key is not run again")
        << 0 << "INSERT INTO tx_probe (id, v) VALUES (2, 1)" << false << 1
        << int(kvl::mysqlerror::DuplicateKey);
    QTest::newRow("rejected statement is not run again")
        << 0 << "UPDATE tx_probe SET nosuch = 1" << false << 1 << 1054;
}

void SqlTransactionTest::retriesWhatTheServerAborts()
{
    QFETCH(int, holdMs);
    QFETCH(QString, last);
    QFETCH(bool, committed);
    QFETCH(int, expectedRuns);
    QFETCH(int, errorNo);
    std::thread release = holdRow(1, holdMs);
    const qint64 before = runs();
    kvl::plugin::TransactionFailure failure;
    failure.errorNo = -1;
    const bool ok = kvl::plugin::runInTransaction(
        {QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = 1"), last}, &failure);
    const int error = failure.errorNo;
    const qint64 after = runs();
    if (release.joinable())
        release.join();
    QCOMPARE(ok, committed);
    QCOMPARE(after - before, qint64(expectedRuns));
    QCOMPARE(error, errorNo);
    // All or nothing: row 1 changed only with the rest.
    QCOMPARE(value(1), committed ? qint64(7) : qint64(0));
}

// Two transactions lock two rows in opposite order; the server aborts the lighter one, the
// helper's, which then runs again once the other has committed.
void SqlTransactionTest::deadlockIsRunAgain()
{
    QVERIFY(G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 20"));
    const auto restore =
        qScopeGuard([] { G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 1"); });
    m_holder->exec(QStringLiteral("START TRANSACTION"));
    // Heavier than the helper's transaction, so the server picks the helper's as the victim.
    m_holder->exec(QStringLiteral("UPDATE tx_probe SET v = v + 1 WHERE id BETWEEN 2 AND 30"));
    std::atomic<bool> holderFailed{false};
    std::thread other([&] {
        waitForLockWait(); // the helper now holds row 1 and waits for row 2
        try {
            m_holder->exec(QStringLiteral("UPDATE tx_probe SET v = 100 WHERE id = 1"));
            m_holder->exec(QStringLiteral("COMMIT"));
        } catch (const std::exception &) {
            holderFailed = true;
            m_holder->exec(QStringLiteral("ROLLBACK"));
        }
    });
    const qint64 before = runs();
    kvl::plugin::TransactionFailure failure;
    failure.errorNo = -1;
    const bool ok = kvl::plugin::runInTransaction(
        {QStringLiteral("UPDATE tx_probe SET v = v + 10 WHERE id = 1"),
         QStringLiteral("UPDATE tx_probe SET v = v + 10 WHERE id = 2")},
        &failure);
    const int error = failure.errorNo;
    const qint64 after = runs();
    other.join();
    QVERIFY(!holderFailed);
    QVERIFY(ok);
    QCOMPARE(error, 0);
    QCOMPARE(after - before, qint64(2));
    // The helper's second run came after the other transaction: both changes are there once.
    QCOMPARE(value(1), qint64(110));
    QCOMPARE(value(2), qint64(11));
}

void SqlTransactionTest::checkInsideTheTransaction_data()
{
    QTest::addColumn<QString>("read");   // the check's read
    QTest::addColumn<int>("refuseOver"); // the check refuses when the read value is over this
    QTest::addColumn<int>("holdMs");     // how long the other station keeps row 5 locked
    QTest::addColumn<bool>("committed");
    QTest::addColumn<int>("expectedRuns");
    QTest::addColumn<int>("errorNo");
    const QString own = QStringLiteral("SELECT v FROM tx_probe WHERE id = 1");
    const QString locked = QStringLiteral("SELECT v FROM tx_probe WHERE id = 5 FOR UPDATE");
    QTest::newRow("passes on its own write") << own << 7 << 0 << true << 1 << 0;
    QTest::newRow("refuses on its own write: nothing stays, no second run")
        << own << 6 << 0 << false << 1 << 0;
    QTest::newRow("read waits out one lock wait timeout and runs again")
        << locked << 100 << 1500 << true << 2 << 0;
    QTest::newRow("read the server rejects is not run again")
        << QStringLiteral("SELECT nosuch FROM tx_probe") << 100 << 0 << false << 1 << 1054;
}

void SqlTransactionTest::checkInsideTheTransaction()
{
    QFETCH(QString, read);
    QFETCH(int, refuseOver);
    QFETCH(int, holdMs);
    QFETCH(bool, committed);
    QFETCH(int, expectedRuns);
    QFETCH(int, errorNo);
    std::thread release = holdRow(5, holdMs);
    int checks = 0;
    const auto check = [&] {
        ++checks;
        kvl::DataSet seen;
        if (!kvl::plugin::readDataSet(read, seen) || seen.recordCount() != 1)
            return kvl::plugin::CheckOutcome::Failed;
        return seen.field(QStringLiteral("v")).asInteger() > refuseOver
                   ? kvl::plugin::CheckOutcome::Refuse
                   : kvl::plugin::CheckOutcome::Pass;
    };
    const qint64 before = runs();
    kvl::plugin::TransactionFailure failure;
    failure.errorNo = -1;
    const bool ok = kvl::plugin::runInTransaction(
        {QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = 1")}, &failure, check);
    const int error = failure.errorNo;
    const qint64 after = runs();
    if (release.joinable())
        release.join();
    QCOMPARE(ok, committed);
    QCOMPARE(after - before, qint64(expectedRuns));
    QCOMPARE(checks, expectedRuns);
    QCOMPARE(error, errorNo);
    QCOMPARE(value(1), committed ? qint64(7) : qint64(0));
}

void SqlTransactionTest::beforeHookRunsFirst_data()
{
    QTest::addColumn<QString>("read");   // the hook's read
    QTest::addColumn<int>("refuseOver"); // the hook refuses when the read value is over this
    QTest::addColumn<int>("holdMs");     // how long the other station keeps row 5 locked
    QTest::addColumn<bool>("viaList");   // through the list save instead of the helper
    QTest::addColumn<bool>("committed");
    QTest::addColumn<int>("expectedRuns");
    QTest::addColumn<int>("errorNo");
    const QString own = QStringLiteral("SELECT v FROM tx_probe WHERE id = 1 FOR UPDATE");
    const QString locked = QStringLiteral("SELECT v FROM tx_probe WHERE id = 5 FOR UPDATE");
    QTest::newRow("reads before the statements write") << own << 0 << 0 << false << true << 1 << 0;
    QTest::newRow("list save: reads before the rows are written")
        << own << 0 << 0 << true << true << 1 << 0;
    QTest::newRow("refuses: nothing runs, no second run")
        << own << -1 << 0 << false << false << 1 << 0;
    QTest::newRow("list save refused: the row keeps its mark")
        << own << -1 << 0 << true << false << 1 << 0;
    QTest::newRow("locking read waits out one lock wait timeout and runs again")
        << locked << 100 << 1500 << false << true << 2 << 0;
    QTest::newRow("list save runs again after a lock wait timeout")
        << locked << 100 << 1500 << true << true << 2 << 0;
    QTest::newRow("read the server rejects is not run again")
        << QStringLiteral("SELECT nosuch FROM tx_probe") << 100 << 0 << false << false << 1 << 1054;
}

// The hook's reads come after BEGIN and before the statements: it sees row 1 as stored, the
// check after the statements sees it written, and only a passing hook lets the statements run.
void SqlTransactionTest::beforeHookRunsFirst()
{
    QFETCH(QString, read);
    QFETCH(int, refuseOver);
    QFETCH(int, holdMs);
    QFETCH(bool, viaList);
    QFETCH(bool, committed);
    QFETCH(int, expectedRuns);
    QFETCH(int, errorNo);
    std::thread release = holdRow(5, holdMs);
    QList<int> order; // what each hook read of row 1: before, then check
    const auto valueOfRow1 = [] {
        kvl::DataSet seen;
        if (!kvl::plugin::readDataSet(QStringLiteral("SELECT v FROM tx_probe WHERE id = 1"),
                                      seen) ||
            seen.recordCount() != 1)
            return -1;
        return seen.field(QStringLiteral("v")).asInteger();
    };
    int befores = 0;
    const auto before = [&] {
        ++befores;
        kvl::DataSet seen;
        if (!kvl::plugin::readDataSet(read, seen) || seen.recordCount() != 1)
            return kvl::plugin::CheckOutcome::Failed;
        order << valueOfRow1();
        return seen.field(QStringLiteral("v")).asInteger() > refuseOver
                   ? kvl::plugin::CheckOutcome::Refuse
                   : kvl::plugin::CheckOutcome::Pass;
    };
    const auto check = [&] {
        order << valueOfRow1();
        return kvl::plugin::CheckOutcome::Pass;
    };
    const qint64 before0 = runs();
    kvl::plugin::TransactionFailure failure;
    failure.errorNo = -1;
    bool ok = false;
    kvl::DataSet list;
    if (viaList) {
        list.setFields({{QStringLiteral("id"), kvl::FieldType::Int64},
                        {QStringLiteral("gridmark"), kvl::FieldType::Int64}});
        list.append();
        list.field(QStringLiteral("id")).setValue(1);
        list.field(QStringLiteral("gridmark")).setValue(1);
        list.post();
        ok = kvl::plugin::saveMarkedRows(
            list, nullptr,
            [](kvl::DataSet &row) {
                return QStringList{QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = ") +
                                   row.field(QStringLiteral("id")).asString()};
            },
            &failure, check, before);
    } else {
        ok = kvl::plugin::runInTransaction(
            {QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = 1")}, &failure, check, {},
            before);
    }
    const int error = failure.errorNo;
    const qint64 after = runs();
    if (release.joinable())
        release.join();
    QCOMPARE(ok, committed);
    QCOMPARE(after - before0, qint64(expectedRuns));
    QCOMPARE(befores, expectedRuns);
    QCOMPARE(error, errorNo);
    // A hook that passed saw the row stored, then the check saw it written; a refusal or a
    // failed read runs neither the statements nor the check.
    const QList<int> seen = committed ? QList<int>{0, 7} : QList<int>(refuseOver < 0 ? 1 : 0, 0);
    QCOMPARE(order, seen);
    QCOMPARE(value(1), committed ? qint64(7) : qint64(0));
    if (viaList) {
        list.first();
        QCOMPARE(list.field(QStringLiteral("gridmark")).asInteger(), committed ? 0 : 1);
    }
}

void SqlTransactionTest::countChosenAsDeadlockVictimRunsAgain_data()
{
    QTest::addColumn<bool>("honoured"); // the check tells that its read failed
    QTest::newRow("the check tells its read failed") << true;
    QTest::newRow("the check takes the failed read for a count") << false;
}

// The check's locking count waits for row 2, which the other station holds; the other then
// asks for row 1, written by the transaction: the server picks the transaction (the lighter)
// as the deadlock victim, rolls it back whole and breaks the count off after its columns. That
// run has failed however its check took the count: COMMIT is not sent for it, the whole
// transaction runs again once the other has committed, and both changes are stored once.
void SqlTransactionTest::countChosenAsDeadlockVictimRunsAgain()
{
    QFETCH(bool, honoured);
    QVERIFY(G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 20"));
    const auto restore =
        qScopeGuard([] { G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 1"); });
    m_holder->exec(QStringLiteral("START TRANSACTION"));
    m_holder->exec(QStringLiteral("UPDATE tx_probe SET v = v + 1 WHERE id BETWEEN 2 AND 30"));
    std::thread other([this] {
        waitForLockWait(); // the count waits for row 2
        m_holder->exec(QStringLiteral("UPDATE tx_probe SET v = 100 WHERE id = 1"));
        m_holder->exec(QStringLiteral("COMMIT"));
    });
    int checks = 0;
    QList<qint64> counts; // what each run's check counted
    const auto check = [&] {
        ++checks;
        kvl::DataSet counted;
        const bool read = kvl::plugin::readDataSet(
            QStringLiteral(
                "SELECT COUNT(*) AS CN FROM tx_probe WHERE id BETWEEN 1 AND 3 FOR UPDATE"),
            counted);
        if (!read && honoured)
            return kvl::plugin::CheckOutcome::Failed;
        counts << (counted.recordCount() > 0 ? counted.field(QStringLiteral("CN")).asInt64() : 0);
        return kvl::plugin::CheckOutcome::Pass;
    };
    const qint64 before = runs();
    kvl::plugin::TransactionFailure failure;
    const bool ok = kvl::plugin::runInTransaction(
        {QStringLiteral("UPDATE tx_probe SET v = v + 10 WHERE id = 1")}, &failure, check);
    const qint64 after = runs();
    other.join();
    QVERIFY2(ok, qPrintable(failure.errorText));
    QCOMPARE(failure.errorNo, 0);
    QCOMPARE(after - before, qint64(2));
    QCOMPARE(checks, 2);
    QCOMPARE(counts.last(), qint64(3));
    QCOMPARE(value(1), qint64(110));
    QCOMPARE(value(2), qint64(1));
}

// A read of the check that met a lock wait timeout (the transaction stays open at the server),
// taken for a pass by its check, fails the run all the same: it runs again and commits once
// its read went through.
void SqlTransactionTest::readTakenForAPassFailsTheRun()
{
    m_holder->exec(QStringLiteral("START TRANSACTION"));
    m_holder->query(QStringLiteral("SELECT * FROM tx_probe WHERE id = 5 FOR UPDATE"));
    const auto release = qScopeGuard([this] { m_holder->exec(QStringLiteral("COMMIT")); });
    int checks = 0;
    QList<bool> reads;
    const auto check = [&] {
        if (++checks == 2)
            m_holder->exec(QStringLiteral("COMMIT")); // the second run's read goes through
        kvl::DataSet seen;
        reads << kvl::plugin::readDataSet(
            QStringLiteral("SELECT v FROM tx_probe WHERE id = 5 FOR UPDATE"), seen);
        return kvl::plugin::CheckOutcome::Pass;
    };
    const qint64 before = runs();
    kvl::plugin::TransactionFailure failure;
    const bool ok = kvl::plugin::runInTransaction(
        {QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = 1")}, &failure, check);
    QVERIFY2(ok, qPrintable(failure.errorText));
    QCOMPARE(runs() - before, qint64(2));
    QCOMPARE(reads, (QList<bool>{false, true}));
    QCOMPARE(value(1), qint64(7));
}

void SqlTransactionTest::savedListKeepsMarksUntilCommitted_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("saved");
    QTest::newRow("lock freed in time") << 1500 << true;
    QTest::newRow("lock held too long") << 5000 << false;
}

// The save loop's one transaction is run again like any other; the new row is only
// inserted, the stored one deleted and inserted.
void SqlTransactionTest::savedListKeepsMarksUntilCommitted()
{
    QFETCH(int, holdMs);
    QFETCH(bool, saved);
    kvl::DataSet list;
    list.setFields({{QStringLiteral("id"), kvl::FieldType::Int64},
                    {QStringLiteral("v"), kvl::FieldType::Int64},
                    {QStringLiteral("gridmark"), kvl::FieldType::Int64}});
    for (auto [id, v] : {std::pair{1, 5}, std::pair{31, 6}}) {
        list.append();
        list.field(QStringLiteral("id")).setValue(id);
        list.field(QStringLiteral("v")).setValue(v);
        list.field(QStringLiteral("gridmark")).setValue(1);
        list.post();
    }
    m_holder->exec(QStringLiteral("START TRANSACTION"));
    m_holder->query(QStringLiteral("SELECT * FROM tx_probe WHERE id = 1 FOR UPDATE"));
    std::thread release([this, holdMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        m_holder->exec(QStringLiteral("COMMIT"));
    });
    kvl::plugin::TransactionFailure failure;
    failure.errorNo = -1;
    const bool ok = kvl::plugin::saveMarkedRows(
        list, nullptr,
        [](kvl::DataSet &row) {
            const QString id = row.field(QStringLiteral("id")).asString();
            QStringList sql;
            if (id != QStringLiteral("31")) // the new row
                sql << QStringLiteral("DELETE FROM tx_probe WHERE id = ") + id;
            sql << QStringLiteral("INSERT INTO tx_probe (id, v) VALUES (%1, %2)")
                       .arg(id, row.field(QStringLiteral("v")).asString());
            return sql;
        },
        &failure);
    release.join();
    QCOMPARE(ok, saved);
    QCOMPARE(failure.errorNo, saved ? 0 : int(kvl::mysqlerror::LockWaitTimeout));
    for (list.first(); !list.eof(); list.next())
        QCOMPARE(list.field(QStringLiteral("gridmark")).asInteger(), saved ? 0 : 1);
    QCOMPARE(value(1), saved ? qint64(5) : qint64(0));
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM tx_probe WHERE id = 31")),
             saved ? qint64(1) : qint64(0));
}

// The service's second interface: the number of the last failure, 0 after a success; one
// counted object behind both interfaces.
void SqlTransactionTest::serviceTellsErrorNumbers()
{
    auto status = G_UniDataIF.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
    QVERIFY(status);
    struct Case
    {
        const char16_t *sql;
        bool read;
        int errorNo;
        qint64 affected; // DoSQL only
        const char *inText;
    };
    const Case cases[] = {
        {u"SELECT * FROM tx_probe WHERE id = 1", true, 0, 0, ""},
        {u"SELECT * FROM no_such_table", true, 1146, 0, "no_such_table"},
        {u"INSERT INTO tx_probe (id, v) VALUES (1, 1)", false, 1062, -1, "PRIMARY"},
        {u"UPDATE tx_probe SET v = 1 WHERE id = 1", false, 0, 1, ""},
        {u"UPDATE tx_probe SET v = 1 WHERE id = 1", false, 0, 0, ""}, // matched, not changed
        {u"DELETE FROM tx_probe WHERE id = 99", false, 0, 0, ""},
        {u"DELETE FROM tx_probe WHERE id IN (29, 30)", false, 0, 2, ""},
        {u"UPDATE tx_probe SET t = 'long' WHERE id = 1", false, 1406, -1, "column 't'"},
    };
    for (const Case &c : cases) {
        kvl::DataSet rows;
        if (c.read)
            G_UniDataIF->GetDATA(c.sql, &rows);
        else
            G_UniDataIF->DoSQL(c.sql);
        QCOMPARE(status->LastErrorNo(), c.errorNo);
        if (!c.read)
            QCOMPARE(status->LastAffectedRows(), c.affected);
        const QString text = QString::fromUtf16(status->LastErrorText());
        QVERIFY2(c.errorNo ? text.contains(QLatin1String(c.inText)) : text.isEmpty(),
                 qPrintable(text));
    }
    kvl::ComPtr<kvl::IUnknownIF> back = status.query<kvl::IUnknownIF>(kvl::IID_UniDataIF);
    QCOMPARE(static_cast<void *>(back.get()), static_cast<void *>(G_UniDataIF.get()));
}

void SqlTransactionTest::lostConnectionRunsTheWholeTransactionAgain_data()
{
    QTest::addColumn<bool>("inCheck"); // the connection is killed in the check's read
    QTest::newRow("during a statement") << false;
    QTest::newRow("during the check's read") << true;
}

// The service's connection is killed while the transaction waits for a row the other station
// holds: the server rolled back what ran, so the whole transaction runs again on the new
// connection and is stored whole; a check never passes on a session that did not write the
// rows.
void SqlTransactionTest::lostConnectionRunsTheWholeTransactionAgain()
{
    QFETCH(bool, inCheck);
    // Long enough that only the kill ends the wait.
    QVERIFY(G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 20"));
    kvl::DataSet ids;
    QVERIFY(G_UniDataIF->GetDATA(u"select connection_id() as id", &ids));
    const qint64 victim = ids.field(QStringLiteral("id")).asInt64();
    m_holder->exec(QStringLiteral("START TRANSACTION"));
    m_holder->query(QStringLiteral("SELECT * FROM tx_probe WHERE id = 5 FOR UPDATE"));
    std::thread killer([this, victim] {
        waitForLockWait();
        m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(victim));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_holder->exec(QStringLiteral("COMMIT"));
    });
    int checks = 0;
    int written = 0; // rows the check's session sees written by the transaction
    const auto check = [&] {
        ++checks;
        kvl::DataSet seen;
        const QString read = inCheck ? QStringLiteral("SELECT v FROM tx_probe WHERE id IN (1, 5) "
                                                      "ORDER BY id FOR UPDATE")
                                     : QStringLiteral("SELECT v FROM tx_probe WHERE id = 1");
        if (!kvl::plugin::readDataSet(read, seen))
            return kvl::plugin::CheckOutcome::Failed;
        seen.first();
        written = seen.field(QStringLiteral("v")).asInteger() == 7 ? 1 : 0;
        // Like a limit check, it passes on a session that wrote nothing.
        return kvl::plugin::CheckOutcome::Pass;
    };
    SqlStatements statements{QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = 1")};
    if (!inCheck)
        statements << QStringLiteral("UPDATE tx_probe SET v = 8 WHERE id = 5");
    kvl::plugin::TransactionFailure failure;
    const bool ok = kvl::plugin::runInTransaction(statements, &failure, check);
    killer.join();
    QVERIFY2(ok, qPrintable(failure.errorText));
    QCOMPARE(failure.errorNo, 0);
    QCOMPARE(checks, inCheck ? 2 : 1);
    QCOMPARE(written, 1);
    QCOMPARE(value(1), qint64(7));
    QCOMPARE(value(5), inCheck ? qint64(0) : qint64(8));
    QVERIFY(G_UniDataIF->DoSQL(u"SET SESSION innodb_lock_wait_timeout = 1"));
}

// A statement that must change a row changes none (another station deleted it): nothing of the
// transaction stays, it is not run again, and the failure names the row and its statement.
void SqlTransactionTest::rowFoundGoneRefusesTheWholeTransaction()
{
    const qint64 before = runs();
    kvl::plugin::TransactionFailure failure;
    const bool ok = kvl::plugin::runInTransaction(
        {QStringLiteral("UPDATE tx_probe SET v = 7 WHERE id = 1"),
         {QStringLiteral("DELETE FROM tx_probe WHERE id = 99"), QStringLiteral("row 99")},
         QStringLiteral("INSERT INTO tx_probe (id, v) VALUES (99, 1)")},
        &failure);
    QVERIFY(!ok);
    QCOMPARE(runs() - before, qint64(1));
    QCOMPARE(failure.gone, QStringLiteral("row 99"));
    QCOMPARE(failure.statement, 1);
    QCOMPARE(failure.errorNo, 0);
    QCOMPARE(value(1), qint64(0));
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM tx_probe WHERE id = 99")), qint64(0));
    // The same statement on a row that is there goes through.
    QVERIFY(kvl::plugin::runInTransaction(
        {{QStringLiteral("DELETE FROM tx_probe WHERE id = 2"), QStringLiteral("row 2")},
         QStringLiteral("INSERT INTO tx_probe (id, v) VALUES (2, 3)")},
        &failure));
    QCOMPARE(value(2), qint64(3));
}

void SqlTransactionTest::lostCommitAnswerIsProbed_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("newRow"); // the transaction inserts a new row of tx_rows
    QTest::addColumn<int>("probe");   // 0 none, 1 the caller's read of row 1, 2 a failing read
    QTest::addColumn<bool>("committed");
    QTest::addColumn<bool>("uncertain");
    QTest::addColumn<int>("commits"); // COMMITs sent: runs that got that far
    QTest::addColumn<int>("stored");  // v of row 1 afterwards: runs stored (each adds 1)
    QTest::newRow("stored, its new row tells")
        << int(Cut::AfterServer) << true << 0 << true << false << 1 << 1;
    QTest::newRow("not stored, its new row tells: run again")
        << int(Cut::BeforeServer) << true << 0 << true << false << 2 << 1;
    QTest::newRow("stored, the caller's probe tells")
        << int(Cut::AfterServer) << false << 1 << true << false << 1 << 1;
    QTest::newRow("not stored, the caller's probe tells: run again")
        << int(Cut::BeforeServer) << false << 1 << true << false << 2 << 1;
    QTest::newRow("stored, nothing to ask: uncertain, not run again")
        << int(Cut::AfterServer) << false << 0 << false << true << 1 << 1;
    QTest::newRow("not stored, nothing to ask: uncertain, not run again")
        << int(Cut::BeforeServer) << false << 0 << false << true << 1 << 0;
    QTest::newRow("stored, the probe's read fails: uncertain")
        << int(Cut::AfterServer) << true << 2 << false << true << 1 << 1;
}

// The transaction adds 1 to row 1, so a second run of a stored one shows; its new row, when it
// has one, would meet itself (duplicate key).
void SqlTransactionTest::lostCommitAnswerIsProbed()
{
    QFETCH(int, cut);
    QFETCH(bool, newRow);
    QFETCH(int, probe);
    QFETCH(bool, committed);
    QFETCH(bool, uncertain);
    QFETCH(int, commits);
    QFETCH(int, stored);
    const kvl::ComPtr<kvl::UniDataIF> direct = G_UniDataIF;
    kvltest::RelayedService relayed(m_settings, [&] { G_UniDataIF = direct; });
    QVERIFY(relayed.connected());
    kvltest::TcpRelay &relay = relayed.relay();
    SqlStatements statements{QStringLiteral("UPDATE tx_probe SET v = v + 1 WHERE id = 1")};
    if (newRow)
        statements << kvl::plugin::SqlStatement::newRow(
            QStringLiteral("INSERT INTO tx_rows (FN_ID, v) VALUES (41, 1)"),
            QStringLiteral("tx_rows"), 41);
    kvl::plugin::CommitProbe commitProbe;
    if (probe == 1)
        commitProbe = [] {
            kvl::DataSet row;
            if (!kvl::plugin::readDataSet(QStringLiteral("SELECT v FROM tx_probe WHERE id = 1"),
                                          row))
                return kvl::plugin::CommitState::Unknown;
            return row.field(QStringLiteral("v")).asInteger() == 1
                       ? kvl::plugin::CommitState::Stored
                       : kvl::plugin::CommitState::NotStored;
        };
    if (probe == 2)
        commitProbe = kvl::plugin::rowsGone(QStringLiteral("tx_nosuch"), {41});
    relay.cutAtCommit(Cut(cut));
    kvl::plugin::TransactionFailure failure;
    const bool ok = kvl::plugin::runInTransaction(statements, &failure, {}, commitProbe);
    QCOMPARE(relay.commitsCut(), 1);
    QCOMPARE(ok, committed);
    QCOMPARE(failure.uncertain, uncertain);
    QCOMPARE(relay.commitsSeen(), commits);
    QCOMPARE(value(1), qint64(stored));
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM tx_rows")),
             newRow ? qint64(stored) : qint64(0));
    if (uncertain) {
        QVERIFY(kvl::mysqlerror::isConnectionLost(failure.errorNo));
        QCOMPARE(failure.newRows, newRow ? QList<qint64>{41} : QList<qint64>());
    } else {
        QCOMPARE(failure.errorNo, 0);
    }
    // The session works on: the next transaction commits.
    QVERIFY(
        kvl::plugin::runInTransaction({QStringLiteral("UPDATE tx_probe SET v = 9 WHERE id = 2")}));
    QCOMPARE(value(2), qint64(9));
}

void SqlTransactionTest::savedListAfterLostCommitAnswer_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("newRow"); // the list has a new row besides the stored one
    QTest::addColumn<int>("commits");
    QTest::newRow("new row stored") << int(Cut::AfterServer) << true << 1;
    QTest::newRow("new row not stored: run again") << int(Cut::BeforeServer) << true << 2;
    QTest::newRow("stored rows only: written whole again") << int(Cut::AfterServer) << false << 2;
}

// The save loop: its new rows tell whether the lost COMMIT stored it; a save of stored rows
// alone runs again (it writes them whole). Either way the save is done, every row once, the
// marks cleared.
void SqlTransactionTest::savedListAfterLostCommitAnswer()
{
    QFETCH(int, cut);
    QFETCH(bool, newRow);
    QFETCH(int, commits);
    m_db->exec(QStringLiteral("INSERT INTO tx_rows (FN_ID, v) VALUES (1, 0)"));
    const kvl::ComPtr<kvl::UniDataIF> direct = G_UniDataIF;
    kvltest::RelayedService relayed(m_settings, [&] { G_UniDataIF = direct; });
    QVERIFY(relayed.connected());
    kvltest::TcpRelay &relay = relayed.relay();
    kvl::DataSet list;
    list.setFields({{QStringLiteral("FN_ID"), kvl::FieldType::Int64},
                    {QStringLiteral("v"), kvl::FieldType::Int64},
                    {QStringLiteral("gridmark"), kvl::FieldType::Int64}});
    kvl::plugin::NewRowIds added;
    for (qint64 id : newRow ? QList<qint64>{1, 42} : QList<qint64>{1}) {
        list.append();
        list.field(QStringLiteral("FN_ID")).setValue(id);
        list.field(QStringLiteral("v")).setValue(5);
        list.field(QStringLiteral("gridmark")).setValue(1);
        list.post();
        if (id != 1)
            added.add(id);
    }
    relay.cutAtCommit(Cut(cut));
    kvl::plugin::TransactionFailure failure;
    const bool ok = kvl::plugin::saveMarkedRows(
        list, nullptr,
        [&added](kvl::DataSet &row) {
            const QString id = row.field(QStringLiteral("FN_ID")).asString();
            return kvl::plugin::rowWrite(
                added, id.toLongLong(), QStringLiteral("tx_rows"),
                QStringLiteral("DELETE FROM tx_rows WHERE FN_ID = ") + id,
                QStringLiteral("row gone"),
                QStringLiteral("INSERT INTO tx_rows (FN_ID, v) VALUES (%1, 5)").arg(id));
        },
        &failure);
    QVERIFY2(ok, qPrintable(failure.gone + failure.errorText));
    QCOMPARE(relay.commitsCut(), 1);
    QCOMPARE(relay.commitsSeen(), commits);
    QVERIFY(!failure.uncertain);
    for (list.first(); !list.eof(); list.next())
        QCOMPARE(list.field(QStringLiteral("gridmark")).asInteger(), 0);
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM tx_rows WHERE v = 5")),
             newRow ? qint64(2) : qint64(1));
}

void SqlTransactionTest::deleteAfterLostCommitAnswer_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("commits");
    QTest::newRow("stored: the row is gone") << int(Cut::AfterServer) << 1;
    QTest::newRow("not stored: the row is there, run again") << int(Cut::BeforeServer) << 2;
}

// A delete tells by its row whether the lost COMMIT stored it; the rest of the transaction
// (here a count that must not run twice) is stored once either way.
void SqlTransactionTest::deleteAfterLostCommitAnswer()
{
    QFETCH(int, cut);
    QFETCH(int, commits);
    m_db->exec(QStringLiteral("INSERT INTO tx_rows (FN_ID, v) VALUES (1, 0)"));
    const kvl::ComPtr<kvl::UniDataIF> direct = G_UniDataIF;
    kvltest::RelayedService relayed(m_settings, [&] { G_UniDataIF = direct; });
    QVERIFY(relayed.connected());
    kvltest::TcpRelay &relay = relayed.relay();
    relay.cutAtCommit(Cut(cut));
    kvl::plugin::TransactionFailure failure;
    QVERIFY(kvl::plugin::runInTransaction(
        {QStringLiteral("DELETE FROM tx_rows WHERE FN_ID = 1"),
         QStringLiteral("UPDATE tx_probe SET v = v + 1 WHERE id = 1")},
        &failure, {}, kvl::plugin::rowsGone(QStringLiteral("tx_rows"), {1})));
    QCOMPARE(relay.commitsSeen(), commits);
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM tx_rows")), qint64(0));
    QCOMPARE(value(1), qint64(1));
}

QTEST_GUILESS_MAIN(SqlTransactionTest)
#include "tst_sqltransaction.moc"
