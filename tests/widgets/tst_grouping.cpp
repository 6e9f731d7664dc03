/*
 * Tests a grid view's grouping of rows, its group expansion, its band headers and a grid that
 * holds several views. Most tests build a GroupedView, add grouping columns or bands to its view,
 * then drive it through expansion, cursor moves, clicks or dataset edits. The resulting layout is
 * read back as text, so whole layouts compare as string lists. Group rows read as "caption : value
 * (count)", indented two spaces per level. Band tests check header geometry after pending events
 * have run, and the last test checks that a DataGrid shows only its active view.
 */
#include "gridfixture.h"

#include "bandheaderview.h"
#include "datagrid.h"
#include "datasource.h"
#include "gridmodel.h"
#include "gridview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace kvl;
using namespace kvltest;

namespace {

// Members are initialized in declaration order, so the data set and source exist before the view,
// and the view exists before hidden() adds columns to it. On destruction the view goes first,
// before the source and the data set it reads.
struct GroupedView
{
    std::unique_ptr<DataSet> ds = athleteSet(sampleAthletes());
    DataSource source{QStringLiteral("DataSource1")};
    GridView view{QStringLiteral("ydy_qk_View")};
    // The grouping columns start hidden, so an ungrouped grid shows only names, yet each can still
    // be passed to addGrouping.
    GridColumn *level = hidden(QStringLiteral("ydy_jb_Column"), QStringLiteral("级别"),
                               QStringLiteral("FC_CSJB_NAME"));
    GridColumn *unit = hidden(QStringLiteral("ydy_dw_Column"), QStringLiteral("单位"),
                              QStringLiteral("FC_CSDW_NAME"));
    GridColumn *sex =
        hidden(QStringLiteral("ydy_xb_Column"), QStringLiteral("性别"), QStringLiteral("FC_XB"));
    GridColumn *name = view.addColumn(QStringLiteral("ydy_xm_Column"), QStringLiteral("姓名"),
                                      QStringLiteral("FC_YDY_XM"));

    // The data set is attached before the view gets its source. The view is resized and shown so
    // that visualRect, mouse clicks and header layout have real geometry.
    GroupedView()
    {
        source.setDataSet(ds.get());
        view.setDataSource(&source);
        view.resize(500, 400);
        view.show();
    }
    GridColumn *hidden(const QString &n, const QString &caption, const QString &field)
    {
        GridColumn *c = view.addColumn(n, caption, field);
        c->setVisible(false);
        return c;
    }
    // Each display row: a group row's text, or the name of the athlete on a data row.
    QStringList rows() const
    {
        QStringList out;
        GridModel *m = view.gridModel();
        // Data rows are read through modelColumnOf(name) rather than a fixed index. A group row at
        // level 2 gets four leading spaces, as in "    性别 : 男 (1)".
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->isGroupRow(r))
                out << QString(m->groupLevel(r) * 2, u' ') + m->groupText(r);
            else
                out << m->index(r, m->modelColumnOf(name)).data().toString();
        }
        return out;
    }
};

} // namespace

class GroupingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void groupsInOrder_data();
    void groupsInOrder();
    void groupsInRowOrder();
    void groupingsAddAndClear();
    void expandAndCollapse();
    void cursorOpensItsGroup();
    void editMovesRowToItsGroup();
    void groupedModelPassesTester();
    void bandsLaidOut();
    void bandHeaderHeights_data();
    void bandHeaderHeights();
    void gridLevelsShowOneView();
};

void GroupingTest::groupsInOrder_data()
{
    QTest::addColumn<QStringList>("groupings");
    QTest::addColumn<QStringList>("rows");
    // Texts sort as a Chinese reader expects: 甲 before 乙, 二 before 一, 男 before 女.
    QTest::newRow("level") << QStringList{QStringLiteral("ydy_jb_Column")}
                           << QStringList{QStringLiteral("级别 : 甲组 (4)"),
                                          QStringLiteral("李四"),
                                          QStringLiteral("王五"),
                                          QStringLiteral("孙七"),
                                          QStringLiteral("周八"),
                                          QStringLiteral("级别 : 乙组 (3)"),
                                          QStringLiteral("张三"),
                                          QStringLiteral("赵六"),
                                          QStringLiteral("吴九")};
    // Each group's count equals the sum of its subgroups: 甲组 (4) splits into 二中 (1) and 一中 (3),
    // and 一中 (3) splits into 男 (1) and 女 (2).
    QTest::newRow("level, unit, sex")
        << QStringList{QStringLiteral("ydy_jb_Column"), QStringLiteral("ydy_dw_Column"),
                       QStringLiteral("ydy_xb_Column")}
        << QStringList{QStringLiteral("级别 : 甲组 (4)"),
                       QStringLiteral("  单位 : 二中 (1)"),
                       QStringLiteral("    性别 : 男 (1)"),
                       QStringLiteral("王五"),
                       QStringLiteral("  单位 : 一中 (3)"),
                       QStringLiteral("    性别 : 男 (1)"),
                       QStringLiteral("孙七"),
                       QStringLiteral("    性别 : 女 (2)"),
                       QStringLiteral("李四"),
                       QStringLiteral("周八"),
                       QStringLiteral("级别 : 乙组 (3)"),
                       QStringLiteral("  单位 : 二中 (2)"),
                       QStringLiteral("    性别 : 男 (2)"),
                       QStringLiteral("张三"),
                       QStringLiteral("吴九"),
                       QStringLiteral("  单位 : 一中 (1)"),
                       QStringLiteral("    性别 : 女 (1)"),
                       QStringLiteral("赵六")};
}

