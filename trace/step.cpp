// The runtime's side of the line trace (trace/line_trace.cpp), linked into
// the WebAssembly module: at each line a program reaches, its output so far
// is flushed, so that what it wrote before the line is on the screen, and the
// runtime (web/wasi.mjs) is told the line and how many bytes of input the
// program has read from the console but not yet taken.
#include <cstdio>
#include <stdio_ext.h>

extern "C" {
__attribute__((import_module("trace"), import_name("step"))) void trace_step(int line, std::size_t unread);

void trace_line(int line)
{
    std::fflush(stdout);
    trace_step(line, __freadahead(stdin));
}
}
