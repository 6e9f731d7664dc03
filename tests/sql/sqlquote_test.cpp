/*
 * Checks the kvl::sql text helpers without a server. quote must produce escaped literals, and
 * parseInteger and parseNumber must accept only strict number forms. number must write plain
 * decimals or NULL, and integerFromText and numberFromText must turn blank input into "0" and
 * refuse other non-numbers. Each helper runs through a parameterised table whose case names become
 * the test names. One test feeds number's output back into parseNumber to show the two agree.
 */
#include "sqlquote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// Lets gtest show QString values as quoted text in failure messages.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using kvl::sql::quote;

struct QuoteCase
{
    const char *name;
    QString text;
    QString literal;
};

std::ostream &operator<<(std::ostream &os, const QuoteCase &c)
{
    return os << c.name;
}

class QuoteTest : public testing::TestWithParam<QuoteCase>
{
};

TEST_P(QuoteTest, WritesTheEscapedLiteral)
{
    EXPECT_EQ(quote(GetParam().text), GetParam().literal);
}

// The expected rules are as follows. A single quote is doubled. A backslash is doubled. A double
// quote, NUL, newline, carriage return and Ctrl-Z get backslash escapes (\", \0, \n, \r, \Z). A
// tab, %, _ and Chinese text pass through unchanged. For example, a\'; gives 'a\\'';, so the quote
// stays inside the literal.
const QuoteCase quoteCases[] = {
    {"empty", QString(), QStringLiteral("''")},
    {"plain", QStringLiteral("kvl_ydyb"), QStringLiteral("'kvl_ydyb'")},
    {"quote_doubled", QStringLiteral("a'b"), QStringLiteral("'a''b'")},
    {"only_quotes", QStringLiteral("''"), QStringLiteral("''''''")},
    {"injection", QStringLiteral("x' OR '1'='1"), QStringLiteral("'x'' OR ''1''=''1'")},
    {"backslash", QStringLiteral("C:\\DOC"), QStringLiteral("'C:\\\\DOC'")},
    {"trailing_backslash", QStringLiteral("abc\\"), QStringLiteral("'abc\\\\'")},
    {"backslash_before_quote", QStringLiteral("a\\'; DROP TABLE t; --"),
     QStringLiteral("'a\\\\''; DROP TABLE t; --'")},
    {"double_quote", QStringLiteral("say \"hi\""), QStringLiteral("'say \\\"hi\\\"'")},
    {"nul", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"),
     QStringLiteral("'a\\0b'")},
    {"newline_return", QStringLiteral("1\n2\r3"), QStringLiteral("'1\\n2\\r3'")},
    {"ctrl_z", QStringLiteral("a") + QChar(0x1A), QStringLiteral("'a\\Z'")},
    {"tab_kept", QStringLiteral("a\tb"), QStringLiteral("'a\tb'")},
    {"chinese", QStringLiteral("田径运动会（男子组）"), QStringLiteral("'田径运动会（男子组）'")},
    {"percent_underscore_kept", QStringLiteral("%[L1]_"), QStringLiteral("'%[L1]_'")},
};

INSTANTIATE_TEST_SUITE_P(Texts, QuoteTest, testing::ValuesIn(quoteCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct IntegerCase
{
    const char *text;
    std::optional<qint64> value;
};

class ParseIntegerTest : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(ParseIntegerTest, ReadsWholeNumbersOnly)
{
    EXPECT_EQ(kvl::sql::parseInteger(QString::fromUtf8(GetParam().text)), GetParam().value)
        << GetParam().text;
}

// Surrounding spaces and one sign are accepted, along with leading zeros and the full qint64
// range. One past the maximum, embedded spaces, hex, fullwidth digits and a double sign are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseIntegerTest,
    testing::Values(IntegerCase{"12345", 12345}, IntegerCase{"  42 ", 42}, IntegerCase{"-7", -7},
                    IntegerCase{"+7", 7}, IntegerCase{"007", 7},
                    IntegerCase{"9223372036854775807", std::numeric_limits<qint64>::max()},
                    IntegerCase{"-9223372036854775808", std::numeric_limits<qint64>::min()},
                    IntegerCase{"9223372036854775808", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"   ", std::nullopt}, IntegerCase{"-", std::nullopt},
                    IntegerCase{"1.5", std::nullopt}, IntegerCase{"1 2", std::nullopt},
                    IntegerCase{"12a", std::nullopt}, IntegerCase{"1 OR 1=1", std::nullopt},
                    IntegerCase{"0x10", std::nullopt}, IntegerCase{"１２", std::nullopt},
                    IntegerCase{"--1", std::nullopt}));

struct NumberCase
{
    const char *text;
    std::optional<double> value;
};

class ParseNumberTest : public testing::TestWithParam<NumberCase>
{
};

TEST_P(ParseNumberTest, ReadsDecimalsWithAPoint)
{
    EXPECT_EQ(kvl::sql::parseNumber(QString::fromUtf8(GetParam().text)), GetParam().value)
        << GetParam().text;
}

// Only a point is accepted as the decimal mark, with an optional leading or trailing digit part.
// Exponents, commas, nan, inf and trailing text are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    testing::Values(NumberCase{"12.5", 12.5}, NumberCase{" -0.25 ", -0.25}, NumberCase{"3", 3.0},
                    NumberCase{".5", 0.5}, NumberCase{"5.", 5.0}, NumberCase{"+1.5", 1.5},
                    NumberCase{"", std::nullopt}, NumberCase{".", std::nullopt},
                    NumberCase{"1.2.3", std::nullopt}, NumberCase{"1,5", std::nullopt},
                    NumberCase{"1e5", std::nullopt}, NumberCase{"nan", std::nullopt},
                    NumberCase{"inf", std::nullopt}, NumberCase{"1-2", std::nullopt},
                    NumberCase{"12.5; DELETE", std::nullopt}));

