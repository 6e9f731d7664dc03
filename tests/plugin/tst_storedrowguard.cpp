// The stored-row guard of the saves against the real server, with a second session as the other
// station: a save of a stored row passes only while the server holds what the list read in the
// guarded columns (exactly: case, blanks and null count), names the field by its caption or the
// row gone, and holds the rows it compared locked until it ends; what a save stored becomes what
// the list read and shows in the list; after an uncertain save both versions count as the
// station's own; a list read again keeps the operator's edits of the columns nobody else changed.

#include "DataRead.h"
#include "F_Common.h"
#include "ServerError.h"
#include "SqlTransaction.h"
#include "StoredRowGuard.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "testdb.h"
#include "utf16text.h"

#include <QtTest>

#include <memory>

using kvl::plugin::CheckOutcome;
using kvl::plugin::G_UniDataIF;
using kvl::plugin::StoredRowGuard;

namespace {

const char *const Fixture = R"SQL(
DROP TABLE IF EXISTS guard_rows;
CREATE TABLE guard_rows (FN_ID BIGINT PRIMARY KEY, t VARCHAR(20) NULL, n INT NULL,
 other VARCHAR(20) NULL, gridmark INT NOT NULL DEFAULT 0) ENGINE=InnoDB;
INSERT INTO guard_rows (FN_ID, t, n, other) VALUES
 (1, 'abc', 5, ''), (2, '', 0, ''), (3, 'x', NULL, ''), (4, 'y', 1, ''), (5, 'z', 2, '')
)SQL";

const QString List = QStringLiteral("SELECT * FROM guard_rows ORDER BY FN_ID");

QString caption(const QString &column)
{
    if (column == QLatin1String("t"))
        return QStringLiteral("文字");
    if (column == QLatin1String("n"))
        return QStringLiteral("数量");
    return {};
}

QString gone(qint64 id)
{
    return QStringLiteral("第%1行已被另一工作站删除。").arg(id);
}

} // namespace

class StoredRowGuardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void comparesWhatTheListRead_data();
    void comparesWhatTheListRead();
    void comparedRowsStayLockedUntilTheSaveEnds();
    void storedValuesBecomeWhatTheListRead();
    void uncertainSaveKeepsBothVersions();
    void rereadKeepsTheOperatorsOtherEdits();

private:
    StoredRowGuard guard()
    {
        return StoredRowGuard(QStringLiteral("guard_rows"),
                              {QStringLiteral("t"), QStringLiteral("n"), QStringLiteral("other")},
                              caption);
    }
    // The list of station A, read through its service, and the guard's copy of it.
    void readList(kvl::DataSet &list, StoredRowGuard &g)
    {
        QVERIFY(kvl::plugin::readDataSet(List, list));
        g.takeList(list);
    }
    void edit(kvl::DataSet &list, qint64 id, const char *column, const QVariant &value)
    {
        QVERIFY(list.locate(QStringLiteral("FN_ID"), id));
        list.edit();
        list.field(QLatin1String(column)).setValue(value);
        list.field(QStringLiteral("gridmark")).setValue(1);
        list.post();
    }
    // before() inside a transaction of A's session, for the rows `ids`.
    CheckOutcome check(StoredRowGuard &g, const QList<qint64> &ids)
    {
        g.begin();
        for (qint64 id : ids)
            g.expect(id, QStringLiteral("第%1行").arg(id), gone(id));
        kvl::plugin::SqlTransaction tx;
        return tx.ok() ? g.before()() : CheckOutcome::Failed;
    }

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_other; // station B
};

void StoredRowGuardTest::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_plugin_guard"));
    m_other = std::make_unique<kvltest::TestDb>(m_settings.database);
    G_UniDataIF = kvl::ComPtr<kvl::UniDataIF>(kvl::TUniData::withOwnConnection());
    QVERIFY(kvl::ConnectUni(G_UniDataIF.get(),
                            {m_settings.host, m_settings.user, m_settings.password,
                             m_settings.database, QString::number(m_settings.port)}));
}

void StoredRowGuardTest::cleanupTestCase()
{
    G_UniDataIF->UniFree();
    kvl::plugin::releaseServices();
    m_other.reset();
}

void StoredRowGuardTest::init()
{
    m_other->execScript(QString::fromUtf8(Fixture));
}

