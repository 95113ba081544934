// The steps of a run traced from its debug information (web/common/trace-steps.mjs),
// from the trace's calls made by hand on a small table and memory: which
// calls are steps (gdb's rule), which variables a step shows and how, and
// what a call returns; and the table's rows of a variable by its type
// (web/tools/trace/table.mjs).
//
//   node --test test/trace-steps.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { MAX_FRAMES, MAX_STEPS } from "../common/steps.mjs";
import { NOT_GIVEN, recordTraceSteps } from "../common/trace-steps.mjs";
import { MAX_ROWS, rowsOf } from "../tools/trace/table.mjs";
import { NeedInput } from "../common/wasi.mjs";

const int = (name, offset = 0) => ({ name, kind: "signed", offset, bits: 32 });
const pointer = (name, offset = 0) => ({ name, kind: "pointer", offset, bits: 32 });
const vector = (name, offset = 0) => ({ name, kind: "vector", offset, bits: 96, begin: 0, end: 4, of: { ...int(name), size: 4 } });
const color = (name, offset = 0, signed = false, bits = 32) => ({ name, kind: "enum", offset, bits, signed, names: { 0: "red", 1: "green", "-1": "none" } });
// main (id 0) at sites 10 to 13, on lines 4, 5, 6, 7; f (id 1) at sites 14
// and 15, on lines 1 and 2. The program-wide g is at 0x100.
const program = {
  source: "",
  lines: [1, 2, 4, 5, 6, 7],
  variables: [{ name: "g", type: "int", line: 1, address: 0x100, rows: [int("g")] }],
  functions: [
    {
      id: 0,
      name: "main",
      line: 3,
      main: true,
      returns: true,
      variables: [
        { name: "n", type: "int", line: 4, frame: 8, scope: [10, 13], rows: [int("n")] },
        { name: "p", type: "int*", line: 5, frame: 12, scope: [10, 13], rows: [pointer("p")] },
        { name: "e", type: "Color", line: 5, frame: 16, scope: [10, 13], rows: [color("e")] },
        { name: "v", type: "std::vector<int>", line: 6, frame: 20, scope: [12, 13], rows: [vector("v")] },
        { name: "w", type: "int", line: 4, frame: 32, scope: [11, 12], rows: [int("w")] },
        { name: "k", type: "int", line: 4, frame: 36, scope: null, rows: [int("k")] },
        // A static one, at its address, and one at the memory's end.
        { name: "c", type: "int", line: 4, address: 0x110, scope: [10, 13], rows: [int("c")] },
        { name: "last", type: "int*", line: 4, frame: 0x3fc - 0x40, scope: [10, 13], rows: [pointer("last")] },
        // A struct of each kind at an offset: 4, 8, 12, 24.
        { name: "t", type: "T", line: 4, frame: 40, scope: [10, 13], rows: [int("t.n"), pointer("t.p", 4), color("t.e", 8, true), vector("t.v", 12), color("t.big", 24, true, 64)] },
      ],
    },
    {
      id: 1,
      name: "f",
      line: 1,
      main: false,
      returns: true,
      variables: [
        { name: "x", type: "int&", line: 1, frame: 4, indirect: true, parameter: true, scope: [14, 15], rows: [int("x")] },
        { name: "s", type: "P", line: 1, place: 0, parameter: true, scope: [14, 15], rows: [int("s.a"), int("s.b", 4)] },
        { name: "q", type: "int*", line: 2, frame: 8, scope: [14, 15], rows: [pointer("q")] },
        { name: "by", type: "int", line: 1, frame: 12, parameter: true, scope: [14, 15], rows: [int("by")] },
      ],
    },
  ],
  sites: { first: 10, lines: [4, 5, 6, 7, 1, 2], functions: [0, 0, 0, 0, 1, 1] },
};

