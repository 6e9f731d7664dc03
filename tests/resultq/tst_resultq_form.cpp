// The results form against a small meet on the real server: creation, the arming rule, the
// cascades, the columns shown for each filter state, re-ranking, failed reads and printing.

#include "CommonInterfaceRealization.h"
#include "F_Common.h"
#include "UniIterfaceRealization.h"
#include "choicecombobox.h"
#include "dataset.h"
#include "dialogs.h"
#include "gridcolumn.h"
#include "gridview.h"
#include "lookupcombobox.h"
#include "pluginservices.h"
#include "resultfixture.h"
#include "resultq_Form.h"
#include "testdb.h"
#include "unistate.h"
#include "utf16text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

using kvl::plugin::G_ComIF;
using kvl::plugin::G_UniDataIF;

namespace {

const QStringList AllColumns = {
    QStringLiteral("级别"), QStringLiteral("性别"),     QStringLiteral("单位"),
    QStringLiteral("姓名"), QStringLiteral("比赛项目"), QStringLiteral("赛次"),
    QStringLiteral("分组"), QStringLiteral("轮次"),     QStringLiteral("成绩"),
    QStringLiteral("名次"), QStringLiteral("分数"),     QStringLiteral("总分"),
    QStringLiteral("胜负"), QStringLiteral("达标"),     QStringLiteral("纪录")};

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

class ResultqForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void creationLoadsLevelsWithTheMemoryRow();
    void aChangeWithoutEnterDoesNothing();
    void levelAndUnitCascades();
    void roundsOffered_data();
    void roundsOffered();
    void secondRoundWithoutLeavingDoesNotRefill();
    void groupsAndHeats();
    void columnsByFilterState_data();
    void columnsByFilterState();
    void pointsColumns_data();
    void pointsColumns();
    void confirmWithoutFiltersListsTheMeet();
    void rerank_data();
    void rerank();
    void failedResultsReadWarns();
    void printOnlyInAthletics_data();
    void printOnlyInAthletics();

private:
    void makeForm();
    void choose(QComboBox *box, const QString &text, bool enter = true);
    void narrow(const QString &sex, const QString &level, const QString &event);
    QStringList visibleCaptions() const;
    std::map<qint64, int> places() const;

    kvltest::DbSettings m_settings;
    std::unique_ptr<kvltest::TestDb> m_db;
    std::unique_ptr<kvltest::PluginServices> m_services;
    std::unique_ptr<QWidget> m_page;
    Tresultq_FM *m_form = nullptr;
    std::unique_ptr<kvl::ScriptedDialogs> m_dialogs;
    QTemporaryDir m_logDir;
};

void ResultqForm::initTestCase()
{
    m_settings = kvltest::TestDb::freshDatabase(QStringLiteral("kvl_resultq_form"));
    m_db = std::make_unique<kvltest::TestDb>(m_settings.database);
    m_db->execScript(QString::fromUtf8(resultfixture::Sql));
    m_services = std::make_unique<kvltest::PluginServices>();
    G_ComIF->SetKVLID(resultfixture::Meet);
    G_ComIF->SetBSXMLB(1);
    G_ComIF->Setstring(kvl::u16(qEnvironmentVariable("KVL_RECORDING_REPORT_DIR")), 5);
    qputenv("KVL_REPORT_LOG", QFile::encodeName(m_logDir.filePath(QStringLiteral("report.log"))));
    QVERIFY(kvltest::PluginServices::connect(m_settings));
    m_dialogs = std::make_unique<kvl::ScriptedDialogs>();
}

void ResultqForm::cleanupTestCase()
{
    m_page.reset();
    m_dialogs.reset();
    m_services.reset();
    m_db.reset();
}

void ResultqForm::makeForm()
{
    m_form = kvltest::openForm<Tresultq_FM>(m_page, {1400, 700});
    m_dialogs->clear(); // the test tree has no skin package: its error box is no concern here
}

void ResultqForm::init()
{
    G_ComIF->SetBSXMLB(1);
    makeForm();
}

void ResultqForm::cleanup()
{
    m_page.reset();
    m_form = nullptr;
}

