// Starting a program on POSIX systems (Linux, macOS, the BSDs): posix_spawn
// with pipes, poll for reads with a timeout.
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// A pipe whose ends are not inherited by the program beyond what it is given.
void makePipe(int fds[2])
{
    if (pipe(fds) != 0)
        fail("pipe");
    for (int i = 0; i < 2; ++i)
        if (fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0)
            fail("fcntl");
}

class PosixProcess : public Process {
public:
    PosixProcess(const char* program, bool closedInput)
    {
        // A program that ends without reading all its input must not kill the test.
        std::signal(SIGPIPE, SIG_IGN);
        int inPipe[2], outPipe[2];
        makePipe(inPipe);
        makePipe(outPipe);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (closedInput)
            posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
        else
            posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);

        // A program built for an emulator is started through it.
        std::vector<char*> argv;
#ifdef EMULATOR
        for (const char* word : {EMULATOR})
            argv.push_back(const_cast<char*>(word));
#endif
        argv.push_back(const_cast<char*>(program));
        argv.push_back(nullptr);
        int err = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(inPipe[0]);
        close(outPipe[1]);
        in_ = inPipe[1];
        out_ = outPipe[0];
        if (closedInput)
            closeFd(in_);
        if (err != 0) {
            closeFd(in_);
            closeFd(out_);
            errno = err;
            fail(argv[0]);
        }
    }

    ~PosixProcess() override
    {
        closeFd(in_);
        closeFd(out_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool read(std::string& into, std::chrono::milliseconds timeout) override
    {
        pollfd pfd{out_, POLLIN, 0};
        int ready = poll(&pfd, 1, static_cast<int>(timeout.count()));
        if (ready < 0 && errno == EINTR)
            return true;
        if (ready < 0)
            fail("poll");
        if (ready == 0)
            return true;
        char buf[4096];
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            return true;
        if (n < 0)
            fail("read");
        into.append(buf, static_cast<size_t>(n));
        return n > 0;
    }

    void write(std::string_view text) override
    {
        while (!text.empty()) {
            ssize_t n = ::write(in_, text.data(), text.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EPIPE)
                return; // the program has stopped reading; the rest is unread input
            if (n < 0)
                fail("write");
            text.remove_prefix(static_cast<size_t>(n));
        }
    }

    void closeInput() override { closeFd(in_); }

    int wait() override
    {
        closeFd(out_);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0)
            if (errno != EINTR)
                fail("waitpid");
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;  // our end of the program's standard input
    int out_ = -1; // our end of the program's standard output
};

} // namespace

std::unique_ptr<Process> startProcess(const char* program, bool closedInput)
{
    return std::make_unique<PosixProcess>(program, closedInput);
}
