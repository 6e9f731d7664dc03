// The demo's stations and the account they connect with: the store that scripts/demo writes
// names the station account of scripts/dbserver, never the administrative one, and the program
// signs on and saves with it, while the account can neither drop nor create anything.

#include "ADOConInterfaceRealization.h"
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "HWRY_Form.h"
#include "ServerError.h"
#include "U_xtdl.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "pluginservices.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kvl::u16;

namespace {

// Resolves a script name against the scripts/ directory of the source tree, so the test does not
// depend on the working directory.
QString script(const char *name)
{
    return kvltest::sourcePath(QStringLiteral("scripts/") + QString::fromUtf8(name));
}

// Runs a script of the source tree; its output on failure.
bool run(const QString &program, const QStringList &args, QString &output)
{
    QProcess p;
    // Merging stderr into stdout means the text shown by QVERIFY2 on failure includes the script's
    // error messages too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Waits at most 180 seconds; on a timeout the process is left as is and the call reports
    // failure.
    const bool done = p.waitForFinished(180000);
    output = QString::fromUtf8(p.readAll());
    // Success needs all three: the process finished in time, did not crash, and exited with code
    // 0.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Slots run in declaration order against one server started in initTestCase, so savesStaff relies
// on the sign-on that signsOn leaves in m_com.
class StationAccount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void storeNamesTheStationAccount();
    void signsOn();
    void savesStaff();
    void refusesDefinitions_data();
    void refusesDefinitions();

private:
    // Reads "section/key" from the ini written by the dbserver script; a missing key yields an
    // empty string.
    QString setting(const char *section, const char *key) const;

    // Holds the server directory and the ini; it is removed when the object goes, after
    // cleanupTestCase has stopped the server.
    QTemporaryDir m_tmp;
    QString m_server, m_ini;
    // Connected with the administrative account, so the checks read the database independently of
    // the account under test.
    std::unique_ptr<kvltest::TestDb> m_admin;
    kvl::ComPtr<kvl::ComIF> m_com;
    kvl::ComPtr<kvl::ADODataIF> m_ado;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    kvl::ScriptedDialogs m_dialogs;
    // Meet id taken from the lowest-FN_ID row of kvl_dqkvl; used both for signing in and for the
    // admin-side queries.
    qint64 m_meet = 0;
};

QString StationAccount::setting(const char *section, const char *key) const
{
    return QSettings(m_ini, QSettings::IniFormat)
        .value(QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(key))
        .toString();
}

void StationAccount::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_server = m_tmp.filePath(QStringLiteral("server"));
    m_ini = m_tmp.filePath(QStringLiteral("db.ini"));
    // The schema file must come first, ahead of the demo SQL files, because the files are passed
    // to the start script in this order.
    QStringList sql{kvltest::schemaPath()};
    for (const QString &file : kvltest::demoSqlFiles())
        sql << kvltest::sourcePath(file);
    QString output;
    QVERIFY2(run(script("dbserver"), QStringList{QStringLiteral("start"), m_server, m_ini} + sql,
                 output),
             qPrintable(output));
    qputenv("KVL_TEST_DB", m_ini.toUtf8()); // the administrative account, for checks
    m_admin = std::make_unique<kvltest::TestDb>();
    // count() returns the query's single integer, here the meet id of the first meet row.
    m_meet =
        m_admin->count(QStringLiteral("SELECT FN_KVL_ID FROM kvl_dqkvl ORDER BY FN_ID LIMIT 1"));

    // The store as the demo writes it, read back and connected as the program does at start-up.
    const QString app = qEnvironmentVariable("KVL_APP_DIR");
    // The trailing slash matters: the store file name is appended to this path, and the same
    // string is later handed to the program.
    const QString system = m_tmp.filePath(QStringLiteral("app/System/"));
    // kvl-mkstore writes cfgdesk.DAT from the ini, producing the store exactly as the demo does.
    QVERIFY2(
        run(script("demo-store"),
            {app + QStringLiteral("/kvl-mkstore"), m_ini, system + QStringLiteral("cfgdesk.DAT")},
            output),
        qPrintable(output));
    m_com = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData(
        kvl::CommonSettings::load(app + QStringLiteral("/System/kvlsys.ini"))));
    // The System directory is handed over before ConnMDB and ConnUni run; both must succeed.
    m_com->Setstring(u16(system), 2);
    m_ado = kvl::ComPtr<kvl::ADODataIF>(new kvl::TADOData);
    m_uni = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    QVERIFY(kvl::ConnMDB(m_com.get(), m_ado.get()));
    QVERIFY(kvl::ConnUni(m_com.get(), m_uni.get(), m_ado.get()));
    // A successful connection must not have raised any message box.
    QVERIFY(m_dialogs.shown.isEmpty());
    // After connecting, the meet, category 1 and the skin directory and name are set, which the
    // sign-on dialog below reads.
    m_com->SetKVLID(m_meet);
    m_com->SetBSXMLB(1);
    m_com->Setstring(u16(app + QStringLiteral("/Skin/")), 17);
    m_com->Setstring(u"Blue", 8);
    // The plugin globals are how forms and the sign-on dialog reach these interfaces.
    kvl::plugin::G_ComIF = m_com;
    kvl::plugin::G_UniDataIF = m_uni;
}

void StationAccount::cleanupTestCase()
{
    // Plugin references are released first, then each interface frees its connection before its
    // pointer is dropped.
    kvl::plugin::releaseServices();
    if (m_uni)
        m_uni->UniFree();
    if (m_ado)
        m_ado->ADOFree();
    // What ConnUni keeps until a program ends.
    kvl::UniState &st = kvl::uniState();
    // Clearing the shared state drops the references it holds, so the resets below actually
    // release the objects.
    st.connection.reset();
    st.com = nullptr;
    st.ado = nullptr;
    st.comRef = {};
    st.uniRef = {};
    st.adoRef = {};
    m_uni.reset();
    m_ado.reset();
    m_com.reset();
    // The admin connection must close before the server is stopped; the stop result is ignored.
    m_admin.reset();
    QString output;
    run(script("dbserver"), {QStringLiteral("stop"), m_server}, output);
}

