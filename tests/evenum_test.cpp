/*
 * Checks the heading, answer and exit status of the parity program, comparing the whole output so
 * that extra text fails too. Both suites use one fixture: the first varies the value, the second
 * the form of the input.
 */
#include "console.h"

#include <gtest/gtest.h>

namespace {

const std::string kHeading = "Sprawdzamy czy liczba jest parzysta\n";
const std::string kEven = "evenum";
const std::string kOdd = "liczba nieparzysta";

class Evenum : public testing::TestWithParam<Case> {};

TEST_P(Evenum, Answers)
{
    Outcome r = run(PROGRAM, GetParam().input);
    EXPECT_EQ(r.output, kHeading + GetParam().expected);
    EXPECT_EQ(r.status, 0);
}

// In C++ -3 % 2 is -1, so the negative odd row fails if oddness is tested as a remainder of 1.
INSTANTIATE_TEST_SUITE_P(Parity, Evenum, testing::Values(
    Case{"Even", "4\n", kEven},
    Case{"Zero", "0\n", kEven},
    Case{"Minus_zero", "-0\n", kEven},
    Case{"Negative_even", "-4\n", kEven},
    Case{"Odd", "7\n", kOdd},
    Case{"Plus_sign_odd", "+7\n", kOdd},
    Case{"Negative_odd", "-3\n", kOdd},
    Case{"Largest_int", "2147483647\n", kOdd},
    Case{"Smallest_int", "-2147483648\n", kEven},
    // Beyond the int range: read as 2147483647 or -2147483648.
    Case{"Beyond_int", "2147483648\n", kOdd},
    Case{"Below_int", "-2147483650\n", kEven}),
    CaseName());

// Reading stops where the integer ends: 3.9 gives 3, 12abc gives 12. Without a number the value is
// 0, hence even.
INSTANTIATE_TEST_SUITE_P(Input, Evenum, testing::Values(
    Case{"Fraction_ignored", "3.9\n", kOdd},
    Case{"Only_leading_number_read", "12abc\n", kEven},
    Case{"Letters", "abc\n", kEven},
    Case{"Empty", "", kEven}),
    CaseName());

TEST(EvenumInput, ClosedStandardInputIsZero)
{
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, kHeading + kEven);
    EXPECT_EQ(r.status, 0);
}

} // namespace
