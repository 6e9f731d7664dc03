/*
 * Tests copyFrom and takeFrom on DataSet. Both bring over the columns and the posted rows in
 * physical order. The target keeps its own filter but loses its indexes, and pending appends or
 * edits of the source are left out. takeFrom also empties the source of rows and emits a single
 * reset on the target.
 */
#include "sampledata.h"

#include <gtest/gtest.h>

using kvl::DataSet;
using kvltest::fillSample;
using kvltest::visibleIds;

namespace {

TEST(DataSetCopy, CopiesTheWholeData)
{
    DataSet source;
    fillSample(source);
    // The source's filter and index must not reach the copy, so the copy below shows all six ids
    // in physical order.
    source.setFilter("FN_ID > 4");
    source.setFiltered(true);
    source.setIndexFieldNames("FD_BSCJ");
    DataSet copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy.fields().size(), source.fields().size());
    EXPECT_EQ(copy.fields()[2].name, "FD_BSCJ");
    EXPECT_EQ(copy.rowCountAll(), 6);
    EXPECT_EQ(copy.recNo(), 1);
    EXPECT_EQ(visibleIds(copy), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    for (qsizetype row = 0; row < 6; ++row) {
        for (int c = 0; c < source.fieldCount(); ++c)
            EXPECT_EQ(copy.valueAt(row, c), source.valueAt(row, c)) << row << "," << c;
    }
    // The copied rows form the copy's baseline, with no pending changes.
    EXPECT_EQ(copy.changeCount(), 0);
}

TEST(DataSetCopy, CopyIsIndependent)
{
    DataSet source;
    fillSample(source);
    DataSet copy;
    copy.copyFrom(source);
    copy.edit();
    copy.field("FC_NAME").setAsString("copy only");
    copy.post();
    // Deletes the source's current row, id 1, so the source's row 0 becomes Li while the copy's
    // row 0 holds the edited name.
    source.deleteRecord();
    EXPECT_EQ(copy.rowCountAll(), 6);
    EXPECT_EQ(source.valueAt(0, 1).toString(), "Li");
    EXPECT_EQ(copy.valueAt(0, 1).toString(), "copy only");
}

TEST(DataSetCopy, KeepsItsOwnFilterAndDropsItsIndexes)
{
    DataSet source;
    fillSample(source);
    DataSet copy;
    copy.setFields(kvltest::sampleFields());
    copy.setFilter("FN_FLAG = TRUE");
    copy.setFiltered(true);
    copy.addIndex("I", "FN_ID");
    // The target's earlier filter, FN_FLAG = TRUE, applies to the copied rows and leaves ids 1, 3
    // and 5 visible.
    copy.copyFrom(source);
    EXPECT_TRUE(copy.indexNames().isEmpty());
    EXPECT_EQ(visibleIds(copy), (std::vector<qint64>{1, 3, 5}));
}

TEST(DataSetCopy, PendingChangesOfTheSourceAreNotCopied)
{
    DataSet source;
    fillSample(source);
    // An appended but unposted row with id 99 must not be counted in the copy.
    source.append();
    source.field("FN_ID").setValue(99);
    DataSet copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy.rowCountAll(), 6);
    source.cancel();
    source.edit();
    source.field("FC_NAME").setAsString("pending");
    copy.copyFrom(source);
    EXPECT_EQ(copy.valueAt(0, 1).toString(), "Zhang");
}

TEST(DataSetCopy, EmptySourceGivesColumnsWithoutRows)
{
    DataSet source;
    source.setFields(kvltest::sampleFields());
    DataSet copy;
    fillSample(copy);
    // Copying an empty source replaces the target's six rows with none and keeps the six columns.
    copy.copyFrom(source);
    EXPECT_EQ(copy.fieldCount(), 6);
    EXPECT_TRUE(copy.isEmpty());
    copy.copyFrom(copy); // a copy of itself changes nothing
    EXPECT_EQ(copy.fieldCount(), 6);
}

TEST(DataSetCopy, CopiedRowsCanBeEditedAndUndone)
{
    DataSet source;
    fillSample(source);
    DataSet copy;
    copy.copyFrom(source);
    copy.last();
    copy.deleteRecord();
    // cancelUpdates brings the deleted row back, so changes made after a copy are tracked like any
    // others.
    copy.cancelUpdates();
    EXPECT_EQ(visibleIds(copy), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

// Taking instead of copying: the same data as a copy gives, the source left with its columns
// and no rows, the target's filter kept; one reset for bound views.
TEST(DataSetTake, GivesWhatACopyGivesAndEmptiesTheSource)
{
    DataSet source;
    fillSample(source);
    source.setIndexFieldNames("FD_BSCJ");
    DataSet copy;
    copy.copyFrom(source);
    DataSet taken;
    taken.setFields(kvltest::sampleFields());
    taken.setFilter("FN_FLAG = TRUE");
    taken.setFiltered(true);
    int resets = 0;
    QObject::connect(&taken, &DataSet::reset, [&] { ++resets; });
    // Connecting to reset is what gives taken a view; the source has none.
    EXPECT_TRUE(taken.hasViews());
    EXPECT_FALSE(source.hasViews());
    taken.takeFrom(source);
    // The whole take gives one reset, not one per row.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(taken.recNo(), 1);
    // The target's own filter shows ids 1, 3 and 5, and the cursor is on the first of them.
    EXPECT_EQ(visibleIds(taken), (std::vector<qint64>{1, 3, 5}));
    ASSERT_EQ(taken.rowCountAll(), copy.rowCountAll());
    // Row-by-row values must match a plain copy, so the source's FD_BSCJ index did not reorder the
    // taken rows.
    for (qsizetype row = 0; row < copy.rowCountAll(); ++row) {
        for (int c = 0; c < copy.fieldCount(); ++c)
            EXPECT_EQ(taken.valueAt(row, c), copy.valueAt(row, c)) << row << "," << c;
    }
    EXPECT_EQ(source.fieldCount(), copy.fieldCount());
    EXPECT_EQ(source.rowCountAll(), 0);
    EXPECT_TRUE(source.isEmpty());
    // Both go on as datasets of their own.
    fillSample(source);
    // Unfiltering shows all six rows, so last() and deleteRecord remove id 6 from taken only.
    taken.setFiltered(false);
    taken.last();
    taken.deleteRecord();
    EXPECT_EQ(source.rowCountAll(), 6);
    EXPECT_EQ(taken.rowCountAll(), 5);
}

TEST(DataSetTake, PendingRowOfTheSourceStaysBehind)
{
    DataSet source;
    fillSample(source);
    source.append();
    source.field("FN_ID").setValue(99);
    DataSet taken;
    taken.takeFrom(source);
    // The unposted row with id 99 stays behind; only the six posted rows move.
    EXPECT_EQ(taken.rowCountAll(), 6);
    EXPECT_EQ(visibleIds(taken), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
}

} // namespace
