/*
 * Tests DataSet::Loader, which fills a dataset's existing columns with raw values, added one field
 * at a time in column order and row after row, then committed by finish(). One suite loads a
 * single column of each type and reads every row back through valueAt; invalid dates and times
 * come back as null. The Loading fixture starts with two rows and checks several things: a
 * finished load replaces those rows and keeps the columns, and a loader dropped before finish
 * leaves no rows. It also checks that a value of the wrong kind raises without moving on, and that
 * finish applies the filter and index with a single reset signal.
 */
#include "dataset.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using kvl::DataSet;
using kvl::DataSetError;
using kvl::FieldType;

namespace {

// One column loaded with raw values, and what it must read back as.
struct LoadCase
{
    const char *name;
    FieldType type;
    // Called with a fresh loader; each add call fills the one column of a new row.
    std::function<void(DataSet::Loader &)> add; // adds the values, one per row
    QVariantList expected;
};

const QByteArray chinese = QStringLiteral("男子100米 决赛").toUtf8();

const LoadCase loadCases[] = {
    {"Int64",
     FieldType::Int64,
     [](DataSet::Loader &l) {
         l.addInt64(-7);
         l.addNull();
         // A value near the top of the 64-bit range must load exactly.
         l.addInt64(Q_INT64_C(9000000000000000000));
     },
     {qlonglong(-7), QVariant(), qlonglong(Q_INT64_C(9000000000000000000))}},
    {"Double",
     FieldType::Double,
     [](DataSet::Loader &l) {
         l.addDouble(12.25);
         l.addNull();
     },
     {12.25, QVariant()}},
    {"Decimal", FieldType::Decimal, [](DataSet::Loader &l) { l.addDouble(-0.5); }, {-0.5}},
    {"Boolean",
     FieldType::Boolean,
     [](DataSet::Loader &l) {
         l.addBoolean(true);
         l.addBoolean(false);
         l.addNull();
     },
     {true, false, QVariant()}},
    {"Date",
     FieldType::Date,
     [](DataSet::Loader &l) {
         l.addDate(QDate(2024, 2, 29));
         l.addDate(QDate()); // the zero date
         l.addNull();
     },
     {QDate(2024, 2, 29), QVariant(), QVariant()}},
    {"DateTime",
     FieldType::DateTime,
     [](DataSet::Loader &l) {
         l.addDateTime(QDate(2026, 5, 1), QTime(9, 30, 15, 250));
         // Hour 25 makes the time invalid, so this row loads as null.
         l.addDateTime(QDate(2026, 5, 1), QTime(25, 0));
         l.addNull();
     },
     {QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15, 250)), QVariant(), QVariant()}},
    {"DateParts",
     FieldType::Date,
     [](DataSet::Loader &l) {
         l.addDate(2024, 2, 29);
         // 2000 is a leap year as a multiple of 400, unlike 1900 below.
         l.addDate(2000, 2, 29);
         l.addDate(1, 1, 1);
         l.addDate(9999, 12, 31);
         l.addDate(1900, 2, 29); // not a leap year
         // April has 30 days, and month 13 and day 0 do not exist, so each of these rows loads as
         // null.
         l.addDate(2023, 4, 31);
         l.addDate(2023, 13, 1);
         l.addDate(2023, 1, 0);
         l.addDate(0, 0, 0);  // the zero date
         l.addDate(-1, 5, 1); // a part that was not digits
     },
     {QDate(2024, 2, 29), QDate(2000, 2, 29), QDate(1, 1, 1), QDate(9999, 12, 31), QVariant(),
      QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
    {"DateTimeParts",
     FieldType::DateTime,
     [](DataSet::Loader &l) {
         l.addDateTime(2026, 5, 1, 9, 30, 15, 250);
         l.addDateTime(1999, 12, 31, 23, 59, 59, 999);
         // Hour 24, minute 60, second -1 and February 30 each fail validation and load as null.
         l.addDateTime(2026, 5, 1, 24, 0, 0, 0);
         l.addDateTime(2026, 5, 1, 12, 60, 0, 0);
         l.addDateTime(2026, 5, 1, 12, 0, -1, 0);
         l.addDateTime(2026, 2, 30, 12, 0, 0, 0);
     },
     {QDateTime(QDate(2026, 5, 1), QTime(9, 30, 15, 250)),
      QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), QVariant(), QVariant(), QVariant(),
      QVariant()}},
    {"Utf8",
     FieldType::Text,
     [](DataSet::Loader &l) {
         l.addUtf8(chinese.constData(), chinese.size());
         // An empty text is a valid, non-null empty string, unlike addNull.
         l.addUtf8("", 0);
         l.addNull();
         // The explicit length keeps the embedded zero byte, giving four characters.
         l.addUtf8("ab\0c", 4);
     },
     {QStringLiteral("男子100米 决赛"), QString(QLatin1String("")), QVariant(),
      QString::fromLatin1("ab\0c", 4)}},
    {"Latin1",
     FieldType::Text,
     [](DataSet::Loader &l) { l.addLatin1("\xff\x01", 2); },
     {QString::fromLatin1("\xff\x01", 2)}},
    {"Text",
     FieldType::Text,
     [](DataSet::Loader &l) {
         l.addText(u"张三");
         l.addText(u"");
     },
     {QStringLiteral("张三"), QString(QLatin1String(""))}},
};

class LoaderTypes : public testing::TestWithParam<LoadCase>
{
};

