// The line trace of the programs built for WebAssembly: the steps recorded
// for a dialogue with each program, and as `node run.mjs --steps` lists
// them; and how web/steps.mjs bounds the steps it keeps.
//
//   WASM_MODULE=<the module of the programs, .wasm> node --test test/steps.test.mjs
//
// The dialogues are skipped without WASM_MODULE (as when the page's tests
// run alone).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { MAX_FRAMES, MAX_STEPS, recordSteps } from "../steps.mjs";
import { NeedInput, runProgram } from "../wasi.mjs";

const { WASM_MODULE } = process.env;
const withModule = { skip: !WASM_MODULE && "needs WASM_MODULE" };
const run = new URL("../run.mjs", import.meta.url).pathname;

// `node run.mjs --steps` (the listing), as a learner or a teacher runs it.
function steps(program, input, options = []) {
  const { status, stdout, stderr } = spawnSync(process.execPath, [run, "--steps", ...options, WASM_MODULE, program], {
    input,
    encoding: "latin1",
  });
  assert.equal(stderr, "");
  assert.equal(status, 0);
  return stdout;
}

// The same steps, recorded in this process (as the page records them), in
// short: each step's line (with "!" for the state main returns with, where
// it returns, and "?" for the state it waits for input in), and after a
// colon the variables that changed, from the second step on (at the first,
// all are 0). With `wait`, the input is left open at its end.
let compiled = null;
let table = null;
async function short(name, input, { wait = false } = {}) {
  compiled ??= WebAssembly.compile(readFileSync(WASM_MODULE));
  table ??= JSON.parse(readFileSync(WASM_MODULE.replace(/\.wasm$/, ".trace.json"), "utf8"));
  const program = table[name];
  const bytes = new TextEncoder().encode(input);
  let at = 0;
  const record = recordSteps(program, {
    read(max) {
      if (wait && at === bytes.length) throw new NeedInput();
      const part = bytes.subarray(at, at + max);
      at += part.length;
      return part;
    },
    write() {},
  });
  try {
    await runProgram(await compiled, name, record.callbacks);
  } catch (e) {
    if (!(e instanceof NeedInput)) throw e;
  }
  return record.steps
    .map((step, i) => {
      const at = step.line + (step.ended ? "!" : step.waiting ? "?" : "");
      const before = record.steps[i - 1];
      const changed = program.variables.flatMap(({ name: variable }, j) =>
        before && step.values[j] !== before.values[j] ? [`${variable}=${step.values[j]}`] : [],
      );
      return changed.length > 0 ? `${at}:${changed.join(",")}` : at;
    })
    .join(" ");
}

