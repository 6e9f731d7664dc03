// Two stations of one unit on one server, each with its own service object, connection and
// team form: a team deleted at one is not brought back by the other's save, new teams are only
// inserted, members are released only from the team shown, a join whose registration went is
// refused, and a connection lost inside a save or a join never leaves a save reported done
// with nothing stored. A save whose COMMIT loses its answer is reported done when it was
// stored, and never leaves a stored team "new"; the save after an uncertain one settles on the
// server which of its teams are there, and names one that is not before adding it again. A save
// of a team another station changed since the list was read is refused, naming the field, and
// the list read again keeps the other edits. A join or release whose answer was lost is told by
// what the server holds, and a team full by the list is read again before a join is refused.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "fixture.h"
#include "gridcolumn.h"
#include "gridmodel.h"
#include "gridview.h"
#include "killwhenwaiting.h"
#include "lookupcombobox.h"
#include "pluginservices.h"
#include "relayedservice.h"
#include "stationsession.h"
#include "tcprelay.h"
#include "teamevt_Form.h"
#include "testdb.h"
#include "unistate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;
using teamtest::Unit;

namespace {

struct Station
{
    kvl::ComPtr<kvl::UniDataIF> uni;
    std::unique_ptr<QWidget> page;
    Tteamevt_FM *form = nullptr;
};

const QString Failed = QStringLiteral("“团体项目报名表”表保存失败，数据库中的记录未改变，请重试。");

} // namespace

class TeamStations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void teamDeletedElsewhereIsNotBroughtBack();
    void newTeamIsOnlyInserted();
    void releaseOnlyFromTheTeamShown_data();
    void releaseOnlyFromTheTeamShown();
    void joinOfAVanishedRegistrationIsRefused();
    void lostConnectionNeverLeavesASaveDoneWithNothingStored_data();
    void lostConnectionNeverLeavesASaveDoneWithNothingStored();
    void lostConnectionFailsTheJoin();
    void refusedTextNamesTheRowAndTheField();
    void lostCommitAnswer_data();
    void lostCommitAnswer();
    void teamChangedElsewhereIsRefused_data();
    void teamChangedElsewhereIsRefused();
    void teamsInDoubtAreSettledOnTheServer_data();
    void teamsInDoubtAreSettledOnTheServer();
    void memberMoveWithLostAnswer_data();
    void memberMoveWithLostAnswer();
    void fullTeamIsReadAgainBeforeTheRefusal_data();
    void fullTeamIsReadAgainBeforeTheRefusal();

private:
    Tteamevt_FM *use(Station &s);
    bool focusTeam(Station &s, qint64 id);
    void remark(Station &s, qint64 team, const QString &text);
    void writeCell(Station &s, qint64 team, const char *column, const QVariant &value);
    void addTeam(Station &s, const QString &event, const QString &name);
    QStringList ids(kvl::DataSet *ds);
    QStringList warnings() const;
    qint64 count(const QString &sql) { return m_db->count(sql); }
    // Kills `victim` once its session waits for a lock, then ends `holder`'s transaction.
    // The last killWhenWaiting found its victim in a statement that waits.

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    Station m_a, m_b;
};

void TeamStations::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_team_stations"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(teamtest::FixtureMeet));
    G_ComIF = kvl::ComPtr<kvl::ComIF>(new kvl::TCommonData);
    G_ComIF->SetKVLID(teamtest::Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->SetCSDWID(Unit);
    G_ComIF->SetCSDWBH(3);
    G_ComIF->SetUserRole(1);
    G_ComIF->Setstring(u"一中", 6);
    kvl::uniState().com = G_ComIF.get();
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
    for (Station *s : {&m_a, &m_b}) {
        s->uni = kvl::ComPtr<kvl::UniDataIF>(kvl::TUniData::withOwnConnection());
        QVERIFY(kvl::ConnectUni(s->uni.get(), kvltest::uniParams(m_settings)));
        use(*s);
        s->form = kvltest::openForm<Tteamevt_FM>(s->page, {1200, 800});
    }
}

