// Programs of one's own on the page (tests/lessons, built by web/tools/make-page.mjs):
// learner-style programs with local variables, loops, helper functions,
// recursion, an array, a struct, a string and an early return. Each, run
// from the module, writes and exits as the same program built natively,
// and lists its steps, with its calls and their variables, as below.
//
//   LESSONS_MODULE=<the module of tests/lessons, .wasm> LESSONS_NATIVE=<folder of the native builds> \
//     node --test test/lessons.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { constants } from "node:os";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { recordTraceSteps } from "../common/trace-steps.mjs";
import { Pieces, runOnce } from "../common/runs.mjs";
import { runProgram } from "../common/wasi.mjs";

// (Without LESSONS_NATIVE, only the steps are tested.)
const { LESSONS_MODULE, LESSONS_NATIVE } = process.env;
const skip = !LESSONS_MODULE && "needs LESSONS_MODULE";
const run = new URL("../tools/run.mjs", import.meta.url).pathname;

// program, input, exit status: the module's output and status are the native program's.
// Only inputs whose run the language defines: sumloop leaves its array
// uninitialised, so a read may fail only at the last number: a failed read
// stores 0, and the reads after it store nothing.
const runs = [
  ["sumloop", "3 4 5\n", 0],
  ["sumloop", "1 2 x\n", 0],
  ["factorial", "5\n", 0],
  ["point", "Ala 1 2\n", 0],
  ["grade", "60\n", 0],
  ["grade", "120\n", 3], // return 3; exits 3
  ["grade", "-1\n", 3],
  // A recursion 100,000 calls deep, as natively: its stack is as large as
  // a Linux program's, and where it ends is no program's data.
  ["sumrec", "10000\n", 0],
  ["sumrec", "100000\n", 0],
  ["arrays", "10\n", 0],
  ["average", "10 4\n", 0],
  ["countdown", "0\n", 0],
  // However much it writes, to its end: 120,000 lines, each flushed.
  ["lines", "120000\n", 0],
  ["spin", "5\n", 0],
  ["multiply", "3\n", 0],
  ["multiply", "5\n", 1],
  // The error stream beside the output, each as natively.
  ["checked", "7 2\n", 0],
  ["checked", "7 0\n", 1],
  // A division by zero ends it as it ends the native program: SIGFPE, which
  // a shell reports as 136.
  ["average", "10 0\n", 136],
  // std::stoi of no number: natively it throws, nothing catches it, and
  // abort() ends the program (SIGABRT, 134); here it calls abort() itself.
  ["parse", "21\n", 0],
  ["parse", "abc\n", 134],
  // A write through a null pointer: natively a segmentation fault (139).
  ["search", "15\n", 0],
  ["search", "7\n", 139],
];
for (const [program, input, status] of runs) {
  test(`${program} ${JSON.stringify(input)}: as natively, exit status ${status}`, { skip: skip || (!LESSONS_NATIVE && "needs LESSONS_NATIVE") }, () => {
    const native = spawnSync(join(LESSONS_NATIVE, program), { input, encoding: "latin1" });
    const wasm = spawnSync(process.execPath, [run, LESSONS_MODULE, program], { input, encoding: "latin1" });
    const nativeStatus = native.status ?? 128 + constants.signals[native.signal];
    assert.deepEqual([wasm.stdout, wasm.status], [native.stdout, nativeStatus]);
    assert.equal(wasm.status, status);
    // (A native program a signal ends writes nothing of it; run.mjs says why in one line.)
    if (status < 128) assert.equal(wasm.stderr, native.stderr);
    else assert.match(wasm.stderr, new RegExp(`(^|\\n)run\\.mjs: ${program} [^\\n]+\\n$`)); // (after what the program wrote there)
  });
}

