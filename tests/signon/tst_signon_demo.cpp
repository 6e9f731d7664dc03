/*
 * Drives the sign-on dialog against a freshly built demo database, once for each registering unit
 * of the meet in the lowest FN_ID row of kvl_dqkvl. Each row picks its unit by name, tries a wrong
 * password and then the right one, and checks what the dialog wrote into the common-data object.
 * initTestCase builds the database and connects one shared m_uni, which every row reuses through
 * kvl::plugin::G_UniDataIF. Each row builds its own TCommonData. cleanupTestCase releases the
 * plugin services before freeing m_uni.
 */
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "U_xtdl.h"
#include "UniIterfaceRealization.h"
#include "dialogs.h"
#include "testdb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The sign-on against the demo meet: every registering unit of the current meet is offered and
// admitted with its own password, and no other.
class TestSignonDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyUnitSignsOn_data();
    void everyUnitSignsOn();

private:
    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    qint64 m_meet = 0;
};

void TestSignonDemo::initTestCase()
{
    // The database name must match the one the data function opens on its own, because that
    // function builds its rows with a separate TestDb.
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_signon_demo"),
                                                {QStringLiteral("db/demo.sql")});
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    // count() is used here to read a single value, the meet id. The same subquery appears in
    // everyUnitSignsOn_data, so the units and the meet come from the same row.
    m_meet = m_db->count(QStringLiteral("SELECT FN_KVL_ID FROM kvl_dqkvl ORDER BY FN_ID LIMIT 1"));
    QVERIFY(m_meet != 0);
    // One TUniData serves every data row; it is freed only in cleanupTestCase.
    m_uni = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    QVERIFY(kvl::ConnectUni(m_uni.get(), {m_settings.host, m_settings.user, m_settings.password,
                                          m_settings.database, QString::number(m_settings.port)}));
}

void TestSignonDemo::cleanupTestCase()
{
    kvl::plugin::releaseServices();
    m_uni->UniFree();
    m_uni.reset();
}

void TestSignonDemo::everyUnitSignsOn_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("first");
    // Only units with FN_IF_BM = 1 in that meet become rows, in FN_CSDW_BH order. An empty result
    // fails the whole data function.
    const auto rows = kvltest::TestDb(QStringLiteral("kvl_signon_demo"))
                          .query(QStringLiteral("SELECT FN_ID,FC_CSDW_NAME,FC_LOGIN_PW,"
                                                "FC_CSDW_YDYBHB FROM kvl_csdwb WHERE FN_KVL_ID = "
                                                "(SELECT FN_KVL_ID FROM kvl_dqkvl ORDER BY FN_ID "
                                                "LIMIT 1) AND FN_IF_BM = 1 ORDER BY FN_CSDW_BH"));
    QVERIFY(!rows.empty());
    // Each row is named after its unit. A null id column is dereferenced directly, while null
    // texts become empty strings. A non-numeric FC_CSDW_YDYBHB turns into 0 through toInt.
    for (const kvltest::Row &row : rows)
        QTest::newRow(qPrintable(row[1].value_or(QString())))
            << row[0]->toLongLong() << row[1].value_or(QString()) << row[2].value_or(QString())
            << row[3].value_or(QString()).toInt();
}

void TestSignonDemo::everyUnitSignsOn()
{
    QFETCH(qint64, id);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, first);

    // Collects the texts of the message boxes the dialog raises, so the wrong-password step can be
    // checked without user input.
    kvl::ScriptedDialogs dialogs;
    auto *common = new kvl::TCommonData;
    kvl::ComPtr<kvl::ComIF> com(common);
    com->SetKVLID(m_meet);
    com->SetBSXMLB(1);
    // Both globals point at this row's objects before the dialog is constructed.
    kvl::plugin::G_ComIF = com;
    kvl::plugin::G_UniDataIF = m_uni;

    kvl::signon::TF_xtdl dialog;
    dialog.show();
    dialogs.clear(); // no skin folder here: the skin step's error box is not this test's matter
    auto *units = dialog.findChild<QComboBox *>(QStringLiteral("dw_ComboBox"));
    // findText needs an exact match and returns -1 when the name is missing. The row then fails
    // and reports the name.
    const int index = units->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    units->setCurrentIndex(index);
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("upwd_Edit"));
    auto *confirm = dialog.findChild<QPushButton *>(QStringLiteral("QD_Button"));
    // Appending "x" always gives a wrong password, even when the stored one is empty.
    edit->setText(password + QStringLiteral("x"));
    confirm->click();
    // Exactly one message is expected, and the dialog stays open, so the same edit and button are
    // used again.
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("密码错误！")});
    edit->setText(password);
    confirm->click();
    // A correct password marks the interface as ready, records the unit's id and first-number
    // field, and hides the dialog.
    QVERIFY(com->GetIFOk());
    QCOMPARE(com->GetCSDWID(), id);
    QCOMPARE(com->GetCSDWBHB(), first);
    QVERIFY(!dialog.isVisible());
    // Releases per row, so the next row starts with its own common-data object in the globals.
    kvl::plugin::releaseServices();
}

QTEST_MAIN(TestSignonDemo)
#include "tst_signon_demo.moc"
