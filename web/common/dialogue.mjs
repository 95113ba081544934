// A dialogue with a program, as the page holds it: what was typed, the
// runs that answer it, and when they go. No DOM: the page's views draw a
// dialogue, and the page binds keys to its transitions.
//
// A page cannot block while the program waits for a line, so the program is
// run afresh from its start on everything typed so far, and stopped when it
// asks for more. The programs keep nothing between runs, so each run
// repeats the last one and goes further. Lines typed while a run is going
// wait and go to the next run together, so a paste of thousands of lines
// costs one run, not thousands; once the program has ended, nothing runs
// again.
import { Pieces } from "./runs.mjs";

const encoder = new TextEncoder();

// A program's dialogue, a value never changed in place: each transition
// below takes one and gives the next. It holds what was typed, each entered
// line, or text ended with Ctrl+D, a piece that a read takes whole (or in
// parts, if the program asks for less), as a terminal gives a program one
// line a read; the piece before which the input ends, after Ctrl+D on an
// empty field; and where the program is: "starting" (no run has answered
// yet), "waiting" (for input), "ended", "stopped" (before its end:
// `stopped` says why, as runOnce does, runs.mjs, or "stop", stopped from
// the page) or "failed" (it could not run: `failure` says why); `run`, the
// last run's answer, its events and steps; and `generation`, how many times
// it was started again, so that a run asked for before is let go.
export function dialogue(name) {
  return Object.freeze({ name, generation: 0, pieces: new Pieces(), endAt: null, state: "starting", exitStatus: null, stopped: null, failure: null, run: null });
}

// Runs may still come: the program has not ended, stopped or failed.
export const isLive = (d) => d.state === "starting" || d.state === "waiting";

// The transitions. Each returns { dialogue, changed }: the next dialogue
// (the same one, if nothing changes) and what changed of it: `input` (what
// the program may read: a run is due), `run` (a run's answer), `state`
// (where the program is) or `restarted` (all of it).
const to = (d, fields, changed) => ({ dialogue: Object.freeze({ ...d, ...fields }), changed });
const same = (d) => ({ dialogue: d, changed: {} });

// Typed `text`: each line, with its line break, a piece of its own, and
// text after the last line break one more; with `end`, the input ends after
// it. Once the program has ended, nothing it may read: the text is then
// only shown, and the dialogue stays as it is.
export function typed(d, text, { end = false } = {}) {
  if (!isLive(d)) return same(d);
  // Encoded once for all lines (a paste may hold thousands), each cut
  // after its line break, its text likewise.
  const bytes = encoder.encode(text);
  const ends = lineEnds(bytes, 10);
  const pieces = d.pieces.added(bytes, ends, text, text.length === bytes.length ? ends : lineEnds(text, "\n"));
  return to(d, { pieces, endAt: end && d.endAt === null ? pieces.length : d.endAt }, { input: true });
}

// A run's answer, asked for at `generation`: where the program now is.
export function answered(d, run, generation = d.generation) {
  if (!isLive(d) || generation !== d.generation) return same(d);
  const where = run.stopped
    ? { state: "stopped", stopped: run.stopped }
    : run.exitStatus === null
      ? { state: "waiting" }
      : { state: "ended", exitStatus: run.exitStatus };
  return to(d, { run, ...where }, { run: true, state: where.state !== d.state });
}

// What its run, asked for at `generation`, has done so far (an answer as
// runOnce's, with no status yet, as the worker client tells it while a run
// goes): shown as the last run, where the program still is.
export function progressed(d, run, generation = d.generation) {
  if (!isLive(d) || generation !== d.generation) return same(d);
  return to(d, { run }, { run: true });
}

// Its run stopped without an answer (`why`: "stop", from the page, or
// "time"): the last answer stays.
export function stopped(d, why, generation = d.generation) {
  if (!isLive(d) || generation !== d.generation) return same(d);
  return to(d, { state: "stopped", stopped: { why } }, { state: true });
}

// It could not run.
export function failed(d, why, generation = d.generation) {
  if (!isLive(d) || generation !== d.generation) return same(d);
  return to(d, { state: "failed", failure: why }, { state: true });
}

// Started again: nothing typed, no run yet.
export function restarted(d) {
  return to(dialogue(d.name), { generation: d.generation + 1 }, { restarted: true });
}