// A task as the final exam sets them: numbers read from a file beside the
// program, answers written to another. With the folder run.mjs is given as
// its current directory, the program reads and writes as it does natively
// in its folder; without the file, it fails to open it, as natively.
test("exam: the file it reads and the file it writes, as natively in its folder; a file missing, as natively", { skip: skip || (!LESSONS_NATIVE && "needs LESSONS_NATIVE") }, (t) => {
  const folders = [mkdtempSync(join(tmpdir(), "native-")), mkdtempSync(join(tmpdir(), "wasm-"))];
  t.after(() => folders.forEach((folder) => rmSync(folder, { recursive: true, force: true })));
  const given = readFileSync(join(root, "tests/lessons/exam/liczby.txt"));
  const runs = (withFile) => {
    for (const folder of folders) {
      rmSync(folder, { recursive: true, force: true });
      mkdirSync(folder);
      if (withFile) writeFileSync(join(folder, "liczby.txt"), given);
    }
    const native = spawnSync(join(LESSONS_NATIVE, "exam"), { cwd: folders[0], encoding: "utf8" });
    const wasm = spawnSync(process.execPath, [run, `--files=${folders[1]}`, LESSONS_MODULE, "exam"], { encoding: "utf8" });
    const left = (folder) => Object.fromEntries(readdirSync(folder).sort().map((name) => [name, readFileSync(join(folder, name), "utf8")]));
    assert.deepEqual([wasm.stdout, wasm.stderr, wasm.status, left(folders[1])], [native.stdout, native.stderr, native.status, left(folders[0])]);
    return left(folders[1]);
  };
  assert.match(runs(true)["wyniki.txt"], /^Liczb: 1000\nParzystych: \d+\nNajwieksza: \d+\nSuma: \d+\n$/);
  assert.deepEqual(runs(false), {});
});

// What the engine stops, or the limits: one line on the error stream, and
// the status a shell reports where the same fault ends the native program
// (or, past its time, as ulimit -t ends one: SIGXCPU).
test("a run stopped: one line on the error stream saying why, and the status a native run's fault gives", { skip }, () => {
  for (const [program, input, status, said] of [
    ["average", "10 0\n", 136, "was stopped by the engine (divide by zero): it divided an integer by zero"],
    ["arrays", "30\n", 139, "ran out of stack: has the recursion a base case?"],
    ["search", "7\n", 139, "reached memory through a null pointer (address 0), and was ended, as natively (a segmentation fault)"],
    ["parse", "abc\n", 134, 'would have thrown std::invalid_argument ("stoi: no conversion"), which nothing can catch here (the programs have no exceptions), and was ended'],
  ]) {
    const wasm = spawnSync(process.execPath, [run, LESSONS_MODULE, program], { input, encoding: "utf8" });
    assert.equal(wasm.status, status, program);
    assert.match(wasm.stderr, new RegExp(`(^|\\n)run\\.mjs: ${program} ${said.replace(/[()?.]/g, "\\$&")}\\n$`), program);
  }
});

test("a recursion listed, as gdb steps it: each call with the line it was called from, its own n, its way back, a value not yet given as ?", { skip }, () => {
  const { stdout, stderr } = spawnSync(process.execPath, [run, "--steps", LESSONS_MODULE, "factorial"], { input: "3\n", encoding: "latin1" });
  assert.equal(stderr, "");
  assert.equal(
    stdout,
    `factorial: 16 steps, then status 0
step 1, line 17: std::cin >> n;
  calls = 0, n = ?
step 2, line 18: long long result = factorial(n);
  n = 3, result = ?
  input taken: "3"
step 3, line 8: calls++;
  calls: main > factorial from line 18
  n = 3
step 4, line 9: if (n <= 1)
  calls = 1
step 5, line 11: return n * factorial(n - 1);
step 6, line 8: calls++;
  calls: main > factorial from line 18 > factorial from line 11
  n = 2
step 7, line 9: if (n <= 1)
  calls = 2
step 8, line 11: return n * factorial(n - 1);
step 9, line 8: calls++;
  calls: main > factorial from line 18 > factorial from line 11 > factorial from line 11
  n = 1
step 10, line 9: if (n <= 1)
  calls = 3
step 11, line 10: return 1;
step 12, line 12: }
step 13, line 12: }
  calls: main > factorial from line 18 > factorial from line 11
  n = 2
step 14, line 12: }
  calls: main > factorial from line 18
  n = 3
step 15, line 19: std::cout << n << "! = " << result << "\\n";
  calls: main
  n = 3, result = 6
step 16, line 20, the end: }
  output: "3! = 6\\n"
`,
  );
});

