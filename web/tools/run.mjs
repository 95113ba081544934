// Runs one program of the module built for WebAssembly as a native program
// runs:
//
//   node web/tools/run.mjs [--steps [--wait]] <module>.wasm <program>
//
// It reads standard input as the program asks for it (so a prompt is shown
// before the program waits), writes standard output as the program writes
// it, and exits with the program's status.
//
// With --steps it writes, instead of the output, the run's steps, from the
// line trace read from <module>.trace.json beside the module: each line the
// program reached, its source, the calls it is in when they differ from
// the step before (each function, and the line it was called from), the
// values that differ from the step before of its program-wide variables
// and of the innermost call's variables (all of them, in a call new there),
// and its output and the input it had taken so far, when they grew. With --wait, the input is left open, as on the web page: at
// its end the program waits for more, rather than reading the end, and the
// last step is the one it waits at. A run stops, as on the web page, once
// it has gone on for LIMITS.time (10 s, the time it waits for input left
// out), written LIMITS.output bytes (1 MiB) or written LIMITS.writes times
// (100,000), and where its stack runs out or the engine stops it.
import { readFileSync, readSync, writeSync } from "node:fs";
import { Worker, isMainThread, workerData } from "node:worker_threads";
import { NeedInput, instantiate, runProgram } from "../common/wasi.mjs";
import { LIMITS, limited, stoppedBy } from "../common/runs.mjs";
import { shapeOf } from "../common/steps.mjs";
import { recordTraceSteps } from "../common/trace-steps.mjs";
import { traceOf } from "./trace/table.mjs";

const args = process.argv.slice(2);
const steps = args[0] === "--steps" ? Boolean(args.shift()) : false;
const wait = steps && args[0] === "--wait" ? Boolean(args.shift()) : false;
if (args.length !== 2) {
  process.stderr.write("usage: node web/tools/run.mjs [--steps [--wait]] <module>.wasm <program>\n");
  process.exit(2);
}
const [path, name] = args;
// The program runs in a thread of its own, whose stack is as large as
// STACK_MB: the engine's own stack (in the main thread, under 1 MiB) would
// stop a recursion that the program's 8 MiB stack holds, as a native
// program's does, long before its end.
const STACK_MB = 32;
const module = isMainThread ? await WebAssembly.compile(readFileSync(path)) : workerData.module;
if (isMainThread) {
  const programs = WebAssembly.Module.exports(module)
    .filter(({ name, kind }) => kind === "function" && !name.startsWith("_"))
    .map(({ name }) => name);
  if (!programs.includes(name)) {
    process.stderr.write(`run.mjs: ${path} holds no program ${name}, only ${programs.join(", ")}\n`);
    process.exit(2);
  }
  const thread = new Worker(new URL(import.meta.url), {
    argv: process.argv.slice(2),
    workerData: { module },
    resourceLimits: { stackSizeMb: STACK_MB },
    // (It writes to the standard output itself: its own, not piped here.)
    stdout: true,
  });
  thread.on("exit", (status) => (process.exitCode = status));
  thread.on("error", (e) => {
    throw e;
  });
}
const pause = new Int32Array(new SharedArrayBuffer(4));

function read(max) {
  const buffer = new Uint8Array(max);
  for (;;) {
    try {
      return buffer.subarray(0, readSync(0, buffer, 0, max, null));
    } catch (e) {
      if (e.code === "EOF") return buffer.subarray(0, 0); // the end of a pipe on Windows
      if (e.code !== "EAGAIN") throw e;
      Atomics.wait(pause, 0, 0, 10); // a non-blocking input: wait for more
    }
  }
}

function write(bytes) {
  for (let done = 0; done < bytes.length; ) {
    try {
      done += writeSync(1, bytes, done);
    } catch (e) {
      if (e.code === "EPIPE") return; // no one reads the output any more
      if (e.code !== "EAGAIN") throw e;
      Atomics.wait(pause, 0, 0, 10); // a non-blocking output, full: wait till it is read
    }
  }
}

