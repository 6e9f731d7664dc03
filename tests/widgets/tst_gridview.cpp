/*
 * Exercises GridView bound through a DataSource to a DataSet: binding and unbinding, and the
 * cursor kept in step from either side. It also covers the cell editors each column kind opens
 * (masked text, check box, choice and lookup lists, dates, item lists), validate hooks and errors
 * reported through Dialogs, and redraw suspension, fill width and skin fonts. Most tests build a
 * fresh AthleteView, which binds and shows a six-column view over the sample athletes. Dataset
 * record numbers count from 1, while view rows and focusedRecord count from 0, so record n sits in
 * row n - 1. Tests that make a ScriptedDialogs read the messages shown from it.
 */
#include "gridfixture.h"

#include "datasource.h"
#include "dialogs.h"
#include "griddelegate.h"
#include "gridmodel.h"
#include "gridview.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

using namespace kvl;
using namespace kvltest;

namespace {

// The athlete view of the athlete form, cut down to the columns the tests edit.
struct AthleteView
{
    // Members are built in declaration order and destroyed in reverse. The dataset and its source
    // therefore exist before the view and its columns, and the view is destroyed before either of
    // them.
    std::unique_ptr<DataSet> ds = athleteSet(sampleAthletes());
    DataSource source{QStringLiteral("DataSource1")};
    GridView view{QStringLiteral("ydy_qk_View")};
    GridColumn *number = view.addColumn(QStringLiteral("ydy_bh_Column"), QStringLiteral("比赛号"),
                                        QStringLiteral("FC_YDY_ID"));
    GridColumn *name = view.addColumn(QStringLiteral("ydy_xm_Column"), QStringLiteral("姓名"),
                                      QStringLiteral("FC_YDY_XM"));
    GridColumn *twoEvents = view.addColumn(QStringLiteral("ydy_sj_Column"), QStringLiteral("双兼"),
                                           QStringLiteral("FN_YDY_SJ"));
    GridColumn *birth = view.addColumn(QStringLiteral("csrq_Column"), QStringLiteral("出生日期"),
                                       QStringLiteral("FD_YDY_CSR"));
    GridColumn *pro = view.addColumn(QStringLiteral("ydy_sfzy_Column"), QStringLiteral("是否专业"),
                                     QStringLiteral("FN_SFZY"));
    GridColumn *event = view.addColumn(QStringLiteral("ydy_bsxm_Column"),
                                       QStringLiteral("参赛项目"), QStringLiteral("FC_CSXM_NAME"));
    // The lookup list for the event column: three names, held by eventSource, in a dataset this
    // member owns.
    std::unique_ptr<DataSet> events =
        nameList(QStringLiteral("FC_CSXM_NAME"),
                 {QStringLiteral("100米"), QStringLiteral("跳远"), QStringLiteral("铅球")});
    DataSource eventSource{QStringLiteral("DataSource4")};

    // Column kinds, the mask, the choices and the lookup are set first, and the source is bound
    // last. The final setLookup argument true lets the lookup combo take typed text. Showing the
    // view lets mouse clicks and editors reach it.
    AthleteView()
    {
        number->setMask(QStringLiteral("\\d+"));
        twoEvents->setEditor(GridColumn::Editor::CheckBox);
        birth->setEditor(GridColumn::Editor::Date);
        pro->setChoices({{QStringLiteral("是"), 1}, {QStringLiteral("否"), 0}});
        eventSource.setDataSet(events.get());
        event->setLookup(&eventSource, QStringLiteral("FC_CSXM_NAME"), {}, true);
        view.resize(800, 300);
        source.setDataSet(ds.get());
        view.setDataSource(&source);
        view.show();
    }
    // Tests address cells through this map of column to model column rather than assuming the
    // order the columns were added in.
    int col(GridColumn *c) const { return view.gridModel()->modelColumnOf(c); }
    // record is the 0-based row; this reads the value the dataset shows for that row, looked up by
    // field name.
    QVariant value(int record, const char *field) const
    {
        return ds->visibleValue(record, ds->fieldIndex(QString::fromLatin1(field)));
    }
    // Making the cell current first moves the dataset cursor onto that row before the editor
    // opens. Returns null when no editor opened.
    QWidget *openEditor(int row, GridColumn *c)
    {
        const QModelIndex idx = view.model()->index(row, col(c));
        view.setCurrentIndex(idx);
        view.edit(idx);
        return view.indexWidget(idx);
    }
};

} // namespace

class GridViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modelPassesTester();
    void bindingAndUnbinding();
    void twoViewsShareOneSource();
    void cursorFollowsBothWays_data();
    void cursorFollowsBothWays();
    void focusedRecordChangesAfterDelete();
    void clickedRowGivesWayToAHandlerThatMovesBack();
    void sortedRowMovesWithTheCursor();
    void typedValuesPostOrAreRefused_data();
    void typedValuesPostOrAreRefused();
    void maskBlocksCharacters();
    void pendingEditIsCommittedOnRequest_data();
    void pendingEditIsCommittedOnRequest();
    void checkBoxWritesOneAndZero_data();
    void checkBoxWritesOneAndZero();
    void choiceShowsCaptionsAndStoresValues();
    void lookupListOffersListField();
    void dateCellsWriteDatesAndEmpty();
    void listCellsOfferTheColumnItems_data();
    void listCellsOfferTheColumnItems();
    void closeUpComesBeforeValidation();
    void refusalBoxFromInsideACommit_data();
    void refusalBoxFromInsideACommit();
    void wheelCanBeIgnored_data();
    void wheelCanBeIgnored();
    void readOnlyRefusesEdits();
    void numberCellsHoldWhatTheColumnHolds_data();
    void numberCellsHoldWhatTheColumnHolds();
    void datasetErrorIsShownAndLosesNothing();
    void hookExceptionsAreShown();
    void focusFieldMovesToCell();
    void columnsFillWidth();
    void redrawSuspended();
    void controlsDisabledCatchUpOnce();
    void emptyTextAndSkinFont();
    void lookupPopupFitsItems_data();
    void lookupPopupFitsItems();
};

