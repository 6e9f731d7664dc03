/*
 * Runs the host's start-up (InitSystem) and shut-down (SystemExit) inside the test process against
 * a fixture database and a scratch HostEnv folder, while ScriptedDialogs records the texts of the
 * messages shown. init empties the tables and builds fresh common-data and ADO objects for each
 * test. start adds a TUniData and calls InitSystem; the globals G_ComIF, G_ADODataIF, G_UniDataIF,
 * G_StartupAborted and G_SkinColor then report the outcome. Because these globals outlive a single
 * test, cleanup must shut down any start that left connections open before freeing the objects.
 * The tests cover failed starts, values read into the common data, skin and address helpers, the
 * exit-reason matrix and removal of station rows.
 */
#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "UM_Common.h"
#include "UniIterfaceRealization.h"
#include "commonsettings.h"
#include "dialogs.h"
#include "hostenv.h"
#include "utf16text.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTest>
#include <QTimer>

using namespace kvl;

namespace {
// The store starts with ClosedHeader after a shut-down that scrambles it, and with OpenHeader
// otherwise, per the exit matrix.
const QByteArray OpenHeader = CommonSettings::openHeader();
const QByteArray ClosedHeader = CommonSettings::builtIn().closedHeader;
constexpr qint64 Organisation = 9001;
// 7000000001 does not fit in 32 bits, so GetKVLID returns it intact only if the id is carried as
// 64 bits all the way.
constexpr qint64 Meet = 7000000001LL; // beyond 32 bits on purpose
} // namespace

// The start-up configuration and the shut-down routine against the fixture's server and
// stores written by the project's store writer.
class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failedStart_data();
    void failedStart();
    void normalStart();
    void fontSize_data();
    void fontSize();
    void registrationWindow_data();
    void registrationWindow();
    void firstMeetRowDecides();
    void skinFromIni_data();
    void skinFromIni();
    void exitMatrix_data();
    void exitMatrix();
    void localAddress_data();
    void localAddress();
    void deleteMesUser();

private:
    void seedMeet(bool withInformation);
    void start();
    // Getstring returns UTF-16 text, which fromU16 turns into a QString. The code selects the
    // value, for example 9 for the meet name or 10 and 11 for the registration dates.
    QString comString(int code) { return fromU16(m_com->Getstring(code)); }

    kvltest::DbSettings m_db;
    std::unique_ptr<kvltest::TestDb> m_sql;
    std::unique_ptr<HostEnv> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    ComPtr<ComIF> m_com;
    ComPtr<ADODataIF> m_ado;
    // Never released here; see start.
    UniDataIF *m_uni = nullptr;
};

void StartupTest::initTestCase()
{
    m_db = kvltest::TestDb::freshDatabase(QStringLiteral("host_startup"));
    m_sql = std::make_unique<kvltest::TestDb>(m_db.database);
}

void StartupTest::init()
{
    // The database survives between tests; only its rows are removed.
    for (const char *table : {"kvl_dqkvl", "kvl_xx", "kvl_dict", "kvl_mesuser"})
        m_sql->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    m_env = std::make_unique<HostEnv>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_com = new TCommonData;
    m_ado = new TADOData;
    // Unset, GetLocalIP uses the machine's own address until a test pins one.
    qunsetenv("KVL_LOCAL_IP");
}

void StartupTest::cleanup()
{
    // The store and server connections are the process's: a start that left them open (no
    // connection: reason 2) must not hand them to the next test.
    if (G_ADODataIF || !G_StartupAborted)
        SystemExit(ExitMainClosed);
    // Frees ADO and finalises the unit before the references are dropped, so the next test's init
    // starts from nothing.
    m_ado->ADOFree();
    FinalizeUnit();
    m_com.reset();
    m_ado.reset();
    m_dialogs.reset();
    m_env.reset();
}

void StartupTest::seedMeet(bool withInformation)
{
    m_sql->exec(QStringLiteral("INSERT INTO kvl_dqkvl (FN_ID, FN_SYDW_ID, FN_KVL_ID, FC_KVL_MC) "
                               "VALUES (1, %1, %2, '第十届职工运动会')")
                    .arg(Organisation)
                    .arg(Meet));
    // Without the kvl_xx row the meet has no information, which the start-up treats as no meet at
    // all.
    if (withInformation)
        m_sql->exec(QStringLiteral("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID, FD_KVL_BMQSSJ, "
                                   "FD_KVL_BMJSSJ) VALUES (1, %1, '2026-03-01', '2026-03-20')")
                        .arg(Meet));
}

void StartupTest::start()
{
    m_uni = new TUniData; // counted by the start-up alone, as in the program body
    // InitSystem fills the globals that the tests check.
    InitSystem(m_com.get(), m_ado.get(), m_uni);
}

