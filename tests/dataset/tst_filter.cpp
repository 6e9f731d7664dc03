/*
 * Covers the DataSet filter expression language. setFilter parses and checks an expression at
 * once, and setFiltered switches it on. The visible rows, recordCount and cursor then follow the
 * filter, while rowCountAll keeps counting storage. One table fixes the grammar and the type-aware
 * comparison of numbers, text, dates and booleans. A second fixes the 1-based position and wording
 * of each parse error, and a refused expression leaves the previous filter in force. Further tests
 * cover deep nesting, long chains, and how edits, appends and column changes meet an active
 * filter.
 */
#include "sampledata.h"

#include <gtest/gtest.h>

using kvl::DataSet;
using kvl::DataSetError;
using kvltest::fillSample;
using kvltest::visibleIds;

namespace {

struct FilterCase
{
    const char *expression;
    std::vector<qint64> ids;
};

class DataSetFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(DataSetFilter, ShowsTheMatchingRows)
{
    DataSet ds;
    fillSample(ds);
    ds.setFilter(QString::fromUtf8(GetParam().expression));
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), int(GetParam().ids.size()));
    EXPECT_EQ(visibleIds(ds), GetParam().ids);
    // Switching the filter off brings all six rows back, so a filter only hides rows and never
    // removes them.
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 6);
}

// 'FN_ID = 1 OR FN_ID = 2 AND FD_BSCJ > 11' keeps only id 1, because the AND is checked first and
// id 2 has 10. The quoted '4' is compared as a number. Text compares with case, and '' inside
// quotes stands for one quote. A blank or empty expression shows every row.
INSTANTIATE_TEST_SUITE_P(
    Forms, DataSetFilter,
    ::testing::Values(
        FilterCase{"FN_ID = 3", {3}}, FilterCase{"FN_ID <> 3", {1, 2, 4, 5, 6}},
        FilterCase{"FN_ID != 3", {1, 2, 4, 5, 6}}, FilterCase{"FN_ID < 3", {1, 2}},
        FilterCase{"FN_ID <= 3", {1, 2, 3}}, FilterCase{"FN_ID > 3", {4, 5, 6}},
        FilterCase{"FN_ID >= 3", {3, 4, 5, 6}}, FilterCase{"FN_ID >= 2 AND FN_ID <= 4", {2, 3, 4}},
        FilterCase{"FN_ID >= 2 and FN_ID <= 4", {2, 3, 4}},
        FilterCase{"FN_ID = 1 OR FN_ID = 6", {1, 6}}, FilterCase{"NOT FN_ID = 1", {2, 3, 4, 5, 6}},
        FilterCase{"NOT (FN_ID > 2 AND FN_ID < 6)", {1, 2, 6}},
        FilterCase{"FN_ID = 1 OR FN_ID = 2 AND FD_BSCJ > 11", {1}}, // AND binds tighter
        FilterCase{"(FN_ID = 1 OR FN_ID = 2) AND FD_BSCJ < 11", {2}},
        FilterCase{"((FN_ID > 1))", {2, 3, 4, 5, 6}}, FilterCase{"FN_ID > 2.5", {3, 4, 5, 6}},
        FilterCase{"FN_ID > '4'", {5, 6}}, FilterCase{"3 < FN_ID", {4, 5, 6}},
        FilterCase{"FN_ID > -1", {1, 2, 3, 4, 5, 6}}, FilterCase{"FD_BSCJ = 12.5", {1, 3}},
        FilterCase{"FD_BSCJ >= 12", {1, 3, 5}}, FilterCase{"FD_BSCJ < 1e2", {1, 2, 3, 5, 6}},
        FilterCase{"FD_BSCJ IS NULL", {4}}, FilterCase{"FD_BSCJ IS NOT NULL", {1, 2, 3, 5, 6}},
        FilterCase{"FC_NAME = NULL", {4}}, FilterCase{"FC_NAME <> NULL", {1, 2, 3, 5, 6}},
        FilterCase{"NOT FD_BSCJ > 11", {2, 4, 6}}, // null fails the comparison, NOT passes it
        FilterCase{"FC_NAME = 'Wang'", {3}}, FilterCase{"fc_name = 'Wang'", {3}},
        FilterCase{"[FC_NAME] = 'Wang'", {3}}, FilterCase{"FC_NAME = 'wang'", {}},
        FilterCase{"FC_NAME = 'O''Brien'", {6}}, FilterCase{"FC_NAME > 'Wang'", {1, 5}},
        FilterCase{"FC_NAME LIKE 'Z%'", {1}}, FilterCase{"FC_NAME LIKE '_i'", {2}},
        FilterCase{"FC_NAME NOT LIKE '%a%'", {2, 4, 6}},
        FilterCase{"FD_CSRQ >= '2001-01-01'", {1, 2, 5}}, FilterCase{"FD_CSRQ < '2000-01-02'", {4}},
        FilterCase{"FN_FLAG = TRUE", {1, 3, 5}}, FilterCase{"FN_FLAG = 0", {2, 4, 6}},
        FilterCase{"FD_BSCJ > FN_ID", {1, 2, 3, 5, 6}}, FilterCase{"1 = 1", {1, 2, 3, 4, 5, 6}},
        FilterCase{"1 = 2", {}}, FilterCase{"   ", {1, 2, 3, 4, 5, 6}},
        FilterCase{"", {1, 2, 3, 4, 5, 6}}));