TEST_P(LoaderTypes, ReadBackAsLoaded)
{
    const LoadCase &c = GetParam();
    DataSet ds;
    ds.setFields({{"V", c.type}});
    // The second argument gives the row count up front; the Loading tests leave it out, as for a
    // streamed result.
    DataSet::Loader load(ds, c.expected.size());
    c.add(load);
    load.finish();
    ASSERT_EQ(ds.rowCountAll(), c.expected.size());
    for (qsizetype r = 0; r < c.expected.size(); ++r) {
        const QVariant got = ds.valueAt(r, 0);
        // Validity must match first. A valid value must also be non-null, so an empty text reads
        // back as an empty string and not as null.
        EXPECT_EQ(got.isValid(), c.expected[r].isValid()) << "row " << r;
        if (c.expected[r].isValid()) {
            EXPECT_EQ(got, c.expected[r]) << "row " << r;
            EXPECT_FALSE(got.isNull()) << "row " << r;
        }
    }
    // A finished load leaves the cursor on the first row.
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
}

INSTANTIATE_TEST_SUITE_P(DataSet, LoaderTypes, testing::ValuesIn(loadCases),
                         [](const testing::TestParamInfo<LoadCase> &i) { return i.param.name; });

// A dataset of a number and a text with some rows already in it.
class Loading : public testing::Test
{
protected:
    void SetUp() override
    {
        ds.setFields({{"N", FieldType::Int64}, {"T", FieldType::Text}});
        ds.appendRowValues({1, "old one"});
        ds.appendRowValues({2, "old two"});
    }
    DataSet ds;
};

TEST_F(Loading, RefillReplacesTheRowsAndKeepsTheColumns)
{
    {
        // One value per add: 30 fills N and "new" fills T, making one row that replaces both old
        // rows.
        DataSet::Loader load(ds);
        load.addInt64(30);
        load.addUtf8("new", 3);
        load.finish();
    }
    ASSERT_EQ(ds.fieldCount(), 2);
    ASSERT_EQ(ds.rowCountAll(), 1);
    EXPECT_EQ(ds.field("N").asInt64(), 30);
    EXPECT_EQ(ds.field("T").asString(), "new");
    // The refilled rows are editable like any other.
    ds.append();
    ds.field("N").setValue(31);
    ds.post();
    EXPECT_EQ(ds.rowCountAll(), 2);
}

// An empty load still clears the two old rows; with no rows the cursor sits at eof and recNo is 0.
TEST_F(Loading, EmptyLoadKeepsTheColumns)
{
    DataSet::Loader load(ds);
    load.finish();
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.rowCountAll(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 0);
}

TEST_F(Loading, LoadLeftMidwayLeavesColumnsAndNoRows)
{
    {
        // The loader is destroyed mid-row without finish(). The old rows are gone as well, and no
        // current row remains, shown by -1.
        DataSet::Loader load(ds);
        load.addInt64(5);
        load.addUtf8("half", 4);
        load.addInt64(6); // the result is lost here
    }
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.rowCountAll(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.currentPhysicalRow(), -1);
}

TEST_F(Loading, FinishInsideARowRaisesAndLeavesNoRows)
{
    {
        DataSet::Loader load(ds);
        load.addInt64(5);
        // finish() after only the N value of a row raises, and the rows stay empty afterwards.
        EXPECT_THROW(load.finish(), DataSetError);
    }
    EXPECT_EQ(ds.rowCountAll(), 0);
}

TEST_F(Loading, ValueOfTheWrongKindRaises)
{
    // Column N accepts only Int64. A rejected value raises without advancing, so the following
    // addInt64 still fills N, and a second addInt64 then fails against T.
    DataSet::Loader load(ds);
    EXPECT_THROW(load.addUtf8("x", 1), DataSetError);
    EXPECT_THROW(load.addDouble(1.5), DataSetError);
    load.addInt64(1);
    EXPECT_THROW(load.addInt64(2), DataSetError);
    load.addText(u"ok");
    load.finish();
    EXPECT_EQ(ds.rowCountAll(), 1);
}

// Of the rows 3 c, 1 a, 2 b, the filter N > 1 keeps 3 and 2, and the index on T orders them b then
// c. The whole load reaches listeners as one reset and no rowInserted signals.
TEST_F(Loading, FinishAppliesFilterAndIndexAndSendsOneReset)
{
    ds.setFilter("N > 1");
    ds.setFiltered(true);
    ds.setIndexFieldNames("T");
    QSignalSpy resets(&ds, &DataSet::reset);
    QSignalSpy inserts(&ds, &DataSet::rowInserted);
    {
        DataSet::Loader load(ds, 3);
        const std::pair<int, const char *> rows[] = {{3, "c"}, {1, "a"}, {2, "b"}};
        for (const auto &[n, t] : rows) {
            load.addInt64(n);
            load.addUtf8(t, 1);
        }
        load.finish();
    }
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.field("T").asString(), "b");
    ds.next();
    EXPECT_EQ(ds.field("T").asString(), "c");
}

// A streamed result arrives without a row count; once loaded, the columns hold no slack of
// growing, and a repeated text is held once.
TEST_F(Loading, LoadedRowsHoldNoGrowingSlack)
{
    // The bound works out to 10000 × 20 + 1024 = 201024 bytes, leaving only 1024 bytes beyond the
    // per-row cost.
    const int rows = 10000;
    const QByteArray unit = QStringLiteral("第一代表队").toUtf8();
    {
        DataSet::Loader load(ds);
        for (int i = 0; i < rows; ++i) {
            load.addInt64(i);
            load.addUtf8(unit.constData(), unit.size());
        }
        load.finish();
    }
    ASSERT_EQ(ds.rowCountAll(), rows);
    // Per row: the number, the text's offset, the row id and the visible row.
    EXPECT_LE(ds.memoryUsage(), size_t(rows) * (8 + 4 + 4 + 4) + 1024);
    // The last row still reads back the shared text.
    ds.last();
    EXPECT_EQ(ds.field("T").asString(), QStringLiteral("第一代表队"));
}

} // namespace
