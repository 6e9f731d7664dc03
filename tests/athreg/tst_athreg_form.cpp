// The athlete form against a small meet on the real server: lists, numbering, number checks,
// saves (and failed saves), registry fill, entry limits, all-round events, search, save offers.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "athreg_Form.h"
#include "cellpanel.h"
#include "choicecombobox.h"
#include "datagrid.h"
#include "dataset.h"
#include "dbcheckbox.h"
#include "dbdateedit.h"
#include "dbtextedit.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "pluginservices.h"
#include "stationsession.h"
#include "tcprelay.h"
#include "testdb.h"
#include "unistate.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

// Drives one Tathreg_FM, opened once for the whole run on a page widget, against a freshly made
// server database. Each case seeds athletes and registrations with SQL built by athleteRow and
// entryRow, and changes dictionary settings through setSetting. It then works the form through its
// buttons, grid models and real editors, and checks both the form's datasets and the rows counted
// on the server. init empties athletes and registrations, reloads the meet data and shows the form
// again before every case, so no setting or pending edit carries over. Dialogs are scripted:
// answers go into m_dialogs->answers before the action that asks, and the shown texts are read
// afterwards. The G_ComIF globals (meet, unit, number range, role) are shared by every form, so
// changes to them are undone by the case itself or by init.
constexpr qint64 Meet = 8001;
// Unit 11 is the unit the form works for, set on G_ComIF in initTestCase; its FN_CSDW_BH of 3 in
// the fixture matches SetCSDWBH(3).
constexpr qint64 Unit = 11;
// A second unit of the same meet: its athletes hold numbers and fill event counts, but they are
// never listed for editing here.
constexpr qint64 OtherUnit = 12;
// Level 21 is the level confirm() picks by its text. Its FN_MDMX_RS of 2 is the per-unit count the
// 400米 messages quote, and entryLimits rewrites its FN_MR_XMS.
constexpr qint64 Level = 21;

// The meet: two units, two levels, events of both sexes with their limits, an all-round event
// with two sub-events and one without any, the dictionary settings of the form.
const char *const FixtureMeet = R"SQL(
DELETE FROM kvl_dict; DELETE FROM kvl_csdwb; DELETE FROM kvl_csjbb; DELETE FROM kvl_csbsxmb;
DELETE FROM kvl_ydyzcb;
INSERT INTO kvl_dict (category, code, lemma, memo) VALUES
 ('set','102005','1',''),('set','102018','0',''),('set','102019','1',''),
 ('set','102022','0',''),('set','102023',' 专业 ',''),('set','102026','1',''),
 ('set','102020','1',''),('set','102006','0',''),('set','102007','3',''),
 ('set','102027','0',''),('set','102028','0',''),('set','102029','0',''),
 ('set','102033','1',''),('set','102012','4',''),
 ('kind','900','个人',''),('kind','901','团体',''),
 ('event','1001','100米','X900'),('event','1002','200米','X900'),
 ('event','1003','400米','X900'),('event','1004','100米栏','[S0],X900'),
 ('event','1005','接力','X901'),('event','1006','十项全能','X900,Q101'),
 ('event','1007','五项全能','X900'),('event','1008','跳远','X900'),
 ('event','1009','跳高','X900'),('event','101001','全能100米','X900'),
 ('event','101002','全能跳远','X900');
INSERT INTO kvl_csdwb (FN_ID, FN_KVL_ID, FC_CSDW_NAME, FN_CSDW_BH) VALUES
 (11, 8001, '一中', 3), (12, 8001, '二中', 4);
INSERT INTO kvl_csjbb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSJB_NAME, FN_JB_DM, FN_CSJB_BH,
 FN_MDMX_RS, FN_MR_XMS) VALUES (21, 8001, 1, '甲组', 1, 1, 2, 0), (22, 8001, 1, '乙组', 2, 2, 0, 0);
INSERT INTO kvl_csbsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_CSXM_NAME, FN_CSXM_DM, FN_CSXM_BH,
 FN_XMRS, FN_DWRS, FN_ISQNXM) VALUES
 (5001, 8001, 1, '100米', 1001, 1, 0, -1, 0), (5002, 8001, 1, '200米', 1002, 2, 3, -1, 0),
 (5003, 8001, 1, '400米', 1003, 3, 0, 0, 0), (5004, 8001, 1, '100米栏', 1004, 4, 0, -1, 0),
 (5005, 8001, 1, '接力', 1005, 5, 0, 1, 0), (5006, 8001, 1, '十项全能', 1006, 6, 0, -1, 1),
 (5007, 8001, 1, '五项全能', 1007, 7, 0, -1, 1), (5008, 8001, 1, '跳远', 1008, 8, 0, -1, NULL),
 (5009, 8001, 1, '跳高', 1009, 9, 0, -1, 0), (5010, 8001, 1, '全能100米', 101001, 10, 0, 1, 2),
 (5011, 8001, 1, '全能跳远', 101002, 11, 0, 1, 2);
INSERT INTO kvl_ydyzcb (FN_ID, FN_XMLB_ID, FC_YDY_ZCH, FC_YDY_ZWXM, FC_YDY_WWXM, FD_YDY_CSRQ,
 FN_YDY_SG, FN_YDY_TZ, FC_YDY_SFZH) VALUES
 (1, 1, 'R''1', '王五', 'Wang Wu', '2008-05-06', 1.75, 62.5, '110'),
 (2, 1, 'R2', '赵六', NULL, NULL, NULL, NULL, NULL)
)SQL";

// Builds one kvl_ydyb INSERT for meet 8001 in category 1. The values are pasted into the SQL as
// they are, so a name or number holding a single quote must arrive doubled, as the search case's
// O''Neil does. FN_YDY_DWH is always 3 and FN_YDY_JBH always 1, whatever unit or level is passed,
// and both flags FN_YDY_SFYCSZG and FN_YDY_ZGQR start at 1; entryCountsFilterPassedAndConfirmed
// rewrites them afterwards. Sex 1 is the sex listed under 男, sex 0 the one found under 女.
QString athleteRow(qint64 id, qint64 unit, const QString &number, const QString &name, int sex = 1,
                   qint64 level = Level)
{
    // Each chained arg() fills the lowest placeholder left: athleteRow(1, 11, "0101", n) gives
    // VALUES (1, 8001, 1, '0101', 11, 3, 21, 1, 1, 'n', 1, 1).
    return QStringLiteral("INSERT INTO kvl_ydyb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FC_YDY_ID, "
                          "FN_YDY_DWID, FN_YDY_DWH, FN_YDY_JBID, FN_YDY_JBH, FN_YDY_XBH, "
                          "FC_YDY_XM, FN_YDY_SFYCSZG, FN_YDY_ZGQR) VALUES (%1, 8001, 1, '%2', "
                          "%3, 3, %4, 1, %5, '%6', 1, 1)")
        .arg(id)
        .arg(number)
        .arg(unit)
        .arg(level)
        .arg(sex)
        .arg(name);
}

// Builds one kvl_ydybsxmb INSERT that registers the athlete with that id for the event with that
// code. FC_YDY_ID is not written, so a seeded registration holds no number until the form saves
// one, which typedNumberIsChecked relies on. A nonzero team fills FN_TTID and a team number made
// of "T" plus the id, so team 77 gives 'T77'. The event name is pasted unescaped.
QString entryRow(qint64 id, qint64 athlete, int code, const QString &name, qint64 team = 0)
{
    return QStringLiteral("INSERT INTO kvl_ydybsxmb (FN_ID, FN_KVL_ID, FN_XMLB_ID, FN_YDY_ID2, "
                          "FN_CSXM_DM, FC_CSXM_NAME, FN_TTID, FC_TTBH) VALUES (%1, 8001, 1, %2, "
                          "%3, '%4', %5, '%6')")
        .arg(id)
        .arg(athlete)
        .arg(code)
        .arg(name)
        .arg(team)
        .arg(team ? QStringLiteral("T%1").arg(team) : QString());
}

} // namespace

// The test object. Every private slot is a case or the _data table of one, run by QTest in
// declaration order; the private helpers all drive the one shared form.
class AthregForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once before all cases and cleanupTestCase once after them; init runs
    // before every case, and before each row of a data-driven one.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Each *_data slot fills the table its namesake reads with QFETCH, and the case runs once per
    // newRow.
    void settingsShapeTheForm_data();
    void settingsShapeTheForm();
    void confirmListsTheUnitsAthletes();
    void addNumbersFromTheRange_data();
    void addNumbersFromTheRange();
    void addSkipsNumbersOfListedAthletes();
    void typedNumberIsChecked_data();
    void typedNumberIsChecked();
    void saveRewritesMarkedAndDropsNameless();
    void emptiedNameIsAskedFirst_data();
    void emptiedNameIsAskedFirst();
    void failedSaveKeepsTheStoredRow();
    void registryFillsTheAthlete_data();
    void registryFillsTheAthlete();
    void deleteTakesTheRegistrations();
    void entryLimits_data();
    void entryLimits();
    void allRoundEventAddsAndDeletesSubEvents();
    void allRoundWithoutSubEventsIsRefused();
    void entrySaveKeepsTheTeamLink();
    void search_data();
    void search();
    void saveOffers_data();
    void saveOffers();
    void detailPanelCells();
    void confirmationLabelFollowsTheBox_data();
    void confirmationLabelFollowsTheBox();
    void negativeRoleLeavesTheListsAway_data();
    void negativeRoleLeavesTheListsAway();
    void entryCountsFilterPassedAndConfirmed_data();
    void entryCountsFilterPassedAndConfirmed();
    void pendingEditIsOfferedOnEveryWayOut_data();
    void pendingEditIsOfferedOnEveryWayOut();
    void failedSaveAtCloseKeepsTheForm();
    void failedQueriesRefuse_data();
    void failedQueriesRefuse();
    void lostConnectionAddsNothing_data();
    void lostConnectionAddsNothing();
    void failedReadsWarn_data();
    void failedReadsWarn();
    void countFollowsAddAndDelete();
    void typedNumberShowsAsStored();
    void tabGoesThroughTheBirthDate();
    void numberEditorsRefuseWhatTheFieldCannotHold_data();
    void numberEditorsRefuseWhatTheFieldCannotHold();
    void refusedOnTabKeepsTheKeyboard_data();
    void refusedOnTabKeepsTheKeyboard();
    void textEditorsTakeTheirColumnsLength_data();
    void textEditorsTakeTheirColumnsLength();

private:
    // Picks the level and sex by their shown text and presses 确定, the step that lists the unit's
    // athletes for editing. A text that is not in a box gives findText -1, which leaves that box
    // with no choice.
    void confirm(const QString &level = QStringLiteral("甲组"),
                 const QString &sex = QStringLiteral("男"));
    // Writes an event name into the event column of one registration grid row, as an edit would,
    // and returns whether the form took it. A refusal shows up in m_dialogs->texts().
    bool chooseEvent(int row, const QString &name);
    // Registers athlete 1 straight on the server, without going through the form.
    void addEntry(qint64 id, int code, const QString &name);
    // Rewrites the dictionary value of one setting on the server. A form reads it only at its next
    // shown(), and init's fixture reload puts every value back.
    void setSetting(int code, const QString &lemma);
    // Counts server rows meeting a condition, on the athletes table unless another is named.
    qint64 count(const QString &where, const QString &table = QStringLiteral("kvl_ydyb"));
    // Makes the page the active window, which the cases that type real keys need so that focus can
    // land in an editor.
    void activatePage();

    // Connection settings of the database made for this run; the relay cases reconnect back to
    // them.
    kvltest::DbSettings m_settings;
    // Direct connection used to seed and count rows, apart from the session the form uses.
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
    // Owns the form: m_form is a raw pointer, deleted with this page.
    std::unique_ptr<QWidget> m_page;
    Tathreg_FM *m_form = nullptr;
    // Scripted message boxes. The form's questions take the queued answers in order, texts() and
    // shown record what was displayed, and clear() empties that record.
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
};

