#!/usr/bin/env bash
# The line trace's compiler plugin (trace/line_trace.cpp) on small programs
# of every shape, one row a case. Each is built for this machine with the
# plugin, as the WebAssembly module is, and linked with a runtime that
# writes each call it gets: ">f" where function f starts, "L" at line L (and
# "L=v" where the program has a program-wide variable: its first, an int,
# holds v), "<L" where a function returns at line L. Then the run's exit
# status, the variables the plugin found, in short, or the error that stops
# the compiler. The plugin checks what it made with LLVM's verifier.
#
#   line_trace_test.sh <clang++> <line_trace.so>
set -euo pipefail
shopt -s inherit_errexit # and in $(…): a failing step there stops it too
clang=$1 plugin=$2

# The programs, each its own <name>/main.cpp, or <name>/other.cpp where a
# row's name says so.
declare -A programs
programs[kinds]='int n;
double d;
bool b;
unsigned long long u;
typedef float real;
real r;
const int unused = 1;
char letter;
struct point { int x, y; } p;
int a[2][2];
int main()
{
    n = 1;
    if (n > 0 && d == 0)
        d = 2;
    for (int i = 0; i < 3; i++)
        u += i;
    return 0;
}'
programs[helper]='int n;
int twice(int x) { return 2 * x; }
int main()
{
    n = twice(3);
    n = n + 1;
}'
programs[recursion]='int depth;
int down(int n)
{
    depth++;
    if (n == 0)
        return 0;
    return down(n - 1) + 1;
}
int main()
{
    return down(2);
}'
programs[initializer]='int seed() { return 4; }
int n = seed();
int main()
{
    return n - 4;
}'
programs[static]='#include <cstdio>
static int n;
int main()
{
    n = 2;
    std::printf("%d", n);
    n = 6;
    std::printf("%d", n);
}'
programs[loop]='int s;
int main()
{
    for (int i = 0; i < 3; i++)
        s += i;
}'
programs[exceptions]='int n;
void may_throw() { if (n == 0) throw 1; }
int main()
{
    try {
        may_throw();
    } catch (...) {
        n = 1;
    }
    return n;
}'
programs[musttail]='int g(int x) { return x + 1; }
int f(int x)
{
    [[clang::musttail]] return g(x);
}
int main()
{
    return f(2) - 3;
}'
programs[early]='int x;
int main()
{
    if (x == 0)
        return 3;
    x = 1;
}'
programs[shadow]='int n = 1;
int main()
{
    int n = 2;
    ::n = n + 1;
    return ::n;
}'
programs[other]='int x;
int main()
{
    return x;
}'
programs[pointer]='int *p;
int main()
{
}'
programs[derived]='struct base { int a; };
struct derived : base { int b; };
int main()
{
    derived d{};
    return d.b;
}'

