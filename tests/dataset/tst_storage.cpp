/*
 * Checks the DataSet's column storage. Random text edits are compared with a plain vector, and for
 * each field type nulls must stay in step through middle inserts and deletes. Memory use is held
 * within bounds derived from the raw bytes stored, and clearing or a smaller reload must give
 * memory back. Most tests turn change logging off and read rows back with valueAt(row, column).
 */
#include "dataset.h"

#include <gtest/gtest.h>

#include <random>

using kvl::DataSet;
using kvl::FieldType;

namespace {

// Many edits of texts of changing length, with inserts and deletes in between, must read back
// exactly what a plain model of the same operations holds.
TEST(DataSetStorage, TextEditsMatchAPlainModel)
{
    DataSet ds;
    ds.setFields({{"T", FieldType::Text}, {"N", FieldType::Int64}});
    ds.setLogChanges(false);
    std::vector<QVariant> model;
    // A fixed seed keeps every run on the same sequence of operations.
    std::mt19937 rng(7);
    // Lengths run from 0 to 39. A draw of 39 gives an invalid QVariant (null), and a draw of 0
    // gives an empty but valid string, so both nulls and empty texts occur.
    auto randomText = [&rng]() -> QVariant {
        const int len = int(rng() % 40);
        if (len == 39)
            return {};
        QString t;
        for (int i = 0; i < len; ++i)
            t += QChar(u'a' + int(rng() % 26));
        return t.isEmpty() ? QVariant(QString(QLatin1String(""))) : QVariant(t);
    };
    for (int i = 0; i < 200; ++i) {
        const QVariant v = randomText();
        ds.appendRowValues({v, i});
        model.push_back(v);
    }
    // A draw of 0 deletes, 1 inserts before the row, and the other six of eight values edit the
    // row in place; `row` is zero-based and recNo is row + 1.
    for (int step = 0; step < 20000; ++step) {
        const int row = int(rng() % model.size());
        ds.setRecNo(row + 1);
        switch (rng() % 8) {
        case 0: {
            ds.deleteRecord();
            model.erase(model.begin() + row);
            break;
        }
        case 1: {
            const QVariant v = randomText();
            ds.insert();
            ds.field("T").setValue(v);
            ds.post();
            model.insert(model.begin() + row, v);
            break;
        }
        default: {
            const QVariant v = randomText();
            ds.edit();
            ds.field("T").setValue(v);
            ds.post();
            model[size_t(row)] = v;
        }
        }
        // Keeps at least one row, since `rng() % model.size()` would divide by zero on an empty
        // model.
        if (model.empty()) {
            ds.appendRowValues({QStringLiteral("seed")});
            model.push_back(QStringLiteral("seed"));
        }
    }
    ASSERT_EQ(ds.rowCountAll(), qsizetype(model.size()));
    for (size_t row = 0; row < model.size(); ++row) {
        const QVariant stored = ds.valueAt(qsizetype(row), 0);
        // Validity is compared on its own because a null and an empty text both read back as ""
        // through toString().
        ASSERT_EQ(stored.isValid(), model[row].isValid()) << row;
        ASSERT_EQ(stored.toString(), model[row].toString()) << row;
    }
}

struct TypeCase
{
    FieldType type;
    QVariant a;
    QVariant b;
};

class DataSetStorageTypes : public ::testing::TestWithParam<TypeCase>
{
};

// Inserting and deleting in the middle keeps values and nulls in step for every type.
TEST_P(DataSetStorageTypes, MiddleInsertDeleteKeepNullsInStep)
{
    const TypeCase &c = GetParam();
    DataSet ds;
    ds.setFields({{"V", c.type}});
    ds.setLogChanges(false);
    ds.appendRowValues({c.a});
    ds.appendRowValues({c.b});
    ds.appendRowValues({QVariant()});
    ds.setRecNo(2);
    ds.insert(); // a null row before b
    ds.post();
    ds.setRecNo(1);
    ds.edit();
    ds.field("V").clear();
    ds.post();
    // rows: null, null, b, null
    EXPECT_FALSE(ds.valueAt(0, 0).isValid());
    EXPECT_FALSE(ds.valueAt(1, 0).isValid());
    EXPECT_EQ(ds.valueAt(2, 0), c.b);
    EXPECT_FALSE(ds.valueAt(3, 0).isValid());
    ds.setRecNo(2);
    // Deleting row 1 leaves null, b, null with the cursor on b's row, so the edit turns b into a.
    ds.deleteRecord();
    ds.edit();
    ds.field("V").setValue(c.a);
    ds.post();
    EXPECT_FALSE(ds.valueAt(0, 0).isValid());
    EXPECT_EQ(ds.valueAt(1, 0), c.a);
    EXPECT_FALSE(ds.valueAt(2, 0).isValid());
}

// The values reach past 32 bits (1 << 40), include an empty but non-null text, a date before 1900,
// and a time one millisecond after the epoch.
INSTANTIATE_TEST_SUITE_P(
    Types, DataSetStorageTypes,
    ::testing::Values(TypeCase{FieldType::Int64, qlonglong(-5), qlonglong(1) << 40},
                      TypeCase{FieldType::Double, 0.0, -2.5},
                      TypeCase{FieldType::Decimal, 1234.56, 0.01},
                      TypeCase{FieldType::Text, QStringLiteral("运动员"), QStringLiteral("")},
                      TypeCase{FieldType::Date, QDate(1899, 12, 30), QDate(2013, 9, 11)},
                      TypeCase{FieldType::DateTime, QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0, 1)),
                               QDateTime(QDate(2013, 9, 10), QTime(23, 59, 59))},
                      TypeCase{FieldType::Boolean, true, false}));