void TeamStations::cleanupTestCase()
{
    for (Station *s : {&m_a, &m_b}) {
        use(*s);
        s->page.reset();
        s->uni->UniFree();
        s->uni.reset();
    }
    m_dialogs.reset();
    kvl::uniState().com = nullptr;
    kvl::plugin::releaseServices();
    m_db.reset();
}

void TeamStations::init()
{
    m_db->execScript(QString::fromUtf8(teamtest::FixtureMeet));
    for (const QString &row : {teamtest::teamRow(500, Unit, 21, 1, 5101, 3001,
                                                 QStringLiteral("一队"), QStringLiteral("T500")),
                               teamtest::teamRow(600, Unit, 21, 1, 5101, 3001,
                                                 QStringLiteral("二队"), QStringLiteral("T600"))})
        m_db->exec(row);
    m_db->exec(QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = 500, FC_TTBH = 'T500' WHERE "
                              "FN_ID IN (1101, 1102)"));
    for (Station *s : {&m_a, &m_b}) {
        use(*s)->If_data_change = false;
        s->form->shown();
    }
    m_dialogs->answers.clear();
    m_dialogs->clear();
}

Tteamevt_FM *TeamStations::use(Station &s)
{
    G_UniDataIF = s.uni;
    return s.form;
}

bool TeamStations::focusTeam(Station &s, qint64 id)
{
    Tteamevt_FM *f = use(s);
    if (!f->TTXM_DS->locate(QStringLiteral("FN_ID"), id))
        return false;
    f->ttxm_ViewFocusedRecordChanged();
    return true;
}

void TeamStations::remark(Station &s, qint64 team, const QString &text)
{
    QVERIFY(focusTeam(s, team));
    kvl::GridView *v = s.form->ttxm_View;
    QVERIFY(v->gridModel()->writeValue(s.form->TTXM_DS->recNo() - 1,
                                       v->column(QStringLiteral("tt_bz_Column")), text));
    QVERIFY(s.form->If_data_change);
}

void TeamStations::writeCell(Station &s, qint64 team, const char *column, const QVariant &value)
{
    QVERIFY(focusTeam(s, team));
    kvl::GridView *v = s.form->ttxm_View;
    QVERIFY(v->gridModel()->writeValue(s.form->TTXM_DS->recNo() - 1,
                                       v->column(QLatin1String(column)), value));
    QVERIFY(s.form->If_data_change);
}

void TeamStations::addTeam(Station &s, const QString &event, const QString &name)
{
    Tteamevt_FM *f = use(s);
    auto pick = [](kvl::LookupComboBox *combo, const QString &text) {
        const int i = combo->findText(text);
        QVERIFY(i >= 0);
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    };
    pick(f->ttc_jb_ComboBox, QStringLiteral("甲组"));
    pick(f->ttc_xm_CB, event);
    f->ttc_xb_CB->setCurrentIndex(f->ttc_xb_CB->findText(QStringLiteral("男")));
    f->ttc_mc_TE->setText(name);
    const int before = f->TTXM_DS->recordCount();
    f->ttxm_tj_Button->click();
    QCOMPARE(f->TTXM_DS->recordCount(), before + 1);
}

QStringList TeamStations::ids(kvl::DataSet *ds)
{
    QStringList out;
    for (int i = 0; ds->fieldCount() > 0 && i < ds->recordCount(); ++i)
        out << ds->visibleValue(i, ds->fieldIndex(QStringLiteral("FN_ID"))).toString();
    out.sort();
    return out;
}

QStringList TeamStations::warnings() const
{
    QStringList texts;
    for (const kvl::ScriptedDialogs::Shown &s : m_dialogs->shown)
        if (s.kind == QStringLiteral("message"))
            texts << s.text;
    return texts;
}