test("a struct, a string and a reference listed; an early return ends there, with its status", { skip }, () => {
  const listing = (program, input) => spawnSync(process.execPath, [run, "--steps", LESSONS_MODULE, program], { input, encoding: "latin1" }).stdout;
  assert.equal(
    listing("point", "Ala 1 2\n"),
    `point: 8 steps, then status 0
step 1, line 16: std::string name;
  name = ?
step 2, line 17: Point p{0, 0};
  name = "", p.x = ?, p.y = ?
step 3, line 18: std::cin >> name >> p.x >> p.y;
  p.x = 0, p.y = 0
step 4, line 19: moveRight(p, 5);
  name = "Ala", p.x = 1, p.y = 2
  input taken: "Ala 1 2"
step 5, line 11: p.x += by;
  calls: main > moveRight from line 19
  p.x = 1, p.y = 2, by = 5
step 6, line 12: }
  p.x = 6
step 7, line 20: std::cout << name << " (" << p.x << ", " << p.y << ")\\n";
  calls: main
  name = "Ala", p.x = 6, p.y = 2
step 8, line 21, the end: }
  output: "Ala (6, 2)\\n"
`,
  );
  assert.match(listing("grade", "120\n"), /^grade: 5 steps, then status 3\n[^]*step 4, line 10: return 3;\n[^]*step 5, line 14, the end: }\n$/);
  // Two loops, each its own i, and the array element by element.
  assert.match(
    listing("sumloop", "3 4 5\n"),
    /\nstep 14, line 11: sum \+= numbers\[i\];\n {2}i = 2\nstep 15, line 10: for \(int i = 0; i < 3; i\+\+\)\n {2}sum = 12\nstep 16, line 12: /,
  );
});

test("recorded in this process, as the page records them: a string read from the program's memory, a reference's value", { skip }, async () => {
  const module = await WebAssembly.compile(readFileSync(LESSONS_MODULE));
  const program = JSON.parse(readFileSync(LESSONS_MODULE.replace(/\.wasm$/, ".trace.json"), "utf8")).programs.point;
  const input = [new TextEncoder().encode("Żaneta 1 2\n")];
  const record = recordTraceSteps(program, { read: () => input.shift() ?? new Uint8Array(), write() {} });
  assert.equal(await runProgram(module, "point", record.callbacks), 0);
  const names = new Map(program.functions.map((f) => [f.id, f.name]));
  assert.deepEqual(
    record.steps.slice(3, 6).map(({ line, frames }) => [line, frames.map(({ id, values }) => `${names.get(id)} ${values.join(" ")}`)]),
    [
      [19, ['main "Żaneta" 1 2']],
      [11, ['main "Żaneta" 1 2', "moveRight 1 2 5"]],
      [12, ['main "Żaneta" 6 2', "moveRight 6 2 5"]],
    ],
  );
});

test("a run stopped, with what it did till then: a loop that never ends, a stack run out, a division by zero", { skip }, async () => {
  const module = await WebAssembly.compile(readFileSync(LESSONS_MODULE));
  const table = JSON.parse(readFileSync(LESSONS_MODULE.replace(/\.wasm$/, ".trace.json"), "utf8"));
  const run = (name, input, limits) => {
    const bytes = new TextEncoder().encode(input);
    const pieces = new Pieces().added(bytes, [bytes.length], input);
    return runOnce(module, pieces, { name, trace: table.programs[name], endAt: null }, undefined, limits);
  };
  const output = (answer) => Buffer.concat(answer.events.filter((e) => e.out).map((e) => e.out)).toString("latin1");
  // A loop that writes without end: stopped past its time, however much it wrote.
  const endless = await run("countdown", "3\n", { time: 200 });
  assert.deepEqual([endless.exitStatus, endless.stopped], [null, { why: "time" }]);
  assert.match(output(endless), /^(0\n)+0?$/);
  assert.ok([9, 10].includes(endless.steps.at(-1).line), endless.steps.at(-1).line); // in the loop: its test or its body
  // The stack: the engine's own, by a recursion of small calls; the
  // program's, by calls that each hold an array of 400,000 bytes (8 MiB
  // hold 20 of them, besides main).
  const engine = await run("sumrec", "1000000\n");
  assert.equal(engine.stopped.why, "stack");
  assert.ok(engine.stopped.depth > 5000, engine.stopped.depth);
  assert.deepEqual((await run("arrays", "30\n")).stopped, { why: "stack", depth: 21, own: true }); // its own stack, not the engine's
  const divided = await run("average", "10 0\n");
  assert.equal(divided.stopped.why, "trap");
  assert.match(divided.stopped.trap, /divide by zero/);
  assert.equal(divided.steps.at(-1).line, 8);
  // An answer that ends or waits has no `stopped`.
  assert.equal("stopped" in (await run("average", "10 4\n")), false);
  // The listing ends too, says how, and exits as the run does.
  const listings = [
    ["arrays", "30\n", 139, /^arrays: \d+ steps, then ran out of stack, 21 calls deep: has the recursion a base case\?\n/],
    ["average", "10 0\n", 136, /^average: \d+ steps, then was stopped by the engine \(.*divide by zero\): it divided an integer by zero\n/],
  ];
  for (const [name, input, status, first] of listings) {
    const listed = spawnSync(process.execPath, [new URL("../tools/run.mjs", import.meta.url).pathname, "--steps", LESSONS_MODULE, name], { input, encoding: "latin1" });
    assert.deepEqual([listed.status, listed.stderr], [status, ""]);
    assert.match(listed.stdout, first);
  }
});