// program, input, steps: for each a triangle of each kind, no triangle,
// division by zero, a failed read, and the values that show how a float, an
// int and a long double are written.
const dialogues = [
  ["sidekind", "2 2 2\n", "16 17 18 19:a=2 20 21:b=2 22 26:c=2 31 32 38 39:p=3 43:h=3 44 47:P=1.7320508 48!"],
  ["sidekind", "2 2 3\n", "16 17 18 19:a=2 20 21:b=2 22 26:c=3 31 33 34 38 39:p=3.5 43:h=3.9375 44 47:P=1.9843135 48!"],
  ["sidekind", "3 4 5\n", "16 17 18 19:a=3 20 21:b=4 22 26:c=5 31 33 36 38 39:p=6 43:h=36 44 47:P=6 48!"],
  // main returns at its return: the end is there, not at the closing brace
  ["sidekind", "1 2 5\n", "16 17 18 19:a=1 20 21:b=2 22 26:c=5 27 28 28!"],
  ["sidekind", "x\n", "16 17 18 19 20 21 22 26 27 28 28!"],
  // float's 0.1 as 0.1; the long double product to the digits that tell it from its neighbours
  ["sidekind", "0.1 0.1 0.1\n",
   "16 17 18 19:a=0.1 20 21:b=0.1 22 26:c=0.1 31 32 38 39:p=0.15 43:h=0.000018750005774200612096467470019263133 44 47:P=0.004330128 48!"],
  ["sidekind", "3e38 3e38 3e38\n", "16 17 18 19:a=3e+38 20 21:b=3e+38 22 26:c=3e+38 31 32 38 39:p=inf 43:h=inf 46 47:P=inf 48!"],
  // the area too small for a float: line 46, and it stays 0
  ["sidekind", "1e-30 1e-30 1e-30\n",
   "16 17 18 19:a=1e-30 20 21:b=1e-30 22 26:c=1e-30 31 32 38 39:p=1.5e-30 43:h=1.8750000237830764954098297837710355e-121 46 47 48!"],
  ["maxpick", "3 2 1\n", "8 9 10 11:a=3 12 13:b=2 14 18:c=1 19 26!"],
  ["maxpick", "1 3 2\n", "8 9 10 11:a=1 12 13:b=3 14 18:c=2 20 21 26!"],
  ["maxpick", "1 2 3\n", "8 9 10 11:a=1 12 13:b=2 14 18:c=3 20 22 23 26!"],
  ["maxpick", "2 2 1\n", "8 9 10 11:a=2 12 13:b=2 14 18:c=1 20 22 25 26!"],
  ["maxpick", "x\n", "8 9 10 11 12 13 14 18 20 22 23 26!"],
  ["giftgap", "30\n", "9 10 14:x=30 15 17 18 21!"],
  ["giftgap", "10\n", "9 10 14:x=10 15 17 20 21!"],
  ["giftgap", "x\n", "9 10 14 15 17 20 21!"],
  ["giftgap", "2147483647\n", "9 10 14:x=2147483647 15 17 18 21!"],
  ["divprompt", "10 5\n", "9 10 11 12:a=10 13 16:b=5 18 19 22!"],
  ["divprompt", "10 3\n", "9 10 11 12:a=10 13 16:b=3 18 21 22!"],
  ["divprompt", "7 0\n", "9 10 11 12:a=7 13 16 17 22!"],
  ["divprompt", "x\n", "9 10 11 12 13 16 17 22!"],
  ["divprompt", "-2147483648 -1\n", "9 10 11 12:a=-2147483648 13 16:b=-1 18 19 22!"],
  // both numbers read on one line: one step
  ["divtest", "10 5\n", "9 12:a=10,b=5 14 15 18!"],
  ["divtest", "10 3\n", "9 12:a=10,b=3 14 17 18!"],
  ["divtest", "7 0\n", "9 12:a=7 13 18!"],
  ["divtest", "7 x\n", "9 12:a=7 13 18!"],
  ["signcheck", "5\n", "9 11:x=5 12 17!"],
  ["signcheck", "-5\n", "9 11:x=-5 13 14 17!"],
  ["signcheck", "0\n", "9 11 13 16 17!"],
  ["signcheck", "x\n", "9 11 13 16 17!"],
  ["evenum", "4\n", "8 9 11:a=4 12 15!"],
  ["evenum", "7\n", "8 9 11:a=7 14 15!"],
  ["evenum", "x\n", "8 9 11 12 15!"],
];

for (const [program, input, expected] of dialogues) {
  test(`${program} ${JSON.stringify(input)}: the lines and the values`, withModule, async () => {
    assert.equal(await short(program, input), expected);
  });
}

// With the input left open, as on the web page: the program waits at its
// end, with what the line it waits at has read so far.
const waits = [
  ["divtest", "12\n", "9 9?:a=12"], // a read, the line break skipped, b not begun
  ["divtest", "", "9 9?"],
  ["evenum", "\n", "8 9 9?"], // an empty line: taken, as white space
  ["evenum", "8", "8 9 9?"], // 8 might go on: a is not set yet
  ["sidekind", "3 4\n5", "16 17 18 19:a=3 20 21:b=4 22 22?"],
  ["giftgap", "25\n", "9 10 14:x=25 15 17 18 21!"], // the end comes all the same
];
for (const [program, input, expected] of waits) {
  test(`${program} ${JSON.stringify(input)}, the input left open: the step it waits at`, withModule, async () => {
    assert.equal(await short(program, input, { wait: true }), expected);
  });
}