// As the user does it: entering the box (which arms the handlers), then choosing.
void ResultqForm::choose(QComboBox *box, const QString &text, bool enter)
{
    if (enter)
        m_form->OB_LKCBEnter();
    const int index = box->findText(text);
    QVERIFY2(index >= 0 || text.isEmpty(), qPrintable(text));
    box->setCurrentIndex(index);
}

void ResultqForm::narrow(const QString &sex, const QString &level, const QString &event)
{
    choose(m_form->cj_xb_CB, sex, false);
    choose(m_form->cj_jb_LKCB, level);
    choose(m_form->cj_xm_LKCB, event);
}

QStringList ResultqForm::visibleCaptions() const
{
    QStringList shown;
    for (kvl::GridColumn *c : m_form->cjl_View->columns())
        if (c->isVisible())
            shown << c->caption();
    return shown;
}

std::map<qint64, int> ResultqForm::places() const
{
    std::map<qint64, int> result;
    kvl::DataSet *ds = m_form->ClientDataSet5;
    for (int r = 0; r < ds->recordCount(); ++r)
        result[ds->visibleValue(r, ds->fieldIndex(QStringLiteral("FN_ID"))).toLongLong()] =
            ds->visibleValue(r, ds->fieldIndex(QStringLiteral("FN_BS_MC"))).toInt();
    return result;
}

void ResultqForm::creationLoadsLevelsWithTheMemoryRow()
{
    QCOMPARE(items(m_form->cj_jb_LKCB),
             (QStringList{QStringLiteral("甲组"), QStringLiteral("乙组"), QStringLiteral("无")}));
    kvl::DataSet *levels = m_form->ClientDataSet1;
    levels->last();
    QVERIFY(levels->field(QStringLiteral("FN_ID")).asInt64() > 0); // a server id, never written
    QVERIFY(!m_form->if_change);
    QVERIFY(m_form->cj_jb_LKCB->currentText().isEmpty());
    QVERIFY(m_form->cj_xb_CB->currentText().isEmpty());
    QCOMPARE(items(m_form->cj_xb_CB),
             (QStringList{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("全")}));
    QCOMPARE(m_form->pxlx_Buttons->checkedId(), 0);
    QVERIFY(!m_form->cpmc_CB->isChecked());
    for (QWidget *w :
         {static_cast<QWidget *>(m_form->cj_sc_CB), static_cast<QWidget *>(m_form->cj_zs_CB),
          static_cast<QWidget *>(m_form->cj_ls_CB), static_cast<QWidget *>(m_form->X_Label1),
          static_cast<QWidget *>(m_form->X_Label2), static_cast<QWidget *>(m_form->X_Label3)})
        QVERIFY(w->isHidden());
    QCOMPARE(m_form->cj_dw_LKCB->count(), 0);
    QCOMPARE(m_form->cj_xm_LKCB->count(), 0);
}

void ResultqForm::aChangeWithoutEnterDoesNothing()
{
    choose(m_form->cj_jb_LKCB, QStringLiteral("甲组"), false);
    QCOMPARE(m_form->cj_dw_LKCB->count(), 0);
    QCOMPARE(m_form->cj_xm_LKCB->count(), 0);
    // Armed once, the first change has its effect and disarms.
    choose(m_form->cj_jb_LKCB, QStringLiteral("乙组"));
    QVERIFY(!m_form->if_change);
    QCOMPARE(items(m_form->cj_xm_LKCB),
             (QStringList{QStringLiteral("篮球"), QStringLiteral("无")}));
    choose(m_form->cj_jb_LKCB, QStringLiteral("甲组"), false);
    QCOMPARE(items(m_form->cj_xm_LKCB),
             (QStringList{QStringLiteral("篮球"), QStringLiteral("无")}));
}