// How a run that was stopped ended.
const STOPPED = {
  time: () => `was stopped after ${LIMITS.time / 1000} s`,
  output: () => `was stopped, having written ${LIMITS.output} bytes or ${LIMITS.writes} times`,
  stack: ({ depth }) => `ran out of stack, ${depth} calls deep`,
  trap: ({ trap }) => `was stopped by the engine: ${trap}`,
};

if (isMainThread) {
  // (the thread runs it)
} else if (!steps) {
  process.exit(await runProgram(module, name, { read, write }));
} else {
  const program = traceOf(JSON.parse(readFileSync(path.replace(/(\.wasm)?$/, ".trace.json"), "utf8")), name);
  const input = [];
  const output = [];
  const record = recordTraceSteps(program, {
    read(max) {
      const bytes = read(max);
      if (wait && bytes.length === 0) throw new NeedInput();
      input.push(...bytes);
      return bytes;
    },
    write: (bytes) => output.push(...bytes),
  });
  const instance = await instantiate(module);
  let status = null;
  let stopped = null;
  try {
    status = await runProgram(module, name, limited(record.callbacks), instance);
  } catch (e) {
    stopped = stoppedBy(e, instance, record.depth);
    if (!stopped && !(e instanceof NeedInput)) throw e;
  }
  write(new TextEncoder().encode(listSteps(program, record, input, output, status, stopped)));
  process.exit(stopped ? 1 : 0);
}


// A string of bytes as C would write it: printable ASCII as it is, the rest
// escaped.
function quote(bytes) {
  let text = '"';
  for (const byte of bytes) {
    if (byte === 0x0a) text += "\\n";
    else if (byte === 0x22 || byte === 0x5c) text += `\\${String.fromCharCode(byte)}`;
    else if (byte >= 0x20 && byte < 0x7f) text += String.fromCharCode(byte);
    else text += `\\x${byte.toString(16).padStart(2, "0")}`;
  }
  return `${text}"`;
}

function listSteps(program, { steps, skipped }, input, output, status, stopped) {
  const source = program.source.split("\n");
  const { globals: globalRows, functions } = shapeOf(program);
  const then = stopped ? `then ${STOPPED[stopped.why](stopped)}` : status === null ? "then waits for input" : `then status ${status}`;
  let text = `${name}: ${steps.length} steps${skipped ? ` (${skipped} more left out)` : ""}, ${then}\n`;
  const main = program.functions.find((f) => f.main);
  let before = { values: [], taken: 0, written: 0, calls: main ? main.name : "", frame: null };
  steps.forEach((step, i) => {
    const what = step.ended ? ", the end" : step.waiting ? ", waiting" : "";
    text += `step ${i + 1}, line ${step.line}${what}: ${source[step.line - 1].trim()}\n`;
    const calls = [
      ...(step.deeper ? [`(${step.deeper} more)`] : []),
      ...step.frames.map(({ id, from }) => functions.get(id).name + (from === null ? "" : ` from line ${from}`)),
    ].join(" > ");
    if (calls !== before.calls) text += `  calls: ${calls}\n`;
    const changed = globalRows
      .map(({ name: row }, j) => `${row} = ${step.values[j]}`)
      .filter((_, j) => step.values[j] !== before.values[j]);
    // The innermost call's variables in scope: those that changed, or all in a call new here.
    const frame = step.frames.at(-1);
    const same = frame && before.frame && frame.id === before.frame.id && frame.at === before.frame.at && before.depth === step.frames.length + step.deeper;
    if (frame)
      functions.get(frame.id).rows.forEach(({ name: row }, j) => {
        if (frame.values[j] !== null && (!same || frame.values[j] !== before.frame.values[j])) changed.push(`${row} = ${frame.values[j]}`);
      });
    if (changed.length > 0) text += `  ${changed.join(", ")}\n`;
    if (step.written > before.written) text += `  output: ${quote(output.slice(0, step.written))}\n`;
    if (step.taken > before.taken) text += `  input taken: ${quote(input.slice(0, step.taken))}\n`;
    before = { ...step, calls, frame, depth: step.frames.length + step.deeper };
  });
  return text;
}
