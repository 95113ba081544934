// The step by step view: the program's source with the line a step is on,
// its variables then, and its screen then, with what step-words.mjs says of
// the step. It draws a session's run at the step the session shows; moving
// through the steps is the page's (page.mjs).
import { inNextFrame } from "./frames.mjs";
import { stepWords } from "./step-words.mjs";
import { lastLines, transcript } from "./transcript.mjs";

// A step's screen shows its last lines only, and of a very long line its
// end: a paste of thousands of lines, or a line of a megabyte, would make
// it slow to lay out.
const STEP_SCREEN_LINES = 200;
const STEP_SCREEN_CHARS = 4096;

// `elements`: the view's parts of the page, by their ids' names.
export function stepView({ source, variables, text, said, slider, screen, buttons, trace, buttonRow }) {
  let currentLine = null;
  let shownVariables = [];

  // The step's screen: the output, and the text typed to the program,
  // marked, its part already taken underlined.
  function showScreen(s, step) {
    const { parts } = transcript(s.run, s.pieces, { step });
    screen.replaceChildren(
      ...lastLines(parts, STEP_SCREEN_LINES, STEP_SCREEN_CHARS).map(([part, kind]) => {
        if (!kind) return document.createTextNode(part);
        const span = document.createElement("span");
        span.className = kind;
        span.textContent = part;
        return span;
      }),
    );
  }

  return {
    // The source, a list item a line, and a row a variable: once a program
    // is opened. Nothing is said of it yet.
    open({ source: code, variables: list }) {
      source.replaceChildren(
        ...code.replace(/\n$/, "").split("\n").map((line) => {
          const item = document.createElement("li");
          item.textContent = line || " ";
          return item;
        }),
      );
      currentLine = null;
      shownVariables = list;
      variables.replaceChildren(
        ...list.map(({ name, type }) => {
          const row = document.createElement("tr");
          for (const cell of [name, type, ""]) row.append(Object.assign(document.createElement(cell === name ? "th" : "td"), { textContent: cell }));
          row.firstChild.scope = "row";
          return row;
        }),
      );
      said.textContent = "";
    },

    // Shows step s.shownStep. What it says of the step is the slider's
    // value text; a move by the buttons or the keys (`moved`) says it once
    // in the live region too, and so does a run that brought the view from
    // an earlier step to the last.
    show(s, { moved = false } = {}) {
      const steps = s.run?.steps ?? [];
      const index = Math.min(s.shownStep, steps.length - 1);
      const step = steps[index];
      slider.max = Math.max(steps.length, 1);
      slider.value = index + 1;
      slider.disabled = steps.length < 2;
      // Marked, not disabled: a button that goes on to the last step keeps the focus there.
      for (const [button, off] of [
        [buttons.first, index <= 0],
        [buttons.back, index <= 0],
        [buttons.next, index >= steps.length - 1],
        [buttons.last, index >= steps.length - 1],
      ])
        button.setAttribute("aria-disabled", String(off));
      if (!step) {
        text.textContent = s.state === "failed" ? "" : "Program się uruchamia.";
        slider.removeAttribute("aria-valuetext");
        variables.querySelectorAll("td:last-child").forEach((cell) => (cell.textContent = ""));
        screen.textContent = "";
        return;
      }
      const words = stepWords(s.run, index, shownVariables);
      text.textContent = words.text;
      slider.setAttribute("aria-valuetext", words.said);
      if (moved) said.textContent = words.said;
      else if (s.jumped) said.textContent = `Nowe dane: widok przeszedł do ostatniego kroku. ${words.said}`;
      s.jumped = false;

      const line = source.children[step.line - 1];
      if (currentLine !== line) {
        currentLine?.removeAttribute("aria-current");
        line?.setAttribute("aria-current", "step");
        currentLine = line;
      }
      // The line in view in the listing, and the step's screen at its end:
      // after a run, when the page next draws, as asking where things are
      // now would lay out the whole page at once. After a move, at once,
      // and what the step is about is brought into the window too: the
      // whole view, where it fits (the line, the variables and the step's
      // screen side by side in a wide window), and the line itself. (The
      // step buttons stay where they are, at the window's top, so that the
      // next click finds them.)
      const scroll = () => {
        const { offsetTop, offsetHeight } = currentLine ?? {};
        if (currentLine && (offsetTop < source.scrollTop || offsetTop + offsetHeight > source.scrollTop + source.clientHeight))
          source.scrollTop = offsetTop - source.clientHeight / 3;
        screen.scrollTop = screen.scrollHeight;
        if (!moved) return;
        if (trace.getBoundingClientRect().height <= window.innerHeight + 1) trace.scrollIntoView({ block: "nearest" });
        const { top, bottom } = currentLine?.getBoundingClientRect() ?? {};
        if (top < buttonRow.getBoundingClientRect().bottom || bottom > window.innerHeight) currentLine.scrollIntoView({ block: "center" });
      };
      if (moved) queueMicrotask(scroll);
      else inNextFrame(source, scroll);

      Array.from(variables.rows).forEach((row, i) => {
        const cell = row.cells[2];
        const isNew = words.changed.includes(i);
        row.classList.toggle("changed", isNew);
        cell.textContent = step.values[i];
        if (isNew) cell.append(Object.assign(document.createElement("span"), { className: "badge", textContent: "zmiana" }));
      });

      showScreen(s, step);
    },
  };
}
