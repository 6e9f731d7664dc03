/*
 * Checks how an edit mask written in the forms' own notation accepts whole texts, accepts
 * unfinished prefixes, and drives a QValidator. Each MaskCase names a mask, a text and the two
 * expected answers; one parameterised test turns them into the validator state an editor would
 * get, and each INSTANTIATE block supplies the cases for one kind of field. A few plain tests
 * cover the empty editor, the empty mask and the translation rules behind the notation.
 */
#include "editmask.h"

#include <gtest/gtest.h>

namespace {

// The masks are kept in the forms' notation: per the translate cases at the end, blanks outside
// brackets are dropped, an unescaped dot is a literal dot and +? becomes zero or more.
const char *const kNumber = R"(\d+)";
const char *const kWeight = R"(\d\d | \d\d\d | \d\d.\d | \d\d.\d\d | \d\d\d.\d  | \d\d\d.\d\d)";
const char *const kHeight = R"([0-2] | [0-2] .\d | [0-2] .\d\d)";
const char *const kBoneAge = R"(\d\d\d|\d\d|\d)";
// After translation each \d+? is \d*, so everything after the first run of digits is optional: "7"
// matches, while ".5" fails for lack of a leading digit.
const char *const kResult = R"(\d+[.]?[:]?\d+?[.]?[:]?\d+?)";

// One parameter row: accepted means the whole text matches, prefix means more typing could still
// reach a match; every accepted text is listed as a prefix too.
struct MaskCase
{
    const char *mask;
    const char *text;
    bool accepted;
    bool prefix; // may still become a match while typing
};

// gtest finds this overload by argument lookup and uses it to name a failing case by mask and text
// instead of printing raw struct bytes.
void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.mask << " / \"" << c.text << '"';
}

class MaskTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskTest, AcceptsWholeTextsAndPrefixes)
{
    const MaskCase &c = GetParam();
    const kvl::EditMask mask(QString::fromUtf8(c.mask));
    // A mask that does not translate into a valid pattern would make the expectations below
    // meaningless, so the case stops and prints the translated pattern.
    ASSERT_TRUE(mask.isValid()) << mask.pattern().toStdString();
    EXPECT_EQ(mask.accepts(QString::fromUtf8(c.text)), c.accepted);
    EXPECT_EQ(mask.acceptsPrefix(QString::fromUtf8(c.text)), c.prefix);
    // What an editor under the mask lets the user type.
    kvl::EditMaskValidator validator(mask, nullptr);
    QString typed = QString::fromUtf8(c.text);
    int pos = 0;
    // The two flags decide the state: a whole match is Acceptable, a reachable prefix
    // Intermediate, anything else Invalid; weight "6" therefore gives Intermediate and "1200"
    // Invalid.
    const QValidator::State expected = c.accepted ? QValidator::Acceptable
                                       : c.prefix ? QValidator::Intermediate
                                                  : QValidator::Invalid;
    EXPECT_EQ(validator.validate(typed, pos), expected);
}

// Digits only: leading zeros pass, while a sign, a letter or a leading blank can never become a
// match.
INSTANTIATE_TEST_SUITE_P(AthleteNumber, MaskTest,
                         ::testing::Values(MaskCase{kNumber, "12", true, true},
                                           MaskCase{kNumber, "0012", true, true},
                                           MaskCase{kNumber, "1a", false, false},
                                           MaskCase{kNumber, "-1", false, false},
                                           MaskCase{kNumber, " 1", false, false}));

// Two or three digits with up to two decimals; "6" and "65." can still grow into a match, "1200"
// and "65.555" never can, and "65 " fails because the blanks in the mask are not kept.
INSTANTIATE_TEST_SUITE_P(
    Weight, MaskTest,
    ::testing::Values(
        MaskCase{kWeight, "65", true, true}, MaskCase{kWeight, "120", true, true},
        MaskCase{kWeight, "65.5", true, true}, MaskCase{kWeight, "65.55", true, true},
        MaskCase{kWeight, "120.5", true, true}, MaskCase{kWeight, "120.55", true, true},
        MaskCase{kWeight, "6", false, true}, MaskCase{kWeight, "65.", false, true},
        MaskCase{kWeight, "1200", false, false}, MaskCase{kWeight, "65.555", false, false},
        MaskCase{kWeight, "65a5", false, false}, MaskCase{kWeight, "65 ", false, false}));

// A single digit 0 to 2 with up to two decimals: "12" fails since only one digit may stand before
// the dot, "3" is out of range, and a comma is not taken for the dot.
INSTANTIATE_TEST_SUITE_P(
    Height, MaskTest,
    ::testing::Values(MaskCase{kHeight, "1", true, true}, MaskCase{kHeight, "1.7", true, true},
                      MaskCase{kHeight, "1.75", true, true}, MaskCase{kHeight, "0.9", true, true},
                      MaskCase{kHeight, "1.", false, true}, MaskCase{kHeight, "3", false, false},
                      MaskCase{kHeight, "12", false, false},
                      MaskCase{kHeight, "1.755", false, false},
                      MaskCase{kHeight, "1,75", false, false}));

// One to three digits with nothing else, so a fourth digit or a dot is never reachable.
INSTANTIATE_TEST_SUITE_P(BoneAge, MaskTest,
                         ::testing::Values(MaskCase{kBoneAge, "1", true, true},
                                           MaskCase{kBoneAge, "12", true, true},
                                           MaskCase{kBoneAge, "123", true, true},
                                           MaskCase{kBoneAge, "1234", false, false},
                                           MaskCase{kBoneAge, "1.5", false, false}));

INSTANTIATE_TEST_SUITE_P(Result, MaskTest,
                         ::testing::Values(MaskCase{kResult, "10", true, true},
                                           MaskCase{kResult, "9.8", true, true},
                                           MaskCase{kResult, "1:30", true, true},
                                           MaskCase{kResult, "1:30.25", true, true},
                                           MaskCase{kResult, "12.5", true, true},
                                           MaskCase{kResult, "7", true, true},
                                           MaskCase{kResult, ".5", false, false},
                                           MaskCase{kResult, "abc", false, false}));

// An empty editor is Acceptable even though no alternative of the weight mask matches empty text,
// so a masked field can be cleared.
TEST(EditMask, ValidatorLetsAnEditorBeEmptied)
{
    kvl::EditMaskValidator validator(kvl::EditMask(QString::fromUtf8(kWeight)), nullptr);
    QString empty;
    int pos = 0;
    EXPECT_EQ(validator.validate(empty, pos), QValidator::Acceptable);
}

// A default-constructed mask is empty and accepts any text, non-ASCII included.
TEST(EditMask, EmptyMaskAcceptsAnything)
{
    const kvl::EditMask mask;
    EXPECT_TRUE(mask.isEmpty());
    EXPECT_TRUE(mask.accepts(QStringLiteral("任何文字")));
}

// Translation keeps blanks inside brackets and escaped blanks, turns \d+? into \d* and escapes a
// bare dot, e.g. \d.\d becomes \d\.\d.
TEST(EditMask, BlanksInsideBracketsAndEscapesStay)
{
    EXPECT_EQ(kvl::EditMask::translate(QStringLiteral("[ a]\\ b")), QStringLiteral("[ a]\\ b"));
    EXPECT_EQ(kvl::EditMask::translate(QStringLiteral("\\d+?")), QStringLiteral("\\d*"));
    EXPECT_EQ(kvl::EditMask::translate(QStringLiteral("\\d.\\d")), QStringLiteral("\\d\\.\\d"));
}

} // namespace