test("a listing whole: the source of each line, the output and the input taken so far", withModule, () => {
  assert.equal(
    steps("divprompt", "7 0 9\n"),
    `divprompt: 8 steps, then status 0
step 1, line 9: std::cout << "Sprawdzamy divtest " << std::endl;
  a = 0, b = 0
step 2, line 10: std::cout << "Podaj pierwsza liczbe";
  output: "Sprawdzamy divtest \\n"
step 3, line 11: std::cin >> a;
  output: "Sprawdzamy divtest \\nPodaj pierwsza liczbe"
step 4, line 12: std::cout << "Podaj druga liczbe";
  a = 7
  input taken: "7"
step 5, line 13: std::cin >> b;
  output: "Sprawdzamy divtest \\nPodaj pierwsza liczbePodaj druga liczbe"
step 6, line 16: if (b == 0)
  input taken: "7 0"
step 7, line 17: std::cout << "Nie mo\\xBF" "na dzielic przez zero" << std::endl; // 0xBF: z with a dot, Windows-1250
step 8, line 22, the end: }
  output: "Sprawdzamy divtest \\nPodaj pierwsza liczbePodaj druga liczbeNie mo\\xbfna dzielic przez zero\\n"
`,
  );
});

test("a listing with the input left open ends at the step it waits at", withModule, () => {
  const listing = steps("divtest", "12\n", ["--wait"]);
  assert.match(listing, /^divtest: 2 steps, then waits for input\n/);
  assert.match(listing, /\nstep 2, line 9, waiting: std::cin >> a >> b;\n {2}a = 12\n {2}input taken: "12\\n"\n$/);
});

// A memory for the recording tests: a DataView, the globals' table at 0x100,
// and std::strings by address.
function memoryOf(strings = {}) {
  const view = new DataView(new ArrayBuffer(0x400));
  return { view, string: (address, max) => strings[address]?.subarray(0, max) ?? null };
}
const scalar = (name, kind, bits, offset = 0) => ({ name, kind, bits, offset });
const variable = (name, ...rows) => ({ name, type: "t", rows: rows.length > 0 ? rows : [scalar(name, "signed", 32)] });
const MAIN = 0x300; // main's table of its variables' addresses
const GLOBALS = 0x100;