// The G_ComIF globals are set before the services connect and before the form opens, so the form
// opened last finds them in place: meet 8001, category 1, number width 4, unit 11 with number
// range 101 to 103, and role 1. Width 4 is why number 101 shows as 0101 in the cases.
void AthregForm::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_athreg_form"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    // The meet data is loaded here once, and init loads it again before each case.
    m_db->execScript(QString::fromUtf8(FixtureMeet));
    m_services = std::make_unique<kvltest::PluginServices>();
    G_ComIF->SetKVLID(Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetBHSize(4);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetCSDWBH(3);
    G_ComIF->SetCSDWBHB(101);
    G_ComIF->SetCSDWBHE(103);
    G_ComIF->SetUserRole(1);
    // A failed connection stops the whole run here, before any form is opened.
    QVERIFY(kvltest::PluginServices::connect(m_settings));
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    // Opens the form docked in m_page at 1000 by 700; from here on m_page owns it.
    m_form = kvltest::openForm<Tathreg_FM>(m_page, {1000, 700});
}

// The page goes first and takes the form with it, while the dialogs, services and test database it
// was opened with still exist.
void AthregForm::cleanupTestCase()
{
    m_page.reset();
    m_dialogs.reset();
    m_services.reset();
    m_db.reset();
}

void AthregForm::init()
{
    // The fixture empties its own tables but not the athletes and registrations, so those are
    // emptied here first.
    m_db->execScript(QStringLiteral("DELETE FROM kvl_ydyb; DELETE FROM kvl_ydybsxmb"));
    // Reloading the fixture also undoes every setSetting of the previous case.
    m_db->execScript(QString::fromUtf8(FixtureMeet));
    // The number range goes back to 101..103, because several cases widen it or empty it.
    G_ComIF->SetCSDWBHB(101);
    G_ComIF->SetCSDWBHE(103);
    // Nothing left over from the previous case is offered for saving.
    m_form->If_bc_ydy = m_form->If_bc_xm = false;
    // shown() makes the form read the settings and lists again. It runs after the flags are
    // cleared, so it finds nothing to offer for saving.
    m_form->shown();
    // Answers the previous case left unused are dropped first, then the record of shown texts.
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

void AthregForm::confirm(const QString &level, const QString &sex)
{
    m_form->ydy_jb_ComboBox->setCurrentIndex(m_form->ydy_jb_ComboBox->findText(level));
    m_form->ydy_xb_ComboBox->setCurrentIndex(m_form->ydy_xb_ComboBox->findText(sex));
    m_form->ydy_qd_Button->click();
}

bool AthregForm::chooseEvent(int row, const QString &name)
{
    kvl::GridColumn *c = m_form->ydy_xm_View->column(QStringLiteral("ydy_bsxm_Column"));
    return m_form->ydy_xm_View->gridModel()->writeValue(row, c, name);
}

void AthregForm::addEntry(qint64 id, int code, const QString &name)
{
    // The athlete is always id 1, and the registration has no team.
    m_db->exec(entryRow(id, 1, code, name));
}

void AthregForm::setSetting(int code, const QString &lemma)
{
    // The row is matched by its code, compared as text; the lemma is pasted unescaped.
    m_db->exec(
        QStringLiteral("UPDATE kvl_dict SET lemma = '%1' WHERE code = '%2'").arg(lemma).arg(code));
}

qint64 AthregForm::count(const QString &where, const QString &table)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a % inside the condition is not
    // substituted again.
    return m_db->count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
}

// Each row sets one setting and names a column, with the visibility, caption and read-only state
// it must have once a fresh form is shown.
void AthregForm::settingsShapeTheForm_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("both sj columns on") << 102005 << "1"
                                        << "ydy_xmsj_Column" << true << "双兼" << false;
    QTest::newRow("sj columns off") << 102005 << "0"
                                    << "ydy_sj_Column" << false << "双兼" << false;
    QTest::newRow("test columns on") << 102018 << "1"
                                     << "ydy_csjg_Column" << true << "测试结果" << false;
    QTest::newRow("test columns off") << 102018 << "0"
                                      << "ydy_ywzg_Column" << false << "合格" << false;
    QTest::newRow("professional caption") << 102022 << "1"
                                          << "ydy_sfzy_Column" << true << "专业否" << false;
    QTest::newRow("professional hidden") << 102022 << "0"
                                         << "ydy_sfzy_Column" << false << "是否专业" << false;
    // With numbering setting 0 the number column stays visible but becomes read-only; with 2 it is
    // editable.
    QTest::newRow("number read-only") << 102026 << "0"
                                      << "ydy_bh_Column" << true << "比赛号" << true;
    QTest::newRow("number editable, no range") << 102026 << "2"
                                               << "ydy_bh_Column" << true << "比赛号" << false;
    QTest::newRow("seed rank hidden in category 1")
        << 102005 << "1"
        << "ydy_zzpm_Column" << false << "种子排名" << false;
}

void AthregForm::settingsShapeTheForm()
{
    QFETCH(int, code);
    QFETCH(QString, lemma);
    QFETCH(QString, column);
    QFETCH(bool, visible);
    QFETCH(QString, caption);
    QFETCH(bool, readOnly);
    setSetting(code, lemma);
    // A fresh form, so a caption set by an earlier show does not carry over.
    QWidget page;
    // Parented to the local page, the form is deleted with that page when the row ends.
    auto *form = new Tathreg_FM(&page);
    form->create();
    form->shown();
    // A name not found in the athlete grid is looked for in the registration grid.
    kvl::GridColumn *c = form->ydy_qk_View->column(column);
    if (!c)
        c = form->ydy_xm_View->column(column);
    QVERIFY(c);
    QCOMPARE(c->isVisible(), visible);
    QCOMPARE(c->caption(), caption);
    QCOMPARE(c->isReadOnly(), readOnly);
    // Shown but not yet confirmed, the form hides the add button and keeps the athlete grid
    // disabled, whatever the setting.
    QVERIFY(!form->ydy_tj_Button->isVisibleTo(form));
    QVERIFY(!form->ydy_qk_Grid->isEnabled());
}

// Of the four athletes seeded, only athlete 1 matches unit 11, level 21 and sex 1. Athlete 2 is
// sex 0, athlete 3 belongs to the other unit and athlete 4 is of level 22, so one row is listed
// with its one registration.
void AthregForm::confirmListsTheUnitsAthletes()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("李四"), 0) + ";" +
                     athleteRow(3, OtherUnit, QStringLiteral("0201"), QStringLiteral("外")) + ";" +
                     athleteRow(4, Unit, QStringLiteral("0103"), QStringLiteral("乙"), 1, 22) +
                     ";" + entryRow(90, 1, 1001, QStringLiteral("100米")));
    // No level chosen: nothing happens and editing stays off.
    m_form->ydy_qk1_Button->click();
    m_form->ydy_qd_Button->click();
    QCOMPARE(m_form->listState(), Tathreg_FM::ListState::Idle);
    QVERIFY(m_dialogs->texts().isEmpty());
    // Confirming twice in a row must list the same single athlete and registration, not add a
    // second copy of either.
    for (int round = 0; round < 2; ++round) {
        confirm();
        QCOMPARE(m_form->listState(), Tathreg_FM::ListState::Editing);
        QCOMPARE(m_form->ClientDataSet1->recordCount(), 1);
        QCOMPARE(m_form->rs_Label->text(), QStringLiteral("总共1人"));
        QVERIFY(m_form->ydy_tj_Button->isVisibleTo(m_form));
        QCOMPARE(m_form->ClientDataSet2->recordCount(), 1);
        QCOMPARE(m_form->ClientDataSet2->field(QStringLiteral("FC_CSXM_NAME")).asString(),
                 QStringLiteral("100米"));
    }
    // The women-only event is not offered to men, nor are sub-events.
    QVERIFY(
        !m_form->ClientDataSet4->locate(QStringLiteral("FC_CSXM_NAME"), QStringLiteral("100米栏")));
    // ClientDataSet4 holds the events offered to the chosen sex, and it does not hold the
    // sub-events; ChDataSet4 holds those.
    QVERIFY(!m_form->ClientDataSet4->locate(QStringLiteral("FC_CSXM_NAME"),
                                            QStringLiteral("全能100米")));
    QVERIFY(
        m_form->ChDataSet4->locate(QStringLiteral("FC_CSXM_NAME"), QStringLiteral("全能100米")));
    // Without the level filter every level of the unit and sex is listed.
    setSetting(102020, QStringLiteral("0"));
    m_form->shown();
    confirm();
    // Athletes 1 and 4 are both of unit 11 and sex 1, at levels 21 and 22.
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 2);
    // An unknown unit cannot list anything.
    G_ComIF->SetCSDWID(0);
    auto *other = new Tathreg_FM(m_page.get());
    other->create();
    other->shown();
    m_dialogs->clear();
    other->ydy_jb_ComboBox->setCurrentIndex(0);
    other->ydy_xb_ComboBox->setCurrentIndex(0);
    // The slot is called directly rather than through the button.
    other->ydy_qd_ButtonClick();
    // The unit id is put back before any check, so a failing check cannot leave unit 0 to the
    // later cases.
    G_ComIF->SetCSDWID(Unit);
    QCOMPARE(m_dialogs->texts().value(0), QStringLiteral("请选择单位和级别！"));
    QCOMPARE(other->listState(), Tathreg_FM::ListState::Idle);
    // Deleted here when every check passes; if one fails first, the page deletes the form later.
    delete other;
}

// The first row traces the range: it runs 101..103 and another unit holds "101". Three adds give
// 0102 and 0103, and the third finds the range used up and shows the message. The held number is
// stored without padding, yet 0101 is still not given out.
void AthregForm::addNumbersFromTheRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("numbering");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<int>("adds");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    QTest::newRow("held elsewhere and unsaved")
        << 101 << 103 << "1" << QStringList{"101"} << 3 << QStringList{"0102", "0103"}
        << "运动员数已超出编号范围。";
    QTest::newRow("width 4 from one")
        << 1 << 5 << "1" << QStringList{} << 1 << QStringList{"0001"} << "";
    // An end below the start leaves no number at all, so the single add is refused.
    QTest::newRow("empty range") << 5 << 4 << "1" << QStringList{} << 1 << QStringList{}
                                 << "运动员数已超出编号范围。";
    // With numbering off the athlete is added without a number and without a message.
    QTest::newRow("no numbering") << 1 << 5 << "0" << QStringList{} << 1 << QStringList{""} << "";
}

void AthregForm::addNumbersFromTheRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, numbering);
    QFETCH(QStringList, held);
    QFETCH(int, adds);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    int id = 500;
    // The held numbers go to athletes 501 and up of the other unit, so they are never listed here.
    for (const QString &n : held)
        m_db->exec(athleteRow(++id, OtherUnit, n, QStringLiteral("外校")));
    setSetting(102026, numbering);
    G_ComIF->SetCSDWBHB(first);
    G_ComIF->SetCSDWBHE(last);
    // Shown again so the form reads the changed numbering setting and range.
    m_form->shown();
    confirm();
    for (int i = 0; i < adds; ++i)
        m_form->ydy_tj_Button->click();
    QStringList numbers;
    // setRecNo is 1-based. Every added row carries gridmark 1, the mark of a row that waits for
    // the save.
    for (int r = 1; r <= m_form->ClientDataSet1->recordCount(); ++r) {
        m_form->ClientDataSet1->setRecNo(r);
        numbers << m_form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString();
        QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
    }
    QCOMPARE(numbers, expected);
    QCOMPARE(m_dialogs->texts().value(0), message);
    // An added athlete lives in the form until it is saved: nothing is on the server yet.
    QCOMPARE(count(QStringLiteral("FN_YDY_DWID = 11")), qint64(0));
    // The athlete flag goes up only when at least one row was added.
    QVERIFY(m_form->If_bc_ydy == !expected.isEmpty());
    // Saving nameless new athletes drops them from the list and writes nothing.
    m_form->ydy_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_YDY_DWID = 11")), qint64(0));
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 0);
    QCOMPARE(m_form->ChDataSet1->recordCount(), 0);
}