void GroupingTest::groupsInOrder()
{
    QFETCH(QStringList, groupings);
    QFETCH(QStringList, rows);
    GroupedView f;
    for (const QString &g : groupings)
        f.view.addGrouping(f.view.column(g));
    QCOMPARE(f.rows(), rows);
    // Spans: every group row covers the whole width.
    for (int r = 0; r < f.view.model()->rowCount(); ++r) {
        // Only group rows are checked, since data rows keep their per-cell layout.
        if (f.view.isGroupRow(r))
            QCOMPARE(f.view.columnSpan(r, 0), f.view.model()->columnCount());
    }
}

// Kept in the rows' order, groups come as their first rows do (乙组 leads the sample), and
// each group's rows keep theirs; switched back, they sort by value again.
void GroupingTest::groupsInRowOrder()
{
    GroupedView f;
    f.view.addGrouping(f.level);
    f.view.setGroupsInRowOrder(true);
    QCOMPARE(f.rows(),
             (QStringList{QStringLiteral("级别 : 乙组 (3)"), QStringLiteral("张三"),
                          QStringLiteral("赵六"), QStringLiteral("吴九"),
                          QStringLiteral("级别 : 甲组 (4)"), QStringLiteral("李四"),
                          QStringLiteral("王五"), QStringLiteral("孙七"), QStringLiteral("周八")}));
    // Row order still holds at the second level: in 乙组, 张三 comes first in the rows and is in 二中,
    // so 二中 precedes 一中.
    f.view.addGrouping(f.unit);
    QCOMPARE(f.rows().mid(0, 5),
             (QStringList{QStringLiteral("级别 : 乙组 (3)"), QStringLiteral("  单位 : 二中 (2)"),
                          QStringLiteral("张三"), QStringLiteral("吴九"),
                          QStringLiteral("  单位 : 一中 (1)")}));
    // Switching back re-sorts by value, which puts 甲组 ahead of 乙组 again.
    f.view.setGroupsInRowOrder(false);
    QCOMPARE(f.rows().first(), QStringLiteral("级别 : 甲组 (4)"));
}

void GroupingTest::groupingsAddAndClear()
{
    GroupedView f;
    f.view.addGrouping(f.level);
    f.view.addGrouping(f.unit);
    f.view.addGrouping(f.level); // already there: no second grouping
    QCOMPARE(f.view.groupingColumns(), (QList<GridColumn *>{f.level, f.unit}));
    QVERIFY(!f.view.isColumnHidden(0)); // the indent in front of grouped rows
    f.view.clearGrouping();
    QVERIFY(f.view.groupingColumns().isEmpty());
    // With no grouping left, the indent column is hidden again.
    QVERIFY(f.view.isColumnHidden(0));
    // Seven records and no group rows remain.
    QCOMPARE(f.view.model()->rowCount(), 7);
    QCOMPARE(f.rows().first(), QStringLiteral("张三"));
    // Row 0 is now a data row, so its span falls back to a single cell.
    QCOMPARE(f.view.columnSpan(0, 0), 1);
}