// The tester checks every model signal emitted during append, post, delete and grouping changes,
// and fails the test through QtTest on the first inconsistency.
void GridViewTest::modelPassesTester()
{
    AthleteView f;
    QAbstractItemModelTester tester(f.view.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    f.ds->append();
    f.ds->field(QStringLiteral("FC_YDY_XM")).setValue(QStringLiteral("新人"));
    f.ds->post();
    f.ds->deleteRecord();
    f.view.addGrouping(f.event);
    f.view.setGroupExpanded(0, false);
    f.view.setGroupExpanded(0, true);
    f.view.clearGrouping();
}

void GridViewTest::bindingAndUnbinding()
{
    AthleteView f;
    // The sample set has seven athletes, and this source is the only one bound to the dataset.
    QCOMPARE(f.view.model()->rowCount(), 7);
    QCOMPARE(f.view.dataSet(), f.ds.get());
    QCOMPARE(DataSource::sourcesOf(f.ds.get()), QList<DataSource *>{&f.source});

    // Clearing the source's dataset empties the view and removes the source from sourcesOf.
    f.source.setDataSet(nullptr);
    QCOMPARE(f.view.model()->rowCount(), 0);
    QVERIFY(!f.view.dataSet());
    QVERIFY(DataSource::sourcesOf(f.ds.get()).isEmpty());

    // Rebinding the same source to a two-record dataset refills the view from it.
    auto other = athleteSet(sampleAthletes().mid(0, 2));
    f.source.setDataSet(other.get());
    QCOMPARE(f.view.model()->rowCount(), 2);
    QCOMPARE(f.view.model()->index(1, f.col(f.name)).data().toString(), QStringLiteral("李四"));

    f.view.setDataSource(nullptr);
    QCOMPARE(f.view.model()->rowCount(), 0);
    QCOMPARE(f.source.dataSet(), other.get()); // the source keeps its dataset
}

void GridViewTest::twoViewsShareOneSource()
{
    AthleteView f;
    GridView second(QStringLiteral("second_View"));
    GridColumn *name =
        second.addColumn(QStringLiteral("c"), QStringLiteral("姓名"), QStringLiteral("FC_YDY_XM"));
    second.setDataSource(&f.source);
    // Record 4 is row 3 in both views, because both follow the one shared source.
    f.ds->setRecNo(4);
    QCOMPARE(f.view.currentIndex().row(), 3);
    QCOMPARE(second.currentIndex().row(), 3);
    // A post made through the dataset reaches the second view's cell without any call on that
    // view.
    f.ds->edit();
    f.ds->field(QStringLiteral("FC_YDY_XM")).setValue(QStringLiteral("改名"));
    f.ds->post();
    QCOMPARE(second.model()->index(3, second.gridModel()->modelColumnOf(name)).data().toString(),
             QStringLiteral("改名"));
}

void GridViewTest::cursorFollowsBothWays_data()
{
    // byView chooses which side moves, the view's current index or the dataset's record number;
    // record is the 0-based row.
    QTest::addColumn<bool>("byView");
    QTest::addColumn<int>("record");
    QTest::newRow("dataset moves to the third") << false << 2;
    QTest::newRow("dataset moves to the last") << false << 6;
    QTest::newRow("view moves to the second") << true << 1;
    QTest::newRow("view moves to the last") << true << 6;
}

void GridViewTest::cursorFollowsBothWays()
{
    QFETCH(bool, byView);
    QFETCH(int, record);
    AthleteView f;
    QCOMPARE(f.view.focusedRecord(), 0);
    QSignalSpy spy(&f.view, &GridView::focusedRecordChanged);
    if (byView)
        f.view.setCurrentIndex(f.view.model()->index(record, f.col(f.name)));
    else
        f.ds->setRecNo(record + 1);
    QCOMPARE(f.ds->recNo(), record + 1);
    QCOMPARE(f.view.currentIndex().row(), record);
    // Exactly one focusedRecordChanged, carrying the row, whichever side moved.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), record);
    // The same row again is no change.
    f.ds->setRecNo(record + 1);
    QCOMPARE(spy.count(), 1);
}

void GridViewTest::focusedRecordChangesAfterDelete()
{
    AthleteView f;
    f.ds->setRecNo(3);
    QSignalSpy spy(&f.view, &GridView::focusedRecordChanged);
    // Deleting record 3 (row 2) leaves the record that followed it in row 2.
    f.ds->deleteRecord(); // the next athlete takes the same place
    // QTRY_VERIFY keeps processing events, so a signal delivered later still counts.
    QTRY_VERIFY(spy.count() >= 1);
    QCOMPARE(f.ds->field(QStringLiteral("FN_ID")).asInt64(), 14);
    // The focus signal reports row 2 again, which now holds the other record.
    QCOMPARE(spy.last().at(0).toInt(), 2);
}

// A focus handler that keeps the cursor where it was (a save it could not finish, after a box)
// leaves that row current and highlighted, not the row the mouse clicked.
void GridViewTest::clickedRowGivesWayToAHandlerThatMovesBack()
{
    AthleteView f;
    f.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    ScriptedDialogs dialogs;
    bool refusing = true;
    // Refuses every move off row 0: it shows a message and puts the dataset back on record 1,
    // which is row 0.
    connect(&f.view, &GridView::focusedRecordChanged, this, [&](int record) {
        if (!refusing || record == 0)
            return;
        Dialogs::instance().message(QStringLiteral("提示"), QStringLiteral("保存失败"),
                                    Dialogs::Icon::Warning);
        f.ds->setRecNo(1);
    });
    // Clicks the centre of the name cell in the given row.
    const auto click = [&](int row) {
        const QRect cell = f.view.visualRect(f.view.model()->index(row, f.col(f.name)));
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cell.center());
    };
    click(2);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("保存失败")});
    QCOMPARE(f.ds->recNo(), 1);
    // The selection follows the dataset back, so row 0, not the clicked row 2, is highlighted.
    // QTRY allows the selection to settle after events run.
    QTRY_VERIFY(f.view.selectionModel()->isRowSelected(0, {}));
    QVERIFY(!f.view.selectionModel()->isRowSelected(2, {}));
    QCOMPARE(f.view.currentIndex().row(), 0);
    refusing = false;
    // With the handler quiet, the same click moves the dataset to record 3.
    click(2);
    QCOMPARE(f.ds->recNo(), 3);
    QTRY_VERIFY(f.view.selectionModel()->isRowSelected(2, {}));
    QVERIFY(!f.view.selectionModel()->isRowSelected(0, {}));
}

