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
    void changesClearWhatHangsOnThem_data();
    void changesClearWhatHangsOnThem();
    void filtersListTheirRows_data();
    void filtersListTheirRows();
    void heatListedAsShown();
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
    void pickWithMouse(QComboBox *box, const QString &text);
    void applySteps(const QStringList &steps);
    QStringList listedIds() const;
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

// As the operator picks with the mouse: a click on the box opens its list (the box is entered
// first when it was not), and the click on the entry closes the list, which gives the focus
// back to the box, before the entry is chosen.
void ResultqForm::pickWithMouse(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    // A release soon after the opening click counts as part of that click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QRect item = list->visualRect(list->model()->index(index, box->modelColumn()));
    const QPoint at(list->viewport()->width() / 2, item.center().y());
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(box->currentText(), text);
}

// Steps "box=value" in order, each box entered and chosen as the user does.
void ResultqForm::applySteps(const QStringList &steps)
{
    const std::map<QString, QComboBox *> boxes = {
        {QStringLiteral("xb"), m_form->cj_xb_CB},   {QStringLiteral("jb"), m_form->cj_jb_LKCB},
        {QStringLiteral("dw"), m_form->cj_dw_LKCB}, {QStringLiteral("ydy"), m_form->cxcj_ydy_LKCB},
        {QStringLiteral("xm"), m_form->cj_xm_LKCB}, {QStringLiteral("sc"), m_form->cj_sc_CB},
        {QStringLiteral("zs"), m_form->cj_zs_CB},   {QStringLiteral("ls"), m_form->cj_ls_CB}};
    for (const QString &step : steps) {
        const QStringList parts = step.split(u'=');
        choose(boxes.at(parts[0]), parts[1]);
    }
}

// The ids of the listed results in the list's order.
QStringList ResultqForm::listedIds() const
{
    QStringList ids;
    kvl::DataSet *ds = m_form->ClientDataSet5;
    const int id = ds->fieldIndex(QStringLiteral("FN_ID"));
    for (int r = 0; r < ds->recordCount(); ++r)
        ids << ds->visibleValue(r, id).toString();
    return ids;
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
    const QStringList secondLevel{QStringLiteral("篮球"), QStringLiteral("4×400米接力"),
                                  QStringLiteral("无")};
    QCOMPARE(items(m_form->cj_xm_LKCB), secondLevel);
    choose(m_form->cj_jb_LKCB, QStringLiteral("甲组"), false);
    QCOMPARE(items(m_form->cj_xm_LKCB), secondLevel);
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
    QCOMPARE(items(m_form->cxcj_ydy_LKCB),
             (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral(" 王五 "),
                          QStringLiteral("赵六"), QStringLiteral("吴九"), QStringLiteral("钱一"),
                          QStringLiteral("无")}));
    // A level change takes the unit and its athletes with it.
    choose(m_form->cj_jb_LKCB, QStringLiteral("乙组"));
    QVERIFY(m_form->cj_dw_LKCB->currentText().isEmpty());
    QCOMPARE(m_form->cxcj_ydy_LKCB->count(), 0);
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

// The round box driven as the operator drives it. Keys change the choice without leaving the
// box: only the first change after entering it refills the groups. A mouse pick enters the box
// again before it chooses, so it refills, as coming back to the box does.
void ResultqForm::secondRoundWithoutLeavingDoesNotRefill()
{
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    narrow(QStringLiteral("男"), QStringLiteral("甲组"), QStringLiteral("100米"));
    kvl::ChoiceComboBox *round = m_form->cj_sc_CB;
    QCOMPARE(items(round), (QStringList{"0", "1", "2"}));
    round->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(round->hasFocus());
    QVERIFY(m_form->if_change);
    QTest::keyClick(round, Qt::Key_End); // round 2: one group
    QCOMPARE(round->currentText(), QStringLiteral("2"));
    QCOMPARE(items(m_form->cj_zs_CB), QStringList{"1"});
    QTest::keyClick(round, Qt::Key_Up); // round 1, still in the box: no refill
    QCOMPARE(round->currentText(), QStringLiteral("1"));
    QCOMPARE(items(m_form->cj_zs_CB), QStringList{"1"});
    QTest::keyClick(round, Qt::Key_Down); // round 2 again, still no refill
    QCOMPARE(round->currentText(), QStringLiteral("2"));
    pickWithMouse(round, QStringLiteral("1"));
    QCOMPARE(items(m_form->cj_zs_CB), (QStringList{"1", "2"}));
    // Leaving the box and coming back arms it again for a key.
    m_form->qd_Button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_form->qd_Button->hasFocus());
    round->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(round->hasFocus());
    QTest::keyClick(round, Qt::Key_Down);
    QCOMPARE(round->currentText(), QStringLiteral("2"));
    QCOMPARE(items(m_form->cj_zs_CB), QStringList{"1"});
    // A new event hides round, group and heat again.
    pickWithMouse(m_form->cj_xm_LKCB, QStringLiteral("无"));
    QVERIFY(round->isHidden());
    QVERIFY(m_form->cj_zs_CB->isHidden());
    QCOMPARE(m_form->cj_zs_CB->count(), 0);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

