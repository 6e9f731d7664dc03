/*
 * Drives the sign-on dialog TF_xtdl against a fresh database whose kvl_csdwb table holds units of
 * meets 101 and 102 with varied passwords, flags and numbers. initTestCase seeds that table, opens
 * one UniDataIF for the whole run and writes a one-skin package to a temporary directory. Before
 * each test, init builds a new ComIF for meet 101 pointing at that package and publishes both
 * interfaces through the plugin globals that the dialog reads; cleanup releases them. Tests
 * operate the dialog through step() with "unit:" and "pw:" actions and judge the outcome by the
 * captured message boxes and the ComIF getters. The last test loads the built signon library and
 * checks its entry point and reference counting.
 */
#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "SignonSql.h"
#include "U_xtdl.h"
#include "UniIterfaceRealization.h"
#include "dataset.h"
#include "dialogs.h"
#include "signonentry.h"
#include "testdb.h"

#include <QComboBox>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using kvl::signon::TF_xtdl;

namespace {

// Expected message texts, compared with what ScriptedDialogs captured.
const QString WrongPassword = QStringLiteral("密码错误！");
const QString IllegalUser = QStringLiteral("非法的登录用户！");
const QString NoUnit = QStringLiteral("单位名称不能为空！");
const QString NoPassword = QStringLiteral("密码不能为空！");
// Written into the skin package and expected verbatim as the dialog's style sheet.
const QString SkinSheet = QStringLiteral("QDialog#F_xtdl { background-color: #204060; }");

// Points into s's own buffer, so it is valid only while s lives; callers pass temporaries that
// last to the end of the call expression.
const char16_t *u16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// A null result from Getstring reads as an empty string.
QString text(const char16_t *t)
{
    return t ? QString::fromUtf16(t) : QString();
}

// Field order is host, user, password, database, port; the port becomes a decimal string.
kvl::MySqlParams paramsOf(const kvltest::DbSettings &s)
{
    return {s.host, s.user, s.password, s.database, QString::number(s.port)};
}

// Returns null when no child of that type and name exists.
template <class W> W *part(QWidget &dialog, const char *name)
{
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

} // namespace

class TestSignon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void unitListSql_data();
    void unitListSql();
    void unitListOffersTheMeetsUnits_data();
    void unitListOffersTheMeetsUnits();
    void unitListCarriesNoPasswords();
    void components_data();
    void components();
    void attempts_data();
    void attempts();
    void successValues_data();
    void successValues();
    void enterMovesFocusInTabOrder();
    void closingWithoutSuccess_data();
    void closingWithoutSuccess();
    void failedQueries();
    void skinFromThePackage();
    void missingSkinPackageStillSignsOn();
    void libraryEntry();

private:
    std::unique_ptr<TF_xtdl> openDialog();
    void newComIF(std::int32_t category = 1);
    void step(TF_xtdl &dialog, const QString &action);

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    kvl::ComPtr<kvl::UniDataIF> m_uni;
    kvl::ComPtr<kvl::ComIF> m_com;
    // Non-owning alias of the object m_com owns, kept only to read refCount() in libraryEntry.
    kvl::TCommonData *m_common = nullptr;
    QTemporaryDir m_skinDir;
    // Recreated per test so each test's captured texts start empty.
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
};