void GridViewTest::sortedRowMovesWithTheCursor()
{
    AthleteView f;
    QAbstractItemModelTester tester(f.view.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Ordering by number puts the athlete numbered 0101 in row 0.
    f.ds->setIndexFieldNames(QStringLiteral("FC_YDY_ID"));
    QCOMPARE(f.view.model()->index(0, f.col(f.number)).data().toString(), QStringLiteral("0101"));
    // Renumbering the first athlete moves him to the end of the order; the focus goes along.
    QVERIFY(
        f.view.model()->setData(f.view.model()->index(0, f.col(f.number)), QStringLiteral("0200")));
    QCOMPARE(f.ds->field(QStringLiteral("FC_YDY_XM")).asString(), QStringLiteral("张三"));
    // Renumbered to 0200, the record sorts last of the seven, row 6. The current index and
    // focusedRecord go with it instead of staying on row 0.
    QCOMPARE(f.view.currentIndex().row(), 6);
    QCOMPARE(f.view.focusedRecord(), 6);
    QCOMPARE(f.view.model()->index(6, f.col(f.name)).data().toString(), QStringLiteral("张三"));
    QCOMPARE(f.view.model()->index(0, f.col(f.name)).data().toString(), QStringLiteral("李四"));
}

void GridViewTest::typedValuesPostOrAreRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    // Each case edits row 0. When refused, stored is that row's old value, which the cell must
    // keep.
    QTest::newRow("name accepted") << "ydy_xm_Column"
                                   << "钱十" << true << "钱十";
    QTest::newRow("name refused") << "ydy_xm_Column"
                                  << "钱十" << false << "张三";
    QTest::newRow("number accepted") << "ydy_bh_Column"
                                     << "0110" << true << "0110";
    QTest::newRow("number refused") << "ydy_bh_Column"
                                    << "0102" << false << "0101";
}

void GridViewTest::typedValuesPostOrAreRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    AthleteView f;
    ScriptedDialogs dialogs;
    GridColumn *c = f.view.column(column);
    QVariant seenOld, seenNew;
    int calls = 0;
    // Records what the hook receives. It fails the edit if the dataset already holds something
    // other than the old value, which shows that the hook runs before the write.
    c->setValidator([&](const QVariant &oldValue, QVariant &newValue) {
        ++calls;
        seenOld = oldValue;
        seenNew = newValue;
        // The row still holds the old value while the hook decides.
        const QString field = c->fieldName();
        if (f.ds->field(field).asString() != oldValue.toString())
            return false;
        return accept;
    });
    QSignalSpy changed(c, &GridColumn::editValueChanged);
    const QString before = f.ds->field(c->fieldName()).asString();
    auto *editor = qobject_cast<QLineEdit *>(f.openEditor(0, c));
    QVERIFY(editor);
    editor->selectAll();
    typeText(editor, typed);
    // Enter confirms the edit, but the commit runs from a later event, hence processEvents.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits an Enter later
    QCOMPARE(calls, 1);
    QCOMPARE(seenOld.toString(), before);
    QCOMPARE(seenNew.toString(), typed);
    QCOMPARE(f.ds->field(c->fieldName()).asString(), stored);
    // Refused or not, the dataset is back in Browse: an accepted value is posted, and a refused
    // one leaves no edit pending.
    QCOMPARE(f.ds->state(), DataSet::State::Browse);
    // editValueChanged fires only when a value was written.
    QCOMPARE(changed.count(), accept ? 1 : 0);
    QVERIFY(dialogs.shown.isEmpty()); // a refusal shows no message of the grid's own
}