test("recording: the variables of every kind and width read from memory, the bytes given, taken and written, the step a run waits at", () => {
  const variables = [
    ["c", "signed", 8, 0, (v) => v.setInt8(0, -5), "-5"],
    ["u8", "unsigned", 8, 1, (v) => v.setUint8(1, 250), "250"],
    ["s", "signed", 16, 2, (v) => v.setInt16(2, -300, true), "-300"],
    ["u16", "unsigned", 16, 4, (v) => v.setUint16(4, 65000, true), "65000"],
    ["i", "signed", 32, 8, (v) => v.setInt32(8, -70000, true), "-70000"],
    ["u", "unsigned", 32, 12, (v) => v.setUint32(12, 4000000000, true), "4000000000"],
    ["l", "signed", 64, 16, (v) => v.setBigInt64(16, -5000000000n, true), "-5000000000"],
    ["ul", "unsigned", 64, 24, (v) => v.setBigUint64(24, 18000000000000000000n, true), "18000000000000000000"],
    ["f", "float", 32, 32, (v) => v.setFloat32(32, 0.1, true), "0.1"],
    ["d", "float", 64, 40, (v) => v.setFloat64(40, -2.5, true), "-2.5"],
    ["q", "float", 128, 48, (v) => v.setBigUint64(56, 0x3fff_8000_0000_0000n, true), "1.5"],
    ["ok", "bool", 8, 64, (v) => v.setUint8(64, 1), "true"],
    ["letter", "char", 8, 65, (v) => v.setUint8(65, 0x61), "'a'"],
  ];
  const program = {
    variables: variables.map(([name, kind, bits]) => variable(name, scalar(name, kind, bits))),
    functions: [{ id: 4, name: "main", main: true, line: 2, variables: [] }],
  };
  const memory = memoryOf();
  const { view } = memory;
  variables.forEach(([, , , address], i) => view.setUint32(GLOBALS + 4 * i, 0x200 + address, true));
  const input = [new Uint8Array([0x31, 0x32, 0x0a])];
  const written = [];
  const record = recordSteps(program, {
    read: () => {
      if (input.length === 0) throw new NeedInput();
      return input.shift();
    },
    write: (bytes) => written.push(bytes),
  }, () => ({ more: true }));
  const { callbacks } = record;
  callbacks.enter(4, MAIN, GLOBALS, memory);
  callbacks.step(3, MAIN, 0, memory);
  callbacks.step(4, MAIN, 0, memory);
  for (const [, , , , set] of variables) set(new DataView(view.buffer, 0x200));
  assert.equal(callbacks.read(10, memory).length, 3);
  callbacks.write(new Uint8Array(4));
  callbacks.step(5, MAIN, 1, memory); // one byte read but not taken yet
  assert.throws(() => callbacks.read(10, memory), NeedInput);
  assert.throws(() => callbacks.read(10), NeedInput); // without the memory: no step
  callbacks.step(6, MAIN, 0, memory);
  callbacks.leave(0, MAIN, 0, memory); // the end, where main returned from a line of its own
  assert.equal(written.length, 1);
  const zeros = variables.map(([, kind]) => (kind === "bool" ? "false" : kind === "char" ? "'\\0'" : "0"));
  const values = variables.map(([, , , , , shown]) => shown);
  const frames = [{ id: 4, from: null, at: MAIN, values: [] }];
  const state = { frames, deeper: 0, ended: false, more: true };
  assert.deepEqual(record.steps, [
    { line: 3, taken: 0, written: 0, values: zeros, ...state },
    { line: 4, taken: 0, written: 0, values: zeros, ...state },
    { line: 5, taken: 2, written: 4, values, ...state },
    { line: 5, taken: 3, written: 4, values, ...state, waiting: true },
    { line: 6, taken: 3, written: 4, values, ...state },
    { line: 6, taken: 3, written: 4, values, ...state, ended: true },
  ]);
  assert.deepEqual([...record.reached], [3, 4, 5, 6]);
  // before any step, a run that waits records nothing; main left at once ends where it began
  const early = recordSteps(program, { read: () => { throw new NeedInput(); }, write() {} });
  early.callbacks.enter(4, MAIN, GLOBALS, memory);
  assert.throws(() => early.callbacks.read(1, memory), NeedInput);
  early.callbacks.leave(7, MAIN, 0, memory);
  assert.deepEqual(early.steps.map(({ line, ended }) => [line, ended]), [[7, true]]);
  const none = recordSteps(program, { read() {}, write() {} });
  none.callbacks.enter(4, MAIN, GLOBALS, memory);
  none.callbacks.leave(0, MAIN, 0, memory);
  assert.deepEqual(none.steps.map(({ line, ended }) => [line, ended]), [[2, true]]);
});

