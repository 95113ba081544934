/*
 * Checks the program that compares two gifts worked out from an age. Rows pass through run and are
 * compared with the prompt plus a text that gifts assembles from literal figures. The suites cover
 * ages around the turning point of 20, ages whose gifts leave the int range, and unusual input. A
 * dialogue test checks that the prompt arrives before the age is sent.
 */
#include "console.h"

#include <gtest/gtest.h>

namespace {

const std::string kPrompt = "Podaj prosze ile masz lat ";
const std::string kGrandmother = "od babci dostal ";
const std::string kGrandfather = "od dziadka dostal ";
// The two verdicts differ only in the order of the givers, and both end with the space before the
// difference.
const std::string kMoreFromGrandmother = "fidek dostal wiecej od babci niz od dziadka o ";
const std::string kMoreFromGrandfather = "fidek dostal wiecej od dziadka niz od babci o ";

// The output after the prompt, from the two gifts and the verdict.
std::string gifts(const std::string& grandmother, const std::string& grandfather,
                  const std::string& verdict, const std::string& difference)
{
    // The figures come in as text and are not computed here, so an arithmetic slip in the program
    // cannot be repeated in the expected value. The last line has no line break.
    return kGrandmother + grandmother + "\n" + kGrandfather + grandfather + "\n" + verdict + difference;
}

class Giftgap : public testing::TestWithParam<Case> {};

TEST_P(Giftgap, Answers)
{
    Outcome r = run(PROGRAM, GetParam().input);
    EXPECT_EQ(r.output, kPrompt + GetParam().expected);
    EXPECT_EQ(r.status, 0);
}

// The verdict changes between 20 and 21: at 21 the gifts are 42 and 41, a gap of 1 for the
// grandmother; at 19 they are 38 and 39, a gap of 1 for the grandfather.
INSTANTIATE_TEST_SUITE_P(Ages, Giftgap, testing::Values(
    Case{"Age_25", "25\n", gifts("50", "45", kMoreFromGrandmother, "5")},
    Case{"Age_21", "21\n", gifts("42", "41", kMoreFromGrandmother, "1")},
    // Equal gifts take the grandfather's message with 0.
    Case{"Age_20", "20\n", gifts("40", "40", kMoreFromGrandfather, "0")},
    Case{"Age_19", "19\n", gifts("38", "39", kMoreFromGrandfather, "1")},
    Case{"Age_10", "10\n", gifts("20", "30", kMoreFromGrandfather, "10")},
    Case{"Age_0", "0\n", gifts("0", "20", kMoreFromGrandfather, "20")},
    Case{"Age_minus_5", "-5\n", gifts("-10", "15", kMoreFromGrandfather, "25")}),
    CaseName());

// Twice the age, or the age plus 20, beyond the int range: the true figures.
INSTANTIATE_TEST_SUITE_P(LargeAges, Giftgap, testing::Values(
    Case{"Largest_doubling_in_int", "1073741823\n",
         gifts("2147483646", "1073741843", kMoreFromGrandmother, "1073741803")},
    Case{"Doubling_beyond_int", "1073741824\n",
         gifts("2147483648", "1073741844", kMoreFromGrandmother, "1073741804")},
    Case{"Largest_int", "2147483647\n",
         gifts("4294967294", "2147483667", kMoreFromGrandmother, "2147483627")},
    Case{"Smallest_doubling_in_int", "-1073741824\n",
         gifts("-2147483648", "-1073741804", kMoreFromGrandfather, "1073741844")},
    Case{"Doubling_below_int", "-1073741825\n",
         gifts("-2147483650", "-1073741805", kMoreFromGrandfather, "1073741845")},
    Case{"Smallest_int", "-2147483648\n",
         gifts("-4294967296", "-2147483628", kMoreFromGrandfather, "2147483668")},
    // An age beyond the int range is read as the int of its sign furthest from zero.
    Case{"Beyond_int", "99999999999\n",
         gifts("4294967294", "2147483667", kMoreFromGrandmother, "2147483627")},
    Case{"Below_int", "-99999999999\n",
         gifts("-4294967296", "-2147483628", kMoreFromGrandfather, "2147483668")}),
    CaseName());

// Letters and empty input both leave the age at 0, which gives 0 and 20. Blanks before the number
// are skipped, a plus sign is accepted, and reading stops at the carriage return or at the first
// letter after 25.
INSTANTIATE_TEST_SUITE_P(Input, Giftgap, testing::Values(
    Case{"Letters", "abc\n", gifts("0", "20", kMoreFromGrandfather, "20")},
    Case{"Empty", "", gifts("0", "20", kMoreFromGrandfather, "20")},
    Case{"Leading_blanks_and_plus", "  \t+25\r\n", gifts("50", "45", kMoreFromGrandmother, "5")},
    Case{"Trailing_text_ignored", "25lat", gifts("50", "45", kMoreFromGrandmother, "5")}),
    CaseName());

TEST(GiftgapInput, ClosedStandardInputIsAgeZero)
{
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, kPrompt + gifts("0", "20", kMoreFromGrandfather, "20"));
    EXPECT_EQ(r.status, 0);
}

TEST(GiftgapDialogue, PromptIsVisibleBeforeTheAnswer)
{
    Dialogue d(PROGRAM);
    // The prompt has no line break, so it shows in time only because std::cin is tied to std::cout
    // and flushes it before reading.
    EXPECT_EQ(d.readFor(kPrompt), kPrompt);
    d.answer("25\n");
    Outcome r = d.finish();
    // readFor has already taken the prompt, so only the text after it is left.
    EXPECT_EQ(r.output, gifts("50", "45", kMoreFromGrandmother, "5"));
    EXPECT_EQ(r.status, 0);
}

} // namespace
