/*
 * Feeds the program one text per table row and compares its output and exit status with what the
 * row expects; a last test starts it with standard input closed.
 */
#include "console.h"

#include <gtest/gtest.h>

namespace {

// Compared with the entire output, so a prompt before the verdict or a newline after it fails the
// test.
const std::string kPositive = "liczba dodatnia";
const std::string kNegative = "liczba ujemna";
const std::string kZero = "jest to zero";

class Signcheck : public testing::TestWithParam<Case> {};

TEST_P(Signcheck, Answers)
{
    Outcome r = run(PROGRAM, GetParam().input);
    EXPECT_EQ(r.output, GetParam().expected);
    EXPECT_EQ(r.status, 0);
}

// The rows just past the range tell clamping from wrapping: 2147483648 wrapped to 32 bits would be
// -2147483648, and so negative.
INSTANTIATE_TEST_SUITE_P(Signs, Signcheck, testing::Values(
    Case{"Positive", "5\n", kPositive},
    Case{"Plus_sign", "+5\n", kPositive},
    Case{"Negative", "-5\n", kNegative},
    Case{"Zero", "0\n", kZero},
    Case{"Minus_zero", "-0\n", kZero},
    Case{"One", "1", kPositive},
    Case{"Minus_one", "-1", kNegative},
    Case{"Largest_int", "2147483647\n", kPositive},
    Case{"Smallest_int", "-2147483648\n", kNegative},
    // Beyond the int range: read as the int of that sign furthest from zero.
    Case{"Just_beyond_int", "2147483648\n", kPositive},
    Case{"Just_below_int", "-2147483649\n", kNegative},
    Case{"Far_below_int", "-99999999999999999999\n", kNegative}),
    CaseName());

// Reading stops at the first character that cannot continue an int, so -3.9 counts as -3; with no
// digits at all the answer is zero.
INSTANTIATE_TEST_SUITE_P(Input, Signcheck, testing::Values(
    Case{"Only_leading_number_read", "12abc\n", kPositive},
    Case{"Fraction_ignored", "-3.9\n", kNegative},
    Case{"Leading_white_space", " \t\r\n7", kPositive},
    Case{"Letters", "abc\n", kZero},
    Case{"Lone_minus", "-\n", kZero},
    Case{"Empty", "", kZero}),
    CaseName());

TEST(SigncheckInput, ClosedStandardInputIsZero)
{
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, kZero);
    EXPECT_EQ(r.status, 0);
}

} // namespace
