/*
 * Parameterised tests drive the conversion entry points on the ComTest fixture's com object.
 * BscjToInt1 and BscjToInt2 read result texts, and S_TO_D reads year-month-day texts. Setstring
 * with codes 10 and 11 sets the start and end of the window that if_ksbm tests a day value
 * against. Unreadable input is expected to raise kvl::ConvertError. The last suite checks
 * kvl::toDateValue, fromDateValue and dateOfValue against fixed numbers that count whole days from
 * 1899-12-30, with the time of day as the fraction.
 */
#include "comfixture.h"
#include "converterror.h"
#include "datevalue.h"

#include <QDateTime>

#include <optional>

using kvltest::ComTest;

namespace {

// A null text is written as nullopt.
struct ResultCase
{
    // nullopt makes arg() pass a null pointer, while QString() is still passed through t, so the
    // two are listed as separate cases below.
    std::optional<QString> text;
    // Expected BscjToInt1 result; texts that yield no value expect -99 here.
    double int1;
    // Expected BscjToInt2 result; in every case below it equals int1, except where int1 is -99 or
    // negative, and then it is 0.
    double int2;
};

// Names each case by its text so that a failing parameter is readable in the gtest output; a
// missing text prints as <null>.
std::ostream &operator<<(std::ostream &os, const ResultCase &c)
{
    return os << (c.text ? c.text->toStdString() : "<null>");
}

class ResultValueTest : public ComTest, public testing::WithParamInterface<ResultCase>
{
protected:
    // Builds the argument from the case on each call, giving nullptr for a nullopt text.
    const char16_t *arg() { return GetParam().text ? t(*GetParam().text) : nullptr; }
};

TEST_P(ResultValueTest, ReadsTheResultText)
{
    EXPECT_DOUBLE_EQ(com->BscjToInt1(arg()), GetParam().int1);
    EXPECT_DOUBLE_EQ(com->BscjToInt2(arg()), GetParam().int2);
}

// Worked examples from the table: "1:30" is 60+30 = 90 and "1:02:03" is 3600+120+3 = 3723. Digits
// after a star add thousandths, so "10.85*250" is 10.85+0.250 = 11.1 and "5.*5" is 5+0.005.
// Leading or trailing spaces, "0" and "0:00" give -99, and a negative text keeps its sign only in
// BscjToInt1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ResultValueTest,
    testing::Values(
        ResultCase{std::nullopt, -99, 0}, ResultCase{QString(), -99, 0},
        ResultCase{QStringLiteral("0"), -99, 0}, ResultCase{QStringLiteral("0:00"), -99, 0},
        ResultCase{QStringLiteral("12.5"), 12.5, 12.5}, ResultCase{QStringLiteral("1:30"), 90, 90},
        ResultCase{QStringLiteral("1:02:03"), 3723, 3723},
        ResultCase{QStringLiteral("1:02:03.5*7"), 3723.507, 3723.507},
        ResultCase{QStringLiteral("10.85*250"), 11.1, 11.1},
        ResultCase{QStringLiteral("1:2:3:4"), 3720, 3720},
        ResultCase{QStringLiteral("1a:30"), 30, 30}, ResultCase{QStringLiteral("abc"), -99, 0},
        ResultCase{QStringLiteral("-5"), -5, 0}, ResultCase{QStringLiteral("-1:30"), -30, 0},
        ResultCase{QStringLiteral(" 12"), -99, 0}, ResultCase{QStringLiteral("12 "), -99, 0},
        // a tail that fails the digit test adds nothing, the text is still cut
        ResultCase{QStringLiteral("12*x"), 12, 12}, ResultCase{QStringLiteral("1:30*5*5"), 90, 90},
        ResultCase{QStringLiteral("5.*5"), 5.005, 5.005},
        ResultCase{QStringLiteral(".5"), 0.5, 0.5},
        ResultCase{QStringLiteral("2:00:00"), 7200, 7200},
        ResultCase{QStringLiteral("x:y:30"), 30, 30}, ResultCase{QStringLiteral("成绩"), -99, 0},
        ResultCase{QStringLiteral("999999999"), 999999999, 999999999}));

class ResultErrorTest : public ComTest, public testing::WithParamInterface<const char *>
{
};

