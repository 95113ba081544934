// The trace put into programs by web/tools/trace/instrument.mjs, against gdb:
// learner-style programs (test/steps/<name>/main.cpp, with input.txt as
// their input), and our own with inputs of their own, built with the
// pinned compiler into one traced module, made smaller as a page's is,
// each run with its steps recorded, and each built natively with clang at
// -O0 -g and stepped with gdb's `step` (test/gdb-steps.py). Every stop
// must be the same, in the same order: the function, how deep, the line,
// and the values of its call's variables that gdb and the page both show
// (gdb shows whatever memory holds where the page shows "?": those are
// left out); and the run must write and exit as the native program does.
//
//   node --test test/gdb.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { tracedModule } from "../tools/trace/compile.mjs";
import { optimiseModule } from "../tools/trace/optimise.mjs";
import { recordTraceSteps as recordSteps } from "../common/trace-steps.mjs";
import { shapeOf } from "../common/steps.mjs";
import { showValue } from "../common/values.mjs";
import { runProgram } from "../common/wasi.mjs";

const folder = new URL("steps/", import.meta.url).pathname;
const learners = readdirSync(folder).sort();
// And our own programs, each with inputs that take it down each of its
// ways: a triangle of each kind, no triangle, division by zero, a failed
// read, numbers at the ends of their range.
const root = new URL("../../", import.meta.url).pathname;
const OURS = {
  sidekind: ["2 2 2\n", "2 2 3\n", "3 4 5\n", "1 2 5\n", "x\n", "0.1 0.1 0.1\n", "3e38 3e38 3e38\n", "1e-30 1e-30 1e-30\n"],
  maxpick: ["3 2 1\n", "1 3 2\n", "1 2 3\n", "2 2 1\n", "x\n"],
  giftgap: ["30\n", "10\n", "x\n", "2147483647\n"],
  divprompt: ["10 5\n", "10 3\n", "7 0\n", "x\n", "-2147483648 -1\n"],
  divtest: ["10 5\n", "10 3\n", "7 0\n", "7 x\n"],
  signcheck: ["5\n", "-5\n", "0\n", "x\n"],
  evenum: ["4\n", "7\n", "x\n"],
};
const names = [...learners, ...Object.keys(OURS)];
const sourceOf = (name) => join(name in OURS ? root : folder, name, "main.cpp");
const sources = Object.fromEntries(names.map((name) => [name, readFileSync(sourceOf(name), "utf8")]));
const inputOf = (name) => (existsSync(join(folder, name, "input.txt")) ? readFileSync(join(folder, name, "input.txt")) : Buffer.alloc(0));
// Each run compared: a program and its input.
const runs = [
  ...learners.map((name) => ({ name, input: inputOf(name), label: name })),
  ...Object.entries(OURS).flatMap(([name, inputs]) => inputs.map((input) => ({ name, input: Buffer.from(input), label: `${name} ${JSON.stringify(input)}` }))),
];

// clang (19, Debian 12's nearest to the pinned compiler, first) and gdb.
const works = (command) => spawnSync(command, ["--version"]).status === 0;
const clang = ["clang++-19", "clang++-18", "clang++-17", "clang++-16", "clang++"].find(works);
const gdb = works("gdb") ? "gdb" : null;
const missing = [!clang && "clang++", !gdb && "gdb"].filter(Boolean).join(" and ");

async function traced() {
  const { module, table, refused } = await tracedModule(names, sources, readFileSync(new URL("../tools/trace/runtime.cpp", import.meta.url), "utf8"));
  // (Made smaller as a page's is.)
  return { module: await WebAssembly.compile(optimiseModule(module)), table, refused };
}

