# Steps a program built natively at -O0 -g with gdb's `step`, from main to
# its end, and prints each stop in the program's own main.cpp as
# "STOP <depth> <function> <line>", its depth the count of the program's
# own calls it is in, then the values of its call's variables as
# "VALUE <row> <value>", a row a number (a float as the page writes it),
# a bool or a char (its code), by the names the page gives them (`p.x`,
# `t[1][2]`), a reference as what it refers to. The library's code is stepped over, as the page does. A stop
# at a jump alone to another line, on a line whose statement begins before
# it (where an inner loop ends: native code jumps from there to the outer
# loop) or on a line of closing braces alone (a loop's body that ends in
# an if … else), is marked "a jump alone": there WebAssembly's nested
# blocks fall through, with no code of that line.
#
#   INPUT=<file> OUTPUT=<file> gdb -q -batch -x gdb-steps.py <program>
import os
import struct

import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("skip -gfi /usr/*")
gdb.execute("break main")
gdb.execute("run < %s > %s" % (os.environ["INPUT"], os.environ["OUTPUT"]))


def own(frame):
    sal = frame.find_sal()
    return sal.symtab is not None and sal.symtab.filename.endswith("main.cpp")


sources = {}


def source_line(symtab, line):
    if symtab.fullname() not in sources:
        with open(symtab.fullname(), encoding="utf-8") as f:
            sources[symtab.fullname()] = f.read().split("\n")
    return sources[symtab.fullname()][line - 1]


def jump_alone(frame):
    sal = frame.find_sal()
    if sal.last is None or frame.pc() != sal.pc:
        return False
    code = frame.architecture().disassemble(sal.pc, sal.last)
    if len(code) != 1 or not code[0]["asm"].startswith("jmp"):
        return False
    target = gdb.find_pc_line(int(code[0]["asm"].split()[1], 16)).line
    starts = [entry.pc for entry in sal.symtab.linetable().line(sal.line) or ()]
    braces = source_line(sal.symtab, sal.line).strip().strip("}") == ""
    return target != sal.line and (min(starts, default=sal.pc) < sal.pc or braces)


def rows(name, value, member=False):
    kind = value.type.strip_typedefs()
    if kind.code == gdb.TYPE_CODE_REF:
        # A variable that is a reference shows what it refers to; a member
        # that is one (a lambda's capture) shows where, as a pointer does.
        if not member:
            yield from rows(name, value.referenced_value())
    elif kind.code == gdb.TYPE_CODE_ARRAY:
        low, high = kind.range()
        for i in range(low, high + 1):
            yield from rows("%s[%d]" % (name, i), value[i], member)
    elif kind.code == gdb.TYPE_CODE_STRUCT and not (kind.name or "").startswith("std::"):
        for field in kind.fields():
            if field.is_base_class:
                yield from rows(name, value[field], True)  # its members, as the struct's own
            elif field.bitpos is not None:
                yield from rows("%s.%s" % (name, field.name), value[field.name], True)
    elif kind.code == gdb.TYPE_CODE_BOOL:
        yield name, "true" if bool(value) else "false"
    elif kind.code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR):
        yield name, str(int(value))
    elif kind.code == gdb.TYPE_CODE_FLT and kind.sizeof == 4:
        yield name, shortest(float(value))


def shortest(number):
    """A float as the page writes it: the fewest digits that read back as it."""
    if number != number:
        return "nan"
    if number in (float("inf"), float("-inf")):
        return "inf" if number > 0 else "-inf"
    for digits in range(1, 10):
        text = "%.*g" % (digits, number)
        if struct.unpack("f", struct.pack("f", float(text)))[0] == number:
            return text
    return text


def values(frame):
    seen = set()
    block = frame.block()
    while block is not None:
        for symbol in block:
            if (symbol.is_variable or symbol.is_argument) and symbol.name not in seen:
                seen.add(symbol.name)
                try:
                    for name, value in rows(symbol.name, symbol.value(frame)):
                        print("VALUE %s %s" % (name, value))
                except gdb.MemoryError:
                    pass  # a reference not yet bound: nothing to show
        if block.function is not None:
            break
        block = block.superblock


while True:
    try:
        frame = gdb.selected_frame()
    except gdb.error:
        break  # the program has ended
    stack = []
    while frame is not None:
        stack.append(frame)
        frame = frame.older()
    depth = sum(1 for f in stack if own(f))
    if depth == 0:
        break  # back in the C library, past main
    if own(stack[0]):
        end = " a jump alone" if jump_alone(stack[0]) else ""
        print("STOP %d %s %d%s" % (depth, stack[0].name(), stack[0].find_sal().line, end))
        values(stack[0])
    try:
        gdb.execute("step", to_string=True)
    except gdb.error:
        break