// A fresh form whose first free candidates are held by the athletes it lists: those are
// skipped without a lookup, and that must not read as a failed lookup.
void AthregForm::addSkipsNumbersOfListedAthletes()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("王五")));
    setSetting(102026, QStringLiteral("1"));
    auto *fresh = new Tathreg_FM(m_page.get());
    fresh->create();
    fresh->shown();
    m_dialogs->clear();
    // The level and sex are chosen on the fresh form rather than m_form, so confirm() cannot be
    // used here.
    fresh->ydy_jb_ComboBox->setCurrentIndex(
        fresh->ydy_jb_ComboBox->findText(QStringLiteral("甲组")));
    fresh->ydy_xb_ComboBox->setCurrentIndex(fresh->ydy_xb_ComboBox->findText(QStringLiteral("男")));
    fresh->ydy_qd_Button->click();
    QCOMPARE(fresh->ClientDataSet1->recordCount(), 2);
    fresh->ydy_tj_Button->click();
    // On failure the shown texts are printed, joined by |.
    QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
    QCOMPARE(fresh->ClientDataSet1->recordCount(), 3);
    // 0101 and 0102 belong to the listed athletes, so the first free number in 101..103 is 0103.
    QVERIFY(fresh->ClientDataSet1->locate(QStringLiteral("FC_YDY_ID"), QStringLiteral("0103")));
    // Only the two seeded athletes are on the server; the added one waits for a save.
    QCOMPARE(count(QStringLiteral("FN_YDY_DWID = 11")), qint64(2));
    // The flags are cleared so the fresh form holds no pending edits when it is deleted.
    fresh->If_bc_ydy = fresh->If_bc_xm = false;
    delete fresh;
}

// Each row types a number into athlete 1's number cell, which holds 0101. 0102 belongs to an
// athlete of the same unit who is sex 0 and not listed, and it still counts as taken; 0201 belongs
// to the other unit. The range ends at 199 except in the 104 row, where it ends at 103, so 104 is
// above it, while 0099 falls below the start of 101.
void AthregForm::typedNumberIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::newRow("own number again") << "0101" << true << "";
    QTest::newRow("held by another unit") << "0201" << false << "比赛号（0201）已存在!";
    QTest::newRow("held by one not listed") << "0102" << false << "比赛号（0102）已存在!";
    QTest::newRow("below the range") << "0099" << false << "所输入的编号已超出编号范围。";
    QTest::newRow("above the range") << "104" << false << "所输入的编号已超出编号范围。";
    QTest::newRow("free in the range") << "0103" << true << "";
}

void AthregForm::typedNumberIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("李四"), 0) + ";" +
                     athleteRow(3, OtherUnit, QStringLiteral("0201"), QStringLiteral("外")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")));
    // The end is widened to 199 so 0103 and the taken numbers lie inside the range; only the 104
    // row narrows it back.
    G_ComIF->SetCSDWBHE(199);
    if (typed == QLatin1String("104"))
        G_ComIF->SetCSDWBHE(103);
    confirm();
    kvl::GridColumn *c = m_form->ydy_qk_View->column(QStringLiteral("ydy_bh_Column"));
    // writeValue returns whether the number was accepted; a refused one leaves the field at 0101.
    QCOMPARE(m_form->ydy_qk_View->gridModel()->writeValue(0, c, typed), accepted);
    QCOMPARE(m_dialogs->texts().value(0), message);
    const QString stored = m_form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString();
    QCOMPARE(stored, accepted ? typed : QStringLiteral("0101"));
    // An accepted change reaches the athlete row and his registrations together, on save:
    // until then the registration holds what it held (no number in this fixture).
    QCOMPARE(
        count(QStringLiteral("FN_ID = 90 AND FC_YDY_ID IS NULL"), QStringLiteral("kvl_ydybsxmb")),
        qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '0101'")), qint64(1));
    // An unchanged own number has nothing to save, so only an accepted new number is followed to
    // the server.
    if (accepted && typed != QLatin1String("0101")) {
        // Until the save, the loaded registration still shows no number.
        QCOMPARE(m_form->ClientDataSet2->field(QStringLiteral("FC_YDY_ID")).asString(), QString());
        m_form->ydy_bc_Button->click();
        QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '%1'").arg(typed)), qint64(1));
        QCOMPARE(count(QStringLiteral("FN_ID = 90 AND FC_YDY_ID = '%1'").arg(typed),
                       QStringLiteral("kvl_ydybsxmb")),
                 qint64(1));
        QCOMPARE(m_form->ClientDataSet2->field(QStringLiteral("FC_YDY_ID")).asString(), typed);
    }
}

// Three stored athletes: row 0 is renamed with padding, row 1 is blanked and row 2 is left alone.
// The save trims the name, deletes the blanked athlete together with his registration 90, leaves
// row 2 as it was and lowers the athlete flag.
void AthregForm::saveRewritesMarkedAndDropsNameless()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("李四")) + ";" +
                     athleteRow(3, Unit, QStringLiteral("0103"), QStringLiteral("王二")) + ";" +
                     entryRow(90, 2, 1001, QStringLiteral("100米")));
    confirm();
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 3);
    kvl::GridView *v = m_form->ydy_qk_View;
    kvl::GridColumn *name = v->column(QStringLiteral("ydy_xm_Column"));
    QVERIFY(v->gridModel()->writeValue(0, name, QStringLiteral("  张三丰 ")));
    QVERIFY(m_form->If_bc_ydy);
    // A name made only of spaces counts as emptied.
    QVERIFY(v->gridModel()->writeValue(1, name, QStringLiteral("   ")));
    m_form->ydy_bc_Button->click();
    QVERIFY(!m_form->If_bc_ydy);
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三丰'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 2")), qint64(0));
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 2"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    QCOMPARE(count(QStringLiteral("FN_ID = 3 AND FC_YDY_XM = '王二'")), qint64(1));
    // The list and its change copy ChDataSet1 both shrink to the two athletes left.
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 2);
    QCOMPARE(m_form->ChDataSet1->recordCount(), 2);
    // A saved row edited again is marked again and written by the next save.
    m_form->ClientDataSet1->setRecNo(1);
    // After a save the row's gridmark is back to 0.
    QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 0);
    QVERIFY(v->gridModel()->writeValue(0, name, QStringLiteral("张三")));
    QVERIFY(m_form->If_bc_ydy);
    m_form->ydy_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三'")), qint64(1));
}

void AthregForm::emptiedNameIsAskedFirst_data()
{
    // The answer to the delete question, Ok in one row and Cancel in the other.
    QTest::addColumn<int>("answer");
    QTest::newRow("确定") << int(QMessageBox::Ok);
    QTest::newRow("取消") << int(QMessageBox::Cancel);
}

// Emptying a stored athlete's name deletes him and his registrations at the save: asked first,
// naming him by the name he was read with. An athlete added here and never named leaves the
// list without a question. Cancelled, nothing is written and the form keeps every edit.
void AthregForm::emptiedNameIsAskedFirst()
{
    QFETCH(int, answer);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("李四")) + ";" +
                     entryRow(90, 2, 1001, QStringLiteral("100米")));
    confirm();
    kvl::GridView *v = m_form->ydy_qk_View;
    kvl::GridColumn *name = v->column(QStringLiteral("ydy_xm_Column"));
    QVERIFY(v->gridModel()->writeValue(0, name, QStringLiteral("张三丰")));
    QVERIFY(v->gridModel()->writeValue(1, name, QStringLiteral(" ")));
    m_form->ydy_tj_Button->click(); // never named
    // The answer is queued after the add, so the add cannot take the answer meant for the delete
    // question. The nameless row leaves without asking, as the single text shown proves.
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    m_form->ydy_bc_Button->click();
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("运动员“李四”（0102）的姓名已清空。删除运动员记录，将删除运"
                                        "动员及所报的所有项目，删除这些运动员吗?")});
    // Ok is the default button of that question.
    QCOMPARE(m_dialogs->shown.constFirst().defaultButton, QMessageBox::Ok);
    if (answer == QMessageBox::Ok) {
        QVERIFY(!m_form->If_bc_ydy);
        QCOMPARE(count(QStringLiteral("FN_ID = 2")), qint64(0));
        QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 2"), QStringLiteral("kvl_ydybsxmb")),
                 qint64(0));
        QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三丰'")), qint64(1));
        QCOMPARE(m_form->ClientDataSet1->recordCount(), 1);
        return;
    }
    // Cancelled, all three rows stay and the flag stays up. Row 0 still shows the new name, though
    // nothing was written.
    QVERIFY(m_form->If_bc_ydy);
    QCOMPARE(count(QStringLiteral("FN_ID = 2 AND FC_YDY_XM = '李四'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 2"), QStringLiteral("kvl_ydybsxmb")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三'")), qint64(1));
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 3);
    QCOMPARE(m_form->ClientDataSet1->visibleValue(
                 0, m_form->ClientDataSet1->fieldIndex(QStringLiteral("FC_YDY_XM"))),
             QVariant(QStringLiteral("张三丰")));
}

// Row 0 gets a good name and row 1 a name longer than its column. The save fails as a whole, so
// row 0's rename is not on the server either; the flag stays up and row 0 keeps gridmark 1 for the
// retry.
void AthregForm::failedSaveKeepsTheStoredRow()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("李四")));
    confirm();
    kvl::GridColumn *name = m_form->ydy_qk_View->column(QStringLiteral("ydy_xm_Column"));
    QVERIFY(m_form->ydy_qk_View->gridModel()->writeValue(0, name, QStringLiteral("张三丰")));
    // Longer than the column holds: the server refuses the insert after the delete ran.
    QVERIFY(m_form->ydy_qk_View->gridModel()->writeValue(1, name, QString(300, QChar(u'长'))));
    m_form->ydy_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三'")), qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 2 AND FC_YDY_XM = '李四'")), qint64(1));
    QVERIFY(m_dialogs->texts().value(0).contains(QStringLiteral("保存失败")));
    QVERIFY(m_form->If_bc_ydy);
    // Record 1 is row 0, the row with the good edit.
    m_form->ClientDataSet1->setRecNo(1);
    QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
    // Once the bad value is mended the same save goes through.
    QVERIFY(m_form->ydy_qk_View->gridModel()->writeValue(1, name, QStringLiteral("李四")));
    // The retry writes row 0's rename as well, since that row stayed marked.
    m_form->ydy_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三丰'")), qint64(1));
}

// Columns: whether the registry lookup is on (setting 102019), the registration number typed, and
// the name, birth date and weight expected afterwards. The seeded athlete has birth date
// 2009-01-02 and weight 50, so a row that expects those shows nothing was filled in. R2 matches a
// registry entry whose birth date and weight are NULL, R9 matches no entry, and with the lookup
// off nothing is looked up.
void AthregForm::registryFillsTheAthlete_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<double>("weight");
    // The key R'1 holds a quote, stored in the fixture as R''1.
    QTest::newRow("found, quote in the key") << "1"
                                             << "R'1"
                                             << "王五"
                                             << "2008-05-06" << 62.5;
    QTest::newRow("found, empty values kept") << "1"
                                              << "R2"
                                              << "赵六"
                                              << "2009-01-02" << 50.0;
    QTest::newRow("not in the registry") << "1"
                                         << "R9"
                                         << "张三"
                                         << "2009-01-02" << 50.0;
    QTest::newRow("lookup off") << "0"
                                << "R'1"
                                << "张三"
                                << "2009-01-02" << 50.0;
}