void ResultqForm::groupsAndHeats()
{
    narrow(QStringLiteral("男"), QStringLiteral("乙组"), QStringLiteral("篮球"));
    QCOMPARE(items(m_form->cj_sc_CB), (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    choose(m_form->cj_sc_CB, QStringLiteral("1"));
    QCOMPARE(items(m_form->cj_zs_CB), (QStringList{QStringLiteral("1")}));
    QVERIFY(m_form->cj_ls_CB->isHidden());
    choose(m_form->cj_zs_CB, QStringLiteral("1"));
    // Heats 1 and 3 were played: those two are offered, heat 2 is not.
    QCOMPARE(items(m_form->cj_ls_CB), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    QVERIFY(!m_form->X_Label3->isHidden());
    QVERIFY(m_form->cj_ls_CB->currentText().isEmpty());
    // Round 0 has no grouping: no group box.
    choose(m_form->cj_sc_CB, QStringLiteral("0"));
    QVERIFY(m_form->cj_zs_CB->isHidden());
    QVERIFY(m_form->cj_ls_CB->isHidden());
}

// A change of sex, level or event: every box below it that was filled for the old choice is
// cleared and hidden, the lists are those of the new choice, and "确定" filters by nothing
// that no longer applies.
void ResultqForm::changesClearWhatHangsOnThem_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("change"); // box=value
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("level after event, round and group")
        << QStringLiteral("xb=男,jb=乙组,xm=4×400米接力,sc=1,zs=1").split(u',')
        << QStringLiteral("jb=甲组") << QStringList{"100米", "无"}
        << QStringLiteral("614,602,601,621,604,603,605,606").split(u',');
    QTest::newRow("level after a heat")
        << QStringLiteral("xb=男,jb=乙组,xm=篮球,sc=1,zs=1,ls=3").split(u',')
        << QStringLiteral("jb=甲组") << QStringList{"100米", "无"}
        << QStringLiteral("614,602,601,621,604,603,605,606").split(u',');
    QTest::newRow("sex after event and round")
        << QStringLiteral("xb=男,jb=甲组,xm=100米,sc=1").split(u',') << QStringLiteral("xb=女")
        << QStringList{"跳远", "无"} << QStringList{"607", "608"};
    QTest::newRow("level after unit and athlete")
        << QStringLiteral("xb=女,jb=甲组,dw=二中,ydy=周八").split(u',') << QStringLiteral("jb=乙组")
        << QStringList{"无"} << QStringList{};
    QTest::newRow("sex to 全 after event and round")
        << QStringLiteral("xb=男,jb=甲组,xm=100米,sc=2").split(u',') << QStringLiteral("xb=全")
        << QStringList{"100米", "跳远", "无"}
        << QStringLiteral("607,608,614,602,601,621,604,603,605,606").split(u',');
}

void ResultqForm::changesClearWhatHangsOnThem()
{
    QFETCH(QStringList, before);
    QFETCH(QString, change);
    QFETCH(QStringList, events);
    QFETCH(QStringList, listed);
    applySteps(before);
    applySteps({change});
    for (QComboBox *box : {static_cast<QComboBox *>(m_form->cj_dw_LKCB),
                           static_cast<QComboBox *>(m_form->cxcj_ydy_LKCB)})
        QVERIFY(box->currentText().isEmpty());
    QCOMPARE(m_form->cxcj_ydy_LKCB->count(), 0);
    for (kvl::ChoiceComboBox *box : {m_form->cj_sc_CB, m_form->cj_zs_CB, m_form->cj_ls_CB}) {
        QVERIFY(box->isHidden());
        QCOMPARE(box->count(), 0);
        QVERIFY(box->currentText().isEmpty());
    }
    for (QLabel *label : {m_form->X_Label1, m_form->X_Label2, m_form->X_Label3})
        QVERIFY(label->isHidden());
    QCOMPARE(items(m_form->cj_xm_LKCB), events);
    QVERIFY(m_form->cj_xm_LKCB->currentText().isEmpty());
    // A round box entered and changed now builds nothing from the event that went.
    const QString last = m_form->S_SQL;
    m_form->OB_LKCBEnter();
    m_form->cj_sc_CB->addItem(QStringLiteral("1"));
    m_form->cj_sc_CB->setCurrentIndex(0);
    QCOMPARE(m_form->S_SQL, last);
    m_form->cj_sc_CB->clear();
    m_form->qd_ButtonClick();
    QStringList got = listedIds();
    QCOMPARE(got, listed);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

// Each filter lists exactly its rows (an item in the wrong place would list others), in the
// order of round, group and value.
void ResultqForm::filtersListTheirRows_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("unit") << QStringLiteral("xb=男,jb=甲组,dw=二中").split(u',')
                          << QStringList{"602", "604", "605"};
    QTest::newRow("athlete") << QStringLiteral("xb=男,jb=甲组,dw=一中,ydy=张三").split(u',')
                             << QStringList{"601", "606"};
    QTest::newRow("round") << QStringLiteral("xb=男,jb=甲组,xm=100米,sc=2").split(u',')
                           << QStringList{"605", "606"};
    QTest::newRow("round 0: none held")
        << QStringLiteral("xb=男,jb=甲组,xm=100米,sc=0").split(u',') << QStringList{};
    QTest::newRow("group") << QStringLiteral("xb=男,jb=甲组,xm=100米,sc=1,zs=2").split(u',')
                           << QStringList{"621", "604", "603"};
    QTest::newRow("heat 1, larger is better")
        << QStringLiteral("xb=男,jb=乙组,xm=篮球,sc=1,zs=1,ls=1").split(u',')
        << QStringList{"609", "610"};
    QTest::newRow("heat 3 of the relay")
        << QStringLiteral("xb=男,jb=乙组,xm=4×400米接力,sc=1,zs=1,ls=3").split(u',')
        << QStringList{"620", "619"};
    QTest::newRow("unit and event")
        << QStringLiteral("xb=男,jb=乙组,dw=二中,xm=4×400米接力").split(u',')
        << QStringList{"620", "618"};
}

void ResultqForm::filtersListTheirRows()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    applySteps(steps);
    m_form->qd_ButtonClick();
    QCOMPARE(listedIds(), listed);
    QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->texts().join(u'|')));
}

