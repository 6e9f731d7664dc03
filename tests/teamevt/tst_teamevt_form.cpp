// The team entries form against a small meet on the real server: set-up under the settings,
// adding under the per-unit limit, duplicates, team numbers, saves (and failed saves), the save
// question, deleting with the members' release, other units' rows, member moves under the team
// size, failed reads and a failed id.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "choicecombobox.h"
#include "datagrid.h"
#include "dataset.h"
#include "dialogs.h"
#include "fixture.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "pluginservices.h"
#include "tcprelay.h"
#include "teamevt_Form.h"
#include "testdb.h"
#include "unistate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using teamtest::OtherUnit;
using teamtest::teamRow;
using teamtest::Unit;

namespace {

// Expected warning, compared word for word, when a join would take a team past its size of 4; the
// memberMoves and joinChecks rows use it.
const QString Full4 = QStringLiteral("此代表队人数为：4人，人数已满。");
// Expected warning when the level, sex, event or name is left without a value, or when the name is
// only blanks, as the addChecks rows show.
const QString Empty = QStringLiteral("各编辑框内容不能为空！");

// Types as a user does, one key event per character (Chinese included).
void typeInto(QWidget *w, const QString &text)
{
    // Each character goes in as its own KeyPress carrying the character as text and key code 0, so
    // the widget's own input handling, including any length cap, decides what is kept; setText
    // would pass that handling by.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers the event at once to w itself, so w need not hold focus for the
        // character to arrive.
        QApplication::sendEvent(w, &press);
    }
}

// Enter in an editor; a cell editor commits from the event loop, after the key.
void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
    // Running the queued events lets the editor's commit reach the dataset before the caller reads
    // the field.
    QCoreApplication::processEvents();
}

} // namespace

// Drives one Tteamevt_FM through the whole run: initTestCase opens it once, init resets the
// database and the form before every case and data row, and each case works through the form's
// buttons, datasets and grid model while checking the server through m_db.
class TeamevtForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds a fresh database with the meet, sets the session values the form reads through
    // G_ComIF and opens the form, which then serves every case.
    void initTestCase();
    void cleanupTestCase();
    // Runs before every case and before every data row of a data-driven case.
    void init();

    void setupFollowsTheSettings_data();
    void setupFollowsTheSettings();
    void perUnitLimit_data();
    void perUnitLimit();
    void addChecks_data();
    void addChecks();
    void addedRowCarriesTheTeamNumber_data();
    void addedRowCarriesTheTeamNumber();
    void saveWritesEditedRows();
    void seedRankTakesWhatItsColumnHolds();
    void saveChecksWhatTheServerHolds_data();
    void saveChecksWhatTheServerHolds();
    void failedSaveLeavesTheServerAsItWas_data();
    void failedSaveLeavesTheServerAsItWas();
    void saveQuestionAtClose_data();
    void saveQuestionAtClose();
    void failedSaveAtCloseKeepsTheForm();
    void deleteReleasesTheMembers_data();
    void deleteReleasesTheMembers();
    void failedDeleteKeepsTheTeam();
    void otherUnitsRowsAreReadOnly();
    void memberMovesUnderTheTeamSize_data();
    void memberMovesUnderTheTeamSize();
    void joinChecksWhatTheServerHolds_data();
    void joinChecksWhatTheServerHolds();
    void freeListFollowsLevels_data();
    void freeListFollowsLevels();
    void unsavedTeamTakesNoMembers();
    void failedListReadWarns();
    void noNewIdAddsNothing();
    void textEditorsTakeTheirColumnsLength_data();
    void textEditorsTakeTheirColumnsLength();

private:
    // Writes a dictionary entry's value by its code; the form reads it only on its next shown(),
    // so each case calls shown() after it.
    void setSetting(int code, const QString &lemma);
    // Sets the pick fields as a user would; a text missing from a combo, the empty one included,
    // leaves that combo without a choice.
    void choose(const QString &level, const QString &sex, const QString &event,
                const QString &name);
    // Makes the team with this id current in the team list and runs the form's focus handler, so
    // the member and free lists follow it; false when no row has that id.
    bool focusTeam(qint64 id);
    // Links athletes to a team directly on the server, matched by athlete and event code, behind
    // the form's back.
    void assign(qint64 team, int code, const QString &number, const QList<qint64> &athletes);
    qint64 count(const QString &sql) { return m_db->count(sql); }
    // Sorted FN_ID values of the current team's member list.
    QStringList memberIds();
    // The texts of the message boxes shown, questions left out.
    QStringList warnings() const;
    // Points the plugin services back at the test database without a relay; the case fails if that
    // does not work.
    void reconnect();

    // Settings of the fresh database; its port is also what the relay in noNewIdAddsNothing
    // forwards to.
    kvltest::DbSettings m_settings;
    // Direct connection used to put data in place and to read back what the form wrote.
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
    // Filled by openForm; resetting it in cleanupTestCase is the only teardown the form gets here.
    std::unique_ptr<QWidget> m_page;
    // Not deleted here: it comes from openForm together with m_page.
    Tteamevt_FM *m_form = nullptr;
    // Records each dialog the form shows and answers questions from its answers queue, one queued
    // answer per question.
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
};

void TeamevtForm::initTestCase()
{
    // freshDatabase yields the settings, including the database name TestDb then connects to.
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_teamevt_form"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    // The fixture is loaded here and again by init before every case, so each case starts from the
    // same meet.
    m_db->execScript(QString::fromUtf8(teamtest::FixtureMeet));
    // Created before the G_ComIF setters below and before reconnect, which is a PluginServices
    // static.
    m_services = std::make_unique<kvltest::PluginServices>();
    // Session values the form reads: the meet, category 1, the current unit Unit, a unit number
    // and role 1; init resets the category and role, which cases change.
    G_ComIF->SetKVLID(teamtest::Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetCSDWBH(3);
    G_ComIF->SetUserRole(1);
    // This text is what setupFollowsTheSettings expects in the name box and in the unit label
    // after every shown().
    G_ComIF->Setstring(u"一中", 6);
    reconnect();
    // The scripted dialogs are in place before the form opens.
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    m_form = kvltest::openForm<Tteamevt_FM>(m_page, {1200, 800});
}

void TeamevtForm::reconnect()
{
    QVERIFY(kvltest::PluginServices::reconnect(m_settings));
}

void TeamevtForm::cleanupTestCase()
{
    // Torn down in reverse of the set-up: the page, and the form with it, before the dialogs,
    // services and database.
    m_page.reset();
    m_dialogs.reset();
    m_services.reset();
    m_db.reset();
}

void TeamevtForm::init()
{
    // A case that failed before dropping its trigger would otherwise make the next case's saves or
    // deletes fail; IF EXISTS keeps this quiet when none is left.
    m_db->execScript(QStringLiteral("DROP TRIGGER IF EXISTS refuse_team; DROP TRIGGER IF EXISTS "
                                    "refuse_link"));
    m_db->execScript(QString::fromUtf8(teamtest::FixtureMeet));
    // Category and role go back to 1 because setupFollowsTheSettings and otherUnitsRowsAreReadOnly
    // change them.
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetUserRole(1);
    // Nothing left over from the previous case is offered for saving.
    m_form->If_data_change = false;
    // shown() reloads the form from the reset data.
    m_form->shown();
    // Answers a case queued and did not use would otherwise answer the next case's questions;
    // clear() then drops the recorded dialogs, so warnings() sees only this case's.
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

void TeamevtForm::setSetting(int code, const QString &lemma)
{
    // The lemma and code go into the statement as they are; every caller passes a plain number.
    m_db->exec(
        QStringLiteral("UPDATE kvl_dict SET lemma = '%1' WHERE code = '%2'").arg(lemma).arg(code));
}

void TeamevtForm::choose(const QString &level, const QString &sex, const QString &event,
                         const QString &name)
{
    // Emulates a user's pick in a lookup combo; a text not found clears the choice, which the
    // Empty rows of addChecks rely on.
    auto pick = [](kvl::LookupComboBox *combo, const QString &text) {
        const int i = combo->findText(text);
        if (i < 0) {
            combo->clearChoice();
            return;
        }
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand to run the form's handler as a real pick would.
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    };
    // The level is picked before the event.
    pick(m_form->ttc_jb_ComboBox, level);
    pick(m_form->ttc_xm_CB, event);
    // The sex combo is only set to the index, with no activated signal; an unknown or empty text
    // clears its choice.
    const int s = m_form->ttc_xb_CB->findText(sex);
    if (s < 0)
        m_form->ttc_xb_CB->clearChoice();
    else
        m_form->ttc_xb_CB->setCurrentIndex(s);
    // The name goes in as given, blanks included, since trimming is the form's own work that
    // addChecks checks.
    m_form->ttc_mc_TE->setText(name);
}

bool TeamevtForm::focusTeam(qint64 id)
{
    // locate moves the team dataset's current record; false when no row holds that id.
    if (!m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), id))
        return false;
    // The focus handler is called directly so the member and free lists are rebuilt for this team,
    // which every check of ClientDataSet4 and ClientDataSet5 after focusTeam relies on.
    m_form->ttxm_ViewFocusedRecordChanged();
    return true;
}