void AthregForm::registryFillsTheAthlete()
{
    QFETCH(QString, lookup);
    QFETCH(QString, registration);
    QFETCH(QString, name);
    QFETCH(QString, birth);
    QFETCH(double, weight);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) +
                     QStringLiteral(";UPDATE kvl_ydyb SET FD_YDY_CSR = '2009-01-02', "
                                    "FN_YDY_TZ = 50 WHERE FN_ID = 1"));
    setSetting(102019, lookup);
    m_form->shown();
    confirm();
    // Object_Enter comes first: it arms the next validation, and the last check shows a validation
    // does nothing without it.
    m_form->Object_Enter();
    QVERIFY(m_form->zch_DBTEPropertiesValidate(registration));
    kvl::DataSet *ds = m_form->ClientDataSet1;
    QCOMPARE(ds->field(QStringLiteral("FC_YDY_XM")).asString(), name);
    QCOMPARE(ds->field(QStringLiteral("FD_YDY_CSR")).asDateTime().date().toString(Qt::ISODate),
             birth);
    QCOMPARE(ds->field(QStringLiteral("FN_YDY_TZ")).asFloat(), weight);
    // Even when nothing is filled in, the typed number itself marks the row and raises the flag.
    QCOMPARE(ds->field(QStringLiteral("gridmark")).asInteger(), 1);
    QVERIFY(m_form->If_bc_ydy);
    // Without entering the editor again a second validation marks nothing.
    QVERIFY(!m_form->zch_DBTEPropertiesValidate(QStringLiteral("other")));
}

void AthregForm::deleteTakesTheRegistrations()
{
    // Athlete 1 has two registrations, 90 and 91; athlete 2 has none.
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0102"), QStringLiteral("李四")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")) + ";" +
                     entryRow(91, 1, 1002, QStringLiteral("200米")));
    confirm();
    // Cancelled: nothing goes.
    m_dialogs->answers = {QMessageBox::Cancel};
    // Cancel at the question keeps athlete 1 on the server.
    m_form->ydy_sc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1")), qint64(1));
    // An unsaved registration edit of the deleted athlete is dropped with him.
    m_form->yxm_tj_Button->click();
    QVERIFY(m_form->If_bc_xm);
    m_dialogs->answers = {QMessageBox::Ok};
    m_form->ydy_sc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1")), qint64(0));
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 1);
    QVERIFY(!m_form->If_bc_xm);
    // The current athlete id moves to athlete 2, the one left.
    QCOMPARE(m_form->I_RCID, qint64(2));
    // The freed number goes to the next athlete added.
    m_form->ydy_tj_Button->click();
    m_form->ClientDataSet1->last();
    QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0101"));
}

// Each row adds a registration row for athlete 1 and chooses one event. "stored" rows seed other
// athletes' registrations, "own" rows athlete 1's, and the three settings fill 102007, 102028 and
// 102029. The fixture limits decide the outcomes: 200米 takes 3 entrants in all, two entrants of
// one unit fill 400米 for that unit, 100米 has no per-unit limit, and 接力 is a team event. An empty
// message means the event is taken.
void AthregForm::entryLimits_data()
{
    QTest::addColumn<QStringList>("stored"); // "athlete,unit,code,name" of other registrations
    QTest::addColumn<QStringList>("own");    // registrations of the athlete being edited
    QTest::addColumn<QString>("settings");   // F_int3,F_int6,F_int7
    QTest::addColumn<int>("levelEvents");    // the level's FN_MR_XMS
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("message");
    const QString none;
    QTest::newRow("not for this sex") << QStringList{} << QStringList{} << "3,0,0" << 0 << "100米栏"
                                      << "输入错误！";
    QTest::newRow("unknown event") << QStringList{} << QStringList{} << "3,0,0" << 0 << "铅球"
                                   << "输入错误！";
    // The athlete already has 100米, so choosing it again is a duplicate.
    QTest::newRow("duplicate") << QStringList{} << QStringList{"1001,100米"} << "3,0,0" << 0
                               << "100米"
                               << "该记录已存在！重新输入。";
    // Three 200米 entrants of any unit reach its limit of 3; with two there is still room.
    QTest::newRow("event full") << QStringList{"5,11,1002,200米", "6,12,1002,200米",
                                               "7,12,1002,200米"}
                                << QStringList{} << "3,0,0" << 0 << "200米"
                                << "该项目参赛人数已报满！";
    QTest::newRow("event not yet full") << QStringList{"5,11,1002,200米", "6,12,1002,200米"}
                                        << QStringList{} << "3,0,0" << 0 << "200米" << none;
    // Two unit-11 entrants on 400米 fill the unit's share. An entrant of unit 12 does not count, as
    // the next row shows.
    QTest::newRow("unit full by the level")
        << QStringList{"5,11,1003,400米", "6,11,1003,400米", "7,12,1003,400米"} << QStringList{}
        << "3,0,0" << 0 << "400米"
        << "此项目，每个单位只能报2人，此项目已报满。敲“Esc”键重输。";
    QTest::newRow("other unit does not count")
        << QStringList{"5,11,1003,400米", "6,12,1003,400米", "7,12,1003,400米"} << QStringList{}
        << "3,0,0" << 0 << "400米" << none;
    QTest::newRow("no per-unit limit")
        << QStringList{"5,11,1001,100米", "6,11,1001,100米", "7,11,1001,100米"} << QStringList{}
        << "3,0,0" << 0 << "100米" << none;
    QTest::newRow("team event skips the counts")
        << QStringList{"5,11,1005,接力"} << QStringList{} << "3,0,0" << 0 << "接力" << none;
    // With the athlete limit at 2 and two individual events already held, a third is refused, the
    // limit quoted in the message.
    QTest::newRow("athlete limit reached")
        << QStringList{} << QStringList{"1001,100米", "1002,200米"} << "2,0,0" << 0 << "跳远"
        << "一个运动员只能报\"2\"个个人比赛项目。";
    // The level's FN_MR_XMS of 1 is quoted instead of the setting's 3, and the one event already
    // held reaches it.
    QTest::newRow("level limit wins")
        << QStringList{} << QStringList{"1001,100米"} << "3,0,0" << 1 << "跳远"
        << "一个运动员只能报\"1\"个个人比赛项目。";
    // A team event is taken even at the individual limit.
    QTest::newRow("team event at the limit")
        << QStringList{} << QStringList{"1001,100米", "1002,200米"} << "2,0,0" << 0 << "接力"
        << none;
    // With the second setting at 1, 接力 counts too: 100米 plus 接力 make two, the limit.
    QTest::newRow("team events counted")
        << QStringList{} << QStringList{"1001,100米", "1005,接力"} << "2,1,0" << 0 << "跳远"
        << "一个运动员只能报\"2\"个个人比赛项目。";
    // With the third setting at 1, the all-round registrations count against a limit of 1.
    QTest::newRow("all-round counted")
        << QStringList{} << QStringList{"1006,十项全能", "101001,全能100米"} << "1,0,1" << 0
        << "跳远"
        << "一个运动员只能报\"1\"个个人比赛项目。";
    // With that setting at 0 only 100米 counts, one under the limit of 2, so 跳远 is taken.
    QTest::newRow("all-round and sub-events not counted")
        << QStringList{} << QStringList{"1006,十项全能", "101001,全能100米", "1001,100米"}
        << "2,0,0" << 0 << "跳远" << none;
    QTest::newRow("limit zero refuses individual")
        << QStringList{} << QStringList{} << "0,0,0" << 0 << "100米"
        << "一个运动员只能报\"0\"个个人比赛项目。";
    QTest::newRow("limit zero accepts team")
        << QStringList{} << QStringList{} << "0,0,0" << 0 << "接力" << none;
}

void AthregForm::entryLimits()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, own);
    QFETCH(QString, settings);
    QFETCH(int, levelEvents);
    QFETCH(QString, event);
    QFETCH(QString, message);
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    m_db->exec(
        QStringLiteral("UPDATE kvl_csjbb SET FN_MR_XMS = %1 WHERE FN_ID = 21").arg(levelEvents));
    qint64 id = 100;
    for (const QString &s : stored) {
        const QStringList p = s.split(u',');
        // A stored athlete gets id 1000 plus the first field and a number of "9" plus that id. So
        // "5,11,1002,200米" makes athlete 1005 of unit 11 with number 91005, registered for 200米.
        const qint64 athlete = 1000 + p[0].toInt();
        // An athlete named by two rows is inserted only once.
        if (count(QStringLiteral("FN_ID = %1").arg(athlete)) == 0)
            m_db->exec(athleteRow(athlete, p[1].toLongLong(), QStringLiteral("9%1").arg(athlete),
                                  QStringLiteral("他")));
        // Registration ids start at 101, shared by stored and own rows.
        m_db->exec(entryRow(++id, athlete, p[2].toInt(), p[3]));
    }
    for (const QString &s : own) {
        const QStringList p = s.split(u',');
        m_db->exec(entryRow(++id, 1, p[0].toInt(), p[1]));
    }
    const QStringList f = settings.split(u',');
    setSetting(102007, f[0]);
    setSetting(102028, f[1]);
    setSetting(102029, f[2]);
    m_form->shown();
    confirm();
    // Athlete 1's own registrations are listed before the new row is added.
    QCOMPARE(m_form->ClientDataSet2->recordCount(), own.size());
    m_form->yxm_tj_Button->click();
    // The new row is the last one; setRecNo below is 1-based, hence row + 1.
    const int row = m_form->ClientDataSet2->recordCount() - 1;
    const bool accepted = chooseEvent(row, event);
    QCOMPARE(m_dialogs->texts().value(0), message);
    QCOMPARE(accepted, message.isEmpty());
    m_form->ClientDataSet2->setRecNo(row + 1);
    const kvl::DataSet *ds = m_form->ClientDataSet2;
    QCOMPARE(const_cast<kvl::DataSet *>(ds)->field(QStringLiteral("FC_CSXM_NAME")).asString(),
             accepted ? event : QString());
    if (accepted) {
        // The accepted event is saved with its code and id from the event list.
        m_form->yxm_bc_Button->click();
        // An FN_CSXM_ID above 5000 shows the id came from the event table, whose ids run from 5001
        // to 5011; FC_YDY_ID shows the athlete's number was carried in.
        QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 1 AND FC_CSXM_NAME = '%1' AND FN_CSXM_ID > "
                                      "5000 AND FC_YDY_ID = '0101'")
                           .arg(event),
                       QStringLiteral("kvl_ydybsxmb")),
                 qint64(1));
    }
}

// Athlete 1 already has the sub-event 全能跳远. Choosing 十项全能 in the new row 1 gives three rows, not
// four: the all-round event and 全能100米 are added, and the 全能跳远 already registered is not added
// twice.
void AthregForm::allRoundEventAddsAndDeletesSubEvents()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 101002, QStringLiteral("全能跳远")));
    confirm();
    m_form->yxm_tj_Button->click();
    QVERIFY(chooseEvent(1, QStringLiteral("十项全能")));
    kvl::DataSet *ds = m_form->ClientDataSet2;
    QCOMPARE(ds->recordCount(), 3);
    // The current record stays on the all-round row just chosen.
    QCOMPARE(ds->field(QStringLiteral("FC_CSXM_NAME")).asString(), QStringLiteral("十项全能"));
    QVERIFY(ds->locate(QStringLiteral("FC_CSXM_NAME"), QStringLiteral("全能100米")));
    QCOMPARE(ds->field(QStringLiteral("FN_CSXM_DM")).asInteger(), 101001);
    // The sub-event list is left unfiltered after the lookup.
    QVERIFY(!m_form->ChDataSet4->filtered());
    // An all-round registration can only be deleted, not changed.
    ds->locate(QStringLiteral("FC_CSXM_NAME"), QStringLiteral("十项全能"));
    // recNo is 1-based and the grid row is 0-based.
    QVERIFY(!chooseEvent(ds->recNo() - 1, QStringLiteral("100米")));
    QCOMPARE(m_dialogs->texts().value(0), QStringLiteral("全能项目只能添加或删除，不能修改！"));
    m_form->yxm_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 1"), QStringLiteral("kvl_ydybsxmb")), qint64(3));
    ds->locate(QStringLiteral("FC_CSXM_NAME"), QStringLiteral("十项全能"));
    m_dialogs->answers = {QMessageBox::Ok};
    // Deleting the all-round row takes every sub-event with it, including the one registered
    // before it.
    m_form->yxm_sc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    QCOMPARE(ds->recordCount(), 0);
    QCOMPARE(m_form->ChDataSet2->recordCount(), 0);
    // Its event is free again for a new row.
    m_form->yxm_tj_Button->click();
    // Without that delete, 全能跳远 would be a duplicate here.
    QVERIFY(chooseEvent(0, QStringLiteral("全能跳远")));
}

