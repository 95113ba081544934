// The line trace of the programs built for WebAssembly: the steps recorded
// for a dialogue with each program (test/gdb.test.mjs checks the same runs
// against gdb), and as `node run.mjs --steps` lists them.
//
//   WASM_MODULE=<the module of the programs, .wasm> node --test test/steps.test.mjs
//
// The dialogues are skipped without WASM_MODULE (as when the page's tests
// run alone).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { recordTraceSteps } from "../common/trace-steps.mjs";
import { traceOf } from "../tools/trace/table.mjs";
import { NeedInput, runProgram } from "../common/wasi.mjs";

const { WASM_MODULE } = process.env;
const withModule = { skip: !WASM_MODULE && "needs WASM_MODULE" };
const run = new URL("../tools/run.mjs", import.meta.url).pathname;

// `node run.mjs --steps` (the listing), as a learner or a teacher runs it.
function steps(program, input, options = []) {
  const { status, stdout, stderr } = spawnSync(process.execPath, [run, "--steps", ...options, WASM_MODULE, program], {
    input,
    encoding: "utf8", // the listing is text in UTF-8 (the sources' comments are Polish)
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
  const program = traceOf(table, name);
  const bytes = new TextEncoder().encode(input);
  let at = 0;
  const record = recordTraceSteps(program, {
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
  // from an early return, on to the closing brace, where main returns (as gdb steps it)
  ["sidekind", "1 2 5\n", "16 17 18 19:a=1 20 21:b=2 22 26:c=5 27 28 48!"],
  ["sidekind", "x\n", "16 17 18 19 20 21 22 26 27 28 48!"],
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
step 7, line 17: std::cout << "Nie mo\\xBF" "na dzielic przez zero" << std::endl; // 0xBF to „ż” w kodowaniu Windows-1250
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