void TeamevtForm::assign(qint64 team, int code, const QString &number,
                         const QList<qint64> &athletes)
{
    // Each athlete's entry for that event code gets the team id and number; a quote in the number
    // is doubled, so T'1 in memberMoves survives as a SQL literal.
    for (qint64 a : athletes)
        m_db->exec(QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = %1, FC_TTBH = '%2' WHERE "
                                  "FN_YDY_ID2 = %3 AND FN_CSXM_DM = %4")
                       .arg(team)
                       .arg(QString(number).replace(QLatin1Char('\''), QStringLiteral("''")))
                       .arg(a)
                       .arg(code));
}

QStringList TeamevtForm::warnings() const
{
    QStringList texts;
    // Only entries of kind message count; questions such as the save question at close are read
    // through m_dialogs->texts() instead.
    for (const kvl::ScriptedDialogs::Shown &s : m_dialogs->shown)
        if (s.kind == QStringLiteral("message"))
            texts << s.text;
    return texts;
}

QStringList TeamevtForm::memberIds()
{
    QStringList ids;
    kvl::DataSet *ds = m_form->ClientDataSet5;
    // A member dataset that was never opened has no fields and yields an empty list rather than a
    // bad field index.
    for (int i = 0; ds->fieldCount() > 0 && i < ds->recordCount(); ++i)
        ids << ds->visibleValue(i, ds->fieldIndex(QStringLiteral("FN_ID"))).toString();
    // Sorting makes the comparison independent of the order the form lists members in.
    ids.sort();
    return ids;
}

void TeamevtForm::setupFollowsTheSettings_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("levelShown");
    QTest::addColumn<int>("levelRows");
    QTest::addColumn<QStringList>("grouping");
    QTest::addColumn<bool>("confirmShown");
    QTest::addColumn<bool>("seedShown");
    // Expected grouping columns in order: level then unit, or unit alone.
    const QStringList both = {QStringLiteral("tt_jb_Column"), QStringLiteral("tt_dw_Column")};
    const QStringList unitOnly = {QStringLiteral("tt_dw_Column")};
    // Levels 1 and confirm 1: level combo and label shown, two level rows loaded, confirm column
    // shown, and no seed column under category 1.
    QTest::newRow("levels used, confirm shown, category 1")
        << "1"
        << "1" << 1 << true << 2 << both << true << false;
    // Levels 0: combo hidden, no level rows, and grouping drops the level column.
    QTest::newRow("no levels: unit grouping only")
        << "0"
        << "0" << 1 << false << 0 << unitOnly << false << false;
    // A negative value still shows the combo and loads levels; confirm 2 hides the confirm column,
    // so only confirm 1 shows it in these rows.
    QTest::newRow("negative: combo shown, levels loaded")
        << "-1"
        << "2" << 1 << true << 2 << both << false << false;
    // Follows a row that hid the combo on the same form object, so shown() must bring it back;
    // category 2 is the only row with the seed column, and here no level rows load.
    QTest::newRow("levels back after none") << "2"
                                            << "1" << 2 << true << 0 << both << true << true;
}

void TeamevtForm::setupFollowsTheSettings()
{
    QFETCH(QString, levels);
    QFETCH(QString, confirm);
    QFETCH(int, category);
    QFETCH(bool, levelShown);
    QFETCH(int, levelRows);
    QFETCH(QStringList, grouping);
    QFETCH(bool, confirmShown);
    QFETCH(bool, seedShown);
    setSetting(102013, levels);
    setSetting(102027, confirm);
    G_ComIF->SetBSXMLB(category);
    // shown() rereads both settings and the category set just above.
    m_form->shown();
    QCOMPARE(m_form->ttc_jb_ComboBox->isVisible(), levelShown);
    QCOMPARE(m_form->cxLabel15->isVisible(), levelShown);
    // When the level dataset has no fields it counts as zero rows instead of asking a closed
    // dataset.
    QCOMPARE(m_form->ClientDataSet2->fieldCount() > 0 ? m_form->ClientDataSet2->recordCount() : 0,
             levelRows);
    QStringList groups;
    for (kvl::GridColumn *c : m_form->ttxm_View->groupingColumns())
        groups << c->name();
    QCOMPARE(groups, grouping);
    QCOMPARE(m_form->ttxm_View->column(QStringLiteral("tt_qrf_Column"))->isVisible(), confirmShown);
    QCOMPARE(m_form->ttxm_View->column(QStringLiteral("tt_zzpm_Column"))->isVisible(), seedShown);
    QCOMPARE(m_form->ttc_mc_TE->text(), QStringLiteral("一中"));
    QCOMPARE(m_form->cxLabel_dw->text(), QStringLiteral("一中"));
    // Set-up alone marks nothing as changed, so no save question would follow.
    QVERIFY(!m_form->If_data_change);
}