test("recording the calls: each with the line it was called from and its variables in scope, by rows", () => {
  const program = {
    variables: [],
    functions: [
      { id: 0, name: "main", main: true, line: 10, variables: [
        variable("n"),
        variable("p", scalar("p.x", "signed", 32, 0), scalar("p.y", "signed", 32, 4)),
        variable("name", { name: "name", kind: "string", offset: 0, bits: 0 }),
      ] },
      { id: 1, name: "twice", line: 3, variables: [{ ...variable("r"), indirect: true }] },
      { id: 2, name: "seed", line: 1, variables: [] },
    ],
  };
  const memory = memoryOf({ 0x40: new TextEncoder().encode('Ala "ma"\nkota') });
  const { view } = memory;
  const TWICE = 0x2f0;
  view.setUint32(MAIN + 4, 0x20, true); // p in scope at 0x20; n (slot 0) not yet
  view.setUint32(MAIN + 8, 0x40, true);
  view.setInt32(0x20, 3, true);
  view.setInt32(0x24, -4, true);
  view.setUint32(0x10, 0x20, true); // r refers to p.x, through its place at 0x10
  view.setUint32(TWICE, 0x10, true);
  const record = recordSteps(program, { read() {}, write() {} });
  const c = record.callbacks;
  c.enter(2, 0x2e0, GLOBALS, memory); // a function called before main, by an initializer
  c.step(1, 0x2e0, 0, memory);
  c.leave(1, 0x2e0, 0, memory);
  c.enter(9, 0x2d0, GLOBALS, memory); // another program's function: not this run's
  c.step(99, 0x2d0, 0, memory);
  c.leave(99, 0x2d0, 0, memory);
  c.enter(0, MAIN, GLOBALS, memory);
  c.step(11, MAIN, 0, memory);
  c.step(11, MAIN, 0, memory); // the same line again, in parts: one step
  c.enter(1, TWICE, GLOBALS, memory);
  c.step(4, TWICE, 0, memory);
  c.step(5, 0x999, 0, memory); // a table of no call: not this run's
  c.leave(5, TWICE, 0, memory); // a function's return is not the end
  view.setUint32(MAIN, 0x30, true);
  view.setInt32(0x30, 7, true);
  c.step(12, MAIN, 0, memory);
  c.enter(1, TWICE, GLOBALS, memory);
  c.step(4, TWICE, 0, memory);
  c.step(13, MAIN, 0, memory); // twice left by an exception, caught in main
  c.leave(14, MAIN, 0, memory);
  c.enter(1, TWICE, GLOBALS, memory); // after the end (a destructor at exit): not shown
  c.step(4, TWICE, 0, memory);
  const p = ["3", "-4", '"Ala \\"ma\\"\\nkota"'];
  const main = (values) => ({ id: 0, from: null, at: MAIN, values });
  const twice = { id: 1, from: 11, at: TWICE, values: ["3"] };
  assert.deepEqual(
    record.steps.map(({ line, frames, ended }) => ({ line, frames, ended })),
    [
      { line: 1, frames: [{ id: 2, from: null, at: 0x2e0, values: [] }], ended: false },
      { line: 11, frames: [main([null, ...p])], ended: false },
      { line: 4, frames: [main([null, ...p]), twice], ended: false },
      { line: 12, frames: [main(["7", ...p])], ended: false },
      { line: 4, frames: [main(["7", ...p]), { ...twice, from: 12 }], ended: false },
      { line: 13, frames: [main(["7", ...p])], ended: false },
      { line: 14, frames: [main(["7", ...p])], ended: true },
    ],
  );
  assert.deepEqual([...record.reached].sort((a, b) => a - b), [1, 4, 11, 12, 13, 14]);
});