void TestSignon::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_signon_test"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    // Meet 101 with flag 1 has 甲队 twice (numbers 3 and 4), which the grouped list shows once;
    // ordered by number the list is 乙1, 甲3, 庚6, 辛7, 丁9. 丙 (flag 0) is left out, 己 (flag 2) appears
    // only for category 2, and 戊 belongs to meet 102. In row 1005 the SQL literal reads a'b\c, and
    // its range bounds 'abc' and '12' feed the non-numeric case.
    m_db->execScript(
        QStringLiteral("INSERT INTO kvl_csdwb (FN_ID,FN_KVL_ID,FC_CSDW_NAME,FN_CSDW_BH,FC_LOGIN_PW,"
                       "FC_CSDW_YDYBHB,FC_CSDW_YDYBHE,FN_IF_BM) VALUES "
                       "(1001,101,'甲队',3,'Secret','0101','0199',1),"
                       "(1002,101,'乙队',1,'Pass1','0201','0299',1),"
                       "(1003,101,'丙队',2,'x','0301','0399',0),"
                       "(1004,101,'甲队',4,'Secret','0401','0499',1),"
                       "(1005,101,'丁队',9,'a''b\\\\c','abc','12',1),"
                       "(1006,102,'戊队',1,'y','0601','0699',1),"
                       "(1007,101,'己队',5,'z','0701','0799',2),"
                       "(1008,101,'庚队',6,' pad ','0801','0899',1),"
                       "(1009,101,'辛队',7,'tail ','0901','0999',1)"));
    m_uni = kvl::ComPtr<kvl::UniDataIF>(new kvl::TUniData);
    // One connection serves every test; failedQueries drops and restores it mid-test.
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    QVERIFY(m_skinDir.isValid());
    // The package is JSON with an "order" list and a "skins" map whose "Blue" entry holds the
    // style sheet, matching the skin name newComIF sets.
    QFile package(m_skinDir.filePath(QStringLiteral("AllSkins.skinres")));
    QVERIFY(package.open(QIODevice::WriteOnly));
    package.write(
        QJsonDocument(
            QJsonObject{{QStringLiteral("order"), QJsonArray{QStringLiteral("Blue")}},
                        {QStringLiteral("skins"),
                         QJsonObject{{QStringLiteral("Blue"),
                                      QJsonObject{{QStringLiteral("styleSheet"), SkinSheet}}}}}})
            .toJson());
}

void TestSignon::init()
{
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    newComIF();
}

void TestSignon::cleanup()
{
    // Released before m_com is reset so the plugin globals stop holding this test's ComIF.
    kvl::plugin::releaseServices();
    m_com.reset();
    m_dialogs.reset();
}

void TestSignon::cleanupTestCase()
{
    m_uni->UniFree();
    m_uni.reset();
}

void TestSignon::newComIF(std::int32_t category)
{
    // A fresh object per call, so no sign-on result of an earlier test survives.
    m_common = new kvl::TCommonData;
    m_com = kvl::ComPtr<kvl::ComIF>(m_common);
    m_com->SetKVLID(101);
    m_com->SetBSXMLB(category);
    m_com->SetFontSize(12);
    // cxlbl1 is expected to show this meet name in components, and the font size 12 set above is
    // checked in skinFromThePackage.
    m_com->Setstring(u16(QStringLiteral("第十届全民运动会")), 9);
    m_com->Setstring(u16(QStringLiteral("Blue")), 8);
    // Trailing slash so the package file name can be appended to the directory.
    m_com->Setstring(u16(m_skinDir.path() + QLatin1Char('/')), 17);
    kvl::plugin::G_ComIF = m_com;
    kvl::plugin::G_UniDataIF = m_uni;
}

std::unique_ptr<TF_xtdl> TestSignon::openDialog()
{
    auto dialog = std::make_unique<TF_xtdl>();
    // Shown and activated so visibility, focus and key tests see a live window.
    dialog->show();
    dialog->activateWindow();
    return dialog;
}

// "unit:<name>" chooses a unit; "pw:<text>" types a password and confirms.
void TestSignon::step(TF_xtdl &dialog, const QString &action)
{
    // With no end given, section() keeps everything after the first colon, so "pw:" gives an empty
    // password and further colons stay in the value.
    const QString value = action.section(QLatin1Char(':'), 1);
    if (action.startsWith(QLatin1String("unit:"))) {
        auto *units = part<QComboBox>(dialog, "dw_ComboBox");
        // An unknown name makes findText return -1, which clears the selection.
        units->setCurrentIndex(units->findText(value));
        return;
    }
    // Any action not starting with "unit:" is treated as a password.
    part<QLineEdit>(dialog, "upwd_Edit")->setText(value);
    QTest::mouseClick(part<QPushButton>(dialog, "QD_Button"), Qt::LeftButton);
}

void TestSignon::unitListSql_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("empty");
    // Only kind 1 yields SQL; 0, 2 and -1 all yield an empty string.
    QTest::newRow("kind 1") << 1 << false;
    QTest::newRow("kind 0") << 0 << true;
    QTest::newRow("kind 2") << 2 << true;
    QTest::newRow("kind -1") << -1 << true;
}