void TeamevtForm::perUnitLimit_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<qint64>("eventId");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("byDictionary");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("others");
    QTest::addColumn<QString>("refusal");
    // Event 5101 has no limit of its own: with the dictionary value 1 and 3 teams already, a
    // fourth is still taken.
    QTest::newRow("event without limit takes any number")
        << "4×100米接力" << qint64(5101) << 3001 << "1" << 3 << 0 << "";
    // Two own teams with limit 2: the third is refused, and the text names the limit 2.
    QTest::newRow("dictionary limit 2: the third is refused")
        << "团体赛" << qint64(5102) << 3002 << "2" << 2 << 0
        << "此项目，每个单位只能报2个代表队，此项目已报满。";
    QTest::newRow("dictionary limit 2: one more is taken")
        << "团体赛" << qint64(5102) << 3002 << "2" << 1 << 0 << "";
    // Dictionary value 0 means no limit: four own teams and one more.
    QTest::newRow("dictionary 0: no limit")
        << "团体赛" << qint64(5102) << 3002 << "0" << 4 << 0 << "";
    // Three teams of another unit and none of its own, limit 2: the new team is taken, since only
    // the unit's own teams count.
    QTest::newRow("other units' teams do not count")
        << "团体赛" << qint64(5102) << 3002 << "2" << 0 << 3 << "";
    // Event 5103 carries limit 1, which wins over the dictionary's 2: one own team already fills
    // it.
    QTest::newRow("event limit 1 over the dictionary's 2")
        << "4×400米接力" << qint64(5103) << 3003 << "2" << 1 << 0
        << "此项目，每个单位只能报1个代表队，此项目已报满。";
}

void TeamevtForm::perUnitLimit()
{
    QFETCH(QString, event);
    QFETCH(qint64, eventId);
    QFETCH(int, code);
    QFETCH(QString, byDictionary);
    QFETCH(int, own);
    QFETCH(int, others);
    QFETCH(QString, refusal);
    setSetting(102021, byDictionary);
    // Own teams get ids from 500 and other units' teams from 600, each with its own number.
    for (int i = 0; i < own; ++i)
        m_db->exec(teamRow(500 + i, Unit, 21, 1, eventId, code, QStringLiteral("队%1").arg(i),
                           QStringLiteral("N%1").arg(i)));
    for (int i = 0; i < others; ++i)
        m_db->exec(teamRow(600 + i, OtherUnit, 21, 1, eventId, code, QStringLiteral("队%1").arg(i),
                           QStringLiteral("M%1").arg(i)));
    // A team of the other sex never counts.
    m_db->exec(
        teamRow(700, Unit, 21, 0, eventId, code, QStringLiteral("女队"), QStringLiteral("W")));
    m_form->shown();
    // The count before includes every listed team, other units' and the women's team too, so an
    // accepted add shows as exactly one more row.
    const int before = m_form->TTXM_DS->recordCount();
    choose(QStringLiteral("甲组"), QStringLiteral("男"), event, QStringLiteral("新队"));
    m_form->ttxm_tj_Button->click();
    // Accepted: no warning, one more row and the form marked changed; refused: exactly the
    // refusal, the list unchanged and nothing marked.
    if (refusal.isEmpty()) {
        QCOMPARE(warnings(), QStringList());
        QCOMPARE(m_form->TTXM_DS->recordCount(), before + 1);
        QVERIFY(m_form->If_data_change);
    } else {
        QCOMPARE(warnings(), QStringList{refusal});
        QCOMPARE(m_form->TTXM_DS->recordCount(), before);
        QVERIFY(!m_form->If_data_change);
    }
}

void TeamevtForm::addChecks_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Expected text when name, unit, level, sex and event all match the existing team.
    const QString taken = QStringLiteral("甲组_一中_男子4×100米接力：“一中甲队”代表队已存在！");
    QTest::newRow("no level") << ""
                              << "男"
                              << "4×100米接力"
                              << "队" << Empty;
    QTest::newRow("no sex") << "甲组"
                            << ""
                            << "4×100米接力"
                            << "队" << Empty;
    QTest::newRow("no event") << "甲组"
                              << "男"
                              << ""
                              << "队" << Empty;
    QTest::newRow("no name") << "甲组"
                             << "男"
                             << "4×100米接力"
                             << "" << Empty;
    // Blanks around the name are trimmed before comparing, so this name still collides with the
    // existing team.
    QTest::newRow("same name, unit, level, sex and event") << "甲组"
                                                           << "男"
                                                           << "4×100米接力"
                                                           << " 一中甲队 " << taken;
    // Changing just one of sex, event or level makes the same name acceptable in these three rows.
    QTest::newRow("same name, other sex") << "甲组"
                                          << "女"
                                          << "4×100米接力"
                                          << "一中甲队"
                                          << "";
    QTest::newRow("same name, other event") << "甲组"
                                            << "男"
                                            << "团体赛"
                                            << "一中甲队"
                                            << "";
    QTest::newRow("same name, other level") << "乙组"
                                            << "男"
                                            << "4×100米接力"
                                            << "一中甲队"
                                            << "";
    // A name of blanks names no team.
    QTest::newRow("name of blanks") << "甲组"
                                    << "男"
                                    << "4×100米接力"
                                    << "   " << Empty;
}

void TeamevtForm::addChecks()
{
    QFETCH(QString, level);
    QFETCH(QString, sex);
    QFETCH(QString, event);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // The team every row is checked against: 一中甲队 at level 21, men, event 5101.
    m_db->exec(
        teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("一中甲队"), QStringLiteral("N")));
    m_form->shown();
    choose(level, sex, event, name);
    m_form->ttxm_tj_Button->click();
    // Accepted: two rows, the name stored trimmed; after the save its count is 2 when it repeats
    // the existing name under another sex, event or level, else 1.
    if (message.isEmpty()) {
        QCOMPARE(warnings(), QStringList());
        QCOMPARE(m_form->TTXM_DS->recordCount(), 2);
        QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("FC_DBD_MC")).asString(), name.trimmed());
        m_form->ttxm_bc_Button->click();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '%1'")
                           .arg(name.trimmed())),
                 qint64(name.trimmed() == QStringLiteral("一中甲队") ? 2 : 1));
    } else {
        // Refused: exactly one warning and the one existing row; for the duplicate the dataset is
        // left on team 500.
        QCOMPARE(warnings(), QStringList{message});
        QCOMPARE(m_form->TTXM_DS->recordCount(), 1);
        // The existing team is shown as the one meant.
        if (message != Empty)
            QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64(), qint64(500));
    }
}

void TeamevtForm::addedRowCarriesTheTeamNumber_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("levelId");
    QTest::addColumn<QString>("levelName");
    // With levels used the row carries level 21 and its name; with 0 or -1 it stores level 0 and
    // an empty name although 甲组 was picked.
    QTest::newRow("levels used, men") << "1"
                                      << "男"
                                      << "003011007" << qint64(21) << "甲组";
    QTest::newRow("levels used, women") << "1"
                                        << "女"
                                        << "003010007" << qint64(21) << "甲组";
    QTest::newRow("no levels") << "0"
                               << "男"
                               << "003001007" << qint64(0) << "";
    QTest::newRow("negative: combo unused") << "-1"
                                            << "女"
                                            << "003000007" << qint64(0) << "";
}

