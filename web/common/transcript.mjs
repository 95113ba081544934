// What a screen shows of a program's dialogue, as parts of text, each
// [text, kind]: the program's output (kind ""), what it wrote to its error
// stream ("error"), text typed to it ("typed"), a line that says what a
// run left out ("left", with a third element: how many lines it stands
// for), of which, on a step's screen, the part the program has taken by then
// ("typed taken"), and text typed after the program ended, which it never
// read ("after"). The live screen and a step's screen are both made here,
// from a run's events and the pieces typed, so that they agree on where
// each piece's echo begins. No DOM: the views draw the parts.
import { outputTexts } from "./output-text.mjs";
import { indexOf } from "./run-log.mjs";
import { leftOutWords } from "./scrollback-words.mjs";

// Adds a part: into the last one, if it is of the same kind.
export function addPart(parts, text, kind) {
  if (text === "") return;
  if (parts.length > 0 && parts.at(-1)[1] === kind) parts.at(-1)[0] += text;
  else parts.push([text, kind]);
}

// The parts of a run's screen, `pieces` being what was typed (a Pieces):
// each piece the program began to read echoed whole where it began to read
// it, and what it wrote, decoded (output-text.mjs); where the run's log
// left events out (run-log.mjs), a line that says so ("left").
//
// On the live screen, only what is new since `seen` (how many of the run's
// events the screen shows, with how many characters of the last, how many
// line breaks they hold, and how many pieces it echoed; the last event
// may grow while a run goes), and, once the program has ended or was
// stopped, what it never read, after its last output; returns the parts
// and what the screen then shows.
//
// At a step (`step`, one of the run's steps): the screen as it was then,
// every piece begun by then echoed, the part of it taken by then marked.
export const UNSEEN = Object.freeze({ events: 0, chars: 0, lines: 0, echoed: 0 });
export function transcript(run, pieces, { seen = UNSEEN, step = null } = {}) {
  const parts = [];
  const { events, gap } = run;
  const end = step ? indexOf(run, step.events) : events.length;
  const texts = outputTexts(run);
  let { echoed, chars = Infinity, lines = 0 } = seen; // (without `chars`, the last shown whole)
  let shown = seen.events; // the number of the events shown
  for (let i = 0; i < end; i++) {
    const event = events[i];
    const n = gap && i >= gap.at ? i + gap.count : i; // its number, those left out counted
    // (Live, the gap holds what the screen has not shown: events after the
    // last it showed, or what that one had grown by once it was let go.)
    if (gap && i === gap.at && (step || n > shown || event.lines > lines)) {
      // (On a step's screen, the lines after the events before the gap.)
      const before = step && i > 0 ? linesAfter(events[i - 1], texts[i - 1]) : lines;
      // (With the count of lines it stands for, as a screen that lets go of it counts them.)
      parts.push([leftOutWords(event.lines - before), "left", event.lines - before]);
    }
    if (event.out) {
      const text = texts[i];
      if (step) addPart(parts, text, event.err ? "error" : "");
      else if (n >= shown - 1) {
        addPart(parts, n === shown - 1 ? text.slice(chars) : text, event.err ? "error" : "");
        [shown, chars, lines] = [n + 1, text.length, linesAfter(event, text)];
      }
      continue;
    }
    if (!step && n >= shown) [shown, chars, lines] = [n + 1, 0, event.lines];
    const from = Math.max(event.typed, echoed);
    const to = step ? Math.min(event.typed + event.count, step.begun) : event.typed + event.count;
    if (from >= to) continue;
    if (step) taken(parts, pieces, from, to, step.taken);
    else addPart(parts, pieces.text(from, to), "typed");
    echoed = to;
  }
  if (!step && (run.exitStatus !== null || run.stopped)) addPart(parts, pieces.text(run.read), "after");
  return { parts, seen: { events: shown, chars, lines, echoed } };
}

// The line breaks in `text`; those a part of the screen stands for (a
// "left" part's, those it says were left out).
export const lineBreaks = (text) => text.split("\n").length - 1;
export const partLines = ([text, kind, stands]) => (kind === "left" ? stands : lineBreaks(text));
// The line breaks a run had written once it had written `event` (`text`).
const linesAfter = (event, text) => event.lines + (event.out ? lineBreaks(text) : 0);

// Pieces from..to-1 as typed, those the program had taken by byte `upTo`
// marked, with the piece it was taking in two.
function taken(parts, pieces, from, to, upTo) {
  let piece = from;
  while (piece < to && pieces.begin(piece + 1) <= upTo) piece++;
  addPart(parts, pieces.text(from, piece), "typed taken");
  if (piece < to && upTo > pieces.begin(piece)) {
    // Its text cut after the letters its taken bytes make whole (a letter
    // cut in its bytes counts as not taken yet).
    const bytes = pieces.get(piece).subarray(0, upTo - pieces.begin(piece));
    const text = pieces.text(piece, piece + 1);
    const cut = new TextDecoder().decode(bytes, { stream: true }).length;
    addPart(parts, text.slice(0, cut), "typed taken");
    addPart(parts, text.slice(cut), "typed");
    piece++;
  }
  addPart(parts, pieces.text(piece, to), "typed");
}

// The end of a screen's parts: the line it ends on and the `lines` lines
// before it, of `chars` characters at most; from the end back, the parts
// whole while they fit, then the end of the one where they stop fitting,
// after "(…)" (on a line of its own where the cut is at a line's end).
export function lastLines(parts, lines, chars) {
  let count = 0;
  let room = chars;
  for (let i = parts.length - 1; i >= 0; i--) {
    const [text, kind] = parts[i];
    let cut = text.length > room ? text.length - room - 1 : -1; // what is kept follows it
    let atLine = false;
    for (let at = text.length; at > 0 && (at = text.lastIndexOf("\n", at - 1)) > cut; ) {
      if (++count > lines) {
        [cut, atLine] = [at, true];
        break;
      }
    }
    if (cut >= 0) {
      const kept = text.slice(cut + 1);
      return [[atLine ? "(…)\n" : "(…)", ""], ...(kept ? [[kept, kind]] : []), ...parts.slice(i + 1)];
    }
    room -= text.length;
  }
  return parts;
}

// A part's text as blocks, each [text, whole]: runs of `size` whole lines,
// each ending with its line break (whole: true), and the rest (what ends a
// line begun before, when the text does not begin a line, and the last
// lines) as it is. A screen lays out a block of whole lines only when it is
// in view.
export function* lineBlocks(text, atLineStart, size) {
  let start = 0;
  if (!atLineStart) {
    const end = text.indexOf("\n");
    if (end === -1) return yield [text, false];
    yield [text.slice(0, end + 1), false];
    start = end + 1;
  }
  for (;;) {
    let end = start;
    let lines = 0;
    while (lines < size && (end = text.indexOf("\n", end) + 1) > 0) lines++;
    if (lines < size) break;
    yield [text.slice(start, end), true];
    start = end;
  }
  if (start < text.length) yield [text.slice(start), false];
}