// 五项全能 is an all-round event with no sub-event rows in the fixture, so choosing it is refused with
// the message asking for them to be set.
void AthregForm::allRoundWithoutSubEventsIsRefused()
{
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    confirm();
    m_form->yxm_tj_Button->click();
    QVERIFY(!chooseEvent(0, QStringLiteral("五项全能")));
    QCOMPARE(m_dialogs->texts().value(0),
             QStringLiteral("没有设置全能项目比赛项目，请在参数中设置。"));
    QVERIFY(!m_form->ChDataSet4->filtered());
    // A new row without event is not stored, and deleting it does nothing.
    m_form->yxm_bc_Button->click();
    QCOMPARE(count(QStringLiteral("1 = 1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
    // Deleting it takes the row away; nothing was stored, nothing is deleted in the database.
    m_dialogs->answers = {QMessageBox::Ok};
    m_form->yxm_sc_Button->click();
    QCOMPARE(m_form->ClientDataSet2->recordCount(), 0);
    QCOMPARE(m_form->ChDataSet2->recordCount(), 0);
    QCOMPARE(count(QStringLiteral("1 = 1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
}

// Registration 90 belongs to team 77 with team number T77, and the save must keep both team
// fields. The remark is written as typed, spaces and quote included, whereas athlete names are
// trimmed.
void AthregForm::entrySaveKeepsTheTeamLink()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 1005, QStringLiteral("接力"), 77) + ";" +
                     entryRow(91, 1, 1001, QStringLiteral("100米")));
    confirm();
    kvl::GridColumn *remark = m_form->ydy_xm_View->column(QStringLiteral("ydy_xmbz_Column"));
    kvl::GridColumn *qual = m_form->ydy_xm_View->column(QStringLiteral("ydy_zgcj_Column"));
    QVERIFY(m_form->ydy_xm_View->gridModel()->writeValue(0, remark, QStringLiteral(" it's ")));
    // A qualifying result of 1:30 is kept as text and is also stored as 90 in FD_ZGS_CJ, that is 1
    // × 60 + 30.
    QVERIFY(m_form->ydy_xm_View->gridModel()->writeValue(1, qual, QStringLiteral("1:30")));
    QVERIFY(m_form->If_bc_xm);
    m_form->yxm_bc_Button->click();
    // The quote is doubled in the condition, as SQL needs.
    QCOMPARE(count(QStringLiteral("FN_ID = 90 AND FN_TTID = 77 AND FC_TTBH = 'T77' AND FC_BZ = "
                                  "' it''s '"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    QCOMPARE(count(QStringLiteral("FN_ID = 91 AND FD_ZGS_CJ = 90 AND FC_ZGS_CJ = '1:30'"),
                   QStringLiteral("kvl_ydybsxmb")),
             qint64(1));
    // A failed registration save leaves the stored rows as they were and the rows marked.
    QVERIFY(m_form->ydy_xm_View->gridModel()->writeValue(0, remark, QString(300, QChar(u'x'))));
    m_form->yxm_bc_Button->click();
    QCOMPARE(
        count(QStringLiteral("FN_ID = 90 AND FC_BZ = ' it''s '"), QStringLiteral("kvl_ydybsxmb")),
        qint64(1));
    QVERIFY(m_form->If_bc_xm);
    QVERIFY(m_dialogs->texts().value(0).contains(QStringLiteral("保存失败")));
}

// kind picks the search button: 0 for number, 1 for name, 2 for event. Unit 11 has athlete 0012
// (sex 1, level 21), 0013 (sex 0, with 100米) and 0014 (sex 1, level 22); 0016 belongs to the other
// unit and is never found.
void AthregForm::search_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("found");
    // Typed as 12, the number matches 0012.
    QTest::newRow("number without zeros") << 0 << "12"
                                          << ""
                                          << "" << 1;
    // A number with letters in it matches nothing.
    QTest::newRow("number with letters") << 0 << "1a"
                                         << ""
                                         << "" << 0;
    QTest::newRow("name with a quote") << 1 << "O'Neil"
                                       << ""
                                       << "" << 1;
    QTest::newRow("name not there") << 1 << "无名"
                                    << ""
                                    << "" << 0;
    QTest::newRow("by event") << 2 << "100米"
                              << ""
                              << "" << 1;
    // With no text and no level or sex, the search lists every athlete of the unit: three.
    QTest::newRow("everything of the unit") << 0 << ""
                                            << ""
                                            << "" << 3;
    // Only athlete 0013 is sex 0.
    QTest::newRow("by sex") << 0 << ""
                            << ""
                            << "女" << 1;
    // Only 0014 is of level 22.
    QTest::newRow("by level") << 0 << ""
                              << "乙组"
                              << "" << 1;
}

void AthregForm::search()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, level);
    QFETCH(QString, sex);
    QFETCH(int, found);
    // The quote in the name is doubled for SQL, so the stored name is O'Neil.
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0012"), QStringLiteral("O''Neil")) + ";" +
                     athleteRow(2, Unit, QStringLiteral("0013"), QStringLiteral("李四"), 0) + ";" +
                     athleteRow(3, Unit, QStringLiteral("0014"), QStringLiteral("乙"), 1, 22) +
                     ";" + athleteRow(4, OtherUnit, QStringLiteral("0016"), QStringLiteral("外")) +
                     ";" + entryRow(90, 2, 1001, QStringLiteral("100米")));
    m_form->ydy_jb_ComboBox->setCurrentIndex(m_form->ydy_jb_ComboBox->findText(level));
    m_form->ydy_xb_ComboBox->setCurrentIndex(m_form->ydy_xb_ComboBox->findText(sex));
    // An empty level or sex is cleared outright, so the search has no filter on it.
    if (level.isEmpty())
        m_form->ydy_jb_ComboBox->clearChoice();
    if (sex.isEmpty())
        m_form->ydy_xb_ComboBox->clearChoice();
    m_form->czlx_Buttons->button(kind)->click();
    // The event box shows only for the event search, which reads that box instead of the text.
    QCOMPARE(m_form->xm_ComboBox->isVisibleTo(m_form), kind == 2);
    if (kind == 2)
        m_form->xm_ComboBox->setCurrentIndex(m_form->xm_ComboBox->findText(text));
    else
        m_form->cz_TextEdit->setText(text);
    m_form->ydy_cz_Button->click();
    // When nothing is found, a message is shown and the list stays idle.
    if (found == 0) {
        QCOMPARE(m_dialogs->texts().value(0), QStringLiteral("没找到！"));
        QCOMPARE(m_form->listState(), Tathreg_FM::ListState::Idle);
        return;
    }
    QCOMPARE(m_form->listState(), Tathreg_FM::ListState::SearchResult);
    QCOMPARE(m_form->ClientDataSet1->recordCount(), found);
    QCOMPARE(m_form->rs_Label->text(), QStringLiteral("总共%1人").arg(found));
    // A search result is grouped by three columns, allows no adding, shows the registrations
    // read-only and carries the unit name field.
    QCOMPARE(m_form->ydy_qk_View->groupingColumns().size(), 3);
    QVERIFY(!m_form->ydy_tj_Button->isVisibleTo(m_form));
    QVERIFY(m_form->ydy_xm_View->isReadOnly());
    QVERIFY(m_form->ClientDataSet1->hasField(QStringLiteral("FC_CSDW_NAME")));
}

void AthregForm::saveOffers_data()
{
    // Each way out must offer both saves. Confirm and sex change are each tried with yes and no;
    // close and search are each tried with one answer.
    QTest::addColumn<int>("trigger"); // 0 "确定", 1 sex change, 2 close, 3 "查找"
    QTest::addColumn<int>("answer");
    QTest::newRow("confirm, yes") << 0 << int(QMessageBox::Yes);
    QTest::newRow("confirm, no") << 0 << int(QMessageBox::No);
    QTest::newRow("sex change, yes") << 1 << int(QMessageBox::Yes);
    QTest::newRow("sex change, no") << 1 << int(QMessageBox::No);
    QTest::newRow("close, yes") << 2 << int(QMessageBox::Yes);
    QTest::newRow("search, no") << 3 << int(QMessageBox::No);
}

// Athlete 1 is renamed and given an unsaved 100米 registration, so both tables hold edits. The same
// answer is queued twice, one for each question, and the questions come in order: athletes first,
// then registrations. Whatever the answer, neither flag is left up.
void AthregForm::saveOffers()
{
    QFETCH(int, trigger);
    QFETCH(int, answer);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    confirm();
    kvl::GridColumn *name = m_form->ydy_qk_View->column(QStringLiteral("ydy_xm_Column"));
    QVERIFY(m_form->ydy_qk_View->gridModel()->writeValue(0, name, QStringLiteral("张三丰")));
    m_form->yxm_tj_Button->click();
    QVERIFY(chooseEvent(0, QStringLiteral("100米")));
    // Texts from the set-up are dropped, so only the questions are checked.
    m_dialogs->clear();
    const auto a = QMessageBox::StandardButton(answer);
    m_dialogs->answers = {a, a};
    switch (trigger) {
    case 0:
        m_form->ydy_qd_Button->click();
        break;
    case 1:
        // Index 1 differs from the 男 that confirm chose, so this is a real change of sex.
        m_form->ydy_xb_ComboBox->setCurrentIndex(1);
        break;
    case 2:
        m_form->close();
        break;
    default:
        m_form->ydy_cz_Button->click();
        break;
    }
    const QStringList asked = m_dialogs->texts();
    QCOMPARE(asked.value(0), QStringLiteral("“运动员”表纪录已修改，保存吗？"));
    QCOMPARE(asked.value(1), QStringLiteral("“参赛项目”表纪录已修改，保存吗？"));
    const qint64 saved = a == QMessageBox::Yes ? 1 : 0;
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_XM = '张三丰'")), saved);
    QCOMPARE(count(QStringLiteral("FN_YDY_ID2 = 1 AND FN_CSXM_DM = 1001"),
                   QStringLiteral("kvl_ydybsxmb")),
             saved);
    QVERIFY(!m_form->If_bc_ydy);
    QVERIFY(!m_form->If_bc_xm);
}

// The form is shown again because close() in earlier cases hides it; qWaitForWindowActive fails
// the case if the window never becomes active.
void AthregForm::activatePage()
{
    m_page->show();
    m_form->show(); // an earlier case may have closed it
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
}

// Types as a user does, one key event per character (Chinese included).
static void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // Key code 0 with the character as the event text, so the editor has to take the text.
        // Only presses are sent, with no releases.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Enter in an editor; a cell editor commits from the event loop, after the key.
static void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
    QCoreApplication::processEvents();
}

void AthregForm::confirmationLabelFollowsTheBox_data()
{
    // Only "1" shows the confirmation box and its label; 0 and any other value hide them.
    QTest::addColumn<QString>("lemma");
    QTest::addColumn<bool>("shown");
    QTest::newRow("confirmation on") << "1" << true;
    QTest::newRow("confirmation off") << "0" << false;
    QTest::newRow("other value is off") << "2" << false;
}

void AthregForm::confirmationLabelFollowsTheBox()
{
    QFETCH(QString, lemma);
    QFETCH(bool, shown);
    setSetting(102027, lemma);
    QWidget page;
    auto *form = new Tathreg_FM(&page);
    form->create();
    form->shown();
    // The label is found by object name inside the detail grid, and its text is checked whether it
    // is shown or not.
    auto *label = form->ydyxx_ASGrid->findChild<QLabel *>(QStringLiteral("b_L8"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("资格确认"));
    QCOMPARE(form->qrf_CheckB->isVisibleTo(form), shown);
    QCOMPARE(label->isVisibleTo(form), shown);
    // The next show follows a changed setting both ways.
    setSetting(102027, shown ? QStringLiteral("0") : QStringLiteral("1"));
    form->shown();
    QCOMPARE(form->qrf_CheckB->isVisibleTo(form), !shown);
    QCOMPARE(label->isVisibleTo(form), !shown);
    // The box sits at cell 3, 1 of the detail grid in both states.
    QCOMPARE(form->ydyxx_ASGrid->widgetAt(3, 1), static_cast<QWidget *>(form->qrf_CheckB));
}

void AthregForm::negativeRoleLeavesTheListsAway_data()
{
    // Any role below 0 keeps the lists away, while role 0 edits just as role 1 does.
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("editing");
    QTest::newRow("role -1: lists stay away") << -1 << false;
    QTest::newRow("role -5: lists stay away") << -5 << false;
    QTest::newRow("role 0: editing") << 0 << true;
}

void AthregForm::negativeRoleLeavesTheListsAway()
{
    QFETCH(int, role);
    QFETCH(bool, editing);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")));
    G_ComIF->SetUserRole(role);
    // The guard puts role 1 back on every return, a failed check included.
    const auto restore = qScopeGuard([] { G_ComIF->SetUserRole(1); });
    confirm();
    QCOMPARE(m_form->listState() == Tathreg_FM::ListState::Editing, editing);
    QCOMPARE(m_form->ydy_qk_Grid->isEnabled(), editing);
    QCOMPARE(m_form->ydy_xm_Grid->isEnabled(), editing);
    QCOMPARE(m_form->ydyxx_ASGrid->isEnabled(), editing);
    QCOMPARE(m_form->ydy_tj_Button->isVisibleTo(m_form), editing);
    QCOMPARE(m_form->yxm_bc_Button->isVisibleTo(m_form), editing);
    // The data sources are detached from their datasets whenever the form is not editing.
    QCOMPARE(m_form->DataSource1->dataSet() != nullptr, editing);
    QCOMPARE(m_form->DataSource2->dataSet() != nullptr, editing);
    // The count is shown either way; the registrations load only for editing.
    QCOMPARE(m_form->rs_Label->text(), QStringLiteral("总共1人"));
    QCOMPARE(m_form->ClientDataSet2->recordCount(), editing ? 1 : 0);
    // Nothing can be added with the lists away.
    if (!editing)
        QCOMPARE(count(QStringLiteral("FN_KVL_ID = 8001")), qint64(1));
}

// Each entrant row gives a unit and the two flags stored on that athlete; the settings fill 102018
// and 102027. The event is 200米, with 3 entrants in all, or 400米, with 2 per unit. With a filter
// on, only entrants whose flag is 1 count: "passed: one not passed leaves room" counts 2 of 3,
// under the limit, and "both: each must hold" counts only the first entrant, the one with both
// flags.
void AthregForm::entryCountsFilterPassedAndConfirmed_data()
{
    QTest::addColumn<QString>("settings");     // 102018,102027: passed and confirmed filters
    QTest::addColumn<QStringList>("entrants"); // "unit,passed,confirmed" of each stored entrant
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("message");
    const QString full = QStringLiteral("该项目参赛人数已报满！");
    const QString unitFull =
        QStringLiteral("此项目，每个单位只能报2人，此项目已报满。敲“Esc”键重输。");
    const QString none;
    const QStringList allIn{"12,1,1", "12,1,1", "12,1,1"};
    QTest::newRow("no filter counts everyone")
        << "0,0" << QStringList{"12,0,0", "12,1,0", "12,0,1"} << "200米" << full;
    QTest::newRow("passed: one not passed leaves room")
        << "1,0" << QStringList{"12,1,1", "12,0,1", "12,1,1"} << "200米" << none;
    QTest::newRow("passed: all passed is full") << "1,0" << allIn << "200米" << full;
    QTest::newRow("passed ignores confirmation")
        << "1,0" << QStringList{"12,1,0", "12,1,0", "12,1,0"} << "200米" << full;
    QTest::newRow("confirmed: one unconfirmed leaves room")
        << "0,1" << QStringList{"12,1,1", "12,1,1", "12,1,0"} << "200米" << none;
    QTest::newRow("confirmed ignores passing")
        << "0,1" << QStringList{"12,0,1", "12,0,1", "12,0,1"} << "200米" << full;
    QTest::newRow("both: each must hold")
        << "1,1" << QStringList{"12,1,1", "12,1,0", "12,0,1"} << "200米" << none;
    QTest::newRow("both: all in is full") << "1,1" << allIn << "200米" << full;
    // The unit rows seed entrants of unit 11. With no filter two fill the unit's share; with
    // passed only, "11,1,1" and "11,0,1" count as one and leave room.
    QTest::newRow("unit count, no filter")
        << "0,0" << QStringList{"11,1,1", "11,0,0"} << "400米" << unitFull;
    QTest::newRow("unit count, passed only")
        << "1,0" << QStringList{"11,1,1", "11,0,1"} << "400米" << none;
    QTest::newRow("unit count, confirmed only")
        << "0,1" << QStringList{"11,1,0", "11,1,1"} << "400米" << none;
    QTest::newRow("unit count, confirmed and full")
        << "0,1" << QStringList{"11,0,1", "11,0,1"} << "400米" << unitFull;
}

void AthregForm::entryCountsFilterPassedAndConfirmed()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, entrants);
    QFETCH(QString, event);
    QFETCH(QString, message);
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    const int code = event == QStringLiteral("200米") ? 1002 : 1003;
    qint64 id = 100;
    for (const QString &e : entrants) {
        const QStringList p = e.split(u',');
        // The id is read before the ++id below, so the entrants are athletes 1100, 1101 and 1102,
        // with registrations 101, 102 and 103.
        const qint64 athlete = 1000 + id;
        m_db->exec(athleteRow(athlete, p[0].toLongLong(), QStringLiteral("9%1").arg(athlete),
                              QStringLiteral("他")));
        // The two-argument arg() fills %1 and %2, and the next arg() fills %3 with the athlete id.
        m_db->exec(QStringLiteral("UPDATE kvl_ydyb SET FN_YDY_SFYCSZG = %1, FN_YDY_ZGQR = %2 "
                                  "WHERE FN_ID = %3")
                       .arg(p[1], p[2])
                       .arg(athlete));
        m_db->exec(entryRow(++id, athlete, code, event));
    }
    const QStringList f = settings.split(u',');
    setSetting(102018, f[0]);
    setSetting(102027, f[1]);
    m_form->shown();
    // shown() reads the two settings into F_int4 and F_int5.
    QCOMPARE(m_form->F_int4, f[0].toInt());
    QCOMPARE(m_form->F_int5, f[1].toInt());
    confirm();
    m_form->yxm_tj_Button->click();
    const bool accepted = chooseEvent(0, event);
    QCOMPARE(m_dialogs->texts().value(0), message);
    QCOMPARE(accepted, message.isEmpty());
}

