/*
 * Exercises the DataSet editing cycle against the six-row sample from fillSample. edit, insert and
 * append move the set into Edit or Insert state. Field writes stay pending until post copies them
 * into storage, or until cancel drops them, and any cursor move, filter switch or index change
 * posts first. Further groups cover where the cursor lands after a delete, the change log that
 * cancelUpdates rolls back and mergeChangeLog commits, what a beforePost handler may or may not
 * do, and whole-column reads and writes that skip the per-row edit cycle.
 */
#include "sampledata.h"

#include <gtest/gtest.h>

using kvl::DataSet;
using kvl::DataSetError;
using State = kvl::DataSet::State;
using kvltest::fillSample;
using kvltest::visibleIds;

namespace {

TEST(DataSetEditing, EditPostWritesTheRow)
{
    DataSet ds;
    fillSample(ds);
    // setRecNo is 1-based, while valueAt takes a 0-based physical row, so record 2 is read back as
    // valueAt(1, 1), column 1 being FC_NAME.
    ds.setRecNo(2);
    ds.edit();
    EXPECT_EQ(ds.state(), State::Edit);
    ds.field("FC_NAME").setAsString("Liu");
    EXPECT_EQ(ds.field("FC_NAME").asString(), "Liu"); // the pending value reads back
    EXPECT_EQ(ds.valueAt(1, 1).toString(), "Li");     // storage unchanged until post
    ds.post();
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(ds.valueAt(1, 1).toString(), "Liu");
}

TEST(DataSetEditing, CancelDropsTheEdit)
{
    DataSet ds;
    fillSample(ds);
    // There is no setRecNo, so the edit is on record 1, whose stored FD_BSCJ of 12.5 is what
    // cancel must leave readable.
    ds.edit();
    ds.field("FD_BSCJ").setValue(99.0);
    ds.cancel();
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_DOUBLE_EQ(ds.field("FD_BSCJ").asFloat(), 12.5);
}

// Each way of moving the cursor posts the pending edit first.
using Move = void (*)(DataSet &);

// The label becomes the suffix of the test name through the name generator of the instantiation
// below.
struct MoveCase
{
    const char *label;
    Move move;
};

class DataSetMovePosts : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(DataSetMovePosts, PendingEditIsPosted)
{
    DataSet ds;
    fillSample(ds);
    // Record 3 is physical row 2 and gridmark is column 5, so valueAt(2, 5) shows whether the
    // pending gridmark of 1 reached storage. This holds whether the move lands on another row or
    // only reorders or refilters the view.
    ds.setRecNo(3);
    ds.edit();
    ds.field("gridmark").setValue(1);
    GetParam().move(ds);
    EXPECT_EQ(ds.state(), State::Browse);
    EXPECT_EQ(ds.valueAt(2, 5).toInt(), 1);
}

// Each move is a captureless lambda, so it converts to the Move function pointer. The generator
// names each case after its label, e.g. Cases/DataSetMovePosts.PendingEditIsPosted/next.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetMovePosts,
    ::testing::Values(MoveCase{"next", [](DataSet &ds) { ds.next(); }},
                      MoveCase{"prior", [](DataSet &ds) { ds.prior(); }},
                      MoveCase{"first", [](DataSet &ds) { ds.first(); }},
                      MoveCase{"last", [](DataSet &ds) { ds.last(); }},
                      MoveCase{"recno", [](DataSet &ds) { ds.setRecNo(5); }},
                      MoveCase{"locate", [](DataSet &ds) { ds.locate("FN_ID", 6); }},
                      MoveCase{"filter", [](DataSet &ds) { ds.setFiltered(true); }},
                      MoveCase{"index", [](DataSet &ds) { ds.setIndexFieldNames("FC_NAME"); }}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(DataSetEditing, AppendAddsARowAtTheEnd)
{
    DataSet ds;
    fillSample(ds);
    // append ignores the current record (2) and places the new row as record 7, after the six
    // sample rows. recordCount already counts the row while it is still pending.
    ds.setRecNo(2);
    ds.append();
    EXPECT_EQ(ds.state(), State::Insert);
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(ds.recNo(), 7);
    EXPECT_TRUE(ds.field("FC_NAME").isNull());
    ds.field("FN_ID").setValue(7);
    ds.field("FC_NAME").setAsString("无");
    ds.post();
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ds.valueAt(6, 1).toString(), "无");
}

TEST(DataSetEditing, InsertGoesBeforeTheCurrentRow)
{
    DataSet ds;
    fillSample(ds);
    // insert at record 3 puts the new row at position 3 and pushes the old record 3 down, which
    // gives ids 1, 2, 30, 3, 4, 5, 6 after post.
    ds.setRecNo(3);
    ds.insert();
    EXPECT_EQ(ds.recNo(), 3);
    ds.field("FN_ID").setValue(30);
    ds.post();
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 30, 3, 4, 5, 6}));
}

