// The program's screen: draws a dialogue's parts (transcript.mjs) as spans,
// keeps its end (and the field, while it has the focus) in view, and
// copies its text as it is.
import { SCROLLBACK, scrolledOffWords } from "../common/scrollback-words.mjs";
import { lineBlocks, lineBreaks, partLines } from "../common/transcript.mjs";

// Many lines at once (a paste of thousands) go in blocks of LINES whole
// lines each, which the browser lays out only when they are in view, so the
// screen's layout does not grow with all it holds. A very long line (a
// pasted megabyte) runs on where it begins, as any line does, for its first
// BOX characters; the rest goes in boxes of its own, a few more each time
// the page draws, as laying it out at once would hold the page up.
const LINES = 256;
const LONG = 65536;
const BOX = 8192;
const BOXES_A_DRAW = 4;
// How long, in ms, a screen opened again is quiet to a screen reader.
const QUIET = 200;

// A span's mark: "typed" for text typed, "error" for the error stream's,
// "left" for the words where a run left output out.
const MARKS = ["typed", "error", "left"];
const markOf = (span) => MARKS.find((mark) => span.classList.contains(mark)) ?? "";

// What a dialogue's screen holds: its spans, whether its text ends a line,
// how many characters they hold, and how many lines it has let go of from
// its start, past SCROLLBACK characters, as a terminal's scrollback does
// (said atop it, in `note`). (Kept by the page with the dialogue, so that
// a program opened again shows its screen as it was.)
export const newScreen = () => ({ nodes: [], atLineStart: true, chars: 0, scrolledOff: 0, note: null });

// The lines a span stands for: its own, or, where a run left lines out,
// those it says were.
const linesOf = (node) => (node.dataset.lines !== undefined ? Number(node.dataset.lines) : lineBreaks(node.textContent));

// `frame`: the page's render scheduler (frames.mjs).
export function screenView(screen, input, frame) {
  let open = null; // the screen whose spans are on the page
  let undrawn = []; // its spans not on the page yet, in order: a draw is asked for while any are
  let quiet = null; // the timer that makes the log speak again
  const speak = () => screen.removeAttribute("aria-live");

  // Puts the spans not on the page yet there, at most BOXES_A_DRAW boxes
  // at once: at once for what a run adds (an answer shows as soon as it
  // comes), and the rest each time the page draws.
  function draw() {
    let boxes = 0;
    let i = 0;
    while (i < undrawn.length && boxes < BOXES_A_DRAW) if (undrawn[i++].classList.contains("box")) boxes++;
    screen.append(...undrawn.splice(0, i));
    keepInView();
    if (undrawn.length > 0) frame.write(draw, draw);
  }

  // The screen scrolled to its end, and, while the field has the focus, the
  // field in view too (on a short screen, a phone or a page zoomed in, a
  // long dialogue would push it below the fold): when the page next draws,
  // not at once, as that would lay out the whole screen while the page
  // cannot draw.
  const keepInView = () =>
    frame.measure(keepInView, {
      read: () => ({
        end: screen.scrollHeight,
        field: document.activeElement === input ? input.getBoundingClientRect() : null,
        height: window.innerHeight,
      }),
      write({ end, field, height }) {
        screen.scrollTop = end;
        if (field && (field.bottom > height || field.top < 0)) input.scrollIntoView({ block: "end" });
      },
    });

  // Text copied from the screen is its text as written and typed: a browser
  // would put a line break between the boxes of a very long line.
  screen.addEventListener("copy", (event) => {
    const selection = document.getSelection();
    const ranges = Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i));
    if (ranges.length === 0 || !event.clipboardData) return;
    event.clipboardData.setData("text/plain", ranges.map((range) => range.toString()).join(""));
    event.preventDefault();
  });

  return {
    keepInView,
    // Shows `view` (a newScreen), or none. What a screen opened again holds
    // is not news: a screen reader would read the whole dialogue out again
    // as the log's content is replaced, so the log is quiet while it is,
    // and says what is added from the page's next frames on.
    open(view) {
      open = view;
      undrawn = [];
      const nodes = view?.nodes ?? [];
      if (nodes.length > 0) {
        screen.setAttribute("aria-live", "off");
        clearTimeout(quiet);
        quiet = setTimeout(() => frame.write(speak, speak), QUIET);
      }
      screen.replaceChildren(...(view?.note ? [view.note] : []), ...nodes);
    },
    // Adds parts to `view`: the program's output, what it wrote to its
    // error stream and typed text, the last two marked. A part of the same
    // kind as the one before it goes into its span. Text typed after the program has ended ("after") begins on a
    // line of its own, so that it is not read as part of the answer: it is
    // never read, and no line break of the program's precedes it.
    add(view, parts) {
      const [kept, dropped] = letGo(view, parts);
      parts = kept;
      const added = [];
      let last = view.nodes.at(-1);
      const add = (text, mark, block, apart) => {
        if (!block && !apart && last && !last.classList.contains("box") && !last.classList.contains("lines") &&
            markOf(last) === mark) {
          last.textContent += text;
          return;
        }
        last = document.createElement("span");
        if (mark) last.classList.add(mark);
        if (block) last.classList.add(block);
        if (apart) last.classList.add("after");
        last.textContent = text;
        view.nodes.push(last);
        added.push(last);
      };
      for (const [text, kind, lines] of parts) {
        if (text === "") continue;
        view.chars += text.length;
        const mark = kind === "" || kind === "error" || kind === "left" ? kind : "typed";
        let apart = (kind === "after" || kind === "left") && !view.atLineStart;
        for (const [block, whole] of lineBlocks(text, view.atLineStart || apart, LINES)) {
          if (!whole && block.length > LONG) {
            for (let i = 0; i < block.length; i += BOX) add(block.slice(i, i + BOX), mark, i === 0 ? "" : "box", apart && i === 0);
          } else {
            add(block, mark, whole ? "lines" : "", apart && !whole);
          }
          apart = false;
        }
        if (kind === "left") last.dataset.lines = Number(last.dataset.lines ?? 0) + lines;
        view.atLineStart = text.endsWith("\n");
      }
      const gone = new Set([...dropped, ...scrollOff(view)]);
      if (view !== open) return;
      if (gone.size > 0) {
        undrawn = undrawn.filter((node) => !gone.has(node));
        for (const node of gone) node.remove();
        if (!view.note.isConnected) screen.prepend(view.note);
      }
      const drawing = undrawn.length > 0;
      undrawn.push(...added.filter((node) => !gone.has(node)));
      if (!drawing) draw();
    },
  };
}