// A function by its own name, as both name it: gdb with its class and
// its parameters (Student::mean(), main::$_0::operator()), the page not.
const plain = (name) => name.replace(/\(.*$/, "").replace(/^.*::/, "");

// One run of program `name` on `input` (bytes): its output, its status,
// and its steps, each with its innermost call's function (its entry, with
// its rows).
async function runTraced({ module, table }, name, input) {
  const out = [];
  const program = table.programs[name];
  const { functions } = shapeOf(program);
  const record = recordSteps(program, {
    read(max) {
      const bytes = input.subarray(0, max);
      input = input.subarray(bytes.length);
      return bytes;
    },
    write: (bytes) => out.push(Buffer.from(bytes)),
  });
  const status = await runProgram(module, name, record.callbacks);
  const steps = record.steps.map((step) => ({ ...step, fn: functions.get(step.frames.at(-1).id) }));
  return { status, output: Buffer.concat(out).toString("latin1"), steps };
}

// Of each step, "<depth> <function> <line>", and its call's rows by name:
// their values as gdb prints them (a char by its code), where they are
// given and gdb shows them too.
async function pageRun(traced, name, input) {
  const { status, output, steps } = await runTraced(traced, name, input);
  const stops = steps.map(({ frames, fn, line }) => {
    const { values } = frames.at(-1);
    const rows = new Map(fn.rows.flatMap((row, j) => (values[j] === null ? [] : [[row.name, { kind: row.kind, value: values[j] }]])));
    return { stop: `${frames.length} ${plain(fn.name)} ${line}`, rows };
  });
  return { status, output, stops };
}

function nativeRun(dir, name, input) {
  const program = join(dir, name);
  if (!existsSync(program)) {
    const built = spawnSync(clang, ["-std=c++17", "-O0", "-g", "-o", program, sourceOf(name)], { encoding: "utf8" });
    assert.equal(built.status, 0, built.stderr);
  }
  const run = spawnSync(program, [], { input, encoding: "latin1" });
  writeFileSync(join(dir, "input"), input);
  const stepped = spawnSync(gdb, ["-q", "-batch", "-nx", "-x", new URL("gdb-steps.py", import.meta.url).pathname, program], {
    encoding: "utf8",
    env: { ...process.env, INPUT: join(dir, "input"), OUTPUT: "/dev/null" },
  });
  const stops = [];
  for (const [, depth, fn, line, end, row, value] of stepped.stdout.matchAll(/^(?:STOP (\d+) (\S+) (\d+)( a jump alone)?|VALUE (\S+) (\S+))$/gm))
    if (depth) stops.push({ stop: `${depth} ${plain(fn)} ${line}`, rows: new Map(), end });
    else stops.at(-1).rows.set(row, value);
  // (A stop at native code's jump alone is no stop of the page's: see
  // test/gdb-steps.py.)
  return { status: run.status, output: run.stdout, stops: stops.filter(({ end }) => !end) };
}

// The traced module, built once for the tests below.
let built = null;
const module = () => (built ??= traced());

test("values as the steps show them: none before a value is given, a reference as what it refers to, a pointer as what it points at, a string's text, a vector's elements, a base class's members, a pointer to a function, a reference in a struct, what a call returns", async () => {
  const traced = await module();
  // Of each step: its line, its call's function, and its rows shown.
  const steps = async (name, input = "") =>
    (await runTraced(traced, name, Buffer.from(input))).steps.map((step) => {
      const { values } = step.frames.at(-1);
      return { ...step, fn: step.fn.name, shown: step.fn.rows.flatMap((row, j) => (values[j] === null ? [] : [`${row.name}=${values[j]}`])).join(" ") };
    });
  const record = await steps("record");
  assert.deepEqual(
    record.map(({ line, fn, shown, values }) => `${line} ${fn}: ${shown} | moves=${values}`),
    [
      "19 main: start.x=? start.y=? | moves=0",
      "21 main: start.x=1 start.y=2 never=? end.x=? end.y=? | moves=0",
      "12 moved: p.x=1 p.y=2 by=3 | moves=0",
      "13 moved: p.x=1 p.y=2 by=3 | moves=1",
      "14 moved: p.x=4 p.y=2 by=3 | moves=1",
      "22 main: start.x=1 start.y=2 never=? end.x=4 end.y=2 | moves=1",
      "23 main: start.x=1 start.y=2 never=? end.x=4 end.y=2 | moves=1",
      "26 main: start.x=1 start.y=2 never=? end.x=4 end.y=2 | moves=1",
    ],
  );
  assert.deepEqual([record.at(-1).returns, record.at(-1).ended], [3, true]);

  const swapped = await steps("swap");
  assert.deepEqual(swapped.filter(({ fn }) => fn === "swap").map(({ shown }) => shown), ["a=1 b=2 t=?", "a=1 b=2 t=1", "a=2 b=2 t=1", "a=2 b=1 t=1"]);
  assert.deepEqual(swapped.filter(({ fn, returns }) => fn === "sum" && returns !== undefined).map(({ returns }) => returns), [0, 1, 3, 6]);

  const tables = await steps("tables");
  assert.match(tables.find(({ line }) => line === 19).shown, /row\[1\]=0 row\[2\]=9 p=→ row\[1\]$/);
  assert.equal(tables.find(({ fn }) => fn === "total").shown, "t=→ row[0] n=3 s=?");

  // A base class's members as the struct's own; a pointer to an object
  // that begins with no member of its own (its virtual functions' table) as
  // that object; a pointer to a function as the function.
  const shapes = await steps("shapes");
  assert.equal(shapes.find(({ fn, line }) => fn === "main" && line === 33).shown, "k.bok=3 t.bok=4 t.wysokosc=5 figury[0]=→ k figury[1]=→ t dzialanie=→ dodaj suma=0 i=0");
  assert.equal(shapes.find(({ fn, line }) => fn === "main" && line === 36).shown, "k.bok=3 t.bok=4 t.wysokosc=5 figury[0]=→ k figury[1]=→ t dzialanie=→ odejmij suma=19");

  // A lambda's capture by reference, and a struct's reference, as where they refer.
  const tally = await steps("tally");
  assert.match(tally.find(({ fn, line }) => fn === "main" && line === 22).shown, / suma=19 policz\.suma=→ suma licznik\.ile=→ piatki$/);

  const words = await steps("words", "Ola 4 5 3\n");
  assert.equal(words.at(-1).shown, 'name="Ola" greeting="Cześć, Ola" grades={4, 5, 3} g=3 best=5');
  // Each made where it is declared: "?" till then.
  assert.deepEqual(words.slice(0, 4).map(({ line, shown }) => `${line}: ${shown}`), ["7: name=?", '8: name=""', '9: name="Ola" greeting=?', '10: name="Ola" greeting="Cześć, Ola" grades=?']);
});

test("each program's steps are gdb's `step` stops, line for line, and its run is the native one", { skip: missing ? `needs ${missing}` : false }, async (t) => {
  const traced = await module();
  const dir = mkdtempSync(join(tmpdir(), "steps-"));
  let compared = 0;
  try {
    for (const { name, input, label } of runs)
      await t.test(label, async () => {
        const page = await pageRun(traced, name, input);
        const native = nativeRun(dir, name, input);
        assert.ok(native.stops.length > 0, "gdb stopped nowhere");
        assert.deepEqual(page.stops.map(({ stop }) => stop), native.stops.map(({ stop }) => stop));
        // The values both show, at each stop, as the page writes them.
        const both = page.stops.map(({ rows }, k) => [...rows].filter(([row, { value }]) => value !== "?" && native.stops[k].rows.has(row)));
        compared += both.flat().length;
        const gdbs = (row, kind, k) => {
          const value = native.stops[k].rows.get(row);
          return kind === "char" ? showValue({ kind, bits: 8 }, Number(value) & 0xff) : value;
        };
        assert.deepEqual(
          both.map((rows) => rows.map(([row, { value }]) => `${row}=${value}`)),
          both.map((rows, k) => rows.map(([row, { kind }]) => `${row}=${gdbs(row, kind, k)}`)),
        );
        assert.equal(page.output, native.output);
        assert.equal(page.status, native.status);
      });
    assert.ok(compared > 400, `only ${compared} values compared`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