TEST(DataSetEditing, CancelledInsertLeavesNoRow)
{
    DataSet ds;
    fillSample(ds);
    // After a cancelled insert the cursor is back on the row that was at that place (id 3). After
    // a cancelled append it sits on the last real row (id 6). Neither leaves a row behind.
    ds.setRecNo(3);
    ds.insert();
    ds.field("FN_ID").setValue(30);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.field("FN_ID").asInt64(), 3);
    ds.append();
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.field("FN_ID").asInt64(), 6);
}

TEST(DataSetEditing, EditOnEmptyDataSetInserts)
{
    // With fields but no rows, edit switches to Insert instead of failing, so the first post
    // creates the only row.
    DataSet ds;
    ds.setFields(kvltest::sampleFields());
    ds.edit();
    EXPECT_EQ(ds.state(), State::Insert);
    ds.field("FN_ID").setValue(1);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
}

TEST(DataSetEditing, RequiredFieldRefusesPostAndKeepsTheEdit)
{
    DataSet ds;
    fillSample(ds);
    // FN_ID must be filled before post. post throws a DataSetError naming the field but stays in
    // Insert with the other pending values intact, so the caller can complete the row and post
    // again.
    ds.append();
    ds.field("FC_NAME").setAsString("new");
    try {
        ds.post();
        FAIL() << "post accepted a null FN_ID";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains("FN_ID"));
    }
    EXPECT_EQ(ds.state(), State::Insert);
    EXPECT_EQ(ds.field("FC_NAME").asString(), "new");
    ds.field("FN_ID").setValue(8);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 7);
}

TEST(DataSetEditing, BeforePostMayRefuse)
{
    DataSet ds;
    fillSample(ds);
    // A beforePost slot refuses a post by throwing DataSetError. The throw propagates out of post,
    // which stays in Edit, so cancel can still restore the stored 12.5.
    QObject::connect(&ds, &DataSet::beforePost, [&ds] {
        if (ds.field("FD_BSCJ").asFloat() < 0)
            throw DataSetError("negative result");
    });
    ds.edit();
    ds.field("FD_BSCJ").setValue(-1);
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), State::Edit);
    ds.cancel();
    EXPECT_DOUBLE_EQ(ds.valueAt(0, 2).toDouble(), 12.5);
}

// recNo is the 1-based record to delete, remaining the ids left in view order, and currentAfter
// the id under the cursor afterwards.
struct DeleteCase
{
    int recNo;
    std::vector<qint64> remaining;
    qint64 currentAfter;
};

class DataSetDelete : public ::testing::TestWithParam<DeleteCase>
{
};

TEST_P(DataSetDelete, CursorGoesToTheNextRow)
{
    DataSet ds;
    fillSample(ds);
    // The cursor moves to the row after the deleted one, or to the new last row when the last is
    // deleted. Deleting record 3 leaves it on id 4, deleting record 6 leaves it on id 5.
    ds.setRecNo(GetParam().recNo);
    ds.deleteRecord();
    EXPECT_EQ(ds.field("FN_ID").asInt64(), GetParam().currentAfter);
    EXPECT_EQ(visibleIds(ds), GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetDelete,
                         ::testing::Values(DeleteCase{1, {2, 3, 4, 5, 6}, 2},
                                           DeleteCase{3, {1, 2, 4, 5, 6}, 4},
                                           DeleteCase{6, {1, 2, 3, 4, 5}, 5}));

TEST(DataSetEditing, DeleteUntilEmpty)
{
    DataSet ds;
    fillSample(ds);
    // Under FD_BSCJ = 10 only ids 2 and 6 are visible. Deleting the current row until the view is
    // empty removes just those two, leaving 1, 3, 4, 5 once the filter is off.
    ds.setFilter("FD_BSCJ = 10");
    ds.setFiltered(true);
    ds.first();
    while (!ds.isEmpty())
        ds.deleteRecord();
    ds.setFiltered(false);
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 3, 4, 5}));
    // deleteRecord on a set with no rows throws instead of doing nothing.
    EXPECT_THROW(DataSet().deleteRecord(), DataSetError);
}

