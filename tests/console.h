// Runs a built program the way a user meets it: bytes on standard input,
// standard output collected byte for byte, and the exit status.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

struct Outcome {
    std::string output; // on Windows, with each CR LF read back as LF
    int status; // exit code; on POSIX, 128 + signal number if a signal ended it
};

// One row of a program's case table.
struct Case {
    std::string name; // test name: letters, digits and underscores only
    std::string input;
    std::string expected; // the part of the output the row is about
};

std::ostream& operator<<(std::ostream& os, const Case& c);

// For INSTANTIATE_TEST_SUITE_P: names each test after its row.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const { return info.param.name; }
};

class Process; // the running program, as the platform sees it

// A running program. Output can be read while it still waits for input, so a
// test can check that a prompt is visible before the answer is typed.
class Dialogue {
public:
    enum class Input { Pipe, Closed };
    explicit Dialogue(const char* program, Input input = Input::Pipe);
    ~Dialogue();
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    // Reads until the output read so far ends with `expected`, the program
    // closes its output, or `timeout` passes; returns what was read.
    std::string readFor(std::string_view expected,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Types text on the program's standard input.
    void answer(std::string_view text);
    // Ends the input, collects the rest of the output and the exit status.
    Outcome finish();

private:
    std::unique_ptr<Process> process_;
};

// Runs the program with `input` on standard input, followed by end of input.
Outcome run(const char* program, std::string_view input);
// Runs the program with its standard input closed.
Outcome runWithClosedInput(const char* program);
