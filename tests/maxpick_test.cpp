#include "console.h"

#include <gtest/gtest.h>

namespace {

const std::string kPrompts = "Sprawdzamy ktora z liczb jest najwieksza\n"
                             "Podaj liczbe a "
                             "Podaj liczbe b "
                             "Podaj liczbe c ";
const std::string kA = "Najwieksza jest liczba a";
const std::string kB = "Najwieksza jest liczba b";
const std::string kC = "Najwieksza jest liczba c";

class Maxpick : public testing::TestWithParam<Case> {
protected:
    void expectAnswer()
    {
        Outcome r = run(PROGRAM, GetParam().input);
        EXPECT_EQ(r.output, kPrompts + GetParam().expected);
        EXPECT_EQ(r.status, 0);
    }
};

TEST_P(Maxpick, Answers)
{
    expectAnswer();
}

// Where libstdc++ and MinGW-w64 read a number one way and LLVM's libc++ (the
// library of macOS) another. These rows pin the first way and say why they
// are skipped under libc++.
class MaxpickReading : public Maxpick {};

TEST_P(MaxpickReading, Answers)
{
#ifdef PROGRAMS_USE_LIBCXX
    GTEST_SKIP() << "libc++ reads numbers otherwise: it takes the letters a-f, x and p into a "
                    "number and then fails the whole read, and it fails the read of a number "
                    "too small for a float instead of reading 0";
#endif
    expectAnswer();
}

// Where libc++ 14 (Debian 12's) also reads inf and nan as numbers; libc++ 21,
// the web page's, fails their read as libstdc++ does.
class MaxpickInfinity : public Maxpick {};

TEST_P(MaxpickInfinity, Answers)
{
#ifdef PROGRAMS_READ_INF
    GTEST_SKIP() << "this libc++ reads inf and nan as infinity and not-a-number";
#endif
    expectAnswer();
}

INSTANTIATE_TEST_SUITE_P(Largest, Maxpick, testing::Values(
    Case{"A", "3\n2\n1\n", kA},
    Case{"B", "1\n3\n2\n", kB},
    Case{"C", "1\n2\n3\n", kC},
    Case{"A_among_negatives", "-1\n-2\n-3\n", kA},
    Case{"C_among_negatives", "-3\n-2\n-1\n", kC},
    Case{"A_by_a_fraction", "2.5\n2.25\n2\n", kA},
    Case{"B_by_a_tiny_margin", "1e-30\n2e-30\n0\n", kB}),
    CaseName());

// A shared largest value is named by its later letter.
INSTANTIATE_TEST_SUITE_P(Ties, Maxpick, testing::Values(
    Case{"All_equal", "2\n2\n2\n", kC},
    Case{"A_equals_c", "5\n1\n5\n", kC},
    Case{"B_equals_c", "1\n5\n5\n", kC},
    Case{"A_equals_b_above_c", "5\n5\n1\n", kB},
    Case{"A_equals_b_below_c", "1\n1\n5\n", kC},
    Case{"Equal_as_floats", "1.00000001\n1\n0\n", kB},
    Case{"Zero_and_minus_zero", "0\n-0\n-1\n", kB}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(Input, Maxpick, testing::Values(
    Case{"One_line", "1 3 2", kB},
    Case{"Crlf_line_ends", "1\r\n3\r\n2\r\n", kB},
    // The comma ends the first number; b and c stay zero.
    Case{"Decimal_comma", "2,5\n1\n1\n", kA},
    Case{"Letters_first", "x\n1\n2\n", kC},
    Case{"Letters_third", "1\n2\nx\n", kB},
    // Beyond the float range: the largest float of that sign, then zeros,
    // whatever is typed after it.
    Case{"Beyond_float_range", "1e39\n5\n7\n", kA},
    Case{"Beyond_float_range_negative", "-1e39\n7\n5\n", kC},
    Case{"Empty", "", kC}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(Input, MaxpickReading, testing::Values(
    // a is 12; the read of b fails on the letters, so b and c are zero.
    Case{"Letters_right_after_a_number", "12abc 5 3", kA},
    // Only decimal numbers: a is 0 and the read of b fails on the x.
    Case{"Hexadecimal_float", "0x1p3 1 2", kC},
    // Too small for a float: read as 0, and the reads go on.
    Case{"Underflow_reads_as_zero", "1e-50 5 3", kB}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(Input, MaxpickInfinity, testing::Values(
    Case{"Inf_is_not_a_number", "inf 1 2", kC},
    Case{"Nan_is_not_a_number", "nan 1 2", kC},
    // Not the n of nan: a is 12, and the read of b fails on the n.
    Case{"Letter_n_after_a_number", "12n 5 3", kA}),
    CaseName());

TEST(MaxpickInput, ClosedStandardInputLeavesZeros)
{
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, kPrompts + kC);
    EXPECT_EQ(r.status, 0);
}

TEST(MaxpickDialogue, EachPromptIsVisibleBeforeItsAnswer)
{
    Dialogue d(PROGRAM);
    EXPECT_EQ(d.readFor("a "), "Sprawdzamy ktora z liczb jest najwieksza\nPodaj liczbe a ");
    d.answer("1\n");
    EXPECT_EQ(d.readFor("b "), "Podaj liczbe b ");
    d.answer("3\n");
    EXPECT_EQ(d.readFor("c "), "Podaj liczbe c ");
    d.answer("2\n");
    Outcome r = d.finish();
    EXPECT_EQ(r.output, kB);
    EXPECT_EQ(r.status, 0);
}

} // namespace