void GridViewTest::maskBlocksCharacters()
{
    AthleteView f;
    auto *editor = qobject_cast<QLineEdit *>(f.openEditor(1, f.number));
    QVERIFY(editor);
    editor->clear();
    typeText(editor, QStringLiteral("12a3"));
    // The mask lets only digits in, so the letter is dropped as it is typed and 123 is what gets
    // written.
    QCOMPARE(editor->text(), QStringLiteral("123"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits an Enter later
    QCOMPARE(f.value(1, "FC_YDY_ID").toString(), QStringLiteral("123"));
}

void GridViewTest::pendingEditIsCommittedOnRequest_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    QTest::newRow("accepted") << true << "0999";
    // Refused by the hook, row 1 keeps its old number, 0102.
    QTest::newRow("refused by the hook") << false << "0102";
}

// An open cell editor whose text was never confirmed is written when the form asks for it.
void GridViewTest::pendingEditIsCommittedOnRequest()
{
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    AthleteView f;
    int calls = 0;
    f.number->setValidator([&](const QVariant &, QVariant &) {
        ++calls;
        return accept;
    });
    // Returns false and runs no hook while no editor is open.
    QVERIFY(!f.view.commitPendingEdit()); // nothing open
    auto *editor = qobject_cast<QLineEdit *>(f.openEditor(1, f.number));
    QVERIFY(editor);
    editor->clear();
    typeText(editor, QStringLiteral("0999"));
    // Typing alone writes nothing to the dataset.
    QCOMPARE(f.value(1, "FC_YDY_ID").toString(), QStringLiteral("0102"));
    // Runs the open editor's text through the hook once and closes the editor. It returns true
    // whether the hook accepts or refuses.
    QVERIFY(f.view.commitPendingEdit());
    QCOMPARE(calls, 1);
    QCOMPARE(f.value(1, "FC_YDY_ID").toString(), stored);
    QVERIFY(!f.view.indexWidget(f.view.currentIndex())); // the editor is closed
    // A second request finds nothing open: it returns false, and the hook count stays at 1.
    QVERIFY(!f.view.commitPendingEdit());
    QCOMPARE(calls, 1);
}

void GridViewTest::checkBoxWritesOneAndZero_data()
{
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<qint64>("after");
    // shownBefore is the state the cell shows before the click: a field holding 1 shows checked,
    // while 0 and empty show unchecked.
    QTest::newRow("1 unchecks to 0") << 0 << int(Qt::Checked) << qint64(0);
    QTest::newRow("0 checks to 1") << 1 << int(Qt::Unchecked) << qint64(1);
    QTest::newRow("empty shows unchecked, checks to 1") << 2 << int(Qt::Unchecked) << qint64(1);
}

void GridViewTest::checkBoxWritesOneAndZero()
{
    QFETCH(int, record);
    QFETCH(int, shownBefore);
    QFETCH(qint64, after);
    AthleteView f;
    QSignalSpy changed(f.twoEvents, &GridColumn::editValueChanged);
    const QModelIndex idx = f.view.model()->index(record, f.col(f.twoEvents));
    QCOMPARE(idx.data(Qt::CheckStateRole).toInt(), shownBefore);
    // One click both moves the dataset to that record and toggles the value, writing 1 or 0.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.view.visualRect(idx).center());
    QCOMPARE(f.value(record, "FN_YDY_SJ").toLongLong(), after);
    QCOMPARE(f.ds->recNo(), record + 1);
    QCOMPARE(changed.count(), 1);
    // The cell now shows the state of the value just written.
    QCOMPARE(idx.data(Qt::CheckStateRole).toInt(), int(after == 1 ? Qt::Checked : Qt::Unchecked));
}

void GridViewTest::choiceShowsCaptionsAndStoresValues()
{
    AthleteView f;
    // Record 1 is row 0. Giving it 1 makes the cell show the caption paired with 1.
    f.ds->setRecNo(1);
    f.ds->edit();
    f.ds->field(QStringLiteral("FN_SFZY")).setValue(1);
    f.ds->post();
    QCOMPARE(f.view.model()->index(0, f.col(f.pro)).data().toString(), QStringLiteral("是"));
    auto *combo = qobject_cast<QComboBox *>(f.openEditor(0, f.pro));
    QVERIFY(combo);
    // The choice editor is a fixed list of the two captions, opened on the current caption.
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("是"));
    combo->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to commit the choice.
    Q_EMIT combo->activated(1);
    // Choosing the second caption stores its paired value 0, and the cell then shows that caption.
    QCOMPARE(f.value(0, "FN_SFZY").toLongLong(), 0);
    QCOMPARE(f.view.model()->index(0, f.col(f.pro)).data().toString(), QStringLiteral("否"));
}

void GridViewTest::lookupListOffersListField()
{
    AthleteView f;
    // The lookup combo lists the three names from eventSource's dataset, and it is editable
    // because the fixture passed true to setLookup.
    auto *combo = qobject_cast<QComboBox *>(f.openEditor(0, f.event));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QStringLiteral("跳远"));
    QVERIFY(combo->isEditable());
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2);
    QCOMPARE(f.value(0, "FC_CSXM_NAME").toString(), QStringLiteral("铅球"));

    // Typed text that the list does not hold is taken only where the column accepts typing.
    combo = qobject_cast<QComboBox *>(f.openEditor(1, f.event));
    // Text that is not in the list is still written, because this column accepts typing.
    combo->setEditText(QStringLiteral("跳高"));
    QTest::keyClick(combo, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(f.value(1, "FC_CSXM_NAME").toString(), QStringLiteral("跳高"));
    // With the last argument false, the same lookup opens a fixed list.
    f.event->setLookup(&f.eventSource, QStringLiteral("FC_CSXM_NAME"), {}, false);
    combo = qobject_cast<QComboBox *>(f.openEditor(2, f.event));
    QVERIFY(!combo->isEditable());
}

