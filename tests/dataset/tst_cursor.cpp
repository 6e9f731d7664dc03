/*
 * Tests DataSet cursor movement over the sample rows. It covers the bof and eof flags, the
 * one-based recNo of the visible row, and the clamping done by setRecNo. It also covers locate,
 * which searches the visible rows from the top for the first row whose field equals the value
 * after conversion to that field's type.
 */
#include "sampledata.h"

#include <gtest/gtest.h>

using kvl::DataSet;
using kvltest::fillSample;
using kvltest::visibleIds;

namespace {

TEST(DataSetCursor, EmptyDataSetIsAtBothEnds)
{
    DataSet ds;
    ds.setFields(kvltest::sampleFields());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.bof());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 0);
    // With no rows, the record number is 0 and no physical row is current.
    EXPECT_EQ(ds.currentPhysicalRow(), -1);
    // Moving on an empty dataset must not fail, and it stays at eof.
    ds.next();
    ds.prior();
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.field("FC_NAME").isNull());
    // A null field reads as a null QString.
    EXPECT_EQ(ds.field("FC_NAME").asString(), QString());
}

TEST(DataSetCursor, FillLeavesCursorOnFirstRow)
{
    DataSet ds;
    fillSample(ds);
    EXPECT_EQ(ds.recordCount(), 6);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.field("FN_ID").asInt64(), 1);
}

TEST(DataSetCursor, WalkForwardAndBack)
{
    DataSet ds;
    fillSample(ds);
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 6); // eof keeps the last row current
    std::vector<qint64> back;
    // prior on the first row sets bof while the first row stays current, so recNo is 1 after the
    // loop.
    for (ds.last(); !ds.bof(); ds.prior())
        back.push_back(ds.field("FN_ID").asInt64());
    EXPECT_EQ(back, (std::vector<qint64>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(ds.recNo(), 1);
}

struct RecNoCase
{
    int set;
    int expected;
};

class DataSetRecNo : public ::testing::TestWithParam<RecNoCase>
{
};

TEST_P(DataSetRecNo, SetRecNoClampsToTheRows)
{
    DataSet ds;
    fillSample(ds);
    ds.setRecNo(GetParam().set);
    EXPECT_EQ(ds.recNo(), GetParam().expected);
    EXPECT_EQ(ds.field("FN_ID").asInt64(), GetParam().expected);
}

// Record numbers below 1 clamp to the first row, and those above the count clamp to the last, so
// 99 gives 6 with six rows.
INSTANTIATE_TEST_SUITE_P(Cases, DataSetRecNo,
                         ::testing::Values(RecNoCase{3, 3}, RecNoCase{1, 1}, RecNoCase{6, 6},
                                           RecNoCase{0, 1}, RecNoCase{99, 6}, RecNoCase{-4, 1}));

struct LocateCase
{
    const char *field;
    QVariant value;
    bool caseInsensitive;
    int expectedId; // 0: not found
};

class DataSetLocate : public ::testing::TestWithParam<LocateCase>
{
};

TEST_P(DataSetLocate, FindsTheFirstMatchingRow)
{
    DataSet ds;
    fillSample(ds);
    // Starting on row 2 shows that a hit on id 1 comes from searching from the top, not from the
    // cursor onwards.
    ds.setRecNo(2);
    const LocateCase &c = GetParam();
    const bool found = ds.locate(QString::fromLatin1(c.field), c.value, c.caseInsensitive);
    EXPECT_EQ(found, c.expectedId != 0);
    // Not found leaves the cursor where it was.
    EXPECT_EQ(ds.field("FN_ID").asInt64(), c.expectedId != 0 ? c.expectedId : 2);
}

// Field names match regardless of case, but values match exactly unless caseInsensitive is set, so
// "Wan" never finds Wang. A text value is converted to the field's type, so "abc" for an integer
// is a miss rather than an error, and an invalid QVariant finds the row with the null name.
INSTANTIATE_TEST_SUITE_P(Cases, DataSetLocate,
                         ::testing::Values(LocateCase{"FC_NAME", QStringLiteral("Wang"), false, 3},
                                           LocateCase{"fc_name", QStringLiteral("Wang"), false, 3},
                                           LocateCase{"FC_NAME", QStringLiteral("ZHAO"), false, 0},
                                           LocateCase{"FC_NAME", QStringLiteral("ZHAO"), true, 5},
                                           LocateCase{"FC_NAME", QStringLiteral("Wan"), false, 0},
                                           LocateCase{"FD_BSCJ", 12.5, false, 1},
                                           LocateCase{"FD_BSCJ", QStringLiteral("15.25"), false, 5},
                                           LocateCase{"FN_ID", 4, false, 4},
                                           LocateCase{"FN_ID", QStringLiteral("6"), false, 6},
                                           LocateCase{"FN_ID", QStringLiteral("abc"), false, 0},
                                           LocateCase{"FC_NAME", QVariant(), false, 4},
                                           LocateCase{"FD_CSRQ", QDate(2000, 1, 2), false, 3},
                                           LocateCase{"FD_CSRQ", QStringLiteral("2003-07-08"),
                                                      false, 5},
                                           LocateCase{"FN_FLAG", false, false, 2}));

TEST(DataSetLocate, UnknownFieldRaisesNamingIt)
{
    DataSet ds;
    fillSample(ds);
    try {
        ds.locate("FC_MISSING", 1);
        FAIL() << "no error";
    } catch (const kvl::DataSetError &e) {
        // The error message must name the unknown field.
        EXPECT_TRUE(e.message().contains("FC_MISSING")) << e.what();
    }
}

TEST(DataSetLocate, SeesOnlyVisibleRows)
{
    DataSet ds;
    fillSample(ds);
    ds.setFilter("FN_ID > 3");
    ds.setFiltered(true);
    EXPECT_FALSE(ds.locate("FC_NAME", QStringLiteral("Wang")));
    EXPECT_TRUE(ds.locate("FC_NAME", QStringLiteral("zhao")));
    // recNo counts only visible rows: with ids 4, 5 and 6 visible, id 5 is record 2.
    EXPECT_EQ(ds.recNo(), 2);
}

} // namespace