// Each text must raise from both entry points, and the caught error must carry a non-empty message
// and a non-empty what() text.
TEST_P(ResultErrorTest, RaisesAConversionErrorTheCallerCanCatch)
{
    const char16_t *text = t(QString::fromUtf8(GetParam()));
    EXPECT_THROW(com->BscjToInt1(text), kvl::ConvertError);
    EXPECT_THROW(com->BscjToInt2(text), kvl::ConvertError);
    try {
        com->BscjToInt1(text);
    } catch (const kvl::ConvertError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_STRNE(e.what(), "");
    }
}

// Each passes the digit test somewhere but is no number there.
INSTANTIATE_TEST_SUITE_P(Texts, ResultErrorTest,
                         testing::Values("12*", "*5", ":30", "5:", "1::2", "1.2.3", "-", "1-2",
                                         "--5", ".", "1:30*1.2.3", "１２", "٣٠", "1:٣٠"));

struct DateCase
{
    const char *text;
    std::optional<QDate> date; // nullopt: raises
};

std::ostream &operator<<(std::ostream &os, const DateCase &c)
{
    return os << c.text;
}

class DateTextTest : public ComTest, public testing::WithParamInterface<DateCase>
{
};

// A valid date is compared with toDateValue of the expected QDate, so the test checks the number
// and not only that parsing succeeded.
TEST_P(DateTextTest, ReadsYearMonthDay)
{
    const char16_t *text = t(QString::fromUtf8(GetParam().text));
    if (GetParam().date)
        EXPECT_EQ(com->S_TO_D(text), kvl::toDateValue(*GetParam().date));
    else
        EXPECT_THROW(com->S_TO_D(text), kvl::ConvertError);
}

// Single-digit months and days and surrounding spaces are accepted. Other separators, a two-digit
// year, a time part, an impossible day such as 2023-02-29 and full-width digits all raise.
INSTANTIATE_TEST_SUITE_P(Texts, DateTextTest,
                         testing::Values(DateCase{"2013-09-11", QDate(2013, 9, 11)},
                                         DateCase{"1899-12-30", QDate(1899, 12, 30)},
                                         DateCase{"1899-12-29", QDate(1899, 12, 29)},
                                         DateCase{"2013-9-1", QDate(2013, 9, 1)},
                                         DateCase{" 2024-02-29 ", QDate(2024, 2, 29)},
                                         DateCase{"2013/09/11", {}}, DateCase{"", {}},
                                         DateCase{"2023-02-29", {}}, DateCase{"2013-13-01", {}},
                                         DateCase{"13-09-11", {}}, DateCase{"2013-09-11 10:00", {}},
                                         DateCase{"2013-09", {}}, DateCase{"2013--09-11", {}},
                                         DateCase{"2013-+9-11", {}}, DateCase{"abcd-ef-gh", {}},
                                         DateCase{"２０１３-09-11", {}}));

// A null pointer raises instead of being read as an empty text.
TEST_F(ComTest, DateOfANullTextRaises)
{
    EXPECT_THROW(com->S_TO_D(nullptr), kvl::ConvertError);
}

// Day 0 is 1899-12-30, so 1900-01-01 is day 2.
TEST_F(ComTest, TheDateValueCountsDaysFromTheEpoch)
{
    EXPECT_EQ(com->S_TO_D(u"1900-01-01"), 2.0);
    EXPECT_EQ(com->S_TO_D(u"2013-09-11"), 41528.0);
}

struct WindowCase
{
    QDateTime when;
    bool inside;
};

std::ostream &operator<<(std::ostream &os, const WindowCase &c)
{
    return os << c.when.toString(Qt::ISODate).toStdString();
}

class WindowTest : public ComTest, public testing::WithParamInterface<WindowCase>
{
protected:
    // Every WindowTest case runs against the window 2013-09-01 to 2013-09-10, set through codes 10
    // and 11.
    void SetUp() override
    {
        com->Setstring(u"2013-09-01", 10);
        com->Setstring(u"2013-09-10", 11);
    }
};

TEST_P(WindowTest, ComparesByCalendarDay)
{
    // The value passed keeps its time part. The cases show that both ends count for the whole
    // calendar day, so 23:59 on the end day is inside while 00:00 on the next day is not.
    EXPECT_EQ(com->if_ksbm(kvl::toDateValue(GetParam().when)), GetParam().inside);
}