void StartupTest::failedStart_data()
{
    QTest::addColumn<QString>("store"); // none, garbage, noparams, badpassword, good
    QTest::addColumn<int>("meet");      // 0 none, 1 without information, 2 complete
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QByteArray>("headerAfter"); // empty: no file
    // A missing store aborts without a message, and no store file is created.
    QTest::newRow("store missing") << "none" << 2 << QStringList{} << QByteArray();
    // An unreadable store is still left with the open header.
    QTest::newRow("store unopenable")
        << "garbage" << 2 << QStringList{"连接系统配置文件失败！"} << OpenHeader;
    // Unit id and server alone are not enough to connect; the start aborts without a message.
    QTest::newRow("parameters missing") << "noparams" << 2 << QStringList{} << OpenHeader;
    QTest::newRow("wrong password")
        << "badpassword" << 2 << QStringList{"连接数据失败！"} << OpenHeader;
    // The store connects, but an absent meet aborts the start and leaves the store closed.
    QTest::newRow("no meet") << "good" << 0 << QStringList{"没有举办运动会！"} << ClosedHeader;
    QTest::newRow("no meet information")
        << "good" << 1 << QStringList{"没有举办运动会！"} << ClosedHeader;
}

void StartupTest::failedStart()
{
    QFETCH(QString, store);
    QFETCH(int, meet);
    QFETCH(QStringList, messages);
    QFETCH(QByteArray, headerAfter);
    if (meet > 0)
        seedMeet(meet == 2);
    // The none row writes nothing.
    if (store == "garbage")
        m_env->writeFile("System/cfgdesk.DAT", QByteArray(4096, 'x'));
    else if (store == "noparams")
        m_env->writeStore({"unit-id=9001", "server=" + m_db.host});
    else if (store == "badpassword")
        m_env->writeStoreFor(m_db, Organisation, "not-" + m_db.password);
    else if (store == "good")
        m_env->writeStoreFor(m_db, Organisation);

    start();

    QVERIFY(G_StartupAborted);
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(m_env->header("System/cfgdesk.DAT"), headerAfter);
    // A failed start leaves all three interface globals cleared.
    QVERIFY(!G_ComIF && !G_ADODataIF && !G_UniDataIF);
    // The folders and the paths below are set up even when the start fails.
    for (const char *folder : {"System", "DOC", "Reports", "DLL", "Skin", "TempDir"})
        QVERIFY2(QDir(m_env->path(folder)).exists(), folder);
    // Code 2 is the System folder with a trailing slash; codes 18 and 19 give TempDir without and
    // with one.
    QCOMPARE(comString(2), m_env->path("System/"));
    QCOMPARE(comString(18), m_env->path("TempDir"));
    QCOMPARE(comString(19), m_env->path("TempDir/"));
}

void StartupTest::normalStart()
{
    seedMeet(true);
    // The entry with code 102012 sets GetBHSize to 5; the one with code 102014 sets the font size
    // to 12.
    m_sql->exec("INSERT INTO kvl_dict (category, code, lemma) VALUES "
                "('系统参数', '102012', '5'), ('系统参数', '102014', '12')");
    m_env->writeStoreFor(m_db, Organisation);
    // The ini's skin reaches both Getstring(8) and G_SkinColor.
    m_env->writeFile("kvlhost.ini", "[功能模块]\n当前颜色=Silver\n");
    start();
    QVERIFY(!G_StartupAborted);
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(m_com->GetSYDWID(), Organisation);
    QCOMPARE(m_com->GetKVLID(), Meet);
    QCOMPARE(comString(9), QStringLiteral("第十届职工运动会"));
    QCOMPARE(m_com->GetBSXMLB(), 1);
    QCOMPARE(comString(10), QStringLiteral("2026-03-01"));
    QCOMPARE(comString(11), QStringLiteral("2026-03-20"));
    QCOMPARE(comString(8), QStringLiteral("Silver"));
    QCOMPARE(G_SkinColor, QStringLiteral("Silver"));
    QCOMPARE(m_com->GetFontSize(), 12);
    QCOMPARE(m_com->GetBHSize(), 5);
    // The program folder comes without a trailing slash, while the DLL and Skin paths carry one.
    QCOMPARE(comString(1), m_env->folder());
    QCOMPARE(comString(5), m_env->path("DLL/"));
    QCOMPARE(comString(17), m_env->path("Skin/"));
    QCOMPARE(m_env->header("System/cfgdesk.DAT"), OpenHeader);
    QVERIFY(m_uni->GetIFConn());
}