// With level and unit grouping there are 2 level rows, 4 unit rows (two units under each level)
// and 7 data rows, which gives the 13 checked below.
void GroupingTest::expandAndCollapse()
{
    GroupedView f;
    f.view.addGrouping(f.level);
    f.view.addGrouping(f.unit);
    QVERIFY(f.view.isGroupExpanded(0));
    f.view.setGroupExpanded(0, false);
    // Once 甲组 is collapsed, the 乙组 row moves up to row 1.
    QCOMPARE(f.rows().mid(0, 2),
             (QStringList{QStringLiteral("级别 : 甲组 (4)"), QStringLiteral("级别 : 乙组 (3)")}));
    // Clicking the expand button opens it again.
    const QRect rowRect = f.view.visualRect(f.view.model()->index(0, 0));
    // The click lands 9 pixels in and 10 down from the row's top-left, inside the indent where the
    // test expects the expand button.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, rowRect.topLeft() + QPoint(9, 10));
    QVERIFY(f.view.isGroupExpanded(0));
    QCOMPARE(f.view.model()->rowCount(), 13);
    f.view.collapseAll();
    // Collapsing everything leaves only the two top-level group rows.
    QCOMPARE(f.view.model()->rowCount(), 2);
    f.view.expandAll();
    QCOMPARE(f.view.model()->rowCount(), 13);
    // Keys on a group row.
    f.view.setCurrentIndex(f.view.model()->index(0, 0));
    // Left collapses the current group row and Right expands it.
    QTest::keyClick(&f.view, Qt::Key_Left);
    QVERIFY(!f.view.isGroupExpanded(0));
    QTest::keyClick(&f.view, Qt::Key_Right);
    QVERIFY(f.view.isGroupExpanded(0));
}

// Groups are collapsed first, so moving the dataset must open the record's group before the cursor
// can land on its row.
void GroupingTest::cursorOpensItsGroup()
{
    GroupedView f;
    f.view.addGrouping(f.level);
    f.view.collapseAll();
    QSignalSpy focus(&f.view, &GridView::focusedRecordChanged);
    // recNo counts from 1, while recordOfRow counts from 0, so recNo 6 is record 5.
    f.ds->setRecNo(6); // 周八, 甲组
    QVERIFY(f.view.isGroupExpanded(0));
    const int row = f.view.currentIndex().row();
    QCOMPARE(f.view.gridModel()->recordOfRow(row), 5);
    // One dataset move emits focusedRecordChanged exactly once, including the group expansion it
    // causes.
    QCOMPARE(focus.count(), 1);
    // Clicking a data row moves the dataset; a group row does not.
    f.view.setCurrentIndex(f.view.model()->index(2, f.view.gridModel()->modelColumnOf(f.name)));
    // The dataset follows the clicked data row: recNo is that row's record plus one.
    QCOMPARE(f.ds->recNo(), f.view.gridModel()->recordOfRow(2) + 1);
    const int before = f.ds->recNo();
    f.view.setCurrentIndex(f.view.model()->index(0, 0));
    QCOMPARE(f.ds->recNo(), before);
}

// Posting an edit to a grouping field moves the row between groups and updates both counts: 甲组
// goes from 4 to 5 and 乙组 from 3 to 2.
void GroupingTest::editMovesRowToItsGroup()
{
    GroupedView f;
    f.view.addGrouping(f.level);
    f.ds->setRecNo(1); // 张三, 乙组
    f.ds->edit();
    f.ds->field(QStringLiteral("FC_CSJB_NAME")).setValue(QStringLiteral("甲组"));
    f.ds->post();
    QCOMPARE(f.rows().first(), QStringLiteral("级别 : 甲组 (5)"));
    QVERIFY(f.rows().contains(QStringLiteral("级别 : 乙组 (2)")));
    // The cursor stays on the edited record, record 0, in its new position.
    QCOMPARE(f.view.gridModel()->recordOfRow(f.view.currentIndex().row()), 0);
    // A new row lands in its group.
    f.ds->append();
    f.ds->field(QStringLiteral("FC_CSJB_NAME")).setValue(QStringLiteral("丙组"));
    f.ds->field(QStringLiteral("FC_YDY_XM")).setValue(QStringLiteral("新人"));
    f.ds->post();
    QVERIFY(f.rows().contains(QStringLiteral("级别 : 丙组 (1)")));
    QCOMPARE(f.view.gridModel()->recordOfRow(f.view.currentIndex().row()), 7);
}