void ResultqForm::levelAndUnitCascades()
{
    choose(m_form->cj_xb_CB, QStringLiteral("男"), false);
    choose(m_form->cj_jb_LKCB, QStringLiteral("甲组"));
    QCOMPARE(items(m_form->cj_dw_LKCB),
             (QStringList{QStringLiteral("一中"), QStringLiteral("二中"), QStringLiteral("无")}));
    // Men of 甲组 have results in 100米 only (the grouping without a code is no event).
    QCOMPARE(items(m_form->cj_xm_LKCB),
             (QStringList{QStringLiteral("100米"), QStringLiteral("无")}));
    QCOMPARE(m_form->cxcj_ydy_LKCB->count(), 0);
    choose(m_form->cj_dw_LKCB, QStringLiteral("二中"));
    QCOMPARE(items(m_form->cxcj_ydy_LKCB),
             (QStringList{QStringLiteral("李四"), QStringLiteral("赵六"), QStringLiteral("无")}));
    // "无" drops the unit filter: every athlete of the level and sex.
    choose(m_form->cj_dw_LKCB, QStringLiteral("无"));
    QCOMPARE(m_form->cxcj_ydy_LKCB->count(), 6);
    // A level change leaves the athlete list as it was.
    choose(m_form->cj_jb_LKCB, QStringLiteral("乙组"));
    QCOMPARE(m_form->cxcj_ydy_LKCB->count(), 6);
}

void ResultqForm::roundsOffered_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("rounds"); // empty: the round box stays hidden
    const QStringList two{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("men, level and event") << "男"
                                          << "甲组"
                                          << "100米" << two;
    QTest::newRow("women's field event")
        << "女"
        << "甲组"
        << "跳远" << QStringList{QStringLiteral("0"), QStringLiteral("1")};
    QTest::newRow("sex 全") << "全"
                            << "甲组"
                            << "100米" << QStringList();
    QTest::newRow("no sex") << ""
                            << "甲组"
                            << "100米" << QStringList();
    QTest::newRow("level 无") << "男"
                              << "无"
                              << "100米" << QStringList();
    QTest::newRow("event 无") << "男"
                              << "甲组"
                              << "无" << QStringList();
    QTest::newRow("no grouping for that sex") << "女"
                                              << "甲组"
                                              << "100米" << QStringList();
}

void ResultqForm::roundsOffered()
{
    QFETCH(QString, sex);
    QFETCH(QString, level);
    QFETCH(QString, event);
    QFETCH(QStringList, rounds);
    // The event list of 甲组 over both sexes holds every event named here.
    choose(m_form->cj_jb_LKCB, QStringLiteral("甲组"));
    choose(m_form->cj_xb_CB, sex, false);
    if (level != QStringLiteral("甲组"))
        choose(m_form->cj_jb_LKCB, level, false);
    choose(m_form->cj_xm_LKCB, event);
    QCOMPARE(!m_form->cj_sc_CB->isHidden(), !rounds.isEmpty());
    QCOMPARE(!m_form->X_Label1->isHidden(), !rounds.isEmpty());
    QCOMPARE(items(m_form->cj_sc_CB), rounds);
    QVERIFY(m_form->cj_sc_CB->currentText().isEmpty()); // offered, not chosen
}