function memoryOf() {
  const view = new DataView(new ArrayBuffer(0x400));
  return { view, set: (at, value) => view.setInt32(at, value, true), string: () => null };
}
const main = 0x40; // main's frame base
const recorded = (input = []) => {
  const written = [];
  const record = recordTraceSteps(program, {
    read: () => {
      if (input.length === 0) throw new NeedInput();
      const next = input.shift();
      if (next instanceof Error) throw next;
      return next;
    },
    write: (bytes) => written.push(bytes),
  });
  return { record, hooks: record.callbacks, written };
};
const shown = (step) => step.frames.map(({ id, values }) => `${program.functions[id].name}: ${values.map((v) => v ?? "-").join(" ")}`);

test("a step where a call goes on to another line; variables in their scope from their declaration, each ? till it is given a value", () => {
  const memory = memoryOf();
  const { record, hooks } = recorded();
  hooks.enter(0, main, memory);
  // Its variables' bytes filled where it begins.
  assert.equal(memory.view.getUint8(main + 8), NOT_GIVEN);
  assert.equal(memory.view.getUint32(main + 20 + 8, true), NOT_GIVEN * 0x01010101);
  hooks.step(10, 0, memory); // line 4
  memory.set(main + 8, 3);
  memory.set(0x100, 7);
  memory.set(main + 32, 9);
  memory.set(0x3fc, main + 8); // last = &n, at the memory's end
  hooks.step(11, 0, memory); // line 5
  memory.set(main + 12, main + 8); // p = &n
  memory.set(main + 16, 1);
  memory.set(main + 20, 0x200); // v = {5, 6}
  memory.set(main + 24, 0x208);
  memory.set(0x200, 5);
  memory.set(0x204, 6);
  hooks.step(12, 0, memory); // line 6
  hooks.step(12, 0, memory); // line 6 again: no step
  hooks.step(13, 0, memory); // line 7
  hooks.step(14, 0, memory); // a site of f, not of the call going on: nothing
  assert.deepEqual(
    record.steps.map((step) => [step.line, ...shown(step), `g=${step.values}`]),
    [
      [4, "main: ? - - - - - 0 ? ? ? ? ? ?", "g=0"],
      [5, "main: 3 ? ? - 9 - 0 → n ? ? ? ? ?", "g=7"],
      [6, "main: 3 → n green {5, 6} 9 - 0 → n ? ? ? ? ?", "g=7"],
      [7, "main: 3 → n green {5, 6} - - 0 → n ? ? ? ? ?", "g=7"],
    ],
  );
  assert.deepEqual([...record.reached].sort(), [4, 5, 6, 7]);
  assert.equal(record.depth(), 1);
});

test("a struct's rows at their offsets: a number, a pointer (into a vector too), an enum signed or of 64 bits, its names or its number, a vector of up to 100 elements", () => {
  const memory = memoryOf();
  const { record, hooks } = recorded();
  hooks.enter(0, main, memory);
  const t = main + 40;
  const rows = [
    // n, p, e, the vector's count, big (low, high): the rows shown, the
    // vector's as its count and its end
    [[5, t, -1, 100, 1, 0], "5 → t.n none 100 0} green"],
    [[-2, 0x3fc, 0, 101, -1, -1], "-2 → last red 101 …} none"],
    [[-3, 0x3f0, 0, 0, 0, 0], "-3 0x3f0 red 0 {} red"],
    [[-4, 0, 0, 0, 0, 0], "-4 nullptr red 0 {} red"],
    [[170, main + 12, 0, 0, 0, 0], "170 0x4c red 0 {} red"], // (just past n; p not yet declared)
    [[1, main + 32, 0, 0, 0, 0], "1 0x60 red 0 {} red"], // (w, not in scope)
    [[0, main + 8, -5, 0, 0, 1], "0 → n -5 0 {} 4294967296"],
    [[0, main + 8, 1, 2, -7, -1], "0 → n green 2 0} -7"],
    // into the vector's elements, and just past its last
    [[0, 0x204, 1, 2, 0, 0], "0 → t.v[1] green 2 0} red"],
    [[0, 0x203, 1, 2, 0, 0], "0 → t.v[0] green 2 0} red"],
    [[0, 0x208, 1, 2, 0, 0], "0 0x208 green 2 0} red"],
  ];
  for (const [[n, p, e, count, low, high], text] of rows) {
    memory.set(t, n);
    memory.set(t + 4, p);
    memory.set(t + 8, e);
    memory.set(t + 12, 0x200);
    memory.set(t + 16, 0x200 + 4 * count);
    memory.set(t + 24, low);
    memory.set(t + 28, high);
    hooks.step(11, 0, memory);
    hooks.step(10, 0, memory);
    const values = record.steps.at(-1).frames[0].values.slice(-5);
    const elements = values[3] === "{}" ? 0 : values[3].split(", ").length;
    values[3] = `${elements} ${values[3].slice(-2)}`;
    assert.equal(values.join(" "), text);
  }
});

