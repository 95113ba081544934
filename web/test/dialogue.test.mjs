// The page's dialogue without a browser: the screen's parts (transcript.mjs),
// the dialogue and its transitions, the paste, the runs' scheduling
// (dialogue.mjs), the worker client (client.mjs) and the worker's side
// (runner.mjs).
//
//   [WASM_MODULE=<the module of the programs, .wasm>] node --test test/dialogue.test.mjs
//
// The runs with the programs themselves are skipped without WASM_MODULE.
import { test } from "node:test";
import assert from "node:assert/strict";
import { BURST, answered, dialogue, dialogues, failed, isLive, lineEnds, paste, progressed, restarted, scheduler, stopped, typed } from "../common/dialogue.mjs";
import { SHORT_BYTES, SHORT_PIECES, Stopped, client } from "../common/client.mjs";
import { stoppedWords } from "../common/stopped-words.mjs";
import { counted, listed, plural, polishNumber } from "../common/number-words.mjs";
import { lastLines, lineBlocks, transcript } from "../common/transcript.mjs";
import { decodeParts, written } from "../common/output-text.mjs";
import { LIMITS, limited, runOnce, stoppedBy } from "../common/runs.mjs";
import { Aborted, NullAccess } from "../common/wasi.mjs";
import { thrownOf } from "../common/traps.mjs";
import { SAID_OUTPUT, stepWords } from "../common/step-words.mjs";
import { laidOut, stepState } from "../common/call-stack.mjs";
import { addReached, reachedWords } from "../common/reached.mjs";
import { traceOf } from "../tools/trace/table.mjs";
import { readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const out = (text) => ({ out: new Uint8Array(Buffer.from(text, "latin1")) });
const takes = (typed, count = 1) => ({ typed, count }); // a read of `count` pieces from piece `typed`
// A dialogue with program `name`, `texts` typed to it one after another.
const named = (name, ...texts) => texts.reduce((d, text) => typed(d, text).dialogue, dialogue(name));
const session = (...texts) => named("divtest", ...texts); // (divtest's)

test("the live screen: output decoded, each piece echoed once where its read begins, what was never read after the end", () => {
  const s = session("12\n", "3\n", "za dużo\n");
  const rows = [
    // [events, exit status, pieces read, what the screen shows, parts]
    [[out("Podaj a: ")], null, 0, undefined, [["Podaj a: ", ""]]],
    [[out("Podaj a: "), takes(0), out("Podaj b: ")], null, 1, undefined, [["Podaj a: ", ""], ["12\n", "typed"], ["Podaj b: ", ""]]],
    // a later run: only what is new, the pieces already echoed not again
    [[out("Podaj a: "), takes(0), out("Podaj b: "), takes(0, 2), out("\xb9\x9c")], 0, 2, { events: 3, echoed: 1 },
      [["3\n", "typed"], ["ąś", ""], ["za dużo\n", "after"]]],
    // output after output, one part
    [[out("a"), out("b"), takes(0, 3)], null, 3, undefined, [["ab", ""], ["12\n3\nza dużo\n", "typed"]]],
  ];
  for (const [events, exitStatus, read, seen, parts] of rows) {
    const result = transcript({ events, exitStatus, read }, s.pieces, { seen });
    assert.deepEqual(result.parts, parts);
    assert.equal(result.seen.events, events.length);
  }
  // Events already shown whose pieces were echoed by a later one: no echo again.
  const later = [takes(0), out("x"), takes(1), out("y"), takes(2)];
  assert.deepEqual(transcript({ events: later, exitStatus: null, read: 3 }, s.pieces, { seen: { events: 3, echoed: 2 } }).parts, [
    ["y", ""],
    ["za dużo\n", "typed"],
  ]);
  // What a screen that shows everything would add: nothing.
  const events = [out("Podaj a: "), takes(0, 2)];
  assert.deepEqual(transcript({ events, exitStatus: null, read: 2 }, s.pieces, { seen: { events: 2, echoed: 2 } }).parts, []);
});

test("a step's screen: the pieces begun by then, the part taken marked, a letter cut in its bytes not taken yet", () => {
  const s = session("żółw\n", "7\n", "8\n");
  const events = [out("> "), takes(0, 3)];
  const rows = [
    // [begun, taken (bytes), parts]
    [1, 0, [["> ", ""], ["żółw\n", "typed"]]],
    [1, 2, [["> ", ""], ["ż", "typed taken"], ["ółw\n", "typed"]]],
    [1, 3, [["> ", ""], ["ż", "typed taken"], ["ółw\n", "typed"]]],
    [1, 4, [["> ", ""], ["żó", "typed taken"], ["łw\n", "typed"]]],
    [1, 9, [["> ", ""], ["żółw\n", "typed taken"]]],
    [3, 10, [["> ", ""], ["żółw\n7\n", "typed taken"], ["8\n", "typed"]]],
    [3, 9, [["> ", ""], ["żółw\n7", "typed taken"], ["\n8\n", "typed"]]],
    [2, 12, [["> ", ""], ["żółw\n7\n", "typed taken"]]],
  ];
  for (const [begun, taken, parts] of rows)
    assert.deepEqual(transcript({ events, exitStatus: null, read: 0 }, s.pieces, { step: { events: 2, begun, taken } }).parts, parts,
      `begun ${begun}, taken ${taken}`);
  // What the program wrote after the step is not on its screen.
  assert.deepEqual(
    transcript({ events: [...events, out("po")], exitStatus: null, read: 3 }, s.pieces, { step: { events: 2, begun: 1, taken: 8 } }).parts,
    [["> ", ""], ["żółw\n", "typed taken"]],
  );
  // Before the read, no echo; a step never shows what was not read.
  assert.deepEqual(transcript({ events, exitStatus: 0, read: 1 }, s.pieces, { step: { events: 1, begun: 0, taken: 0 } }).parts, [["> ", ""]]);
});

test("the last lines of a screen", () => {
  const rows = [
    // [parts, lines, chars, result]
    [[["a\nb\n", ""]], 5, 100, [["a\nb\n", ""]]],
    [[["a\nb\nc\n", ""]], 2, 100, [["(…)\n", ""], ["b\nc\n", ""]]],
    // (lines: the line breaks kept, after which the line the screen ends on)
    [[["a\n", ""], ["b\n", "typed"], ["c", ""]], 1, 100, [["(…)\n", ""], ["b\n", "typed"], ["c", ""]]],
    [[["a\n", ""], ["b\n", "typed"], ["c", ""]], 2, 100, [["a\n", ""], ["b\n", "typed"], ["c", ""]]],
    [[["a\n", ""], ["b\n", "typed"], ["c", ""]], 0, 100, [["(…)\n", ""], ["c", ""]]],
    [[["0123456789", ""]], 5, 4, [["(…)", ""], ["6789", ""]]],
    [[["01\n", ""], ["2345", "typed"]], 5, 6, [["(…)", ""], ["1\n", ""], ["2345", "typed"]]],
    [[["0123", ""]], 5, 4, [["0123", ""]]],
    [[["\nabc", ""]], 5, 100, [["\nabc", ""]]],
    [[["\n\n", ""]], 1, 100, [["(…)\n", ""], ["\n", ""]]],
    [[], 5, 4, []],
  ];
  for (const [parts, lines, chars, result] of rows)
    assert.deepEqual(lastLines(structuredClone(parts), lines, chars), result, JSON.stringify([parts, lines, chars]));
});

test("a part's blocks of whole lines", () => {
  const rows = [
    ["a\nb\nc\nd\ne", true, [["a\nb\n", true], ["c\nd\n", true], ["e", false]]],
    ["a\nb\nc", true, [["a\nb\n", true], ["c", false]]],
    ["a\n", true, [["a\n", false]]],
    ["x\na\nb\n", false, [["x\n", false], ["a\nb\n", true]]],
    ["xyz", false, [["xyz", false]]],
    ["", true, []],
  ];
  for (const [text, atLineStart, blocks] of rows) assert.deepEqual([...lineBlocks(text, atLineStart, 2)], blocks, JSON.stringify(text));
});

test("what the program wrote between two counts of its bytes", () => {
  const run = { events: [out("ab"), takes(0), out("c\xb9d")] };
  assert.equal(written(run, 0, 5), "abcąd");
  assert.equal(written(run, 1, 4), "bcą");
  assert.equal(written(run, 2, 2), "");
  // A letter's bytes written apart: the letter with its first byte.
  const apart = { events: [out("a\xc4"), takes(0), out("\x99b")] };
  assert.deepEqual([written(apart, 0, 2), written(apart, 1, 2), written(apart, 2, 4)], ["aę", "ę", "b"]);
});

test("output as text: UTF-8 as UTF-8, every other byte as Windows-1250, cut where asked, a letter whole", () => {
  const bytes = (text) => new Uint8Array(Buffer.from(text, "latin1"));
  const utf8 = (text) => Buffer.from(text, "utf8").toString("latin1");
  const rows = [
    // [bytes (a byte a character), cuts, the parts]
    [utf8("Największa"), [], ["Największa"]],
    ["Nie mo\xbfna", [], ["Nie można"]], // divprompt's 0xBF
    // Windows-1250 letters that begin a UTF-8 letter, but none follows
    ["liczb\xea", [], ["liczbę"]],
    ["\xf3w \xe6", [], ["ów ć"]],
    // both at once
    [`${utf8("ż")}\xbf`, [], ["żż"]],
    // not UTF-8: too long a form, a surrogate, past U+10FFFF, a second byte out of place
    ["\xc0\xaf", [], ["ŔŻ"]],
    ["\xed\xa0\x80", [], ["í\u00a0€"]],
    ["\xf4\x9f\xbf\xbf", [], ["ôźżż"]],
    ["\xe0\x80\x80", [], ["ŕ€€"]],
    // cuts: inside a letter it goes whole with the part it begins in, in both forms
    [`a${utf8("ę")}b`, [2], ["aę", "b"]],
    [`a${utf8("Ā")}b${utf8("Ŀ")}`, [2, 5], ["aĀ", "bĿ", ""]], // their last bytes 0x80 and 0xBF
    [`\xbf${utf8("😀")}x`, [3], ["ż😀", "x"]],
    [`\xbf${utf8("😀")}x`, [1, 1, 6, 6], ["ż", "", "😀x", "", ""]],
    [utf8("ąę"), [0, 4], ["", "ąę", ""]],
  ];
  for (const [text, cuts, parts] of rows) assert.deepEqual(decodeParts(bytes(text), cuts), parts, JSON.stringify(text));
  // Every byte that may begin a letter, with the bytes after it at the
  // edges of their ranges, after a byte that is no UTF-8: as the platform's
  // own decoder reads the letter, the rest as Windows-1250.
  const strict = new TextDecoder("utf-8", { fatal: true });
  const windows1250 = new TextDecoder("windows-1250");
  const edges = (...more) => [0x7f, 0x80, 0xbf, 0xc0, ...more];
  for (let lead = 0x80; lead <= 0xff; lead++)
    for (const [second, third, fourth] of edges(0x8f, 0x90, 0x9f, 0xa0).flatMap((b) => edges().flatMap((c) => edges().map((d) => [b, c, d])))) {
      const sequence = [lead, second, third, fourth];
      let expected = windows1250.decode(new Uint8Array(sequence));
      for (const length of [2, 3, 4])
        try {
          expected = strict.decode(new Uint8Array(sequence.slice(0, length))) + windows1250.decode(new Uint8Array(sequence.slice(length)));
          break;
        } catch {}
      assert.deepEqual(decodeParts(new Uint8Array([0xbf, ...sequence]), []), [`ż${expected}`], sequence.join(" "));
    }
  // On a screen: a letter written in two pieces shows once, with its first.
  const s = session();
  const run = { events: [out(`Ile${utf8("ś").slice(0, 1)}`), out(`${utf8("ś").slice(1)}\n`)], exitStatus: 0, read: 0 };
  assert.deepEqual(transcript(run, s.pieces).parts, [["Ileś\n", ""]]);
  assert.deepEqual(transcript(run, s.pieces, { seen: { events: 1, echoed: 0 } }).parts, [["\n", ""]]);
  assert.deepEqual(transcript(run, s.pieces, { step: { events: 1, begun: 0, taken: 0 } }).parts, [["Ileś", ""]]);
  // The error stream is a stream of its own, in order with the output: a
  // letter the output cuts in two is whole (with its first piece) across
  // what the error stream wrote between, and the step's output counts the
  // output's bytes alone.
  const err = (text) => ({ ...out(text), err: true });
  const both = { events: [out(`Ile${utf8("ś").slice(0, 1)}`), err(utf8("Błąd\n")), out(`${utf8("ś").slice(1)}\n`)], exitStatus: 0, read: 0 };
  assert.deepEqual(transcript(both, s.pieces).parts, [["Ileś", ""], ["Błąd\n", "error"], ["\n", ""]]);
  assert.equal(written(both, 0, 6), "Ileś\n");
});

test("typing: a piece a line, text after the last line break one more, Ctrl+D's end once", () => {
  const { dialogue: d, changed } = typed(session(), "1\n2\n3");
  assert.deepEqual(changed, { input: true });
  assert.equal(d.pieces.length, 3);
  assert.deepEqual([0, 1, 2].map((i) => d.pieces.text(i, i + 1)), ["1\n", "2\n", "3"]);
  const ended = typed(typed(d, "ą\n", { end: true }).dialogue, "", { end: true });
  assert.deepEqual(ended.changed, { input: true }); // the end is news to the program
  assert.equal(ended.dialogue.endAt, 4);
  assert.deepEqual(Array.from(ended.dialogue.pieces.get(3)), [0xc4, 0x85, 10]);
  assert.deepEqual(lineEnds("a\nb", "\n"), [2, 3]);
  assert.deepEqual(lineEnds("", "\n"), []);
  const over = answered(ended.dialogue, { exitStatus: 0, steps: [{}], events: [] }).dialogue;
  assert.deepEqual(typed(over, "x\n"), { dialogue: over, changed: {} });
  assert.equal(over.pieces.length, 4);
});

test("a paste: its lines entered, the rest left in the field, or all sent at once where the field would be too long", () => {
  const rows = [
    // [value, selection, pasted, limit, result]
    ["xy", [1, 1], "abc", 10, null],
    ["xy", [2, 2], "abcdefgh", 10, null],
    ["xy", [1, 1], "a\nb", 10, { send: "xa\n", field: "by", caret: 1, whole: false }],
    ["hello", [1, 4], "X\r\nY\rZ\n", 10, { send: "hX\nY\nZ\n", field: "o", caret: 0, whole: false }],
    ["abc", [3, 3], "defgh", 7, { send: "abcdefgh", field: "", caret: 0, whole: true }],
    ["", [0, 0], "a\nbcdef", 4, { send: "a\nbcdef", field: "", caret: 0, whole: true }],
    ["", [0, 0], "a\nbcd", 4, { send: "a\n", field: "bcd", caret: 3, whole: false }],
  ];
  for (const [value, [start, end], pasted, limit, result] of rows)
    assert.deepEqual(paste(value, start, end, pasted, limit), result, JSON.stringify([value, pasted]));
});

// The dialogue of divtest, `texts` typed to it, and the scheduler of its
// runs, whose clock and next task the test moves: t.type(text) types,
// t.schedule() queues a run, t.d() is the dialogue, t.shown counts the
// changes the runs made.
function harness(...texts) {
  const log = [];
  const tasks = [];
  const t = { now: 1000, log, runs: [], shown: 0 };
  t.model = dialogues((d, changed) => !changed.input && t.shown++);
  t.type = (text) => t.model.apply("divtest", typed, text);
  t.d = () => t.model.get("divtest");
  for (const text of texts) t.type(text);
  const schedule = scheduler({
    dialogues: t.model,
    now: () => t.now,
    nextTask: () => new Promise((resolve) => tasks.push(resolve)),
    run: (d, burst) =>
      new Promise((resolve, reject) => {
        log.push(`run ${d.pieces.length}${burst ? " burst" : ""}`);
        t.runs.push({ resolve, reject });
      }),
  });
  t.schedule = () => schedule("divtest");
  t.task = async () => {
    while (tasks.length) tasks.shift()();
    await settle();
  };
  return t;
}
const settle = () => new Promise((resolve) => setImmediate(resolve));
const answer = (exitStatus = null) => ({ exitStatus, steps: [{}], events: [] });

test("runs: at once after a pause, a burst's run after the next task with all typed meanwhile, none after the end", async () => {
  const t = harness("1\n");
  t.schedule();
  await settle();
  assert.deepEqual(t.log, ["run 1"]); // after a pause: at once
  t.type("2\n");
  t.schedule(); // while the run is going: a burst
  t.type("3\n");
  t.schedule(); // still the same run
  t.runs.shift().resolve(answer());
  await settle();
  assert.deepEqual(t.log, ["run 1"]);
  await t.task();
  assert.deepEqual(t.log, ["run 1", "run 3 burst"]);
  t.now += BURST - 1;
  t.runs.shift().resolve(answer());
  await settle();
  t.type("4\n");
  t.schedule(); // within BURST of the last run's end
  await settle();
  assert.equal(t.log.length, 2);
  await t.task();
  assert.equal(t.log.at(-1), "run 4 burst");
  t.runs.shift().resolve(answer(3));
  await settle();
  assert.equal(t.d().state, "ended");
  assert.equal(t.d().exitStatus, 3);
  t.now += 1000;
  t.type("5\n");
  t.schedule();
  await t.task();
  assert.equal(t.log.length, 3);
  assert.equal(t.shown, 3);
});

test("runs: a pause of BURST ms is not a burst", async () => {
  const t = harness("1\n");
  t.schedule();
  await settle();
  t.runs.shift().resolve(answer());
  await settle();
  t.now += BURST;
  t.type("2\n");
  t.schedule();
  await settle();
  assert.deepEqual(t.log, ["run 1", "run 2"]);
});

test("runs: a failure is the dialogue's, said once", async () => {
  const t = harness("1\n");
  t.schedule();
  await settle();
  t.runs.shift().reject(new Error("no memory"));
  await settle();
  assert.equal(t.d().state, "failed");
  assert.equal(t.d().failure, "Error: no memory");
  assert.equal(t.shown, 1);
  t.schedule();
  await t.task();
  assert.equal(t.log.length, 1);
});

test("a restart during a burst: the runs asked for before are let go, and the dialogue runs anew at once", async () => {
  const t = harness("1\n");
  t.schedule();
  await settle();
  t.type("2\n");
  t.schedule(); // chained, waiting for the next task
  const before = t.d();
  assert.deepEqual(t.model.apply("divtest", restarted), { restarted: true });
  const d = t.d();
  assert.deepEqual([d.generation, d.pieces.length, d.state, d.run, d.endAt], [1, 0, "starting", null, null]);
  assert.equal(before.pieces.length, 2); // the dialogue before, as it was
  t.type("9\n");
  t.schedule(); // not behind the runs of before, nor a burst of theirs
  await settle();
  assert.deepEqual(t.log, ["run 1", "run 1"]);
  t.runs.shift().resolve(answer(5)); // the run of before answers after the restart
  await settle();
  await t.task();
  assert.deepEqual(t.log, ["run 1", "run 1"]); // and the one chained to it never runs
  assert.equal(t.d().state, "starting");
  t.runs.shift().resolve(answer(0));
  await settle();
  assert.deepEqual([t.d().state, t.d().exitStatus, t.d().generation], ["ended", 0, 1]);
  assert.equal(t.shown, 2); // the restart and the new run's answer
});

// A worker that keeps what it is sent and answers as the test says.
function fakeWorker() {
  const worker = { sent: [], postMessage: (message) => worker.sent.push(message), terminate: () => (worker.ended = true) };
  worker.answer = (data) => worker.onmessage({ data });
  return worker;
}
// No run of a fake worker runs long.
const noTimer = () => () => {};

test("the worker client: a stop ends the worker and its runs, the next worker gets every piece anew; a run past its time, counted from the module compiled, is stopped", async () => {
  const workers = [];
  const timers = [];
  const timer = (f, ms) => {
    const t = { f, ms, cancelled: false };
    timers.push(t);
    return () => (t.cancelled = true);
  };
  const runs = client({ start: () => workers[workers.push(fakeWorker()) - 1], module: () => "MODULE", timer, limit: 1234 });
  const [a, b] = [session("1\n", "2\n"), named("evenum", "x\n")];
  const running = [runs.run(a, true, []), runs.run(b, true, [])];
  assert.deepEqual(timers, []); // (the module is not yet compiled)
  workers[0].answer({ compiled: null });
  assert.deepEqual(timers.map(({ ms }) => ms), [1234, 1234]);
  runs.stop();
  assert.equal(workers[0].ended, true);
  for (const going of running) await assert.rejects(going, (e) => e instanceof Stopped && e.stopped === "stop");
  assert.ok(timers.every(({ cancelled }) => cancelled));
  runs.stop(); // no worker: nothing to end
  const again = runs.run(typed(a, "3\n").dialogue, true, []);
  assert.equal(workers.length, 2);
  assert.deepEqual(workers[1].sent[0], { module: "MODULE" });
  assert.deepEqual(Array.from(workers[1].sent[1].ends), [2, 4, 6]); // all three pieces
  workers[1].answer({ compiled: null });
  timers.at(-1).f(); // its time is up
  assert.equal(workers[1].ended, true);
  await assert.rejects(again, (e) => e.stopped === "time");
  // An answer in time cancels its timer.
  const third = runs.run(typed(a, "3\n").dialogue, true, []);
  workers[2].answer({ compiled: null });
  const fourth = runs.run(typed(a, "4\n").dialogue, true, []); // its time counted at once
  assert.equal(timers.length, 5);
  for (const message of workers[2].sent.slice(1)) workers[2].answer({ run: message.run, events: [], exitStatus: 0 });
  await Promise.all([third, fourth]);
  assert.ok(timers.slice(-2).every(({ cancelled }) => cancelled));
  // By default, a run has longer than the worker gives it before it stops
  // the run itself, so that the screen and steps so far come back.
  const worker = fakeWorker();
  const byDefault = client({ start: () => worker, module: () => "", timer });
  byDefault.run(session("1\n"), true, []);
  worker.answer({ compiled: null });
  assert.ok(timers.at(-1).ms > LIMITS.time, timers.at(-1).ms);
});

test("a run's limit: past its time (the time it waits for input left out), however much it writes; why a run stopped", () => {
  const busy = (ms) => {
    for (const end = performance.now() + ms; performance.now() < end; );
  };
  const stopped = (f) => {
    try {
      f();
    } catch (e) {
      return stoppedBy(e, null, () => 0);
    }
    return null;
  };
  const bytes = new Uint8Array(2);
  // Reads that wait 30 ms each, under a limit of 20: never stopped by it.
  const waits = limited({ read: () => (busy(30), bytes), write() {} }, { time: 20 });
  for (let i = 0; i < 3; i++) assert.equal(stopped(() => waits.read(2)), null);
  waits.step(); // none given: nothing to call
  busy(30);
  assert.deepEqual(stopped(() => waits.step(1)), { why: "time" });
  // Writes, however many, each passed on; the time looked at as each goes.
  const written = [];
  const output = limited({ write: (b) => written.push(b.length), error: (b) => written.push(-b.length) }, { time: Infinity });
  for (let i = 0; i < 200000; i++) output.write(bytes);
  output.error(bytes);
  assert.deepEqual([written.length, written.at(-1)], [200001, -2]);
  const late = limited({ write() {} }, { time: 20 });
  busy(30);
  assert.deepEqual(stopped(() => late.write(bytes)), { why: "time" });
  // Why a run stopped, from what it threw.
  const pointer = (at) => ({ exports: { _trace_stack_pointer: () => at } });
  const trap = new WebAssembly.RuntimeError("unreachable");
  const rows = [
    [new RangeError("Maximum call stack size exceeded"), null, { why: "stack", depth: 7, own: false }], // V8's, WebKit's
    [Object.assign(new Error("too much recursion"), { name: "InternalError" }), null, { why: "stack", depth: 7, own: false }], // Firefox's
    [trap, pointer(-16), { why: "stack", depth: 7, own: true }], // the program's own stack, run out
    [trap, pointer(0), { why: "trap", trap: "unreachable" }],
    [trap, pointer(5000), { why: "trap", trap: "unreachable" }],
    [trap, { exports: {} }, { why: "trap", trap: "unreachable" }], // a module without the pointer's export
    [new NullAccess(4), null, { why: "null", address: 4 }],
    [new Aborted(), null, { why: "abort" }],
    [new Error("the runtime's own"), null, null],
    [undefined, null, null],
  ];
  for (const [e, instance, why] of rows) assert.deepEqual(stoppedBy(e, instance, () => 7), why, String(e));
});

test("a run stopped: the dialogue stopped, its last answer kept, the text typed after it shown as never read; what the page says", async () => {
  const t = harness("1\n", "2\n");
  t.schedule();
  await settle();
  t.runs.shift().resolve({ ...answer(), read: 1, stopped: { why: "time" } });
  await settle();
  const s = t.d();
  assert.deepEqual([s.state, s.stopped, isLive(s)], ["stopped", { why: "time" }, false]);
  assert.equal(typed(s, "3\n").dialogue, s);
  assert.deepEqual(transcript({ events: [out("a")], exitStatus: null, read: 1, stopped: { why: "time" } }, s.pieces).parts, [
    ["a", ""],
    ["2\n", "after"],
  ]);
  // Stopped without an answer: the last answer stays.
  const u = harness("1\n");
  u.schedule();
  await settle();
  const last = { ...answer(), exitStatus: null };
  u.runs.shift().resolve(last);
  await settle();
  u.type("2\n");
  u.now += 1000;
  u.schedule();
  await settle();
  u.runs.shift().reject(new Stopped("stop"));
  await settle();
  assert.deepEqual([u.d().state, u.d().stopped, u.d().run], ["stopped", { why: "stop" }, last]);
  assert.equal(stopped(u.d(), "time").dialogue, u.d()); // once stopped, stopped
  const rows = [
    [{ why: "stop" }, /^Program zatrzymano\. Aby zacząć jeszcze raz/],
    [{ why: "time" }, /^Program działał ponad 10 sekund bez przerwy, więc strona go zatrzymała\. Czy któraś pętla nie ma końca\?/],
    [{ why: "stack", depth: 12556, own: true }, /^Programowi zabrakło pamięci na stosie \(ma on 8 MiB\), więc strona go zatrzymała: głębokość zagnieżdżenia wywołań wynosiła 12\u00a0556\. Czy rekurencja ma warunek zakończenia\?/],
    [{ why: "stack", depth: 6336, own: false }, /^Przeglądarce zabrakło jej własnego stosu, więc strona zatrzymała program: głębokość zagnieżdżenia wywołań wynosiła 6336, a stos programu \(8 MiB\) jeszcze się nie skończył\. Jeśli rekurencja ma warunek zakończenia, w konsoli albo w innej przeglądarce program mógłby działać dalej/],
    // What libc++ would have thrown, named (traps.mjs reads it from the error stream).
    [{ why: "abort", thrown: "bad_alloc" }, /^Programowi zabrakło pamięci: operator new nie mógł przydzielić tyle, o ile program poprosił \(wyjątek std::bad_alloc\), więc program został przerwany\. W konsoli/],
    [{ why: "abort", thrown: "out_of_range", message: "vector" }, /^Funkcja biblioteki zgłosiła wyjątek std::out_of_range \(„vector”\), a na tej stronie programy nie mają obsługi wyjątków, więc program został przerwany\./],
    [{ why: "null", address: 8 }, /^Program sięgnął do pamięci przez pusty wskaźnik \(nullptr\): pod adresem 8 nie ma żadnej zmiennej, więc program został zatrzymany, tak jak zatrzymałby go system operacyjny \(naruszenie ochrony pamięci\)\. Aby/],
    [{ why: "stack", depth: 7919 }, /: głębokość zagnieżdżenia wywołań wynosiła 7919\. /], // four digits: not grouped
    [{ why: "stack" }, /stosie \(ma on 8 MiB\), więc strona go zatrzymała\. Czy rekurencja/], // how deep, not known
    [{ why: "trap", trap: "divide by zero" }, /został zatrzymany: dzielenie liczby całkowitej przez zero\./], // Chromium's words
    [{ why: "trap", trap: "integer divide by zero" }, /: dzielenie liczby całkowitej przez zero\./], // Firefox's
    [{ why: "trap", trap: "Division by zero" }, /: dzielenie liczby całkowitej przez zero\./], // WebKit's
    [{ why: "trap", trap: "memory access out of bounds" }, /: odwołanie do pamięci spoza obszaru programu \(na przykład do elementu daleko poza tablicą\)\./],
    [{ why: "trap", trap: "integer overflow" }, /: dzielenie najmniejszej liczby typu całkowitego przez -1 \(wynik nie mieści się w tym typie\)\./],
    [{ why: "trap", trap: "unreachable" }, /: dojście do miejsca, do którego program nie powinien dojść \(na przykład do końca funkcji, która ma zwrócić wartość, bez instrukcji return\)\./],
    [{ why: "abort" }, /^Program wywołał funkcję abort\(\), więc został przerwany\. Tak kończy program także funkcja biblioteki, która w razie błędu zgłosiłaby wyjątek .*std::stoi/],
    [{ why: "trap", trap: "null function or function signature mismatch" }, /: wywołanie funkcji przez błędny wskaźnik\./],
    [{ why: "trap", trap: "something new" }, /został zatrzymany: something new\. Aby zacząć/],
  ];
  for (const [stopped, words] of rows) assert.match(stoppedWords(stopped), words);
});

test("the worker client: the new pieces only, a dialogue started again from its first piece, a worker that stopped fails every run", async () => {
  const workers = [];
  const runs = client({ start: () => workers[workers.push(fakeWorker()) - 1], module: () => "MODULE", timer: noTimer });
  const s = session("1\n", "2\n");
  const first = runs.run(s, true, []);
  const [worker] = workers;
  assert.deepEqual(worker.sent[0], { module: "MODULE" });
  assert.deepEqual([worker.sent[1].name, worker.sent[1].first, Array.from(worker.sent[1].ends)], ["divtest", true, [2, 4]]);
  worker.answer({ run: worker.sent[1].run, events: [], exitStatus: null });
  assert.deepEqual(await first, { run: 1, events: [], exitStatus: null });
  const more = typed(s, "3\n").dialogue;
  const going = [runs.run(more, true, [])];
  assert.deepEqual([worker.sent[2].first, Array.from(worker.sent[2].bytes)], [false, [0x33, 10]]); // only the new piece
  going.push(runs.run(typed(restarted(more).dialogue, "4\n").dialogue, true, []));
  assert.deepEqual([worker.sent[3].first, Array.from(worker.sent[3].bytes)], [true, [0x34, 10]]); // all its pieces, which are new
  going.push(runs.run(session("x\n"), true, []));
  worker.onerror({ message: "out of memory" });
  for (const run of going) await assert.rejects(run, /out of memory/);
  await assert.rejects(runs.run(session("y\n"), true, []), /out of memory/);
  assert.equal(workers.length, 1);
});

test("the worker client: what a long run has done so far, told whole each time; a part after the answer goes nowhere", async () => {
  const workers = [];
  const runs = client({ start: () => workers[workers.push(fakeWorker()) - 1], module: () => "MODULE", timer: noTimer });
  const told = [];
  const going = runs.run(session("1\n"), true, [], (run) => told.push(run));
  const [worker] = workers;
  const { run } = worker.sent[1];
  worker.answer({ run, progress: { events: [out("a")], steps: [{ line: 3 }], skipped: 0, read: 0, kept: 1000 } });
  worker.answer({ run, progress: { events: [out("a"), out("b"), out("c")], steps: [{ line: 3 }, { line: 4 }], skipped: 0, read: 1, kept: 1000 } });
  const shown = ({ events, steps, read, exitStatus }) => [events.map((event) => latin(event.out)).join(""), steps.length, read, exitStatus];
  assert.deepEqual(told.map(shown), [["a", 1, 0, null], ["abc", 2, 1, null]]);
  assert.equal(told[0].events.length, 1, "each part's events its own, never changed after");
  worker.answer({ run, events: [], exitStatus: 0 });
  assert.equal((await going).exitStatus, 0);
  worker.answer({ run, progress: { events: [out("d")], steps: [], skipped: 0, read: 1, kept: 1000 } });
  assert.equal(told.length, 2);
});

test("a run's progress: shown as the last run while the program is where it was; another generation's, or one after the end, let go", () => {
  const s = session("1\n");
  const partial = { events: [out("x")], steps: [], exitStatus: null, read: 0 };
  const { dialogue: d, changed } = progressed(s, partial);
  assert.deepEqual([d.state, d.run, changed], ["starting", partial, { run: true }]);
  assert.equal(progressed(s, partial, s.generation + 1).dialogue, s);
  const ended = answered(d, { events: [], exitStatus: 0, read: 1 }).dialogue;
  assert.equal(progressed(ended, partial).dialogue, ended);
  // Stopped: what it had done stays, and the words name its last step's line.
  const stop = stopped(progressed(s, { ...partial, steps: [{ line: 12 }] }).dialogue, "stop").dialogue;
  assert.deepEqual([stop.state, stop.run.steps.at(-1).line], ["stopped", 12]);
  assert.match(stoppedWords({ ...stop.stopped, line: 12 }), /^Program zatrzymano w wierszu 12\. /);
  assert.match(stoppedWords({ why: "stop" }), /^Program zatrzymano\. /);
});

// With the programs' module (WASM_MODULE), in this process: the runs
// themselves (runs.mjs, wasi.mjs, steps.mjs), as the page and its worker
// make them.
const { WASM_MODULE } = process.env;
const withModule = { skip: !WASM_MODULE && "needs WASM_MODULE" };
let compiled = null;
let table = null;
async function module() {
  compiled ??= WebAssembly.compile(readFileSync(WASM_MODULE));
  table ??= JSON.parse(readFileSync(WASM_MODULE.replace(/\.wasm$/, ".trace.json"), "utf8"));
  return compiled;
}
async function runOf(name, texts, { endAt = null } = {}) {
  const s = named(name, ...texts);
  const answer = await runOnce(await module(), s.pieces, { name, trace: traceOf(table, name), endAt }, undefined);
  return { s, answer, screen: transcript(answer, s.pieces).parts.map(([text]) => text).join("") };
}
const latin = (bytes) => Buffer.from(bytes).toString("latin1");

test("a run: the program's output, the pieces it reads echoed where it reads them, and where it waits", withModule, async () => {
  const { s, answer, screen } = await runOf("sidekind", ["3 4\n"]);
  assert.equal(answer.exitStatus, null);
  assert.equal(answer.read, 1);
  assert.equal(
    screen,
    "Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku 3 4\nPodaj dlugosc drugiego boku Podaj dlugosc trzeciego bouk ",
  );
  // one piece read in two reads: one event
  assert.deepEqual(answer.events.filter((event) => !event.out).map(({ typed, count }) => ({ typed, count })), [{ typed: 0, count: 1 }]);
  const waiting = answer.steps.at(-1);
  assert.equal(waiting.waiting, true);
  assert.equal(waiting.taken, s.pieces.size);
  assert.equal(answer.steps.at(0).begun, 0);
  assert.ok(answer.steps.every((step, i) => i === 0 || step.events >= answer.steps[i - 1].events));

  const ended = await runOf("sidekind", ["3 4\n", "5\n", "6\n"]);
  assert.equal(ended.answer.exitStatus, 0);
  assert.equal(ended.answer.read, 2);
  assert.equal(ended.answer.steps.at(-1).ended, true);
  // (what was never read follows the answer; the screen puts it on a line of its own)
  assert.ok(ended.screen.endsWith("bouk 5\nJest to trojkat roznoboczny\nPole wynosi 66\n"), ended.screen);
});

test("a run: the input's end where Ctrl+D put it, and text without a line break", withModule, async () => {
  const ended = await runOf("signcheck", [], { endAt: 0 });
  assert.equal(ended.answer.exitStatus, 0);
  assert.match(ended.screen, /jest to zero/);
  const partial = await runOf("evenum", ["7"]);
  assert.equal(partial.answer.exitStatus, null); // the number might go on
  const whole = await runOf("evenum", ["7"], { endAt: 1 });
  assert.equal(whole.answer.exitStatus, 0);
  assert.equal(whole.screen, "Sprawdzamy czy liczba jest parzysta\n7liczba nieparzysta");
  assert.equal(latin(whole.answer.events.at(-1).out), "liczba nieparzysta");
});

test("the worker: runs of two programs apart, each kept from run to run, and one started again from its first piece", withModule, async () => {
  const posted = [];
  globalThis.self = { postMessage: (message) => posted.push(message) };
  await import(`../browser/runner.mjs?${Date.now()}`);
  const { onmessage } = globalThis.self;
  const gz = gzipSync(readFileSync(WASM_MODULE)).toString("base64");
  await module();
  await onmessage({ data: { module: gz } });
  const piece = (text) => ({ bytes: new TextEncoder().encode(text), ends: new Uint32Array([new TextEncoder().encode(text).length]) });
  const ask = (run, name, text, first = false) => onmessage({ data: { run, name, first, trace: traceOf(table, name), endAt: null, ...piece(text) } });
  await ask(1, "evenum", "7\n", true);
  await ask(2, "signcheck", "-5\n", true);
  await ask(3, "evenum", "8\n"); // the program had ended: the same answer
  await ask(4, "signcheck", "5\n", true); // started again: 5 alone
  const answers = posted.filter((message) => message.run !== undefined);
  assert.deepEqual(answers.map((answer) => [answer.run, answer.exitStatus, answer.read]), [
    [1, 0, 1],
    [2, 0, 1],
    [3, 0, 1],
    [4, 0, 1],
  ]);
  assert.equal(latin(answers[1].events.at(-1).out), "liczba ujemna");
  assert.equal(latin(answers[2].events.at(-1).out), "liczba nieparzysta");
  assert.equal(latin(answers[3].events.at(-1).out), "liczba dodatnia");
});

test("the worker client: a short run after a pause on the page itself, a long one or a burst in the worker", withModule, async () => {
  const worker = fakeWorker();
  const runs = client({ start: () => worker, module: () => "", timer: noTimer });
  let s = named("evenum", "7\n");
  const trace = (await module(), traceOf(table, "evenum"));
  const first = runs.run(s, false, trace); // no module yet: the worker
  worker.answer({ compiled: await module() });
  worker.answer({ run: worker.sent.at(-1).run, events: [], exitStatus: null });
  await first;
  await new Promise((resolve) => setTimeout(resolve, 100)); // the instance made ahead
  const sent = worker.sent.length;
  const local = await runs.run(s, false, trace);
  assert.equal(worker.sent.length, sent);
  assert.equal(local.exitStatus, 0);
  runs.run(s, true, trace); // a burst
  assert.equal(worker.sent.length, sent + 1);
  for (let i = 0; i < 256; i++) s = typed(s, "1\n").dialogue;
  runs.run(s, false, trace); // 257 pieces: too long for the page
  assert.equal(worker.sent.length, sent + 2);
  assert.equal(worker.sent.at(-1).ends.length, 256); // the pieces the worker had not had
});

// A program of two program-wide variables, a and b, a main and a function f
// with a variable x; its steps' calls, in short.
const traced = {
  variables: [{ name: "a", type: "int", rows: [{ name: "a" }] }, { name: "b", type: "int", rows: [{ name: "b" }] }],
  functions: [
    { id: 0, name: "main", main: true, variables: [{ name: "p", type: "point", rows: [{ name: "p.x" }, { name: "p.y" }] }] },
    { id: 1, name: "f", variables: [{ name: "x", type: "int", rows: [{ name: "x" }] }] },
  ],
};
const inMain = (...values) => ({ id: 0, from: null, at: 900, values });
const inF = (x, at = 800) => ({ id: 1, from: 11, at, values: [x] });

test("what a step says: its number and line, what the program does there, the steps left out, the calls, what changed and what it wrote", () => {
  const step = (line, values, written, frames = [inMain(null, null)], more = {}) => ({ line, values, written, frames, deeper: 0, ...more });
  const run = {
    events: [out("Podaj a: "), takes(0), out(` ${"x".repeat(250)}\n`), out("  \n")],
    steps: [
      step(9, ["0", "0"], 0),
      step(10, ["12", "0"], 9),
      step(11, ["1", "2"], 9, [inMain("3", "4")]),
      step(3, ["1", "2"], 261, [inMain("3", "4"), inF("7")]),
      step(4, ["1", "2"], 261, [inMain("3", "4"), inF("8")]),
      step(12, ["1", "2"], 261, [inMain("5", "4")]),
      step(13, ["1", "2"], 264, [inMain("5", "4")], { waiting: true }),
    ],
    skipped: 0,
    kept: 1000,
  };
  const said = (index) => stepWords(run, index, stepState(traced, run, index));
  const rows = [
    [0, "Krok 1 z 7: wiersz 9, który program teraz wykona.", ""],
    [1, "Krok 2 z 7: wiersz 10, który program teraz wykona.", " Nowa wartość: a = 12. Program wypisał: „Podaj a:”."],
    [2, "Krok 3 z 7: wiersz 11, który program teraz wykona.", " Nowe wartości: a = 1, b = 2, p.x = 3, p.y = 4."],
    [3, "Krok 4 z 7: wiersz 3, który program teraz wykona.", ` Program wszedł do funkcji „f”, wywołanej w wierszu 11. Program wypisał: „${"x".repeat(200)}…”.`],
    [4, "Krok 5 z 7: wiersz 4, który program teraz wykona.", " Nowa wartość: x = 8."],
    [5, "Krok 6 z 7: wiersz 12, który program teraz wykona.", " Program wrócił do funkcji „main”. Nowa wartość: p.x = 5."],
    [6, "Krok 7 z 7: wiersz 13. Tu program czeka na dane.", ""],
  ];
  for (const [index, text, words] of rows) assert.deepEqual(said(index), { text, said: text + words }, `step ${index + 1}`);
  // what was written before the first step (by a function an initializer called) is said there
  const first = { ...run, steps: [step(9, ["0", "0"], 9)] };
  assert.equal(stepWords(first, 0, stepState(traced, first, 0)).said, "Krok 1 z 1: wiersz 9, który program teraz wykona. Program wypisał: „Podaj a:”.");
  const before = { ...run, steps: [step(9, ["0", "0"], 0, []), step(1, ["0", "0"], 0, [{ ...inF("1"), from: null }])] };
  assert.equal(stepWords(before, 1, stepState(traced, before, 1)).said, "Krok 2 z 2: wiersz 1, który program teraz wykona. Program wszedł do funkcji „f”.");
  const ended = { ...run, steps: [...run.steps.slice(0, 6), step(14, ["1", "2"], 264, [inMain("5", "4")], { ended: true })], skipped: 22 };
  const endedWords = (index, skipped = 22) => stepWords({ ...ended, skipped }, index, stepState(traced, ended, index)).text;
  assert.equal(
    endedWords(6),
    "Krok 7 z 7: wiersz 14. Tu program zakończył działanie. Przed tym krokiem pominięto 22 kroki, bo strona pamięta najwyżej 1000 kroków.",
  );
  assert.equal(endedWords(5), "Krok 6 z 7: wiersz 12, który program teraz wykona."); // said at the last step only
  for (const [skipped, form] of [[1, "1 krok"], [5, "5 kroków"], [13, "13 kroków"], [23, "23 kroki"], [12345, "12\u00a0345 kroków"]])
    assert.match(endedWords(6, skipped), new RegExp(`pominięto ${form}, bo`));
  // exactly SAID_OUTPUT characters: said whole
  const exact = { ...run, events: [out("y".repeat(SAID_OUTPUT))], steps: [step(1, [], 0, []), step(2, [], SAID_OUTPUT, [])] };
  const none = { variables: [], functions: [] };
  assert.equal(stepWords(exact, 1, stepState(none, exact, 1)).said, `Krok 2 z 2: wiersz 2, który program teraz wykona. Program wypisał: „${"y".repeat(SAID_OUTPUT)}”.`);
});

test("a step's variables: the program-wide ones and each call's in scope, by rows, marked where they changed; a call new or another of the same function", () => {
  const step = (values, frames, deeper = 0) => ({ line: 1, values, frames, deeper, written: 0 });
  const run = {
    steps: [
      step(["0", "0"], [inMain(null, null)]),
      step(["0", "1"], [inMain("3", "4"), inF("1")]),
      step(["0", "1"], [inMain("3", "4"), inF("2")]),
      step(["0", "1"], [inMain("3", "4"), inF("2", 700)]), // another call of f, at another place: new
      step(["0", "1"], [inF("2", 700), inF("3", 600)], 1), // f calls f; main not kept: one deeper
      step(["0", "1"], [inMain("3", "5")]),
    ],
  };
  const state = (index) => stepState(traced, run, index);
  const row = (name, value, changed = false) => ({ name, type: name.startsWith("p") ? "point" : "int", variable: name === "b" ? 1 : 0, value, changed });
  assert.deepEqual(state(0), {
    globals: [row("a", "0"), row("b", "0")],
    calls: [{ name: "main", from: null, fresh: false, rows: [] }],
    deeper: 0,
    entered: false,
    returned: false,
  });
  assert.deepEqual(state(1).globals, [row("a", "0"), row("b", "1", true)]);
  assert.deepEqual(state(1).calls, [
    { name: "main", from: null, fresh: false, rows: [row("p.x", "3", true), row("p.y", "4", true)] },
    { name: "f", from: 11, fresh: true, rows: [row("x", "1")] },
  ]);
  assert.equal(state(1).entered, true);
  assert.deepEqual(state(2).calls[1], { name: "f", from: 11, fresh: false, rows: [row("x", "2", true)] });
  assert.equal(state(2).entered, false);
  assert.equal(state(3).calls[1].fresh, true);
  assert.deepEqual([state(4).deeper, state(4).calls.map((c) => c.fresh)], [1, [false, true]]);
  assert.deepEqual([state(5).returned, state(5).entered, state(5).calls[0].rows[1]], [true, false, row("p.y", "5")]);
  assert.equal(state(2).returned, false);
  // The innermost of three new where the one before it is not; a call at
  // the outermost depth the step before kept, another there now; no call.
  const more = {
    steps: [
      step([], [inF("1", 700), inF("1", 600)], 1),
      step([], [inF("1", 700), inF("1", 600), inF("1", 500)], 1),
      step([], [inF("1", 650), inF("1", 600)], 1),
      step([], []),
    ],
  };
  const fresh = (index) => stepState(traced, more, index);
  assert.deepEqual([fresh(1).calls.map((c) => c.fresh), fresh(1).entered, fresh(1).returned], [[false, false, true], true, false]);
  assert.deepEqual([fresh(2).calls.map((c) => c.fresh), fresh(2).entered, fresh(2).returned], [[true, false], false, true]);
  assert.deepEqual([fresh(3).calls, fresh(3).entered, fresh(3).returned], [[], false, false]);
});

test("the lines reached: added run by run, and what the view says of them", () => {
  const reached = new Set();
  assert.equal(addReached(reached, { reached: [3, 4] }), true);
  assert.equal(addReached(reached, { reached: [4] }), false);
  assert.equal(addReached(reached, null), false);
  assert.deepEqual(reachedWords([3, 4, 7, 9], reached), {
    never: [7, 9],
    text: "Program wykonał 2 z 4 wierszy z kodem. Nie wykonał jeszcze wierszy 7 i 9: dla jakich danych program do nich dojdzie?",
  });
  addReached(reached, { reached: [7] });
  assert.equal(reachedWords([3, 4, 7, 9], reached).text, "Program wykonał 3 z 4 wierszy z kodem. Nie wykonał jeszcze wiersza 9: dla jakich danych program do niego dojdzie?");
  addReached(reached, { reached: [9] });
  assert.deepEqual(reachedWords([3, 4, 7, 9], reached), { never: [], text: "Program wykonał już wszystkie 4 wiersze z kodem." });
  assert.equal(reachedWords([5], new Set([5])).text, "Program wykonał już swój jedyny wiersz z kodem.");
  assert.equal(reachedWords([5], new Set()).text, "Program wykonał 0 z 1 wiersza z kodem. Nie wykonał jeszcze wiersza 5: dla jakich danych program do niego dojdzie?");
  const five = [1, 2, 3, 4, 5];
  assert.equal(reachedWords(five, new Set(five)).text, "Program wykonał już wszystkie 5 wierszy z kodem.");
  assert.equal(reachedWords([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], new Set()).text.split(":")[0], "Program wykonał 0 z 12 wierszy z kodem. Nie wykonał jeszcze wierszy 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 i 12");
  const many = Array.from({ length: 12345 }, (_, i) => i + 1);
  assert.match(reachedWords(many, new Set(many)).text, /^Program wykonał już wszystkie 12\u00a0345 wierszy z kodem\.$/);
  assert.match(reachedWords(many.slice(0, 22), new Set(many)).text, /^Program wykonał już wszystkie 22 wiersze z kodem\.$/);
  assert.match(reachedWords(many.slice(0, 12), new Set(many)).text, /^Program wykonał już wszystkie 12 wierszy z kodem\.$/);
  assert.match(reachedWords(many, new Set(many.slice(1))).text, /^Program wykonał 12\u00a0344 z 12\u00a0345 wierszy z kodem\. Nie wykonał jeszcze wiersza 1: /);
  assert.match(reachedWords(five, new Set([1])).text, /^Program wykonał 1 z 5 wierszy z kodem\. /);
});

test("the Polish plural", () => {
  const forms = (n) => plural(n, "krok", "kroki", "kroków");
  const rows = [[1, "krok"], [2, "kroki"], [3, "kroki"], [4, "kroki"], [5, "kroków"], [11, "kroków"], [12, "kroków"], [13, "kroków"], [14, "kroków"],
    [21, "kroków"], [22, "kroki"], [23, "kroki"], [24, "kroki"], [25, "kroków"], [101, "kroków"], [102, "kroki"], [111, "kroków"], [112, "kroków"],
    [113, "kroków"], [114, "kroków"], [122, "kroki"], [1000, "kroków"], [1002, "kroki"], [1012, "kroków"], [0, "kroków"]];
  for (const [n, form] of rows) assert.equal(forms(n), form, String(n));
  assert.deepEqual([counted(1, "sekundę", "sekundy", "sekund"), counted(3, "sekundę", "sekundy", "sekund"), counted(12900, "raz", "razy", "razy")], ["1 sekundę", "3 sekundy", "12\u00a0900 razy"]);
});

test("a number as Polish writes it: grouped by threes with a non-breaking space from five digits on, four digits and fewer as they are", () => {
  const rows = [
    [0, "0"], [7, "7"], [999, "999"], [1000, "1000"], [7919, "7919"], [9999, "9999"], [10000, "10\u00a0000"], [12900, "12\u00a0900"],
    [65536, "65\u00a0536"], [100000, "100\u00a0000"], [1234567, "1\u00a0234\u00a0567"], [10338075, "10\u00a0338\u00a0075"],
    [-12345, "-12\u00a0345"], [-42, "-42"], [2.5, "2,5"], [12345.25, "12\u00a0345,25"],
  ];
  for (const [n, written] of rows) assert.equal(polishNumber(n), written, String(n));
  // As the browsers' own Polish (CLDR's, in ICU) writes whole numbers, where this Node.js has it.
  const icu = new Intl.NumberFormat("pl");
  if (icu.resolvedOptions().locale === "pl")
    for (const n of [0, 5, 999, 1000, 7919, 10000, 12900, 99999, 100000, 654321, 1000000, 10338075, 2147483647]) assert.equal(polishNumber(n), icu.format(n), String(n));
});

test("words listed as Polish lists them", () => {
  assert.deepEqual([listed([]), listed(["7"]), listed(["7", "9"]), listed(["a", "b", "c"])], ["", "7", "7 i 9", "a, b i c"]);
});

test("a dialogue: a value as it begins, where a run leaves it, nothing after it has ended or failed, an answer of before a restart let go", () => {
  const first = dialogue("evenum");
  assert.deepEqual({ ...first, pieces: first.pieces.length }, {
    name: "evenum", generation: 0, pieces: 0, endAt: null, state: "starting", exitStatus: null, stopped: null, failure: null, run: null,
  });
  assert.ok(isLive(first));
  assert.throws(() => (first.state = "ended"), TypeError); // never changed in place
  let d = typed(first, "1\n").dialogue;
  assert.equal(d.endAt, null); // a line alone does not end the input
  d = typed(typed(d, "2", { end: true }).dialogue, "3", { end: true }).dialogue; // the input had ended already: where stays
  assert.equal(d.endAt, 2);
  assert.deepEqual([first.pieces.length, d.pieces.length], [0, 3]);
  const steps = (n) => Array.from({ length: n }, () => ({}));
  const waiting = answered(d, { exitStatus: null, steps: steps(3), events: [] });
  assert.deepEqual([waiting.dialogue.state, waiting.changed], ["waiting", { run: true, state: true }]);
  const again = answered(waiting.dialogue, { exitStatus: null, steps: steps(4), events: [] });
  assert.deepEqual(again.changed, { run: true, state: false });
  const ended = answered(again.dialogue, { exitStatus: 1, steps: steps(6), events: [] }).dialogue;
  assert.deepEqual([ended.state, ended.exitStatus, isLive(ended), ended.run.steps.length], ["ended", 1, false, 6]);
  const late = { exitStatus: null, steps: steps(7), events: [] };
  for (const after of [answered(ended, late), failed(ended, "late"), stopped(ended, "time"), typed(ended, "x\n")]) assert.deepEqual(after, { dialogue: ended, changed: {} });
  const broke = failed(first, "no memory");
  assert.deepEqual([broke.dialogue.state, broke.dialogue.failure, broke.changed], ["failed", "no memory", { state: true }]);
  assert.equal(answered(broke.dialogue, late).dialogue, broke.dialogue);
  // Started again: as it began, one generation on; what was asked for before is let go.
  const fresh = restarted(ended);
  assert.deepEqual({ ...fresh.dialogue, pieces: fresh.dialogue.pieces.length }, { ...first, pieces: 0, generation: 1 });
  assert.deepEqual(fresh.changed, { restarted: true });
  assert.equal(restarted(fresh.dialogue).dialogue.generation, 2);
  for (const before of [answered(fresh.dialogue, late, 0), stopped(fresh.dialogue, "time", 0), failed(fresh.dialogue, "late", 0)])
    assert.equal(before.dialogue, fresh.dialogue);
  assert.equal(answered(fresh.dialogue, late, 1).dialogue.state, "waiting");
  const [halted, broken] = [stopped(fresh.dialogue, "stop", 1), failed(fresh.dialogue, "x", 1)];
  assert.deepEqual([halted.dialogue.stopped, halted.changed, broken.dialogue.failure, broken.changed], [{ why: "stop" }, { state: true }, "x", { state: true }]);
});

test("the page's dialogues: one a program, each replaced by its transitions, and told of each change, not of none", () => {
  const told = [];
  const model = dialogues((d, changed, before) => told.push([d.name, changed, before.pieces.length, d.pieces.length]));
  const evenum = model.get("evenum");
  assert.equal(model.get("evenum"), evenum);
  assert.deepEqual(model.apply("evenum", typed, "7\n"), { input: true });
  assert.notEqual(model.get("evenum"), evenum);
  assert.equal(evenum.pieces.length, 0);
  assert.deepEqual(model.apply("signcheck", typed, "1\n2\n", { end: true }), { input: true });
  assert.deepEqual([model.get("signcheck").endAt, model.get("evenum").endAt], [2, null]);
  const ended = model.apply("evenum", answered, { exitStatus: 0, steps: [], events: [] });
  assert.deepEqual(ended, { run: true, state: true });
  assert.deepEqual(model.apply("evenum", typed, "8\n"), {}); // nothing changes
  assert.deepEqual(told, [
    ["evenum", { input: true }, 0, 1],
    ["signcheck", { input: true }, 0, 2],
    ["evenum", { run: true, state: true }, 1, 1],
  ]);
});

test("a paste: the field's length with the text either side of the caret", () => {
  const rows = [
    ["abcdef", [1, 1], "xy", 6, { send: "axybcdef", field: "", caret: 0, whole: true }],
    ["abc", [1, 1], "x\nyyyy", 5, { send: "ax\nyyyybc", field: "", caret: 0, whole: true }],
    ["abc", [1, 1], "x\nyyyy", 6, { send: "ax\n", field: "yyyybc", caret: 4, whole: false }],
    ["", [0, 0], "a\nb\ncdefg", 4, { send: "a\nb\ncdefg", field: "", caret: 0, whole: true }],
  ];
  for (const [value, [start, end], pasted, limit, result] of rows)
    assert.deepEqual(paste(value, start, end, pasted, limit), result, JSON.stringify([value, pasted, limit]));
});

test("runs: one queued run for all that comes while one goes, none once the dialogue is done or started again", async () => {
  const t = harness("1\n");
  t.schedule();
  await settle();
  for (let i = 0; i < 3; i++) {
    t.type("x\n");
    t.schedule();
  }
  t.runs.shift().resolve(answer());
  await settle();
  await t.task();
  t.runs.shift().resolve(answer());
  await settle();
  await t.task();
  assert.deepEqual(t.log, ["run 1", "run 4 burst"]);
  t.now += 1000;
  t.schedule(); // after a pause: at once, not a burst
  await settle();
  assert.deepEqual(t.log, ["run 1", "run 4 burst", "run 4"]);
  t.model.apply("divtest", restarted);
  t.runs.shift().reject(new Error("too late")); // a failure of a run of before is nobody's
  await settle();
  assert.deepEqual([t.d().state, t.d().failure, t.shown], ["starting", null, 3]);
  t.model.apply("divtest", failed, "no memory");
  t.schedule();
  await t.task();
  assert.equal(t.log.length, 3);
});

test("runs: the page's clock by default", async () => {
  const ran = [];
  const model = dialogues();
  const schedule = scheduler({ dialogues: model, run: async (d, burst) => (ran.push(burst), answer()), nextTask: settle });
  model.apply("divtest", typed, "1\n");
  schedule("divtest");
  await settle();
  await settle();
  schedule("divtest"); // just after the last run: a burst
  await settle();
  await settle();
  assert.deepEqual(ran, [false, true]);
});

test("the worker client: errors, a worker that stops without a word, a module it cannot send", async () => {
  const workers = [];
  const runs = client({ start: () => workers[workers.push(fakeWorker()) - 1], module: () => "", timer: noTimer });
  runs.stop(); // no worker yet: nothing to end
  assert.equal(workers.length, 0);
  const s = session("1\n");
  const failed = runs.run(s, false, []);
  const [worker] = workers;
  worker.answer({ compiled: null }); // the browser could not send it: every run in the worker
  worker.answer({ run: worker.sent[1].run, error: "RuntimeError: unreachable" });
  await assert.rejects(failed, /RuntimeError: unreachable/);
  const pending = [runs.run(s, false, [])];
  assert.equal(worker.sent.length, 3);
  const transfer = [];
  worker.postMessage = (message, list) => (worker.sent.push(message), transfer.push(list));
  pending.push(runs.run(s, true, []));
  assert.equal(transfer[0].length, 2); // the buffers go over, not copies
  assert.equal(transfer[0][0], worker.sent.at(-1).bytes.buffer);
  worker.onerror({});
  for (const lost of pending) await assert.rejects(lost, /the worker stopped/);
});

test("the worker client: without short runs, even a short run goes to the worker", withModule, async () => {
  const worker = fakeWorker();
  const runs = client({ start: () => worker, module: () => "", short: false, timer: noTimer });
  runs.run(session("1\n"), true, traceOf(table, "evenum"));
  worker.answer({ compiled: await module() });
  await new Promise((resolve) => setTimeout(resolve, 100)); // an instance made ahead, were it allowed
  runs.run(session("2\n"), false, traceOf(table, "evenum"));
  assert.equal(worker.sent.filter((message) => message.run).length, 2);
});

test("the worker client: the short run's bounds, 256 pieces and 16 KiB", withModule, async () => {
  const worker = fakeWorker();
  const runs = client({ start: () => worker, module: () => "", timer: noTimer });
  const trace = (await module(), traceOf(table, "evenum"));
  runs.run(session("1\n"), true, trace);
  worker.answer({ compiled: await module() });
  await new Promise((resolve) => setTimeout(resolve, 100)); // the instance made ahead
  const rows = [
    [Array(SHORT_PIECES).fill("x\n"), true],
    [Array(SHORT_PIECES + 1).fill("x\n"), false],
    [["y".repeat(SHORT_BYTES - 1) + "\n"], true],
    [["y".repeat(SHORT_BYTES) + "\n"], false],
  ];
  for (const [lines, onPage] of rows) {
    const s = named("evenum", ...lines);
    const sent = worker.sent.length;
    runs.run(s, false, trace);
    assert.equal(worker.sent.length === sent, onPage, `${lines.length} lines of ${lines[0].length}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
});

test("Pieces: the bytes and the text of many pieces, beyond what it first holds", () => {
  const lines = Array.from({ length: 300 }, (_, i) => `${"ą".repeat(i % 7)}${i}\n`);
  const { pieces } = session(lines.slice(0, 150).join(""), ...lines.slice(150));
  assert.equal(pieces.length, 300);
  assert.equal(pieces.text(0), lines.join(""));
  lines.forEach((line, i) => assert.equal(pieces.text(i, i + 1), line, `piece ${i}`));
  assert.equal(pieces.text(5, 7), lines[5] + lines[6]);
  assert.equal(pieces.text(7, 7), "");
  assert.equal(pieces.text(9, 8), "");
  assert.equal(new TextDecoder().decode(pieces.get(299)), lines[299]);
  assert.equal(pieces.size, new TextEncoder().encode(lines.join("")).length);
  const { bytes, ends } = pieces.since(290);
  assert.equal(new TextDecoder().decode(bytes), lines.slice(290).join(""));
  assert.deepEqual(Array.from(ends), lines.slice(290).map((_, i) => new TextEncoder().encode(lines.slice(290, 291 + i).join("")).length));
  // without text (the worker's): none
  const other = new pieces.constructor().added(bytes, ends);
  assert.equal(other.text(0), "");
  assert.deepEqual(other.get(9), pieces.get(299));
  // A value: pieces added to earlier ones leave those, and the later ones, as they were.
  const early = session("a\n", "b\n");
  const [later, apart] = [typed(early, "c\n").dialogue.pieces, typed(early, "XY\n").dialogue.pieces];
  assert.deepEqual([early.pieces.length, early.pieces.text(0), early.pieces.size], [2, "a\nb\n", 4]);
  assert.deepEqual([later.text(0), apart.text(0), later.text(2), apart.text(2)], ["a\nb\nc\n", "a\nb\nXY\n", "c\n", "XY\n"]);
  assert.deepEqual([Array.from(later.get(2)), Array.from(apart.get(2)), apart.size], [[0x63, 10], [0x58, 0x59, 10], 7]);
});

test("a run: a piece read in parts is one event and counts as read; pieces read one after another, one event", withModule, async () => {
  const long = await runOf("sidekind", [`3${" ".repeat(3000)}4 5\n`, "x\n"]);
  assert.deepEqual(long.answer.events.filter((event) => !event.out).map(({ typed, count }) => ({ typed, count })), [{ typed: 0, count: 1 }]);
  assert.equal(long.answer.exitStatus, 0);
  assert.equal(long.answer.read, 1);
  assert.ok(long.screen.endsWith("Pole wynosi 6x\n"), long.screen.slice(-40));
  const partly = await runOf("evenum", [`7${" ".repeat(3000)}\n`, "x\n"]);
  assert.equal(partly.answer.read, 1); // ended part-way through its line
  assert.ok(partly.screen.endsWith("liczba nieparzystax\n"));
  const both = await runOf("divtest", ["12\n", "5\n"]);
  assert.deepEqual(both.answer.events.filter((event) => !event.out).map(({ typed, count }) => ({ typed, count })), [{ typed: 0, count: 2 }]);
  await assert.rejects(runOnce(await module(), session().pieces, { name: "nothing", trace: { variables: [], functions: [] }, endAt: null }), /holds no program nothing/);
});

test("the worker: a program's pieces kept from run to run, a run that fails answered with why, a module it cannot send", withModule, async () => {
  const posted = [];
  globalThis.self = {
    postMessage(message, transfer) {
      if (message.compiled) throw new Error("DataCloneError");
      posted.push({ message, transfer });
    },
  };
  await import(`../browser/runner.mjs?again${Date.now()}`);
  const { onmessage } = globalThis.self;
  await onmessage({ data: { module: gzipSync(readFileSync(WASM_MODULE)).toString("base64") } });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(posted.map(({ message }) => message), [{ compiled: null }]);
  const piece = (text) => ({ bytes: new TextEncoder().encode(text), ends: new Uint32Array([text.length]) });
  await onmessage({ data: { run: 1, first: true, name: "sidekind", trace: traceOf(table, "sidekind"), endAt: null, ...piece("3\n") } });
  await onmessage({ data: { run: 2, first: false, name: "sidekind", trace: traceOf(table, "sidekind"), endAt: null, ...piece("4\n") } });
  await onmessage({ data: { run: 3, first: true, name: "nothing", trace: { variables: [], functions: [] }, endAt: null, ...piece("4\n") } });
  const [, first, second, third] = posted;
  assert.equal(first.message.read, 1);
  assert.equal(second.message.read, 2); // the first piece too
  assert.deepEqual(second.transfer, second.message.events.flatMap((event) => (event.out ? [event.out.buffer] : [])));
  assert.ok(second.transfer.length > 0);
  assert.match(third.message.error, /holds no program nothing/);
});

test("rows laid out: a two-dimensional array as a grid of its elements, marked where any changed; other rows as they are", () => {
  const rows = (variable, type, names, changed = []) =>
    names.map((name, k) => ({ name, type, variable, value: String(k), changed: changed.includes(k) }));
  const grid23 = rows(1, "int[2][3]", ["t[0][0]", "t[0][1]", "t[0][2]", "t[1][0]", "t[1][1]", "t[1][2]"], [4]);
  const cell = (value, changed = false) => ({ value: String(value), changed });
  const cases = [
    // a 2×3 array between two other variables: one item, in row order
    [
      [...rows(0, "int", ["n"]), ...grid23, ...rows(2, "int[3]", ["a[0]", "a[1]", "a[2]"])],
      [
        rows(0, "int", ["n"])[0],
        { name: "t", type: "int[2][3]", grid: [[cell(0), cell(1), cell(2)], [cell(3), cell(4, true), cell(5)]], changed: true },
        ...rows(2, "int[3]", ["a[0]", "a[1]", "a[2]"]),
      ],
    ],
    // a grid with no change; one of 1×1
    [rows(0, "long[1][1]", ["m[0][0]"]), [{ name: "m", type: "long[1][1]", grid: [[cell(0)]], changed: false }]],
    // ten rows: numbers of two digits
    [
      rows(0, "int[10][1]", Array.from({ length: 10 }, (_, k) => `d[${k}][0]`)),
      [{ name: "d", type: "int[10][1]", grid: Array.from({ length: 10 }, (_, k) => [cell(k)]), changed: false }],
    ],
    [
      rows(0, "int[1][10]", Array.from({ length: 10 }, (_, k) => `d[0][${k}]`)),
      [{ name: "d", type: "int[1][10]", grid: [Array.from({ length: 10 }, (_, k) => cell(k))], changed: false }],
    ],
    // not a grid: a struct's array member (rows not the elements alone), an
    // array of three dimensions, rows not those of its elements
    [rows(0, "S[2][1]", ["s[0][0].x", "s[1][0].x"]), rows(0, "S[2][1]", ["s[0][0].x", "s[1][0].x"])],
    [rows(0, "int[1][1][2]", ["c[0][0][0]", "c[0][0][1]"]), rows(0, "int[1][1][2]", ["c[0][0][0]", "c[0][0][1]"])],
    [rows(0, "int[1][1][1]", ["c[0][0][0]"]), rows(0, "int[1][1][1]", ["c[0][0][0]"])],
    [rows(0, "int[1][2]", ["t[0][0]", "u"]), rows(0, "int[1][2]", ["t[0][0]", "u"])],
    [rows(0, "int[2][2]", ["t[0][0]", "t[0][1]", "t[1][0]"]), rows(0, "int[2][2]", ["t[0][0]", "t[0][1]", "t[1][0]"])],
    [[], []],
  ];
  for (const [given, expected] of cases) assert.deepEqual(laidOut(given), expected);
});

test("a run's log: writes merge where no step's count parts them, the first steps' never; the two streams apart; past its start and end, the oldest left out and counted", async () => {
  const { RunLog, HEAD, TAIL, indexOf } = await import("../common/run-log.mjs");
  const { MAX_STEPS } = await import("../common/steps.mjs");
  const bytes = (text) => new Uint8Array(Buffer.from(text));
  const texts = (log) => log.events.map((e) => (e.out ? `${e.err ? "!" : ""}${Buffer.from(e.out)}` : `typed ${e.typed}+${e.count}`));
  const log = new RunLog();
  log.wrote(bytes("a"));
  log.wrote(bytes("b"));
  const at = log.step();
  log.wrote(bytes("c"));
  log.wrote(bytes("d"), true);
  log.began(0);
  log.began(1);
  log.wrote(bytes("e\n"));
  assert.deepEqual([at, texts(log)], [1, ["ab", "c", "!d", "typed 0+2", "e\n"]]);
  assert.deepEqual(log.events.map((e) => e.lines), [0, 0, 0, 0, 0]);
  // Past the steps kept in full, only the latest step's count parts two
  // writes: the one before lets them be one again.
  for (let i = 1; i < MAX_STEPS - 1; i++) log.step();
  const steps = [];
  for (let i = 0; i < 3; i++) {
    steps.push(log.step());
    log.wrote(bytes(`${i}\n`));
  }
  assert.deepEqual(texts(log).slice(5), ["0\n1\n", "2\n"]);
  assert.equal(log.step(), log.length);
  assert.deepEqual(texts(log).slice(5), ["0\n1\n2\n"]);
  assert.equal(log.events.at(-1).lines, 1);
  // However much follows, the start is kept, the end, and the count of
  // what went between: the numbers of the events kept never change.
  const line = bytes(`${"x".repeat(99)}\n`);
  for (let i = 0; i < 20000; i++) log.wrote(line);
  const { events, gap } = log.answer;
  assert.deepEqual(texts({ events: events.slice(0, 5) }), ["ab", "c", "!d", "typed 0+2", "e\n"]);
  assert.ok(gap.count > 0 && gap.out > 20000 * 100 - TAIL - HEAD, JSON.stringify(gap));
  const kept = events.slice(gap.at).reduce((size, e) => size + e.out.length, 0);
  assert.ok(kept <= TAIL && kept >= TAIL / 2 - 65536, kept);
  assert.equal(gap.out + kept, 20000 * 100 + "0\n1\n2\n".length);
  assert.equal(events.at(-1).lines + 1, 20004 - Buffer.from(events.at(-1).out).toString().split("\n").length + 2);
  assert.deepEqual([indexOf(log, 3), indexOf(log, gap.at + 1), indexOf(log, log.length)], [3, gap.at, events.length]);
});

test("what libc++ says it would have thrown, read from the end of the error stream, as it writes it", () => {
  const rows = [
    ["libc++abi: bad_alloc was thrown in -fno-exceptions mode\n", { thrown: "bad_alloc" }],
    ['Wynik: 3\ninvalid_argument was thrown in -fno-exceptions mode with message "stoi: no conversion"\n', { thrown: "invalid_argument", message: "stoi: no conversion" }],
    ['out_of_range was thrown in -fno-exceptions mode with message "vector"', { thrown: "out_of_range", message: "vector" }],
    // The program's own words, or libc++'s before more of the program's: none.
    ["bad_alloc was thrown, said the program\n", null],
    ["libc++abi: bad_alloc was thrown in -fno-exceptions mode\nbut then\n", null],
    ["", null],
  ];
  for (const [text, thrown] of rows) assert.deepEqual(thrownOf(text), thrown, text);
  const said = stoppedBy(new Aborted(), null, () => 0, () => rows[1][0]);
  assert.deepEqual(said, { why: "abort", thrown: "invalid_argument", message: "stoi: no conversion" });
});

test("the live screen past what a run's log left out: said with the lines it held, the growth of the last event shown among them", () => {
  const s = session();
  const line = (text, lines) => ({ ...out(text), lines });
  // Shown: "a\n" and the start of a third event, "b\n".
  const seen = transcript({ events: [line("a\n", 0), line("x", 1), line("b\n", 1)], exitStatus: null, read: 0 }, s.pieces).seen;
  assert.deepEqual(seen, { events: 3, chars: 2, lines: 2, echoed: 0 });
  const rows = [
    // [the gap, the first event after it (its line breaks before it), what the screen adds]
    // The third grew by "c\nd\n" and was let go, with nothing after it: two lines left out.
    [{ at: 2, count: 1 }, line("e\n", 4), [["(… tu pominięto 2 wiersze …)\n", "left", 2], ["e\n", ""]]],
    // Let go with three events after it: as many as they held.
    [{ at: 2, count: 4 }, line("e\n", 12), [["(… tu pominięto 10 wierszy …)\n", "left", 10], ["e\n", ""]]],
    // Let go as it was shown: nothing is said.
    [{ at: 2, count: 1 }, line("e\n", 2), [["e\n", ""]]],
    // A gap before it: what it held was shown; the third's growth shows.
    [{ at: 1, count: 1 }, line("b\nc\n", 1), [["c\n", ""]]],
  ];
  for (const [gap, first, parts] of rows) {
    const events = gap.at === 2 ? [line("a\n", 0), line("x", 1), first] : [line("a\n", 0), first];
    assert.deepEqual(transcript({ events, gap: { ...gap, out: 0, err: 0 }, exitStatus: null, read: 0 }, s.pieces, { seen }).parts, parts, JSON.stringify(gap));
  }
});