// The page's dialogues, one a program, each the last its transitions gave:
// `get(name)` is it, `apply(name, transition, ...args)` replaces it with
// what transition(it, ...args) gives and returns what changed, and
// `listener(dialogue, changed, before)` is told of each change.
export function dialogues(listener = () => {}) {
  const current = new Map();
  const get = (name) => {
    if (!current.has(name)) current.set(name, dialogue(name));
    return current.get(name);
  };
  return {
    get,
    apply(name, transition, ...args) {
      const before = get(name);
      const { dialogue: after, changed } = transition(before, ...args);
      if (after !== before) {
        current.set(name, after);
        listener(after, changed, before);
      }
      return changed;
    },
  };
}

// Where each line of `text` (bytes or a string) ends: after each `newline`,
// and at its end.
export function lineEnds(text, newline) {
  const ends = [];
  for (let at = text.indexOf(newline); at !== -1; at = text.indexOf(newline, at + 1)) ends.push(at + 1);
  if (text.length > 0 && ends.at(-1) !== text.length) ends.push(text.length);
  return ends;
}

// A paste into the field, which holds `value` with `start`..`end`
// selected, of `pasted`: its lines are entered one by one, and text after
// the last line break stays in the field, the caret after it. (The field
// itself would drop the line breaks.) A paste without a line break is left
// to the browser (null), unless the field would then hold more than `limit`
// characters; such a line, and one that would stay in the field that long,
// goes to the program whole at once, without its line break, as Ctrl+D
// sends the field's text (`whole`). Returns { send, field, caret, whole }.
export function paste(value, start, end, pasted, limit) {
  const lines = pasted.split(/\r\n?|\n/);
  const before = value.slice(0, start);
  const after = value.slice(end);
  const last = lines.pop();
  if (lines.length === 0 && before.length + last.length + after.length <= limit) return null;
  if (lines.length === 0 || last.length + after.length > limit) {
    const send = lines.length === 0 ? `${before}${last}${after}` : `${before}${lines.join("\n")}\n${last}${after}`;
    return { send, field: "", caret: 0, whole: true };
  }
  lines[0] = before + lines[0];
  return { send: `${lines.join("\n")}\n`, field: last + after, caret: last.length, whole: false };
}

// Input that comes while a run is going, or within BURST ms of the last one
// (keys in a burst, which a browser handles before its timers, or Enter held
// down; no one types two lines that fast), is more of a burst.
export const BURST = 50;

// The runs of the dialogues of `dialogues` (above), one at a time a
// dialogue: `schedule(name)` queues one run for all that has been typed to
// it. After a pause, the run starts at once, so an Enter is answered as
// fast as the program runs; a burst's run waits for `nextTask()`, so that
// what else comes meanwhile goes to it together and the page keeps
// drawing, never one run a line. `run(d, burst, progress)` runs the
// program on dialogue d and resolves to its answer, or rejects (with
// `stopped`, why, for a run stopped without an answer), and may tell
// `progress` what a long run has done so far; each of these, or why there
// is none, goes to the dialogue as a transition. A dialogue started again has runs
// of its own: the answer of one asked for before is let go. `now()` is the
// clock, in ms.
export function scheduler({ dialogues, run, nextTask, now = () => performance.now() }) {
  // Each dialogue's queue, of its generation: whether a run is queued,
  // whether one is going, when the last one ended, and the runs' chain.
  const queues = new Map();
  const queueOf = ({ name, generation }) => {
    if (queues.get(name)?.generation !== generation)
      queues.set(name, { generation, scheduled: false, active: false, lastRun: -Infinity, running: Promise.resolve() });
    return queues.get(name);
  };
  return function schedule(name) {
    const d = dialogues.get(name);
    const queue = queueOf(d);
    if (queue.scheduled || !isLive(d)) return;
    queue.scheduled = true;
    const burst = queue.active || now() - queue.lastRun < BURST;
    const { generation } = queue;
    queue.running = queue.running.then(async () => {
      if (burst) await nextTask();
      queue.scheduled = false;
      const current = dialogues.get(name);
      if (!isLive(current) || current.generation !== generation) return;
      queue.active = true;
      try {
        const progress = (run) => dialogues.apply(name, progressed, run, generation);
        dialogues.apply(name, answered, await run(current, burst, progress), generation);
      } catch (e) {
        if (e.stopped) dialogues.apply(name, stopped, e.stopped, generation);
        else dialogues.apply(name, failed, String(e), generation);
      } finally {
        queue.active = false;
        queue.lastRun = now();
      }
    });
  };
}
