/*
 * Runs the built host as a child process from a scratch program folder and checks, per row, which
 * fixture library entry points it called, the header the configuration store carries afterwards,
 * that the standard folders exist, and whether kvlhost.ini was written with the Blue skin.
 * initTestCase seeds one meet for organisation 77 in a fresh database. run writes a store for that
 * organisation only when the row asks for one. The child gets KVL_FIXTURE_UNIT and
 * KVL_FIXTURE_CLOSE_MS through its environment.
 */
#include "commonsettings.h"
#include "hostenv.h"
#include "inifile.h"
#include "programini.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// The program body as a process: kvlhost copied into a program folder of its own, with the
// splash and sign-on fixture libraries in its DLL/ as the case needs.
class ProgramBodyTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void run_data();
    void run();

private:
    kvltest::DbSettings m_db;
};

void ProgramBodyTest::initTestCase()
{
    // One database for the whole test case; every row reads the same seeded meet.
    m_db = kvltest::TestDb::freshDatabase(QStringLiteral("host_program"));
    kvltest::TestDb sql(m_db.database);
    // Organisation 77 matches the store written in run, so the start-up finds this meet row.
    sql.exec("INSERT INTO kvl_dqkvl (FN_ID, FN_SYDW_ID, FN_KVL_ID, FC_KVL_MC) VALUES "
             "(1, 77, 500, '秋季运动会')");
    // Without a kvl_xx row for meet 500 the start-up reports that no meet is held. Today's date
    // serves as both registration dates.
    sql.exec("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID, FD_KVL_BMQSSJ, FD_KVL_BMJSSJ) VALUES "
             "(1, 500, CURDATE(), CURDATE())");
}

void ProgramBodyTest::run_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<bool>("signon");
    QTest::addColumn<QString>("unit"); // who signs on; empty: the dialog is closed
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QByteArray>("header"); // of the store after the run; empty: no file
    QTest::addColumn<bool>("iniWritten");   // only the main window's close writes it
    // Every row that had a store expects this header after the run.
    const QByteArray closed = kvl::CommonSettings::builtIn().closedHeader;
    // These are the exact strings the fixture libraries record; pluginCalls is compared to them
    // character for character and in call order.
    const QString splash = "showlogo app=0 ms=1000";
    const QString signon = "DllshowForm app=0 services=11";
    // Without a store neither library is called and no store file appears, yet the process must
    // still exit with code 0.
    QTest::newRow("store missing: nothing shown")
        << false << true << true << "体育学院" << QStringList{} << QByteArray() << false;
    QTest::newRow("signed on: main window until closed")
        << true << true << true << "体育学院" << QStringList{splash, signon} << closed << true;
    QTest::newRow("sign-on closed")
        << true << true << true << "" << QStringList{splash, signon} << closed << false;
    // The splash still runs and the store still ends closed, but no main window opens, so no ini
    // is written.
    QTest::newRow("sign-on library missing")
        << true << true << false << "体育学院" << QStringList{splash} << closed << false;
    QTest::newRow("splash missing: straight to the sign-on")
        << true << false << true << "体育学院" << QStringList{signon} << closed << true;
}

void ProgramBodyTest::run()
{
    QFETCH(bool, store);
    QFETCH(bool, splash);
    QFETCH(bool, signon);
    QFETCH(QString, unit);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, header);
    QFETCH(bool, iniWritten);
    HostEnv env;
    const QString appDir = qEnvironmentVariable("KVL_APP_DIR");
    QVERIFY(QFile::copy(appDir + "/kvlhost", env.path("kvlhost")));
    // The build's library folder is linked, not copied, so the program folder's lib resolves to
    // the build output.
    QVERIFY(QFile::link(appDir + "/lib", env.path("lib")));
    if (store)
        env.writeStoreFor(m_db, 77);
    if (splash)
        env.installPlugin("fixture_splash", "splashlib");
    if (signon)
        env.installPlugin("fixture_signon", "signon");

    QProcess program;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("KVL_FIXTURE_UNIT", unit);
    // Passed with the unit to the fixture libraries through the child's environment.
    e.insert("KVL_FIXTURE_CLOSE_MS", "700");
    program.setProcessEnvironment(e);
    program.start(env.path("kvlhost"), {});
    // A hung child fails this row after 60 s instead of blocking the whole run.
    QVERIFY(program.waitForFinished(60000));
    // Standard error becomes the failure message, so the host's own complaint shows in the log.
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             program.readAllStandardError().constData());

    QCOMPARE(env.pluginCalls(), calls);
    QCOMPARE(env.header("System/cfgdesk.DAT"), header);
    // The folders must exist in every row, including the one without a store.
    for (const char *folder : {"System", "DOC", "Reports", "DLL", "Skin", "TempDir"})
        QVERIFY2(QDir(env.path(folder)).exists(), folder);
    const kvl::IniFile ini = kvl::IniFile::load(env.path("kvlhost.ini"));
    QCOMPARE(ini.exists(), iniWritten);
    // Blue is the skin saved when no ini existed before the run.
    if (iniWritten)
        QCOMPARE(ini.value(kvl::programini::Section, kvl::programini::SkinKey, ""),
                 QStringLiteral("Blue"));
}

QTEST_GUILESS_MAIN(ProgramBodyTest)
#include "tst_programbody.moc"
