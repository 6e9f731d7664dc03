/*
 * Tests TextColumn on its own, with nulls, empty texts, shared copies of equal texts and
 * compaction. A random run of appends, inserts, edits and erases over three kinds of text is
 * compared with a vector of optional strings. The fixed cases check that equal texts share one
 * copy whatever encoding they arrive in, and that distinct texts cost only offsets and the texts
 * themselves. They also check that replaced texts are reclaimed and that texts longer than 0x8000
 * units round-trip.
 */
#include "textcolumn.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

using kvl::detail::TextColumn;

namespace {

using Model = std::vector<std::optional<QString>>;

// Checks the size, then null-ness row by row, and compares text only for rows the model holds as
// non-null.
void expectSame(const TextColumn &column, const Model &model, int step)
{
    ASSERT_EQ(column.size(), qsizetype(model.size())) << "step " << step;
    for (size_t row = 0; row < model.size(); ++row) {
        ASSERT_EQ(column.isNull(qsizetype(row)), !model[row].has_value())
            << "row " << row << " step " << step;
        if (model[row]) {
            ASSERT_EQ(column.at(qsizetype(row)), *model[row]) << "row " << row << " step " << step;
        }
    }
}

// Texts of one kind a column may hold; nullopt stands for null.
struct TextKind
{
    const char *name;
    // `steps` is the number of random operations after the 300 starting rows.
    int steps;
    std::function<std::optional<QString>(std::mt19937 &)> next;
};

// Lengths run from 0 to 39; a draw of 39 gives null and a draw of 0 gives an empty text.
std::optional<QString> uniqueLetters(std::mt19937 &rng)
{
    const int len = int(rng() % 40);
    if (len == 39)
        return std::nullopt;
    QString t;
    for (int i = 0; i < len; ++i)
        t += QChar(u'a' + int(rng() % 26));
    return t;
}

std::optional<QString> fewNames(std::mt19937 &rng)
{
    // The fourth name is a default QString rather than nullopt, so it is stored as text, not as
    // null.
    static const QString names[] = {QStringLiteral("第一代表队"), QStringLiteral("男"),
                                    QStringLiteral("女"), QString(), QStringLiteral("破纪录")};
    // Picks 0 to 4 return a name; pick 5 returns null, one draw in six.
    const unsigned pick = rng() % 6;
    if (pick == 5)
        return std::nullopt;
    return names[pick];
}

// Around the length where the stored length takes a second unit.
std::optional<QString> longTexts(std::mt19937 &rng)
{
    // Lengths run from 32766 to 32769, on both sides of 0x8000. Only three letters are used, so
    // equal texts recur and can share.
    const int len = 0x8000 - 2 + int(rng() % 4);
    return QString(len, QChar(u'a' + int(rng() % 3)));
}

class TextColumnEdits : public ::testing::TestWithParam<TextKind>
{
};

// Appends, inserts, edits and deletes read back what a plain model of the same operations
// holds, through sharing, giving up sharing and compaction.
TEST_P(TextColumnEdits, MatchAPlainModel)
{
    const TextKind &kind = GetParam();
    std::mt19937 rng(11);
    TextColumn column;
    Model model;
    // Holds the column and the model in step: `replace` overwrites `row`, otherwise the value is
    // inserted before it; nullopt maps to the null calls.
    auto store = [&](const std::optional<QString> &v, qsizetype row, bool replace) {
        if (replace) {
            v ? column.set(row, *v) : column.setNull(row);
            model[size_t(row)] = v;
        } else {
            v ? column.insert(row, *v) : column.insertNull(row);
            model.insert(model.begin() + row, v);
        }
    };
    for (int i = 0; i < 300; ++i) {
        const auto v = kind.next(rng);
        v ? column.append(*v) : column.appendNull();
        model.push_back(v);
    }
    for (int step = 0; step < kind.steps; ++step) {
        const qsizetype row = qsizetype(rng() % model.size());
        // 0 erases, 1 inserts, 2 appends through UTF-8, and the other five of eight values replace
        // a row.
        switch (rng() % 8) {
        case 0:
            column.erase(row);
            model.erase(model.begin() + row);
            break;
        case 1:
            store(kind.next(rng), row, false);
            break;
        case 2: {
            const auto v = kind.next(rng);
            // The UTF-8 path has no null, so a null draw is appended as an empty text, and the
            // model records it as empty, not null.
            const QByteArray utf8 = v.value_or(QString()).toUtf8();
            column.appendUtf8(utf8.constData(), utf8.size());
            model.push_back(v.value_or(QString()));
            break;
        }
        default:
            store(kind.next(rng), row, true);
        }
        // Keeps at least one row, so `rng() % model.size()` never divides by zero.
        if (model.empty()) {
            column.append(u"seed");
            model.push_back(QStringLiteral("seed"));
        }
        // Full checks every 997 steps, starting at step 0, catch a divergence near where it
        // happens without a full scan on every step.
        if (step % 997 == 0)
            expectSame(column, model, step);
    }
    expectSame(column, model, kind.steps);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextColumnEdits,
                         ::testing::Values(TextKind{"UniqueLetters", 30000, uniqueLetters},
                                           TextKind{"FewNames", 30000, fewNames},
                                           TextKind{"LongTexts", 600, longTexts}),
                         [](const auto &info) { return std::string(info.param.name); });

// 10,000 UTF-8 appends, a UTF-16 append of the same text, and "abc" given as Latin-1 and as UTF-16
// all share within their group. After squeeze() the column costs under 4 bytes per row plus 1 KiB.
// Setting row 5 or nulling row 6 changes only that row.
TEST(TextColumnSharing, RowsWithEqualTextsShareOneCopyAndEditApart)
{
    TextColumn column;
    const QByteArray unit = QStringLiteral("江城市第一中学").toUtf8();
    for (int i = 0; i < 10000; ++i)
        column.appendUtf8(unit.constData(), unit.size());
    column.append(u"江城市第一中学");
    column.appendLatin1("abc", 3);
    column.append(u"abc");
    EXPECT_TRUE(column.sharesText(0, 9999));
    EXPECT_TRUE(column.sharesText(0, 10000));
    EXPECT_TRUE(column.sharesText(10001, 10002));
    // One copy of the text and one offset per row.
    column.squeeze();
    EXPECT_LT(column.memoryBytes(), size_t(column.size()) * 4 + 1024);

    column.set(5, u"江城市第二中学");
    EXPECT_EQ(column.at(5), u"江城市第二中学");
    EXPECT_EQ(column.at(4), u"江城市第一中学");
    EXPECT_EQ(column.at(6), u"江城市第一中学");
    EXPECT_FALSE(column.sharesText(4, 5));
    column.setNull(6);
    EXPECT_TRUE(column.isNull(6));
    EXPECT_EQ(column.at(7), u"江城市第一中学");
}

// Each row costs a 4-byte offset plus 2 bytes per unit of its text and one unit for its length.
// `units` counts that 1 + size per row, and an exact match leaves no room for a lookup index.
TEST(TextColumnSharing, MostlyDistinctTextsCostNoIndex)
{
    TextColumn column;
    size_t units = 0;
    const int rows = 50000;
    for (int i = 0; i < rows; ++i) {
        const QByteArray name = QStringLiteral("张伟%1").arg(i).toUtf8();
        column.appendUtf8(name.constData(), name.size());
        units += 1 + size_t(QString::fromUtf8(name).size());
    }
    column.squeeze();
    // Exactly the offsets and the texts with their lengths: no index kept beside them.
    EXPECT_EQ(column.memoryBytes(), size_t(rows) * 4 + units * 2);
    EXPECT_EQ(column.at(rows - 1), QStringLiteral("张伟%1").arg(rows - 1));
}

// 200,000 replacements spread over ten rows stay under 64 KiB, so replaced texts are reclaimed.
// The rows end with values 199990 to 199999.
TEST(TextColumnSharing, ReplacedTextsAreReclaimed)
{
    TextColumn column;
    for (int i = 0; i < 10; ++i)
        column.append(u"start");
    for (int i = 0; i < 200000; ++i)
        column.set(i % 10, QStringLiteral("value-%1").arg(i));
    EXPECT_LT(column.memoryBytes(), size_t(64 * 1024));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(column.at(row), QStringLiteral("value-%1").arg(199990 + row));
}

// Long texts take a two-unit length, however they arrive; equal ones still share.
TEST(TextColumnSharing, LongTextsRoundTripAndShare)
{
    const QString chinese(11000, QChar(u'米')); // 33,000 UTF-8 bytes, 11,000 units
    const QString ascii(70000, QChar(u'x'));
    const QByteArray chineseUtf8 = chinese.toUtf8();
    const QByteArray asciiLatin1 = ascii.toLatin1();
    TextColumn column;
    column.appendUtf8(chineseUtf8.constData(), chineseUtf8.size());
    column.append(chinese);
    column.appendLatin1(asciiLatin1.constData(), asciiLatin1.size());
    column.append(ascii);
    column.append(u"");
    column.appendUtf8("", 0);
    EXPECT_EQ(column.at(0), chinese);
    EXPECT_EQ(column.at(2), ascii);
    EXPECT_TRUE(column.sharesText(0, 1));
    EXPECT_TRUE(column.sharesText(2, 3));
    EXPECT_FALSE(column.isNull(4));
    EXPECT_TRUE(column.at(5).isEmpty());
    EXPECT_TRUE(column.sharesText(4, 5));
}

} // namespace