rows=(
    # name | what the run reports | exit status | variables (name:type:rows, each function's and then the program-wide), or the error
    # each line once, the parts of a condition together, the loop's header
    # and body (16 twice: the test, and i++ after the body), and main's end
    # at its return; const variables not shown; a struct and an array by rows
    "kinds|>main 13=0 14=1 15=1 16=1 17=1 16=1 17=1 16=1 17=1 16=1 18=1 <18=1|0|main(i:int:i) n:int:n d:double:d b:bool:b u:unsigned long long:u r:real:r letter:char:letter p:point:p.x,p.y a:int[2][2]:a[0][0],a[0][1],a[1][0],a[1][1]"
    # a helper's return is not main's end; main falls off its end (here,
    # as the program's own main, its closing brace returns 0: a line)
    "helper|>main 5=0 >twice 2=0 <2=0 6=6 7=7 <7=7|0|twice(x:int:x) main() n:int:n"
    "recursion|>main 11=0 >down 4=0 5=1 7=1 >down 4=1 5=2 7=2 >down 4=2 5=3 6=3 <8=3 <8=3 <8=3 <11=3|2|down(n:int:n) main() depth:int:depth"
    # the initializer's own function is the compiler's: not traced; what it calls is
    "initializer|>seed 1=0 <1=0 >main 5=4 <5=4|0|seed() main() n:int:n"
    # a static variable is in memory, up to date, at each line
    "static|>main 5=0 6=2 7=2 8=6 9=6 <9=6|0|main() n:int:n"
    "loop|>main 4=0 5=0 4=0 5=0 4=1 5=1 4=3 <6=3|0|main(i:int:i) s:int:s"
    # the call is never put before where an exception lands, and what the
    # compiler does there is not a line: the catch (7), its body, its end
    "exceptions|>main 6=0 >may_throw 2=0 7=0 8=0 9=1 10=1 <10=1|1|may_throw() main() n:int:n"
    # f returns before its tail call is made
    "musttail|>main 8 >f 4 <4 >g 1 <1 <8|0|g(x:int:x) f(x:int:x) main()"
    # main ends at the return it leaves by, with its status
    "early|>main 4=0 5=0 <5=0|3|main() x:int:x"
    "shadow|>main 4=1 5=1 6=3 <6=3|3|main(n:int:n) n:int:n"
    # no program's main.cpp in the unit
    "other|error||no main.cpp in this unit, so no line to trace"
    "pointer|error||pointer/main.cpp:1: the variable p is a pointer or a type the trace cannot show"
    "derived|error||derived/main.cpp:5: the variable d is of a class derived from another, which the trace cannot show"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runtime: each call as it comes, and the first program-wide variable's value.
cat >"$work/runtime.cpp" <<'RUNTIME'
#include <cstdio>
static int **globals;
extern "C" void trace_enter(int function, void **, void **table)
{
    globals = reinterpret_cast<int **>(table);
    std::fprintf(stderr, " >%d", function);
}
extern "C" void trace_line(int line, void **)
{
    globals ? std::fprintf(stderr, " %d=%d", line, *globals[0]) : std::fprintf(stderr, " %d", line);
}
extern "C" void trace_leave(int line, void **)
{
    globals ? std::fprintf(stderr, " <%d=%d", line, *globals[0]) : std::fprintf(stderr, " <%d", line);
}
RUNTIME
"$clang" -c -O2 "$work/runtime.cpp" -o "$work/runtime.o"

failed=0
for row in "${rows[@]}"; do
    IFS='|' read -r name calls status expected <<<"$row"
    source=$name/main.cpp
    [ "$name" != other ] || source=$name/other.cpp
    mkdir -p "$work/$name"
    printf '%s\n' "${programs[$name]}" >"$work/$source"
    got_status=""
    if (cd "$work" && "$clang" -std=c++17 -fexceptions -Oz -g -fplugin="$plugin" -fpass-plugin="$plugin" \
        -mllvm -line-trace-output="$name.json" -c "$source" -o "$name.o" 2>"$name.err"); then
        "$clang" "$work/$name.o" "$work/runtime.o" -o "$work/$name.run"
        got_calls=$("$work/$name.run" 2>"$work/$name.out" >/dev/null && echo 0 || echo $?)
        got_status=$got_calls
        # shellcheck disable=SC2016 # JavaScript, with its own ${}
        read -r got_calls got <<<"$(node -e '
            const [json, name, out] = process.argv.slice(1);
            const program = JSON.parse(require("fs").readFileSync(json, "utf8"))[name];
            const names = new Map(program.functions.map((f) => [f.id, f.name]));
            const calls = require("fs").readFileSync(out, "utf8").trim().replace(/>(\d+)/g, (_, id) => `>${names.get(Number(id))}`);
            const shown = (variables) => variables.map((v) => `${v.name}:${v.type}:${v.rows.map((r) => r.name).join(",")}`);
            const functions = program.functions.map((f) => `${f.name}(${shown(f.variables).join(" ")})`);
            console.log(calls.replace(/ /g, "~") + " " + [...functions, ...shown(program.variables)].join(" "));' \
            "$work/$name.json" "$name" "$work/$name.out")"
        got_calls=${got_calls//\~/ }
    else
        got_calls=error
        got=$(sed -n 's/^error: line trace: //p' "$work/$name.err")
    fi
    if [ "$got_calls" != "$calls" ] || [ "$got_status" != "$status" ] || [ "$got" != "$expected" ]; then
        echo "FAIL $name: \"$got_calls\", expected \"$calls\"; status \"$got_status\", expected \"$status\"; \"$got\", expected \"$expected\""
        cat "$work/$name.err"
        failed=1
    else
        echo "ok   $name"
    fi
done
exit $failed
