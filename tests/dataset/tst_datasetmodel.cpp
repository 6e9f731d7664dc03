/*
 * Tests DataSetModel, which shows the visible rows of a bound DataSet as a table and keeps its
 * current row equal to the dataset's recNo minus one, in both directions. setData writes a field
 * and posts it, and when the post cannot happen it returns false and leaves the old value. Changes
 * to the dataset's rows, filter, index and fields reach the model as insert, remove, change or
 * reset signals, all checked by QAbstractItemModelTester. When the dataset is destroyed or
 * unbound, the model shows no rows.
 */
#include "datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using kvl::DataSet;
using kvl::DataSetModel;
using kvl::FieldType;

class TestDataSetModel : public QObject
{
    Q_OBJECT

private:
    // Each test gets a fresh dataset of five rows and a model checked by the tester.
    std::unique_ptr<DataSet> m_ds;
    std::unique_ptr<DataSetModel> m_model;
    // Created after the model is bound in init, so it checks every signal the model emits from
    // then on.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Five rows: ids 1 to 5, the names in list order, and FD_BSCJ values 10 to 14. FN_ID is the
    // only field defined with false, and the tests treat it as required.
    void fill(DataSet &ds)
    {
        ds.setFields({{"FN_ID", FieldType::Int64, false},
                      {"FC_NAME", FieldType::Text},
                      {"FD_BSCJ", FieldType::Double}});
        const QStringList names{"Zhang", "Li", "Wang", "Zhao", "Liu"};
        for (int i = 0; i < names.size(); ++i)
            ds.appendRowValues({i + 1, names[i], 10.0 + i});
    }

private Q_SLOTS:
    void init()
    {
        m_ds = std::make_unique<DataSet>();
        fill(*m_ds);
        m_model = std::make_unique<DataSetModel>();
        m_model->setDataSet(m_ds.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // Tears down the tester first, then the model, then the dataset, the reverse of the order
        // in init.
        m_tester.reset();
        m_model.reset();
        m_ds.reset();
    }

    void showsTheVisibleRows()
    {
        QCOMPARE(m_model->rowCount(), 5);
        QCOMPARE(m_model->columnCount(), 3);
        QCOMPARE(m_model->data(m_model->index(1, 1)).toString(), QStringLiteral("Li"));
        // The display role shows 14.0 as "14", while the edit role keeps the double.
        QCOMPARE(m_model->data(m_model->index(4, 2)).toString(), QStringLiteral("14"));
        QCOMPARE(m_model->data(m_model->index(4, 2), Qt::EditRole).toDouble(), 14.0);
        QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("FN_ID"));
        // A caption set on the model replaces the field name in the header.
        m_model->setHeaderCaption(0, QStringLiteral("编号"));
        QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
        m_ds->setFilter("FD_BSCJ >= 12");
        m_ds->setFiltered(true);
        // Only FD_BSCJ values 12, 13 and 14 remain, with Wang first in physical order.
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(m_model->data(m_model->index(0, 1)).toString(), QStringLiteral("Wang"));
        m_ds->setIndexFieldNames("FC_NAME");
        // Sorting those three rows by name puts Liu before Wang and Zhao.
        QCOMPARE(m_model->data(m_model->index(0, 1)).toString(), QStringLiteral("Liu"));
    }