void TestSignon::unitListSql()
{
    QFETCH(int, kind);
    QFETCH(bool, empty);
    const QString sql = kvl::signon::GetUnitListSql(kind);
    QCOMPARE(sql.isEmpty(), empty);
    if (!empty) {
        // 101 is the meet id that newComIF sets on the ComIF published by init.
        QVERIFY(sql.contains(QLatin1String("FN_KVL_ID = 101 and FN_IF_BM = 1")));
        QVERIFY(sql.endsWith(QLatin1String(" group by FC_CSDW_NAME order by FN_CSDW_BH")));
    }
}

void TestSignon::unitListOffersTheMeetsUnits_data()
{
    QTest::addColumn<qint64>("meet");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("athletics: flag 1, one per name, by number")
        << qint64(101) << 1 << QStringList{"乙队", "甲队", "庚队", "辛队", "丁队"};
    QTest::newRow("category 2 offers the units flagged 2")
        << qint64(101) << 2 << QStringList{"己队"};
    QTest::newRow("another meet") << qint64(102) << 1 << QStringList{"戊队"};
    QTest::newRow("a meet without units") << qint64(999) << 1 << QStringList{};
}

void TestSignon::unitListOffersTheMeetsUnits()
{
    QFETCH(qint64, meet);
    QFETCH(int, category);
    QFETCH(QStringList, units);
    // Replaces init's ComIF to change the category, then the meet id is overridden for the row.
    newComIF(category);
    m_com->SetKVLID(meet);
    auto dialog = openDialog();
    auto *box = part<QComboBox>(*dialog, "dw_ComboBox");
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered.append(box->itemText(i));
    QCOMPARE(offered, units);
    // No unit is preselected and the box accepts no free text, so only listed units can be chosen.
    QCOMPARE(box->currentIndex(), -1); // nothing chosen yet
    QVERIFY(!box->isEditable());
}

void TestSignon::unitListCarriesNoPasswords()
{
    kvl::DataSet list;
    // The list must omit the stored password yet carry every field that a successful sign-on
    // reports.
    QVERIFY(m_uni->GetDATA(u16(kvl::signon::GetUnitListSql(1)), &list));
    QVERIFY(!list.hasField(QStringLiteral("FC_LOGIN_PW")));
    for (const char *needed :
         {"FN_ID", "FC_CSDW_NAME", "FN_CSDW_BH", "FC_CSDW_YDYBHB", "FC_CSDW_YDYBHE", "FN_IF_BM"})
        QVERIFY2(list.hasField(QString::fromLatin1(needed)), needed);
}

void TestSignon::components_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("meet name label") << "cxlbl1"
                                     << "第十届全民运动会";
    QTest::newRow("unit label") << "cxlbl2"
                                << "请选择报名单位";
    QTest::newRow("password label") << "cxlbl3"
                                    << "请输入密码";
    QTest::newRow("type label") << "cxlbl6"
                                << "请选择比赛类型";
    QTest::newRow("confirm") << "QD_Button"
                             << "确  定";
    QTest::newRow("exit") << "TC_Button"
                          << "退  出";
    QTest::newRow("competition type") << "bslx_ComboBox"
                                      << "田径";
    QTest::newRow("dialog") << "F_xtdl"
                            << "Korvelia——登录";
}

void TestSignon::components()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto dialog = openDialog();
    QWidget *w = name == dialog->objectName() ? dialog.get() : dialog->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(w))
        shown = label->text();
    else if (auto *button = qobject_cast<QPushButton *>(w))
        shown = button->text();
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        shown = combo->currentText() + QString::number(combo->count());
    else
        shown = w->windowTitle();
    // The competition type box holds exactly one entry, so "田径" is expected as "田径1".
    if (qobject_cast<QComboBox *>(w))
        caption += QLatin1Char('1'); // the only entry
    QCOMPARE(shown, caption);
    // These three checks hold regardless of the row.
    QCOMPARE(part<QLabel>(*dialog, "cxlbl1")->font().pointSize(), 16);
    QCOMPARE(part<QLineEdit>(*dialog, "upwd_Edit")->echoMode(), QLineEdit::Password);
    QVERIFY(part<QLabel>(*dialog, "Image2") != nullptr);
}