// B deletes team 500 while A still lists it and edits its remark: A's save is refused whole
// (its other edit is not stored either), names the team, keeps its marks and does not bring
// the team back.
void TeamStations::teamDeletedElsewhereIsNotBroughtBack()
{
    remark(m_a, 600, QStringLiteral("也改了"));
    remark(m_a, 500, QStringLiteral("改了"));
    QVERIFY(focusTeam(m_b, 500));
    m_dialogs->answers = {QMessageBox::Ok};
    use(m_b)->ttxm_sc_Button->click();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_ID = 500")), qint64(0));
    m_dialogs->clear();
    use(m_a)->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList{QStringLiteral(
                             "代表队“一队”（T500）已被另一工作站删除，保存未完成，数据库中的"
                             "记录未改变。请重新打开团体项目。")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_ID = 500")), qint64(0));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_BZ = '也改了'")),
             qint64(0));
    QVERIFY(m_a.form->If_data_change);
    QVERIFY(focusTeam(m_a, 500));
    QCOMPARE(m_a.form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
}

// A team added here is saved by its INSERT alone; a stored one is deleted and inserted.
void TeamStations::newTeamIsOnlyInserted()
{
    addTeam(m_a, QStringLiteral("团体赛"), QStringLiteral("新队"));
    qint64 before = kvltest::sessionDeletes(*m_a.uni);
    use(m_a)->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(kvltest::sessionDeletes(*m_a.uni) - before, qint64(0));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新队'")),
             qint64(1));
    // Once saved it is an ordinary stored row.
    const qint64 id = m_a.form->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    remark(m_a, id, QStringLiteral("再改"));
    before = kvltest::sessionDeletes(*m_a.uni);
    m_a.form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(kvltest::sessionDeletes(*m_a.uni) - before, qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_BZ = '再改'")),
             qint64(1));
}

void TeamStations::releaseOnlyFromTheTeamShown_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("删除-->") << "sc_Button"
                             << "该运动员已不在此代表队中（另一工作站已调整），列表已重新读取。";
    QTest::newRow("全部删除-->>")
        << "qbsc_Button"
        << "有运动员已不在此代表队中（另一工作站已调整），列表已重新读取。";
}