void TeamevtForm::addedRowCarriesTheTeamNumber()
{
    QFETCH(QString, levels);
    QFETCH(QString, sex);
    QFETCH(QString, prefix);
    QFETCH(qint64, levelId);
    QFETCH(QString, levelName);
    setSetting(102013, levels);
    m_form->shown();
    choose(QStringLiteral("甲组"), sex, QStringLiteral("4×100米接力"), QStringLiteral("接力队"));
    m_form->ttxm_tj_Button->click();
    QCOMPARE(warnings(), QStringList());
    kvl::DataSet *ds = m_form->TTXM_DS;
    QCOMPARE(ds->recordCount(), 1);
    const QString number = ds->field(QStringLiteral("FC_TTBH")).asString();
    // The generated team number is 14 characters and begins with the row's prefix, which changes
    // with the sex and the level setting.
    QCOMPARE(number.size(), 14);
    QVERIFY2(number.startsWith(prefix), qPrintable(number));
    const qint64 id = ds->field(QStringLiteral("FN_ID")).asInt64();
    QVERIFY(id > 0);
    QCOMPARE(ds->field(QStringLiteral("FN_JB_ID")).asInt64(), levelId);
    QCOMPARE(ds->field(QStringLiteral("FC_CSJB_NAME")).asString(), levelName);
    QCOMPARE(ds->field(QStringLiteral("FC_CXB")).asString(), sex);
    QCOMPARE(ds->field(QStringLiteral("FN_XB")).asInteger(), sex == QStringLiteral("男") ? 1 : 0);
    QCOMPARE(ds->field(QStringLiteral("FC_CSDW_NAME")).asString(), QStringLiteral("一中"));
    // gridmark 1 marks the row as one the save still has to write.
    QCOMPARE(ds->field(QStringLiteral("gridmark")).asInteger(), 1);
    // Nothing reaches the server before the save.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb")), qint64(0));
    m_form->ttxm_bc_Button->click();
    // One concat query checks that the saved row keeps the number, the level id, the unit, the
    // event id and the event code.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT concat(FC_TTBH, '/', FN_JB_ID, '/', FN_DW_ID, "
                                         "'/', FN_XM_ID, '/', FN_XM_DM) FROM kvl_ttxmb WHERE "
                                         "FN_ID = %1")
                              .arg(id)),
             std::optional<QString>(number + QStringLiteral("/%1/11/5101/3001").arg(levelId)));
}

void TeamevtForm::saveWritesEditedRows()
{
    m_db->exec(
        teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("一中甲队"), QStringLiteral("N500")));
    m_form->shown();
    kvl::GridView *v = m_form->ttxm_View;
    kvl::GridModel *model = v->gridModel();
    QVERIFY(focusTeam(500));
    // recNo is 1-based and model rows 0-based, hence the minus one.
    const int row = m_form->TTXM_DS->recNo() - 1;
    // Written with blanks around it; the expectation below has it trimmed in FC_ZGS_CJ and as
    // 90.000 in FD_ZGS_CJ, that is 1×60+30.
    QVERIFY(model->writeValue(row, v->column(QStringLiteral("tt_zgscj_Column")),
                              QStringLiteral(" 1:30 ")));
    // The first edit alone marks both the form and the row.
    QVERIFY(m_form->If_data_change);
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
    QVERIFY(model->writeValue(row, v->column(QStringLiteral("tt_bmcj_Column")),
                              QStringLiteral("44.5")));
    // The confirm column takes 1, which ends up in FN_SFQR.
    QVERIFY(model->writeValue(row, v->column(QStringLiteral("tt_qrf_Column")), 1));
    // A quote and a single backslash must reach the server unchanged.
    QVERIFY(model->writeValue(row, v->column(QStringLiteral("tt_bz_Column")),
                              QStringLiteral("it's \\ ok")));
    m_form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    // A save without a warning clears the form's mark and the row's gridmark.
    QVERIFY(!m_form->If_data_change);
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 0);
    // FC_TTBH stays N500: editing the row does not renumber the team.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT concat(FC_ZGS_CJ, '|', FD_ZGS_CJ, '|', FC_BMCJ, "
                                         "'|', FN_SFQR, '|', FC_BZ, '|', FC_TTBH) FROM kvl_ttxmb "
                                         "WHERE FN_ID = 500")),
             std::optional<QString>(QStringLiteral("1:30|90.000|44.5|1|it's \\ ok|N500")));
    // Saving again with nothing changed writes nothing.
    m_db->exec(QStringLiteral("UPDATE kvl_ttxmb SET FC_BMCJ = 'elsewhere' WHERE FN_ID = 500"));
    // With no row marked, this save leaves the value changed on the server untouched.
    m_form->ttxm_bc_Button->click();
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT FC_BMCJ FROM kvl_ttxmb WHERE FN_ID = 500")),
             std::optional<QString>(QStringLiteral("elsewhere")));
}

// The seed rank is an INT column: a larger number is refused at once, naming the field, and
// neither reaches the row nor marks it; the largest it holds is saved.
void TeamevtForm::seedRankTakesWhatItsColumnHolds()
{
    m_db->exec(
        teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("一中甲队"), QStringLiteral("N500")));
    m_form->shown();
    kvl::GridView *v = m_form->ttxm_View;
    kvl::GridColumn *seed = v->column(QStringLiteral("tt_zzpm_Column"));
    QVERIFY(focusTeam(500));
    const int row = m_form->TTXM_DS->recNo() - 1;
    const QVariant before = m_form->TTXM_DS->field(QStringLiteral("FN_SFZZ")).value();
    // 3000000000 is past the INT maximum 2147483647, so writeValue returns false.
    QVERIFY(!v->gridModel()->writeValue(row, seed, QStringLiteral("3000000000")));
    QCOMPARE(warnings(),
             QStringList{QStringLiteral("“3000000000”超出了“种子排名”能存的范围（-2147483648 到 "
                                        "2147483647）。")});
    QVERIFY(!m_form->If_data_change);
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 0);
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("FN_SFZZ")).value(), before);
    // Cleared so the later check sees only what the save shows.
    m_dialogs->clear();
    // 2147483647, the largest INT, is taken and saved unchanged.
    QVERIFY(v->gridModel()->writeValue(row, seed, QStringLiteral("2147483647")));
    m_form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT FN_SFZZ FROM kvl_ttxmb WHERE FN_ID = 500")),
             std::optional<QString>(QStringLiteral("2147483647")));
}

// Another station of the unit saves teams after this list was read: the save of a team added
// here checks the per-unit limit and the name against what the server then holds.
void TeamevtForm::saveChecksWhatTheServerHolds_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<qint64>("eventId");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("otherUnit"); // the unit of the team the other station saves
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<QString>("refusal");
    // Every refusal ends with this sentence, after the event-prefixed reason.
    const QString unsaved = QStringLiteral("团体项目报名表未保存，数据库中的记录未改变。");
    // Unit's team 510 makes 500, 510 and the added team three against limit 2.
    QTest::newRow("the other station filled the limit")
        << "团体赛" << qint64(5102) << 3002 << qint64(Unit) << "别队"
        << "甲组_一中_男子团体赛：此项目，每个单位只能报2个代表队，此项目已报满。" + unsaved;
    // 5101 has no limit, but 510 takes the name 新队 first.
    QTest::newRow("the other station took the name")
        << "4×100米接力" << qint64(5101) << 3001 << qint64(Unit) << "新队"
        << "甲组_一中_男子4×100米接力：“新队”代表队已存在！" + unsaved;
    // Another unit's team of the same name and event neither counts nor collides.
    QTest::newRow("another unit's team of that name and event")
        << "团体赛" << qint64(5102) << 3002 << qint64(OtherUnit) << "新队"
        << "";
    // No limit and no name clash: the save goes through.
    QTest::newRow("another name under no limit")
        << "4×100米接力" << qint64(5101) << 3001 << qint64(Unit) << "别队"
        << "";
}