void GridViewTest::dateCellsWriteDatesAndEmpty()
{
    AthleteView f;
    auto *date = qobject_cast<QDateEdit *>(f.openEditor(0, f.birth));
    QVERIFY(date);
    // Row 0 has no birth date, which shows as blank text.
    QCOMPARE(date->text().trimmed(), QString()); // an empty date shows blank
    date->setDate(QDate(2011, 3, 4));
    QTest::keyClick(date, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(f.value(0, "FD_YDY_CSR").toDate(), QDate(2011, 3, 4));
    // The cell shows the date as year-month-day.
    QCOMPARE(f.view.model()->index(0, f.col(f.birth)).data().toString(),
             QStringLiteral("2011-03-04"));
    date = qobject_cast<QDateEdit *>(f.openEditor(0, f.birth));
    QCOMPARE(date->date(), QDate(2011, 3, 4));
    // Choosing the editor's minimum date writes a null value rather than that date.
    date->setDate(date->minimumDate());
    QTest::keyClick(date, Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(f.value(0, "FD_YDY_CSR").isNull());
}

void GridViewTest::listCellsOfferTheColumnItems_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("typed"); // empty: choose the second item
    QTest::addColumn<QString>("stored");
    // stored is what the field holds once the second item is chosen or the typed text is
    // confirmed.
    QTest::newRow("chosen") << true << QString() << "教练";
    QTest::newRow("typed into an editable list") << true << "队医"
                                                 << "队医";
    QTest::newRow("fixed list") << false << QString() << "教练";
}

void GridViewTest::listCellsOfferTheColumnItems()
{
    QFETCH(bool, editable);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    AthleteView f;
    // The post column of the staff list: its items come from the dictionary (AddGrigComb).
    GridColumn *post = f.view.addColumn(QStringLiteral("hwry_ZM_Column"), QStringLiteral("职名"),
                                        QStringLiteral("FC_CSDW_NAME"));
    // A ComboList column offers the items added to it rather than a lookup dataset;
    // setComboEditable decides whether text can be typed.
    post->setEditor(GridColumn::Editor::ComboList);
    post->setComboEditable(editable);
    post->addItem(QStringLiteral("领队"));
    post->addItem(QStringLiteral("教练"));
    auto *combo = qobject_cast<QComboBox *>(f.openEditor(0, post));
    QVERIFY(combo);
    QCOMPARE(combo->isEditable(), editable);
    QCOMPARE(combo->count(), 2);
    if (typed.isEmpty()) {
        combo->setCurrentIndex(1);
        Q_EMIT combo->activated(1);
    } else {
        combo->setEditText(typed);
        QTest::keyClick(combo, Qt::Key_Return);
        QApplication::processEvents();
    }
    QCOMPARE(f.value(0, "FC_CSDW_NAME").toString(), stored);
}

void GridViewTest::closeUpComesBeforeValidation()
{
    AthleteView f;
    QStringList order;
    // The hook and both signals append to order, so the test sees the sequence: closeUp when the
    // popup closes, then the hook with the chosen value, then editValueChanged once the field
    // holds it.
    f.event->setValidator([&](const QVariant &, QVariant &v) {
        order << QStringLiteral("validate:") + v.toString();
        return true;
    });
    connect(f.event, &GridColumn::closeUp, this, [&] { order << QStringLiteral("closeUp"); });
    connect(f.event, &GridColumn::editValueChanged, this, [&] {
        order << QStringLiteral("changed:") +
                     f.ds->field(QStringLiteral("FC_CSXM_NAME")).asString();
    });
    auto *combo = qobject_cast<QComboBox *>(f.openEditor(0, f.event));
    QVERIFY(combo);
    // The popup is shown and hidden around the choice, as an operator's pick would do, before
    // activated commits it.
    combo->showPopup();
    combo->setCurrentIndex(1);
    combo->hidePopup();
    Q_EMIT combo->activated(1);
    QCOMPARE(order, (QStringList{QStringLiteral("closeUp"), QStringLiteral("validate:跳远"),
                                 QStringLiteral("changed:跳远")}));
}

void GridViewTest::refusalBoxFromInsideACommit_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("how"); // what the operator does in the editor
    QTest::addColumn<bool>("mouse");  // the box is closed by a click, else by Enter
    QTest::addColumn<QString>("accepted");
    // Five cases, each run with the box closed by Enter and by mouse, make ten rows. accepted is
    // what the second, unrefused edit leaves in the field as displayed. The masked case types 0120
    // on that pass, and Up moves the date 2011-03-04 on to 2012-03-04.
    const struct
    {
        const char *name, *column, *how, *accepted;
    } cases[] = {{"lookup typed", "ydy_bsxm_Column", "type 铅球", "铅球"},
                 {"lookup chosen from the list", "ydy_bsxm_Column", "list", "跳远"},
                 {"choice chosen from the list", "ydy_sfzy_Column", "list", "0"},
                 {"masked text", "ydy_bh_Column", "type 0110", "0120"},
                 {"date", "csrq_Column", "up", "2012-03-04"}};
    for (const auto &c : cases) {
        for (const bool mouse : {false, true}) {
            QTest::addRow("%s, box closed by %s", c.name, mouse ? "mouse" : "Enter")
                << c.column << c.how << mouse << c.accepted;
        }
    }
}