void ResultqForm::secondRoundWithoutLeavingDoesNotRefill()
{
    narrow(QStringLiteral("男"), QStringLiteral("甲组"), QStringLiteral("100米"));
    choose(m_form->cj_sc_CB, QStringLiteral("2"));
    QCOMPARE(items(m_form->cj_zs_CB), (QStringList{QStringLiteral("1")}));
    choose(m_form->cj_sc_CB, QStringLiteral("1"), false);
    QCOMPARE(items(m_form->cj_zs_CB), (QStringList{QStringLiteral("1")}));
    choose(m_form->cj_sc_CB, QStringLiteral("2"), false);
    choose(m_form->cj_sc_CB, QStringLiteral("1"));
    QCOMPARE(items(m_form->cj_zs_CB), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // A new event hides round, group and heat again.
    choose(m_form->cj_xm_LKCB, QStringLiteral("无"));
    QVERIFY(m_form->cj_sc_CB->isHidden());
    QVERIFY(m_form->cj_zs_CB->isHidden());
    QCOMPARE(m_form->cj_zs_CB->count(), 0);
}

void ResultqForm::groupsAndHeats()
{
    narrow(QStringLiteral("男"), QStringLiteral("乙组"), QStringLiteral("篮球"));
    QCOMPARE(items(m_form->cj_sc_CB), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    choose(m_form->cj_sc_CB, QStringLiteral("1"));
    QCOMPARE(items(m_form->cj_zs_CB), (QStringList{QStringLiteral("1")}));
    QVERIFY(m_form->cj_ls_CB->isHidden());
    choose(m_form->cj_zs_CB, QStringLiteral("1"));
    // Heats 1 and 3 were played: two entries, numbered 1 and 2.
    QCOMPARE(items(m_form->cj_ls_CB), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QVERIFY(!m_form->X_Label3->isHidden());
    // Round 0 has no grouping: no group box.
    choose(m_form->cj_sc_CB, QStringLiteral("0"));
    QVERIFY(m_form->cj_zs_CB->isHidden());
    QVERIFY(m_form->cj_ls_CB->isHidden());
}

void ResultqForm::columnsByFilterState_data()
{
    QTest::addColumn<QStringList>("steps"); // box=value, in order ("!" before a value: no enter)
    QTest::addColumn<QStringList>("hidden");
    const QString always = QStringLiteral("分数,总分"); // decided by the ordering, see below
    QTest::newRow("nothing chosen")
        << QStringList() << QStringLiteral("性别,轮次,胜负").split(u',');
    QTest::newRow("sex 全, level 无") << QStringLiteral("xb=全,jb=无").split(u',')
                                      << QStringLiteral("级别,轮次,胜负").split(u',');
    QTest::newRow("sex left empty, level chosen")
        << QStringLiteral("jb=甲组").split(u',')
        << QStringLiteral("级别,性别,轮次,胜负").split(u',');
    QTest::newRow("unit and athlete")
        << QStringLiteral("xb=男,jb=甲组,dw=一中,ydy=张三").split(u',')
        << QStringLiteral("级别,性别,单位,姓名,轮次,胜负").split(u',');
    QTest::newRow("event, round and group")
        << QStringLiteral("xb=男,jb=甲组,xm=100米,sc=1,zs=1").split(u',')
        << QStringLiteral("级别,性别,比赛项目,赛次,分组,轮次,胜负").split(u',');
    QTest::newRow("heats offered, none chosen")
        << QStringLiteral("xb=男,jb=乙组,xm=篮球,sc=1,zs=1").split(u',')
        << QStringLiteral("级别,性别,比赛项目,赛次,分组,达标,纪录").split(u',');
    QTest::newRow("a heat chosen")
        << QStringLiteral("xb=男,jb=乙组,xm=篮球,sc=1,zs=1,ls=2").split(u',')
        << QStringLiteral("级别,性别,比赛项目,赛次,分组,轮次,达标,纪录").split(u',');
    Q_UNUSED(always);
}

void ResultqForm::columnsByFilterState()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, hidden);
    const std::map<QString, QComboBox *> boxes = {
        {QStringLiteral("xb"), m_form->cj_xb_CB},   {QStringLiteral("jb"), m_form->cj_jb_LKCB},
        {QStringLiteral("dw"), m_form->cj_dw_LKCB}, {QStringLiteral("ydy"), m_form->cxcj_ydy_LKCB},
        {QStringLiteral("xm"), m_form->cj_xm_LKCB}, {QStringLiteral("sc"), m_form->cj_sc_CB},
        {QStringLiteral("zs"), m_form->cj_zs_CB},   {QStringLiteral("ls"), m_form->cj_ls_CB}};
    for (const QString &step : steps) {
        const QStringList parts = step.split(u'=');
        choose(boxes.at(parts[0]), parts[1]);
    }
    m_form->pxlx_Buttons->button(2)->setChecked(true); // points columns shown
    m_form->qd_ButtonClick();
    QStringList expected = AllColumns;
    for (const QString &h : hidden)
        expected.removeAll(h);
    QCOMPARE(visibleCaptions(), expected);
}

void ResultqForm::pointsColumns_data()
{
    QTest::addColumn<int>("ordering");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("shown");
    QTest::newRow("by result, group kind 1") << 0 << "甲组"
                                             << "100米" << false;
    QTest::newRow("by place, group kind 1") << 1 << "甲组"
                                            << "100米" << false;
    QTest::newRow("by points") << 2 << "甲组"
                               << "100米" << true;
    QTest::newRow("by total") << 3 << "甲组"
                              << "100米" << true;
    QTest::newRow("by result, group kind 2") << 0 << "乙组"
                                             << "篮球" << true;
    QTest::newRow("by place, group kind 2") << 1 << "乙组"
                                            << "篮球" << true;
}

void ResultqForm::pointsColumns()
{
    QFETCH(int, ordering);
    QFETCH(QString, level);
    QFETCH(QString, event);
    QFETCH(bool, shown);
    narrow(QStringLiteral("男"), level, event);
    m_form->pxlx_Buttons->button(ordering)->setChecked(true);
    m_form->qd_ButtonClick();
    QVERIFY(m_form->ClientDataSet5->recordCount() > 0);
    QCOMPARE(m_form->cjl_View->column(QStringLiteral("cxcj_fs_Column"))->isVisible(), shown);
    QCOMPARE(m_form->cjl_View->column(QStringLiteral("cxcj_zs_Column"))->isVisible(), shown);
    // An empty result decides by the ordering alone.
    choose(m_form->cj_xb_CB, QStringLiteral("女"), false);
    m_form->qd_ButtonClick();
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 0);
    QCOMPARE(m_form->cjl_View->column(QStringLiteral("cxcj_fs_Column"))->isVisible(),
             ordering >= 2);
}