void AthregForm::pendingEditIsOfferedOnEveryWayOut_data()
{
    // editor is the note, birth date or height detail editor, or the name cell. Yes saves, No
    // drops, and Cancel, the Esc answer, keeps the form.
    QTest::addColumn<QString>("editor"); // what holds the typed, unconfirmed value
    QTest::addColumn<int>("way");        // 0 "确定", 1 sex changed, 2 the form closes, 3 "查找"
    QTest::addColumn<int>("answer");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("note, close, yes") << "note" << 2 << yes;
    QTest::newRow("note, close, no") << "note" << 2 << no;
    QTest::newRow("note, sex changed") << "note" << 1 << yes;
    QTest::newRow("note, confirm") << "note" << 0 << yes;
    QTest::newRow("note, search") << "note" << 3 << yes;
    QTest::newRow("birth date, close") << "date" << 2 << yes;
    QTest::newRow("height, close") << "height" << 2 << yes;
    QTest::newRow("name cell, close") << "cell" << 2 << yes;
    QTest::newRow("name cell, sex changed, no") << "cell" << 1 << no;
    // Esc or the close box: the form stays with the edit, as if it had not been left.
    const int esc = QMessageBox::Cancel;
    QTest::newRow("note, close, Esc") << "note" << 2 << esc;
    QTest::newRow("name cell, confirm, Esc") << "cell" << 0 << esc;
    QTest::newRow("height, search, Esc") << "height" << 3 << esc;
}

void AthregForm::pendingEditIsOfferedOnEveryWayOut()
{
    QFETCH(QString, editor);
    QFETCH(int, way);
    QFETCH(int, answer);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    activatePage();
    confirm();
    // Confirmed with no edit yet, so the flag starts down.
    QVERIFY(!m_form->If_bc_ydy);
    QString stored; // the condition the saved row meets
    if (editor == QStringLiteral("cell")) {
        kvl::GridView *view = m_form->ydy_qk_View;
        kvl::GridColumn *name = view->column(QStringLiteral("ydy_xm_Column"));
        // The grid column's model column is looked up, then the real cell editor is opened on it.
        const QModelIndex idx = view->model()->index(0, view->gridModel()->modelColumnOf(name));
        view->setCurrentIndex(idx);
        view->edit(idx);
        auto *line = qobject_cast<QLineEdit *>(view->indexWidget(idx));
        QVERIFY(line);
        line->selectAll();
        typeInto(line, QStringLiteral("张三丰"));
        stored = QStringLiteral("FC_YDY_XM = '张三丰'");
    } else {
        // The cast gives the conditional operator a single pointer type, since the date editor is
        // of another type.
        QLineEdit *line = editor == QStringLiteral("note") ? m_form->bz_DBTE
                          : editor == QStringLiteral("date")
                              ? static_cast<QLineEdit *>(m_form->csrq_DBTE)
                              : m_form->sg_DBMTE;
        line->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
        // The note holds markup characters to show that they are stored as typed.
        const QString typed = editor == QStringLiteral("note")   ? QStringLiteral("左撇子 <b>")
                              : editor == QStringLiteral("date") ? QStringLiteral("2010-05-01")
                                                                 : QStringLiteral("1.71");
        typeInto(line, typed);
        QCOMPARE(line->text(), typed);
        stored = editor == QStringLiteral("note")   ? QStringLiteral("FC_YDY_BZ = '左撇子 <b>'")
                 : editor == QStringLiteral("date") ? QStringLiteral("FD_YDY_CSR = '2010-05-01'")
                                                    : QStringLiteral("FN_YDY_SG = 1.71");
    }
    // Nothing is written while the value is only typed: the ways out must write it first.
    QVERIFY(!m_form->If_bc_ydy);
    m_dialogs->clear();
    m_dialogs->answers = {QMessageBox::StandardButton(answer)};
    switch (way) {
    case 0:
        m_form->ydy_qd_Button->click();
        break;
    case 1:
        m_form->ydy_xb_ComboBox->setCurrentIndex(1);
        break;
    case 2:
        m_form->close();
        break;
    default:
        m_form->ydy_cz_Button->click();
        break;
    }
    QCOMPARE(m_dialogs->texts().value(0), QStringLiteral("“运动员”表纪录已修改，保存吗？"));
    // Esc answers Cancel.
    QCOMPARE(m_dialogs->shown.value(0).escapeButton, QMessageBox::Cancel);
    const qint64 saved = answer == QMessageBox::Yes ? 1 : 0;
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND ") + stored), saved);
    const bool stays = answer == QMessageBox::Cancel;
    // Yes and No both lower the flag; only Cancel keeps it, with the form visible and the row
    // still marked.
    QCOMPARE(m_form->If_bc_ydy, stays);
    if (stays) {
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->ClientDataSet1->recordCount(), 1);
        QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
        // Left again and answered "是": the edit is stored.
        m_dialogs->clear();
        m_dialogs->answers = {QMessageBox::Yes};
        // With the flag up, SaveIfChanged asks the same question and saves on Yes.
        QVERIFY(m_form->SaveIfChanged(1, 1, m_form->If_bc_ydy));
        QCOMPARE(count(QStringLiteral("FN_ID = 1 AND ") + stored), qint64(1));
    }
}