void TestSignon::attempts_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("signedOn");
    QTest::addColumn<bool>("stillOpen");

    const QStringList none;
    // Rules traced: the typed password is trimmed but the stored one is not, letter case counts,
    // and a third wrong password for the same unit closes with IllegalUser and a rejected result.
    QTest::newRow("right the first time")
        << QStringList{"unit:乙队", "pw:Pass1"} << none << true << false;
    QTest::newRow("blanks around the typed password are dropped")
        << QStringList{"unit:乙队", "pw:  Pass1  "} << none << true << false;
    QTest::newRow("letter case counts")
        << QStringList{"unit:乙队", "pw:pass1"} << QStringList{WrongPassword} << false << true;
    QTest::newRow("wrong, wrong, right")
        << QStringList{"unit:乙队", "pw:a", "pw:b", "pw:Pass1"}
        << QStringList{WrongPassword, WrongPassword} << true << false;
    QTest::newRow("the third wrong password closes")
        << QStringList{"unit:乙队", "pw:a", "pw:b", "pw:c"}
        << QStringList{WrongPassword, WrongPassword, IllegalUser} << false << false;
    // Choosing any unit, even the same one again, resets the count: 乙 a, b (two wrong), 庚, 乙, c, d
    // is two more wrong, so four WrongPassword boxes and the dialog stays open.
    QTest::newRow("another unit restarts the count")
        << QStringList{"unit:乙队", "pw:a", "pw:b", "unit:庚队", "pw:c"}
        << QStringList{WrongPassword, WrongPassword, WrongPassword} << false << true;
    QTest::newRow("back to the same unit restarts it too")
        << QStringList{"unit:乙队", "pw:a", "pw:b", "unit:庚队", "unit:乙队", "pw:c", "pw:d"}
        << QStringList{WrongPassword, WrongPassword, WrongPassword, WrongPassword} << false << true;
    // Typed " pad " trims to "pad", which never equals the stored " pad ".
    QTest::newRow("a stored password with blanks never matches")
        << QStringList{"unit:庚队", "pw: pad ", "pw:pad"}
        << QStringList{WrongPassword, WrongPassword} << false << true;
    QTest::newRow("a trailing blank of the stored password counts")
        << QStringList{"unit:辛队", "pw:tail"} << QStringList{WrongPassword} << false << true;
    QTest::newRow("quote and backslash compare exactly")
        << QStringList{"unit:丁队", "pw:a'b\\c"} << none << true << false;
    QTest::newRow("a typed condition is only a wrong password")
        << QStringList{"unit:乙队", "pw:' OR '1'='1"} << QStringList{WrongPassword} << false
        << true;
    // Empty unit or blank password each raise their own message and do not count: a, blank, b,
    // Pass1 gives two wrong then success.
    QTest::newRow("no unit chosen")
        << QStringList{"pw:Pass1"} << QStringList{NoUnit} << false << true;
    QTest::newRow("blank password")
        << QStringList{"unit:乙队", "pw:   "} << QStringList{NoPassword} << false << true;
    QTest::newRow("blank password is no attempt")
        << QStringList{"unit:乙队", "pw:a", "pw:", "pw:b", "pw:Pass1"}
        << QStringList{WrongPassword, NoPassword, WrongPassword} << true << false;
}

void TestSignon::attempts()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(bool, signedOn);
    QFETCH(bool, stillOpen);

    auto dialog = openDialog();
    for (const QString &action : std::as_const(steps))
        step(*dialog, action);
    QCOMPARE(m_dialogs->texts(), messages);
    for (const auto &shown : std::as_const(m_dialogs->shown))
        QCOMPARE(shown.caption, QStringLiteral("提示"));
    QCOMPARE(m_com->GetIFOk(), signedOn);
    QCOMPARE(dialog->isVisible(), stillOpen);
    // A closed dialog reports Accepted after sign-on and Rejected after the third wrong password.
    if (!stillOpen)
        QCOMPARE(dialog->result(), signedOn ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void TestSignon::successValues_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("registers");

    QTest::newRow("numbered range") << 1 << "乙队"
                                    << "Pass1" << qint64(1002) << 1 << 201 << 299 << true;
    // Range bounds are read as numbers: '0201' gives 201, while 'abc' gives 0 and '12' gives 12.
    QTest::newRow("a range bound that is no number reads 0")
        << 1 << "丁队"
        << "a'b\\c" << qint64(1005) << 9 << 0 << 12 << true;
    // Signing in from category 2 leaves the category at 1 and the registration flag false for a
    // unit flagged 2.
    QTest::newRow("a unit flagged 2 does not register; the type box sets athletics")
        << 2 << "己队"
        << "z" << qint64(1007) << 5 << 701 << 799 << false;
}