test("a call: its first site a step, a reference as what it refers to, a struct from the address handed in, what it returns; back in the caller, the caller's line is no step", () => {
  const memory = memoryOf();
  const { record, hooks } = recorded();
  hooks.place(1, 0, 0x300); // no call going on: nothing
  hooks.enter(0, main, memory);
  hooks.step(12, 0, memory); // main at line 6
  memory.set(main + 8, 3);
  memory.set(0x20 + 4, main + 8); // x refers to n: a parameter, not filled
  hooks.enter(1, 0x20, memory);
  assert.equal(memory.view.getInt32(0x24, true), main + 8);
  hooks.place(1, 0, 0x300);
  hooks.place(0, 0, 0x380); // (not the call going on: nothing)
  memory.set(0x300, 1);
  memory.set(0x304, 2);
  memory.set(0x20 + 8, main + 8); // q = &n, a variable of main's
  hooks.step(14, 0, memory); // f, line 1
  hooks.step(15, 0, memory); // f, line 2
  hooks.leave_i32(1, 0, 42);
  assert.equal(record.depth(), 1);
  hooks.step(12, 0, memory); // main, line 6: where it was
  hooks.step(11, 0, memory); // main, line 5
  hooks.leave_i32(0, 0, 0);
  assert.deepEqual(
    record.steps.map((step) => [step.line, ...shown(step), step.frames.map((f) => f.from).join(), step.returns ?? "", step.ended]),
    [
      [6, "main: ? ? ? ? ? - 0 ? ? ? ? ? ?", "", "", false],
      [1, "main: 3 ? ? ? ? - 0 ? ? ? ? ? ?", "f: 3 1 2 - 0", ",6", "", false],
      [2, "main: 3 ? ? ? ? - 0 ? ? ? ? ? ?", "f: 3 1 2 → x 0", ",6", 42, false], // (x is n)
      [5, "main: 3 ? ? - ? - 0 ? ? ? ? ? ?", "", 0, true],
    ],
  );
  // After main has returned, nothing is the run's.
  hooks.enter(0, main, memory);
  hooks.step(10, 0, memory);
  assert.equal(record.steps.length, 4);
  assert.equal(record.depth(), 0);
});

