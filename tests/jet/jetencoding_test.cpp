/*
 * Checks the Jet store's byte encoders against fixed hex expectations: encodeText, which picks one
 * of two forms for a text, and encodeRow, which lays out one row of a Table by its column types.
 * Parameterised suites feed named cases through each encoder and compare both sides as hex, so a
 * mismatch prints readable bytes. Refused inputs must raise JetError, and for rows the message
 * must begin with the table's name. mixedTable gives the one four-column schema most row cases
 * share; the page-size case builds its own wide table from MaxTextChars and checks the result
 * against MaxRowBytes.
 */
#include "jeterror.h"
#include "jetrow.h"
#include "jettext.h"

#include <gtest/gtest.h>

using namespace kvl::jet;

namespace {

// Turns a hex literal into raw bytes; an empty literal gives an empty array, which the Empty text
// case and its null QString rely on.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

struct TextCase
{
    const char *name;
    QString text;
    const char *bytes; // hex
};

class EncodeText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(EncodeText, StoresTheShorterForm)
{
    // Both sides go through toHex so a failure prints the two encodings as hex text rather than
    // raw bytes.
    EXPECT_EQ(encodeText(GetParam().text).toHex(), hex(GetParam().bytes).toHex());
}

// The case names carry the rules under test: the compressed form only where it comes out shorter,
// never for text holding a character with a zero low byte, always when the text starts with
// U+FEFF, and leading and trailing blanks encoded rather than trimmed.
INSTANTIATE_TEST_SUITE_P(
    Jet, EncodeText,
    ::testing::Values(
        TextCase{"Empty", QString(), ""},
        TextCase{"AsciiCompresses", QStringLiteral("abc"), "fffe616263"},
        TextCase{"TwoCharsNotShorter", QStringLiteral("ab"), "61006200"},
        TextCase{"ChineseStaysPlain", QStringLiteral("中文"), "2d4e8765"},
        TextCase{"MixedShorterCompressed", QStringLiteral("abcd中"), "fffe61626364002d4e"},
        TextCase{"MixedLongerPlain", QStringLiteral("a中b"), "61002d4e6200"},
        TextCase{"LowZeroByteNeverCompressed", QStringLiteral("一abcdef"),
                 "004e610062006300640065006600"},
        TextCase{"LatinExtendedLowZero", QStringLiteral("\u0100abcdef"),
                 "0001610062006300640065006600"},
        TextCase{"LeadingBomForcesCompressed", QStringLiteral("\uFEFFa"), "fffe00fffe0061"},
        TextCase{"BlanksKept", QStringLiteral("  x  "), "fffe2020782020"}),
    [](const auto &info) { return std::string(info.param.name); });

// The two rules from the cases above collide here: the leading U+FEFF demands the compressed form
// while the following character rules it out, so encodeText has no form to pick and must throw.
TEST(EncodeText, BomWithLowZeroCharacterIsRefused)
{
    EXPECT_THROW(encodeText(QStringLiteral("\uFEFF一")), JetError);
}

// The shared schema has a Long, a Text of at most 10 characters, an Int and a Memo, with no rows;
// the refused cases lean on its name "T" and on that 10-character limit.
Table mixedTable()
{
    return Table{QStringLiteral("T"),
                 {{QStringLiteral("N"), ColumnType::Long},
                  {QStringLiteral("S"), ColumnType::Text, 10},
                  {QStringLiteral("I"), ColumnType::Int},
                  {QStringLiteral("M"), ColumnType::Memo}},
                 {}};
}

struct RowCase
{
    const char *name;
    // One value per column of mixedTable, in column order; a default QVariant stands for NULL.
    QVariantList values;
    const char *bytes;
};

class EncodeRow : public ::testing::TestWithParam<RowCase>
{
};

// Layout: column count, fixed columns, variable data, end offset, variable offsets last to
// first, their count, null mask.
TEST_P(EncodeRow, LaysOutTheRow)
{
    // The table is rebuilt for every case, so no case can see state left by another.
    EXPECT_EQ(encodeRow(mixedTable(), GetParam().values).toHex(), hex(GetParam().bytes).toHex());
}

// NullsAndEmpty passes an empty QString for the Text column beside three NULLs, so the encoder
// must keep an empty text apart from NULL; MemoInRow stores the Memo text inside the row;
// NegativeLong pins -1 for the Long and 32767 for the Int, the top value the Int accepts while
// 40000 is refused below.
INSTANTIATE_TEST_SUITE_P(Jet, EncodeRow,
                         ::testing::Values(RowCase{"AllSet",
                                                   {7, QStringLiteral("abc"), -2, QVariant()},
                                                   "0400"
                                                   "07000000"
                                                   "feff"
                                                   "fffe616263"
                                                   "0d00"
                                                   "0d00"
                                                   "0800"
                                                   "0200"
                                                   "07"},
                                           RowCase{
                                               "NullsAndEmpty",
                                               {QVariant(), QString(""), QVariant(), QVariant()},
                                               "0400"
                                               "00000000"
                                               "0000"
                                               "0800"
                                               "0800"
                                               "0800"
                                               "0200"
                                               "02"},
                                           RowCase{"MemoInRow",
                                                   {7, QVariant(), -2, QStringLiteral("abc")},
                                                   "0400"
                                                   "07000000"
                                                   "feff"
                                                   "05000080"
                                                   "00000000"
                                                   "00000000"
                                                   "fffe616263"
                                                   "1900"
                                                   "0800"
                                                   "0800"
                                                   "0200"
                                                   "0d"},
                                           RowCase{"NegativeLong",
                                                   {-1, QVariant(), 32767, QVariant()},
                                                   "0400"
                                                   "ffffffff"
                                                   "ff7f"
                                                   "0800"
                                                   "0800"
                                                   "0800"
                                                   "0200"
                                                   "05"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BadRow
{
    const char *name;
    QVariantList values;
};

class RefusedRow : public ::testing::TestWithParam<BadRow>
{
};

TEST_P(RefusedRow, RaisesNamingTheTable)
{
    try {
        encodeRow(mixedTable(), GetParam().values);
        // Getting here means encodeRow did not throw; FAIL returns from the test body, so the
        // message check in the catch only ever runs on a real JetError.
        FAIL() << "accepted";
    } catch (const JetError &e) {
        // Only the start of the message is pinned: it must name the table, "T" from mixedTable,
        // whatever follows.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("T"))) << e.what();
    }
}

// Each case breaks one rule: two values for four columns, 11 characters in the 10-character Text,
// 40000 in the Int, a string in the Long, a list in the Memo, and 2100 Chinese characters in the
// Memo, which the case name calls larger than a page.
INSTANTIATE_TEST_SUITE_P(
    Jet, RefusedRow,
    ::testing::Values(
        BadRow{"TooFewValues", {1, QStringLiteral("a")}},
        BadRow{"TextTooLong", {1, QString(11, u'x'), 1, QVariant()}},
        BadRow{"IntOutOfRange", {1, QVariant(), 40000, QVariant()}},
        BadRow{"LongNotANumber", {QStringLiteral("x"), QVariant(), 1, QVariant()}},
        BadRow{"MemoNotAText", {1, QVariant(), 1, QVariant::fromValue(QList<int>{1})}},
        BadRow{"MemoLargerThanAPage", {1, QVariant(), 1, QString(2100, QChar(0x4E2D))}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EncodeRow, OleHoldsOnlyNull)
{
    // An Ole column takes only NULL: a string throws, while a null value still encodes to a
    // one-column row.
    const Table t{QStringLiteral("T"), {{QStringLiteral("O"), ColumnType::Ole}}, {}};
    EXPECT_THROW(encodeRow(t, {QStringLiteral("x")}), JetError);
    EXPECT_EQ(encodeRow(t, {QVariant()}).toHex(), QByteArray("0100"
                                                             "0200"
                                                             "0200"
                                                             "0100"
                                                             "00"));
}

TEST(EncodeRow, RowLargerThanAPageIsRefused)
{
    // Eight Text columns each filled to MaxTextChars with one Chinese character, which the
    // ChineseStaysPlain case shows is never compressed, so each column costs two bytes per
    // character.
    Table t{QStringLiteral("Wide"), {}, {}};
    QVariantList values;
    for (int i = 0; i < 8; ++i) {
        t.columns.append({QStringLiteral("C%1").arg(i), ColumnType::Text, MaxTextChars});
        values.append(QString(MaxTextChars, QChar(0x4E2D)));
    }
    // eight full Chinese texts are 4080 bytes of data alone
    EXPECT_THROW(encodeRow(t, values), JetError);
    // The value and the column are dropped together so encodeRow still gets one value per column;
    // dropping only the value would hit the TooFewValues refusal instead of testing the size.
    values.removeLast();
    t.columns.removeLast();
    EXPECT_LE(encodeRow(t, values).size(), MaxRowBytes);
}

} // namespace