TEST(DataSetEditing, ChangeLogUndoesEverything)
{
    DataSet ds;
    fillSample(ds);
    // Logging is on by default. Each posted edit, delete and posted append counts as one change,
    // so three here. cancelUpdates reverts all of them: the appended row goes, id 4 returns to its
    // place, and record 2's name is Li again. Id 4's name was null in the sample, and valueAt
    // reports that as an invalid QVariant.
    EXPECT_TRUE(ds.logChanges());
    EXPECT_EQ(ds.changeCount(), 0);
    ds.setRecNo(2);
    ds.edit();
    ds.field("FC_NAME").setAsString("changed");
    ds.post();
    ds.setRecNo(4);
    ds.deleteRecord();
    ds.append();
    ds.field("FN_ID").setValue(9);
    ds.post();
    EXPECT_EQ(ds.changeCount(), 3);
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ds.valueAt(1, 1).toString(), "Li");
    EXPECT_FALSE(ds.valueAt(3, 1).isValid());
}

TEST(DataSetEditing, MergeKeepsTheChanges)
{
    DataSet ds;
    fillSample(ds);
    // mergeChangeLog commits the delete into the base data and empties the log, so the later
    // cancelUpdates has nothing to undo and the row stays gone.
    ds.deleteRecord();
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.cancelUpdates();
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST(DataSetEditing, LogChangesOffKeepsNoRecord)
{
    DataSet ds;
    fillSample(ds);
    // With logging off, posts and deletes change storage without being recorded. changeCount stays
    // 0, and cancelUpdates keeps both the id 100 written over id 1 and the missing last row.
    ds.setLogChanges(false);
    ds.edit();
    ds.field("FN_ID").setValue(100);
    ds.post();
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.cancelUpdates();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.valueAt(0, 0).toLongLong(), 100);
}

TEST(DataSetEditing, UndoSurvivesUnloggedRowChanges)
{
    DataSet ds;
    fillSample(ds);
    // Undo must find the logged row by identity, not by its old position. The unlogged delete of
    // id 1 shifts id 5 from physical row 4 to row 3, yet cancelUpdates still restores its name to
    // zhao and does not bring back the unlogged delete.
    ds.setRecNo(5);
    ds.edit();
    ds.field("FC_NAME").setAsString("x");
    ds.post(); // logged
    ds.setLogChanges(false);
    ds.first();
    ds.deleteRecord(); // unlogged, shifts the rows
    ds.cancelUpdates();
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{2, 3, 4, 5, 6}));
    ds.locate("FN_ID", 5);
    EXPECT_EQ(ds.field("FC_NAME").asString(), "zhao");
}

} // namespace

namespace {

// What a beforePost hook may not do: the row being posted must stay where it is.
using Hook = void (*)(DataSet &);

// The label names the instantiated test, and the hook runs inside beforePost on the set being
// posted.
struct HookCase
{
    const char *label;
    Hook hook;
};

class DataSetPostHook : public ::testing::TestWithParam<HookCase>
{
};

TEST_P(DataSetPostHook, MovingOrRefillingInsideBeforePostIsRefused)
{
    DataSet ds;
    fillSample(ds);
    // armed keeps the same slot connected but makes it inert. With the hook disarmed, the second
    // post succeeds and writes the edited name, which shows the refused post left the edit intact.
    bool armed = true;
    QObject::connect(&ds, &DataSet::beforePost, [&] {
        if (armed)
            GetParam().hook(ds);
    });
    ds.setRecNo(2);
    ds.edit();
    ds.field("FC_NAME").setAsString("edited");
    // Each hook would move, end, delete or replace the row being posted. post must throw and keep
    // state Edit, record 2 and all six physical rows.
    EXPECT_THROW(ds.post(), DataSetError);
    EXPECT_EQ(ds.state(), State::Edit);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.rowCountAll(), 6);
    armed = false;
    ds.post();
    EXPECT_EQ(ds.valueAt(1, 1).toString(), "edited");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetPostHook,
    ::testing::Values(HookCase{"next", [](DataSet &ds) { ds.next(); }},
                      HookCase{"locate", [](DataSet &ds) { ds.locate("FN_ID", 5); }},
                      HookCase{"cancel", [](DataSet &ds) { ds.cancel(); }},
                      HookCase{"delete", [](DataSet &ds) { ds.deleteRecord(); }},
                      HookCase{"clear", [](DataSet &ds) { ds.clearRows(); }},
                      HookCase{"refill", [](DataSet &ds) { fillSample(ds); }},
                      HookCase{"undo", [](DataSet &ds) { ds.cancelUpdates(); }},
                      HookCase{"filter", [](DataSet &ds) { ds.setFilter("FN_ID = 1"); }},
                      HookCase{"copy",
                               [](DataSet &ds) {
                                   DataSet other;
                                   ds.copyFrom(other);
                               }}),
    [](const auto &info) { return std::string(info.param.label); });

