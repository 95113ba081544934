// One run of a program from its start on the pieces typed to it so far, as
// the web page runs them: in its worker (runner.mjs), or, for a short run
// after a pause in typing, on the page itself, where the answer then shows
// without waiting for the page's next frame.
import { Aborted, NeedInput, NullAccess, instantiate, runProgram } from "./wasi.mjs";
import { Folder } from "./folder.mjs";
import { fromBase64 } from "./share.mjs";
import { MAX_STEPS } from "./steps.mjs";
import { RunLog } from "./run-log.mjs";
import { recordTraceSteps } from "./trace-steps.mjs";
import { thrownOf } from "./traps.mjs";

// What was typed to a program: pieces, each a line or a text ended with
// Ctrl+D, kept one after another in one buffer with where each ends, and,
// where the page keeps it, their text likewise. Thousands of lines pasted
// at once are then two arrays and a string, not thousands of objects (which
// took the page 10 to 50 ms to make for 20,000 lines).
//
// A value: `added` gives new Pieces and leaves these as they are. They
// share their buffers, into which the latest adds in place; pieces added to
// an earlier one copy what they keep, so no Pieces ever sees another's.
export class Pieces {
  #store = { bytes: new Uint8Array(1024), ends: new Uint32Array(64), text: "", textEnds: new Uint32Array(64), length: 0 };
  #length = 0;