// A validate hook that refuses with a real message box: the box's event loop runs inside the
// editor's commit, where queued closes and deletes of the editor come due. One box, the row
// unchanged, the editor closed once, and the next edit works.
void GridViewTest::refusalBoxFromInsideACommit()
{
    QFETCH(QString, column);
    QFETCH(QString, how);
    QFETCH(bool, mouse);
    QFETCH(QString, accepted);
    // Any Qt warning that mentions an editor fails the test, such as a commit for an editor that
    // is already gone.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("editor|Editor")));
    AthleteView f;
    // Row 0 gets a birth date, so the date case has a value for Up to change.
    f.ds->edit();
    f.ds->field(QStringLiteral("FD_YDY_CSR")).setValue(QDate(2011, 3, 4));
    f.ds->post();
    // Keyboard input and the modal box need the view's window to be active.
    f.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    GridColumn *c = f.view.column(column);
    const int record = f.view.focusedRecord();
    // Values are compared through the grid's display text, so dates and numbers compare as the
    // cell shows them.
    const QString before = GridModel::displayText(f.ds->field(c->fieldName()).value());
    int boxes = 0;
    bool refuse = true;
    // While refuse holds, the hook counts a box and shows a real message box, whose nested event
    // loop runs inside the commit.
    c->setValidator([&](const QVariant &, QVariant &) {
        if (!refuse)
            return true;
        ++boxes;
        Dialogs::instance().message(QStringLiteral("提示"), QStringLiteral("此项目已报满。"),
                                    Dialogs::Icon::Warning);
        return false;
    });
    // The operator closes the box once it is up.
    QTimer closer;
    // Every 20 ms, once a modal message box is up and visible, this closes it by clicking OK or
    // pressing Enter, as the row asks.
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (mouse)
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    closer.start();
    // The single click makes the cell current and the double click opens its editor; returns null
    // if none opened.
    const auto openByDoubleClick = [&] {
        const QRect cell = f.view.visualRect(f.view.model()->index(0, f.col(c)));
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, cell.center());
        QWidget *editor = f.view.indexWidget(f.view.model()->index(0, f.col(c)));
        return editor;
    };
    // Focus must be in the editor or a child of it, such as a combo's line edit. For type, it
    // selects all and types the text. For list, F4 opens the popup, Down picks the next item, and
    // Return goes to the popup, which then holds focus. Otherwise Up steps the date. Return then
    // confirms the value.
    const auto enterValue = [&](QWidget *editor, const QString &what) {
        QWidget *keys = QApplication::focusWidget();
        QVERIFY(keys == editor || editor->isAncestorOf(keys));
        if (what.startsWith(QStringLiteral("type "))) {
            QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
            typeText(keys, what.mid(5));
        } else if (what == QStringLiteral("list")) {
            QTest::keyClick(keys, Qt::Key_F4);
            QAbstractItemView *list = qobject_cast<QComboBox *>(editor)->view();
            QTRY_VERIFY(list->isVisible());
            QTest::keyClick(list, Qt::Key_Down);
        } else {
            QTest::keyClick(keys, Qt::Key_Up);
        }
        QTest::keyClick(what == QStringLiteral("list") ? QApplication::focusWidget() : keys,
                        Qt::Key_Return);
    };

    QWidget *editor = openByDoubleClick();
    QVERIFY(editor);
    enterValue(editor, how);
    // Waits for exactly one box, then for it to be closed.
    QTRY_COMPARE(boxes, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // After the pause, a second box would mean that a queued commit ran the hook again.
    QTest::qWait(50); // queued commits and deferred deletes come due
    QCOMPARE(boxes, 1);
    QCOMPARE(GridModel::displayText(f.ds->field(c->fieldName()).value()), before);
    QCOMPARE(f.view.focusedRecord(), record);
    // The editor is closed, and commitPendingEdit confirms that nothing is left open.
    QVERIFY(!f.view.indexWidget(f.view.model()->index(0, f.col(c))));
    QVERIFY(!f.view.commitPendingEdit()); // no editor left open

    // The next edit of the same cell is written. (The offscreen platform leaves no window
    // active once the box went; a desktop gives the activation back.)
    refuse = false;
    f.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    editor = openByDoubleClick();
    QVERIFY(editor);
    // On the second pass the masked case types 0120, the accepted value listed in the data.
    enterValue(editor, how == QStringLiteral("type 0110") ? QStringLiteral("type 0120") : how);
    QTest::qWait(50);
    QCOMPARE(GridModel::displayText(f.ds->field(c->fieldName()).value()), accepted);
    QCOMPARE(boxes, 1);
}

void GridViewTest::wheelCanBeIgnored_data()
{
    QTest::addColumn<bool>("ignored");
    QTest::newRow("wheel ignored") << true;
    QTest::newRow("wheel changes the choice") << false;
}

void GridViewTest::wheelCanBeIgnored()
{
    QFETCH(bool, ignored);
    AthleteView f;
    // setWheelIgnored decides whether the combo editor reacts to the wheel.
    f.event->setWheelIgnored(ignored);
    auto *combo = qobject_cast<QComboBox *>(f.openEditor(0, f.event));
    QVERIFY(combo);
    combo->setCurrentIndex(0);
    // One notch down (delta -120) at the combo's corner, sent straight to the combo so the pointer
    // position does not matter.
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    // The index stays 0 only when the wheel is ignored.
    QCOMPARE(combo->currentIndex() == 0, ignored);
}

void GridViewTest::numberCellsHoldWhatTheColumnHolds_data()
{
    QTest::addColumn<qint64>("min"); // the column's range as the server reports it
    QTest::addColumn<qint64>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: taken
    // The common case is a 32-bit column, ranging from -2147483648 to 2147483647.
    const qint64 intMin = std::numeric_limits<qint32>::min();
    const qint64 intMax = std::numeric_limits<qint32>::max();
    const QString seed =
        QStringLiteral("超出了“种子排名”能存的范围（-2147483648 到 2147483647）。");
    QTest::newRow("largest int") << intMin << intMax << "2147483647"
                                 << "";
    // 2147483648 is one past the 32-bit maximum. The message quotes the typed text, then names the
    // column's caption and its range.
    QTest::newRow("one past int") << intMin << intMax << "2147483648"
                                  << QStringLiteral("“2147483648”") + seed;
    // Twenty digits overflow even 64 bits, and they are still refused with the column's range
    // message.
    QTest::newRow("past 64 bits") << intMin << intMax << "99999999999999999999"
                                  << QStringLiteral("“99999999999999999999”") + seed;
    // 9223372036854775808 is one past the qint64 maximum.
    QTest::newRow("past bigint") << std::numeric_limits<qint64>::min()
                                 << std::numeric_limits<qint64>::max() << "9223372036854775808"
                                 << QStringLiteral("“9223372036854775808”超出了“种子排名”能存的范围"
                                                   "（-9223372036854775808 到 "
                                                   "9223372036854775807）。");
    // With min and max both 0 no range is known, so the same 2147483648 is taken.
    QTest::newRow("range unknown") << qint64(0) << qint64(0) << "2147483648"
                                   << "";
}