// Field writes made from beforePost become part of the row being posted, so the appended record 7,
// physical row 6, stores gridmark 1.
TEST(DataSetPostHook, BeforePostMayFillFields)
{
    DataSet ds;
    fillSample(ds);
    QObject::connect(&ds, &DataSet::beforePost, [&ds] {
        ds.field("gridmark").setValue(1);
        ds.post(); // a nested post is a no-op
    });
    ds.append();
    ds.field("FN_ID").setValue(7);
    ds.post();
    EXPECT_EQ(ds.valueAt(6, 5).toInt(), 1);
    EXPECT_EQ(ds.state(), State::Browse);
}

} // namespace

namespace {

// A run of logged changes, then cancelUpdates: every row is back in storage order with every
// value it had, however the posts split their columns and wherever rows went.
using Changes = void (*)(DataSet &);

// One scripted run of logged work, paired with the log size that run must leave.
struct UndoCase
{
    const char *label;
    int changes; // changeCount before the undo
    Changes work;
};

// gtest finds this overload through argument-dependent lookup in the same namespace and prints a
// failing parameter by its label instead of dumping its bytes.
void PrintTo(const UndoCase &c, std::ostream *os)
{
    *os << c.label;
}

// Locates the row by id, sets one field and posts, so each call adds one logged change.
// ASSERT_TRUE in a void helper only returns from the helper on failure, so the caller continues.
void editId(DataSet &ds, qint64 id, const char *field, const QVariant &value)
{
    ASSERT_TRUE(ds.locate("FN_ID", id));
    ds.edit();
    ds.field(QString::fromLatin1(field)).setValue(value);
    ds.post();
}

// Each count follows from one change per post or delete. For example, insert_edit_delete posts an
// append, makes two edits and deletes id 1, so 4.
const UndoCase undoCases[] = {
    {"posts_of_other_columns", 2,
     [](DataSet &ds) {
         editId(ds, 1, "FC_NAME", "first");
         editId(ds, 1, "FD_BSCJ", 1.0);
     }},
    {"same_column_twice", 2,
     [](DataSet &ds) {
         editId(ds, 2, "FD_BSCJ", 1.0);
         editId(ds, 2, "FD_BSCJ", 2.0);
     }},
    {"two_columns_in_one_post", 1,
     [](DataSet &ds) {
         // Both fields are set before a single post, so the log gets one change that covers two
         // columns.
         ASSERT_TRUE(ds.locate("FN_ID", 4));
         ds.edit();
         ds.field("FC_NAME").setValue("named");
         ds.field("FD_BSCJ").setValue(3.0);
         ds.post();
     }},
    {"delete_from_the_end", 3,
     [](DataSet &ds) {
         // Once id 6 is deleted, id 5 becomes last. It is edited and then deleted too, so undo has
         // to restore an edited row that is no longer present.
         ds.last();
         ds.deleteRecord();
         editId(ds, 5, "FC_NAME", "last now");
         ds.last();
         ds.deleteRecord();
     }},
    {"insert_edit_delete", 4,
     [](DataSet &ds) {
         ds.append();
         ds.field("FN_ID").setValue(7);
         ds.post();
         editId(ds, 7, "FC_NAME", "new");
         // An invalid QVariant makes FD_BSCJ null, and undo must turn it back into id 3's stored
         // 12.5.
         editId(ds, 3, "FD_BSCJ", QVariant());
         ds.first();
         ds.deleteRecord();
     }},
    {"under_an_index", 4,
     [](DataSet &ds) {
         // With the view ordered by FD_BSCJ, each edit moves its row to a new view position, yet
         // undo must still return every row to storage order.
         ds.addIndex("Index1", "FD_BSCJ", "FD_BSCJ");
         ds.setIndexName("Index1");
         editId(ds, 2, "FD_BSCJ", 50.0); // to the top
         editId(ds, 5, "FD_BSCJ", 0.5);  // to the bottom
         ASSERT_TRUE(ds.locate("FN_ID", 3));
         ds.deleteRecord();
         ds.insert();
         ds.field("FN_ID").setValue(8);
         ds.field("FD_BSCJ").setValue(12.5);
         ds.post();
     }},
};

class DataSetUndo : public ::testing::TestWithParam<UndoCase>
{
};

TEST_P(DataSetUndo, RestoresEveryRow)
{
    DataSet ds;
    fillSample(ds);
    // A second untouched sample is the reference. After cancelUpdates every physical row and
    // column must equal it as a QVariant, so nulls and value types count too.
    DataSet original;
    fillSample(original);
    GetParam().work(ds);
    EXPECT_EQ(ds.changeCount(), GetParam().changes);
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    ASSERT_EQ(ds.rowCountAll(), original.rowCountAll());
    for (qsizetype row = 0; row < ds.rowCountAll(); ++row) {
        for (int c = 0; c < ds.fieldCount(); ++c)
            EXPECT_EQ(ds.valueAt(row, c), original.valueAt(row, c))
                << "row " << row << " col " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSetUndo, ::testing::ValuesIn(undoCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Whole columns in place: numbers read in view order, whole numbers written in view order,
// the rows keep their places and the views get one reset; refused wherever the write would
// bypass a change log, an edit, an index or a filter, or does not fit the column.
TEST(DataSetEditing, ColumnsReadAndWrittenInPlace)
{
    DataSet ds;
    fillSample(ds);
    // Logging goes off first because a column write is refused while the log is on. The index on
    // FD_BSCJ fixes the view order 4, 2, 6, 1, 3, 5, which visibleNumbers follows. By default id
    // 4's null result reads as 0.
    ds.setLogChanges(false);
    ds.setIndexFieldNames("FD_BSCJ");
    EXPECT_EQ(ds.visibleNumbers(2), (std::vector<double>{0, 10, 10, 12.5, 12.5, 15.25}));
    // The null of row 4 as the caller asks, so it stays apart from a real 0.
    EXPECT_EQ(ds.visibleNumbers(2, -1), (std::vector<double>{-1, 10, 10, 12.5, 12.5, 15.25}));
    EXPECT_EQ(ds.visibleNumbers(0), (std::vector<double>{4, 2, 6, 1, 3, 5}));
    int resets = 0;
    QObject::connect(&ds, &DataSet::reset, [&resets] { ++resets; });
    // Values go to rows in view order, not storage order. So 1 lands on id 4 (physical row 3) and
    // 6 on id 5 (physical row 4). The view order stays unchanged, and one reset covers the whole
    // column.
    ds.setVisibleIntegers(5, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{4, 2, 6, 1, 3, 5}));
    EXPECT_EQ(ds.valueAt(4, 5), QVariant(qint64(6))); // zhao, last by result
    EXPECT_EQ(ds.valueAt(3, 5), QVariant(qint64(1)));
    // Between disableControls and enableControls the write emits no reset, yet storage still
    // changes: the last view row, id 5, gets 7.
    ds.disableControls();
    ds.setVisibleIntegers(5, {0, 0, 0, 0, 0, 7});
    EXPECT_EQ(resets, 1);
    ds.enableControls();
    EXPECT_EQ(ds.valueAt(4, 5), QVariant(qint64(7)));
}

TEST(DataSetEditing, ColumnWritesRefuseWhatTheyWouldBypass)
{
    // Each case starts from a fresh sample with logging off and applies one condition. The write
    // must throw, and row 0's gridmark must stay 0, so a refused write changes nothing. The
    // filtered case passes five values to match its five visible rows, which leaves the filter as
    // the only reason. Column 2 holds doubles, not whole numbers, and column 9 is past the last
    // field.
    const struct
    {
        const char *label;
        void (*prepare)(DataSet &);
        int column;
        std::size_t count;
    } cases[] = {
        {"change log on", [](DataSet &ds) { ds.setLogChanges(true); }, 5, 6},
        {"pending edit", [](DataSet &ds) { ds.edit(); }, 5, 6},
        {"indexed column", [](DataSet &ds) { ds.setIndexFieldNames("gridmark"); }, 5, 6},
        {"active filter",
         [](DataSet &ds) {
             ds.setFilter("FN_ID > 1");
             ds.setFiltered(true);
         },
         5, 5},
        {"too few values", [](DataSet &) {}, 5, 5},
        {"no whole-number column", [](DataSet &) {}, 2, 6},
        {"no such column", [](DataSet &) {}, 9, 6},
    };
    for (const auto &c : cases) {
        DataSet ds;
        fillSample(ds);
        ds.setLogChanges(false);
        c.prepare(ds);
        EXPECT_THROW(ds.setVisibleIntegers(c.column, std::vector<qint64>(c.count, 1)), DataSetError)
            << c.label;
        EXPECT_EQ(ds.valueAt(0, 5), QVariant(qint64(0))) << c.label;
    }
    DataSet ds;
    fillSample(ds);
    // visibleNumbers also refuses a column that is not numeric. Column 1 is FC_NAME.
    EXPECT_THROW(ds.visibleNumbers(1), DataSetError); // a text column
}

} // namespace