  get length() {
    return this.#length;
  }
  // These and `bytes`, cut into pieces after each of `ends` (ascending, the
  // last bytes.length), with their text, `text` cut after each of `textEnds`.
  added(bytes, ends, text = "", textEnds = ends) {
    const length = this.#length;
    const size = this.size;
    let store = this.#store;
    if (store.length !== length) {
      const textSize = length > 0 ? store.textEnds[length - 1] : 0;
      store = { bytes: store.bytes.slice(0, size), ends: store.ends.slice(0, length), text: store.text.slice(0, textSize), textEnds: store.textEnds.slice(0, length), length };
    }
    if (size + bytes.length > store.bytes.length) store.bytes = grown(store.bytes, size + bytes.length);
    if (length + ends.length > store.ends.length) {
      store.ends = grown(store.ends, length + ends.length);
      store.textEnds = grown(store.textEnds, length + ends.length);
    }
    store.bytes.set(bytes, size);
    const textSize = store.text.length;
    for (let i = 0; i < ends.length; i++) {
      store.ends[length + i] = size + ends[i];
      store.textEnds[length + i] = textSize + textEnds[i];
    }
    store.text += text;
    store.length += ends.length;
    const more = new Pieces();
    more.#store = store;
    more.#length = store.length;
    return more;
  }
  // Bytes in all.
  get size() {
    return this.begin(this.#length);
  }
  // Where piece i begins in the bytes: where the one before it ends.
  begin(i) {
    return i > 0 ? this.#store.ends[i - 1] : 0;
  }
  get(i) {
    return this.#store.bytes.subarray(this.begin(i), this.#store.ends[i]);
  }
  // The text of pieces from..to-1.
  text(from, to = this.#length) {
    const { text, textEnds } = this.#store;
    return from >= to ? "" : text.slice(from > 0 ? textEnds[from - 1] : 0, textEnds[to - 1]);
  }
  // The pieces from `from` on, copied, for another Pieces' `added` (without
  // their text): { bytes, ends }.
  since(from) {
    const start = this.begin(from);
    const ends = this.#store.ends.slice(from, this.#length).map((end) => end - start);
    return { bytes: this.#store.bytes.slice(start, this.size), ends };
  }
}
const grown = (array, least) => {
  const bigger = new array.constructor(Math.max(least, 2 * array.length));
  bigger.set(array);
  return bigger;
};

// A run is stopped, with what it did till then, once it has gone on for
// LIMITS.time ms of its own (the time it waits for input left out; looked
// at each time it reaches a line, reads or writes): a program whose loop
// never ends gives back its screen and steps. However much it writes, it
// is never stopped for it: what it wrote is kept as a terminal's
// scrollback keeps it (run-log.mjs).
export const LIMITS = { time: 10000 };
// A program's stack, in bytes, as a Linux program's (the module is linked
// with it, compile.mjs).
export const STACK = 8 << 20;
// How often, in ms, a long run tells what it has done so far.
export const PROGRESS = 100;

class Stop {
  constructor(why) {
    this.why = why;
  }
}

// A run's callbacks (runProgram's, wasi.mjs), wrapped so that the run
// stops past `limits`; `tick(now)`, if given, is called where the limits
// are looked at, with the clock's time.
export function limited(callbacks, limits = LIMITS, tick = null) {
  const { read, write, error, step } = callbacks;
  const now = () => performance.now();
  let start = now();
  const guard = () => {
    const at = now();
    if (at - start > limits.time) throw new Stop("time");
    tick?.(at);
  };
  return {
    ...callbacks,
    read(max, view) {
      guard();
      const before = now();
      try {
        return read(max, view);
      } finally {
        start += now() - before;
      }
    },
    write(bytes) {
      guard();
      write(bytes);
    },
    error(bytes) {
      guard();
      error?.(bytes);
    },
    step(...args) {
      guard();
      step?.(...args);
    },
  };
}

// Why a run of `instance` that threw `e` was stopped, as runOnce's
// `stopped` (`depth()`: how many calls deep it was; `errors()`: the end of
// what it wrote to its error stream, as text), or null where `e` is
// not the run's stop but an error of the runtime's own, or NeedInput.
// The stack ran out: the engine's own (a RangeError; in Firefox, an
// InternalError), or the program's, which lies before its data, so that
// its pointer has gone below 0.
export function stoppedBy(e, instance, depth, errors = () => "") {
  if (e instanceof Stop) return { why: e.why };
  if (e instanceof Aborted) return { why: "abort", ...thrownOf(errors()) };
  if (e instanceof NullAccess) return { why: "null", address: e.address };
  const trap = e instanceof WebAssembly.RuntimeError;
  if (trap && instance.exports._trace_stack_pointer?.() < 0) return { why: "stack", depth: depth(), own: true };
  if (e instanceof RangeError || e?.name === "InternalError") return { why: "stack", depth: depth(), own: false };
  return trap ? { why: "trap", trap: e.message } : null;
}

// Runs program `name` (`trace`, its entry of the trace table) of the
// compiled `module` on `pieces` (a Pieces), telling `progress`, if given,
// what it has done every PROGRESS ms while it goes (its events and steps
// so far, and the pieces it has begun); the input ends before piece
// `endAt`, if not null; its current directory holds `files` (a Map of
// names to bytes) as it starts.
// `instance` is a fresh instance of the module, or a promise of one (see
// ahead). Returns what happened, in order, as a RunLog keeps it
// (run-log.mjs): its `events`, and the `gap` where it left some out; the
// exit status, or null if the
// program waits for input or was stopped; how many pieces it read, whole
// or in part; and its steps, each with the count of events and of pieces
// begun before it, the count left out, and the most kept; the lines it
// reached; and, for a run that neither ended nor waits, `stopped`: why
// ("time", past its time; "abort": it called abort(), with `thrown` and
// `message` where libc++ says what it would have thrown; "null": it reached
// memory through a null pointer, at `address`;
// "stack": a stack ran out, `depth` calls deep, the program's own 8 MiB
// (`own`) or, before them, the engine's; "trap": the engine stopped it,
// `trap` saying why, in the engine's words); and `files`, where it wrote
// any: [name, bytes] of each file it made or changed.
export async function runOnce(module, pieces, { name, trace, endAt, files = filesOf(trace), progress = null }, instance = instantiate(module), limits = LIMITS) {
  const log = new RunLog();
  let piece = 0;
  let offset = 0;
  const begun = () => (offset > 0 ? piece + 1 : piece); // pieces read, whole or in part
  const read = (max) => {
    if (piece === endAt) return new Uint8Array(0);
    if (piece === pieces.length) throw new NeedInput();
    if (offset === 0) log.began(piece);
    const whole = pieces.get(piece);
    const bytes = whole.subarray(offset, offset + max);
    offset += bytes.length;
    if (offset === whole.length) [piece, offset] = [piece + 1, 0];
    return bytes;
  };
  const write = (bytes) => log.wrote(bytes);
  const error = (bytes) => log.wrote(bytes, true);
  const record = recordTraceSteps(trace, { read, write, error }, () => ({ events: log.step(), begun: begun() }));
  instance = await instance;
  const folder = new Folder(new Map(files));
  // What a long run has done so far, every PROGRESS ms.
  let told = performance.now();
  const tick =
    progress &&
    ((at) => {
      if (at - told < PROGRESS) return;
      progress({ ...log.sofar, steps: record.steps.slice(), skipped: record.skipped, read: begun(), kept: MAX_STEPS });
      told = at;
    });
  let exitStatus = null;
  let stopped = null;
  try {
    exitStatus = await runProgram(module, name, limited(record.callbacks, limits, tick), instance, folder);
  } catch (e) {
    stopped = stoppedBy(e, instance, record.depth, () => lastError(log.events));
    if (!stopped && !(e instanceof NeedInput)) throw e;
  }
  const { steps, skipped, reached } = record;
  const written = [...folder.files].filter(([file, bytes]) => files.get(file) !== bytes);
  return { ...log.answer, exitStatus, read: begun(), steps, skipped, kept: MAX_STEPS, reached: [...reached], ...(written.length > 0 && { files: written }), ...(stopped && { stopped }) };
}

// The end of what a run wrote to its error stream, as text.
function lastError(events) {
  const last = events.findLast((event) => event.err);
  return last ? new TextDecoder().decode(last.out.subarray(-1024)) : "";
}

// The files a program's entry gives it (`files`: by name, in base64; the
// page's data, light-page.mjs), as runOnce takes them: made once an entry.
const given = new WeakMap();
function filesOf(trace) {
  if (!trace?.files) return new Map();
  if (!given.has(trace)) given.set(trace, new Map(Object.entries(trace.files).map(([name, base64]) => [name, fromBase64(base64)])));
  return given.get(trace);
}

// A fresh instance of `module`, made now for a run to come: `instance` is
// the instance once it is made, null till then.
export function ahead(module) {
  const made = { instance: null, promise: instantiate(module) };
  made.promise.then((instance) => (made.instance = instance), () => {});
  return made;
}