// A whole number the column cannot hold is refused when it is confirmed, with the column's
// caption, before the form's hook sees it: the row keeps its value and is not marked.
void GridViewTest::numberCellsHoldWhatTheColumnHolds()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // A separate one-field dataset holding 7, whose field carries the range from the row.
    DataSet ds;
    ds.setFields({FieldDef{QStringLiteral("FN_SFZZ"), FieldType::Int64, true, 0, min, max}});
    ds.append();
    ds.field(0).setValue(7);
    ds.post();
    DataSource source{QStringLiteral("DataSource2")};
    source.setDataSet(&ds);
    GridView view{QStringLiteral("ydy_xm_View")};
    GridColumn *c = view.addColumn(QStringLiteral("ydy_zzpm_Column"), QStringLiteral("种子排名"),
                                   QStringLiteral("FN_SFZZ"));
    c->setEditor(GridColumn::Editor::Mask);
    c->setMask(QStringLiteral("\\d+"));
    int calls = 0;
    // The hook accepts everything and only counts calls, so any refusal can only come from the
    // range check.
    c->setValidator([&](const QVariant &, QVariant &) { return ++calls > 0; });
    view.setDataSource(&source);
    view.show();
    ScriptedDialogs dialogs;
    const QModelIndex idx = view.model()->index(0, view.gridModel()->modelColumnOf(c));
    view.setCurrentIndex(idx);
    view.edit(idx);
    auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(idx));
    QVERIFY(editor);
    editor->selectAll();
    typeText(editor, typed);
    QCOMPARE(editor->text(), typed); // every digit typed is there to be confirmed
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view commits an Enter later
    if (message.isEmpty()) {
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(calls, 1);
        QCOMPARE(ds.field(0).asString(), typed);
        return;
    }
    // Exactly one message, the range text, shown with the caption checked next.
    QCOMPARE(dialogs.texts(), QStringList{message});
    QCOMPARE(dialogs.shown.first().caption, QStringLiteral("提示"));
    // Refused before the hook runs: the value stays 7, and the dataset is back in Browse.
    QCOMPARE(calls, 0);
    QCOMPARE(ds.field(0).asInt64(), qint64(7));
    QCOMPARE(ds.state(), DataSet::State::Browse);
}

void GridViewTest::readOnlyRefusesEdits()
{
    AthleteView f;
    // A read-only view clears the editable flag, and the check box ignores clicks, so record 0
    // keeps 1.
    f.view.setReadOnly(true);
    QVERIFY(!(f.view.model()->index(0, f.col(f.name)).flags() & Qt::ItemIsEditable));
    const QModelIndex check = f.view.model()->index(0, f.col(f.twoEvents));
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.view.visualRect(check).center());
    QCOMPARE(f.value(0, "FN_YDY_SJ").toLongLong(), 1);
    f.view.setReadOnly(false);
    // A read-only column refuses setData, while the other columns stay editable.
    f.name->setReadOnly(true);
    QVERIFY(!f.view.model()->setData(f.view.model()->index(0, f.col(f.name)), QStringLiteral("x")));
    QCOMPARE(f.value(0, "FC_YDY_XM").toString(), QStringLiteral("张三"));
    QVERIFY(f.view.model()->index(0, f.col(f.number)).flags() & Qt::ItemIsEditable);
}

void GridViewTest::datasetErrorIsShownAndLosesNothing()
{
    AthleteView f;
    ScriptedDialogs dialogs;
    // Throwing from beforePost makes the post fail. The view shows the error's text and cancels,
    // leaving Browse and the old name.
    connect(f.ds.get(), &DataSet::beforePost, this,
            [] { throw DataSetError(QStringLiteral("姓名不能重复")); });
    QVERIFY(
        !f.view.model()->setData(f.view.model()->index(0, f.col(f.name)), QStringLiteral("李四")));
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("姓名不能重复")});
    QCOMPARE(f.ds->state(), DataSet::State::Browse);
    QCOMPARE(f.value(0, "FC_YDY_XM").toString(), QStringLiteral("张三"));
}

void GridViewTest::hookExceptionsAreShown()
{
    AthleteView f;
    ScriptedDialogs dialogs;
    // Exceptions thrown from a validate hook or from a focusedRecordChanged handler are caught and
    // shown by their text, in the order they happen.
    f.name->setValidator([](const QVariant &, QVariant &) -> bool {
        throw std::runtime_error("conversion failed");
    });
    QVERIFY(!f.view.model()->setData(f.view.model()->index(0, f.col(f.name)), QStringLiteral("x")));
    QCOMPARE(f.value(0, "FC_YDY_XM").toString(), QStringLiteral("张三"));
    connect(&f.view, &GridView::focusedRecordChanged, this,
            [](int) { throw DataSetError(QStringLiteral("no such field")); });
    // The move itself still happens: row 1 becomes current despite the throwing handler.
    f.ds->setRecNo(2);
    QCOMPARE(f.view.currentIndex().row(), 1);
    QCOMPARE(dialogs.texts(),
             (QStringList{QStringLiteral("conversion failed"), QStringLiteral("no such field")}));
}

void GridViewTest::focusFieldMovesToCell()
{
    AthleteView f;
    f.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.view));
    f.ds->setRecNo(5);
    // The field name matches regardless of case. On success the current cell moves to that column
    // on the record's row, and the view takes focus.
    QVERIFY(DataSource::focusField(f.ds.get(), QStringLiteral("fc_csxm_name")));
    QCOMPARE(f.view.currentIndex().column(), f.col(f.event));
    QCOMPARE(f.view.currentIndex().row(), 4);
    QCOMPARE(QApplication::focusWidget(), &f.view);
    // Returns false when no column shows the field, or when the column that shows it is hidden.
    QVERIFY(!DataSource::focusField(f.ds.get(), QStringLiteral("FN_ID"))); // no column shows it
    f.event->setVisible(false);
    QVERIFY(!f.view.focusField(QStringLiteral("FC_CSXM_NAME")));
}