void TestSignon::successValues()
{
    QFETCH(int, category);
    QFETCH(QString, unit);
    QFETCH(QString, password);
    QFETCH(qint64, id);
    QFETCH(int, number);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, registers);

    newComIF(category);
    auto dialog = openDialog();
    step(*dialog, QStringLiteral("unit:") + unit);
    step(*dialog, QStringLiteral("pw:") + password);
    QVERIFY(m_dialogs->shown.isEmpty());
    QVERIFY(m_com->GetIFOk());
    // Slots 6 and 12 both receive the chosen unit's name.
    QCOMPARE(text(m_com->Getstring(6)), unit);
    QCOMPARE(text(m_com->Getstring(12)), unit);
    QCOMPARE(m_com->GetCSDWID(), id);
    QCOMPARE(m_com->GetCSDWBH(), number);
    QCOMPARE(m_com->GetCSDWBHB(), first);
    QCOMPARE(m_com->GetCSDWBHE(), last);
    QCOMPARE(m_com->GetIFBM(), registers);
    QCOMPARE(m_com->GetBSXMLB(), 1);
}

void TestSignon::enterMovesFocusInTabOrder()
{
    auto dialog = openDialog();
    // Focus checks need the window active first.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Return moves focus through this cycle starting at QD_Button and wrapping back to it; on the
    // button it only moves focus and confirms nothing.
    const QStringList order{"QD_Button",   "upwd_Edit",     "TC_Button",
                            "dw_ComboBox", "bslx_ComboBox", "QD_Button"};
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
    }
    // Enter in the password box goes to the exit button and confirms nothing.
    step(*dialog, QStringLiteral("unit:乙队"));
    auto *password = part<QLineEdit>(*dialog, "upwd_Edit");
    password->setFocus();
    password->setText(QStringLiteral("Pass1"));
    // Key_Enter differs from Key_Return, yet in the password box it also only moves focus, to the
    // exit button.
    QTest::keyClick(password, Qt::Key_Enter);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), part<QPushButton>(*dialog, "TC_Button"));
    QVERIFY(dialog->isVisible());
    QVERIFY(!m_com->GetIFOk());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestSignon::closingWithoutSuccess_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << "exit";
    QTest::newRow("window close") << "close";
    QTest::newRow("escape") << "escape";
}

void TestSignon::closingWithoutSuccess()
{
    QFETCH(QString, how);
    // Sets the flag on purpose so the next check proves opening the dialog clears it.
    m_com->SetIFOk(true); // left over: the dialog clears it when it opens
    auto dialog = openDialog();
    QVERIFY(!m_com->GetIFOk());
    step(*dialog, QStringLiteral("unit:乙队"));
    part<QLineEdit>(*dialog, "upwd_Edit")->setText(QStringLiteral("Pass1"));
    if (how == QLatin1String("exit"))
        QTest::mouseClick(part<QPushButton>(*dialog, "TC_Button"), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        dialog->close();
    else
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!m_com->GetIFOk());
    // No unit id or name is stored when the dialog closes without success.
    QCOMPARE(m_com->GetCSDWID(), qint64(0));
    QVERIFY(text(m_com->Getstring(6)).isEmpty());
}

