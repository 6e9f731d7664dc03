// Pure text rules of the MySQL service: the memo comma text, memo elements, trimming,
// dictionary SQL texts, port texts and the interface's slot order.

#include "UniIterface.h"
#include "commatext.h"
#include "dictsql.h"
#include "mysqlconnection.h"
#include "sqlquote.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

// QString lives in the global namespace: its printer too, so gtest finds it.
std::ostream &operator<<(std::ostream &os, const QString &s)
{
    // Converts through UTF-8 via toStdString so that failure messages show the readable text,
    // including the Chinese cases, rather than raw bytes.
    return os << s.toStdString();
}

namespace {

// ---- comma text -------------------------------------------------------------------------

struct SplitCase
{
    // Becomes the test-name suffix at instantiation, so each entry needs a unique name made of
    // letters, digits and underscores only.
    const char *name;
    QString text;
    // Expected items in order. A null QString here stands for an empty item, as produced by two
    // adjacent commas.
    QStringList items;
};

std::ostream &operator<<(std::ostream &os, const SplitCase &c)
{
    // Only the name is printed, so a failing parameter is reported by its case label instead of
    // gtest dumping the struct's bytes.
    return os << c.name;
}

class SplitCommaText : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitCommaText, GivesTheItems)
{
    // Compares the whole list, so the item count matters as much as the content: an extra or
    // missing trailing empty item fails the case.
    EXPECT_EQ(kvl::splitCommaText(GetParam().text), GetParam().items);
}

// Covers three groups of behaviour. Commas separate items and keep empty ones. Runs of blanks,
// tabs and line breaks also separate items but produce no empty items. Double quotes protect
// blanks and commas. For example, "A," yields two items but "A, " yields only one, so trailing
// blanks after a comma drop the final empty item.
const SplitCase splitCases[] = {
    {"empty", QString(), {}},
    {"only_blanks", QStringLiteral(" \t\r\n "), {}},
    {"tags_and_elements",
     QStringLiteral("[L1],X112002,Q101"),
     {QStringLiteral("[L1]"), QStringLiteral("X112002"), QStringLiteral("Q101")}},
    {"blank_separates",
     QStringLiteral("X112002 Q101"),
     {QStringLiteral("X112002"), QStringLiteral("Q101")}},
    {"tab_and_newline_separate",
     QStringLiteral("A1\tB2\r\nC3"),
     {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}},
    {"leading_blanks_skipped", QStringLiteral("   X1"), {QStringLiteral("X1")}},
    {"blanks_around_comma", QStringLiteral("A , B"), {QStringLiteral("A"), QStringLiteral("B")}},
    {"two_commas_empty_item",
     QStringLiteral("A,,B"),
     {QStringLiteral("A"), QString(), QStringLiteral("B")}},
    {"comma_blank_comma",
     QStringLiteral("A, ,B"),
     {QStringLiteral("A"), QString(), QStringLiteral("B")}},
    {"trailing_comma_final_empty", QStringLiteral("A,"), {QStringLiteral("A"), QString()}},
    {"trailing_comma_then_blank", QStringLiteral("A, "), {QStringLiteral("A")}},
    {"leading_comma", QStringLiteral(",A"), {QString(), QStringLiteral("A")}},
    {"only_comma", QStringLiteral(","), {QString(), QString()}},
    {"quoted_keeps_blanks_and_commas",
     QStringLiteral("\"a b,c\",D"),
     {QStringLiteral("a b,c"), QStringLiteral("D")}},
    {"doubled_quote_is_one", QStringLiteral("\"say \"\"hi\"\"\""), {QStringLiteral("say \"hi\"")}},
    {"empty_quoted", QStringLiteral("\"\",A"), {QString(), QStringLiteral("A")}},
    {"unclosed_quote_runs_to_end", QStringLiteral("\"abc, d"), {QStringLiteral("abc, d")}},
    {"text_after_closing_quote_is_next_item",
     QStringLiteral("\"ab\"cd"),
     {QStringLiteral("ab"), QStringLiteral("cd")}},
    {"quote_inside_plain_item_stays", QStringLiteral("a\"b"), {QStringLiteral("a\"b")}},
    {"chinese",
     QStringLiteral("男子,女子 混合"),
     {QStringLiteral("男子"), QStringLiteral("女子"), QStringLiteral("混合")}},
    {"ideographic_space_is_no_separator",
     QStringLiteral("甲\u3000乙"),
     {QStringLiteral("甲\u3000乙")}},
    {"nul_ends_the_text",
     QString::fromUtf16(u"A,B\0C,D", 7),
     {QStringLiteral("A"), QStringLiteral("B")}},
};

