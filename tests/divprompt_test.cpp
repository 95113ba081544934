/*
 * Checks the exact output and exit status of the division program that prompts. The table rows
 * send their whole input at once, while the dialogue test reads each prompt before it answers.
 * Separate tests cover closed input and the raw bytes of the zero-divisor message.
 */
#include "console.h"
#include "division_cases.h"

#include <gtest/gtest.h>

namespace {

// The prompts run together because neither ends with a line break and piped input is not echoed.
const std::string kPrompts = "Sprawdzamy divtest \nPodaj pierwsza liczbePodaj druga liczbe";
// The only message that ends with a line break; 0xBF is z with a dot above
// in Windows-1250.
const std::string kZeroDivisor = "Nie mo\xBF" "na dzielic przez zero\n";

std::string text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Divisible: return "Liczba pierwsza dzieli sie przez druga";
    case Verdict::NotDivisible: return "Liczba pierwsza nie dzieli sie przez druga";
    case Verdict::ZeroDivisor: return kZeroDivisor;
    }
    return "";
}

class Divprompt : public testing::TestWithParam<DivisionCase> {};

TEST_P(Divprompt, Answers)
{
    Outcome r = run(PROGRAM, GetParam().input);
    EXPECT_EQ(r.output, kPrompts + text(GetParam().verdict));
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Division, Divprompt, testing::ValuesIn(kDivisionCases), CaseName());

TEST(DivpromptInput, ClosedStandardInputIsZeroDivisor)
{
    Outcome r = runWithClosedInput(PROGRAM);
    EXPECT_EQ(r.output, kPrompts + kZeroDivisor);
    EXPECT_EQ(r.status, 0);
}

TEST(DivpromptOutput, ZeroDivisorMessageHasOneWindows1250Byte)
{
    Outcome r = run(PROGRAM, "5 0");
    ASSERT_EQ(r.output.substr(0, kPrompts.size()), kPrompts);
    std::string message = r.output.substr(kPrompts.size());
    // 28 characters and the line break; the byte 0xBF follows "Nie mo", so its index is 6.
    ASSERT_EQ(message.size(), 29u);
    EXPECT_EQ(static_cast<unsigned char>(message[6]), 0xBFu);
    EXPECT_EQ(message.back(), '\n');
    for (size_t i = 0; i < message.size(); ++i) {
        if (i != 6) {
            EXPECT_LT(static_cast<unsigned char>(message[i]), 0x80u) << "byte " << i;
        }
    }
}

TEST(DivpromptDialogue, EachPromptIsVisibleBeforeItsAnswer)
{
    Dialogue d(PROGRAM);
    EXPECT_EQ(d.readFor("liczbe"), "Sprawdzamy divtest \nPodaj pierwsza liczbe");
    d.answer("10\n");
    // Each readFor returns only newly read text, so the first prompt does not appear again here.
    EXPECT_EQ(d.readFor("liczbe"), "Podaj druga liczbe");
    d.answer("5\n");
    Outcome r = d.finish();
    EXPECT_EQ(r.output, "Liczba pierwsza dzieli sie przez druga");
    EXPECT_EQ(r.status, 0);
}

} // namespace