void GridViewTest::columnsFillWidth()
{
    AthleteView f;
    f.number->setWidth(100);
    f.name->setWidth(300);
    // With fill width on, the column widths add up exactly to the viewport width. The name column
    // stays more than twice as wide as the number column, as set by 300 against 100.
    f.view.setColumnsFillWidth(true);
    f.view.resize(640, 300);
    // processEvents lets the resize reach the view before the widths are read.
    QApplication::processEvents();
    int total = 0;
    for (GridColumn *c : f.view.columns())
        total += f.view.columnWidth(f.col(c));
    QCOMPARE(total, f.view.viewport()->width());
    QVERIFY(f.view.columnWidth(f.col(f.name)) > 2 * f.view.columnWidth(f.col(f.number)));
}

void GridViewTest::redrawSuspended()
{
    AthleteView f;
    QSignalSpy data(f.view.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(f.view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy focus(&f.view, &GridView::focusedRecordChanged);
    // Calls nest, so redrawing resumes only at the matching outer endUpdate.
    f.view.beginUpdate();
    f.view.beginUpdate(); // nested
    QVERIFY(!f.view.updatesEnabled());
    // Edits every record, which leaves the cursor on the last one, record 7.
    for (int r = 1; r <= f.ds->recordCount(); ++r) {
        f.ds->setRecNo(r);
        f.ds->edit();
        f.ds->field(QStringLiteral("gridmark")).setValue(1);
        f.ds->post();
    }
    f.view.endUpdate();
    QVERIFY(f.view.isUpdating());
    // While suspended, no model or focus signal goes out, even after the inner endUpdate.
    QCOMPARE(data.count() + reset.count() + focus.count(), 0);
    f.view.endUpdate();
    QVERIFY(f.view.updatesEnabled());
    // The final endUpdate catches up with one reset and one focus change, landing on row 6.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(focus.count(), 1);
    QCOMPARE(f.view.currentIndex().row(), 6);
}

void GridViewTest::controlsDisabledCatchUpOnce()
{
    AthleteView f;
    QSignalSpy data(f.view.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(f.view.model(), &QAbstractItemModel::modelReset);
    // With controls disabled, three posts emit nothing. enableControls then resets the model once
    // and shows the cursor's row: row 2, for record 3.
    f.ds->disableControls();
    for (int r = 1; r <= 3; ++r) {
        f.ds->setRecNo(r);
        f.ds->edit();
        f.ds->field(QStringLiteral("FC_YDY_XM")).setValue(QStringLiteral("批量"));
        f.ds->post();
    }
    QCOMPARE(data.count() + reset.count(), 0);
    f.ds->enableControls();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(f.view.model()->index(2, f.col(f.name)).data().toString(), QStringLiteral("批量"));
    QCOMPARE(f.view.currentIndex().row(), 2);
}

void GridViewTest::emptyTextAndSkinFont()
{
    AthleteView f;
    f.view.setEmptyText(QStringLiteral("没有运动员"));
    // Clearing the rows empties the model; grab then paints the view, so the empty-text path is
    // drawn.
    f.ds->clearRows();
    QCOMPARE(f.view.model()->rowCount(), 0);
    QCOMPARE(f.view.emptyText(), QStringLiteral("没有运动员"));
    const QImage shot = f.view.grab().toImage();
    QVERIFY(!shot.isNull());
    // The skin font reaches both the view and its header, and the skin name is kept as a property.
    // Rows stay at least one text line tall.
    f.view.applySkinFont(QStringLiteral("UserSkin"), 14);
    QCOMPARE(f.view.font().pointSize(), 14);
    QCOMPARE(f.view.horizontalHeader()->font().pointSize(), 14);
    QCOMPARE(f.view.property("skinName").toString(), QStringLiteral("UserSkin"));
    QVERIFY(f.view.verticalHeader()->defaultSectionSize() >= f.view.fontMetrics().height());
}

void GridViewTest::lookupPopupFitsItems_data()
{
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("designed look") << QString();
    // What the skins give combo boxes and their lists.
    QTest::newRow("under a skin") << "QComboBox { border: 1px solid #8ba0bc; padding: 2px 4px; }"
                                     " QComboBox QAbstractItemView { background: #ffffff; }";
}

void GridViewTest::lookupPopupFitsItems()
{
    QFETCH(QString, styleSheet);
    AthleteView f;
    const QString longest = QStringLiteral("男子甲组4×100米接力（决赛）");
    // The longest item is wider than the 80-pixel column set below, so the popup must grow beyond
    // the cell to show it.
    f.events = nameList(QStringLiteral("FC_CSXM_NAME"),
                        {QStringLiteral("100米"), longest, QStringLiteral("跳远")});
    f.eventSource.setDataSet(f.events.get());
    f.view.setStyleSheet(styleSheet);
    f.view.applySkinFont(QStringLiteral("UserSkin"), 15);
    f.view.setColumnWidth(f.col(f.event), 80);
    auto *combo = qobject_cast<QComboBox *>(f.openEditor(0, f.event));
    QVERIFY(combo);
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->font().pointSize(), 15); // the cell's size, not the designed one
    const QFontMetrics fm(combo->font());
    // The popup's viewport must be at least as wide as the longest item in the combo's font, and
    // each row taller than a text line.
    QVERIFY2(list->viewport()->width() >= fm.horizontalAdvance(longest),
             qPrintable(QStringLiteral("list %1 wide").arg(list->viewport()->width())));
    for (int row = 0; row < combo->count(); ++row)
        QVERIFY(list->visualRect(list->model()->index(row, 0)).height() > fm.lineSpacing());
    combo->hidePopup();
}

QTEST_MAIN(GridViewTest)
#include "tst_gridview.moc"
