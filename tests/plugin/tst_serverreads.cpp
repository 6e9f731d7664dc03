// The shared reads of the plug-ins while the server is out of reach: a read that follows the
// cursor warns once while it keeps failing, not once a row, and again after a read succeeded
// or an explicit request; a dictionary setting that could not be read is told as such, never
// as a missing or non-numeric setting.

#include "DataRead.h"
#include "DictSetting.h"
#include "F_Common.h"
#include "converterror.h"
#include "dataset.h"
#include "dialogs.h"
#include "pluginservices.h"
#include "tcprelay.h"
#include "testdb.h"

#include <QScopeGuard>
#include <QtTest>

#include <memory>

class ServerReadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void followingReadWarnsOncePerOutage();
    void settingOfAGoneServer_data();
    void settingOfAGoneServer();

private:
    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
};

void ServerReadsTest::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_plugin_serverreads"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->exec(QStringLiteral("INSERT INTO kvl_dict (category, code, lemma, memo) VALUES "
                              "('set', '102021', '2', '')"));
    m_services = std::make_unique<kvltest::PluginServices>();
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
}

void ServerReadsTest::cleanupTestCase()
{
    m_dialogs.reset();
    m_services.reset();
    m_db.reset();
}

void ServerReadsTest::init()
{
    QVERIFY(kvltest::PluginServices::reconnect(m_settings));
    m_dialogs->clear();
}

void ServerReadsTest::followingReadWarnsOncePerOutage()
{
    kvltest::TcpRelay relay(m_settings.port);
    QVERIFY(relay.port() > 0);
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    const QString sql = QStringLiteral("SELECT lemma FROM kvl_dict WHERE code = '102021'");
    const QStringList once{QStringLiteral("明细查询失败，请重试。")};
    kvl::plugin::FollowingRead detail;
    kvl::DataSet ds;
    QVERIFY(detail.read(sql, ds, QStringLiteral("明细")));
    relay.stop();
    for (int move = 0; move < 5; ++move) {
        QVERIFY(!detail.read(sql, ds, QStringLiteral("明细")));
        QCOMPARE(ds.fieldCount(), 0);
    }
    QCOMPARE(m_dialogs->texts(), once);
    detail.reset(); // an explicit request tells its failure
    QVERIFY(!detail.read(sql, ds, QStringLiteral("明细")));
    QCOMPARE(m_dialogs->texts().size(), 2);
    // The server back: the list is read, and the next outage is told again.
    QVERIFY(kvltest::PluginServices::reconnect(m_settings));
    QVERIFY(detail.read(sql, ds, QStringLiteral("明细")));
    QCOMPARE(ds.field(QStringLiteral("lemma")).asString(), QStringLiteral("2"));
    m_db->exec(QStringLiteral("RENAME TABLE kvl_dict TO kvl_dict_away"));
    const auto restore = qScopeGuard(
        [this] { m_db->exec(QStringLiteral("RENAME TABLE kvl_dict_away TO kvl_dict")); });
    QVERIFY(!detail.read(sql, ds, QStringLiteral("明细")));
    QVERIFY(!detail.read(sql, ds, QStringLiteral("明细")));
    QCOMPARE(m_dialogs->texts().size(), 3);
}

void ServerReadsTest::settingOfAGoneServer_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<QString>("message"); // of the ConvertError; empty: the value 2
    const QString unread =
        QStringLiteral("字典设置102021读取失败，请检查与数据库服务器的连接后重试。");
    QTest::newRow("server gone") << 102021 << true << unread;
    QTest::newRow("setting missing")
        << 102099 << false << "'' is not a valid integer value (setting 102099)";
    QTest::newRow("setting read") << 102021 << false << QString();
}

void ServerReadsTest::settingOfAGoneServer()
{
    QFETCH(int, code);
    QFETCH(bool, gone);
    QFETCH(QString, message);
    kvltest::TcpRelay relay(m_settings.port);
    QVERIFY(relay.port() > 0);
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    if (gone)
        relay.stop();
    QString raised;
    int value = 0;
    try {
        value = kvl::plugin::integerSetting(code);
    } catch (const kvl::ConvertError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, message);
    if (message.isEmpty())
        QCOMPARE(value, 2);
    if (gone) {
        QVERIFY_THROWS_EXCEPTION(kvl::ConvertError, kvl::plugin::settingText(102099));
    } else {
        QCOMPARE(kvl::plugin::settingText(102099), QString()); // missing: empty, not raised
    }
    QVERIFY(m_dialogs->shown.isEmpty());
}

QTEST_MAIN(ServerReadsTest)
#include "tst_serverreads.moc"