void StartupTest::fontSize_data()
{
    QTest::addColumn<QString>("lemma"); // empty: no setting
    QTest::addColumn<int>("expected");
    // Sizes 6 to 16 inclusive are taken after trimming blanks. Anything else, a non-number or a
    // missing entry gives 10.
    QTest::newRow("5 too small") << "5" << 10;
    QTest::newRow("6 smallest") << "6" << 6;
    QTest::newRow("16 largest") << "16" << 16;
    QTest::newRow("17 too large") << "17" << 10;
    QTest::newRow("blanks around") << " 9 " << 9;
    QTest::newRow("not a number") << "大" << 10;
    QTest::newRow("no setting") << "" << 10;
}

void StartupTest::fontSize()
{
    QFETCH(QString, lemma);
    QFETCH(int, expected);
    seedMeet(true);
    if (!lemma.isEmpty())
        m_sql->exec("INSERT INTO kvl_dict (category, code, lemma) VALUES ('系统参数', '102014', '" +
                    lemma + "')");
    m_env->writeStoreFor(m_db, Organisation);
    start();
    QVERIFY(!G_StartupAborted);
    QCOMPARE(m_com->GetFontSize(), expected);
}

void StartupTest::registrationWindow_data()
{
    QTest::addColumn<QString>("start"); // of kvl_xx; NULL for none
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("dictionary"); // lemma of 102016
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<QString>("expectedEnd");
    // Start and end are SQL literals pasted into the insert, so NULL leaves a column empty.
    QTest::newRow("the meet's own dates") << "'2026-05-01'"
                                          << "'2026-05-09'"
                                          << "2026-01-01,2026-01-31"
                                          << "2026-05-01"
                                          << "2026-05-09";
    // The dictionary lemma is start and end split at the comma, and it is used when the meet's own
    // dates are empty.
    QTest::newRow("empty dates: dictionary default") << "NULL"
                                                     << "NULL"
                                                     << "2026-01-01,2026-01-31"
                                                     << "2026-01-01"
                                                     << "2026-01-31";
    // Each date falls back on its own: the start comes from the dictionary, while the end is the
    // meet's own.
    QTest::newRow("only an end of its own") << "NULL"
                                            << "'2026-02-15'"
                                            << "2026-01-01,2026-01-31"
                                            << "2026-01-01"
                                            << "2026-02-15";
    // With neither source both dates are empty strings, and the start still succeeds.
    QTest::newRow("no default, no dates") << "NULL"
                                          << "NULL"
                                          << ""
                                          << ""
                                          << "";
}

void StartupTest::registrationWindow()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, dictionary);
    QFETCH(QString, expectedStart);
    QFETCH(QString, expectedEnd);
    seedMeet(false);
    m_sql->exec(QStringLiteral("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID, FD_KVL_BMQSSJ, "
                               "FD_KVL_BMJSSJ) VALUES (1, %1, %2, %3)")
                    .arg(Meet)
                    .arg(start, end));
    if (!dictionary.isEmpty())
        m_sql->exec("INSERT INTO kvl_dict (category, code, lemma) VALUES ('系统参数', '102016', '" +
                    dictionary + "')");
    m_env->writeStoreFor(m_db, Organisation);
    this->start();
    QVERIFY(!G_StartupAborted);
    QCOMPARE(comString(10), expectedStart);
    QCOMPARE(comString(11), expectedEnd);
}

void StartupTest::firstMeetRowDecides()
{
    // Two meets belong to this organisation and one to organisation 5. Only meet 11, the first of
    // this organisation's rows, has information.
    m_sql->exec(
        QStringLiteral("INSERT INTO kvl_dqkvl (FN_ID, FN_SYDW_ID, FN_KVL_ID, FC_KVL_MC) "
                       "VALUES (1, %1, 11, '春季'), (2, %1, 12, '秋季'), (3, 5, 13, '他人')")
            .arg(Organisation));
    // An information row without dates is enough for meet 11 to count.
    m_sql->exec("INSERT INTO kvl_xx (FN_ID, FN_KVL_ID) VALUES (1, 11)");
    m_env->writeStoreFor(m_db, Organisation);
    start();
    QVERIFY(!G_StartupAborted);
    QCOMPARE(m_com->GetKVLID(), 11);
    QCOMPARE(comString(9), QStringLiteral("春季"));
}

void StartupTest::skinFromIni_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file
    QTest::addColumn<QString>("skin");
    // Without a file or key the skin is Blue.
    QTest::newRow("no file") << QByteArray() << "Blue";
    QTest::newRow("no key") << QByteArray("[功能模块]\n最近使用=a|\n") << "Blue";
    QTest::newRow("key set") << QByteArray("[功能模块]\n当前颜色=Caramel\n") << "Caramel";
    // A byte-order mark, a comment line, CRLF line ends and spaces around the equals sign are all
    // accepted.
    QTest::newRow("hand-edited with BOM and CRLF")
        << QByteArray("\xEF\xBB\xBF; mine\r\n[功能模块]\r\n当前颜色 = Lilian\r\n") << "Lilian";
}