void TeamevtForm::saveChecksWhatTheServerHolds()
{
    QFETCH(QString, event);
    QFETCH(qint64, eventId);
    QFETCH(int, code);
    QFETCH(qint64, otherUnit);
    QFETCH(QString, otherName);
    QFETCH(QString, refusal);
    setSetting(102021, QStringLiteral("2"));
    // With limit 2, team 500 leaves room for the added team when it is added.
    m_db->exec(
        teamRow(500, Unit, 21, 1, eventId, code, QStringLiteral("一队"), QStringLiteral("A")));
    m_form->shown();
    choose(QStringLiteral("甲组"), QStringLiteral("男"), event, QStringLiteral("新队"));
    m_form->ttxm_tj_Button->click();
    QCOMPARE(warnings(), QStringList());
    const qint64 added = m_form->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    // Inserted after the form read its list, as another station would.
    m_db->exec(teamRow(510, otherUnit, 21, 1, eventId, code, otherName, QStringLiteral("X")));
    m_form->ttxm_bc_Button->click();
    // Whether the added team's id reached the server.
    const qint64 stored =
        count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FN_ID = %1").arg(added));
    if (refusal.isEmpty()) {
        QCOMPARE(warnings(), QStringList());
        QCOMPARE(stored, qint64(1));
        QVERIFY(!m_form->If_data_change);
        return;
    }
    QCOMPARE(warnings(), QStringList{refusal});
    QCOMPARE(stored, qint64(0));
    // The refusal leaves teams 500 and 510 as they were.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FN_ID IN (500, 510)")),
             qint64(2));
    // The team stays in the list, marked, for the operator to rename or delete.
    QVERIFY(m_form->If_data_change);
    QVERIFY(m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), added));
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
}

void TeamevtForm::failedSaveLeavesTheServerAsItWas_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<QString>("told");
    // 300 copies of one character, more than the 255 the remark column takes according to the
    // text-length rows.
    const QString tooLong(300, QChar(0x957f));
    // The text names row 2 and its team 乙队, the second team edited.
    QTest::newRow("a remark too long for its column")
        << tooLong << false
        << QStringLiteral("“团体项目报名表”表第2行（乙队）的“备注”内容太长，保存失败，数据库中的"
                          "记录未改变。请修改后再保存。");
    // The server's refusal gives a generic retry text.
    QTest::newRow("a row the server refuses")
        << "refuse" << true
        << QStringLiteral("“团体项目报名表”表保存失败，数据库中的记录未改变，请重试。");
}

void TeamevtForm::failedSaveLeavesTheServerAsItWas()
{
    QFETCH(QString, remark);
    QFETCH(bool, trigger);
    QFETCH(QString, told);
    m_db->exec(teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("甲队"), QStringLiteral("A")));
    m_db->exec(teamRow(501, Unit, 21, 1, 5101, 3001, QStringLiteral("乙队"), QStringLiteral("B")));
    m_form->shown();
    // The server refuses the second row's rewrite after the first one was written.
    if (trigger)
        m_db->exec(QStringLiteral(
            "CREATE TRIGGER refuse_team BEFORE INSERT ON kvl_ttxmb FOR EACH ROW IF NEW.FC_BZ = "
            "'refuse' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF"));
    kvl::GridView *v = m_form->ttxm_View;
    // Team 500 gets fine and 501 the row's remark, so the failing row is always the second.
    for (auto [id, text] :
         {std::pair{qint64(500), QStringLiteral("fine")}, std::pair{qint64(501), remark}}) {
        QVERIFY(focusTeam(id));
        QVERIFY(v->gridModel()->writeValue(m_form->TTXM_DS->recNo() - 1,
                                           v->column(QStringLiteral("tt_bz_Column")), text));
    }
    m_form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList{told});
    // Both remarks are still empty on the server: the first row's write did not stay either.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FC_BZ = '' AND FN_ID IN "
                                  "(500, 501)")),
             qint64(2));
    QVERIFY(m_form->If_data_change);
    // Both rows stay marked, and the loop leaves 501 current, the row the too-long case shortens
    // below.
    for (qint64 id : {500, 501}) {
        QVERIFY(m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), id));
        QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
    }
    // Once the server takes the row, the next save writes both.
    if (trigger)
        m_db->exec(QStringLiteral("DROP TRIGGER refuse_team"));
    else
        QVERIFY(v->gridModel()->writeValue(m_form->TTXM_DS->recNo() - 1,
                                           v->column(QStringLiteral("tt_bz_Column")),
                                           QStringLiteral("shorter")));
    m_dialogs->clear();
    m_form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    // The second save writes fine and either refuse or shorter, two rows in all.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FC_BZ IN ('fine', "
                                  "'refuse', 'shorter')")),
             qint64(2));
}

void TeamevtForm::saveQuestionAtClose_data()
{
    // QMessageBox values stored as int; stored is the expected count of 关闭前 teams, with -1 for the
    // case where the form stays.
    QTest::addColumn<int>("answer");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("Yes writes") << int(QMessageBox::Yes) << qint64(1);
    QTest::newRow("No writes nothing") << int(QMessageBox::No) << qint64(0);
    // Esc or the close box: the form stays with its new team, unsaved, as if not left.
    QTest::newRow("Esc stays") << int(QMessageBox::Cancel) << qint64(-1);
}

void TeamevtForm::saveQuestionAtClose()
{
    QFETCH(int, answer);
    QFETCH(qint64, stored);
    const bool stays = stored < 0;
    // No shown() here: the case uses the form as init left it.
    choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("团体赛"),
           QStringLiteral("关闭前"));
    m_form->ttxm_tj_Button->click();
    // One answer, for the question close asks.
    m_dialogs->answers << QMessageBox::StandardButton(answer);
    // close() returns false when the form refuses to close.
    QCOMPARE(m_form->close(), !stays);
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“团体项目报名表”表纪录已修改，保存吗？")});
    // The question offers Yes and No; Esc or the close box maps to Cancel.
    QCOMPARE(m_dialogs->shown.value(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_dialogs->shown.value(0).escapeButton, QMessageBox::Cancel);
    const QString storedTeams =
        QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '关闭前'");
    // Staying: nothing written, the form still visible and marked, the team still listed; a second
    // close answered Yes then saves it.
    if (stays) {
        QCOMPARE(count(storedTeams), qint64(0));
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->If_data_change);
        QVERIFY(m_form->TTXM_DS->locate(QStringLiteral("FC_DBD_MC"), QStringLiteral("关闭前")));
        m_dialogs->clear();
        m_dialogs->answers << QMessageBox::Yes;
        QVERIFY(m_form->close());
        QCOMPARE(count(storedTeams), qint64(1));
    } else {
        QCOMPARE(count(storedTeams), stored);
    }
    // Every answer leaves nothing marked: saved, discarded, or saved on the second close.
    QVERIFY(!m_form->If_data_change);
    // show() and shown() reopen the closed form and reload it.
    m_form->show();
    m_form->shown();
    // Nothing unsaved: closing asks nothing.
    m_dialogs->clear();
    m_form->close();
    QCOMPARE(m_dialogs->texts(), QStringList());
    // The last close closed the form, so it is shown again for the cases that follow.
    m_form->show();
}

