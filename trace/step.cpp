// The runtime's side of the line trace (trace/line_trace.cpp), linked into
// the WebAssembly module: it passes each call on to the runtime's imports
// (web/wasi.mjs). At each line a program reaches, and where a function
// returns, its output so far is flushed, so that what it wrote before is on
// the screen, and the runtime is told how many bytes of input the program
// has read from the console but not yet taken. The runtime reads a
// std::string's text through the two functions it exports, and the stack
// pointer, after a run has stopped, through a third.
#include <cstdint>
#include <cstdio>
#include <stdio_ext.h>
#include <string>

extern "C" {
__attribute__((import_module("trace"), import_name("enter"))) void trace_enter_import(int function, void **locals,
                                                                                     void **globals);
__attribute__((import_module("trace"), import_name("step"))) void trace_step(int line, void **locals,
                                                                           std::size_t unread);
__attribute__((import_module("trace"), import_name("leave"))) void trace_leave_import(int line, void **locals,
                                                                                     std::size_t unread);

void trace_enter(int function, void **locals, void **globals)
{
    trace_enter_import(function, locals, globals);
}

void trace_line(int line, void **locals)
{
    std::fflush(stdout);
    trace_step(line, locals, __freadahead(stdin));
}

void trace_leave(int line, void **locals)
{
    std::fflush(stdout);
    trace_leave_import(line, locals, __freadahead(stdin));
}

__attribute__((export_name("_trace_string_data"))) const char *trace_string_data(const std::string *text)
{
    return text->data();
}

__attribute__((export_name("_trace_string_size"))) std::size_t trace_string_size(const std::string *text)
{
    return text->size();
}

// The stack pointer as the program left it: below 0 once its stack has run
// out. (It reads the pointer and stores nothing, so it runs even then.)
__attribute__((export_name("_trace_stack_pointer"))) std::intptr_t trace_stack_pointer()
{
    return reinterpret_cast<std::intptr_t>(__builtin_frame_address(0));
}
}