// A shows 101 and 102 in team 500; B moves 101 to team 600. A's release leaves 101 in 600,
// says so and shows the lists as the server holds them; 102, still in 500, goes on "全部删除".
void TeamStations::releaseOnlyFromTheTeamShown()
{
    QFETCH(QString, button);
    QFETCH(QString, refusal);
    QVERIFY(focusTeam(m_a, 500));
    QCOMPARE(ids(m_a.form->ClientDataSet5),
             (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    QVERIFY(focusTeam(m_b, 500));
    QVERIFY(m_b.form->ClientDataSet5->locate(QStringLiteral("FN_ID"), 101));
    use(m_b)->sc_Button->click();
    QVERIFY(focusTeam(m_b, 600));
    QVERIFY(m_b.form->ClientDataSet4->locate(QStringLiteral("FN_ID"), 101));
    m_b.form->tj_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT FN_TTID FROM kvl_ydybsxmb WHERE FN_ID = 1101")),
             qint64(600));
    Tteamevt_FM *a = use(m_a);
    QVERIFY(a->ClientDataSet5->locate(QStringLiteral("FN_ID"), 101));
    a->findChild<QPushButton *>(button)->click();
    QCOMPARE(warnings(), QStringList{refusal});
    QCOMPARE(count(QStringLiteral("SELECT FN_TTID FROM kvl_ydybsxmb WHERE FN_ID = 1101")),
             qint64(600));
    const bool all = button == QStringLiteral("qbsc_Button");
    QCOMPARE(
        count(QStringLiteral("SELECT IFNULL(FN_TTID, 0) FROM kvl_ydybsxmb WHERE FN_ID = 1102")),
        all ? qint64(0) : qint64(500));
    QCOMPARE(ids(a->ClientDataSet5), all ? QStringList() : QStringList{QStringLiteral("102")});
    QVERIFY(!ids(a->ClientDataSet4).contains(QStringLiteral("101")));
}

// A lists 103 as free to join; his registration is deleted meanwhile: the join is refused,
// not reported done, and nothing is written.
void TeamStations::joinOfAVanishedRegistrationIsRefused()
{
    QVERIFY(focusTeam(m_a, 500));
    QVERIFY(m_a.form->ClientDataSet4->locate(QStringLiteral("FN_ID"), 103));
    m_db->exec(QStringLiteral("DELETE FROM kvl_ydybsxmb WHERE FN_ID = 1103"));
    use(m_a)->tj_Button->click();
    QCOMPARE(warnings(),
             QStringList{QStringLiteral("该运动员的此项报名已不在数据库中，未加入代表队。")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             qint64(2));
    QVERIFY(!ids(m_a.form->ClientDataSet4).contains(QStringLiteral("103")));
}

void TeamStations::lostConnectionNeverLeavesASaveDoneWithNothingStored_data()
{
    QTest::addColumn<bool>("inCheck"); // killed in the check's read, else in a statement
    QTest::newRow("the check's read") << true;
    QTest::newRow("a statement") << false;
}

// Another session holds a row the save must lock, and A's connection is killed while it
// waits, in the read that checks the per-unit limit after the rows are written or in the
// DELETE of a stored team: the save runs again on the new connection and is stored whole.
void TeamStations::lostConnectionNeverLeavesASaveDoneWithNothingStored()
{
    QFETCH(bool, inCheck);
    // A team of the unit in the same event: the check's read locks it, A's rows do not.
    m_db->exec(teamtest::teamRow(700, Unit, 21, 1, 5102, 3002, QStringLiteral("一中团体队"),
                                 QStringLiteral("T700")));
    use(m_a)->shown();
    addTeam(m_a, QStringLiteral("团体赛"), QStringLiteral("新团体队"));
    remark(m_a, 500, QStringLiteral("改了"));
    kvltest::TestDb holder(m_settings.database);
    holder.exec(QStringLiteral("START TRANSACTION"));
    holder.query(QStringLiteral("SELECT * FROM kvl_ttxmb WHERE FN_ID = %1 FOR UPDATE")
                     .arg(inCheck ? 700 : 500));
    kvltest::KillWhenWaiting killer(m_settings.database, kvltest::sessionConnectionId(*m_a.uni),
                                    holder);
    m_a.form->ttxm_bc_Button->click();
    QVERIFY(killer.join());
    QCOMPARE(warnings(), QStringList());
    QVERIFY(!m_a.form->If_data_change);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新团体队'")),
             qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_ID = 500 AND "
                                  "FC_BZ = '改了'")),
             qint64(1));
}

// A's join waits for a registration another session holds, and A's connection is killed: the
// join is reported failed and nothing of it stays; the next join goes through.
void TeamStations::lostConnectionFailsTheJoin()
{
    QVERIFY(focusTeam(m_a, 500));
    QVERIFY(m_a.form->ClientDataSet4->locate(QStringLiteral("FN_ID"), 103));
    kvltest::TestDb holder(m_settings.database);
    holder.exec(QStringLiteral("START TRANSACTION"));
    holder.query(QStringLiteral("SELECT * FROM kvl_ydybsxmb WHERE FN_ID = 1103 FOR UPDATE"));
    kvltest::KillWhenWaiting killer(m_settings.database, kvltest::sessionConnectionId(*m_a.uni),
                                    holder);
    use(m_a)->tj_Button->click();
    QVERIFY(killer.join());
    QCOMPARE(warnings(), QStringList{QStringLiteral("运动员未能加入代表队，请重试。")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ydybsxmb WHERE FN_TTID = 500")),
             qint64(2));
    m_dialogs->clear();
    QVERIFY(m_a.form->ClientDataSet4->locate(QStringLiteral("FN_ID"), 103));
    m_a.form->tj_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT FN_TTID FROM kvl_ydybsxmb WHERE FN_ID = 1103")),
             qint64(500));
}