struct FilterErrorCase
{
    // position is the 1-based character where the parser stopped, one past the end when input ran
    // out: "FN_ID >" has 7 characters and fails at 8.
    const char *expression;
    int position;
    const char *mentions; // a word the message must contain
};

class DataSetFilterError : public ::testing::TestWithParam<FilterErrorCase>
{
};

TEST_P(DataSetFilterError, SaysWhereAndWhat)
{
    DataSet ds;
    fillSample(ds);
    // A valid filter is active first, so the test can confirm that a rejected setFilter leaves
    // both the expression text and the visible rows 5 and 6 as they were.
    ds.setFilter("FN_ID > 4");
    ds.setFiltered(true);
    const FilterErrorCase &c = GetParam();
    try {
        ds.setFilter(QString::fromUtf8(c.expression));
        FAIL() << "accepted: " << c.expression;
    } catch (const DataSetError &e) {
        const QString msg = e.message();
        EXPECT_TRUE(msg.contains(QStringLiteral("position %1:").arg(c.position))) << e.what();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.mentions), Qt::CaseInsensitive)) << e.what();
    }
    // The old filter stays in force.
    EXPECT_EQ(ds.filter(), "FN_ID > 4");
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{5, 6}));
}

// Positions point at the offending token. In 'FN_ID = 1 OR FN_YY > 2' the unknown field starts at
// character 14. In 'FN_ID = 12abc' the number 12 is read, and the parser complains at 11, the 'a',
// that an operator was expected.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DataSetFilterError,
    ::testing::Values(
        FilterErrorCase{"FN_ID >", 8, "expected a field name, a number"},
        FilterErrorCase{"FN_ID 3", 7, "comparison operator"},
        FilterErrorCase{"FN_ID = 3 AND", 14, "end of the expression"},
        FilterErrorCase{"(FN_ID = 3", 11, "')'"}, FilterErrorCase{"FN_ID = 3)", 10, "AND, OR"},
        FilterErrorCase{"FN_ID = 3 FN_ID = 4", 11, "AND, OR"},
        FilterErrorCase{"FC_NAME = 'abc", 11, "closing quote"},
        FilterErrorCase{"FN_XX = 1", 1, "FN_XX"},
        FilterErrorCase{"FN_ID = 1 OR FN_YY > 2", 14, "FN_YY"},
        FilterErrorCase{"FN_ID # 2", 7, "unexpected character"},
        FilterErrorCase{"FN_ID ! 2", 7, "operator"}, FilterErrorCase{"FN_ID IS 3", 10, "NULL"},
        FilterErrorCase{"3 IS NULL", 1, "field name"},
        FilterErrorCase{"FN_ID > NULL", 9, "IS NULL"}, FilterErrorCase{"FN_ID = 'x1'", 9, "number"},
        FilterErrorCase{"FD_CSRQ = 5", 11, "date"},
        FilterErrorCase{"FD_CSRQ = '2013/09/11'", 11, "date"},
        FilterErrorCase{"FN_FLAG = 'perhaps'", 11, "TRUE or FALSE"},
        FilterErrorCase{"FC_NAME LIKE 5", 14, "pattern"},
        FilterErrorCase{"FN_ID = - 'a'", 11, "number after '-'"},
        FilterErrorCase{"[FC_NAME = 1", 1, "closing ]"},
        FilterErrorCase{"FN_ID = 12abc", 11, "operator"}, FilterErrorCase{"NOT", 4, "field name"},
        FilterErrorCase{"AND FN_ID = 1", 1, "'AND'"}));

TEST(DataSetFilter, DeepNestingIsAnErrorNotACrash)
{
    DataSet ds;
    fillSample(ds);
    // 5000 nested parentheses must be refused with a DataSetError instead of crashing.
    const QString deep = QString(5000, u'(') + QStringLiteral("FN_ID = 1") + QString(5000, u')');
    EXPECT_THROW(ds.setFilter(deep), DataSetError);
}

TEST(DataSetFilter, LongChainsOfTermsWork)
{
    DataSet ds;
    // 20000 terms must parse and evaluate. Odd i gives FN_ID = 3, and even i names an id of 100 or
    // more that no row has. So OR keeps only id 3, and AND, applied at once because the filter is
    // already on, keeps nothing.
    fillSample(ds);
    QStringList terms;
    for (int i = 0; i < 20000; ++i)
        terms << QStringLiteral("FN_ID = %1").arg(i % 2 ? 3 : 100 + i);
    ds.setFilter(terms.join(QStringLiteral(" OR ")));
    ds.setFiltered(true);
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{3}));
    ds.setFilter(terms.join(QStringLiteral(" AND ")));
    EXPECT_TRUE(ds.isEmpty());
}