QDateTime at(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

INSTANTIATE_TEST_SUITE_P(Days, WindowTest,
                         testing::Values(WindowCase{at(2013, 9, 10, 23, 59), true},
                                         WindowCase{at(2013, 9, 1, 0, 0), true},
                                         WindowCase{at(2013, 9, 5, 12, 0), true},
                                         WindowCase{at(2013, 9, 11, 0, 0), false},
                                         WindowCase{at(2013, 8, 31, 23, 59), false},
                                         WindowCase{at(2014, 9, 5, 12, 0), false}));

struct WindowTextCase
{
    const char *start;
    const char *end;
    std::optional<bool> inside; // nullopt: raises
};

std::ostream &operator<<(std::ostream &os, const WindowTextCase &c)
{
    return os << c.start << " .. " << c.end;
}

class WindowTextTest : public ComTest, public testing::WithParamInterface<WindowTextCase>
{
};

TEST_P(WindowTextTest, ReadsTheWindowFromCodesTenAndEleven)
{
    com->Setstring(t(QString::fromUtf8(GetParam().start)), 10);
    com->Setstring(t(QString::fromUtf8(GetParam().end)), 11);
    // One fixed day is used; only the window texts vary from case to case.
    const double day = kvl::toDateValue(QDate(2013, 9, 5));
    // A nullopt case means a window text cannot be read, so if_ksbm itself is expected to raise.
    if (GetParam().inside)
        EXPECT_EQ(com->if_ksbm(day), *GetParam().inside);
    else
        EXPECT_THROW(com->if_ksbm(day), kvl::ConvertError);
}

// A window with day 0 (1899-12-30) at either end matches nothing. An unreadable text raises only
// when if_ksbm reads it, because the Setstring calls above are outside EXPECT_THROW.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowTextTest,
    testing::Values(WindowTextCase{"2013-09-05", "2013-09-05", true},
                    WindowTextCase{"2013-09-06", "2013-09-10", false},
                    WindowTextCase{"2013-09-10", "2013-09-01", false}, // reversed: no day fits
                    WindowTextCase{"1899-12-30", "2099-01-01", false}, // day 0 means no window
                    WindowTextCase{"2013-09-01", "1899-12-30", false},
                    WindowTextCase{"", "2013-09-10", std::nullopt},
                    WindowTextCase{"2013-09-01", "2013/09/10", std::nullopt}));

TEST_F(ComTest, AWindowNeverSetRaisesInsteadOfOpeningRegistration)
{
    // With neither code set, if_ksbm raises rather than letting every day through.
    EXPECT_THROW(com->if_ksbm(kvl::toDateValue(QDate(2013, 9, 5))), kvl::ConvertError);
}

} // namespace

namespace {

// The date value that crosses the interfaces, both ways.
struct DateValueCase
{
    QDateTime when;
    double value;
};

std::ostream &operator<<(std::ostream &os, const DateValueCase &c)
{
    return os << c.when.toString(Qt::ISODateWithMs).toStdString();
}

class DateValueTest : public testing::TestWithParam<DateValueCase>
{
};

// Checks the conversion in both directions, and that dateOfValue drops the time part.
TEST_P(DateValueTest, CountsDaysWithTheTimeAsFraction)
{
    EXPECT_DOUBLE_EQ(kvl::toDateValue(GetParam().when), GetParam().value);
    EXPECT_EQ(kvl::fromDateValue(GetParam().value), GetParam().when);
    EXPECT_EQ(kvl::dateOfValue(GetParam().value), GetParam().when.date());
}

// Negative values count days back but keep the fraction as time forward. For example, -1.25 is
// 1899-12-29 06:00, not 18:00 of the day before that. The last case shows that milliseconds
// survive: 23:59:59.5 is 86399.5 of the 86400 seconds in a day.
INSTANTIATE_TEST_SUITE_P(
    Values, DateValueTest,
    testing::Values(DateValueCase{QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
                    DateValueCase{QDateTime(QDate(1899, 12, 31), QTime(6, 0)), 1.25},
                    DateValueCase{QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
                    DateValueCase{QDateTime(QDate(2013, 9, 11), QTime(0, 0)), 41528.0},
                    DateValueCase{QDateTime(QDate(2013, 9, 10), QTime(18, 0)), 41527.75},
                    DateValueCase{QDateTime(QDate(2013, 9, 10), QTime(23, 59, 59, 500)),
                                  41527.0 + 86399.5 / 86400.0}));

} // namespace