void ResultqForm::confirmWithoutFiltersListsTheMeet()
{
    m_form->qd_ButtonClick();
    kvl::DataSet *ds = m_form->ClientDataSet5;
    QCOMPARE(ds->recordCount(), 14);
    QVERIFY(!ds->controlsDisabled());
    // By round, then group, then value ascending (no event chosen).
    double lastValue = -1e18;
    int lastRound = -1, lastGroup = -1;
    for (ds->first(); !ds->eof(); ds->next()) {
        const int round = ds->field(QStringLiteral("FN_SC")).asInteger();
        const int group = ds->field(QStringLiteral("FN_FZ_BH")).asInteger();
        const double value = ds->field(QStringLiteral("FD_BSCJ")).asFloat();
        QVERIFY(round > lastRound || (round == lastRound && group >= lastGroup));
        if (round == lastRound && group == lastGroup)
            QVERIFY(value >= lastValue);
        lastRound = round;
        lastGroup = group;
        lastValue = value;
    }
    // The places as stored: nothing re-ranked.
    QCOMPARE(places().at(601), 2);
    QCOMPARE(m_form->cjl_View->model()->rowCount(), 14);
}

void ResultqForm::rerank_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("ordering");
    QTest::addColumn<QString>("expected"); // id:place in the order listed
    // Smaller is better: ascending across both rounds and groups; ties take consecutive
    // places, rows without a valid result 9999 and no number of the valid ones.
    QTest::newRow("timed event, by result")
        << "男"
        << "甲组"
        << "100米" << 0 << "604:9999,605:1,602:2,601:3,603:4,606:9999";
    QTest::newRow("timed event, by place: still by value")
        << "男"
        << "甲组"
        << "100米" << 1 << "604:9999,605:1,602:2,601:3,603:4,606:9999";
    QTest::newRow("field event: larger is better") << "女"
                                                   << "甲组"
                                                   << "跳远" << 0 << "608:1,607:2";
    // The event's direction holds for its points too.
    QTest::newRow("match event by points") << "男"
                                           << "乙组"
                                           << "篮球" << 2 << "609:1,611:2,612:3,610:4,613:9999";
    // Without an event: ascending by value, descending by points.
    QTest::newRow("no event, by result")
        << "男"
        << "甲组"
        << "" << 0 << "604:9999,614:1,605:2,602:3,601:4,603:5,606:9999";
    QTest::newRow("no event, by total") << ""
                                        << ""
                                        << "" << 3 << "605:1,608:2,607:3,609:4,611:5,610:6,612:7";
}

