#!/usr/bin/env bash
# The line trace's compiler plugin (trace/line_trace.cpp) on small programs,
# one row a case: the calls it puts in (their lines, -line for a return, in
# order of line: the code's order is the optimiser's) and the variables it
# finds, as the JSON it writes has them in short, or the error that stops
# the compiler.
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
int main()
{
    n = 1;
    if (n > 0 && d == 0)
        d = 2;
    for (int i = 0; i < 3; i++)
        u += i;
    return 0;
}'
programs[early]='int x;
int main()
{
    if (x == 0)
        return 0;
    x = 1;
}'
programs[other]='int x;
int main()
{
    return x;
}'
programs[novariable]='int main()
{
    int local = 1;
    return local - 1;
}'
programs[record]='struct point { int x, y; } p;
int main()
{
    p.x = 1;
}'

rows=(
    # name | lines traced, and the returns (-line) | variables (name:type:kind:bits), or the error
    # each line once, the parts of a condition together, the loop's header
    # and body (13 twice: the test, and i++ after the body), and the return,
    # where main ends; const and local variables are not shown
    "kinds|-15 10 11 12 13 13 14|n:int:signed:32 d:double:float:64 b:bool:bool:8 u:unsigned long long:unsigned:64 r:real:float:32"
    # an early return is a line (it stores the value), and main ends at its
    # closing brace
    "early|-7 4 5 6|x:int:signed:32"
    # no program's main.cpp in the unit
    "other|error|no main.cpp in this unit, so no line to trace"
    "novariable|error|novariable/main.cpp has no program-wide variable to show"
    "record|error|record/main.cpp:1: the variable p is of a type the trace cannot show"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for row in "${rows[@]}"; do
    IFS='|' read -r name lines expected <<<"$row"
    source=$name/main.cpp
    [ "$name" != other ] || source=$name/other.cpp
    mkdir -p "$work/$name"
    printf '%s\n' "${programs[$name]}" >"$work/$source"
    if (cd "$work" && "$clang" --target=wasm32-wasi -Oz -g -fplugin="$plugin" -fpass-plugin="$plugin" \
        -mllvm -line-trace-output="$name.json" -S -emit-llvm "$source" -o "$name.ll" 2>"$name.err"); then
        # The calls that stay in the optimised code, and the variables.
        got_lines=$(grep -o 'call void @trace_line(i32 [-0-9]*)' "$work/$name.ll" | grep -o '[-0-9]*)$' | tr -d ')' |
            sort -n | tr '\n' ' ')
        # shellcheck disable=SC2016 # JavaScript, with its own ${}
        got=$(node -e '
            const { variables } = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))[process.argv[2]];
            console.log(variables.map((v) => `${v.name}:${v.type}:${v.kind}:${v.bits}`).join(" "));' "$work/$name.json" "$name")
        got_lines=${got_lines% }
    else
        got_lines=error
        got=$(sed -n 's/^error: line trace: //p' "$work/$name.err")
    fi
    if [ "$got_lines" != "$lines" ] || [ "$got" != "$expected" ]; then
        echo "FAIL $name: lines \"$got_lines\", expected \"$lines\"; \"$got\", expected \"$expected\""
        cat "$work/$name.err"
        failed=1
    else
        echo "ok   $name"
    fi
done
exit $failed