test("returns of every kind; one with no step, or with none to hand on; a recursion's own places", () => {
  const memory = memoryOf();
  const { record, hooks } = recorded();
  hooks.enter(0, main, memory);
  hooks.leave_i64(0, 0, 5n); // no step yet: nothing kept, main left
  assert.deepEqual([record.steps.length, record.depth()], [0, 0]);
  const again = recorded();
  again.hooks.enter(0, main, memory);
  again.hooks.step(10, 0, memory);
  const kinds = [
    ["leave_i64", 5n],
    ["leave_f32", 1.5],
    ["leave_f64", -0.25],
    ["leave", undefined],
  ];
  for (const [hook, value] of kinds) {
    again.hooks.enter(1, 0x20, memory);
    again.hooks.enter(1, 0x10, memory);
    again.hooks.place(1, 0, 0x300 + 8 * kinds.indexOf(kinds.find(([h]) => h === hook)));
    again.hooks.step(14, 0, memory);
    again.hooks[hook](1, 0, value);
    again.hooks.leave(1, 0);
    const last = again.record.steps.at(-1);
    assert.equal("returns" in last, value !== undefined, hook);
    if (value !== undefined) assert.equal(last.returns, value);
    assert.equal(again.record.depth(), 1);
  }
  // A function that returns nothing, though its code hands on a value (a
  // constructor's, its object): no `returns`.
  const silent = recordTraceSteps({ ...program, functions: program.functions.map((fn) => ({ ...fn, returns: false })) }, { read() {}, write() {} });
  silent.callbacks.enter(0, main, memory);
  silent.callbacks.step(10, 0, memory);
  silent.callbacks.leave_i32(0, 0, 8);
  assert.deepEqual(["returns" in silent.steps[0], silent.steps[0].ended], [false, true]);
  // Each call of f its own place: the innermost's, as handed in.
  memory.set(0x318, 77);
  again.hooks.enter(1, 0x20, memory);
  again.hooks.enter(1, 0x10, memory);
  again.hooks.place(1, 0, 0x318);
  again.hooks.step(14, 0, memory);
  assert.deepEqual(again.record.steps.at(-1).frames.slice(1).map((f) => f.values[1]), [null, "77"]);
  again.hooks.leave(0, 0); // not the call going on
  assert.equal(again.record.depth(), 3);
  // A place not handed in: its variable "?"; a pointer looked up past every
  // call's variables, to a program-wide one.
  again.hooks.enter(1, 0x20, memory);
  memory.set(0x28, 0x100);
  again.hooks.step(15, 0, memory);
  assert.deepEqual(again.record.steps.at(-1).frames.at(-1).values.slice(1, 4), ["?", "?", "→ g"]);
});

test("other calls: a function not of the program; input awaited, with what the line has taken; a read that fails otherwise; steps past the most kept; calls past the most kept", () => {
  const memory = memoryOf();
  const early = recorded();
  assert.throws(() => early.hooks.read(10, memory), NeedInput); // no call yet: no step
  early.hooks.enter(0, main, memory);
  assert.throws(() => early.hooks.read(10, memory), NeedInput); // no line yet: no step
  assert.equal(early.record.steps.length, 0);
  const { record, hooks } = recorded([Uint8Array.of(49, 10)]);
  hooks.enter(9, main, memory); // no function of this program
  hooks.step(10, 0, memory);
  assert.equal(record.steps.length, 0);
  hooks.enter(0, main, memory);
  hooks.step(10, 0, memory);
  assert.deepEqual(hooks.read(10, memory), Uint8Array.of(49, 10));
  hooks.step(11, 1, memory);
  assert.equal(record.steps.at(-1).taken, 1); // read 2, one not yet taken
  assert.throws(() => hooks.read(10, null), NeedInput); // no memory to show: no step
  assert.equal(record.steps.length, 2);
  assert.throws(() => hooks.read(10, memory), NeedInput);
  assert.deepEqual([record.steps.length, record.steps.at(-1).waiting, record.steps.at(-1).line, record.steps.at(-1).taken], [3, true, 5, 2]);
  hooks.write(Uint8Array.of(65));
  hooks.step(12, 0, memory);
  assert.equal(record.steps.at(-1).written, 1);
  const failing = recorded([new RangeError("no")]);
  failing.hooks.enter(0, main, memory);
  failing.hooks.step(10, 0, memory);
  assert.throws(() => failing.hooks.read(10, memory), RangeError);
  assert.equal(failing.record.steps.length, 1);

  const deep = recorded();
  deep.hooks.enter(0, main, memory);
  deep.hooks.step(10, 0, memory);
  for (let k = 0; k < MAX_FRAMES + 3; k++) {
    deep.hooks.enter(1, 0x20, memory);
    deep.hooks.step(14, 0, memory);
  }
  memory.set(0x28, main + 8); // the innermost f's q = &n, main's, out of view
  deep.hooks.step(15, 0, memory);
  const last = deep.record.steps.at(-1);
  assert.deepEqual([last.frames.length, last.deeper, last.frames[0].id], [MAX_FRAMES, 4, 1]);
  assert.equal(last.frames.at(-1).values[3], `0x${(main + 8).toString(16)}`);
  assert.equal(deep.record.depth(), MAX_FRAMES + 4);
  // Lines 1, 2, 1, 2…: the first on the line the call is on, no step.
  for (let k = 0; k < MAX_STEPS + 5; k++) deep.hooks.step(14 + ((k + 1) % 2), 0, memory);
  assert.equal(deep.record.steps.length, MAX_STEPS);
  assert.equal(deep.record.skipped, 1 + MAX_FRAMES + 3 + 1 + MAX_STEPS + 4 - MAX_STEPS);
  assert.equal(deep.record.steps.at(-1).line, (MAX_STEPS + 4) % 2 ? 1 : 2); // the last, in place of the one before
});