void StoredRowGuardTest::comparesWhatTheListRead_data()
{
    QTest::addColumn<QString>("change"); // what station B stores meanwhile
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<qint64>("missing");
    const QString tChanged = QStringLiteral("第1行的“文字”已被另一工作站修改，保存未完成，"
                                            "数据库中的记录未改变。");
    QTest::newRow("nothing changed")
        << QString() << int(CheckOutcome::Pass) << QString() << qint64(0);
    QTest::newRow("a row the save does not write")
        << QStringLiteral("UPDATE guard_rows SET t = 'q' WHERE FN_ID = 4")
        << int(CheckOutcome::Pass) << QString() << qint64(0);
    QTest::newRow("text against text")
        << QStringLiteral("UPDATE guard_rows SET t = 'abd' WHERE FN_ID = 1")
        << int(CheckOutcome::Refuse) << tChanged << qint64(0);
    QTest::newRow("only the case")
        << QStringLiteral("UPDATE guard_rows SET t = 'ABC' WHERE FN_ID = 1")
        << int(CheckOutcome::Refuse) << tChanged << qint64(0);
    QTest::newRow("a trailing blank")
        << QStringLiteral("UPDATE guard_rows SET t = 'abc ' WHERE FN_ID = 1")
        << int(CheckOutcome::Refuse) << tChanged << qint64(0);
    QTest::newRow("a number")
        << QStringLiteral("UPDATE guard_rows SET n = 6 WHERE FN_ID = 1")
        << int(CheckOutcome::Refuse)
        << QStringLiteral("第1行的“数量”已被另一工作站修改，保存未完成，数据库中的记录未改变。")
        << qint64(0);
    // A save writes a blank as the empty text or 0: another station's save of the row unchanged.
    QTest::newRow("empty text made null")
        << QStringLiteral("UPDATE guard_rows SET t = NULL WHERE FN_ID = 2")
        << int(CheckOutcome::Pass) << QString() << qint64(0);
    QTest::newRow("null made 0") << QStringLiteral("UPDATE guard_rows SET n = 0 WHERE FN_ID = 3")
                                 << int(CheckOutcome::Pass) << QString() << qint64(0);
    QTest::newRow("empty text made a blank")
        << QStringLiteral("UPDATE guard_rows SET t = ' ' WHERE FN_ID = 2")
        << int(CheckOutcome::Refuse)
        << QStringLiteral("第2行的“文字”已被另一工作站修改，保存未完成，数据库中的记录未改变。")
        << qint64(0);
    QTest::newRow("null made a number")
        << QStringLiteral("UPDATE guard_rows SET n = 7 WHERE FN_ID = 3")
        << int(CheckOutcome::Refuse)
        << QStringLiteral("第3行的“数量”已被另一工作站修改，保存未完成，数据库中的记录未改变。")
        << qint64(0);
    QTest::newRow("a column without a caption")
        << QStringLiteral("UPDATE guard_rows SET other = 'o' WHERE FN_ID = 2")
        << int(CheckOutcome::Refuse)
        << QStringLiteral("第2行的“other”已被另一工作站修改，保存未完成，数据库中的记录未改变。")
        << qint64(0);
    QTest::newRow("a column not guarded")
        << QStringLiteral("UPDATE guard_rows SET gridmark = 7 WHERE FN_ID = 1")
        << int(CheckOutcome::Pass) << QString() << qint64(0);
    QTest::newRow("row deleted") << QStringLiteral("DELETE FROM guard_rows WHERE FN_ID = 3")
                                 << int(CheckOutcome::Refuse) << gone(3) << qint64(3);
}

// A reads the list, B stores a change, A's save of rows 1-3 compares inside its transaction.
void StoredRowGuardTest::comparesWhatTheListRead()
{
    QFETCH(QString, change);
    QFETCH(int, outcome);
    QFETCH(QString, refusal);
    QFETCH(qint64, missing);
    StoredRowGuard g = guard();
    kvl::DataSet list;
    readList(list, g);
    edit(list, 1, "t", QStringLiteral("mine")); // A's edits do not count as B's
    if (!change.isEmpty())
        m_other->exec(change);
    QCOMPARE(int(check(g, {3, 1, 2})), outcome);
    QCOMPARE(g.refusal(), refusal);
    QCOMPARE(g.missing(), missing);
}

// While A's save holds its transaction after the check, B cannot change a compared row; a row
// the save does not write stays free.
void StoredRowGuardTest::comparedRowsStayLockedUntilTheSaveEnds()
{
    StoredRowGuard g = guard();
    kvl::DataSet list;
    readList(list, g);
    g.begin();
    g.expect(1, QStringLiteral("第1行"), gone(1));
    kvl::plugin::SqlTransaction tx;
    QVERIFY(tx.ok());
    QCOMPARE(g.before()(), CheckOutcome::Pass);
    m_other->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    m_other->exec(QStringLiteral("UPDATE guard_rows SET t = 'free' WHERE FN_ID = 2"));
    bool refused = false;
    try {
        m_other->exec(QStringLiteral("UPDATE guard_rows SET t = 'theirs' WHERE FN_ID = 1"));
    } catch (const std::runtime_error &error) {
        refused = QString::fromUtf8(error.what()).contains(QStringLiteral("Lock wait timeout"));
    }
    QVERIFY(refused);
    QVERIFY(tx.commit());
    m_other->exec(QStringLiteral("UPDATE guard_rows SET t = 'theirs' WHERE FN_ID = 1"));
}

