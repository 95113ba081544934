// Runs one program of the module built for WebAssembly as a native program
// runs:
//
//   node web/tools/run.mjs [--steps [--wait]] <module>.wasm <program>
//
// It reads standard input as the program asks for it (so a prompt is shown
// before the program waits), writes standard output and standard error as
// the program writes them, and exits with the program's status.
//
// With --steps it writes, instead of the output, the run's steps, from the
// line trace read from <module>.trace.json beside the module: each line the
// program reached, its source, the calls it is in when they differ from
// the step before (each function, and the line it was called from), the
// values that differ from the step before of its program-wide variables
// and of the innermost call's variables (all of them, in a call new there),
// and its output, its error stream and the input it had taken so far, when
// they grew. With --wait, the input is left open, as on the web page: at
// its end the program waits for more, rather than reading the end, and the
// last step is the one it waits at.
//
// With --files, the folder it names is the program's current directory:
// the program reads its files, and what it writes there is there once it
// has ended. Without it, the program's directory is empty. A file holds at
// most 1 MiB (FILE_LIMIT in web/common/folder.mjs).
//
// A run stops, as on the web page, once it has gone on for LIMITS.time
// (10 s, the time it waits for input left out), however much it has
// written, and where its stack
// runs out or the engine stops it (a division by zero, say). It then says
// so in one line on standard error (in the listing, on its first line) and
// exits with the status a shell reports for a native program that the same
// fault ends (web/common/traps.mjs): 136 for a division by zero, 139 for
// the stack run out, 134 for abort(). A module it cannot run, or a program
// it does not hold, is one line on standard error and status 2.
import { readFileSync, readSync, readdirSync, rmSync, statSync, writeFileSync, writeSync } from "node:fs";
import { join, resolve } from "node:path";
import { Worker, isMainThread, workerData } from "node:worker_threads";
import { NeedInput, instantiate, runProgram } from "../common/wasi.mjs";
import { LIMITS, limited, stoppedBy } from "../common/runs.mjs";
import { statusOf, trapKind } from "../common/traps.mjs";
import { Folder } from "../common/folder.mjs";
import { shapeOf } from "../common/steps.mjs";
import { recordTraceSteps } from "../common/trace-steps.mjs";
import { traceOf } from "./trace/table.mjs";

const args = process.argv.slice(2);
const filesAt = args[0]?.startsWith("--files=") ? resolve(args.shift().slice("--files=".length)) : null;
const steps = args[0] === "--steps" ? Boolean(args.shift()) : false;
const wait = steps && args[0] === "--wait" ? Boolean(args.shift()) : false;
if (args.length !== 2) {
  process.stderr.write("usage: node web/tools/run.mjs [--files=<folder>] [--steps [--wait]] <module>.wasm <program>\n");
  process.exit(2);
}
const [path, name] = args;
// The program runs in a thread of its own, whose stack is as large as
// STACK_MB: the engine's own stack (in the main thread, under 1 MiB) would
// stop a recursion that the program's 8 MiB stack holds, as a native
// program's does, long before its end.
const STACK_MB = 32;
// (Whether the error stream is at a line's start: run.mjs's own line begins one.)
let errorAtLineStart = true;
// (The end of what the program wrote there, for what libc++ says last.)
let lastError = "";
// One line on standard error, and the status.
// (Written at once, not through process.stderr, which a thread sends on
// later: its exit would lose it.)
function fail(text, status = 2) {
  writeError(new TextEncoder().encode(`${errorAtLineStart ? "" : "\n"}run.mjs: ${text}\n`));
  process.exit(status);
}
const module = isMainThread ? await compiled(path) : workerData.module;
async function compiled(file) {
  let bytes;
  try {
    bytes = readFileSync(file);
  } catch (e) {
    fail(`${file}: ${{ ENOENT: "no such file", EISDIR: "a folder, not a module", EACCES: "not readable" }[e.code] ?? e.message}`);
  }
  try {
    return await WebAssembly.compile(bytes);
  } catch (e) {
    fail(`${file}: not a WebAssembly module that it can run (${bytes.length === 0 ? "the file is empty" : e.message})`);
  }
}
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
  // (An error of its own, not the program's: said in one line all the same.)
  thread.on("error", (e) => fail(`${name}: ${e?.message ?? e}`, 70));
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

function writeError(bytes) {
  if (bytes.length > 0) errorAtLineStart = bytes.at(-1) === 0x0a;
  lastError = (lastError + new TextDecoder().decode(bytes)).slice(-1024);
  try {
    writeSync(2, bytes);
  } catch {
    // (no one reads it any more)
  }
}

