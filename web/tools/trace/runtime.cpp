// The trace's runtime, linked into a traced module: the functions the
// code put into a program's own functions calls (web/tools/trace/instrument.mjs),
// which pass each call on to the page's imports "trace" (web/tools/trace/table.mjs
// says what each means). Before each step and return, the program's output
// so far is flushed, so that what it wrote is on the screen, and the page
// is told how many bytes of input the program has read from the console
// but not yet taken. The page reads a std::string's text through two more
// functions, and the stack pointer, after a run has stopped, through a third.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdio_ext.h>
#include <string>

#define IMPORT(name) __attribute__((import_module("trace"), import_name(name)))
#define EXPORT(name) __attribute__((export_name(name)))

extern "C" {
IMPORT("enter") void trace_enter(int function, void *frame);
IMPORT("place") void trace_place(int function, int index, void *address);
IMPORT("step") void trace_step(int site, std::size_t unread);
IMPORT("leave") void trace_leave(int function, std::size_t unread);
IMPORT("leave_i32") void trace_leave_i32(int function, std::size_t unread, std::int32_t value);
IMPORT("leave_i64") void trace_leave_i64(int function, std::size_t unread, std::int64_t value);
IMPORT("leave_f32") void trace_leave_f32(int function, std::size_t unread, float value);
IMPORT("leave_f64") void trace_leave_f64(int function, std::size_t unread, double value);
IMPORT("abort") [[noreturn]] void trace_abort();
IMPORT("null") [[noreturn]] void trace_null(std::uintptr_t address);

// abort(), which ends the program (and which a library function calls
// where it would throw, as the programs have no exceptions): the module is
// linked with --wrap=abort, so that every call of it comes here, and the
// page can say what ended the program.
[[noreturn]] void __wrap_abort()
{
    trace_abort();
}

// The first bytes of memory, where natively nothing is mapped (Linux's
// vm.mmap_min_addr), so that a program reaching them through a null
// pointer crashes. Here the memory is there, and the code put into a
// program's functions asks here, before each address it reads or writes
// (`address` and the instruction's `offset`), whether it is one of them
// and below the stack pointer (where no frame is): then the page is told,
// and the run ends.
constexpr std::uintptr_t NULL_PAGE = 65536;

EXPORT("_trace_checked") std::uintptr_t checked(std::uintptr_t address, std::uintptr_t offset)
{
    std::uintptr_t reached = address + offset;
    if (reached < NULL_PAGE && reached < reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)))
        trace_null(reached);
    return address;
}

static std::size_t unread()
{
    std::fflush(stdout);
    return __freadahead(stdin);
}

EXPORT("_trace_enter") void enter(int function, void *frame)
{
    trace_enter(function, frame);
}

EXPORT("_trace_place") void place(int function, int index, void *address)
{
    trace_place(function, index, address);
}

EXPORT("_trace_step") void step(int site)
{
    trace_step(site, unread());
}

EXPORT("_trace_leave") void leave(int function)
{
    trace_leave(function, unread());
}

EXPORT("_trace_leave_i32") std::int32_t leave_i32(std::int32_t value, int function)
{
    trace_leave_i32(function, unread(), value);
    return value;
}

EXPORT("_trace_leave_i64") std::int64_t leave_i64(std::int64_t value, int function)
{
    trace_leave_i64(function, unread(), value);
    return value;
}

EXPORT("_trace_leave_f32") float leave_f32(float value, int function)
{
    trace_leave_f32(function, unread(), value);
    return value;
}

EXPORT("_trace_leave_f64") double leave_f64(double value, int function)
{
    trace_leave_f64(function, unread(), value);
    return value;
}

EXPORT("_trace_string_data") const char *string_data(const std::string *text)
{
    return text->data();
}

EXPORT("_trace_string_size") std::size_t string_size(const std::string *text)
{
    return text->size();
}

// The stack pointer as the program left it: below 0 once its stack has run
// out. (It reads the pointer and stores nothing, so it runs even then.)
EXPORT("_trace_stack_pointer") std::intptr_t stack_pointer()
{
    return reinterpret_cast<std::intptr_t>(__builtin_frame_address(0));
}
}