// A's save trims a text and writes a blank number as 0: read back inside the save, that is what
// the list shows and what the next save compares with.
void StoredRowGuardTest::storedValuesBecomeWhatTheListRead()
{
    StoredRowGuard g = guard();
    kvl::DataSet list;
    readList(list, g);
    edit(list, 3, "t", QStringLiteral("  spaced  "));
    g.begin();
    g.expect(3, QStringLiteral("第3行"), gone(3));
    g.written(3);
    kvl::plugin::TransactionFailure failure;
    const bool saved = kvl::plugin::runInTransaction(
        {QStringLiteral("DELETE FROM guard_rows WHERE FN_ID = 3"),
         QStringLiteral("INSERT INTO guard_rows (FN_ID, t, n, other) VALUES (3, 'spaced', 0, '')")},
        &failure, g.readBack(), {}, g.before());
    QVERIFY(saved);
    g.finish(true, failure);
    g.applyStored(list);
    QVERIFY(list.locate(QStringLiteral("FN_ID"), 3));
    QCOMPARE(list.field(QStringLiteral("t")).asString(), QStringLiteral("spaced"));
    QCOMPARE(list.field(QStringLiteral("n")).value(), QVariant(qlonglong(0)));
    QCOMPARE(check(g, {3}), CheckOutcome::Pass);
    m_other->exec(QStringLiteral("UPDATE guard_rows SET n = 1 WHERE FN_ID = 3"));
    QCOMPARE(check(g, {3}), CheckOutcome::Refuse);
}

// A save that wrote row 1 ended uncertain: the server holding what A read or what that save
// wrote is A's own; anything else is another station's.
void StoredRowGuardTest::uncertainSaveKeepsBothVersions()
{
    StoredRowGuard g = guard();
    kvl::DataSet list;
    readList(list, g);
    g.begin();
    g.written(1);
    {
        kvl::plugin::SqlTransaction tx;
        QVERIFY(tx.exec(QStringLiteral("UPDATE guard_rows SET t = 'sent' WHERE FN_ID = 1")));
        QCOMPARE(g.readBack()(), CheckOutcome::Pass);
        // rolled back: as if the lost COMMIT never arrived
    }
    kvl::plugin::TransactionFailure failure;
    failure.uncertain = true;
    g.finish(false, failure);
    QCOMPARE(check(g, {1}), CheckOutcome::Pass); // not stored
    m_other->exec(QStringLiteral("UPDATE guard_rows SET t = 'sent' WHERE FN_ID = 1"));
    QCOMPARE(check(g, {1}), CheckOutcome::Pass); // stored
    m_other->exec(QStringLiteral("UPDATE guard_rows SET t = 'third' WHERE FN_ID = 1"));
    QCOMPARE(check(g, {1}), CheckOutcome::Refuse);
}

// A edits rows 1, 2 and 5 and adds row 9; B changes rows 1 (another column), 2 (the same
// column) and 4, and deletes row 5. Read again, A's list shows B's values except A's edit of a
// column B left alone, keeps the new row, drops the deleted one, and keeps the marks; its next
// save of rows 1 and 2 passes.
void StoredRowGuardTest::rereadKeepsTheOperatorsOtherEdits()
{
    StoredRowGuard g = guard();
    kvl::DataSet list;
    readList(list, g);
    edit(list, 1, "t", QStringLiteral("mine"));
    edit(list, 2, "t", QStringLiteral("mine too"));
    edit(list, 5, "t", QStringLiteral("lost"));
    list.append();
    list.field(QStringLiteral("FN_ID")).setValue(9);
    list.field(QStringLiteral("t")).setValue(QStringLiteral("new"));
    list.post();
    QVERIFY(list.locate(QStringLiteral("FN_ID"), 2));
    m_other->execScript(QStringLiteral("UPDATE guard_rows SET n = 50 WHERE FN_ID = 1;"
                                       "UPDATE guard_rows SET t = 'theirs' WHERE FN_ID = 2;"
                                       "UPDATE guard_rows SET t = 'yy' WHERE FN_ID = 4;"
                                       "DELETE FROM guard_rows WHERE FN_ID = 5"));
    kvl::DataSet fresh;
    QVERIFY(kvl::plugin::readDataSet(List, fresh));
    g.mergeReread(list, fresh, [](qint64 id) { return id == 9; });
    QCOMPARE(list.field(QStringLiteral("FN_ID")).asInt64(), qint64(2)); // the cursor stays
    struct Row
    {
        qint64 id;
        QString t;
        qint64 n;
        int mark;
    };
    const QList<Row> expected = {
        {1, QStringLiteral("mine"), 50, 1}, {2, QStringLiteral("theirs"), 0, 1},
        {3, QStringLiteral("x"), 0, 0},     {4, QStringLiteral("yy"), 1, 0},
        {9, QStringLiteral("new"), 0, 0},
    };
    QCOMPARE(list.recordCount(), int(expected.size()));
    for (const Row &r : expected) {
        QVERIFY2(list.locate(QStringLiteral("FN_ID"), r.id), qPrintable(QString::number(r.id)));
        QCOMPARE(list.field(QStringLiteral("t")).asString(), r.t);
        QCOMPARE(list.field(QStringLiteral("n")).asInt64(), r.n);
        QCOMPARE(list.field(QStringLiteral("gridmark")).asInteger(), r.mark);
    }
    QCOMPARE(check(g, {1, 2}), CheckOutcome::Pass);
}

QTEST_GUILESS_MAIN(StoredRowGuardTest)
#include "tst_storedrowguard.moc"