test("the table's rows of a variable by its type, as the view shows them; what it cannot show, in a teacher's words", () => {
  const base = (name, size, encoding) => ({ kind: "base", name, size, encoding });
  const INT = base("int", 4, "signed");
  const point = { kind: "struct", name: "Point", size: 8, members: [{ name: "x", offset: 0, type: INT }, { name: "y", offset: 4, type: INT }] };
  const pointer = (to) => ({ kind: "pointer", name: `${to.name}*`, size: 4, to });
  const vector = (of) => ({ kind: "struct", name: `vector<${of.name}, std::__2::allocator<${of.name}> >`, size: 12, members: [{ name: "__begin_", offset: 0, type: pointer(of) }, { name: "__end_", offset: 4, type: pointer(of) }] });
  const string = { kind: "struct", name: "string", size: 12, members: [{ name: "__rep_", offset: 0, type: INT }] };
  const array = (of, count) => ({ kind: "array", name: `${of.name}[${count ?? ""}]`, size: (count ?? 0) * of.size, of, count });
  const rows = [
    [INT, [["a", "signed", 0, 32]]],
    [base("unsigned char", 1, "unsigned char"), [["a", "char", 0, 8]]],
    [base("bool", 1, "bool"), [["a", "bool", 0, 8]]],
    [base("long double", 16, "float"), [["a", "float", 0, 128]]],
    [{ kind: "enum", name: "Color", size: 4, signed: false, names: new Map([[0, "red"]]) }, [["a", "enum", 0, 32]]],
    [pointer(INT), [["a", "pointer", 0, 32]]],
    [array(array(INT, 2), 2), [["a[0][0]", "signed", 0, 32], ["a[0][1]", "signed", 4, 32], ["a[1][0]", "signed", 8, 32], ["a[1][1]", "signed", 12, 32]]],
    [array(point, 2), [["a[0].x", "signed", 0, 32], ["a[0].y", "signed", 4, 32], ["a[1].x", "signed", 8, 32], ["a[1].y", "signed", 12, 32]]],
    [string, [["a", "string", 0, 96]], "std::string"],
    [vector(INT), [["a", "vector", 0, 96]], "std::vector<int>"],
  ];
  for (const [type, expected, name = type.name] of rows) {
    const shown = rowsOf(type, "a");
    assert.deepEqual(shown.rows.map(({ name, kind, offset, bits }) => [name, kind, offset, bits]), expected, type.name);
    assert.deepEqual([shown.type, shown.indirect], [name, false]);
  }
  assert.deepEqual(rowsOf(vector(INT), "v").rows[0], { name: "v", kind: "vector", offset: 0, bits: 96, begin: 0, end: 4, of: { name: "v", kind: "signed", offset: 0, bits: 32, size: 4 } });
  assert.deepEqual(rowsOf({ kind: "enum", name: "E", size: 1, signed: true, names: new Map([[-1, "none"]]) }, "e").rows[0], { name: "e", kind: "enum", offset: 0, bits: 8, signed: true, names: { "-1": "none" } });
  const reference = rowsOf({ kind: "reference", name: "Point&", size: 4, to: point }, "p");
  assert.deepEqual([reference.type, reference.indirect, reference.rows.map((row) => row.name)], ["Point&", true, ["p.x", "p.y"]]);
  // At most MAX_ROWS, and one that says more are left out.
  const big = rowsOf(array(INT, 1000), "t").rows;
  assert.deepEqual([big.length, big.at(-2).name, big.at(-1).kind], [MAX_ROWS + 1, `t[${MAX_ROWS - 1}]`, "more"]);
  assert.deepEqual(rowsOf(array(point, MAX_ROWS / 2), "t").rows.at(-1).name, `t[${MAX_ROWS / 2 - 1}].y`);
  const wide = { kind: "struct", name: "Wide", size: 600, members: Array.from({ length: 150 }, (_, k) => ({ name: `m${k}`, offset: 4 * k, type: INT })) };
  assert.deepEqual(rowsOf(wide, "w").rows.map((row) => row.kind).join().replace(/(signed,)+/, "…"), "…more");
  assert.equal(rowsOf(wide, "w").rows.length, MAX_ROWS + 1);
  // A string and a vector by their names and members; any other struct by its members.
  const struct = (name, members) => ({ kind: "struct", name, size: 12, members: members.map((member, k) => ({ name: member, offset: 4 * k, type: INT })) });
  const named = [
    [struct("string", ["__rep_"]), ["a"]],
    [struct("std::string", ["x", "__rep_"]), ["a"]],
    [struct("basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> >", ["__rep_"]), ["a"]],
    [struct("basic_string<char, std::char_traits<char> >", ["__rep_"]), ["a"]],
    [struct("string", ["length"]), ["a.length"]],
    [struct("mystring", ["__rep_"]), ["a.__rep_"]],
    [struct("a_string", ["__rep_"]), ["a.__rep_"]],
    [struct("basic_string<wchar_t, std::__2::char_traits<wchar_t> >", ["__rep_"]), ["a.__rep_"]],
    [struct("basic_string<char, std::__21::char_traits<char> >", ["__rep_"]), ["a"]],
    [struct("my_basic_string<char, std::char_traits<char> >", ["__rep_"]), ["a.__rep_"]],
    [struct("strings", ["__rep_"]), ["a.__rep_"]],
    [struct("vector<int>", ["__begin_"]), ["a.__begin_"]],
    [struct("vector<int>", ["__end_"]), ["a.__end_"]],
    [{ ...vector(INT), name: "myvector<int>" }, ["a.__begin_", "a.__end_"]],
    [{ ...vector(INT), name: "vector<int> x" }, ["a.__begin_", "a.__end_"]],
    [{ ...vector(INT), members: [{ name: "__end_", offset: 0, type: pointer(INT) }, { name: "__begin_", offset: 4, type: pointer(INT) }] }, ["a"]],
  ];
  for (const [type, names] of named) assert.deepEqual(rowsOf(type, "a").rows?.map((row) => row.name), names, type.name);
  assert.equal(rowsOf(struct("string", ["__rep_"]), "a").rows[0].kind, "string");
  // std::array as its elements; the library's types by the names a learner writes.
  const stdArray = (of, count) => ({ kind: "struct", name: `array<${of.name}, ${count}UL>`, size: count * of.size, members: [{ name: "__elems_", offset: 0, type: array(of, count) }] });
  const typed = [
    [stdArray(INT, 3), "std::array<int, 3>", ["a[0]", "a[1]", "a[2]"]],
    [stdArray(stdArray(INT, 2), 2), "std::array<std::array<int, 2>, 2>", ["a[0][0]", "a[0][1]", "a[1][0]", "a[1][1]"]],
    [{ ...struct("array<int, 1UL>", ["__elems_"]) }, "array<int, 1UL>", ["a.__elems_"]],
    [{ ...string, name: "const string" }, "const std::string", ["a"]],
    [struct("basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> >", ["__rep_"]), "std::string", ["a"]],
    [vector(INT), "std::vector<int>", ["a"]],
    [{ ...vector(base("double", 8, "float")), name: "const vector<double>" }, "const std::vector<double>", ["a"]],
    [{ kind: "reference", name: "vector<int>&", size: 4, to: vector(INT) }, "std::vector<int>&", ["a"]],
    [pointer(INT), "int*", ["a"]],
  ];
  for (const [type, name, names] of typed) {
    const { type: shownType, rows: shownRows } = rowsOf(type, "a");
    assert.deepEqual([shownType, shownRows.map((row) => row.name)], [name, names], type.name);
  }
  const swapped = rowsOf({ ...vector(INT), members: [{ name: "__end_", offset: 0, type: pointer(INT) }, { name: "__begin_", offset: 4, type: pointer(INT) }] }, "a").rows[0];
  assert.deepEqual([swapped.begin, swapped.end], [4, 0]);
  const refused = [
    [array(INT, null), "jest tablicą bez stałego rozmiaru, której strona nie potrafi pokazać"],
    [vector(point), "jest wektorem elementów typu „Point”, których strona jeszcze nie potrafi pokazać"],
    [vector(vector(INT)), "jest wektorem elementów typu „std::vector<int>”, których strona jeszcze nie potrafi pokazać"],
    [vector(array(INT, null)), "jest wektorem elementów typu „int[]”, których strona jeszcze nie potrafi pokazać"],
    [{ ...vector(INT), members: [{ name: "__begin_", offset: 0, type: INT }, { name: "__end_", offset: 4, type: INT }] }, "jest wektorem, którego elementów strona jeszcze nie potrafi pokazać"],
    [{ ...vector(INT), members: [{ name: "__begin_", offset: 0, type: { kind: "pointer", name: "void*", size: 4, to: null } }, { name: "__end_", offset: 4, type: INT }] }, "jest wektorem, którego elementów strona jeszcze nie potrafi pokazać"],
    [base("empty", 0, "signed"), "jest typu „empty”, którego strona nie potrafi pokazać"],
    [{ ...vector(INT), members: [{ name: "__begin_", offset: 0, type: { kind: "reference", name: "int&", size: 4, to: INT } }, { name: "__end_", offset: 4, type: INT }] }, "jest wektorem elementów typu „int”, których strona jeszcze nie potrafi pokazać"],
    [base("huge", 32, "unsigned"), "jest typu „huge”, którego strona nie potrafi pokazać"],
    [array(base("wide", 4, "signed char"), 2), "jest typu „wide”, którego strona nie potrafi pokazać"],
    [base("__int128", 16, "signed"), null],
    [base("wchar_t", 4, "signed char"), "jest typu „wchar_t”, którego strona nie potrafi pokazać"],
    [base("half", 2, "float"), "jest typu „half”, którego strona nie potrafi pokazać"],
    [{ kind: "enum", name: "Big", size: 16, signed: true, names: new Map() }, "jest typu „Big”, którego strona nie potrafi pokazać"],
    [{ kind: "void", name: "void", size: 0 }, "jest typu „void”, którego strona nie potrafi pokazać"],
  ];
  for (const [type, why] of refused) assert.deepEqual(rowsOf(type, "a").why ?? null, why, type.name);
  // A member that is a reference (a lambda's capture): where it refers, as a pointer.
  const holder = { kind: "struct", name: "Holder", size: 4, members: [{ name: "r", offset: 0, type: { kind: "reference", name: "int&", size: 4, to: INT } }] };
  assert.deepEqual(rowsOf(holder, "a"), { type: "Holder", indirect: false, rows: [{ name: "a.r", kind: "pointer", offset: 0, bits: 32 }] });
  // A pointer to a function, said to be one: the view names the function.
  const chosen = { kind: "pointer", name: "int (*)(int)", size: 4, to: { kind: "function", name: "int (int)", size: 0 } };
  assert.deepEqual(rowsOf(chosen, "f").rows, [{ name: "f", kind: "pointer", offset: 0, bits: 32, to: "function" }]);
});