// Heat 3 as the grid shows it: the columns of a match, cell by cell.
void ResultqForm::heatListedAsShown()
{
    applySteps(QStringLiteral("xb=男,jb=乙组,xm=4×400米接力,sc=1,zs=1,ls=3").split(u','));
    m_form->qd_ButtonClick();
    QStringList rows;
    QAbstractItemModel *model = m_form->cjl_View->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!m_form->cjl_View->isColumnHidden(c))
                cells << model->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    QCOMPARE(visibleCaptions(),
             (QStringList{"单位", "姓名", "成绩", "名次", "分数", "总分", "胜负"}));
    QCOMPARE(rows, (QStringList{"二中|二中接力队()|3:32.00|1|2|3|胜",
                                "一中|一中接力队()|3:40.00|2|0|2|负"}));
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
        << QStringLiteral("xb=男,jb=乙组,xm=篮球,sc=1,zs=1,ls=3").split(u',')
        << QStringLiteral("级别,性别,比赛项目,赛次,分组,轮次,达标,纪录").split(u',');
    Q_UNUSED(always);
}

void ResultqForm::columnsByFilterState()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, hidden);
    applySteps(steps);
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
    // An empty result decides by the ordering alone: round 0 was not held.
    choose(m_form->cj_sc_CB, QStringLiteral("0"));
    m_form->qd_ButtonClick();
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 0);
    QCOMPARE(m_form->cjl_View->column(QStringLiteral("cxcj_fs_Column"))->isVisible(),
             ordering >= 2);
}

