#include "console.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace {

// Everything written before the verdict, whatever the answers.
const std::string kPrompts = "Podaj dlugosci bokow trojkata\n"
                             "Podaj dlugosc pierwszego boku "
                             "Podaj dlugosc drugiego boku "
                             "Podaj dlugosc trzeciego bouk ";
const std::string kNone = "nie mozna zbudowac trojkata";
const std::string kEquilateral = "Jest to trojkat rownoboczny\nPole wynosi ";
const std::string kIsosceles = "Jest to trojkat rownoramienny\nPole wynosi ";
const std::string kScalene = "Jest to trojkat roznoboczny\nPole wynosi ";

class Sidekind : public testing::TestWithParam<Case> {
protected:
    void expectAnswer()
    {
        Outcome r = run(PROGRAM, GetParam().input);
        EXPECT_EQ(r.output, kPrompts + GetParam().expected);
        EXPECT_EQ(r.status, 0);
    }
};

TEST_P(Sidekind, Answers)
{
    expectAnswer();
}

// Rows whose sums need a long double with a 64-bit significand. Where it has
// fewer bits (it is plain double with Visual C++, on Apple Silicon and on
// 32-bit ARM) the program answers otherwise, and these rows say so.
class SidekindWide : public Sidekind {};

// The programs' long double, where they are built otherwise than the tests.
#ifndef PROGRAMS_LDBL_MANT_DIG
#define PROGRAMS_LDBL_MANT_DIG LDBL_MANT_DIG
#endif

TEST_P(SidekindWide, Answers)
{
    if (PROGRAMS_LDBL_MANT_DIG < 64)
        GTEST_SKIP() << "needs a long double with a 64-bit significand; this platform's has "
                     << PROGRAMS_LDBL_MANT_DIG << " bits";
    expectAnswer();
}

