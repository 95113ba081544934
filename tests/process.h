// The platform's part of the test helper: start a program with pipes on its
// standard input and output. One implementation per platform.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

class Process {
public:
    virtual ~Process() = default; // ends the program if it still runs

    // Appends what the program writes within `timeout` (on Windows with each
    // CR LF turned back into LF); false once the program's output is closed.
    virtual bool read(std::string& into, std::chrono::milliseconds timeout) = 0;
    // Writes text on the program's standard input; text the program no
    // longer reads is dropped.
    virtual void write(std::string_view text) = 0;
    virtual void closeInput() = 0;
    // Waits for the program to end and returns its exit status.
    virtual int wait() = 0;
};

// Starts `program` with its standard input a pipe, or closed.
std::unique_ptr<Process> startProcess(const char* program, bool closedInput);