// Another station took the number typed here before the save at close: the form stays open
// with the athlete, his number and his mark; with another number the next close saves.
void AthregForm::failedSaveAtCloseKeepsTheForm()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    // A range end of 199 keeps both 0103 and 0104 in range.
    G_ComIF->SetCSDWBHE(199);
    confirm();
    kvl::GridColumn *number = m_form->ydy_qk_View->column(QStringLiteral("ydy_bh_Column"));
    QVERIFY(m_form->ydy_qk_View->gridModel()->writeValue(0, number, QStringLiteral("0103")));
    // Once the form has accepted 0103, the other unit's athlete takes it on the server.
    m_db->execScript(athleteRow(4, OtherUnit, QStringLiteral("0103"), QStringLiteral("外")));
    m_dialogs->clear();
    m_dialogs->answers = {QMessageBox::Yes, QMessageBox::Yes};
    // close() returns false: the offer is answered Yes, the save fails, and the second text names
    // the number.
    QVERIFY(!m_form->close());
    const QStringList shown = m_dialogs->texts();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.value(0), QStringLiteral("“运动员”表纪录已修改，保存吗？"));
    QVERIFY2(shown.value(1).contains(QStringLiteral("0103")), qPrintable(shown.value(1)));
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->If_bc_ydy);
    QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0103"));
    QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("gridmark")).asInteger(), 1);
    // The server still holds 0101 for athlete 1.
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '0101'")), qint64(1));
    QVERIFY(m_form->ydy_qk_View->gridModel()->writeValue(0, number, QStringLiteral("0104")));
    m_dialogs->clear();
    m_dialogs->answers = {QMessageBox::Yes, QMessageBox::Yes};
    QVERIFY(m_form->close());
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '0104'")), qint64(1));
    // Shown and shown() again, so the later cases find the form open.
    m_form->show();
    m_form->shown();
}

void AthregForm::detailPanelCells()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")));
    confirm();
    m_form->ydyxx_ASGrid->resize(606, 205);
    QCOMPARE(m_form->ydyxx_ASGrid->columnWidth(), 100);
    QCOMPARE(m_form->ydyxx_ASGrid->rowHeight(), 40);
    QCOMPARE(m_form->ydyxx_ASGrid->widgetAt(0, 2), static_cast<QWidget *>(m_form->zch_DBTE));
    QCOMPARE(m_form->ydyxx_ASGrid->widgetAt(4, 5), static_cast<QWidget *>(m_form->bz_DBTE));
    // The registration number editor shows the athlete's value, which the seeded row leaves empty.
    QCOMPARE(m_form->zch_DBTE->text(), QString());
    QCOMPARE(m_form->csrq_DBTE->fieldName(), QStringLiteral("FD_YDY_CSR"));
    // A picture of the docked form, when asked for.
    const QString shot = qEnvironmentVariable("KVL_ATHREG_SHOT");
    if (!shot.isEmpty()) {
        m_page->resize(1100, 700);
        m_form->show();
        m_form->ResizeForm();
        QCoreApplication::processEvents();
        // The picture is taken only when the variable names a file; the case passes without it.
        QVERIFY(m_page->grab().save(shot));
    }
}

void AthregForm::failedQueriesRefuse_data()
{
    // The table is renamed away after the lists load, so its read fails at the action.
    QTest::addColumn<QString>("table"); // made unreadable after the lists are loaded
    QTest::addColumn<int>("action");    // 0 choose a limited event, 1 type a number, 2 delete
    QTest::addColumn<QString>("message");
    QTest::newRow("entrant count") << "kvl_ydybsxmb" << 0 << "报名人数查询失败，请重试。";
    QTest::newRow("number lookup") << "kvl_ydyb" << 1 << "比赛号查询失败，请重试。";
    QTest::newRow("delete of the registrations")
        << "kvl_ydybsxmb" << 2 << "删除失败，运动员记录未删除。";
}

void AthregForm::failedQueriesRefuse()
{
    QFETCH(QString, table);
    QFETCH(int, action);
    QFETCH(QString, message);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    confirm();
    // A registration row is added first in every row, so action 0 has a row to choose into.
    m_form->yxm_tj_Button->click();
    m_db->exec(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(table));
    bool accepted = true;
    if (action == 0) {
        accepted = chooseEvent(0, QStringLiteral("200米"));
    } else if (action == 1) {
        kvl::GridColumn *c = m_form->ydy_qk_View->column(QStringLiteral("ydy_bh_Column"));
        accepted = m_form->ydy_qk_View->gridModel()->writeValue(0, c, QStringLiteral("0102"));
    } else {
        m_dialogs->answers = {QMessageBox::Ok};
        m_form->ydy_sc_Button->click();
        accepted = m_form->ClientDataSet1->recordCount() == 0;
    }
    // Renamed back before any check, so a failing check cannot leave the table missing for later
    // cases.
    m_db->exec(QStringLiteral("RENAME TABLE %1_away TO %1").arg(table));
    QVERIFY(!accepted);
    QVERIFY(!m_dialogs->texts().isEmpty());
    // The last text is the one checked, because the delete case shows its question first.
    QCOMPARE(m_dialogs->texts().last(), message);
    // In every row, athlete 1 and his number stay on the server.
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '0101'")), qint64(1));
}

void AthregForm::lostConnectionAddsNothing_data()
{
    // true adds a registration, false adds an athlete.
    QTest::addColumn<bool>("entry"); // add a registration, else an athlete
    QTest::addColumn<QString>("message");
    QTest::newRow("athlete") << false << "无法取得新的记录编号，运动员未添加。";
    QTest::newRow("registration") << true << "无法取得新的记录编号，项目未添加。";
}

// With the server out of reach (the connection dropped and a new one refused) the id service
// gives 0: nothing is added, neither in the lists nor in the database, and the user is told.
void AthregForm::lostConnectionAddsNothing()
{
    QFETCH(bool, entry);
    QFETCH(QString, message);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    setSetting(102026, QStringLiteral("0"));
    // Through a relay that then stops: the connection drops and a new one is refused.
    kvltest::TcpRelay relay(m_settings.port);
    QVERIFY(relay.port() > 0);
    // Whatever happens below, later cases get a working connection again.
    const auto reconnect = qScopeGuard([this] { kvltest::PluginServices::reconnect(m_settings); });
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    m_form->shown();
    confirm();
    // Listed through the relay before it stops.
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 1);
    relay.stop();
    m_dialogs->clear();
    if (entry)
        m_form->yxm_tj_Button->click();
    else
        m_form->ydy_tj_Button->click();
    QCOMPARE(m_dialogs->texts().value(0), message);
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 1);
    QCOMPARE(m_form->ClientDataSet2->recordCount(), 0);
    QCOMPARE(count(QStringLiteral("FN_YDY_DWID = 11")), qint64(1));
    // WHERE 1 counts every registration, and there are none.
    QCOMPARE(count(QStringLiteral("1"), QStringLiteral("kvl_ydybsxmb")), qint64(0));
}

void AthregForm::failedReadsWarn_data()
{
    // listed tells whether the athlete list stays shown after the failed read; only a registration
    // failure leaves it.
    QTest::addColumn<QString>("gone"); // "server", or the table made unreadable
    QTest::addColumn<int>("action");   // 0 "确定", 1 "查找"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("listed"); // the athlete list is shown all the same
    const QString events = QStringLiteral("比赛项目查询失败，请重试。");
    const QString athletes = QStringLiteral("运动员查询失败，请重试。");
    QTest::newRow("server gone, 确定") << "server" << 0 << events << false;
    QTest::newRow("server gone, 查找") << "server" << 1 << events << false;
    QTest::newRow("athletes unreadable, 确定") << "kvl_ydyb" << 0 << athletes << false;
    QTest::newRow("athletes unreadable, 查找") << "kvl_ydyb" << 1 << athletes << false;
    QTest::newRow("registrations unreadable")
        << "kvl_ydybsxmb" << 0 << "参赛项目查询失败，请重试。" << true;
}

// A list that cannot be read is told as such, once, and never shown as an empty one.
void AthregForm::failedReadsWarn()
{
    QFETCH(QString, gone);
    QFETCH(int, action);
    QFETCH(QString, message);
    QFETCH(bool, listed);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")));
    kvltest::TcpRelay relay(m_settings.port);
    QVERIFY(relay.port() > 0);
    // Captures by reference for gone. On any return it restores the direct connection, and the
    // table when one was renamed.
    const auto restore = qScopeGuard([&] {
        kvltest::PluginServices::reconnect(m_settings);
        if (gone != QStringLiteral("server"))
            m_db->exec(QStringLiteral("RENAME TABLE %1_away TO %1").arg(gone));
    });
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    m_form->shown();
    m_form->ydy_jb_ComboBox->setCurrentIndex(m_form->ydy_jb_ComboBox->findText("甲组"));
    m_form->ydy_xb_ComboBox->setCurrentIndex(m_form->ydy_xb_ComboBox->findText("男"));
    // Listed first, so the count shows: a failure must not leave it beside no list.
    m_form->ydy_qd_Button->click();
    QVERIFY(m_form->rs_Label->isVisibleTo(m_form));
    if (gone == QStringLiteral("server"))
        relay.stop();
    else
        m_db->exec(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(gone));
    m_dialogs->clear();
    (action == 0 ? m_form->ydy_qd_Button : m_form->ydy_cz_Button)->click();
    // Exactly one text: the failure is told once.
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(m_form->listState() != Tathreg_FM::ListState::Idle, listed);
    QCOMPARE(m_form->ydy_qk_Grid->isEnabled(), listed);
    QCOMPARE(m_form->rs_Label->isVisibleTo(m_form), listed);
    if (listed) // the registrations are read again on the next visit
        QCOMPARE(m_form->ClientDataSet2->fieldCount(), 0);
}

void AthregForm::countFollowsAddAndDelete()
{
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    confirm();
    QCOMPARE(m_form->rs_Label->text(), QStringLiteral("总共1人"));
    m_form->ydy_tj_Button->click();
    QCOMPARE(m_form->rs_Label->text(), QStringLiteral("总共2人"));
    QVERIFY(m_form->rs_Label->isVisibleTo(m_form));
    // Each delete is answered Ok. After the first, one athlete is left; after the second none is
    // left, and an empty expected text stands for a hidden label.
    for (const char *left : {"总共1人", ""}) {
        m_dialogs->answers = {QMessageBox::Ok};
        m_form->ydy_sc_Button->click();
        // *left != 0 is true for a non-empty text.
        QCOMPARE(m_form->rs_Label->isVisibleTo(m_form), *left != 0);
        if (*left)
            QCOMPARE(m_form->rs_Label->text(), QString::fromUtf8(left));
    }
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 0);
    // An athlete never named leaves the list at the save: the count follows.
    m_form->ydy_tj_Button->click();
    QCOMPARE(m_form->rs_Label->text(), QStringLiteral("总共1人"));
    // The nameless added athlete is dropped at the save, which leaves the list empty.
    m_form->ydy_bc_Button->click();
    QCOMPARE(m_form->ClientDataSet1->recordCount(), 0);
    QVERIFY(!m_form->rs_Label->isVisibleTo(m_form));
}