void GroupingTest::groupedModelPassesTester()
{
    GroupedView f;
    // The tester is attached before any change, so it checks every model signal emitted by
    // grouping, collapsing, expanding, deleting and clearing. Its failures report through QtTest,
    // and the test has no other checks.
    QAbstractItemModelTester tester(f.view.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.view.addGrouping(f.level);
    f.view.addGrouping(f.sex);
    f.view.setGroupExpanded(0, false);
    f.view.setGroupExpanded(0, true);
    f.ds->setRecNo(2);
    f.ds->deleteRecord();
    f.view.clearGrouping();
}

void GroupingTest::bandsLaidOut()
{
    // Table 3 of the team tally: bands with sub-bands over single columns.
    GroupedView f;
    // The fixture starts with no grouping, so this call meets the empty case.
    f.view.clearGrouping();
    GridView &v = f.view;
    const int unitBand = v.addBand(QStringLiteral("参赛单位"));
    const int points = v.addBand(QStringLiteral("比赛项目分"));
    // A band created with a parent becomes its sub-band, which gives the header a second band
    // level under points.
    const int men = v.addBand(QStringLiteral("（男）"), points);
    const int women = v.addBand(QStringLiteral("（女）"), points);
    f.name->setBand(unitBand);
    f.level->setVisible(true);
    f.level->setBand(men);
    f.unit->setVisible(true);
    f.unit->setBand(women);
    v.setColumnHeadersVisible(false);
    // Pending events are processed so the header computes its band rectangles before they are
    // measured.
    QApplication::processEvents();
    auto *header = qobject_cast<BandHeaderView *>(v.horizontalHeader());
    QVERIFY(header);
    QCOMPARE(v.bandCount(), 4);
    QCOMPARE(v.bandParent(women), points);
    QCOMPARE(header->bandLevels(), 2);
    const int lw = v.columnWidth(v.gridModel()->modelColumnOf(f.level));
    const int uw = v.columnWidth(v.gridModel()->modelColumnOf(f.unit));
    // A parent band spans exactly the columns of its sub-bands, here the level and unit columns.
    QCOMPARE(header->bandRect(points).width(), lw + uw);
    QCOMPARE(header->bandRect(men).width(), lw);
    // QRect::bottom() is top + height - 1, so the sub-band starts on the pixel just below its
    // parent.
    QCOMPARE(header->bandRect(men).top(), header->bandRect(points).bottom() + 1);
    // A band without sub-bands reaches down to the bottom of the header.
    QCOMPARE(header->bandRect(unitBand).height(), header->height());
    // The women band starts where the men band, one level column wide, ends.
    QCOMPARE(header->bandRect(points).left() + lw, header->bandRect(women).left());
}

// Header rows add up: the nested bands take two rows and the column headers one, so both together
// give three.
void GroupingTest::bandHeaderHeights_data()
{
    QTest::addColumn<bool>("bands");
    QTest::addColumn<bool>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("bands only") << true << false << 2;
    QTest::newRow("bands and columns") << true << true << 3;
    QTest::newRow("columns only") << false << true << 1;
}

void GroupingTest::bandHeaderHeights()
{
    QFETCH(bool, bands);
    QFETCH(bool, columns);
    QFETCH(int, rows);
    GroupedView f;
    const int top = f.view.addBand(QStringLiteral("其中破纪录分"));
    f.name->setBand(f.view.addBand(QStringLiteral("合计"), top));
    f.view.setBandHeadersVisible(bands);
    f.view.setColumnHeadersVisible(columns);
    QApplication::processEvents();
    // Each header row is the font height plus 8; with a 16-pixel font, three rows expect 72
    // pixels.
    const int rowHeight = f.view.horizontalHeader()->fontMetrics().height() + 8;
    QCOMPARE(f.view.horizontalHeader()->sizeHint().height(), rows * rowHeight);
    QCOMPARE(f.view.horizontalHeader()->height(), rows * rowHeight);
}

void GroupingTest::gridLevelsShowOneView()
{
    auto ds = athleteSet(sampleAthletes());
    DataSource zf(QStringLiteral("ZF_DS"));
    zf.setDataSet(ds.get());
    DataGrid grid(QStringLiteral("TTZF_Grid"));
    GridView *one = grid.addView(QStringLiteral("TZFB1_View"));
    GridView *three = grid.addView(QStringLiteral("TZFB3_View"));
    one->addColumn(QStringLiteral("a"), QStringLiteral("单位名称"), QStringLiteral("FC_CSDW_NAME"));
    three->addColumn(QStringLiteral("b"), QStringLiteral("参赛单位"),
                     QStringLiteral("FC_CSDW_NAME"));
    grid.show();
    // The first view added to the grid is active until another is chosen.
    QCOMPARE(grid.activeView(), one);
    one->setDataSource(&zf);
    grid.setActiveView(three);
    one->setDataSource(nullptr);
    three->setDataSource(&zf);
    QCOMPARE(grid.activeView(), three);
    QVERIFY(three->isVisible());
    QVERIFY(!one->isVisible());
    QCOMPARE(three->model()->rowCount(), 7);
    // Detaching its source leaves the hidden view with no rows.
    QCOMPARE(one->model()->rowCount(), 0);
    QCOMPARE(grid.view(QStringLiteral("TZFB3_View")), three);
    // Each view is a child object of the grid, so it can also be found by its object name.
    QCOMPARE(grid.findChild<GridView *>(QStringLiteral("TZFB1_View")), one);
    // The skin font reaches every view, including the hidden one.
    grid.applySkinFont(QStringLiteral("UserSkin"), 11);
    QCOMPARE(three->font().pointSize(), 11);
    QCOMPARE(one->font().pointSize(), 11);
}

QTEST_MAIN(GroupingTest)
#include "tst_grouping.moc"