// A run that writes 120,000 lines, 729 KB, each flushed: it runs to its end,
// and what it wrote is kept as a terminal's scrollback keeps it. Its screen,
// told while it goes and at its end, shows its first lines and its last,
// and where it left lines out says how many; a run on more input, from
// the start, counts the events before the new ones as the run before it
// did, so that the screen shows only what is new.
test("a run that writes much: to its end, its first lines and its last kept, those left out counted; told while it goes; run again, only the new shown", { skip }, async () => {
  const module = await WebAssembly.compile(readFileSync(LESSONS_MODULE));
  const table = JSON.parse(readFileSync(LESSONS_MODULE.replace(/\.wasm$/, ".trace.json"), "utf8"));
  const { transcript, UNSEEN } = await import("../common/transcript.mjs");
  const count = 120000;
  let pieces = new Pieces();
  const type = (text) => {
    const bytes = new TextEncoder().encode(text);
    pieces = pieces.added(bytes, [bytes.length], text);
  };
  const told = [];
  const run = () => runOnce(module, pieces, { name: "lines", trace: table.programs.lines, endAt: null, progress: (part) => told.push({ ...part, exitStatus: null }) });
  // The lines a screen shows, each a number, where "left" says how many
  // were left out: 1 to `to`, in order, none twice, none missing.
  const numbered = (parts, from, to) => {
    let next = from;
    for (const [text, kind] of parts) {
      if (kind === "typed") continue;
      if (kind === "left") {
        const [, left] = text.match(/^\(… tu pominięto ([\d\u00a0]+) wiersz(?:y|e)? …\)\n$/);
        next += Number(left.replaceAll("\u00a0", ""));
        continue;
      }
      for (const line of text.split("\n").slice(0, -1)) assert.equal(line, String(next++));
    }
    assert.equal(next, to + 1);
  };
  type(`${count}\n`);
  const first = await run();
  assert.equal(first.exitStatus, null); // it waits for more
  // Kept: the first lines and the last, with what was left out between.
  assert.ok(first.gap.count > 0 && first.gap.out > 100000, JSON.stringify(first.gap));
  assert.ok(first.events.length < 1000, first.events.length);
  const whole = transcript(first, pieces);
  numbered(whole.parts, 1, count);
  assert.deepEqual(whole.parts.filter(([, kind]) => kind === "left").length, 1);
  // As told while it went, each part's new text after the last: the same lines.
  let seen = UNSEEN;
  const shown = [];
  for (const part of [...told, first]) {
    const next = transcript(part, pieces, { seen });
    shown.push(...next.parts);
    seen = next.seen;
  }
  assert.ok(told.length > 0);
  numbered(shown, 1, count);
  // Run again on one more line: the screen shows only it and what it wrote.
  type("3\n");
  const second = await run();
  assert.deepEqual(transcript(second, pieces, { seen }).parts, [["3\n", "typed"], ["1\n2\n3\n", ""]]);
  // The last step is where it waits; the first steps' screens hold their lines.
  assert.equal(second.steps.at(-1).line, 7);
  const early = transcript(second, pieces, { step: second.steps[40] }).parts;
  const lines = early.filter(([, kind]) => kind === "").map(([text]) => text).join("").split("\n").length - 1;
  assert.ok(lines >= 10, lines);
  numbered(early, 1, lines);
});