// The server refuses a remark longer than its column: the message names the row and the
// field's caption, not only the general text.
void TeamStations::refusedTextNamesTheRowAndTheField()
{
    m_db->exec(QStringLiteral("ALTER TABLE kvl_ttxmb MODIFY FC_BZ VARCHAR(4) NULL"));
    remark(m_a, 600, QStringLiteral("十分长的备注"));
    use(m_a)->ttxm_bc_Button->click();
    m_db->exec(QStringLiteral("ALTER TABLE kvl_ttxmb MODIFY FC_BZ VARCHAR(255) NULL"));
    QCOMPARE(warnings().size(), 1);
    const QString text = warnings().constFirst();
    QVERIFY2(text.startsWith(QStringLiteral("“团体项目报名表”表第")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("（二队）的“备注”内容太长")), qPrintable(text));
    QVERIFY(text != Failed);
    QVERIFY(m_a.form->If_data_change);
}

void TeamStations::lostCommitAnswer_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("unreachable"); // the server cannot be reached after the cut
    kvltest::forEachLostCommitCase([](const char *name, int cut, bool unreachable) {
        QTest::newRow(name) << cut << unreachable;
    });
}

// A's save of a new team and an edit loses its connection at COMMIT (a relay in front of the
// server cuts it). Done or uncertain, the save (or the one after an uncertain one) stores each
// team once, within the unit's limit, clears the marks, and the next save works.
void TeamStations::lostCommitAnswer()
{
    QFETCH(int, cut);
    QFETCH(bool, unreachable);
    addTeam(m_a, QStringLiteral("团体赛"), QStringLiteral("新队"));
    const qint64 id = m_a.form->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    remark(m_a, 500, QStringLiteral("改了"));
    kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
    QVERIFY(relayed.connected());
    kvltest::TcpRelay &relay = relayed.relay();
    relay.cutAtCommit(kvltest::TcpRelay::CommitCut(cut), unreachable);
    m_a.form->ttxm_bc_Button->click();
    QCOMPARE(relay.commitsCut(), 1);
    if (unreachable) {
        QCOMPARE(warnings(), QStringList{QStringLiteral(
                                 "“团体项目报名表”表保存时与数据库服务器的连接中断，无法确定"
                                 "记录是否已保存。列表中的修改仍保留，请再保存一次。")});
        QVERIFY(m_a.form->If_data_change);
        QVERIFY(m_a.form->TTXM_DS->locate(QStringLiteral("FN_ID"), id));
        QCOMPARE(m_a.form->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
        m_dialogs->clear();
        relay.acceptAgain();
        m_a.form->ttxm_bc_Button->click();
        if (cut == int(kvltest::TcpRelay::CommitCut::BeforeServer)) {
            // Not there: named, and added again only by the save after.
            QVERIFY(m_a.form->TTXM_DS->locate(QStringLiteral("FN_ID"), id));
            QCOMPARE(
                warnings(),
                QStringList{QStringLiteral("代表队“新队”（") +
                            m_a.form->TTXM_DS->field(QStringLiteral("FC_TTBH")).asString() +
                            QStringLiteral("）不在数据库中：上次保存时与数据库服务器的连接中断，"
                                           "未能存入，或已被另一工作站删除。保存未完成，"
                                           "数据库中的记录未改变。此行仍在列表中，"
                                           "再保存一次将重新添加。")});
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新队'")),
                qint64(0));
            m_dialogs->clear();
            m_a.form->ttxm_bc_Button->click();
        }
    }
    QCOMPARE(warnings(), QStringList());
    QVERIFY(!m_a.form->If_data_change);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新队'")),
             qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_ID = 500 AND "
                                  "FC_BZ = '改了'")),
             qint64(1));
    remark(m_a, id, QStringLiteral("再改"));
    QVERIFY(!m_a.form->currentTeamUnsaved());
    m_a.form->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新队' AND "
                                  "FC_BZ = '再改'")),
             qint64(1));
}