void ResultqForm::rerank()
{
    QFETCH(QString, sex);
    QFETCH(QString, level);
    QFETCH(QString, event);
    QFETCH(int, ordering);
    QFETCH(QString, expected);
    if (!sex.isEmpty())
        choose(m_form->cj_xb_CB, sex, false);
    if (!level.isEmpty())
        choose(m_form->cj_jb_LKCB, level);
    if (!event.isEmpty())
        choose(m_form->cj_xm_LKCB, event);
    m_form->pxlx_Buttons->button(ordering)->setChecked(true);
    m_form->cpmc_CB->setChecked(true);
    m_form->qd_ButtonClick();
    kvl::DataSet *ds = m_form->ClientDataSet5;
    QVERIFY(!ds->controlsDisabled());
    QStringList got;
    for (ds->first(); !ds->eof(); ds->next())
        got << QStringLiteral("%1:%2")
                   .arg(ds->field(QStringLiteral("FN_ID")).asInt64())
                   .arg(ds->field(QStringLiteral("FN_BS_MC")).asInteger());
    const QStringList want = expected.split(u',');
    // Rows of equal value may come in either order: compare the leading rows that the
    // expectation names, and ties by their set of places.
    if (got.size() > want.size()) {
        // "no event, by total" names the leaders only; the rest share 0 points.
        got = got.mid(0, want.size());
    }
    QCOMPARE(got.size(), want.size());
    std::map<QString, QString> gotPlace, wantPlace;
    for (const QString &g : got)
        gotPlace[g.section(u':', 0, 0)] = g.section(u':', 1);
    for (const QString &w : want)
        wantPlace[w.section(u':', 0, 0)] = w.section(u':', 1);
    QVERIFY(gotPlace.size() == wantPlace.size());
    for (const auto &[id, place] : wantPlace) {
        QVERIFY2(gotPlace.count(id),
                 qPrintable(id + QStringLiteral(" missing: ") + got.join(u',')));
        // The tie of 601 and 603 may take its two places either way round.
        if (id != QStringLiteral("601") && id != QStringLiteral("603"))
            QCOMPARE(gotPlace.at(id), place);
    }
    if (wantPlace.count(QStringLiteral("601"))) {
        const std::set<QString> tieGot{gotPlace.at(QStringLiteral("601")),
                                       gotPlace.at(QStringLiteral("603"))};
        const std::set<QString> tieWant{wantPlace.at(QStringLiteral("601")),
                                        wantPlace.at(QStringLiteral("603"))};
        QVERIFY(tieGot == tieWant);
    }
    // The places live in memory only.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT FN_BS_MC FROM kvl_bscj WHERE FN_ID = 604")),
             std::optional<QString>(QStringLiteral("0")));
}

void ResultqForm::failedResultsReadWarns()
{
    m_form->qd_ButtonClick();
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 14);
    m_db->exec(QStringLiteral("RENAME TABLE kvl_bscj TO kvl_bscj_away"));
    m_form->cpmc_CB->setChecked(true);
    m_form->qd_ButtonClick();
    m_db->exec(QStringLiteral("RENAME TABLE kvl_bscj_away TO kvl_bscj"));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("成绩查询失败，请重试。")});
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 0);
    QVERIFY(!m_form->ClientDataSet5->controlsDisabled());
    // A failed list read says so too, and still offers "无".
    m_db->exec(QStringLiteral("RENAME TABLE kvl_bscj TO kvl_bscj_away"));
    choose(m_form->cj_jb_LKCB, QStringLiteral("甲组"));
    m_db->exec(QStringLiteral("RENAME TABLE kvl_bscj_away TO kvl_bscj"));
    QCOMPARE(m_dialogs->texts().value(1), QStringLiteral("单位查询失败，请重试。"));
    QCOMPARE(items(m_form->cj_dw_LKCB), QStringList{QStringLiteral("无")});
    QCOMPARE(items(m_form->cj_xm_LKCB),
             (QStringList{QStringLiteral("100米"), QStringLiteral("跳远"), QStringLiteral("无")}));
}

void ResultqForm::printOnlyInAthletics_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("calls");
    QTest::newRow("athletics") << 1 << "OpenDataModule 1 1,DoReport 0 120012,CloseDataModule";
    QTest::newRow("ball games") << 2 << "OpenDataModule 1 1,CloseDataModule";
    QTest::newRow("other events") << 4 << "OpenDataModule 1 1,CloseDataModule";
}

void ResultqForm::printOnlyInAthletics()
{
    QFETCH(int, category);
    QFETCH(QString, calls);
    m_page.reset();
    QFile log(m_logDir.filePath(QStringLiteral("report.log")));
    log.remove();
    makeForm();
    G_ComIF->SetBSXMLB(category);
    m_form->DY_Button->click();
    m_form->close();
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()).trimmed().split(u'\n').join(u','), calls);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

QTEST_MAIN(ResultqForm)
#include "tst_resultq_form.moc"