// How a run that was stopped ended, and what the engine's trap means.
const TRAPS = {
  division: "it divided an integer by zero",
  overflow: "it divided the smallest integer by -1, whose result does not fit",
  memory: "it reached memory outside its own (an element far past an array's end?)",
  unreachable: "it reached a place it should never reach (the end of a function that must return a value, without a return?)",
  call: "it called a function through a bad pointer",
};
const STOPPED = {
  abort: ({ thrown, message }) =>
    thrown === "bad_alloc"
      ? "ran out of memory: new could not allocate what it asked for (std::bad_alloc), and was ended"
      : thrown
        ? `would have thrown std::${thrown}${message ? ` ("${message}")` : ""}, which nothing can catch here (the programs have no exceptions), and was ended`
        : "called abort() (as a library function does where it would throw: the programs have no exceptions), and was ended",
  null: ({ address }) => `reached memory through a null pointer (address ${address}), and was ended, as natively (a segmentation fault)`,
  time: () => `was stopped after ${LIMITS.time / 1000} s of its own time: does a loop never end?`,
  stack: ({ depth, own }) =>
    own === false
      ? `ran out of the engine's stack before its own${depth ? `, ${depth} calls deep` : ""}: natively it would go on`
      : `ran out of stack${depth ? `, ${depth} calls deep` : ""}: has the recursion a base case?`,
  trap: ({ trap }) => `was stopped by the engine (${trap}): ${TRAPS[trapKind(trap)] ?? "a fault of the program's"}`,
};

// The program's current directory: the files of the folder --files names
// (none without it), in memory while it runs, written back once it ends,
// as the native program would have left them.
function folderOf(at) {
  if (!at) return new Folder();
  try {
    return new Folder(new Map(readdirSync(at).filter((name) => statSync(join(at, name)).isFile()).map((name) => [name, new Uint8Array(readFileSync(join(at, name)))])));
  } catch (e) {
    fail(`${at}: ${{ ENOENT: "no such folder", ENOTDIR: "not a folder" }[e.code] ?? e.message}`);
  }
}
function writtenBack(folder, at, before) {
  if (!at) return;
  for (const [name, bytes] of folder.files) if (before.get(name) !== bytes) writeFileSync(join(at, name), bytes);
  for (const name of before.keys()) if (!folder.files.has(name)) rmSync(join(at, name), { force: true });
}

// A fresh instance of the module, or one line and status 2.
async function instance() {
  try {
    return await instantiate(module);
  } catch (e) {
    fail(`${path}: not a module of programs that it can run (${e.message})`);
  }
}

if (isMainThread) {
  // (the thread runs it)
} else if (!steps) {
  const made = await instance();
  const folder = folderOf(filesAt);
  const before = new Map(folder.files);
  let status = null;
  try {
    status = await runProgram(module, name, limited({ read, write, error: writeError }), made, folder);
  } catch (e) {
    const stopped = stoppedBy(e, made, () => null, () => lastError);
    if (!stopped) throw e;
    writtenBack(folder, filesAt, before);
    fail(`${name} ${STOPPED[stopped.why](stopped)}`, statusOf(stopped));
  }
  writtenBack(folder, filesAt, before);
  process.exit(status);
} else {
  const program = traceOf(JSON.parse(readFileSync(path.replace(/(\.wasm)?$/, ".trace.json"), "utf8")), name);
  // (Each a list of copies, joined once the run has ended.)
  const input = [];
  const output = [];
  const errors = [];
  let errorBytes = 0;
  const record = recordTraceSteps(program, {
    read(max) {
      const bytes = read(max);
      if (wait && bytes.length === 0) throw new NeedInput();
      input.push(bytes.slice());
      return bytes;
    },
    write: (bytes) => output.push(bytes),
    error: (bytes) => (errors.push(bytes), (errorBytes += bytes.length)),
  }, () => ({ errors: errorBytes }));
  const made = await instance();
  const folder = folderOf(filesAt);
  const before = new Map(folder.files);
  let status = null;
  let stopped = null;
  try {
    status = await runProgram(module, name, limited(record.callbacks), made, folder);
  } catch (e) {
    stopped = stoppedBy(e, made, record.depth, () => Buffer.concat(errors).subarray(-1024).toString());
    if (!stopped && !(e instanceof NeedInput)) throw e;
  }
  writtenBack(folder, filesAt, before);
  write(new TextEncoder().encode(listSteps(program, record, ...[input, output, errors].map((parts) => Buffer.concat(parts)), status, stopped)));
  process.exit(stopped ? statusOf(stopped) : 0);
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

function listSteps(program, { steps, skipped }, input, output, errors, status, stopped) {
  const source = program.source.split("\n");
  const { globals: globalRows, functions } = shapeOf(program);
  const then = stopped ? `then ${STOPPED[stopped.why](stopped)}` : status === null ? "then waits for input" : `then status ${status}`;
  let text = `${name}: ${steps.length} steps${skipped ? ` (${skipped} more left out)` : ""}, ${then}\n`;
  const main = program.functions.find((f) => f.main);
  let before = { values: [], taken: 0, written: 0, errors: 0, calls: main ? main.name : "", frame: null };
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
    if (step.errors > before.errors) text += `  error stream: ${quote(errors.slice(0, step.errors))}\n`;
    if (step.taken > before.taken) text += `  input taken: ${quote(input.slice(0, step.taken))}\n`;
    before = { ...step, calls, frame, depth: step.frames.length + step.deeper };
  });
  return text;
}
