/*
 * Checks two text helpers with parameterized GoogleTest suites. Each case struct holds an input
 * and its expected output, and GetParam hands one case to the test body. The cases themselves are
 * listed in INSTANTIATE_TEST_SUITE_P. Inputs and expectations are stored as UTF-16 literals and
 * turned into QString only when they are compared.
 */
#include "TextHelpers.h"

#include <gtest/gtest.h>

using kvl::plugin::PadZeros;
using kvl::plugin::ZeroIfBlank;

namespace {

struct ZeroCase
{
    const char16_t *text;
    const char16_t *expected;
};

class ZeroIfBlankTest : public ::testing::TestWithParam<ZeroCase>
{
};

TEST_P(ZeroIfBlankTest, BlankBecomesZero)
{
    const ZeroCase c = GetParam();
    EXPECT_EQ(ZeroIfBlank(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected));
}

// Only empty or all-whitespace text becomes "0". Text holding anything else comes back unchanged,
// including its spaces (" 5 " stays " 5 ") and a non-ASCII character.
INSTANTIATE_TEST_SUITE_P(Texts, ZeroIfBlankTest,
                         ::testing::Values(ZeroCase{u"", u"0"}, ZeroCase{u"   ", u"0"},
                                           ZeroCase{u"\t", u"0"}, ZeroCase{u" 5 ", u" 5 "},
                                           ZeroCase{u"0", u"0"}, ZeroCase{u"12", u"12"},
                                           ZeroCase{u"-3", u"-3"}, ZeroCase{u"男", u"男"}));

struct PadCase
{
    const char16_t *text;
    int length;
    const char16_t *expected;
};

class PadZerosTest : public ::testing::TestWithParam<PadCase>
{
};

TEST_P(PadZerosTest, PadsToLength)
{
    const PadCase c = GetParam();
    EXPECT_EQ(PadZeros(QString::fromUtf16(c.text), c.length), QString::fromUtf16(c.expected));
}

// Zeros are added in front until the length is reached, and spaces count toward it: " 7" at length
// 4 gains two zeros and gives "00 7". Blank text gives "0", not "0000". Text at or over the length
// stays as it is, and so does any text for a length of 0 or -1.
INSTANTIATE_TEST_SUITE_P(Texts, PadZerosTest,
                         ::testing::Values(PadCase{u"7", 4, u"0007"},
                                           PadCase{u"12345", 4, u"12345"},
                                           PadCase{u"1234", 4, u"1234"}, PadCase{u"", 4, u"0"},
                                           PadCase{u"  ", 4, u"0"}, PadCase{u" 7", 4, u"00 7"},
                                           PadCase{u"7 ", 4, u"007 "}, PadCase{u"12", 0, u"12"},
                                           PadCase{u"12", -1, u"12"}, PadCase{u"3", 1, u"3"},
                                           PadCase{u"01", 3, u"001"}));

} // namespace