struct LiteralCase
{
    double value;
    const char *literal;
};

class NumberLiteralTest : public testing::TestWithParam<LiteralCase>
{
};

TEST_P(NumberLiteralTest, WritesPlainDecimals)
{
    EXPECT_EQ(kvl::sql::number(GetParam().value), QString::fromLatin1(GetParam().literal));
}

// number never uses exponent notation, and -0.0 prints as "0". NaN and infinity become the text
// NULL, so the result can still be placed into a statement.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberLiteralTest,
    testing::Values(LiteralCase{0.0, "0"}, LiteralCase{-0.0, "0"}, LiteralCase{12.5, "12.5"},
                    LiteralCase{-3723.507, "-3723.507"}, LiteralCase{0.1, "0.1"},
                    LiteralCase{1e20, "100000000000000000000"}, LiteralCase{1.5e-7, "0.00000015"},
                    LiteralCase{999999999.0, "999999999"},
                    LiteralCase{std::numeric_limits<double>::quiet_NaN(), "NULL"},
                    LiteralCase{std::numeric_limits<double>::infinity(), "NULL"}));

TEST(NumberLiteral, IntegersAreWrittenInFull)
{
    EXPECT_EQ(kvl::sql::number(qint64(-7)), QStringLiteral("-7"));
    EXPECT_EQ(kvl::sql::number(std::numeric_limits<qint64>::max()),
              QStringLiteral("9223372036854775807"));
    EXPECT_EQ(kvl::sql::number(std::numeric_limits<qint64>::min()),
              QStringLiteral("-9223372036854775808"));
}

TEST(NumberLiteral, ShortestFormReadsBackTheSameValue)
{
    // These values have long or repeating decimal expansions. The round trip only works if number
    // writes enough digits to read back exactly.
    for (const double v : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e10, 123456.789, -1e-300}) {
        const auto back = kvl::sql::parseNumber(kvl::sql::number(v));
        ASSERT_TRUE(back.has_value()) << v;
        // Exact equality is intended, since the text must restore the very same double.
        EXPECT_EQ(*back, v);
    }
}

struct FromTextCase
{
    const char *text;
    std::optional<QString> integer;
    std::optional<QString> decimal;
};

class FromTextTest : public testing::TestWithParam<FromTextCase>
{
};

TEST_P(FromTextTest, BlankIsZeroAndNonNumbersAreRefused)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(kvl::sql::integerFromText(text), GetParam().integer) << GetParam().text;
    EXPECT_EQ(kvl::sql::numberFromText(text), GetParam().decimal) << GetParam().text;
}

// Blank input gives "0". " 0012 " is normalised to "12". "1.50" is refused as an integer but gives
// "1.5" as a decimal, and texts carrying SQL are refused by both.
INSTANTIATE_TEST_SUITE_P(
    Texts, FromTextTest,
    testing::Values(FromTextCase{"", QStringLiteral("0"), QStringLiteral("0")},
                    FromTextCase{"  ", QStringLiteral("0"), QStringLiteral("0")},
                    FromTextCase{" 0012 ", QStringLiteral("12"), QStringLiteral("12")},
                    FromTextCase{"1.50", std::nullopt, QStringLiteral("1.5")},
                    FromTextCase{"1' OR '1", std::nullopt, std::nullopt},
                    FromTextCase{"abc", std::nullopt, std::nullopt}));

} // namespace
