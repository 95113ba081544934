// The trace put into programs by web/trace/instrument.mjs, against gdb:
// learner-style programs (test/steps/<name>/main.cpp, with input.txt as
// their input) built with the pinned compiler into one traced module, each
// run with its steps recorded, and each built natively with clang at -O0
// -g and stepped with gdb's `step` (test/gdb-steps.py). Every stop must be
// the same, in the same order: the function, how deep, the line; and the
// run must write and exit as the native program does.
//
//   node --test test/gdb.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runClang } from "@yowasp/clang";
import { FLAGS, programOf, units } from "../trace/compile.mjs";
import { instrument } from "../trace/instrument.mjs";
import { recordTrace } from "../trace/record.mjs";
import { runProgram } from "../wasi.mjs";

const folder = new URL("steps/", import.meta.url).pathname;
const names = readdirSync(folder).sort();
const sources = Object.fromEntries(names.map((name) => [name, readFileSync(join(folder, name, "main.cpp"), "utf8")]));
const inputOf = (name) => (existsSync(join(folder, name, "input.txt")) ? join(folder, name, "input.txt") : "/dev/null");

// clang (19, Debian 12's nearest to the pinned compiler, first) and gdb.
const works = (command) => spawnSync(command, ["--version"]).status === 0;
const clang = ["clang++-19", "clang++-18", "clang++-17", "clang++-16", "clang++"].find(works);
const gdb = works("gdb") ? "gdb" : null;
const missing = [!clang && "clang++", !gdb && "gdb"].filter(Boolean).join(" and ");

async function traced() {
  const files = units(names, sources, readFileSync(new URL("../trace/runtime.cpp", import.meta.url), "utf8"));
  const built = await runClang(["clang++", ...FLAGS, ...Object.keys(files).filter((f) => f.endsWith(".cpp")), "-o", "module.wasm"], files, { stderr: null });
  const { module, table, refused } = instrument(built["module.wasm"], programOf(names));
  return { module: await WebAssembly.compile(module), table, refused };
}

async function pageRun({ module, table }, name) {
  let input = readFileSync(inputOf(name));
  const out = [];
  const record = recordTrace(table, name, {
    read(max) {
      const bytes = input.subarray(0, max);
      input = input.subarray(bytes.length);
      return bytes;
    },
    write: (bytes) => out.push(Buffer.from(bytes)),
  });
  const status = await runProgram(module, name, record.hooks);
  const stops = record.steps.map((step) => `${step.frames.length} ${step.frames.at(-1).name} ${step.line}`);
  return { status, output: Buffer.concat(out).toString("latin1"), stops };
}

function nativeRun(dir, name) {
  const program = join(dir, name);
  const built = spawnSync(clang, ["-std=c++17", "-O0", "-g", "-o", program, join(folder, name, "main.cpp")], { encoding: "utf8" });
  assert.equal(built.status, 0, built.stderr);
  const run = spawnSync(program, [], { input: readFileSync(inputOf(name)), encoding: "latin1" });
  const stepped = spawnSync(gdb, ["-q", "-batch", "-nx", "-x", new URL("gdb-steps.py", import.meta.url).pathname, program], {
    encoding: "utf8",
    env: { ...process.env, INPUT: inputOf(name), OUTPUT: "/dev/null" },
  });
  const stops = Array.from(stepped.stdout.matchAll(/^STOP (\d+) (\S+) (\d+)$/gm), ([, depth, fn, line]) => `${depth} ${fn.replace(/\(.*$/, "")} ${line}`);
  return { status: run.status, output: run.stdout, stops };
}

// The traced module, built once for the tests below.
let built = null;
const module = () => (built ??= traced());

test("values as the steps show them: none before a value is given, a reference as what it refers to, what a call returns", async () => {
  const { module: compiled, table } = await module();
  const steps = async (name) => {
    const record = recordTrace(table, name, { read: () => new Uint8Array(), write() {} });
    await runProgram(compiled, name, record.hooks);
    return record.steps;
  };
  const values = (step) => step.frames.at(-1).values.map((rows) => rows && rows.join(" "));
  const record = await steps("record");
  // main's start, never and end: each "?" till it is given a value, and
  // shown from its declaration on; the global moves, 0 till moved() adds 1.
  assert.deepEqual(record.map((step) => [step.line, step.frames.at(-1).name]), [[19, "main"], [21, "main"], [12, "moved"], [13, "moved"], [14, "moved"], [22, "main"], [23, "main"], [26, "main"]]);
  assert.deepEqual(values(record[0]), ["? ?", null, null]);
  assert.deepEqual(values(record[1]), ["1 2", "?", "? ?"]);
  assert.deepEqual(values(record.at(-1)), ["1 2", "?", "4 2"]);
  assert.deepEqual(record.map((step) => step.values.join()), ["0", "0", "0", "1", "1", "1", "1", "1"]);
  assert.equal(record.at(-1).returns, 3);
  const swapped = await steps("swap");
  const inSwap = swapped.filter((step) => step.frames.at(-1).name === "swap");
  assert.deepEqual(inSwap.map(values), [["1", "2", "?"], ["1", "2", "1"], ["2", "2", "1"], ["2", "1", "1"]]);
  const sums = swapped.filter((step) => step.frames.at(-1).name === "sum" && step.returns !== undefined);
  assert.deepEqual(sums.map((step) => step.returns), [0, 1, 3, 6]);
  assert.equal(swapped.at(-1).ended, true);
});

test("each program's steps are gdb's `step` stops, line for line, and its run is the native one", { skip: missing ? `needs ${missing}` : false }, async (t) => {
  const traced = await module();
  const dir = mkdtempSync(join(tmpdir(), "steps-"));
  try {
    for (const name of names)
      await t.test(name, async () => {
        const page = await pageRun(traced, name);
        const native = nativeRun(dir, name);
        assert.ok(native.stops.length > 0, "gdb stopped nowhere");
        assert.deepEqual(page.stops, native.stops);
        assert.equal(page.output, native.output);
        assert.equal(page.status, native.status);
      });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
