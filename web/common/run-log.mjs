// What a run wrote and which of the pieces typed to it it began to read, in
// order, as a terminal's scrollback keeps it: however much a program
// writes, the log holds its first HEAD bytes and, of its last, at most TAIL
// and at least half of that, and counts what it left out between. No DOM.
//
// Its events (runs.mjs): { out } for bytes written, { out, err: true } for
// bytes written to the error stream, { typed, count } for pieces the
// program began to read one after another; each with `lines`, the line
// breaks the run had written (to both streams) before it. A step refers to
// the events before it by their count, so an event a kept step's count
// ends at is never added to; where none does, writes go into the event
// before them, and a loop that writes a million times makes a few dozen
// events, not a million. Which events merge and which are left out depends only on what
// the program writes and where its steps are, never on the clock, so that
// a run from the start on more input counts the events before its new
// ones as the run before it did.
import { MAX_STEPS } from "./steps.mjs";

// The output and error stream kept from a run's start (for the screens of
// its first steps) and from its end (for the screen).
export const HEAD = 1 << 19;
export const TAIL = 1 << 19;
// The most events kept from the start, and from the end.
const HEAD_EVENTS = 20000;
const TAIL_EVENTS = 20000;
// The most bytes an event is given by merging.
const CHUNK = 1 << 16;

export class RunLog {
  // The events kept, and, once the start has been kept (null till then),
  // the gap: `at`, the index in `events` of the first event after it;
  // `count`, the events left out there; `out` and `err`, the bytes of
  // output and of the error stream they held.
  events = [];
  gap = null;
  #steps = 0; // steps so far: those before MAX_STEPS - 1 are all kept
  #pin = 0; // the count of events the latest step refers to
  #headBytes = 0;
  #tailBytes = 0;
  #lines = 0; // line breaks written

  // How many events the run has made, those left out counted.
  get length() {
    return this.events.length + (this.gap?.count ?? 0);
  }

  // Bytes written to the output, or, with `err`, to the error stream
  // (the log's to keep).
  wrote(bytes, err = false) {
    const { events } = this;
    const last = events.at(-1);
    const into = this.length > this.#pin && last?.out && Boolean(last.err) === err && last.out.length + bytes.length <= CHUNK;
    if (into) last.out = joined(last.out, bytes);
    else events.push(err ? { out: bytes, err: true, lines: this.#lines } : { out: bytes, lines: this.#lines });
    this.#lines += breaks(bytes);
    this.#kept(bytes.length);
  }

  // Piece `piece` begun: into the event before it if that one began the
  // piece before.
  began(piece) {
    const last = this.events.at(-1);
    if (last && !last.out && last.typed + last.count === piece) last.count++;
    else this.events.push({ typed: piece, count: 1, lines: this.#lines });
    this.#kept(0);
  }

  // A step: its count of events. The step before it is no longer kept
  // (past the first MAX_STEPS - 1, only the latest is), so the events its
  // count parted are one again.
  step() {
    const n = this.#steps++;
    if (n >= MAX_STEPS - 1) this.#endHead();
    if (n > MAX_STEPS - 1) {
      const at = this.#pin - (this.gap?.count ?? 0);
      const [before, after] = [this.events[at - 1], this.events[at]];
      if (at > this.gap.at && before?.out && after?.out && Boolean(before.err) === Boolean(after.err) && before.out.length + after.out.length <= CHUNK) {
        before.out = joined(before.out, after.out);
        this.events.splice(at, 1);
      }
    }
    return (this.#pin = this.length);
  }

  // What a run's answer holds of it: its events, and the gap where there
  // is one.
  get answer() {
    return this.gap?.count > 0 ? { events: this.events, gap: this.gap } : { events: this.events };
  }

  // What may be told of it while the run goes on: a copy of its events
  // before the latest step's count, and of the gap. (An event after it
  // may yet go into the one before, when the next step comes; those before
  // it stay as they are, but for the last of them, which may grow.)
  get sofar() {
    const { events, gap } = this.answer;
    const told = events.slice(0, indexOf(this, this.#pin)).map((event) => ({ ...event }));
    return gap ? { events: told, gap: { ...gap } } : { events: told };
  }

  #kept(size) {
    if (!this.gap) {
      this.#headBytes += size;
      if (this.#headBytes > HEAD || this.events.length > HEAD_EVENTS) this.#endHead();
      return;
    }
    this.#tailBytes += size;
    const { events, gap } = this;
    if (this.#tailBytes <= TAIL && events.length - gap.at <= TAIL_EVENTS) return;
    // Past either, the oldest go till half of each is left (at once, as
    // one a time would move all the rest each time).
    let drop = 0;
    for (let bytes = this.#tailBytes, count = events.length - gap.at; (bytes > TAIL / 2 || count > TAIL_EVENTS / 2) && count > 1; count--) {
      const { out, err } = events[gap.at + drop++];
      if (!out) continue;
      bytes -= out.length;
      gap[err ? "err" : "out"] += out.length;
      this.#tailBytes = bytes;
    }
    events.splice(gap.at, drop);
    gap.count += drop;
  }

  #endHead() {
    this.gap ??= { at: this.events.length, count: 0, out: 0, err: 0 };
  }
}

const breaks = (bytes) => {
  let count = 0;
  for (let at = bytes.indexOf(0x0a); at !== -1; at = bytes.indexOf(0x0a, at + 1)) count++;
  return count;
};

// `a` and then `b`, in a buffer of `a`'s where it has room (an event's
// bytes grow by doubling, as one merged into often would be copied each
// time).
function joined(a, b) {
  if (a.byteOffset + a.length + b.length <= a.buffer.byteLength) {
    const more = new Uint8Array(a.buffer, a.byteOffset, a.length + b.length);
    more.set(b, a.length);
    return more;
  }
  const more = new Uint8Array(new ArrayBuffer(Math.min(CHUNK, Math.max(2 * (a.length + b.length), 256))), 0, a.length + b.length);
  more.set(a);
  more.set(b, a.length);
  return more;
}

// The index in a run's `events` of its event number `n` (counting those
// left out); for one left out, the index of the first after the gap.
export function indexOf({ gap }, n) {
  if (!gap || n <= gap.at) return n;
  return Math.max(n - gap.count, gap.at);
}