TEST(DataSetStorage, MemoryStaysWithinTwiceTheRawBytes)
{
    DataSet ds;
    ds.setFields({{"N", FieldType::Int64}, {"D", FieldType::Double}, {"T", FieldType::Text}});
    const int rows = 20000;
    ds.reserve(rows); // as a loader that knows the row count does
    size_t raw = 0;
    for (int i = 0; i < rows; ++i) {
        const QString text = QStringLiteral("name%1").arg(i);
        ds.appendRowValues({i, i * 0.5, text});
        // Estimates the raw bytes as 8 for the Int64, 8 for the Double and 2 per UTF-16 unit of
        // the text; "name7" adds 16 + 10 = 26.
        raw += 16 + size_t(text.size()) * 2;
    }
    EXPECT_LE(ds.memoryUsage(), 2 * raw) << ds.memoryUsage() << " for " << raw;
    // Rewriting every text longer leaves garbage that compaction must reclaim.
    ds.setLogChanges(false);
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("T").setAsString(ds.field("T").asString() + QStringLiteral("-x"));
    }
    // Each rewrite adds "-x", two units or 4 bytes per row; the 64 KiB slack covers garbage that
    // compaction has not yet reclaimed.
    raw += size_t(rows) * 4;
    EXPECT_LE(ds.memoryUsage(), 2 * raw + 64 * 1024) << ds.memoryUsage() << " for " << raw;
    // Reading row 777 after all the rewrites checks that compaction kept the texts intact.
    ds.locate("N", 777);
    EXPECT_EQ(ds.field("T").asString(), QStringLiteral("name777-x"));
}

// A dataset emptied or reloaded with fewer rows gives its memory back.
TEST(DataSetStorage, ClearingAndSmallerReloadsGiveMemoryBack)
{
    DataSet ds;
    ds.setFields({{"N", FieldType::Int64}, {"D", FieldType::Double}, {"T", FieldType::Text}});
    ds.setLogChanges(false);
    // The Loader takes the values of a row in field order; finish() completes the load.
    auto fill = [&ds](int rows) {
        DataSet::Loader load(ds);
        for (int i = 0; i < rows; ++i) {
            load.addInt64(i);
            load.addDouble(i * 0.5);
            load.addText(QStringLiteral("name%1").arg(i));
        }
        load.finish();
    };
    fill(20000);
    const size_t big = ds.memoryUsage();
    ds.clearRows();
    // Clearing releases everything, so usage is exactly zero.
    EXPECT_EQ(ds.memoryUsage(), 0u);
    fill(20000);
    // Reloading the same 20,000 rows costs exactly what the first load cost, so an earlier load
    // leaves nothing behind.
    EXPECT_EQ(ds.memoryUsage(), big);
    fill(10);
    EXPECT_LT(ds.memoryUsage(), size_t(4096));
    ASSERT_EQ(ds.rowCountAll(), 10);
    EXPECT_EQ(ds.valueAt(9, 2).toString(), QStringLiteral("name9"));
}

} // namespace