// (The page's build is in the sources' tree, which a copy of web/ alone,
// as mutation testing makes, does not have.)
const root = new URL("../..", import.meta.url).pathname;
const inTree = existsSync(join(root, "web/tools/build.mjs"));
test("a page of one's own: the title and introduction of its page.txt, or neutral ones; a page.txt with no title refused", { skip: skip || (!inTree && "needs the sources' tree") }, (t) => {
  const folder = mkdtempSync(join(tmpdir(), "lessons-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const lessons = join(root, "tests/lessons");
  cpSync(join(lessons, "factorial"), join(folder, "factorial"), { recursive: true });
  writeFileSync(join(folder, "module.wasm.gz"), gzipSync(readFileSync(LESSONS_MODULE)));
  const build = () =>
    spawnSync(
      process.execPath,
      ["web/tools/build.mjs", `--own=${folder}`, "1.0", join(folder, "page.html"), join(folder, "module.wasm.gz"), LESSONS_MODULE.replace(/\.wasm$/, ".trace.json"), "factorial"],
      { cwd: root, encoding: "utf8" },
    );
  const page = () => readFileSync(join(folder, "page.html"), "utf8");
  const rows = [
    [null, "Programy krok po kroku", ["Programy w C++, które można uruchomić tutaj, w przeglądarce, i obejrzeć krok po kroku"]],
    ["Silnia & <rekurencja>\r\nJeden akapit\r\nw dwóch wierszach.\r\n\r\n\r\nDrugi.\r\n", "Silnia &amp; &lt;rekurencja&gt;", ["Jeden akapit w dwóch wierszach.", "Drugi."]],
    ["Tylko tytuł\n", "Tylko tytuł", []],
  ];
  for (const [text, title, paragraphs] of rows) {
    if (text !== null) writeFileSync(join(folder, "page.txt"), text);
    const { status, stderr } = build();
    assert.deepEqual([status, stderr], [0, ""]);
    const html = page();
    assert.ok(html.includes(`<title>${title}</title>`) && html.includes(`<h1>${title}</h1>`), title);
    const header = /<\/h1>\n([^]*?)<\/header>/.exec(html)[1];
    assert.equal(header.match(/<p>/g)?.length ?? 0, paragraphs.length);
    for (const paragraph of paragraphs) assert.ok(header.includes(`<p>${paragraph}`), paragraph);
    assert.doesNotMatch(html.replace(/<footer>[^]*/, ""), /sidekind|maxpick|giftgap|divprompt|divtest|signcheck|evenum|Siedem|polish-console-programs/);
  }
  writeFileSync(join(folder, "page.txt"), "\n\n");
  const refused = build();
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /page\.txt: no title/);
});

// Any form a module may take builds, as the page's bundler reads modules as
// the language defines them: a copy of the page's sources, one module of it
// written with `export { … }`, built into a page that runs in Chromium.
test("a module written with export { … } builds, and runs in the page", { skip: skip || (!inTree && "needs the sources' tree") }, async (t) => {
  const tree = mkdtempSync(join(tmpdir(), "page-sources-"));
  t.after(() => rmSync(tree, { recursive: true, force: true }));
  for (const part of ["LICENSE", "web/common", "web/browser", "web/tools"]) cpSync(join(root, part), join(tree, part), { recursive: true });
  symlinkSync(join(root, "web/node_modules"), join(tree, "web/node_modules"));
  const reached = join(tree, "web/common/reached.mjs");
  const written = readFileSync(reached, "utf8").replace(/^export function/gm, "function");
  writeFileSync(reached, `${written}\nexport { addReached, reachedWords };\n`);
  cpSync(join(root, "tests/lessons/factorial"), join(tree, "lessons/factorial"), { recursive: true });
  writeFileSync(join(tree, "module.wasm.gz"), gzipSync(readFileSync(LESSONS_MODULE)));
  const page = join(tree, "page.html");
  const built = spawnSync(
    process.execPath,
    ["web/tools/build.mjs", `--own=${join(tree, "lessons")}`, "1.0", page, join(tree, "module.wasm.gz"), LESSONS_MODULE.replace(/\.wasm$/, ".trace.json"), "factorial"],
    { cwd: tree, encoding: "utf8" },
  );
  assert.deepEqual([built.status, built.stderr], [0, ""]);
  const { launch } = await import("../tools/browsers.mjs");
  const browser = await launch("chromium");
  t.after(() => browser.close());
  await browser.open(`${pathToFileURL(page).href}#factorial`);
  await browser.type("5");
  await browser.press("Enter");
  // 5! calls factorial down to 1: every line of the program runs (after
  // the run that waits for the number has run line 17 alone).
  const everyLine = "Program wykonał już wszystkie 9 wierszy z kodem.";
  let words = "";
  for (const stop = Date.now() + 10000; Date.now() < stop && words !== everyLine; await new Promise((resolve) => setTimeout(resolve, 50)))
    words = await browser.evaluate(() => document.getElementById("reached").textContent);
  assert.equal(words, everyLine);
});

test("the teacher's command: what the page cannot show named at its file and line, the page made all the same; a program that does not compile, or throws, stops it", { skip: !inTree && "needs the sources' tree" }, (t) => {
  const folder = mkdtempSync(join(tmpdir(), "lekcja-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const make = (programs) => {
    for (const [name, source] of Object.entries(programs)) {
      rmSync(join(folder, name), { recursive: true, force: true });
      cpSync(join(root, "tests/lessons/factorial"), join(folder, name), { recursive: true });
      writeFileSync(join(folder, name, "main.cpp"), source);
    }
    return spawnSync(process.execPath, [join(root, "web/tools/make-page.mjs"), folder, join(folder, "lekcja.html")], { encoding: "utf8" });
  };
  const shown = make({
    points: "// Punkty.\n#include <vector>\nstruct P {\n    int x, y;\n};\nint main()\n{\n    std::vector<P> v(2);\n    return v[1].x;\n}\n",
    // (Whose debug information holds constants too large for a number.)
    sorted: "// Sortuje.\n#include <algorithm>\n#include <string>\n#include <vector>\nstd::string title = \"Wyniki\";\nstd::vector<int> scores = {3, 1, 2};\nint main()\n{\n    std::sort(scores.begin(), scores.end(), [](int a, int b) { return a > b; });\n}\n",
  });
  assert.equal(shown.status, 0, shown.stderr);
  assert.equal(
    shown.stderr,
    `${join(folder, "points/main.cpp")}:8: zmienna „v” jest wektorem elementów typu „P”, których strona jeszcze nie potrafi pokazać; program działa, ale widok krok po kroku jej nie pokaże.\n`,
  );
  assert.equal(shown.stdout, `Strona: ${join(folder, "lekcja.html")}\n`);
  assert.ok(existsSync(join(folder, "lekcja.html")));
  const broken = make({ bad: "// Zły.\nint main()\n{\n    int x = ;\n}\n", throws: "// Rzuca.\nint main()\n{\n    throw 1;\n}\n" });
  assert.equal(broken.status, 1);
  assert.match(broken.stderr, new RegExp(`^${join(folder, "bad/main.cpp")}:4:13: error: expected expression$`, "m"));
  assert.match(broken.stderr, new RegExp(`^${join(folder, "throws/main.cpp")}:4: wyjątki \\(try, throw, catch\\) nie działają na tej stronie: programy są na niej kompilowane bez obsługi wyjątków\\.$`, "m"));
  assert.match(broken.stderr, /Nie udało się skompilować programów: popraw błędy, które kompilator wskazał wyżej\.\n$/);
});

test("the teacher's command: what cannot work refused up front, each in a line of Polish at its file and line; the teacher's words never read as the template's; no file of the programs overwritten, no temporary file left", { skip: !inTree && "needs the sources' tree" }, (t) => {
  const folder = mkdtempSync(join(tmpdir(), "lekcja-"));
  const temporary = mkdtempSync(join(tmpdir(), "tmp-"));
  t.after(() => {
    rmSync(folder, { recursive: true, force: true });
    rmSync(temporary, { recursive: true, force: true });
  });
  const hello = "// Wypisuje @NAPIS@ na ekranie.\n#include <iostream>\nint main()\n{\n    std::cout << \"Witaj\";\n}\n";
  const make = (programs, ...page) => {
    rmSync(folder, { recursive: true, force: true });
    mkdirSync(folder);
    for (const [name, source] of Object.entries(programs)) {
      const file = name === "page.txt" ? join(folder, name) : join(folder, name, "main.cpp");
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, source);
    }
    const made = spawnSync(process.execPath, [join(root, "web/tools/make-page.mjs"), folder, ...page], { encoding: "utf8", env: { ...process.env, TMPDIR: temporary }, cwd: folder });
    assert.deepEqual(readdirSync(temporary), [], "no temporary file left");
    return made;
  };
  // A title and a first comment with the template's @KEY@s in them: text.
  const named = make({ hello, "page.txt": "Lekcja @SCRIPT@\n\nWstęp z @MAX_STEPS@.\n" });
  assert.equal(named.status, 0, named.stderr);
  const html = readFileSync(join(folder, `${basename(folder)}.html`), "utf8");
  assert.match(html, /<title>Lekcja &#64;SCRIPT&#64;<\/title>/);
  assert.match(html, /<code>hello<\/code> – Wypisuje &#64;NAPIS&#64; na ekranie\./);
  // A thread, which the page cannot run: said at its line, the page made all the same.
  const threads = make({ watki: "// Wątek.\n#include <thread>\nvoid praca() {}\nint main()\n{\n    std::thread t(praca); // std::thread\n    t.join();\n}\n" });
  assert.equal(threads.status, 0, threads.stderr);
  assert.match(threads.stderr, /watki\/main\.cpp:6: wątki \(std::thread\) nie działają na tej stronie: program się skompiluje, ale zostanie przerwany, gdy spróbuje uruchomić wątek\.\n$/);
  assert.equal(threads.stderr.match(/wątki/g).length, 1, "once, at the line that starts it");
  for (const [programs, page, said] of [
    // Names a C++ name allows, but the module keeps for itself.
    [{ _x: hello }, [], /_x: „_x” nie może być nazwą programu \(strona uruchamia program pod nazwą jego folderu\): nazwy zaczynające się od znaku _ strona zostawia dla siebie\.\n$/],
    [{ memory: hello }, [], /memory: „memory” nie może być nazwą programu .*: nazwę „memory” strona zostawia dla siebie\.\n$/],
    // Not UTF-8: said at its line.
    [{ hello: Buffer.from("// Powitanie.\n#include <iostream>\n// Pisze \xb3adnie.\nint main() {}\n", "latin1") }, [], /hello\/main\.cpp:3: plik nie jest zapisany w kodowaniu UTF-8 .*zapisz go w UTF-8/],
    [{ hello, "page.txt": Buffer.from("Lekcja\n\nZadanie na \xbfyczenie.\n", "latin1") }, [], /page\.txt:3: plik nie jest zapisany w kodowaniu UTF-8/],
    // The page over a program's own file, or in its folder.
    [{ hello }, ["hello/main.cpp"], /: tu strona zapisałaby się na miejscu plików programów; podaj inną nazwę albo inny folder/],
    [{ hello }, ["hello"], /: to folder; podaj nazwę pliku strony/],
    // A function declared and never defined, a program with no main: at their lines, in Polish.
    [
      { brak: "// Brak.\n#include <iostream>\nint policz(int n);\nint main()\n{\n    std::cout << policz(3);\n}\n", bezmain: "// Bez main.\nint dodaj(int a, int b) { return a + b; }\n" },
      [],
      /brak\/main\.cpp:6: funkcja „policz\(int\)” jest zadeklarowana, ale nigdzie nie ma jej definicji[^\n]*\n[^\n]*bezmain\/main\.cpp: w programie nie ma funkcji main, od której zaczyna się jego działanie\.\nNie udało się skompilować programów/,
    ],
  ]) {
    const made = make(programs, ...page);
    assert.equal(made.status, 1, made.stderr);
    assert.match(made.stderr, said);
    assert.doesNotMatch(made.stderr, /\n {4}at |_main\b|exports\.o/, "no trace of the command's own, no name of the build's");
    if (programs.hello && page.length) assert.equal(readFileSync(join(folder, "hello/main.cpp"), "utf8"), hello, "the source kept");
  }
});