// Typed into the real cell editor: the row shows at once the number the database holds, and
// the registrations carry the same one. The width was read when the form opened: the number
// costs its one lookup only.
void AthregForm::typedNumberShowsAsStored()
{
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")));
    activatePage();
    confirm();
    kvl::GridView *view = m_form->ydy_qk_View;
    const QModelIndex idx = view->model()->index(
        0, view->gridModel()->modelColumnOf(view->column(QStringLiteral("ydy_bh_Column"))));
    view->setCurrentIndex(idx);
    view->edit(idx);
    auto *line = qobject_cast<QLineEdit *>(view->indexWidget(idx));
    QVERIFY(line);
    line->selectAll();
    // Typed short: with width 4, 102 becomes 0102.
    QTest::keyClicks(line, QStringLiteral("102"));
    // Selects on the form's session are counted around the commit, which must cost exactly one.
    const qint64 before = kvltest::sessionSelects(*G_UniDataIF);
    pressEnter(line);
    QCOMPARE(kvltest::sessionSelects(*G_UniDataIF) - before, qint64(1));
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(m_form->ClientDataSet1->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0102"));
    QCOMPARE(view->model()->data(idx).toString(), QStringLiteral("0102"));
    m_form->ydy_bc_Button->click();
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND FC_YDY_ID = '0102'")), qint64(1));
    QCOMPARE(m_form->ClientDataSet2->field(QStringLiteral("FC_YDY_ID")).asString(),
             QStringLiteral("0102"));
    QCOMPARE(
        count(QStringLiteral("FN_ID = 90 AND FC_YDY_ID = '0102'"), QStringLiteral("kvl_ydybsxmb")),
        qint64(1));
    // The own number typed short is the same number: accepted without a check.
    view->edit(idx);
    line = qobject_cast<QLineEdit *>(view->indexWidget(idx));
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("102"));
    pressEnter(line);
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(view->model()->data(idx).toString(), QStringLiteral("0102"));
}

// From the registration number editor, eight Tabs must visit the eight detail editors in this
// order. If the birth date editor is skipped, or keeps the focus, the recorded list no longer
// matches.
void AthregForm::tabGoesThroughTheBirthDate()
{
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    activatePage();
    confirm();
    m_form->zch_DBTE->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_form->zch_DBTE));
    const QList<QWidget *> expected{m_form->wwxm_DBTE, m_form->zjh_DBTE, m_form->csrq_DBTE,
                                    m_form->tz_DBMTE,  m_form->sg_DBMTE, m_form->gul_DBMTE,
                                    m_form->xydw_DBTE, m_form->bz_DBTE};
    QList<QWidget *> visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QCOMPARE(visited, expected);
}

void AthregForm::numberEditorsRefuseWhatTheFieldCannotHold_data()
{
    // An empty message means accepted. A refusal shows the typed text in quotes followed by the
    // editor's rule, with its unit and an example.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("stored");  // the condition the saved row meets
    const QString height =
        QStringLiteral("不是正确的身高，请以米为单位输入（0 到 2.99，可带两位小数），例如 1.78。");
    const QString weight = QStringLiteral(
        "不是正确的体重，请以公斤为单位输入两到三位数（可带两位小数），例如 65 或 65.5。");
    const QString age = QStringLiteral("不是正确的骨龄，请输入一到三位整数，例如 15。");
    // 178 is refused as a height because the rule asks for metres.
    QTest::newRow("height in centimetres") << "sg_DBMTE"
                                           << "178" << QStringLiteral("“178”") + height << "";
    QTest::newRow("height with three decimals")
        << "sg_DBMTE"
        << "1.785" << QStringLiteral("“1.785”") + height << "";
    QTest::newRow("weight of one digit") << "tz_DBMTE"
                                         << "6" << QStringLiteral("“6”") + weight << "";
    QTest::newRow("weight with a letter") << "tz_DBMTE"
                                          << "6a" << QStringLiteral("“6a”") + weight << "";
    QTest::newRow("bone age of four digits") << "gul_DBMTE"
                                             << "1234" << QStringLiteral("“1234”") + age << "";
    // Accepted rows give the column condition the saved row must meet.
    QTest::newRow("height in metres") << "sg_DBMTE"
                                      << "1.78"
                                      << ""
                                      << "FN_YDY_SG = 1.78";
    QTest::newRow("weight with decimals") << "tz_DBMTE"
                                          << "65.5"
                                          << ""
                                          << "FN_YDY_TZ = 65.5";
    QTest::newRow("bone age") << "gul_DBMTE"
                              << "15"
                              << ""
                              << "FN_YDY_GL = 15";
}

// Typed key by key: nothing typed is dropped on the way, a value the field cannot hold is
// refused with its unit and an example and stays for correction, a good one is taken.
void AthregForm::numberEditorsRefuseWhatTheFieldCannotHold()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    activatePage();
    confirm();
    auto *line = m_form->findChild<kvl::DbTextEdit *>(editor);
    QVERIFY(line);
    line->setFocus();
    typeInto(line, typed);
    // Every typed key reached the editor.
    QCOMPARE(line->text(), typed);
    pressEnter(line);
    if (message.isEmpty()) {
        QVERIFY(m_dialogs->texts().isEmpty());
        QVERIFY(m_form->If_bc_ydy);
        m_form->ydy_bc_Button->click();
        QCOMPARE(count(QStringLiteral("FN_ID = 1 AND ") + stored), qint64(1));
        return;
    }
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(line->text(), typed);
    QVERIFY(line->hasFocus());
    // The refused value never reaches the field, which stays null as seeded.
    QVERIFY(m_form->ClientDataSet1->field(line->fieldName()).isNull());
    QVERIFY(!m_form->If_bc_ydy);
    // Mended, it is taken on leaving the editor.
    line->selectAll();
    // The mended value replaces the selected text: 1.78 for the height, 65 for the weight and the
    // bone age, where both are valid.
    QTest::keyClicks(line, editor == QStringLiteral("sg_DBMTE") ? QStringLiteral("1.78")
                                                                : QStringLiteral("65"));
    QTest::keyClick(line, Qt::Key_Tab);
    // Leaving by Tab takes the mended value without another message.
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(!m_form->ClientDataSet1->field(line->fieldName()).isNull());
    QVERIFY(m_form->If_bc_ydy);
}

void AthregForm::refusedOnTabKeepsTheKeyboard_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mended");
    // tabOn true leaves the editor by Tab before the save; false leaves the mended text in the
    // editor when 保存 is pressed.
    QTest::addColumn<bool>("tabOn");     // the mended text is left by Tab, else "保存" takes it
    QTest::addColumn<QString>("stored"); // the condition the saved row meets
    QTest::newRow("height, Tab") << "sg_DBMTE"
                                 << "178"
                                 << "1.78" << true << "FN_YDY_SG = 1.78";
    QTest::newRow("height, 保存") << "sg_DBMTE"
                                  << "178"
                                  << "1.78" << false << "FN_YDY_SG = 1.78";
    QTest::newRow("bone age, Tab") << "gul_DBMTE"
                                   << "1000"
                                   << "15" << true << "FN_YDY_GL = 15";
    QTest::newRow("bone age, 保存") << "gul_DBMTE"
                                    << "1000"
                                    << "15" << false << "FN_YDY_GL = 15";
}

// A value refused as the operator tabs on: after the box the keyboard is back in the refused
// editor with its text selected, so the correction typed next replaces it there; left by Tab,
// or still in the editor when "保存" is pressed, it is taken and saved.
void AthregForm::refusedOnTabKeepsTheKeyboard()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, mended);
    QFETCH(bool, tabOn);
    QFETCH(QString, stored);
    m_db->exec(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")));
    activatePage();
    confirm();
    auto *line = m_form->findChild<kvl::DbTextEdit *>(editor);
    QVERIFY(line);
    line->setFocus();
    // QTRY waits for the focus to arrive through the event loop.
    QTRY_VERIFY(line->hasFocus());
    typeInto(line, typed);
    // Tab tries to leave the editor, and the refusal keeps it there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(m_dialogs->texts().constFirst().startsWith(QStringLiteral("“") + typed +
                                                       QStringLiteral("”不是正确的")));
    QTRY_VERIFY(line->hasFocus());
    // The refused text is selected, so the mended text typed next replaces it.
    QCOMPARE(line->selectedText(), typed);
    typeInto(QApplication::focusWidget(), mended);
    QCOMPARE(line->text(), mended);
    if (tabOn) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!line->hasFocus());
        QVERIFY(m_form->If_bc_ydy);
    }
    m_form->ydy_bc_Button->click();
    // Still one refusal: the mended value is taken without another message, whether by Tab or by
    // the save.
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(!m_form->If_bc_ydy);
    QCOMPARE(count(QStringLiteral("FN_ID = 1 AND ") + stored), qint64(1));
}

void AthregForm::textEditorsTakeTheirColumnsLength_data()
{
    // Each row names an editor, its field, a key to repeat and the column's length; five keys more
    // than the length are typed.
    QTest::addColumn<QString>("editor"); // a detail editor, else a column of a grid
    QTest::addColumn<QString>("field");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<int>("length");
    QTest::newRow("remark") << "bz_DBTE"
                            << "FC_YDY_BZ" << QChar(u'注') << 255;
    QTest::newRow("registration number") << "zch_DBTE"
                                         << "FC_YDY_ZCM" << QChar(u'7') << 50;
    QTest::newRow("foreign name") << "wwxm_DBTE"
                                  << "FC_YDY_WWXM" << QChar(u'w') << 100;
    QTest::newRow("identity number") << "zjh_DBTE"
                                     << "FC_YDY_ZJH" << QChar(u'9') << 30;
    QTest::newRow("agreement unit") << "xydw_DBTE"
                                    << "FC_YDY_XYDW" << QChar(u'协') << 100;
    QTest::newRow("name cell") << "ydy_xm_Column"
                               << "FC_YDY_XM" << QChar(u'名') << 100;
    QTest::newRow("registration remark cell") << "ydy_xmbz_Column"
                                              << "FC_BZ" << QChar(u'备') << 255;
    QTest::newRow("entry result cell") << "ydy_bmcj_Column"
                                       << "FC_BMCJ" << QChar(u'1') << 30;
}

// Typed key by key into the real editors: each takes no more than its column holds, and the
// save writes what was taken.
void AthregForm::textEditorsTakeTheirColumnsLength()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QChar, key);
    QFETCH(int, length);
    m_db->execScript(athleteRow(1, Unit, QStringLiteral("0101"), QStringLiteral("张三")) + ";" +
                     entryRow(90, 1, 1001, QStringLiteral("100米")));
    setSetting(102019, QStringLiteral("0")); // no registry lookup for the typed number
    m_form->shown();
    activatePage();
    confirm();
    // For the remark, 260 characters are typed and the first 255 are kept.
    const QString typed(length + 5, key);
    // FC_BZ and FC_BMCJ are registration fields; the others are athlete fields.
    const bool entry = field == QStringLiteral("FC_BZ") || field == QStringLiteral("FC_BMCJ");
    kvl::DataSet *ds = entry ? m_form->ClientDataSet2 : m_form->ClientDataSet1;
    // A detail editor is found by object name; otherwise the name is taken as a grid column.
    if (auto *box = m_form->findChild<kvl::DbTextEdit *>(editor)) {
        box->setFocus();
        typeInto(box, typed);
        QCOMPARE(box->text(), typed.left(length));
        pressEnter(box);
    } else {
        kvl::GridView *view = entry ? m_form->ydy_xm_View : m_form->ydy_qk_View;
        const QModelIndex idx =
            view->model()->index(0, view->gridModel()->modelColumnOf(view->column(editor)));
        view->setCurrentIndex(idx);
        view->edit(idx);
        auto *line = qobject_cast<QLineEdit *>(view->indexWidget(idx));
        QVERIFY(line);
        line->selectAll();
        typeInto(line, typed);
        QCOMPARE(line->text(), typed.left(length));
        pressEnter(line);
    }
    QCOMPARE(ds->field(field).asString(), typed.left(length));
    (entry ? m_form->yxm_bc_Button : m_form->ydy_bc_Button)->click();
    QVERIFY(m_dialogs->texts().isEmpty());
    // The saved value is exactly the text that was kept.
    QCOMPARE(count(QStringLiteral("%1 = '%2'").arg(field, typed.left(length)),
                   entry ? QStringLiteral("kvl_ydybsxmb") : QStringLiteral("kvl_ydyb")),
             qint64(1));
}

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AthregForm)
#include "tst_athreg_form.moc"