test("a variable being made on its call's line is shown from the next step; one left on the way out, as main's last step had it", () => {
  const program = {
    variables: [],
    functions: [
      { id: 0, name: "main", main: true, line: 1, variables: [{ ...variable("i"), line: 7 }, { ...variable("result"), line: 5 }] },
      { id: 1, name: "f", line: 2, variables: [] },
    ],
  };
  const memory = memoryOf();
  const { view } = memory;
  view.setInt32(0x40, 24, true);
  view.setInt32(0x44, 2, true);
  const record = recordSteps(program, { read() {}, write() {} });
  const c = record.callbacks;
  const main = () => record.steps.at(-1).frames[0].values;
  c.enter(0, MAIN, 0, memory);
  c.step(5, MAIN, 0, memory); // long long result = f();
  assert.deepEqual(main(), [null, null]);
  view.setUint32(MAIN + 4, 0x40, true); // result's scope begins
  c.enter(1, 0x200, 0, memory);
  c.step(2, 0x200, 0, memory);
  assert.deepEqual(main(), [null, null], "made while f runs");
  c.leave(2, 0x200, 0, memory);
  c.step(6, MAIN, 0, memory);
  assert.deepEqual(main(), [null, "24"]);
  c.step(7, MAIN, 0, memory); // for (int i = 0; ...)
  view.setUint32(MAIN, 0x44, true);
  c.step(8, MAIN, 0, memory);
  assert.deepEqual(main(), ["2", "24"]);
  c.step(7, MAIN, 0, memory); // the loop's test again: i stays
  assert.deepEqual(main(), ["2", "24"]);
  view.setUint32(MAIN, 0, true); // i's scope ends; so does result's on the way out
  c.step(9, MAIN, 0, memory);
  assert.deepEqual(main(), [null, "24"]);
  view.setUint32(MAIN + 4, 0, true);
  c.leave(9, MAIN, 0, memory);
  assert.deepEqual([record.steps.at(-1).ended, main()], [true, [null, "24"]]);
  // main left before any step of its own: nothing to take its variables from
  const early = recordSteps(program, { read() {}, write() {} });
  early.callbacks.enter(0, MAIN, 0, memory);
  early.callbacks.leave(3, MAIN, 0, memory);
  assert.deepEqual(early.steps.map(({ line, frames }) => [line, frames[0].values]), [[3, [null, null]]]);
});

test("a read before any call of the program (a library's initializer) waits, and records no step", () => {
  const program = { variables: [], functions: [{ id: 0, name: "main", main: true, line: 1, variables: [] }] };
  const record = recordSteps(program, { read: () => { throw new NeedInput(); }, write() {} });
  assert.throws(() => record.callbacks.read(1, memoryOf()), NeedInput);
  assert.deepEqual(record.steps, []);
});

test("a function entered again at the same place, left by an exception before: one call of it", () => {
  const program = { variables: [], functions: [{ id: 0, name: "main", main: true, line: 1, variables: [] }, { id: 1, name: "f", line: 2, variables: [] }] };
  const memory = memoryOf();
  const record = recordSteps(program, { read() {}, write() {} });
  const c = record.callbacks;
  c.enter(0, MAIN, 0, memory);
  c.enter(1, 0x200, 0, memory);
  c.step(3, 0x200, 0, memory);
  c.enter(1, 0x200, 0, memory); // thrown out of, caught in main, called again
  c.step(3, 0x200, 0, memory);
  assert.deepEqual(record.steps.map(({ frames }) => frames.map(({ id }) => id)), [[0, 1], [0, 1]]);
});

