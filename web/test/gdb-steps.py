# Steps a program built natively at -O0 -g with gdb's `step`, from main to
# its end, and prints each stop in the program's own main.cpp as
# "STOP <depth> <function> <line>", its depth the count of the program's
# own calls it is in. The library's code is stepped over, as the page does.
#
#   INPUT=<file> OUTPUT=<file> gdb -q -batch -x gdb-steps.py <program>
import os
import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("skip -gfi /usr/*")
gdb.execute("break main")
gdb.execute("run < %s > %s" % (os.environ["INPUT"], os.environ["OUTPUT"]))


def own(frame):
    sal = frame.find_sal()
    return sal.symtab is not None and sal.symtab.filename.endswith("main.cpp")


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
        print("STOP %d %s %d" % (depth, stack[0].name(), stack[0].find_sal().line))
    try:
        gdb.execute("step", to_string=True)
    except gdb.error:
        break