void TeamStations::teamChangedElsewhereIsRefused_data()
{
    QTest::addColumn<QString>("theirColumn"); // B's change of 一队, saved first
    QTest::addColumn<QVariant>("theirs");
    QTest::addColumn<QString>("myColumn"); // A's change of it, from the old list
    QTest::addColumn<QVariant>("mine");
    QTest::addColumn<QString>("caption"); // the field the refusal names
    QTest::addColumn<QString>("where");   // what the server holds after A's second save
    QTest::newRow("remark against remark")
        << "tt_bz_Column" << QVariant(QStringLiteral("乙站备注")) << "tt_bz_Column"
        << QVariant(QStringLiteral("甲站备注")) << QStringLiteral("备注")
        << QStringLiteral("FC_BZ = '乙站备注'");
    QTest::newRow("confirmed against a remark")
        << "tt_qrf_Column" << QVariant(1) << "tt_bz_Column" << QVariant(QStringLiteral("甲站备注"))
        << QStringLiteral("确认") << QStringLiteral("FN_SFQR = 1 AND FC_BZ = '甲站备注'");
    QTest::newRow("result against a remark")
        << "tt_bmcj_Column" << QVariant(QStringLiteral("44.00")) << "tt_bz_Column"
        << QVariant(QStringLiteral("甲站备注")) << QStringLiteral("报名成绩")
        << QStringLiteral("FC_BMCJ = '44.00' AND FC_BZ = '甲站备注'");
}

// A lists the teams, B saves a change of 一队; A changes it and 二队 and saves: refused whole,
// naming 一队 and B's field; the list is read again with B's value, A's other edits and marks
// kept; A's next save stores them without undoing B's.
void TeamStations::teamChangedElsewhereIsRefused()
{
    QFETCH(QString, theirColumn);
    QFETCH(QVariant, theirs);
    QFETCH(QString, myColumn);
    QFETCH(QVariant, mine);
    QFETCH(QString, caption);
    QFETCH(QString, where);
    writeCell(m_b, 500, qPrintable(theirColumn), theirs);
    use(m_b)->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    remark(m_a, 600, QStringLiteral("也改了"));
    writeCell(m_a, 500, qPrintable(myColumn), mine);
    m_a.form->ttxm_bc_Button->click();
    QCOMPARE(warnings(),
             QStringList{QStringLiteral("代表队“一队”（T500）的“") + caption +
                         QStringLiteral("”已被另一工作站修改，保存未完成，数据库中的记录未改变。"
                                        "列表已重新读取：该项现为另一工作站保存的内容，"
                                        "您的其他修改仍保留，请检查后再保存。")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_BZ = '也改了'")),
             qint64(0));
    QVERIFY(m_a.form->If_data_change);
    Tteamevt_FM *a = m_a.form;
    const QString field = a->ttxm_View->column(theirColumn)->fieldName();
    QVERIFY(a->TTXM_DS->locate(QStringLiteral("FN_ID"), 500));
    QCOMPARE(a->TTXM_DS->field(field).asString(), theirs.toString());
    QVERIFY(a->TTXM_DS->locate(QStringLiteral("FN_ID"), 600));
    QCOMPARE(a->TTXM_DS->field(QStringLiteral("FC_BZ")).asString(), QStringLiteral("也改了"));
    QCOMPARE(a->TTXM_DS->field(QStringLiteral("gridmark")).asInteger(), 1);
    m_dialogs->clear();
    a->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList());
    QVERIFY(!a->If_data_change);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_ID = 500 AND ") + where),
             qint64(1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FN_ID = 600 AND "
                                  "FC_BZ = '也改了'")),
             qint64(1));
}