INSTANTIATE_TEST_SUITE_P(Kinds, Sidekind, testing::Values(
    Case{"Scalene_3_4_5", "3\n4\n5\n", kScalene + "6"},
    // More than one read's worth of input before the numbers: blanks on
    // the line, and lines.
    Case{"Scalene_after_2000_blanks", std::string(2000, ' ') + "3 4 5\n", kScalene + "6"},
    Case{"Scalene_after_1500_empty_lines", std::string(1500, '\n') + "3\n4\n5\n", kScalene + "6"},
    Case{"Scalene_6_8_10", "6\n8\n10\n", kScalene + "24"},
    Case{"Scalene_2_3_4", "2\n3\n4\n", kScalene + "2.90474"},
    Case{"Scalene_decimals", "4.43\n5.41\n1.62\n", kScalene + "3.13"},
    Case{"Equilateral_1", "1\n1\n1\n", kEquilateral + "0.433013"},
    Case{"Equilateral_half", "0.5\n0.5\n0.5\n", kEquilateral + "0.108253"},
    Case{"Equilateral_10000", "10000\n10000\n10000\n", kEquilateral + "4.33013e+07"},
    Case{"Equilateral_2e9", "2e9\n2e9\n2e9\n", kEquilateral + "1.73205e+18"},
    // Equal once stored as floats, though typed differently.
    Case{"Equilateral_in_float", "1.00000001\n1\n1\n", kEquilateral + "0.433013"},
    Case{"Isosceles_2_2_3", "2\n2\n3\n", kIsosceles + "1.98431"},
    Case{"Isosceles_a_equals_b", "3\n3\n5\n", kIsosceles + "4.14578"},
    Case{"Isosceles_a_equals_c", "3\n5\n3\n", kIsosceles + "4.14578"},
    Case{"Isosceles_b_equals_c", "5\n3\n3\n", kIsosceles + "4.14578"}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(NoTriangle, Sidekind, testing::Values(
    Case{"a_plus_b_equals_c", "1\n2\n3\n", kNone},
    Case{"a_plus_c_equals_b", "1\n3\n2\n", kNone},
    Case{"b_plus_c_equals_a", "3\n1\n2\n", kNone},
    Case{"a_plus_b_short_of_c", "1\n2\n4\n", kNone},
    Case{"a_plus_c_short_of_b", "1\n4\n2\n", kNone},
    Case{"b_plus_c_short_of_a", "4\n1\n2\n", kNone},
    Case{"Tenths_sum_short_of_third", "0.1\n0.2\n0.3\n", kNone},
    Case{"All_zero", "0\n0\n0\n", kNone},
    Case{"Zero_side", "0\n4\n4\n", kNone},
    Case{"Negative_a", "-3\n4\n5\n", kNone},
    Case{"Negative_b", "3\n-4\n5\n", kNone},
    Case{"Negative_c", "3\n4\n-5\n", kNone},
    Case{"All_negative", "-1\n-1\n-1\n", kNone}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(Input, Sidekind, testing::Values(
    Case{"One_line", "3 4 5", kScalene + "6"},
    Case{"Tabs_and_blank_lines", "\t3\n\n 4\t5", kScalene + "6"},
    Case{"Crlf_line_ends", "3\r\n4\r\n5\r\n", kScalene + "6"},
    Case{"Plus_signs_and_exponents", "+3e0 0.4e1 50e-1", kScalene + "6"},
    Case{"Letters_first", "abc\n4\n5\n", kNone},
    Case{"Letters_last", "3\n4\nx\n", kNone},
    // A comma ends the number; the next read fails on it.
    Case{"Decimal_comma", "3,5\n4\n5\n", kNone},
    // Beyond the float range: the largest float, then zeros.
    Case{"Beyond_float_range", "1e39\n1\n1\n", kNone},
    Case{"Empty", "", kNone}),
    CaseName());

// The sums are compared unrounded. In float, 1 + 2^-30 is 1, so the first
// row would be no triangle. The differences p - a, p - b, p - c are extended
// too: taken in float, the second row's area is 3288.92.
INSTANTIATE_TEST_SUITE_P(ExtendedPrecision, Sidekind, testing::Values(
    Case{"Small_c", "1\n1\n9.3132257e-10\n", kIsosceles + "0"},
    Case{"Differences", "8.29\n794.65\n794.24\n", kScalene + "3288.91"}),
    CaseName());

// In double as well, 1 + 2^-60 is 1 and each row would be no triangle.
INSTANTIATE_TEST_SUITE_P(ExtendedPrecision, SidekindWide, testing::Values(
    Case{"Tiny_c", "1\n1\n8.6736174e-19\n", kIsosceles + "0"},
    Case{"Tiny_b", "1\n8.6736174e-19\n1\n", kIsosceles + "0"},
    Case{"Tiny_a", "8.6736174e-19\n1\n1\n", kIsosceles + "0"}),
    CaseName());

// The area stays right where Heron's product leaves the float range.
INSTANTIATE_TEST_SUITE_P(AreaRange, Sidekind, testing::Values(
    Case{"Product_beyond_float", "1e10\n1e10\n1e10\n", kEquilateral + "4.33013e+19"},
    Case{"Area_near_float_max", "2e19\n2e19\n2e19\n", kEquilateral + "1.73205e+38"},
    Case{"Area_beyond_float", "3e19\n3e19\n3e19\n", kEquilateral + "inf"},
    Case{"Half_perimeter_beyond_float", "3e38\n3e38\n3e38\n", kEquilateral + "inf"},
    Case{"Product_below_normal_floats", "1e-10\n1e-10\n1e-10\n", kEquilateral + "4.33013e-21"}),
    CaseName());

TEST(SidekindInput, ClosedStandardInputIsNoTriangle)
{
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, kPrompts + kNone);
    EXPECT_EQ(r.status, 0);
}

TEST(SidekindDialogue, EachPromptIsVisibleBeforeItsAnswer)
{
    Dialogue d(PROGRAM);
    EXPECT_EQ(d.readFor("boku "), "Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku ");
    d.answer("3\n");
    EXPECT_EQ(d.readFor("boku "), "Podaj dlugosc drugiego boku ");
    d.answer("4\n");
    EXPECT_EQ(d.readFor("bouk "), "Podaj dlugosc trzeciego bouk ");
    d.answer("5\n");
    Outcome r = d.finish();
    EXPECT_EQ(r.output, kScalene + "6");
    EXPECT_EQ(r.status, 0);
}

} // namespace
