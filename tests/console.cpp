#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr auto kFinishTimeout = std::chrono::seconds(20);

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Appends what the program writes within `timeout`; false once its output is closed.
bool readSome(int fd, std::string& into, std::chrono::milliseconds timeout)
{
    pollfd pfd{fd, POLLIN, 0};
    int ready = poll(&pfd, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR)
        return true;
    if (ready < 0)
        fail("poll");
    if (ready == 0)
        return true;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
        return true;
    if (n < 0)
        fail("read");
    into.append(buf, static_cast<size_t>(n));
    return n > 0;
}

} // namespace

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

Dialogue::Dialogue(const char* program, Input input)
{
    // A program that ends without reading all its input must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    int inPipe[2], outPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0)
        fail("pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input == Input::Closed)
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program), nullptr};
    int err = posix_spawn(&pid_, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    close(outPipe[1]);
    in_ = inPipe[1];
    out_ = outPipe[0];
    if (input == Input::Closed)
        closeFd(in_);
    if (err != 0) {
        errno = err;
        fail(program);
    }
}

Dialogue::~Dialogue()
{
    closeFd(in_);
    closeFd(out_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string Dialogue::readFor(std::string_view expected, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::string got;
    while (got.size() < expected.size() || got.compare(got.size() - expected.size(), expected.size(), expected) != 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !readSome(out_, got, left))
            break;
    }
    return got;
}

void Dialogue::answer(std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = write(in_, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE)
            return; // the program has stopped reading; the rest is unread input
        if (n < 0)
            fail("write");
        text.remove_prefix(static_cast<size_t>(n));
    }
}

Outcome Dialogue::finish()
{
    using Clock = std::chrono::steady_clock;
    closeFd(in_);
    Outcome outcome{"", -1};
    const auto deadline = Clock::now() + kFinishTimeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            throw std::runtime_error("the program did not end");
        if (!readSome(out_, outcome.output, left))
            break;
    }
    closeFd(out_);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    pid_ = -1;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