void TeamStations::teamsInDoubtAreSettledOnTheServer_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another station does after the uncertain save
    QTest::addColumn<QString>("refusal");   // after the team's name and number
    QTest::newRow("the new team deleted")
        << QStringLiteral("DELETE FROM kvl_ttxmb WHERE FC_DBD_MC = '新队'")
        << QStringLiteral("不在数据库中：上次保存时与数据库服务器的连接中断，未能存入，或已被"
                          "另一工作站删除。保存未完成，数据库中的记录未改变。此行仍在列表中，"
                          "再保存一次将重新添加。");
    QTest::newRow("the new team changed")
        << QStringLiteral("UPDATE kvl_ttxmb SET FC_BZ = '别处' WHERE FC_DBD_MC = '新队'")
        << QStringLiteral("的“备注”已被另一工作站修改，保存未完成，数据库中的记录未改变。"
                          "列表已重新读取：该项现为另一工作站保存的内容，您的其他修改仍保留，"
                          "请检查后再保存。");
}

// A's save of a new team and an edit of 一队 is stored, but its COMMIT's answer is lost and the
// server cannot be asked. Another station then deletes or changes the new team; A's next save
// finds that on the server and refuses, naming the team, instead of bringing it back or undoing
// the change.
void TeamStations::teamsInDoubtAreSettledOnTheServer()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, refusal);
    addTeam(m_a, QStringLiteral("团体赛"), QStringLiteral("新队"));
    Tteamevt_FM *a = m_a.form;
    const qint64 id = a->TTXM_DS->field(QStringLiteral("FN_ID")).asInt64();
    const QString number = a->TTXM_DS->field(QStringLiteral("FC_TTBH")).asString();
    remark(m_a, 500, QStringLiteral("改了"));
    {
        kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
        QVERIFY(relayed.connected());
        relayed.relay().cutAtCommit(kvltest::TcpRelay::CommitCut::AfterServer, true);
        a->ttxm_bc_Button->click();
        QCOMPARE(relayed.relay().commitsCut(), 1);
    }
    QCOMPARE(warnings().size(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新队'")),
             qint64(1));
    m_db->exec(meanwhile);
    m_dialogs->clear();
    use(m_a)->ttxm_bc_Button->click();
    QCOMPARE(warnings(), QStringList{QStringLiteral("代表队“新队”（") + number +
                                     QStringLiteral("）") + refusal});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM kvl_ttxmb WHERE FC_DBD_MC = '新队' AND "
                                  "FC_BZ = '' ")),
             qint64(0));
    QVERIFY(a->If_data_change);
    QVERIFY(a->TTXM_DS->locate(QStringLiteral("FN_ID"), id));
}

void TeamStations::memberMoveWithLostAnswer_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("unreachable");
    for (const char *button : {"tj_Button", "sc_Button"})
        kvltest::forEachLostCommitCase([button](const char *name, int cut, bool unreachable) {
            QTest::addRow("%s: %s", button, name)
                << QString::fromLatin1(button) << cut << unreachable;
        });
}