void ResultqForm::confirmWithoutFiltersListsTheMeet()
{
    m_form->qd_ButtonClick();
    kvl::DataSet *ds = m_form->ClientDataSet5;
    QVERIFY(!ds->controlsDisabled());
    // Every result of the meet and category by round, then group, then value ascending (no
    // event chosen; the missing value first); 611 and 612 tie.
    QString got = listedIds().join(u',');
    got.replace(QStringLiteral("612,611"), QStringLiteral("611,612"));
    QCOMPARE(got, QStringLiteral("613,610,611,612,609,607,608,614,602,601,617,620,618,619,"
                                 "621,604,603,605,606"));
    // The places as stored: nothing re-ranked.
    QCOMPARE(places().at(601), 2);
    QCOMPARE(places().at(621), 0);
    QCOMPARE(m_form->cjl_View->model()->rowCount(), 19);
}

void ResultqForm::rerank_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("ordering");
    // Every listed row: "ids:places", ids and places split by "/" where rows tie (the tie
    // takes those places in either order).
    QTest::addColumn<QString>("expected");
    // Smaller is better: ascending across both rounds and groups; ties take consecutive
    // places; rows without a valid result, the missing value among them, 9999 and no number
    // of the valid ones.
    const QString timed = QStringLiteral("621:9999,604:9999,605:1,602:2,601/603:3/4,606:9999");
    QTest::newRow("timed event, by result") << "男"
                                            << "甲组"
                                            << "100米" << 0 << timed;
    QTest::newRow("timed event, by place: still by value") << "男"
                                                           << "甲组"
                                                           << "100米" << 1 << timed;
    QTest::newRow("field event: larger is better") << "女"
                                                   << "甲组"
                                                   << "跳远" << 0 << "608:1,607:2";
    // Points and totals: most first, whatever the event's direction; a result without a value
    // gets no place by points either.
    QTest::newRow("timed event by points")
        << "男"
        << "甲组"
        << "100米" << 2 << "605:1,601/602/603:2/3/4,604/606/621:9999/9999/9999";
    QTest::newRow("match event by points") << "男"
                                           << "乙组"
                                           << "篮球" << 2 << "609:1,611:2,612:3,610:4,613:9999";
    QTest::newRow("smaller-is-better match by result")
        << "男"
        << "乙组"
        << "4×400米接力" << 0 << "617:1,620:2,618:3,619:4";
    QTest::newRow("smaller-is-better match by points")
        << "男"
        << "乙组"
        << "4×400米接力" << 2 << "617/620:1/2,618/619:3/4";
    QTest::newRow("smaller-is-better match by total")
        << "男"
        << "乙组"
        << "4×400米接力" << 3 << "620:1,617/619:2/3,618:4";
    // Without an event: ascending by value, descending by points.
    QTest::newRow("no event, by result")
        << "男"
        << "甲组"
        << "" << 0 << "621:9999,604:9999,614:1,605:2,602:3,601/603:4/5,606:9999";
    QTest::newRow("no event, by total")
        << ""
        << ""
        << "" << 3
        << "605:1,608:2,607:3,609:4,611:5,620:6,610/617/619:7/8/9,612:10,"
           "601/602/603/614/618:11/12/13/14/15,604/606/621/613:9999/9999/9999/9999";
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
    QVERIFY(!m_form->ClientDataSet5->controlsDisabled());
    const std::map<qint64, int> got = places();
    std::set<qint64> named;
    for (const QString &entry : expected.split(u',')) {
        std::multiset<int> gotPlaces, wantPlaces;
        for (const QString &id : entry.section(u':', 0, 0).split(u'/')) {
            QVERIFY2(got.count(id.toLongLong()), qPrintable(id + QStringLiteral(" not listed")));
            gotPlaces.insert(got.at(id.toLongLong()));
            named.insert(id.toLongLong());
        }
        for (const QString &place : entry.section(u':', 1).split(u'/'))
            wantPlaces.insert(place.toInt());
        QVERIFY2(gotPlaces == wantPlaces, qPrintable(entry));
    }
    QCOMPARE(named.size(), got.size()); // every listed row is named
    // The places live in memory only.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT FN_BS_MC FROM kvl_bscj WHERE FN_ID = 604")),
             std::optional<QString>(QStringLiteral("0")));
}

void ResultqForm::failedResultsReadWarns()
{
    m_form->qd_ButtonClick();
    QCOMPARE(m_form->ClientDataSet5->recordCount(), 19);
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