void TestSignon::failedQueries()
{
    // The check itself fails: the user is told and the attempt does not count.
    auto dialog = openDialog();
    step(*dialog, QStringLiteral("unit:乙队"));
    step(*dialog, QStringLiteral("pw:a"));
    // With the connection dropped the check fails and shows the connection error; after
    // reconnecting, b is only the second counted wrong password, so it gives WrongPassword and the
    // dialog stays open.
    m_uni->UniFree();
    step(*dialog, QStringLiteral("pw:Pass1"));
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    step(*dialog, QStringLiteral("pw:b"));
    QCOMPARE(m_dialogs->texts(),
             (QStringList{WrongPassword, QStringLiteral("连接数据失败！"), WrongPassword}));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->attempts(), 3);
    dialog.reset();

    // No list at all: every confirmation asks for a unit.
    m_dialogs->clear();
    // Disconnecting before opening leaves the unit list empty; reconnecting afterwards does not
    // refill it.
    m_uni->UniFree();
    auto empty = openDialog();
    QVERIFY(kvl::ConnectUni(m_uni.get(), paramsOf(m_settings)));
    QCOMPARE(part<QComboBox>(*empty, "dw_ComboBox")->count(), 0);
    step(*empty, QStringLiteral("pw:Pass1"));
    QCOMPARE(m_dialogs->texts(), QStringList{NoUnit});
}

void TestSignon::skinFromThePackage()
{
    auto dialog = openDialog();
    QCOMPARE(dialog->styleSheet(), SkinSheet);
    // Each control takes the font size 12 set in newComIF.
    QCOMPARE(part<QPushButton>(*dialog, "QD_Button")->font().pointSize(), 12);
    QCOMPARE(part<QPushButton>(*dialog, "TC_Button")->font().pointSize(), 12);
    QCOMPARE(part<QLabel>(*dialog, "cxlbl2")->font().pointSize(), 12);
    QCOMPARE(part<QComboBox>(*dialog, "dw_ComboBox")->font().pointSize(), 12);
}

void TestSignon::missingSkinPackageStillSignsOn()
{
    QTemporaryDir empty;
    m_com->Setstring(u16(empty.path() + QLatin1Char('/')), 17);
    auto dialog = openDialog();
    // Without the package exactly one error box appears and no style sheet is set, yet the five
    // units of meet 101 still load and sign-on works.
    QCOMPARE(m_dialogs->shown.size(), 1); // the error box of the skin step
    QVERIFY(dialog->styleSheet().isEmpty());
    QCOMPARE(part<QComboBox>(*dialog, "dw_ComboBox")->count(), 5);
    m_dialogs->clear();
    step(*dialog, QStringLiteral("unit:乙队"));
    step(*dialog, QStringLiteral("pw:Pass1"));
    QVERIFY(m_com->GetIFOk());
}

void TestSignon::libraryEntry()
{
    kvl::plugin::releaseServices(); // the library keeps references of its own
    // Baseline taken after the plugin globals let go of the ComIF.
    const std::uint32_t before = m_common->refCount();
    // QLibrary adds the platform's library suffix to this path.
    QLibrary lib(qEnvironmentVariable("KVL_APP_DIR") + QStringLiteral("/DLL/signon"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto entry = reinterpret_cast<TDllshowForm>(lib.resolve(DllshowFormEntry));
    QVERIFY(entry);

    bool found = false;
    // A zero timer fires only once an event loop runs, which happens while entry() is blocked
    // showing the dialog; the lambda then signs in as 乙队.
    QTimer::singleShot(0, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("F_xtdl") || !w->isVisible())
                continue;
            found = true;
            auto *units = w->findChild<QComboBox *>(QStringLiteral("dw_ComboBox"));
            units->setCurrentIndex(units->findText(QStringLiteral("乙队")));
            w->findChild<QLineEdit *>(QStringLiteral("upwd_Edit"))
                ->setText(QStringLiteral("Pass1"));
            w->findChild<QPushButton *>(QStringLiteral("QD_Button"))->click();
        }
    });
    // The entry point returns 1 after a successful sign-on, and the ComIF then holds unit 1002.
    QCOMPARE(entry(0, m_com.get(), m_uni.get()), 1);
    QVERIFY(found);
    QVERIFY(m_com->GetIFOk());
    QCOMPARE(m_com->GetCSDWID(), qint64(1002));
    QCOMPARE(m_common->refCount(), before + 1); // held until the library goes
    QVERIFY(lib.unload());
    // Unloading the library gives back its reference, returning the count to the baseline.
    QCOMPARE(m_common->refCount(), before);
}

QTEST_MAIN(TestSignon)
#include "tst_signon.moc"
