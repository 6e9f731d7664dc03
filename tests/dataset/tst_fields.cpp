/*
 * Checks how DataSet fields are named, looked up and converted. Lookup ignores case, clashing
 * names are made unique, and missing names raise a DataSetError whose message names the culprit. A
 * table of stored values per FieldType pins down each typed reader. Bad values are refused by both
 * appendRowValues and setValue without leaving partial rows, and a Field handle raises once its
 * column is gone.
 */
#include "sampledata.h"

#include <gtest/gtest.h>

using kvl::DataSet;
using kvl::DataSetError;
using kvl::FieldType;

namespace {

// Expects `fn` to raise a DataSetError whose message contains `needle`.
template <typename Fn> void expectErrorNaming(Fn fn, const QString &needle)
{
    // ADD_FAILURE records the failure and continues, so the caller's later checks still run. The
    // match is case-insensitive, so "edit" matches any casing in the message.
    try {
        fn();
        ADD_FAILURE() << "no error raised, expected one naming " << needle.toStdString();
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(needle, Qt::CaseInsensitive))
            << e.what() << " does not name " << needle.toStdString();
    }
}

TEST(DataSetFields, NamesAreCaseInsensitive)
{
    DataSet ds;
    kvltest::fillSample(ds);
    EXPECT_EQ(ds.fieldIndex("fd_bscj"), 2);
    EXPECT_EQ(ds.fieldIndex("FD_BSCJ"), 2);
    EXPECT_EQ(ds.fieldIndex("GRIDMARK"), 5);
    EXPECT_EQ(ds.fieldIndex("FD_NONE"), -1);
    EXPECT_TRUE(ds.hasField("Fc_Name"));
    EXPECT_EQ(ds.field("fc_name").name(), "FC_NAME");
    EXPECT_EQ(ds.field("fn_id").type(), FieldType::Int64);
}

TEST(DataSetFields, DuplicateColumnNamesGetASuffix)
{
    // The first spelling keeps its name. Later clashes, compared without case, get _1 and _2 in
    // order, each added to that column's own spelling.
    DataSet ds;
    ds.setFields(
        {{"FN_ID", FieldType::Int64}, {"fn_id", FieldType::Int64}, {"FN_ID", FieldType::Int64}});
    EXPECT_EQ(ds.fields()[0].name, "FN_ID");
    EXPECT_EQ(ds.fields()[1].name, "fn_id_1");
    EXPECT_EQ(ds.fields()[2].name, "FN_ID_2");
}

TEST(DataSetFields, MissingFieldRaisesNamingIt)
{
    DataSet ds;
    kvltest::fillSample(ds);
    expectErrorNaming([&] { ds.field("FN_BS_MC"); }, "FN_BS_MC");
    // An out-of-range index is reported by its number, here 17.
    expectErrorNaming([&] { ds.field(17); }, "17");
    expectErrorNaming([&] { ds.addIndex("Index1", "FD_NOPE"); }, "FD_NOPE");
    expectErrorNaming([&] { ds.addIndex("Index1", "FD_BSCJ", "FD_GONE"); }, "FD_GONE");
    // For a semicolon list, the message names the bad part, XX_Y, not the whole list.
    expectErrorNaming([&] { ds.setIndexFieldNames("FN_ID;XX_Y"); }, "XX_Y");
}

struct ReadCase
{
    const char *label;
    FieldType type;
    QVariant stored;
    QString asString;
    qint64 asInt64;
    double asFloat;
    bool asBoolean;
    bool isNull;
};

class DataSetFieldRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DataSetFieldRead, ReadsEachWay)
{
    // Each case stores one raw value through appendRowValues, which converts it to the column's
    // type, then reads it back every way. asInteger must agree with asInt64 cast to int.
    const ReadCase &c = GetParam();
    DataSet ds;
    ds.setFields({{"F", c.type}});
    ds.appendRowValues({c.stored});
    const kvl::Field f = ds.field("F");
    EXPECT_EQ(f.isNull(), c.isNull);
    EXPECT_EQ(f.asString(), c.asString);
    EXPECT_EQ(f.asInt64(), c.asInt64);
    EXPECT_EQ(f.asInteger(), int(c.asInt64));
    EXPECT_DOUBLE_EQ(f.asFloat(), c.asFloat);
    EXPECT_EQ(f.asBoolean(), c.asBoolean);
}

// Doubles round to the nearest integer for asInt64 (12.5 to 13, 3723.507 to 3724). Text is false
// for asBoolean even when it holds a number. Empty text is a value in a Text column but null in an
// Int64 column. A date-time at 12:00 reads as a float 0.5 above its date.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetFieldRead,
    ::testing::Values(
        ReadCase{"int", FieldType::Int64, 42, "42", 42, 42.0, true, false},
        ReadCase{"int from text", FieldType::Int64, "  -7 ", "-7", -7, -7.0, true, false},
        ReadCase{"int from 12.0", FieldType::Int64, "12.0", "12", 12, 12.0, true, false},
        ReadCase{"big int", FieldType::Int64, qlonglong(5000000000LL), "5000000000", 5000000000LL,
                 5e9, true, false},
        ReadCase{"int null", FieldType::Int64, QVariant(), "", 0, 0.0, false, true},
        ReadCase{"int from empty text", FieldType::Int64, "", "", 0, 0.0, false, true},
        ReadCase{"double", FieldType::Double, 12.5, "12.5", 13, 12.5, true, false},
        ReadCase{"double from text", FieldType::Double, "3723.507", "3723.507", 3724, 3723.507,
                 true, false},
        ReadCase{"double whole", FieldType::Double, 90.0, "90", 90, 90.0, true, false},
        ReadCase{"decimal", FieldType::Decimal, "-99", "-99", -99, -99.0, true, false},
        ReadCase{"text", FieldType::Text, "无", "无", 0, 0.0, false, false},
        ReadCase{"text number", FieldType::Text, "101000", "101000", 101000, 101000.0, false,
                 false},
        ReadCase{"empty text is a value", FieldType::Text, "", "", 0, 0.0, false, false},
        ReadCase{"text null", FieldType::Text, QVariant(), "", 0, 0.0, false, true},
        ReadCase{"text from int", FieldType::Text, 7, "7", 7, 7.0, false, false},
        ReadCase{"boolean", FieldType::Boolean, true, "1", 1, 1.0, true, false},
        ReadCase{"boolean text", FieldType::Boolean, "false", "0", 0, 0.0, false, false},
        ReadCase{"date", FieldType::Date, "2013-09-11", "2013-09-11", 0, 41528.0, false, false},
        ReadCase{"date-time", FieldType::DateTime, "2013-09-11 12:00:00", "2013-09-11 12:00:00", 0,
                 41528.5, false, false}),
    [](const auto &info) {
        // Labels contain spaces and hyphens, which gtest does not allow in test names, so every
        // non-alphanumeric character becomes '_'.
        std::string name = info.param.label;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(DataSetFields, DatesReadBack)
{
    // A Date column reads back as a QDate value, and asDateTime gives that day at midnight.
    DataSet ds;
    ds.setFields({{"D", FieldType::Date}, {"T", FieldType::DateTime}});
    ds.appendRowValues({QDate(2013, 9, 11), QDateTime(QDate(2013, 9, 10), QTime(23, 59, 1))});
    EXPECT_EQ(ds.field("D").value(), QVariant(QDate(2013, 9, 11)));
    EXPECT_EQ(ds.field("D").asDateTime(), QDateTime(QDate(2013, 9, 11), QTime(0, 0)));
    EXPECT_EQ(ds.field("T").asDateTime(), QDateTime(QDate(2013, 9, 10), QTime(23, 59, 1)));
}

struct BadValueCase
{
    FieldType type;
    QVariant value;
};

class DataSetBadValue : public ::testing::TestWithParam<BadValueCase>
{
};

TEST_P(DataSetBadValue, RaisesNamingTheFieldAndAddsNothing)
{
    // A bad value in any column rejects the whole appendRowValues, so no row is added. In edit, a
    // refused setValue leaves the field as it was, and post stores it as null.
    DataSet ds;
    ds.setFields({{"FN_OK", FieldType::Int64}, {"FX_BAD", GetParam().type}});
    expectErrorNaming([&] { ds.appendRowValues({1, GetParam().value}); }, "FX_BAD");
    EXPECT_EQ(ds.rowCountAll(), 0);
    ds.appendRowValues({1, QVariant()});
    ds.edit();
    expectErrorNaming([&] { ds.field("FX_BAD").setValue(GetParam().value); }, "FX_BAD");
    ds.post();
    EXPECT_TRUE(ds.field("FX_BAD").isNull());
}

// Each value fails its type's conversion: 1.5 is not whole, 2013-02-30 is not a real date, and
// 2013/09/11 uses the wrong separator.
INSTANTIATE_TEST_SUITE_P(Cases, DataSetBadValue,
                         ::testing::Values(BadValueCase{FieldType::Int64, "abc"},
                                           BadValueCase{FieldType::Int64, "1.5"},
                                           BadValueCase{FieldType::Double, "12,5x"},
                                           BadValueCase{FieldType::Double, "nan"},
                                           BadValueCase{FieldType::Date, "2013/09/11"},
                                           BadValueCase{FieldType::Date, "2013-02-30"},
                                           BadValueCase{FieldType::DateTime, "yesterday"},
                                           BadValueCase{FieldType::Boolean, "maybe"}));

TEST(DataSetFields, TooManyValuesRaise)
{
    // More values than fields throws. Fewer is allowed, and the missing fields are null, even when
    // no values are given at all.
    DataSet ds;
    ds.setFields({{"A", FieldType::Int64}});
    EXPECT_THROW(ds.appendRowValues({1, 2}), DataSetError);
    ds.appendRowValues({});
    EXPECT_TRUE(ds.field("A").isNull());
}

TEST(DataSetFields, WritingOutsideEditRaises)
{
    DataSet ds;
    // A write outside Edit or Insert raises an error that mentions edit, and record 1's name stays
    // Zhang.
    kvltest::fillSample(ds);
    expectErrorNaming([&] { ds.field("FC_NAME").setAsString("x"); }, "edit");
    EXPECT_EQ(ds.field("FC_NAME").asString(), "Zhang");
}

TEST(DataSetFields, RawAccessByPhysicalRow)
{
    DataSet ds;
    // valueAt addresses storage directly by 0-based physical row and column and throws past either
    // bound. The sample has 6 rows and 6 columns.
    kvltest::fillSample(ds);
    EXPECT_EQ(ds.rowCountAll(), 6);
    EXPECT_EQ(ds.valueAt(2, 1), QVariant(QStringLiteral("Wang")));
    EXPECT_FALSE(ds.valueAt(3, 1).isValid());
    EXPECT_THROW(ds.valueAt(6, 0), DataSetError);
    EXPECT_THROW(ds.valueAt(0, 6), DataSetError);
}

} // namespace

namespace {

TEST(DataSetFields, HandleOfAColumnThatIsGoneRaises)
{
    // A Field handle taken before setFields replaces the columns refers to a column that is gone.
    // Every read, name lookup or write through it throws instead of touching the new column A.
    DataSet ds;
    kvltest::fillSample(ds);
    const kvl::Field birth = ds.field("FD_CSRQ");
    ds.setFields({{"A", FieldType::Int64}});
    EXPECT_THROW(birth.value(), DataSetError);
    EXPECT_THROW(birth.name(), DataSetError);
    EXPECT_THROW(birth.setValue(1), DataSetError);
}

} // namespace