// Another station filled the event's limit while a team was added here: the save at close is
// refused and the form stays open with the team, so the operator can delete or rename it.
void TeamevtForm::failedSaveAtCloseKeepsTheForm()
{
    setSetting(102021, QStringLiteral("2"));
    m_db->exec(teamRow(500, Unit, 21, 1, 5102, 3002, QStringLiteral("一队"), QStringLiteral("A")));
    m_form->shown();
    choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("团体赛"),
           QStringLiteral("新队"));
    m_form->ttxm_tj_Button->click();
    // The added team's id, checked on the server after the second close.
    const qint64 added = m_form->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    // 510 and 500 fill limit 2 before the save at close, which makes it refused.
    m_db->exec(teamRow(510, Unit, 21, 1, 5102, 3002, QStringLiteral("别队"), QStringLiteral("X")));
    m_dialogs->clear();
    m_dialogs->answers << QMessageBox::Yes;
    // close() answered Yes still returns false, since the save failed.
    QVERIFY(!m_form->close());
    QCOMPARE(warnings(), QStringList{QStringLiteral(
                             "甲组_一中_男子团体赛：此项目，每个单位只能报2个代表队，此项目已报满"
                             "。团体项目报名表未保存，数据库中的记录未改变。")});
    QVERIFY(m_form->isVisible());
    QVERIFY(m_form->If_data_change);
    QVERIFY(m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), added));
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
    QCOMPARE(m_form->TTXM_DS->field(QStringLiteral("FC_DBD_MC")).asString(),
             QStringLiteral("新队"));
    // The other station gives its team up: the next close asks again and saves.
    m_db->exec(QStringLiteral("DELETE FROM kvl_ttxmb WHERE FN_ID = 510"));
    m_dialogs->clear();
    m_dialogs->answers << QMessageBox::Yes;
    QVERIFY(m_form->close());
    // Only the question is recorded this time, no warning.
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("“团体项目报名表”表纪录已修改，保存吗？")});
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FN_ID = %1").arg(added)),
             qint64(1));
    // Reopened and reloaded for the cases that follow.
    m_form->show();
    m_form->shown();
}

void TeamevtForm::deleteReleasesTheMembers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("gone");
    // Ok confirms the delete; Cancel keeps the team and its links.
    QTest::newRow("confirmed") << int(QMessageBox::Ok) << true;
    QTest::newRow("cancelled") << int(QMessageBox::Cancel) << false;
}

void TeamevtForm::deleteReleasesTheMembers()
{
    QFETCH(int, answer);
    QFETCH(bool, gone);
    m_db->exec(teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("甲队"), QStringLiteral("A")));
    m_db->exec(teamRow(501, Unit, 21, 1, 5101, 3001, QStringLiteral("乙队"), QStringLiteral("B")));
    // Team 500 gets athletes 101 and 102, team 501 gets 103.
    assign(500, 3001, QStringLiteral("A"), {101, 102});
    assign(501, 3001, QStringLiteral("B"), {103});
    m_form->shown();
    QVERIFY(focusTeam(500));
    QCOMPARE(memberIds(), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    m_dialogs->answers << QMessageBox::StandardButton(answer);
    // Asks first; the queued answer decides.
    m_form->ttxm_sc_Button->click();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FN_ID = 500")),
             qint64(gone ? 0 : 1));
    // Gone: no entry points at team 500 any more, so its members are released.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             qint64(gone ? 0 : 2));
    QCOMPARE(m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), 500), !gone);
    // The other team keeps its member.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 501")),
             qint64(1));
    if (!gone)
        return;
    // A team added and not saved leaves the list as well.
    choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("团体赛"),
           QStringLiteral("未存"));
    // The list then holds 501 and the new unsaved team.
    m_form->ttxm_tj_Button->click();
    QCOMPARE(m_form->TTXM_DS->recordCount(), 2);
    // An unsaved team leaves the list with no message box text recorded.
    m_form->ttxm_sc_Button->click();
    QCOMPARE(m_form->TTXM_DS->recordCount(), 1);
    QCOMPARE(warnings(), QStringList());
}

void TeamevtForm::failedDeleteKeepsTheTeam()
{
    m_db->exec(teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("甲队"), QStringLiteral("A")));
    assign(500, 3001, QStringLiteral("A"), {101});
    m_form->shown();
    QVERIFY(focusTeam(500));
    // The release is refused after the team row went: neither may stay done.
    m_db->exec(QStringLiteral("CREATE TRIGGER refuse_link BEFORE UPDATE ON kvl_ydybsxmb FOR EACH "
                              "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    m_form->ttxm_sc_Button->click();
    // One warning; the team row and its link both stay, and the team stays listed.
    QCOMPARE(warnings(), QStringList{QStringLiteral("删除失败，代表队未删除，请重试。")});
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FN_ID = 500")), qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             qint64(1));
    QVERIFY(m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), 500));
}

void TeamevtForm::otherUnitsRowsAreReadOnly()
{
    m_db->exec(teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("甲队"), QStringLiteral("A")));
    m_db->exec(
        teamRow(600, OtherUnit, 21, 1, 5101, 3001, QStringLiteral("二中队"), QStringLiteral("O")));
    assign(600, 3001, QStringLiteral("O"), {201});
    m_form->shown();
    // Both units' teams are listed.
    QCOMPARE(m_form->TTXM_DS->recordCount(), 2);
    QVERIFY(focusTeam(600));
    // The current row belongs to OtherUnit: not editable, the view read-only and the delete and
    // member buttons disabled.
    QVERIFY(!m_form->currentTeamEditable());
    QVERIFY(m_form->ttxm_View->isReadOnly());
    for (QPushButton *b : {m_form->ttxm_sc_Button, m_form->tj_Button, m_form->sc_Button,
                           m_form->qbtj_Button, m_form->qbsc_Button})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // The other unit's athletes and members are listed, not changed.
    QCOMPARE(memberIds(), QStringList{QStringLiteral("201")});
    kvl::GridView *v = m_form->ttxm_View;
    const int row = m_form->TTXM_DS->recNo() - 1;
    // Turning off read-only shows that the grid model refuses the writes itself.
    v->setReadOnly(false); // even past the view, the row refuses
    QVERIFY(!v->gridModel()->writeValue(row, v->column(QStringLiteral("tt_bz_Column")),
                                        QStringLiteral("x")));
    QVERIFY(!v->gridModel()->writeValue(row, v->column(QStringLiteral("tt_zgscj_Column")),
                                        QStringLiteral("12")));
    QVERIFY(!m_form->If_data_change);
    // Handlers called directly, past the disabled buttons: each refuses with its own warning, in
    // call order.
    m_form->ttxm_sc_ButtonClick();
    m_form->sc_ButtonClick();
    m_form->qbsc_ButtonClick();
    QCOMPARE(warnings(), (QStringList{QStringLiteral("只能删除本单位的代表队。"),
                                      QStringLiteral("只能为本单位的代表队调整运动员。"),
                                      QStringLiteral("只能为本单位的代表队调整运动员。")}));
    // Nothing was deleted or unlinked.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE FN_ID = 600")), qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 600")),
             qint64(1));
    // The unit's own row is editable again.
    QVERIFY(focusTeam(500));
    QVERIFY(!m_form->ttxm_View->isReadOnly());
    QVERIFY(m_form->tj_Button->isEnabled());
    QVERIFY(v->gridModel()->writeValue(m_form->TTXM_DS->recNo() - 1,
                                       v->column(QStringLiteral("tt_bz_Column")),
                                       QStringLiteral("own")));
    // A user without editing rights edits nothing.
    G_ComIF->SetUserRole(-1);
    // The edit of the own row above left the form marked; the mark is cleared before shown().
    m_form->If_data_change = false;
    m_form->shown();
    // isVisibleTo checks the button's state relative to the form, whether or not the window is on
    // screen.
    QVERIFY(!m_form->ttxm_tj_Button->isVisibleTo(m_form));
    QVERIFY(!m_form->qbsc_Button->isVisibleTo(m_form));
    QVERIFY(focusTeam(500));
    QVERIFY(m_form->ttxm_View->isReadOnly());
}