void StartupTest::skinFromIni()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, skin);
    if (!ini.isEmpty())
        m_env->writeFile("kvlhost.ini", ini);
    QString read;
    // Reads from the env folder's ini without a start.
    ReadSkinColor(read);
    QCOMPARE(read, skin);
}

void StartupTest::exitMatrix_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<bool>("scrambled");
    QTest::addColumn<bool>("terminated");
    // The aborted column is G_StartupAborted after the exit, scrambled means the store ends with
    // the closed header, and terminated means SystemExit itself ended the event loop.
    QTest::newRow("0 store missing") << 0 << true << false << true;
    QTest::newRow("1 not signed on") << 1 << false << true << true;
    QTest::newRow("2 no connection") << 2 << true << false << true;
    QTest::newRow("3 main window closed") << 3 << false << true << false;
    QTest::newRow("4 after a message") << 4 << true << true << true;
}

void StartupTest::exitMatrix()
{
    QFETCH(int, reason);
    QFETCH(bool, aborted);
    QFETCH(bool, scrambled);
    QFETCH(bool, terminated);
    seedMeet(true);
    m_env->writeStoreFor(m_db, Organisation);
    start();
    QVERIFY(!G_StartupAborted);
    // Only reason 2, no connection, skips closing the services.
    QCOMPARE(exitSteps(reason).closeServices, reason != 2);
    // The terminate request ends a running loop; without it the fallback timer does.
    QTimer::singleShot(0, [reason] { SystemExit(reason); });
    QTimer fallback;
    fallback.setSingleShot(true);
    // Exit code 77 tells the fallback apart from termination by SystemExit, which ends the loop
    // with 0.
    connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(77); });
    fallback.start(300);
    const int loop = QCoreApplication::exec();
    // Only reason 3 leaves the loop running until the fallback fires.
    QCOMPARE(loop == 0, terminated);
    QCOMPARE(G_StartupAborted, aborted);
    QCOMPARE(m_env->header("System/cfgdesk.DAT"), scrambled ? ClosedHeader : OpenHeader);
    // Every reason clears all three interface globals.
    QVERIFY(!G_ComIF && !G_ADODataIF && !G_UniDataIF);
}

void StartupTest::localAddress_data()
{
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected"); // empty: any IPv4 address of the machine
    QTest::newRow("dotted") << "127.0.0.5" << 1 << "127.0.0.5";
    QTest::newRow("without dots") << "127.0.10.25" << 2 << "12701025";
    QTest::newRow("any other mode") << "127.0.0.5" << 0 << "127005";
    // A pinned value that is not an IPv4 literal is ignored, and the machine's own address is
    // used.
    QTest::newRow("not an address: the machine's") << "localhost" << 1 << "";
    QTest::newRow("IPv6 refused: the machine's") << "::1" << 1 << "";
}

void StartupTest::localAddress()
{
    QFETCH(QString, pinned);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    qputenv("KVL_LOCAL_IP", pinned.toUtf8());
    const QString ip = GetLocalIP(mode);
    if (!expected.isEmpty()) {
        QCOMPARE(ip, expected);
        return;
    }
    // The machine's address must be IPv4, and mode 2 must give the same address with its dots
    // removed.
    QHostAddress address(ip);
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QCOMPARE(GetLocalIP(2), QString(ip).remove('.'));
}

void StartupTest::deleteMesUser()
{
    seedMeet(true);
    m_env->writeStoreFor(m_db, Organisation);
    // The start opens the connection that DeleteMesUser works through.
    start();
    // 12.70.0.42 runs together to this station's id: its row is another station's.
    m_sql->exec("INSERT INTO kvl_mesuser (FN_ID, FC_Name, FC_IP) VALUES (1270042, '本站', "
                "'127.0.0.42'), (1270043, '他站', '127.0.0.43'), (1270042, '同号', '12.70.0.42')");
    qputenv("KVL_LOCAL_IP", "127.0.0.42");
    DeleteMesUser();
    QCOMPARE(m_sql->count("SELECT COUNT(*) FROM kvl_mesuser WHERE FC_IP = '127.0.0.42'"), 0);
    QCOMPARE(m_sql->count("SELECT COUNT(*) FROM kvl_mesuser"), 2);
    DeleteMesUser(); // no row of this station: nothing happens
    QCOMPARE(m_sql->count("SELECT COUNT(*) FROM kvl_mesuser"), 2);
    // An explicit address deletes that address's rows, leaving only the other station's row.
    DeleteMesUser(QStringLiteral("12.70.0.42"));
    QCOMPARE(m_sql->scalar("SELECT GROUP_CONCAT(FC_Name) FROM kvl_mesuser").value_or(QString()),
             QStringLiteral("他站"));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