void StationAccount::storeNamesTheStationAccount()
{
    // ConnUni records the parameters it used; user and password must be the station pair, while
    // database and port are shared with the administrative section.
    const kvl::MySqlParams &p = kvl::uniState().params;
    QCOMPARE(p.user, setting("station", "user"));
    QCOMPARE(p.password, setting("station", "password"));
    QVERIFY(p.user != setting("database", "user"));
    QCOMPARE(p.database, setting("database", "database"));
    QCOMPARE(p.port, setting("database", "port"));
}

void StationAccount::signsOn()
{
    kvl::signon::TF_xtdl dialog;
    dialog.show();
    auto *units = dialog.findChild<QComboBox *>(QStringLiteral("dw_ComboBox"));
    QVERIFY(units);
    const int index = units->findText(QStringLiteral("江城市第一中学"));
    QVERIFY(index >= 0);
    units->setCurrentIndex(index);
    dialog.findChild<QLineEdit *>(QStringLiteral("upwd_Edit"))->setText(QStringLiteral("123456"));
    // Cleared so that only boxes raised by the confirm click are compared.
    m_dialogs.clear();
    dialog.findChild<QPushButton *>(QStringLiteral("QD_Button"))->click();
    QCOMPARE(m_dialogs.texts(), QStringList());
    QVERIFY(m_com->GetIFOk());
    // The unit id the program stored must match the row of that name for this meet, read through
    // the admin account.
    QCOMPARE(m_com->GetCSDWID(),
             m_admin->count(QStringLiteral("SELECT FN_ID FROM kvl_csdwb WHERE FC_CSDW_NAME = "
                                           "'江城市第一中学' AND FN_KVL_ID = %1")
                                .arg(m_meet)));
}

void StationAccount::savesStaff()
{
    QVERIFY(m_com->GetIFOk()); // signed on above
    std::unique_ptr<QWidget> page;
    // Opens the staff form in a page sized 1000 by 600; the page owns it and goes at the end of
    // the test.
    auto *form = kvltest::openForm<THWRY_FM>(page, {1000, 600});
    const int before = form->CS_tDataSet->recordCount();
    m_dialogs.clear();
    form->hw_tj_cxButton->click(); // a new id from the server
    QCOMPARE(form->CS_tDataSet->recordCount(), before + 1);
    const qint64 id = form->CS_tDataSet->field(QStringLiteral("FN_ID")).asInt64();
    QVERIFY(id != 0);
    kvl::GridColumn *name = form->hwry_TableView->column(QStringLiteral("hwry_XM_Column"));
    QVERIFY(name);
    // recNo() - 1 is the model row of the current record, the one just appended.
    QVERIFY(form->hwry_TableView->gridModel()->writeValue(form->CS_tDataSet->recNo() - 1, name,
                                                          QStringLiteral("站点账户")));
    form->hw_bc_cxButton->click();
    QCOMPARE(m_dialogs.texts(), QStringList());
    // After a save with no message boxes the form's change flag is cleared.
    QVERIFY(!form->if_data_change);
    // Reading the row through the admin account proves the station account's insert reached the
    // server.
    QCOMPARE(
        m_admin->scalar(QStringLiteral("SELECT FC_XM FROM kvl_hwryb WHERE FN_ID = %1").arg(id)),
        std::optional<QString>(QStringLiteral("站点账户")));
}

void StationAccount::refusesDefinitions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("error");
    // Table statements expect 1142 and database statements 1044, so each row checks the server's
    // refusal at the right level.
    QTest::newRow("drop table") << QStringLiteral("DROP TABLE kvl_hwryb") << 1142;
    QTest::newRow("create table") << QStringLiteral("CREATE TABLE kvl_new (i INT)") << 1142;
    QTest::newRow("alter table") << QStringLiteral("ALTER TABLE kvl_hwryb ADD x INT") << 1142;
    QTest::newRow("truncate") << QStringLiteral("TRUNCATE TABLE kvl_hwryb") << 1142;
    // $DB is replaced in refusesDefinitions with the database name from the ini.
    QTest::newRow("drop database") << QStringLiteral("DROP DATABASE $DB") << 1044;
    QTest::newRow("create database") << QStringLiteral("CREATE DATABASE kvl_other") << 1044;
    QTest::newRow("accounts") << QStringLiteral("SELECT COUNT(*) FROM mysql.user") << 1142;
}

void StationAccount::refusesDefinitions()
{
    QFETCH(QString, sql);
    QFETCH(int, error);
    sql.replace(QStringLiteral("$DB"), setting("database", "database"));
    // Staff count before the attempt; DROP and TRUNCATE rows would change it if the server obeyed.
    const qint64 staff = m_admin->count(QStringLiteral("SELECT COUNT(*) FROM kvl_hwryb"));
    QVERIFY(!m_uni->DoSQL(u16(sql)));
    // The server's error number of the failed call, not just failure, must match the row.
    QCOMPARE(kvl::plugin::lastServerError(), error);
    QCOMPARE(m_admin->count(QStringLiteral("SELECT COUNT(*) FROM kvl_hwryb")), staff);
    // Also guards the create database row: the other schema must never exist.
    QCOMPARE(m_admin->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata "
                                           "WHERE schema_name = 'kvl_other'")),
             qint64(0));
}

QTEST_MAIN(StationAccount)
#include "tst_stationaccount.moc"