void TeamevtForm::memberMovesUnderTheTeamSize_data()
{
    QTest::addColumn<qint64>("eventId");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<qint64>>("members");
    QTest::addColumn<int>("afterAll");
    QTest::addColumn<QString>("singleMessage");
    // Size 4 with three members: the all-join takes one more, and a single join is then refused
    // with Full4.
    QTest::newRow("size 4 with 3 members: all join takes one")
        << qint64(5101) << 3001 << QList<qint64>{101, 102, 103} << 4 << Full4;
    QTest::newRow("size 4 full: all join takes nobody")
        << qint64(5101) << 3001 << QList<qint64>{101, 102, 103, 104} << 4 << Full4;
    // An empty team: the all-join stops at 4.
    QTest::newRow("size 4 empty: all join stops at 4")
        << qint64(5101) << 3001 << QList<qint64>{} << 4 << Full4;
    // Event 5102 has size 0, no limit: the all-join takes both free athletes, none are left free,
    // and a single join warns nothing.
    QTest::newRow("size 0: unlimited") << qint64(5102) << 3002 << QList<qint64>{} << 2 << "";
}

void TeamevtForm::memberMovesUnderTheTeamSize()
{
    QFETCH(qint64, eventId);
    QFETCH(int, code);
    QFETCH(QList<qint64>, members);
    QFETCH(int, afterAll);
    QFETCH(QString, singleMessage);
    // Levels off and team level 0, so the free list does not keep to one level.
    setSetting(102013, QStringLiteral("0"));
    m_db->exec(
        teamRow(500, Unit, 0, 1, eventId, code, QStringLiteral("甲队"), QStringLiteral("T'1")));
    assign(500, code, QStringLiteral("T'1"), members);
    m_form->shown();
    QVERIFY(focusTeam(500));
    QCOMPARE(m_form->ClientDataSet5->recordCount(), int(members.size()));
    // The all-join.
    m_form->qbtj_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(m_form->ClientDataSet5->recordCount(), afterAll);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500 AND "
                                  "FC_TTBH = 'T''1' AND FN_CSXM_DM = %1")
                       .arg(code)),
             qint64(afterAll));
    // Free athletes left after the all-join; a single join then either warns and leaves them, or
    // finds none and shows nothing.
    const int free = m_form->ClientDataSet4->recordCount();
    m_form->tj_Button->click();
    if (singleMessage.isEmpty()) {
        QCOMPARE(free, 0);
        QCOMPARE(warnings(), QStringList());
    } else {
        QCOMPARE(warnings(), QStringList{singleMessage});
        QCOMPARE(m_form->ClientDataSet4->recordCount(), free);
    }
    // One member leaves and is free again; a single join takes the place back (with no size
    // limit too, where the team already holds members); then all leave.
    m_form->sc_Button->click();
    QCOMPARE(m_form->ClientDataSet5->recordCount(), afterAll - 1);
    QCOMPARE(m_form->ClientDataSet4->recordCount(), free + 1);
    // Only warnings after this point are checked.
    const qsizetype shownBefore = warnings().size();
    m_form->tj_Button->click();
    QCOMPARE(warnings().mid(shownBefore), QStringList());
    QCOMPARE(m_form->ClientDataSet5->recordCount(), afterAll);
    QCOMPARE(m_form->ClientDataSet4->recordCount(), free);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             qint64(afterAll));
    // All leave: no entry points at team 500, and none keeps its number either.
    m_form->qbsc_Button->click();
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             qint64(0));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FC_TTBH = 'T''1'")),
             qint64(0));
    // Moves are not edits of the team list.
    QVERIFY(!m_form->If_data_change);
}

void TeamevtForm::joinChecksWhatTheServerHolds_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("members");
    // Two more entries put into team 500 take it from 2 members to 4 before the join: refused, 4
    // stays.
    QTest::newRow("another station filled the team")
        << "UPDATE kvl_ydybsxmb SET FN_TTID = 500, FC_TTBH = 'A' WHERE FN_ID IN (1107, 1111)"
        << Full4 << qint64(4);
    // $ATHLETE becomes the first free athlete's id; moved into team 501, the join is refused and
    // 500 keeps 2.
    QTest::newRow("another station put the athlete into another team")
        << "UPDATE kvl_ydybsxmb SET FN_TTID = 501, FC_TTBH = 'B' WHERE FN_YDY_ID2 = $ATHLETE AND "
           "FN_CSXM_DM = 3001"
        << "该运动员已在此项目的另一个代表队中。" << qint64(2);
    // The team row is deleted; its two entries stay, so the count is still 2.
    QTest::newRow("another station deleted the team")
        << "DELETE FROM kvl_ttxmb WHERE FN_ID = 500"
        << "此代表队已不在数据库中，请重新打开团体项目。" << qint64(2);
    // A statement that changes nothing: the join takes the athlete, giving 3.
    QTest::newRow("nothing happened meanwhile") << "SELECT 1"
                                                << "" << qint64(3);
}

void TeamevtForm::joinChecksWhatTheServerHolds()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    QFETCH(qint64, members);
    setSetting(102013, QStringLiteral("0"));
    m_db->exec(teamRow(500, Unit, 0, 1, 5101, 3001, QStringLiteral("甲队"), QStringLiteral("A")));
    m_db->exec(teamRow(501, Unit, 0, 1, 5101, 3001, QStringLiteral("乙队"), QStringLiteral("B")));
    assign(500, 3001, QStringLiteral("A"), {101, 102});
    m_form->shown();
    QVERIFY(focusTeam(500));
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 2);
    // The lists on screen are older than what the server holds now.
    m_form->ClientDataSet4->first();
    const QString athlete = m_form->ClientDataSet4->field(QStringLiteral("FN_ID")).asString();
    m_db->exec(QString(meanwhile).replace(QStringLiteral("$ATHLETE"), athlete));
    m_form->tj_Button->click();
    QCOMPARE(warnings(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             members);
}

void TeamevtForm::freeListFollowsLevels_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QStringList>("free");
    // Athletes 101 to 105 are at level 21; without levels 107 is free as well.
    const QStringList level21 = {QStringLiteral("101"), QStringLiteral("102"),
                                 QStringLiteral("103"), QStringLiteral("104"),
                                 QStringLiteral("105")};
    QTest::newRow("levels used: the team's level only") << "1" << level21;
    QTest::newRow("no levels: every level") << "0" << level21 + QStringList{QStringLiteral("107")};
    QTest::newRow("negative: every level") << "-1" << level21 + QStringList{QStringLiteral("107")};
}

