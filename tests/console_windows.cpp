// Starting a program on Windows (and under Wine): CreateProcess with pipe
// handles. Anonymous pipes cannot wait with a timeout, so reads poll with
// PeekNamedPipe.
#include "process.h"

#include <stdexcept>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": Windows error " + std::to_string(GetLastError()));
}

void closeHandle(HANDLE& handle)
{
    if (handle != nullptr)
        CloseHandle(handle);
    handle = nullptr;
}

// A pipe whose `inherited` end (0 the read end, 1 the write end) is the only
// one the program may inherit.
void makePipe(HANDLE ends[2], int inherited)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&ends[0], &ends[1], &inherit, 0))
        fail("CreatePipe");
    if (!SetHandleInformation(ends[1 - inherited], HANDLE_FLAG_INHERIT, 0))
        fail("SetHandleInformation");
}

class WindowsProcess : public Process {
public:
    WindowsProcess(const char* program, bool closedInput)
    {
        HANDLE inPipe[2], outPipe[2];
        makePipe(inPipe, 0);
        makePipe(outPipe, 1);

        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = closedInput ? INVALID_HANDLE_VALUE : inPipe[0];
        startup.hStdOutput = outPipe[1];
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

        std::string commandLine = "\"" + std::string(program) + "\"";
        PROCESS_INFORMATION info{};
        BOOL started = CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &info);
        DWORD error = GetLastError();
        CloseHandle(inPipe[0]);
        CloseHandle(outPipe[1]);
        in_ = inPipe[1];
        out_ = outPipe[0];
        if (closedInput)
            closeHandle(in_);
        if (!started) {
            closeHandle(in_);
            closeHandle(out_);
            SetLastError(error);
            fail(std::string("CreateProcess ") + program);
        }
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }

    ~WindowsProcess() override
    {
        closeHandle(in_);
        closeHandle(out_);
        if (process_ != nullptr) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, INFINITE);
            closeHandle(process_);
        }
    }

    bool read(std::string& into, std::chrono::milliseconds timeout) override
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr))
                return endOfOutput(into);
            if (available > 0)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        char buf[4096];
        DWORD n = 0;
        if (!ReadFile(out_, buf, sizeof buf, &n, nullptr))
            return endOfOutput(into);
        append(into, buf, n);
        return n > 0;
    }

    void write(std::string_view text) override
    {
        while (!text.empty()) {
            DWORD n = 0;
            if (!WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &n, nullptr)) {
                DWORD error = GetLastError();
                if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE)
                    return; // the program has stopped reading; the rest is unread input
                fail("WriteFile");
            }
            text.remove_prefix(n);
        }
    }

    void closeInput() override { closeHandle(in_); }

    int wait() override
    {
        closeHandle(out_);
        if (WaitForSingleObject(process_, INFINITE) != WAIT_OBJECT_0)
            fail("WaitForSingleObject");
        DWORD code = 0;
        if (!GetExitCodeProcess(process_, &code))
            fail("GetExitCodeProcess");
        closeHandle(process_);
        return static_cast<int>(code);
    }

private:
    // The program's text mode writes each line break as CR LF; it is read
    // back as LF, so the same expected texts hold everywhere. A CR at the end
    // of one read waits for the next, to see whether an LF follows it.
    void append(std::string& into, const char* data, DWORD size)
    {
        for (DWORD i = 0; i < size; ++i) {
            if (pendingCr_ && data[i] != '\n')
                into += '\r';
            pendingCr_ = data[i] == '\r';
            if (!pendingCr_)
                into += data[i];
        }
    }

    bool endOfOutput(std::string& into)
    {
        DWORD error = GetLastError();
        if (error != ERROR_BROKEN_PIPE)
            fail("reading the program's output");
        if (pendingCr_)
            into += '\r';
        pendingCr_ = false;
        return false;
    }

    HANDLE process_ = nullptr;
    HANDLE in_ = nullptr;  // our end of the program's standard input
    HANDLE out_ = nullptr; // our end of the program's standard output
    bool pendingCr_ = false;
};

} // namespace

std::unique_ptr<Process> startProcess(const char* program, bool closedInput)
{
    return std::make_unique<WindowsProcess>(program, closedInput);
}
