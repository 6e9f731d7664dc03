// The MySQL service on a Galera cluster of three nodes (scripts/dbserver cluster): how it
// follows a transaction the cluster aborted for a write replicated from another node.

#include "UniDataRead.h"
#include "UniDataStatus.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

using kvl::ComPtr;
using kvl::DataSet;
using kvl::UniDataIF;
using kvltest::TestDb;

int dbserver(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(kvltest::sourcePath(QStringLiteral("scripts/dbserver")), args);
    if (!p.waitForFinished(120000))
        p.kill();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Three nodes for the whole program; the service on node 1, the other station's session on
// node 2, and a session on node 1 that watches the node.
class UniCluster : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_tmp = std::make_unique<QTemporaryDir>();
        // Run as root, the nodes run as the server's own account, which must reach their folder.
        QFile::setPermissions(s_tmp->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ExeOther);
        s_ini = s_tmp->filePath(QStringLiteral("cluster.ini"));
        s_started = dbserver({QStringLiteral("cluster"), s_tmp->filePath(QStringLiteral("cluster")),
                              s_ini}) == 0;
    }
    static void TearDownTestSuite()
    {
        dbserver({QStringLiteral("stop"), s_tmp->filePath(QStringLiteral("cluster"))});
        s_tmp.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_started);
        node1 = connectTo(1);
        node2 = connectTo(2);
        node1->execScript(QStringLiteral(
            "DROP TABLE IF EXISTS t_num;"
            "CREATE TABLE t_num (id INT PRIMARY KEY, num INT NOT NULL, UNIQUE KEY (num));"
            "INSERT INTO t_num VALUES (1, 101), (2, 102)"));
        // Node 2 has the table and its rows before its session writes them.
        node2->exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        ASSERT_EQ(node2->count(QStringLiteral("SELECT COUNT(*) FROM t_num")), 2);
        uni = ComPtr<UniDataIF>(new kvl::TUniData);
        ASSERT_TRUE(kvl::ConnectUni(uni.get(), params(1)));
        status = uni.query<kvl::UniDataStatusIF>(kvl::IID_UniDataStatusIF);
        ASSERT_TRUE(status);
    }
    void TearDown() override
    {
        if (uni)
            uni->UniFree();
    }

    static QString setting(const char *section, const char *key)
    {
        QSettings ini(s_ini, QSettings::IniFormat);
        return ini.value(QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(key))
            .toString();
    }
    static kvl::MySqlParams params(int node)
    {
        const QByteArray section = "node" + QByteArray::number(node);
        return {setting("database", "host"), setting("database", "user"),
                setting("database", "password"), setting("database", "database"),
                setting(section.constData(), "port")};
    }
    static std::unique_ptr<TestDb> connectTo(int node)
    {
        const kvl::MySqlParams p = params(node);
        const QString path = s_tmp->filePath(QStringLiteral("node%1.ini").arg(node));
        {
            QSettings ini(path, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("database"));
            ini.setValue(QStringLiteral("host"), p.server);
            ini.setValue(QStringLiteral("port"), p.port);
            ini.setValue(QStringLiteral("user"), p.user);
            ini.setValue(QStringLiteral("password"), p.password);
            ini.setValue(QStringLiteral("database"), p.database);
        }
        qputenv("KVL_TEST_DB", path.toUtf8());
        return std::make_unique<TestDb>();
    }
    qint64 bruteForceAborts()
    {
        return node1->count(QStringLiteral("SELECT VARIABLE_VALUE FROM "
                                           "information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME "
                                           "= 'WSREP_LOCAL_BF_ABORTS'"));
    }
    // Node 2 changes row `id`, which the service's transaction holds a lock on; returns once
    // node 1 has aborted that transaction for it (the count of its aborts tells, no sleep).
    bool abortedByNode2(int id)
    {
        const qint64 before = bruteForceAborts();
        node2->exec(QStringLiteral("UPDATE t_num SET num = num + 100 WHERE id = %1").arg(id));
        for (int i = 0; i < 100000; ++i)
            if (bruteForceAborts() > before)
                return true;
        return false;
    }

    static inline std::unique_ptr<QTemporaryDir> s_tmp;
    static inline QString s_ini;
    static inline bool s_started = false;
    std::unique_ptr<TestDb> node1;
    std::unique_ptr<TestDb> node2;
    ComPtr<UniDataIF> uni;
    ComPtr<kvl::UniDataStatusIF> status;
};

// A number taken meanwhile: the service's INSERT fails on the unique key and leaves a lock on
// the row that holds the number; node 2's change of that row aborts the transaction while the
// station decides, and the cluster reports it on the next statement, here the ROLLBACK. The
// transaction is over as asked: the reads that follow (the free numbers) run, and a new
// transaction stores what it writes.
TEST_F(UniCluster, AbortReportedOnTheRollbackStopsNoLaterCall)
{
    ASSERT_TRUE(uni->DoSQL(u"START TRANSACTION"));
    EXPECT_FALSE(uni->DoSQL(u"INSERT INTO t_num VALUES (3, 102)"));
    EXPECT_EQ(status->LastErrorNo(), kvl::mysqlerror::DuplicateKey);
    ASSERT_TRUE(abortedByNode2(2));
    uni->DoSQL(u"ROLLBACK");
    DataSet ds;
    EXPECT_TRUE(kvl::readData(*uni, u"SELECT MAX(num) AS N FROM t_num", ds));
    EXPECT_EQ(ds.fieldCount() ? ds.field(QStringLiteral("N")).asInteger() : 0, 202);
    EXPECT_TRUE(uni->DoSQL(u"START TRANSACTION"));
    EXPECT_TRUE(uni->DoSQL(u"INSERT INTO t_num VALUES (3, 203)"));
    EXPECT_TRUE(uni->DoSQL(u"COMMIT"));
    EXPECT_EQ(node1->count(QStringLiteral("SELECT COUNT(*) FROM t_num WHERE id = 3")), 1);
}

// Aborted while idle after its own row was written, the transaction is never committed: the
// next statement fails, nothing after it runs on its own (in autocommit), COMMIT stores
// nothing, until ROLLBACK ends it.
TEST_F(UniCluster, TransactionAbortedWhileIdleIsNeverCommitted)
{
    ASSERT_TRUE(uni->DoSQL(u"START TRANSACTION"));
    ASSERT_TRUE(uni->DoSQL(u"INSERT INTO t_num VALUES (4, 104)"));
    DataSet ds;
    ASSERT_TRUE(kvl::readData(*uni, u"SELECT num FROM t_num WHERE id = 1 FOR UPDATE", ds));
    ASSERT_TRUE(abortedByNode2(1));
    EXPECT_FALSE(uni->DoSQL(u"INSERT INTO t_num VALUES (5, 105)"));
    EXPECT_EQ(status->LastErrorNo(), kvl::mysqlerror::Deadlock);
    EXPECT_EQ(status->TransactionErrorNo(), kvl::mysqlerror::Deadlock);
    EXPECT_FALSE(uni->DoSQL(u"INSERT INTO t_num VALUES (6, 106)"));
    EXPECT_FALSE(uni->DoSQL(u"COMMIT"));
    EXPECT_TRUE(uni->DoSQL(u"ROLLBACK"));
    EXPECT_EQ(node1->count(QStringLiteral("SELECT COUNT(*) FROM t_num WHERE id > 3")), 0);
}

} // namespace