test("rows that cannot be read are ?, a long string is cut, an array's rows past the bound are …", () => {
  const long = new TextEncoder().encode("x".repeat(201));
  const memory = memoryOf({ 0x60: long });
  const { view } = memory;
  const size = view.byteLength;
  const program = {
    variables: [],
    functions: [
      { id: 0, name: "main", main: true, line: 1, variables: [
        variable("s", { name: "s", kind: "string", offset: 0, bits: 0 }),
        variable("t", { name: "t", kind: "string", offset: 0, bits: 0 }),
        { ...variable("r"), indirect: true },
        variable("end", scalar("end", "signed", 32)),
        variable("past", scalar("past", "signed", 32)),
        variable("a", scalar("a[0]", "signed", 32), { name: "…", kind: "more", offset: 0, bits: 0 }),
      ] },
    ],
  };
  view.setUint32(MAIN, 0x60, true);
  view.setUint32(MAIN + 4, 0x70, true); // no string there
  view.setUint32(MAIN + 8, 0x80, true); // a reference to nothing: its place holds 0
  view.setUint32(MAIN + 12, size - 4, true); // the last word of memory
  view.setInt32(size - 4, -7, true);
  view.setUint32(MAIN + 16, size - 3, true); // past the end
  view.setUint32(MAIN + 20, 0x90, true);
  const record = recordSteps(program, { read() {}, write() {} });
  record.callbacks.enter(0, MAIN, size - 2, memory); // a table of program-wide variables past the end: none
  record.callbacks.step(2, MAIN, 0, memory);
  assert.deepEqual(record.steps[0].frames[0].values, [`"${"x".repeat(200)}…`, "?", "?", "-7", "?", "0", "…"]);
  const globals = recordSteps({ ...program, variables: [variable("g")] }, { read() {}, write() {} });
  globals.callbacks.enter(0, MAIN, size - 2, memory);
  globals.callbacks.step(2, MAIN, 0, memory);
  assert.deepEqual(globals.steps[0].values, ["?"]);
  // a table in the memory's last word, and a string of just the bound: whole
  view.setUint32(size - 4, size - 4, true);
  const exact = memoryOf({ 0x60: long.subarray(0, 200) });
  new Uint8Array(exact.view.buffer).set(new Uint8Array(view.buffer));
  const last = recordSteps({ ...program, variables: [variable("g")] }, { read() {}, write() {} });
  last.callbacks.enter(0, MAIN, size - 4, exact);
  last.callbacks.step(2, MAIN, 0, exact);
  assert.deepEqual([last.steps[0].values, last.steps[0].frames[0].values[0]], [[String(size - 4)], `"${"x".repeat(200)}"`]);
});

test("a deep recursion keeps its innermost calls and counts the others; a value out of memory is ?", () => {
  const program = { variables: [variable("g")], functions: [{ id: 0, name: "main", main: true, line: 1, variables: [] }, { id: 1, name: "f", line: 5, variables: [variable("n")] }] };
  const memory = memoryOf();
  memory.view.setUint32(GLOBALS, 0x7fffffff, true); // g's address, past the memory's end
  const record = recordSteps(program, { read() {}, write() {} });
  const c = record.callbacks;
  c.enter(0, MAIN, GLOBALS, memory);
  for (let depth = 1; depth <= MAX_FRAMES + 4; depth++) {
    c.enter(1, MAIN - 0x10 * depth, GLOBALS, memory);
    c.step(6, MAIN - 0x10 * depth, 0, memory);
  }
  const last = record.steps.at(-1);
  assert.equal(last.frames.length, MAX_FRAMES);
  assert.equal(last.deeper, 5);
  assert.deepEqual(last.frames.at(-1), { id: 1, from: 6, at: MAIN - 0x10 * (MAX_FRAMES + 4), values: [null] });
  assert.deepEqual(last.values, ["?"]);
  assert.deepEqual(record.steps[0].frames.map(({ id }) => id), [0, 1]);
});

test("a run that goes on and on keeps its first steps and its last", () => {
  const program = { variables: [variable("i")], functions: [{ id: 0, name: "main", main: true, line: 1, variables: [] }] };
  const memory = memoryOf();
  memory.view.setUint32(GLOBALS, 0x200, true);
  const record = recordSteps(program, { read: () => new Uint8Array(0), write: () => {} });
  record.callbacks.enter(0, MAIN, GLOBALS, memory);
  for (let i = 1; i <= MAX_STEPS + 500; i++) {
    memory.view.setInt32(0x200, i, true);
    record.callbacks.step(7 + (i % 2), MAIN, 0, memory);
  }
  record.callbacks.leave(9, MAIN, 0, memory);
  assert.equal(record.steps.length, MAX_STEPS);
  assert.equal(record.skipped, 501);
  assert.deepEqual(record.steps[MAX_STEPS - 2].values, [String(MAX_STEPS - 1)]);
  assert.deepEqual(record.steps.at(-1), {
    line: 9, taken: 0, written: 0, values: [String(MAX_STEPS + 500)], frames: [{ id: 0, from: null, at: MAIN, values: [] }], deeper: 0, ended: true,
  });
  assert.deepEqual([...record.reached].sort(), [7, 8, 9]);
});