// The lambda turns each case's name into its test name, for example
// Memo/SplitCommaText.GivesTheItems/chinese.
INSTANTIATE_TEST_SUITE_P(Memo, SplitCommaText, testing::ValuesIn(splitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- memo elements ----------------------------------------------------------------------

struct ElementCase
{
    const char *name;
    QString memo;
    QString letter;
    // nullopt means no item starts with the letter. An engaged empty string means an item consists
    // of the letter alone.
    std::optional<QString> value;
};

std::ostream &operator<<(std::ostream &os, const ElementCase &c)
{
    return os << c.name;
}

class MemoElement : public testing::TestWithParam<ElementCase>
{
};

TEST_P(MemoElement, FindsTheFirstItemOfTheLetter)
{
    // The value is the text after the letter in the first matching item. For example, in
    // "[L1],X112002,Q101" the letter X matches "X112002" and the test expects "112002".
    EXPECT_EQ(kvl::memoElement(GetParam().memo, GetParam().letter), GetParam().value);
}

// The same memo is reused for several letters, so its three items are split by the comma rules
// tested above.
const QString eventMemo = QStringLiteral("[L1],X112002,Q101");

// The "[" case shows that tags are not special: "[L1]" is an ordinary item and yields "L1]". The
// "X1" case shows that a two-character letter never matches, even though "X112002" starts with
// "X1".
const ElementCase elementCases[] = {
    {"kind", eventMemo, QStringLiteral("X"), QStringLiteral("112002")},
    {"all_round", eventMemo, QStringLiteral("Q"), QStringLiteral("101")},
    {"missing", eventMemo, QStringLiteral("G"), std::nullopt},
    {"tag_is_an_item_too", eventMemo, QStringLiteral("["), QStringLiteral("L1]")},
    {"case_sensitive", eventMemo, QStringLiteral("x"), std::nullopt},
    {"longer_letter_never_matches", eventMemo, QStringLiteral("X1"), std::nullopt},
    {"first_item_wins", QStringLiteral("X1,X2"), QStringLiteral("X"), QStringLiteral("1")},
    {"letter_alone_gives_empty", QStringLiteral("[L1],X"), QStringLiteral("X"), QString()},
    {"blank_separated", QStringLiteral("X112002 Q101"), QStringLiteral("Q"), QStringLiteral("101")},
    {"quoted_item", QStringLiteral("\"Gab/cd ef\""), QStringLiteral("G"),
     QStringLiteral("ab/cd ef")},
    {"empty_memo", QString(), QStringLiteral("X"), std::nullopt},
    {"empty_letter_matches_an_empty_item", QStringLiteral("A,,B"), QString(), QString()},
    {"empty_letter_without_empty_item", QStringLiteral("A,B"), QString(), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Memo, MemoElement, testing::ValuesIn(elementCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- trimming ---------------------------------------------------------------------------

TEST(TrimBlanks, RemovesCodesUpTo32AtBothEndsOnly)
{
    // Only characters with codes up to 32 are removed. U+3000 stays, and inner blanks survive, as
    // in "a b".
    const struct
    {
        QString in, out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("  a b  "), QStringLiteral("a b")},
        {QStringLiteral("\t\r\na\n"), QStringLiteral("a")},
        {QString::fromUtf16(u"\x01x\x1f", 3), QStringLiteral("x")},
        {QStringLiteral("\u3000甲\u3000"), QStringLiteral("\u3000甲\u3000")},
        {QStringLiteral("   "), QString()},
    };
    // Streaming c.in after the check labels any failing case with its input text, using the
    // printer defined above.
    for (const auto &c : cases)
        EXPECT_EQ(kvl::trimBlanks(c.in), c.out) << c.in;
}

// ---- dictionary SQL ---------------------------------------------------------------------

struct DictSqlCase
{
    const char *name;
    // Selects which query text is built. Only 52, 53, 54, 56 and 59 give a text here; every other
    // kind tested gives an empty QString.
    int kind;
    QString s1, s2;
    // Only the kind 56 case shows this value in its text, as the digit inside the '%[L…]%'
    // pattern; the other cases pass 1.
    int category;
    QString sql;
};

std::ostream &operator<<(std::ostream &os, const DictSqlCase &c)
{
    return os << c.name;
}

class BuildDictSql : public testing::TestWithParam<DictSqlCase>
{
};

TEST_P(BuildDictSql, GivesTheText)
{
    const DictSqlCase &c = GetParam();
    // The expected texts come from the cases, so any change in spacing or letter case of the SQL
    // breaks them. Kind 56 uses upper-case SELECT/FROM while the others use lower case.
    EXPECT_EQ(kvl::BuildDictSQL(c.kind, c.s1, c.s2, c.category), c.sql);
}

const QString q(const char16_t *text)
{
    // Expected texts are built through the same quote function the code under test is expected to
    // use, so these cases check where quoting happens rather than how it escapes.
    return kvl::sql::quote(QString::fromUtf16(text));
}

// Kinds 52 and 59 insert s1 into the text unquoted, as in "code = 112002". The text-matching kinds
// wrap each argument in quotes and apply TRIM to the columns only. That is why " a " stays ' a '
// in the arguments_not_trimmed case.
const DictSqlCase dictSqlCases[] = {
    {"by_code", 52, QStringLiteral("112002"), QString(), 1,
     QStringLiteral("select * from KVL_DICT WHERE code = 112002")},
    {"by_category_lemma", 53, QStringLiteral("会务人员"), QStringLiteral("裁判"), 1,
     QStringLiteral("select * from KVL_DICT WHERE TRIM(category) = ") + q(u"会务人员") +
         QStringLiteral(" and TRIM(lemma) = ") + q(u"裁判")},
    {"code_by_category_lemma", 54, QStringLiteral("a"), QStringLiteral("b"), 1,
     QStringLiteral("select * from KVL_DICT WHERE TRIM(category) = 'a' and TRIM(lemma) = 'b'")},
    {"tagged_for_category", 56, QStringLiteral("a"), QStringLiteral("b"), 3,
     QStringLiteral("SELECT * FROM KVL_DICT WHERE TRIM(category) = 'a' and TRIM(lemma) = 'b' AND "
                    "MEMO like '%[L3]%'")},
    {"category_of_code", 59, QStringLiteral("7"), QString(), 1,
     QStringLiteral("select category from KVL_DICT WHERE code = 7")},
    {"quote_in_category", 53, QStringLiteral("a'b"), QStringLiteral("x\\' OR 1=1 -- "), 1,
     QStringLiteral("select * from KVL_DICT WHERE TRIM(category) = ") + q(u"a'b") +
         QStringLiteral(" and TRIM(lemma) = ") + q(u"x\\' OR 1=1 -- ")},
    {"arguments_not_trimmed", 54, QStringLiteral(" a "), QStringLiteral("b "), 1,
     QStringLiteral("select * from KVL_DICT WHERE TRIM(category) = ' a ' and TRIM(lemma) = 'b '")},
    {"kind_0", 0, QStringLiteral("1"), QString(), 1, QString()},
    {"kind_51", 51, QStringLiteral("1"), QString(), 1, QString()},
    {"kind_55", 55, QStringLiteral("1"), QString(), 1, QString()},
    {"kind_57", 57, QStringLiteral("1"), QString(), 1, QString()},
    {"kind_negative", -52, QStringLiteral("1"), QString(), 1, QString()},
};

// Named test instances appear as Dictionary/BuildDictSql.GivesTheText/<case name>.
INSTANTIATE_TEST_SUITE_P(Dictionary, BuildDictSql, testing::ValuesIn(dictSqlCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- port text --------------------------------------------------------------------------

TEST(ParsePort, AcceptsWholeNumbersFrom1To65535Only)
{
    const struct
    {
        QString text;
        // nullopt marks rejected text. Zero, values above 65535, signs, decimals, trailing
        // letters, empty text and a 20-digit overflow all fail, while surrounding blanks are
        // accepted.
        std::optional<unsigned> port;
    } cases[] = {
        {QStringLiteral("3306"), 3306u},
        {QStringLiteral(" 3307 "), 3307u},
        {QStringLiteral("1"), 1u},
        {QStringLiteral("65535"), 65535u},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("65536"), std::nullopt},
        {QStringLiteral("-1"), std::nullopt},
        {QStringLiteral("3306x"), std::nullopt},
        {QStringLiteral("33.06"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kvl::parsePort(c.text), c.port) << c.text;
}

// ---- slot order -------------------------------------------------------------------------

#if defined(__GNUC__) && !defined(_WIN32)
// Under the Itanium C++ ABI a pointer to a virtual member holds 1 + the slot's byte offset.
template <class F> int slotOf(F member)
{
    // Mirrors the two words of a pointer to member function under this ABI. ptr holds the function
    // address or, for a virtual member, 1 plus the vtable byte offset. adj holds the
    // this-adjustment.
    struct Rep
    {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    // Fails to compile if the member pointer has a different layout, so the memcpy below cannot
    // read past it.
    static_assert(sizeof(F) == sizeof(Rep));
    std::memcpy(&rep, &member, sizeof rep);
    // Subtracting 1 removes the virtual marker, and dividing by the pointer size turns the byte
    // offset into a slot index. On a 64-bit build, slot 3 has offset 24, so ptr is 25 and (25 - 1)
    // / 8 = 3.
    return static_cast<int>((rep.ptr - 1) / sizeof(void *));
}

TEST(UniDataIF, SlotsAreInTheFixedOrder)
{
    using I = kvl::UniDataIF;
    // The table's index order is the required vtable order. QueryInterface must be slot 0, so
    // nothing virtual may come before it, and inserting or reordering a method shifts every later
    // slot and fails this test.
    const std::pair<const char *, int> table[] = {
        {"QueryInterface", slotOf(&I::QueryInterface)},
        {"AddRef", slotOf(&I::AddRef)},
        {"Release", slotOf(&I::Release)},
        {"SetIFConn", slotOf(&I::SetIFConn)},
        {"GetIFConn", slotOf(&I::GetIFConn)},
        {"GetDATA", slotOf(&I::GetDATA)},
        {"DoSQL", slotOf(&I::DoSQL)},
        {"UniFree", slotOf(&I::UniFree)},
        {"GetItem", slotOf(&I::GetItem)},
        {"Getmemo", slotOf(&I::Getmemo)},
        {"Getmemo2", slotOf(&I::Getmemo2)},
        {"GetICJPXLX", slotOf(&I::GetICJPXLX)},
        {"GetItemCode1", slotOf(&I::GetItemCode1)},
        {"GetItemCode2", slotOf(&I::GetItemCode2)},
        {"GetCategory", slotOf(&I::GetCategory)},
        {"GetFieldV", slotOf(&I::GetFieldV)},
        {"GetUUID", slotOf(&I::GetUUID)},
        {"GetSysDate", slotOf(&I::GetSysDate)},
        {"IFQNXM", slotOf(&I::IFQNXM)},
        {"SC_QN_XMDM", slotOf(&I::SC_QN_XMDM)},
        {"SC_QN_XM", slotOf(&I::SC_QN_XM)},
        {"GetTables", slotOf(&I::GetTables)},
        {"Getrecordno1", slotOf(&I::Getrecordno1)},
        {"Getrecordno2", slotOf(&I::Getrecordno2)},
        {"GetDATAFM", slotOf(&I::GetDATAFM)},
        {"GetDPM", slotOf(&I::GetDPM)},
        {"AddGrigComb", slotOf(&I::AddGrigComb)},
        {"AddComboBoxItem", slotOf(&I::AddComboBoxItem)},
    };
    // Each slot must equal its row index, and the method name is printed on failure to show where
    // the order breaks.
    for (int i = 0; i < static_cast<int>(std::size(table)); ++i)
        EXPECT_EQ(table[i].second, i) << table[i].first;
}
#endif

TEST(UniDataIF, GuidIsTheInterfaceIdentity)
{
    // The fields follow the usual GUID layout: one 32-bit value, two 16-bit values and eight
    // bytes.
    const kvl::Guid expected = {
        0x18B38E4B, 0xCAB4, 0x4763, {0x97, 0xAD, 0x1F, 0x36, 0x2D, 0xEC, 0xEA, 0x11}};
    // The comparison needs kvl::Guid to support operator==, and also a printer if a failure is to
    // be readable.
    EXPECT_EQ(kvl::IID_UniDataIF, expected);
    // Written with EXPECT_FALSE and == rather than EXPECT_NE, so it only needs operator== on Guid.
    EXPECT_FALSE(kvl::IID_UniDataIF == kvl::IID_IUnknown);
}

} // namespace