// Of parts to add to `view`, those its screen keeps, and the spans it lets
// go of: where the parts alone hold more than SCROLLBACK characters, all it
// held, and the parts' start, as if they had been added and let go of.
function letGo(view, parts) {
  let room = SCROLLBACK;
  let i = parts.length;
  while (i > 0 && room >= parts[i - 1][0].length) room -= parts[--i][0].length;
  if (i === 0) return [parts, []];
  const [text, kind, stands] = parts[i - 1];
  const cut = text.length - room;
  let lines = partLines([text.slice(0, cut), kind, stands]);
  for (const part of parts.slice(0, i - 1)) lines += partLines(part);
  for (const node of view.nodes) lines += linesOf(node);
  const dropped = view.nodes;
  view.nodes = [];
  view.chars = 0;
  noteScrolledOff(view, lines);
  return [[...(kind === "left" ? [] : [[text.slice(cut), kind]]), ...parts.slice(i)], dropped];
}

// Lets go of the first spans of `view` while it holds more than
// SCROLLBACK characters (never the last), and returns them.
function scrollOff(view) {
  let drop = 0;
  let lines = 0;
  while (view.chars > SCROLLBACK && drop < view.nodes.length - 1) {
    const node = view.nodes[drop++];
    view.chars -= node.textContent.length;
    lines += linesOf(node);
  }
  if (drop === 0) return [];
  noteScrolledOff(view, lines);
  return view.nodes.splice(0, drop);
}

function noteScrolledOff(view, lines) {
  view.scrolledOff += lines;
  // (Quiet to a screen reader as its count grows: the log would say it each time.)
  view.note ??= Object.assign(document.createElement("span"), { className: "scrolled-off" });
  view.note.setAttribute("aria-live", "off");
  view.note.textContent = scrolledOffWords(view.scrolledOff);
}