// A moves 甲三 into 一队 (or 甲一 out of it) and the answer to its COMMIT is lost: with the
// server reachable A is told what it holds (done without a word, or not done); unreachable, A
// is told that it cannot be known, never that it failed.
void TeamStations::memberMoveWithLostAnswer()
{
    QFETCH(QString, button);
    QFETCH(int, cut);
    QFETCH(bool, unreachable);
    const bool join = button == QLatin1String("tj_Button");
    QVERIFY(focusTeam(m_a, 500));
    Tteamevt_FM *a = m_a.form;
    QVERIFY((join ? a->ClientDataSet4 : a->ClientDataSet5)
                ->locate(QStringLiteral("FN_ID"), join ? 103 : 101));
    const QString teamOf =
        QStringLiteral("SELECT IFNULL(FN_TTID, 0) FROM kvl_ydybsxmb WHERE FN_ID = ") +
        (join ? QStringLiteral("1103") : QStringLiteral("1101"));
    const bool stored = cut == int(kvltest::TcpRelay::CommitCut::AfterServer);
    {
        kvltest::RelayedService relayed(m_settings, [&] { use(m_a); });
        QVERIFY(relayed.connected());
        relayed.relay().cutAtCommit(kvltest::TcpRelay::CommitCut(cut), unreachable);
        a->findChild<QPushButton *>(button)->click();
        QCOMPARE(relayed.relay().commitsCut(), 1);
        // A release not stored is run again; a join not stored is told not done.
        const bool member = join ? stored : !stored && unreachable;
        QCOMPARE(count(teamOf), qint64(member ? 500 : 0));
        const QStringList told = warnings();
        if (unreachable) {
            // The lists read after it fail as well, and say so.
            QVERIFY2(told.contains(
                         join
                             ? QStringLiteral("加入代表队时与数据库服务器的连接中断，无法确定运动员"
                                              "是否已加入代表队，请重新打开团体项目查看。")
                             : QStringLiteral("退出代表队时与数据库服务器的连接中断，无法确定运动员"
                                              "是否已退出代表队，请重新打开团体项目查看。")),
                     qPrintable(told.join(QLatin1Char('\n'))));
            return;
        }
        QCOMPARE(told, !join || stored
                           ? QStringList()
                           : QStringList{QStringLiteral("运动员未能加入代表队，请重试。")});
    }
    QCOMPARE(ids(a->ClientDataSet5).contains(QStringLiteral("103")), join && stored);
}

void TeamStations::fullTeamIsReadAgainBeforeTheRefusal_data()
{
    QTest::addColumn<QString>("meanwhile"); // station B, on the team full in both lists
    QTest::addColumn<QString>("told");
    QTest::addColumn<qint64>("joined"); // the team of 甲五's registration afterwards
    QTest::newRow("B empties it") << "qbsc_Button" << QString() << qint64(500);
    QTest::newRow("B deletes it") << "ttxm_sc_Button"
                                  << QStringLiteral("此代表队已不在数据库中，请重新打开团体项目。")
                                  << qint64(0);
    QTest::newRow("still full") << QString() << QStringLiteral("此代表队人数为：4人，人数已满。")
                                << qint64(0);
}

// 一队 (size 4) holds 甲一 to 甲四 in both stations' lists; B empties or deletes it. A's join
// of 甲五 reads the members again before it says the team is full: what it says is true.
void TeamStations::fullTeamIsReadAgainBeforeTheRefusal()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, told);
    QFETCH(qint64, joined);
    m_db->exec(QStringLiteral("UPDATE kvl_ydybsxmb SET FN_TTID = 500, FC_TTBH = 'T500' WHERE "
                              "FN_ID IN (1103, 1104)"));
    for (Station *s : {&m_a, &m_b}) {
        use(*s)->shown();
        QVERIFY(focusTeam(*s, 500));
        QCOMPARE(s->form->ClientDataSet5->recordCount(), 4);
    }
    if (!meanwhile.isEmpty()) {
        m_dialogs->answers = {QMessageBox::Ok};
        use(m_b)->findChild<QPushButton *>(meanwhile)->click();
        m_dialogs->clear();
    }
    Tteamevt_FM *a = use(m_a);
    QVERIFY(a->ClientDataSet4->locate(QStringLiteral("FN_ID"), 105));
    a->tj_Button->click();
    QCOMPARE(warnings(), told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(
        count(QStringLiteral("SELECT IFNULL(FN_TTID, 0) FROM kvl_ydybsxmb WHERE FN_ID = 1105")),
        joined);
}

QTEST_MAIN(TeamStations)
#include "tst_team_stations.moc"
