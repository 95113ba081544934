// A dialogue with a program, as the page holds it: what was typed, the
// runs that answer it, and when they go. No DOM: the page's views draw a
// session, and the page binds keys to what is here.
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

// One program's dialogue, each field with one owner.
export class Session {
  // The dialogue (this module): what was typed, each entered line, or text
  // ended with Ctrl+D, a piece that a read takes whole (or in parts, if the
  // program asks for less), as a terminal gives a program one line a read;
  // the piece before which the input ends, after Ctrl+D on an empty field;
  // and where the program is: "starting" (no run has answered yet),
  // "waiting" (for input), "ended", "stopped" (before its end: `stopped`
  // says why, as runOnce does, runs.mjs, or "stop", stopped from the page),
  // "failed" (it could not run: `failure` says why) or "dropped" (started
  // again: this session runs no more).
  pieces = new Pieces();
  endAt = null;
  state = "starting";
  exitStatus = null;
  stopped = null;
  failure = null;
  run = null; // the last run's answer: its events and steps
  // The page: the text left in the field, and what the status says beside
  // what the program does, till the next line.
  draft = "";
  note = "";
  // The screen view: what of the runs it shows ({ events, echoed }, see
  // transcript.mjs) and its own drawing state.
  seen = { events: 0, echoed: 0 };
  view = null;
  // The step view: the step it shows, and whether a run has brought it
  // from an earlier step to the last (which it says once).
  shownStep = 0;
  jumped = false;
  // The scheduler (below).
  scheduled = false;
  active = false; // a run is going
  lastRun = -Infinity; // when the last run ended
  running = Promise.resolve();
  // The worker client's name for the session (client.mjs).
  id;

  constructor(name, id) {
    this.name = name;
    this.id = id;
  }
  // Runs may still come: the program has not ended, failed or been dropped.
  get live() {
    return this.state === "starting" || this.state === "waiting";
  }
  // Types `text`: each line, with its line break, a piece of its own, and
  // text after the last line break one more; with `end`, the input ends
  // after it. Returns whether the program may read it (false once it has
  // ended: the text is then only shown).
  type(text, { end = false } = {}) {
    if (!this.live) return false;
    // Encoded once for all lines (a paste may hold thousands), each cut
    // after its line break, its text likewise.
    const bytes = encoder.encode(text);
    const ends = lineEnds(bytes, 10);
    this.pieces.add(bytes, ends, text, text.length === bytes.length ? ends : lineEnds(text, "\n"));
    if (end && this.endAt === null) this.endAt = this.pieces.length;
    return true;
  }
  // Takes a run's answer: where the program now is.
  answered(run) {
    if (!this.live) return;
    if (this.run && this.shownStep < this.run.steps.length - 1) this.jumped = true;
    this.run = run;
    this.shownStep = run.steps.length - 1;
    if (run.stopped) [this.state, this.stopped] = ["stopped", run.stopped];
    else if (run.exitStatus === null) this.state = "waiting";
    else [this.state, this.exitStatus] = ["ended", run.exitStatus];
  }
  // Its run stopped without an answer (`why`: "stop", from the page, or
  // "time"): the last answer stays.
  stop(why) {
    if (!this.live) return;
    this.state = "stopped";
    this.stopped = { why };
  }
  fail(why) {
    if (!this.live) return;
    this.state = "failed";
    this.failure = why;
  }
  drop() {
    this.state = "dropped";
  }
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

// The runs of sessions, one at a time per session: `schedule(s)` queues one
// run for all that has been typed to s. After a pause, the run starts at
// once, so an Enter is answered as fast as the program runs; a burst's run
// waits for `nextTask()`, so that what else comes meanwhile goes to it
// together and the page keeps drawing, never one run a line.
// `run(s, burst)` runs the program and resolves to its answer (or null if
// the session was dropped meanwhile), or rejects (with `stopped`, why, for
// a run stopped without an answer); `shown(s)` is told after each run
// and each failure; `now()` is the clock, in ms.
export function scheduler({ run, shown, nextTask, now = () => performance.now() }) {
  return function schedule(s) {
    if (s.scheduled || !s.live) return;
    s.scheduled = true;
    const burst = s.active || now() - s.lastRun < BURST;
    s.running = s.running.then(async () => {
      if (burst) await nextTask();
      s.scheduled = false;
      if (!s.live) return;
      s.active = true;
      try {
        const answer = await run(s, burst);
        if (answer && s.live) {
          s.answered(answer);
          shown(s);
        }
      } catch (e) {
        if (s.live) {
          if (e.stopped) s.stop(e.stopped);
          else s.fail(String(e));
          shown(s);
        }
      } finally {
        s.active = false;
        s.lastRun = now();
      }
    });
  };
}