void TeamevtForm::freeListFollowsLevels()
{
    QFETCH(QString, levels);
    QFETCH(QStringList, free);
    setSetting(102013, levels);
    m_db->exec(teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("甲队"), QStringLiteral("A")));
    // A member of another team of the same event is not free.
    m_db->exec(teamRow(501, Unit, 21, 1, 5101, 3001, QStringLiteral("乙队"), QStringLiteral("B")));
    // 105 is in team 501 of the same event, so it is removed from the expectation in every row.
    assign(501, 3001, QStringLiteral("B"), {105});
    m_form->shown();
    QVERIFY(focusTeam(500));
    kvl::DataSet *ds = m_form->ClientDataSet4;
    QStringList ids;
    for (int i = 0; i < ds->recordCount(); ++i)
        ids << ds->visibleValue(i, ds->fieldIndex(QStringLiteral("FN_ID"))).toString();
    ids.sort();
    free.removeAll(QStringLiteral("105"));
    QCOMPARE(ids, free);
}

void TeamevtForm::unsavedTeamTakesNoMembers()
{
    choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("4×100米接力"),
           QStringLiteral("新队"));
    m_form->ttxm_tj_Button->click();
    // The added row is still unsaved on the server.
    QVERIFY(m_form->currentTeamUnsaved());
    // The free list has athletes, so the refusals below are not caused by an empty list.
    QVERIFY(m_form->ClientDataSet4->recordCount() > 0);
    // Both the single and the all-join are refused.
    m_form->tj_Button->click();
    m_form->qbtj_Button->click();
    const QString saveFirst = QStringLiteral("此代表队尚未保存，请先保存，再添加运动员。");
    QCOMPARE(warnings(), (QStringList{saveFirst, saveFirst}));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb WHERE FN_TTID > 0")),
             qint64(0));
    m_form->ttxm_bc_Button->click();
    QVERIFY(!m_form->currentTeamUnsaved());
    m_dialogs->clear();
    m_form->tj_Button->click();
    QCOMPARE(warnings(), QStringList());
    const qint64 id = m_form->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    // Joining on id and number shows the entry carries the saved team's number too.
    QCOMPARE(
        count(QStringLiteral("SELECT count(*) FROM kvl_ydybsxmb A JOIN kvl_ttxmb T ON "
                             "T.FN_ID = A.FN_TTID AND T.FC_TTBH = A.FC_TTBH WHERE T.FN_ID = %1")
                  .arg(id)),
        qint64(1));
}

void TeamevtForm::failedListReadWarns()
{
    // With the table renamed the form's list query fails.
    m_db->exec(QStringLiteral("RENAME TABLE kvl_ttxmb TO kvl_ttxmb_away"));
    // The guard renames it back even when a check fails and returns early.
    const auto back = qScopeGuard(
        [this] { m_db->exec(QStringLiteral("RENAME TABLE kvl_ttxmb_away TO kvl_ttxmb")); });
    m_form->shown();
    QCOMPARE(warnings(), QStringList{QStringLiteral("代表队列表查询失败，请重试。")});
    // The form stays usable: adding tells why instead of adding to a list that is not there.
    choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("4×100米接力"),
           QStringLiteral("队"));
    m_form->ttxm_tj_Button->click();
    // Adding gives the same text as a second warning.
    QCOMPARE(warnings().value(1), QStringLiteral("代表队列表查询失败，请重试。"));
    m_form->ttxm_sc_Button->click();
    m_form->ttxm_bc_Button->click();
    m_form->tj_Button->click();
    // Delete, save and join add no further warning: still 2.
    QCOMPARE(warnings().size(), 2);
}

void TeamevtForm::noNewIdAddsNothing()
{
    // The server out of reach (the service reconnects after a mere drop): through a relay
    // that then stops, so the connection goes and a new one is refused.
    kvltest::TcpRelay relay(m_settings.port);
    // The relay listens on a port of its own.
    QVERIFY(relay.port() > 0);
    // The services now connect through the relay.
    QVERIFY(kvltest::PluginServices::reconnect(m_settings, relay.port()));
    // The guard reconnects directly after the case, even after an early return.
    const auto again = qScopeGuard([this] { reconnect(); });
    // Picked while still connected.
    choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("4×100米接力"),
           QStringLiteral("队"));
    // Stopping drops the connection and refuses new ones.
    relay.stop();
    m_form->ttxm_tj_Button->click();
    QCOMPARE(warnings(), QStringList{QStringLiteral("无法取得新的记录编号，代表队未添加。")});
    // Nothing added and nothing marked.
    QCOMPARE(m_form->TTXM_DS->recordCount(), 0);
    QVERIFY(!m_form->If_data_change);
}

void TeamevtForm::textEditorsTakeTheirColumnsLength_data()
{
    QTest::addColumn<QString>("editor"); // the name box, else a column of the team grid
    QTest::addColumn<QString>("field");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<int>("length");
    // The caps: 100 for the name box, 255 for the remark, 30 for the entry result.
    QTest::newRow("team name box") << "ttc_mc_TE"
                                   << "FC_DBD_MC" << QChar(u'队') << 100;
    QTest::newRow("remark cell") << "tt_bz_Column"
                                 << "FC_BZ" << QChar(u'注') << 255;
    QTest::newRow("entry result cell") << "tt_bmcj_Column"
                                       << "FC_BMCJ" << QChar(u'1') << 30;
}

// Typed key by key into the real editors: no more than the column holds is taken, so the
// save can never fail on it.
void TeamevtForm::textEditorsTakeTheirColumnsLength()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QChar, key);
    QFETCH(int, length);
    m_db->exec(
        teamRow(500, Unit, 21, 1, 5101, 3001, QStringLiteral("一中甲队"), QStringLiteral("N")));
    m_form->shown();
    // Shown and active so the grid editor can open and take the keys.
    m_page->show();
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    // Five more characters than the cap, so the cap shows: the entry result gets 35 keys and keeps
    // 30.
    const QString typed(length + 5, key);
    if (editor == QStringLiteral("ttc_mc_TE")) {
        QLineEdit *box = m_form->ttc_mc_TE;
        box->setFocus();
        // Typing then replaces the existing text.
        box->selectAll();
        typeInto(box, typed);
        QCOMPARE(box->text(), typed.left(length));
        // The added team takes the capped name and becomes current, so the field check below reads
        // it.
        choose(QStringLiteral("甲组"), QStringLiteral("男"), QStringLiteral("4×100米接力"),
               box->text());
        m_form->ttxm_tj_Button->click();
    } else {
        kvl::GridView *view = m_form->ttxm_View;
        QVERIFY(m_form->TTXM_DS->locate(QStringLiteral("FN_ID"), qint64(500)));
        // Maps the dataset record to its view row and the column to its model column.
        const QModelIndex idx =
            view->model()->index(view->gridModel()->rowOfRecord(m_form->TTXM_DS->recNo() - 1, true),
                                 view->gridModel()->modelColumnOf(view->column(editor)));
        view->setCurrentIndex(idx);
        view->edit(idx);
        // The editor edit() opens is expected to be a QLineEdit.
        auto *line = qobject_cast<QLineEdit *>(view->indexWidget(idx));
        QVERIFY(line);
        line->selectAll();
        typeInto(line, typed);
        QCOMPARE(line->text(), typed.left(length));
        // Enter commits the text to the dataset.
        pressEnter(line);
    }
    QCOMPARE(m_form->TTXM_DS->field(field).asString(), typed.left(length));
    m_form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    // Exactly one server row holds the capped text.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM kvl_ttxmb WHERE %1 = '%2'")
                       .arg(field, typed.left(length))),
             qint64(1));
}

// QTEST_MAIN supplies main with a QApplication and runs the private slots in declared order.
QTEST_MAIN(TeamevtForm)
#include "tst_teamevt_form.moc"