    void followsTheCursorBothWays_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 2;
        QTest::newRow("last") << 4;
    }

    void followsTheCursorBothWays()
    {
        QFETCH(int, row);
        // Starts on a different row from the target, so setCurrentRow has to move the cursor and
        // emit exactly once.
        m_ds->setRecNo(row == 2 ? 1 : 3); // start somewhere else
        QSignalSpy spy(m_model.get(), &DataSetModel::currentRowChanged);
        m_model->setCurrentRow(row);
        QCOMPARE(m_ds->recNo(), row + 1);
        QCOMPARE(m_model->currentRow(), row);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.last().at(0).toInt(), row);
        // Moves the dataset to a row other than the current one, and the model must report it with
        // one more signal.
        m_ds->setRecNo(row == 2 ? 5 : 3);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toInt(), m_ds->recNo() - 1);
        QCOMPARE(m_model->currentRow(), m_ds->recNo() - 1);
        m_model->setCurrentRow(99); // no such row: the cursor stays
        QCOMPARE(spy.count(), 2);
    }

    void setDataEditsAndPosts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        // The "not a number" and "required id cleared" cases are refused and keep the values 12
        // and 5 from fill.
        QTest::newRow("text") << 1 << 1 << QVariant("Chen") << true << "Chen";
        QTest::newRow("number") << 3 << 2 << QVariant(9.5) << true << "9.5";
        QTest::newRow("number as text") << 0 << 2 << QVariant("7") << true << "7";
        QTest::newRow("not a number") << 2 << 2 << QVariant("abc") << false << "12";
        QTest::newRow("required id cleared") << 4 << 0 << QVariant() << false << "5";
    }

    void setDataEditsAndPosts()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        QCOMPARE(m_model->setData(m_model->index(row, column), value), accepted);
        // Both accepted and refused edits end in Browse, so no pending edit is left behind.
        QCOMPARE(m_ds->state(), DataSet::State::Browse);
        QCOMPARE(m_model->data(m_model->index(row, column)).toString(), shown);
        QCOMPARE(m_ds->valueAt(row, column).toString(), shown);
        if (accepted)
            QVERIFY(!changed.isEmpty());
        // The cursor moves to the edited row even when the edit is refused.
        QCOMPARE(m_model->currentRow(), row);
    }

    void refusedPostLeavesTheRow()
    {
        // A beforePost handler that throws vetoes the post; setData must return false rather than
        // let the error escape the test.
        connect(m_ds.get(), &DataSet::beforePost, this, [this] {
            if (m_ds->field("FC_NAME").asString().isEmpty())
                throw kvl::DataSetError("a name is needed");
        });
        QVERIFY(!m_model->setData(m_model->index(2, 1), QString()));
        // The refused edit is rolled back, so the old name still shows.
        QCOMPARE(m_model->data(m_model->index(2, 1)).toString(), QStringLiteral("Wang"));
        QVERIFY(m_model->setData(m_model->index(2, 1), QStringLiteral("Wu")));
        QCOMPARE(m_ds->valueAt(2, 1).toString(), QStringLiteral("Wu"));
    }

    void pendingEditElsewhereThatCannotPost()
    {
        m_ds->setRecNo(1);
        m_ds->edit();
        m_ds->field("FN_ID").clear(); // required: this edit cannot post
        // The pending edit on record 1 cannot post, so setData on row 3 must refuse without
        // touching that row.
        QVERIFY(!m_model->setData(m_model->index(3, 1), QStringLiteral("x")));
        QCOMPARE(m_ds->state(), DataSet::State::Edit);
        QCOMPARE(m_ds->recNo(), 1);
        QCOMPARE(m_ds->valueAt(3, 1).toString(), QStringLiteral("Zhao"));
        QVERIFY(!m_model->data(m_model->index(0, 0)).isValid()); // the pending value shows
        m_ds->cancel();
        // Cancelling the pending edit brings back id 1.
        QCOMPARE(m_model->data(m_model->index(0, 0)).toString(), QStringLiteral("1"));
    }

    void rowChangesReachTheView()
    {
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
        m_ds->append();
        // The appended row shows in the model before it is posted, and its unposted values can be
        // read.
        QCOMPARE(m_model->rowCount(), 6);
        m_ds->field("FN_ID").setValue(6);
        m_ds->field("FC_NAME").setValue("无");
        QCOMPARE(m_model->data(m_model->index(5, 1)).toString(), QStringLiteral("无"));
        m_ds->post();
        // Append and post together produce one rowsInserted.
        QCOMPARE(inserted.count(), 1);
        m_ds->setRecNo(2);
        m_ds->deleteRecord();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(m_model->rowCount(), 5);
        // Deleting record 2, Li, moves Wang up to row 1.
        QCOMPARE(m_model->data(m_model->index(1, 1)).toString(), QStringLiteral("Wang"));
        m_ds->setIndexFieldNames("FD_BSCJ");
        // Index D orders FD_BSCJ from largest to smallest, as the move of 99 to row 0 below shows.
        m_ds->addIndex("D", "FD_BSCJ", "FD_BSCJ");
        m_ds->setIndexName("D");
        QVERIFY(m_model->setData(m_model->index(4, 2), 99.0)); // moves to the top
        QCOMPARE(m_model->data(m_model->index(0, 2)).toString(), QStringLiteral("99"));
        // The current row follows the edited row to its new place.
        QCOMPARE(m_model->currentRow(), 0);
    }

    void filteredAndIndexedViewsStayConsistent()
    {
        m_ds->setFilter("FD_BSCJ < 13");
        m_ds->setFiltered(true);
        m_ds->addIndex("D", "FD_BSCJ", "FD_BSCJ");
        m_ds->setIndexName("D");
        QCOMPARE(m_model->rowCount(), 3); // 12, 11, 10
        // Sun at 11.5 passes the filter and sorts between 12 and 11, so it appears at row 1.
        m_ds->appendRowValues({6, "Sun", 11.5});
        m_ds->appendRowValues({7, "Ma", 30.0}); // filtered out
        QCOMPARE(m_model->rowCount(), 4);
        QCOMPARE(m_model->data(m_model->index(1, 1)).toString(), QStringLiteral("Sun"));
        // An edit that leaves the filter takes the row out of the view.
        QVERIFY(m_model->setData(m_model->index(0, 2), 50.0));
        // Wang, now at 50, leaves the view, so Sun moves up to row 0.
        QCOMPARE(m_model->rowCount(), 3);
        QCOMPARE(m_model->data(m_model->index(0, 1)).toString(), QStringLiteral("Sun"));
        // With the edited row gone, the current row is 0, which now holds Sun.
        QCOMPARE(m_model->currentRow(), 0);
        m_ds->setFiltered(false);
        // Unfiltered, all seven rows show, with the changed 50 on top under the descending index.
        QCOMPARE(m_model->rowCount(), 7);
        QCOMPARE(m_model->data(m_model->index(0, 2)).toString(), QStringLiteral("50"));
    }

    void bulkWorkWhileDisabled()
    {
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        // No reset is sent during the edit loop or the append; enableControls then sends exactly
        // one, after which the model shows six rows.
        m_ds->disableControls();
        for (m_ds->first(); !m_ds->eof(); m_ds->next()) {
            m_ds->edit();
            m_ds->field("FD_BSCJ").setValue(1.0);
        }
        m_ds->appendRowValues({9, "extra", 2.0});
        QCOMPARE(reset.count(), 0);
        m_ds->enableControls();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m_model->rowCount(), 6);
    }

    void structureChangesAndUnbinding()
    {
        // Replacing the fields clears the rows and leaves the model with one column.
        m_ds->setFields({{"A", FieldType::Text}});
        QCOMPARE(m_model->columnCount(), 1);
        QCOMPARE(m_model->rowCount(), 0);
        m_ds->appendRowValues({"x"});
        QCOMPARE(m_model->rowCount(), 1);
        m_ds.reset(); // the dataset goes first
        // With its dataset destroyed, the model shows no rows and no current row, and it refuses
        // edits.
        QCOMPARE(m_model->rowCount(), 0);
        QCOMPARE(m_model->currentRow(), -1);
        QVERIFY(!m_model->setData(m_model->index(0, 0), "y"));
        DataSet other;
        fill(other);
        // The model can be bound to another dataset after the first one is gone, and nullptr
        // unbinds it again.
        m_model->setDataSet(&other);
        QCOMPARE(m_model->rowCount(), 5);
        m_model->setDataSet(nullptr);
        QCOMPARE(m_model->rowCount(), 0);
    }
};

// Runs the Qt Test slots without a GUI application; the moc include is needed because
// TestDataSetModel is declared with Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
