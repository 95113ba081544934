/*
 * Drives a program under test through a Process, which startProcess creates and each Dialogue
 * owns. Text goes in through answer and comes back through readFor; finish closes the input,
 * drains the output and only then asks for the exit status. The two run functions wrap that
 * sequence for tests that need no turn-taking.
 */
#include "console.h"

#include "process.h"

#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFinishTimeout = std::chrono::seconds(20);

std::chrono::milliseconds timeLeft(Clock::time_point deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

} // namespace

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

Dialogue::Dialogue(const char* program, Input input)
    : process_(startProcess(program, input == Input::Closed))
{
}

Dialogue::~Dialogue() = default;

std::string Dialogue::readFor(std::string_view expected, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::string got;
    // Only the tail of the text is compared, so if more output arrives in the same read, the loop
    // goes on waiting.
    while (got.size() < expected.size() || got.compare(got.size() - expected.size(), expected.size(), expected) != 0) {
        auto left = timeLeft(deadline);
        if (left.count() <= 0 || !process_->read(got, left))
            break;
    }
    return got;
}

void Dialogue::answer(std::string_view text)
{
    process_->write(text);
}

Outcome Dialogue::finish()
{
    process_->closeInput();
    Outcome outcome{"", -1};
    // One deadline covers the whole drain, so steady output cannot extend it.
    const auto deadline = Clock::now() + kFinishTimeout;
    for (;;) {
        auto left = timeLeft(deadline);
        if (left.count() <= 0)
            throw std::runtime_error("the program did not end");
        if (!process_->read(outcome.output, left))
            break;
    }
    outcome.status = process_->wait();
    return outcome;
}

Outcome run(const char* program, std::string_view input)
{
    Dialogue dialogue(program);
    dialogue.answer(input);
    return dialogue.finish();
}

Outcome runWithClosedInput(const char* program)
{
    return Dialogue(program, Dialogue::Input::Closed).finish();
}
