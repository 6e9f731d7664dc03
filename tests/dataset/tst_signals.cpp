/*
 * Checks which signals a DataSet sends, how many, and with which row, for cursor moves, edit and
 * post, bulk changes, disabled controls and the move of a posted row under an index or filter.
 * Each test fills the sample rows first and only then builds a Spies bundle, so the filling is
 * never counted. Row arguments are zero-based while recNo is one-based: recNo 2 is reported as row
 * 1. The sample holds six rows of six fields, so a row appended to it is reported as row 6.
 */
#include "sampledata.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kvl::DataSet;
using kvltest::fillSample;

namespace {

// Counts every signal a dataset sends.
struct Spies
{
    // Each spy connects to one signal of `ds` and records the arguments of every emission from
    // then on.
    explicit Spies(DataSet &ds)
        : reset(&ds, &DataSet::reset), inserted(&ds, &DataSet::rowInserted),
          removed(&ds, &DataSet::rowRemoved), changed(&ds, &DataSet::rowChanged),
          current(&ds, &DataSet::currentChanged), state(&ds, &DataSet::stateChanged),
          beforePost(&ds, &DataSet::beforePost), afterPost(&ds, &DataSet::afterPost),
          afterScroll(&ds, &DataSet::afterScroll)
    {}
    // Sums only the six signals a view reacts to; beforePost, afterPost and afterScroll are left
    // out because they keep firing while controls are disabled.
    int viewSignals() const
    {
        return int(reset.count() + inserted.count() + removed.count() + changed.count() +
                   current.count() + state.count());
    }
    QSignalSpy reset, inserted, removed, changed, current, state, beforePost, afterPost,
        afterScroll;
};

// The cursor starts on row 0, so the two next() calls report rows 1 and 2, and last() reports row
// 5. The fourth move reports nothing, which gives three currentChanged and three afterScroll.
TEST(DataSetSignals, CursorMovesReportTheRow)
{
    DataSet ds;
    fillSample(ds);
    Spies s(ds);
    ds.next();
    ds.next();
    ds.last();
    ds.next(); // already last: no move
    ASSERT_EQ(s.current.count(), 3);
    EXPECT_EQ(s.current.at(0).at(0).toInt(), 1);
    EXPECT_EQ(s.current.at(1).at(0).toInt(), 2);
    EXPECT_EQ(s.current.at(2).at(0).toInt(), 5);
    EXPECT_EQ(s.afterScroll.count(), 3);
}

// Posting after edit() gives exactly two state changes, Edit then Browse, and one hook each side
// of the post.
TEST(DataSetSignals, EditingReportsStateAndRows)
{
    DataSet ds;
    fillSample(ds);
    Spies s(ds);
    ds.setRecNo(2);
    ds.edit();
    ds.field("FC_NAME").setAsString("x");
    ds.post();
    EXPECT_EQ(s.state.count(), 2);
    EXPECT_EQ(s.state.at(0).at(0).value<DataSet::State>(), DataSet::State::Edit);
    EXPECT_EQ(s.state.at(1).at(0).value<DataSet::State>(), DataSet::State::Browse);
    EXPECT_EQ(s.beforePost.count(), 1);
    EXPECT_EQ(s.afterPost.count(), 1);
    ASSERT_GE(s.changed.count(), 2); // the edit and the post
    // recNo 2 is row 1, so the last rowChanged names row 1.
    EXPECT_EQ(s.changed.last().at(0).toInt(), 1);

    // Appending to six rows inserts at row 6; cancel() takes that row out again as a removal of
    // row 6.
    ds.append();
    ASSERT_EQ(s.inserted.count(), 1);
    EXPECT_EQ(s.inserted.at(0).at(0).toInt(), 6);
    ds.cancel();
    ASSERT_EQ(s.removed.count(), 1);
    EXPECT_EQ(s.removed.at(0).at(0).toInt(), 6);
    ds.first();
    // After first(), deleting reports row 0.
    ds.deleteRecord();
    EXPECT_EQ(s.removed.count(), 2);
    EXPECT_EQ(s.removed.at(1).at(0).toInt(), 0);
}

// Each bulk change sends one reset: setFilter() alone sends none until setFiltered(true) applies
// it, and setIndexFieldNames, copyFrom and clearRows add one each.
TEST(DataSetSignals, BulkChangesReset)
{
    DataSet ds;
    fillSample(ds);
    Spies s(ds);
    ds.setFilter("FN_ID > 2");
    EXPECT_EQ(s.reset.count(), 0); // not filtered yet
    ds.setFiltered(true);
    EXPECT_EQ(s.reset.count(), 1);
    ds.setIndexFieldNames("FC_NAME");
    EXPECT_EQ(s.reset.count(), 2);
    DataSet other;
    fillSample(other);
    ds.copyFrom(other);
    EXPECT_EQ(s.reset.count(), 3);
    ds.clearRows();
    EXPECT_EQ(s.reset.count(), 4);
}

// Bulk work between disable and enable sends the views nothing but one reset at the end.
using Bulk = void (*)(DataSet &);

// `label` names the instance through the name generator below; `work` is the bulk operation run
// while controls are disabled.
struct BulkCase
{
    const char *label;
    Bulk work;
};

class DataSetDisabledControls : public ::testing::TestWithParam<BulkCase>
{
};

// While disabled, no view signal may arrive however much changes. enableControls() then sends
// exactly one reset and at least one currentChanged whose row is recNo() - 1, the cursor's place
// after the work.
TEST_P(DataSetDisabledControls, OneResetOnEnable)
{
    DataSet ds;
    fillSample(ds);
    Spies s(ds);
    ds.disableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    GetParam().work(ds);
    EXPECT_EQ(s.viewSignals(), 0);
    ds.enableControls();
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(s.reset.count(), 1);
    ASSERT_GE(s.current.count(), 1);
    EXPECT_EQ(s.current.last().at(0).toInt(), ds.recNo() - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetDisabledControls,
                         ::testing::Values(BulkCase{"walk_and_edit",
                                                    [](DataSet &ds) {
                                                        int place = 0;
                                                        // next() posts the edit left open by the previous
                                                        // step, so every row is edited and posted inside the
                                                        // loop.
                                                        for (ds.first(); !ds.eof(); ds.next()) {
                                                            ds.edit();
                                                            ds.field("gridmark").setValue(++place);
                                                        }
                                                    }},
                                           BulkCase{"delete_all",
                                                    [](DataSet &ds) {
                                                        // Deletes until no row is left, so the cursor runs
                                                        // through every row.
                                                        while (!ds.isEmpty())
                                                            ds.deleteRecord();
                                                    }},
                                           BulkCase{"append_rows",
                                                    [](DataSet &ds) {
                                                        // Appends ten rows with ids 10 to 19, giving only
                                                        // the first field.
                                                        for (int i = 10; i < 20; ++i)
                                                            ds.appendRowValues({i});
                                                    }},
                                           BulkCase{"filter_and_index",
                                                    [](DataSet &ds) {
                                                        ds.setFilter("FN_ID > 2");
                                                        ds.setFiltered(true);
                                                        ds.setIndexFieldNames("FD_BSCJ");
                                                    }}),
                         [](const auto &info) { return std::string(info.param.label); });

// Two disables need two enables: the first enable leaves controls disabled and sends no reset, the
// second sends the one reset, and a third enable without a matching disable sends nothing more.
TEST(DataSetSignals, DisableNests)
{
    DataSet ds;
    fillSample(ds);
    Spies s(ds);
    ds.disableControls();
    ds.disableControls();
    ds.next();
    ds.enableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    EXPECT_EQ(s.reset.count(), 0);
    ds.enableControls();
    EXPECT_EQ(s.reset.count(), 1);
    ds.enableControls(); // unbalanced: ignored
    EXPECT_EQ(s.reset.count(), 1);
}

// edit() followed by next() posts the edit and scrolls once, and these hooks still arrive while
// views are silenced.
TEST(DataSetSignals, HooksKeepFiringWhileDisabled)
{
    DataSet ds;
    fillSample(ds);
    Spies s(ds);
    ds.disableControls();
    ds.edit();
    ds.next();
    EXPECT_EQ(s.beforePost.count(), 1);
    EXPECT_EQ(s.afterPost.count(), 1);
    EXPECT_EQ(s.afterScroll.count(), 1);
    ds.enableControls();
}

} // namespace

namespace {

// A posted row that changes place is announced where it leaves and where it lands; one that
// leaves the filter only where it leaves.
struct MoveSignalCase
{
    // `newResult` is the new FD_BSCJ value of the row with id 1. `removed` and `inserted` are the
    // expected row arguments, in order.
    const char *label;
    bool withFilter;
    double newResult;
    std::vector<int> removed;
    std::vector<int> inserted;
    int changed; // rowChanged after the post, -1 for none
};

class DataSetMoveSignals : public ::testing::TestWithParam<MoveSignalCase>
{
};

// The row at recNo 2 (row 1) is edited before the spies exist, so only the signals of post() are
// recorded.
TEST_P(DataSetMoveSignals, PostAnnouncesTheMove)
{
    const MoveSignalCase &c = GetParam();
    DataSet ds;
    fillSample(ds);
    ds.addIndex("D", "FD_BSCJ", "FD_BSCJ"); // 5, 1, 3, 2, 6, 4
    ds.setIndexName("D");
    if (c.withFilter) {
        ds.setFilter("FD_BSCJ < 20");
        ds.setFiltered(true); // 5, 1, 3, 2, 6
    }
    ds.setRecNo(2); // id 1
    ds.edit();
    ds.field("FD_BSCJ").setValue(c.newResult);
    // Built after edit(), so the signals of entering Edit state are not counted.
    Spies s(ds);
    ds.post();
    std::vector<int> removed, inserted;
    for (const auto &args : s.removed)
        removed.push_back(args.at(0).toInt());
    for (const auto &args : s.inserted)
        inserted.push_back(args.at(0).toInt());
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(inserted, c.inserted);
    if (c.changed >= 0) {
        ASSERT_EQ(s.changed.count(), 1);
        EXPECT_EQ(s.changed.at(0).at(0).toInt(), c.changed);
    } else {
        EXPECT_EQ(s.changed.count(), 0);
    }
    // currentChanged arrives exactly when the row left its place; a row that stays sends only
    // rowChanged.
    EXPECT_EQ(s.current.isEmpty(), c.removed.empty());
}

// stays: 13.0 keeps row 1, so only rowChanged(1). to_top and to_bottom leave row 1 and land at
// rows 0 and 4. The equal-key case lands at row 0. leaves_filter: 25.0 fails "FD_BSCJ < 20", so
// the row is only removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetMoveSignals,
    ::testing::Values(MoveSignalCase{"stays", false, 13.0, {}, {}, 1},
                      MoveSignalCase{"to_top", false, 16.0, {1}, {0}, -1},
                      MoveSignalCase{"to_bottom", false, 1.0, {1}, {4}, -1},
                      MoveSignalCase{"equal_key_orders_by_storage", false, 15.25, {1}, {0}, -1},
                      MoveSignalCase{"leaves_filter", true, 25.0, {1}, {}, -1}),
    [](const auto &info) { return std::string(info.param.label); });

// clearRows() during a pending append drops the insert: one state change back to Browse, the six
// fields stay and no row remains. emptyDataSet() likewise discards a pending append and leaves the
// cursor at eof.
TEST(DataSetSignals, RefillDiscardsAPendingInsert)
{
    DataSet ds;
    fillSample(ds);
    ds.append();
    ds.field("FN_ID").setValue(70);
    QSignalSpy state(&ds, &DataSet::stateChanged);
    ds.clearRows();
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(ds.fieldCount(), 6);
    EXPECT_EQ(ds.rowCountAll(), 0);
    fillSample(ds);
    ds.append();
    ds.emptyDataSet();
    EXPECT_EQ(ds.rowCountAll(), 0);
    EXPECT_TRUE(ds.eof());
}

} // namespace