TEST(DataSetFilter, ExpressionWaitsUntilSwitchedOn)
{
    DataSet ds;
    // setFilter alone hides nothing. Once switched on, the cursor is on the first match, record 1.
    fillSample(ds);
    ds.setFilter("FN_ID = 2");
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 6);
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DataSetFilter, NoMatchLeavesAnEmptyView)
{
    DataSet ds;
    // An empty view is also at eof, while storage still holds all six rows.
    fillSample(ds);
    ds.setFilter("FN_ID > 100");
    ds.setFiltered(true);
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.rowCountAll(), 6);
}

TEST(DataSetFilter, EditedRowsFollowTheFilter)
{
    // A posted row that stops matching leaves the view at once, and the cursor lands on the row
    // that followed it. An appended row shows while in Insert even though it fails the filter,
    // then drops out of view on post while staying in storage.
    DataSet ds;
    fillSample(ds);
    ds.setFilter("gridmark = 0");
    ds.setFiltered(true);
    ds.setRecNo(2);
    ds.edit();
    ds.field("gridmark").setValue(1);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.field("FN_ID").asInt64(), 3); // the row that took its place
    // A new row shows while being inserted, and goes when it does not match.
    ds.append();
    ds.field("FN_ID").setValue(7);
    ds.field("gridmark").setValue(1);
    EXPECT_EQ(ds.recordCount(), 6);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.rowCountAll(), 7);
}

TEST(DataSetFilter, AppendedRowsAreFiltered)
{
    // appendRowValues with one value fills FN_ID and leaves the rest null. Each appended row is
    // tested against the active filter, and the bounds are inclusive: 101000 and 101999 show,
    // 100999 and 102000 do not.
    DataSet ds;
    ds.setFields(kvltest::sampleFields());
    ds.setFilter("FN_ID >= 101000 AND FN_ID <= 101999");
    ds.setFiltered(true);
    for (qint64 id : {100999, 101000, 101500, 101999, 102000})
        ds.appendRowValues({id});
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{101000, 101500, 101999}));
}

TEST(DataSetFilter, NewColumnsWithoutTheFilterFieldSwitchItOff)
{
    // setFields keeps the filter on while the new columns still include FD_BSCJ and applies it to
    // rows added later. Once FD_BSCJ is gone, the filter is switched off but its text is kept.
    DataSet ds;
    fillSample(ds);
    ds.setFilter("FD_BSCJ > 11");
    ds.setFiltered(true);
    ds.setFields({{"FN_ID", kvl::FieldType::Int64}, {"FD_BSCJ", kvl::FieldType::Double}});
    EXPECT_TRUE(ds.filtered());
    ds.appendRowValues({1, 5.0});
    ds.appendRowValues({2, 20.0});
    EXPECT_EQ(visibleIds(ds), (std::vector<qint64>{2}));
    ds.setFields({{"FN_OTHER", kvl::FieldType::Int64}});
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.filter(), "FD_BSCJ > 11");
}

} // namespace

namespace {

struct TimeFilterCase
{
    const char *expression;
    std::vector<qint64> ids;
};

class DataSetTimeFilter : public ::testing::TestWithParam<TimeFilterCase>
{
};

// Date-times compare as wall-clock values, decimals as numbers.
TEST_P(DataSetTimeFilter, ComparesTimesAndDecimals)
{
    // Values arrive as text and are converted to DateTime and Decimal. Row 3 has a null amount.
    DataSet ds;
    ds.setFields({{"FN_ID", kvl::FieldType::Int64},
                  {"FD_TIME", kvl::FieldType::DateTime},
                  {"FD_AMOUNT", kvl::FieldType::Decimal}});
    ds.appendRowValues({1, "2013-09-10 23:59:00", "12.50"});
    ds.appendRowValues({2, "2013-09-11 00:00:00", "-3"});
    ds.appendRowValues({3, "2013-09-11 08:30:15", QVariant()});
    ds.setFilter(QString::fromUtf8(GetParam().expression));
    ds.setFiltered(true);
    EXPECT_EQ(visibleIds(ds), GetParam().ids);
}

// A bare '2013-09-11' means midnight, so 23:59 on the 10th is before it. The 'T' separator is
// accepted. '08:30' without seconds is 08:30:00, so 08:30:15 is after it. The null amount passes
// only through the IS NULL branch.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetTimeFilter,
    ::testing::Values(TimeFilterCase{"FD_TIME >= '2013-09-11'", {2, 3}},
                      TimeFilterCase{"FD_TIME < '2013-09-11 00:00:00'", {1}},
                      TimeFilterCase{"FD_TIME = '2013-09-11T08:30:15'", {3}},
                      TimeFilterCase{"FD_TIME > '2013-09-11 08:30'", {3}},
                      TimeFilterCase{"FD_AMOUNT > 0", {1}}, TimeFilterCase{"FD_AMOUNT = 12.5", {1}},
                      TimeFilterCase{"FD_AMOUNT <= '-3'", {2}},
                      TimeFilterCase{"FD_AMOUNT IS NULL OR FD_AMOUNT < 0", {2, 3}}));

} // namespace