test("a value's text from its bits: each width signed and unsigned, bool, char, float, a string cut past 200 bytes; ? where it cannot be read; the rows past the most", () => {
  const row = (name, kind, offset, bits) => ({ name, kind, offset, bits });
  const rows = [
    row("s8", "signed", 0, 8),
    row("u8", "unsigned", 1, 8),
    row("s16", "signed", 2, 16),
    row("u16", "unsigned", 4, 16),
    row("u32", "unsigned", 8, 32),
    row("s64", "signed", 16, 64),
    row("b", "bool", 24, 8),
    row("ch", "char", 25, 8),
    row("f", "float", 28, 32),
    row("text", "string", 32, 96),
    { name: "…", kind: "more", offset: 44, bits: 0 },
  ];
  const kinds = {
    source: "",
    lines: [1, 2],
    variables: [],
    functions: [
      {
        id: 0,
        name: "main",
        line: 1,
        main: true,
        returns: false,
        variables: [
          { name: "v", type: "T", line: 1, frame: 0, scope: [10, 11], rows },
          // The last bytes of memory hold less than its 4; the last 4, all of it.
          { name: "far", type: "int", line: 1, frame: 0x3fe - main, scope: [10, 11], rows: [int("far")] },
          { name: "end", type: "int", line: 1, frame: 0x3fc - main, scope: [10, 11], rows: [int("end")] },
        ],
      },
    ],
    sites: { first: 10, lines: [1, 2], functions: [0, 0] },
  };
  const view = new DataView(new ArrayBuffer(0x400));
  let text = null; // what the string's bytes are, or null where they cannot be read
  const memory = { view, string: (at, max) => text && new TextEncoder().encode(text).subarray(0, max) };
  const record = recordTraceSteps(kinds, { read: () => new Uint8Array(0), write() {} });
  const hooks = record.callbacks;
  hooks.enter(0, main, memory);
  const cases = [
    [[0xff, 0xff, 0xffff, 0xffff, 0x01020304, -2n, 1, 65, 0x3fc00000, "Ola"], "-1 255 -1 65535 16909060 -2 true 'A' 1.5 \"Ola\" …"],
    [[0x80, 0x80, 0x8000, 0x8000, 0xffffffff, 1n << 40n, 0, 10, 0xbf800000, "a".repeat(201)], `-128 128 -32768 32768 4294967295 1099511627776 false '\\n' -1 "${"a".repeat(200)}… …`],
    [[1, 2, 3, 4, 5, 6n, 1, 0x7a, 0, null], "1 2 3 4 5 6 true 'z' 0 ? …"],
    [[1, 2, 3, 4, 5, 6n, 1, 0x7a, 0, "b".repeat(200)], `1 2 3 4 5 6 true 'z' 0 "${"b".repeat(200)}" …`],
    // cut before a letter of two bytes that the 200th begins, not inside it
    [[1, 2, 3, 4, 5, 6n, 1, 0x7a, 0, `${"c".repeat(199)}żółw`], `1 2 3 4 5 6 true 'z' 0 "${"c".repeat(199)}… …`],
    [[1, 2, 3, 4, 5, 6n, 1, 0x7a, 0, `${"c".repeat(198)}żółw`], `1 2 3 4 5 6 true 'z' 0 "${"c".repeat(198)}ż… …`],
  ];
  for (const [k, [[s8, u8, s16, u16, u32, s64, b, ch, f, string], shownText]] of cases.entries()) {
    const at = main;
    view.setUint8(at, s8);
    view.setUint8(at + 1, u8);
    view.setUint16(at + 2, s16, true);
    view.setUint16(at + 4, u16, true);
    view.setUint32(at + 8, u32, true);
    view.setBigInt64(at + 16, s64, true);
    view.setUint8(at + 24, b);
    view.setUint8(at + 25, ch);
    view.setUint32(at + 28, f, true);
    view.setUint32(at + 32, 1, true); // (the string's own bytes: given)
    text = string;
    view.setInt32(0x3fc, 7 + k, true);
    hooks.step(10 + (k % 2), 0, memory); // (a line of its own each time: a step each)
    const [values, far, end] = [record.steps.at(-1).frames[0].values.slice(0, -2), ...record.steps.at(-1).frames[0].values.slice(-2)];
    assert.equal(values.join(" "), shownText);
    assert.deepEqual([far, end], ["?", String(7 + k)]);
  }
});
