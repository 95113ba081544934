/*
 * Checks that the division program without prompts writes its verdict and nothing else. The rows
 * of the shared table go through run as complete inputs, and the exit status must be 0 even for a
 * zero divisor.
 */
#include "console.h"
#include "division_cases.h"

#include <gtest/gtest.h>

namespace {

// No heading, no prompts and no line break anywhere.
std::string text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Divisible: return "liczba a dzieli sie przez liczbe b";
    case Verdict::NotDivisible: return "liczba a nie dzieli sie przez liczbe b";
    case Verdict::ZeroDivisor: return "nie dzielimy przez zero";
    }
    return "";
}

class Divtest : public testing::TestWithParam<DivisionCase> {};

TEST_P(Divtest, Answers)
{
    Outcome r = run(PROGRAM, GetParam().input);
    EXPECT_EQ(r.output, text(GetParam().verdict));
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Division, Divtest, testing::ValuesIn(kDivisionCases), CaseName());

TEST(DivtestInput, ClosedStandardInputIsZeroDivisor)
{
    // Both reads fail, so the global b keeps its initial zero.
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, "nie dzielimy przez zero");
    EXPECT_EQ(r.status, 0);
}

} // namespace
