// The program's screen: draws a dialogue's parts (transcript.mjs) as spans,
// keeps its end (and the field, while it has the focus) in view, and
// copies its text as it is.
import { lineBlocks } from "../common/transcript.mjs";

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

// A span's mark: "typed" for text typed, "error" for the error stream's.
const markOf = (span) => (span.classList.contains("typed") ? "typed" : span.classList.contains("error") ? "error" : "");

// What a dialogue's screen holds: its spans, and whether its text ends a
// line. (Kept by the page with the dialogue, so that a program opened
// again shows its screen as it was.)
export const newScreen = () => ({ nodes: [], atLineStart: true });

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
      screen.replaceChildren(...nodes);
    },
    // Adds parts to `view`: the program's output, what it wrote to its
    // error stream and typed text, the last two marked. A part of the same
    // kind as the one before it goes into its span. Text typed after the program has ended ("after") begins on a
    // line of its own, so that it is not read as part of the answer: it is
    // never read, and no line break of the program's precedes it.
    add(view, parts) {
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
      for (const [text, kind] of parts) {
        if (text === "") continue;
        const mark = kind === "" || kind === "error" ? kind : "typed";
        let apart = kind === "after" && !view.atLineStart;
        for (const [block, whole] of lineBlocks(text, view.atLineStart || apart, LINES)) {
          if (!whole && block.length > LONG) {
            for (let i = 0; i < block.length; i += BOX) add(block.slice(i, i + BOX), mark, i === 0 ? "" : "box", apart && i === 0);
          } else {
            add(block, mark, whole ? "lines" : "", apart && !whole);
          }
          apart = false;
        }
        view.atLineStart = text.endsWith("\n");
      }
      if (view !== open) return;
      const drawing = undrawn.length > 0;
      undrawn.push(...added);
      if (!drawing) draw();
    },
  };
}
