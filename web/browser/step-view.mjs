// The step by step view: the program's source with the line a step is on
// and the lines its runs have reached, the calls it is in then with their
// variables, its program-wide variables then, and its screen then, with
// what step-words.mjs says of the step. It draws a dialogue's last run
// (dialogue.mjs) at the step it shows, which is its own: each new run
// brings it to the run's last step, and the page's keys and buttons
// (page.mjs) move it.
import { laidOut, stepState } from "../common/call-stack.mjs";
import { addReached, reachedWords } from "../common/reached.mjs";
import { MAX_FRAMES } from "../common/steps.mjs";
import { polishNumber } from "../common/number-words.mjs";
import { stepWords } from "../common/step-words.mjs";
import { lastLines, transcript } from "../common/transcript.mjs";
import { element } from "./element.mjs";

// A step's screen shows its last lines only, and of a very long line its
// end: a paste of thousands of lines, or a line of a megabyte, would make
// it slow to lay out.
const STEP_SCREEN_LINES = 200;
const STEP_SCREEN_CHARS = 4096;

// The view's parts of the page, by their ids' names, and `frame`, the
// page's render scheduler (frames.mjs).
export function stepView({ source, variables, calls, leftOut, reachedText, text, said, slider, screen, buttons, trace, buttonRow, frame }) {
  let currentLine = null;
  let program = null;
  // The lines each program's runs have reached, since the page was opened.
  const reachedBy = new Map();
  // Each program's run drawn and the step shown of it, and whether a run
  // has brought the view from an earlier step to the last (said once).
  const shownOf = new Map();
  const follow = (d) => {
    const was = shownOf.get(d.name);
    if (was?.run !== d.run)
      shownOf.set(d.name, { run: d.run, step: (d.run?.steps.length ?? 0) - 1, jumped: Boolean(d.run && was?.run && was.step < was.run.steps.length - 1) });
    return shownOf.get(d.name);
  };

  // A row a value: its name, its type, its value, marked where it changed;
  // a two-dimensional array, its name and type, then its elements in a
  // grid, in a row of their own across the table (call-stack.mjs).
  const badge = () => element("span", { className: "badge", textContent: "zmiana" });
  const valueRows = (item) => {
    const { name, type, value, changed, grid } = item;
    const row = element("tr", { className: changed ? "changed" : "" });
    const cell = element("td", { textContent: grid ? "" : value });
    if (changed) cell.append(badge());
    row.append(element("th", { scope: "row", textContent: name }), element("td", { textContent: type }), cell);
    if (!grid) return [row];
    const elements = element("table", { className: "grid" });
    elements.append(element("caption", { textContent: `Elementy tablicy „${name}”: wiersze i kolumny` }));
    const head = elements.createTHead().insertRow();
    head.append(element("td"), ...grid[0].map((_, j) => element("th", { scope: "col", textContent: `[${j}]` })));
    const body = elements.createTBody();
    grid.forEach((cells, i) => {
      const line = body.insertRow();
      line.append(
        element("th", { scope: "row", textContent: `[${i}]` }),
        ...cells.map(({ value: shown, changed: fresh }) => {
          const td = element("td", { textContent: shown, className: fresh ? "changed" : "" });
          if (fresh) td.append(element("span", { className: "visually-hidden", textContent: " (zmiana)" }));
          return td;
        }),
      );
    });
    const across = element("tr", { className: "grid-row" });
    const box = element("div", { className: "grid-box" });
    box.append(elements);
    across.append(element("td", { colSpan: 3 }));
    across.firstChild.append(box);
    return [row, across];
  };
  const table = (caption, rows) => {
    const locals = element("table", { className: "locals" });
    locals.append(element("caption", { textContent: caption }));
    locals.createTHead().innerHTML = '<tr><th scope="col">Zmienna</th><th scope="col">Typ</th><th scope="col">Wartość</th></tr>';
    locals.createTBody().append(...laidOut(rows).flatMap(valueRows));
    return locals;
  };
  // The calls, outermost first; the innermost, where the program is, marked.
  function showCalls(state) {
    const items = state.calls.map((call, i) => {
      const item = document.createElement("li");
      const innermost = i === state.calls.length - 1;
      if (innermost) item.className = "current";
      const title = document.createElement("p");
      title.className = "call";
      title.append(Object.assign(document.createElement("code"), { textContent: call.name }));
      title.append(call.from === null ? "" : `, wywołana w wierszu ${call.from}`);
      if (innermost) title.append(" – tu jest teraz program");
      item.append(title);
      if (call.rows.length > 0) item.append(table(`Zmienne lokalne funkcji „${call.name}”`, call.rows));
      else item.append(Object.assign(document.createElement("p"), { className: "hint", textContent: "Nie ma tu zmiennych lokalnych." }));
      return item;
    });
    // The calls left out, outermost, said before the list, which goes on
    // with their numbers.
    const { deeper } = state;
    const which = deeper > 1 ? `Wywołania od 1. do ${polishNumber(deeper)}. są tu pominięte` : "Wywołanie 1. jest tu pominięte";
    leftOut.textContent = deeper > 0 ? `${which}: strona pokazuje tylko ${polishNumber(MAX_FRAMES)} ostatnich.` : "";
    leftOut.hidden = deeper === 0;
    calls.start = deeper + 1;
    calls.replaceChildren(...items);
  }
  // Each line of code marked as reached by a run, or not yet; and the words for it.
  function showReached(d) {
    if (!reachedBy.has(d.name)) reachedBy.set(d.name, new Set());
    const reached = reachedBy.get(d.name);
    if (!addReached(reached, d.run) && reachedText.dataset.program === d.name) return;
    reachedText.dataset.program = d.name;
    for (const line of program.lines) {
      source.children[line - 1]?.classList.toggle("reached", reached.has(line));
      source.children[line - 1]?.classList.toggle("never", !reached.has(line));
    }
    reachedText.textContent = reachedWords(program.lines, reached).text;
  }

  // The step's screen: the output, and the text typed to the program,
  // marked, its part already taken underlined.
  function showScreen(d, step) {
    const { parts } = transcript(d.run, d.pieces, { step });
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
    open(opened) {
      program = opened;
      source.replaceChildren(
        ...opened.source.replace(/\n$/, "").split("\n").map((line) => {
          const item = document.createElement("li");
          item.textContent = line || " ";
          return item;
        }),
      );
      currentLine = null;
      delete reachedText.dataset.program;
      reachedText.textContent = "";
      variables.replaceChildren();
      variables.closest("table").hidden = opened.variables.length === 0;
      calls.replaceChildren();
      leftOut.hidden = true;
      // A program that is all main, with no variables of its own, is in
      // one call all the time: nothing to show.
      calls.parentElement.hidden = opened.functions.length <= 1 && opened.functions.every((f) => f.variables.length === 0);
      said.textContent = "";
    },

    // Program `name` as if never shown: a new build of it.
    forget(name) {
      reachedBy.delete(name);
      shownOf.delete(name);
    },

    // The step shown of program `name`'s run.
    at: (name) => shownOf.get(name)?.step ?? 0,
    // Shows dialogue d's run at step `index`.
    goTo(d, index, { moved = true } = {}) {
      if (!d.run) return;
      const shown = follow(d);
      shown.step = Math.max(0, Math.min(index, d.run.steps.length - 1));
      this.show(d, { moved });
    },
    // Shows dialogue d's run at the step shown. What it says of the step is
    // the slider's value text; a move by the buttons or the keys (`moved`)
    // says it once in the live region too, and so does a run that brought
    // the view from an earlier step to the last.
    show(d, { moved = false } = {}) {
      const shown = follow(d);
      const steps = d.run?.steps ?? [];
      const index = Math.min(shown.step, steps.length - 1);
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
        text.textContent = d.state === "failed" ? "" : "Program się uruchamia.";
        slider.removeAttribute("aria-valuetext");
        variables.replaceChildren();
        calls.replaceChildren();
        leftOut.hidden = true;
        screen.textContent = "";
        return;
      }
      showReached(d);
      const state = stepState(program, d.run, index);
      const words = stepWords(d.run, index, state);
      text.textContent = words.text;
      slider.setAttribute("aria-valuetext", words.said);
      if (moved) said.textContent = words.said;
      else if (shown.jumped) said.textContent = `Nowe dane: widok przeszedł do ostatniego kroku. ${words.said}`;
      shown.jumped = false;

      const line = source.children[step.line - 1];
      if (currentLine !== line) {
        currentLine?.removeAttribute("aria-current");
        line?.setAttribute("aria-current", "step");
        currentLine = line;
      }
      // The line in view in the listing, and the step's screen at its end,
      // when the page next draws, as asking where things are now would lay
      // out the whole page at once; after a move, what the step is about is
      // brought into the window too: the whole view, where it fits (the
      // line, the variables and the step's screen side by side in a wide
      // window), and then, if it is still out of the window, the line
      // itself. (The step buttons stay where they are, at the window's top,
      // so that the next click finds them.)
      frame.measure(source, {
        read() {
          // The calls' list, taller than its box in a deep recursion, shows
          // the call the program is in from its top.
          const current = calls.lastElementChild;
          const deep = current && calls.scrollHeight > calls.clientHeight;
          return {
            line: currentLine && { top: currentLine.offsetTop, height: currentLine.offsetHeight },
            listing: { top: source.scrollTop, height: source.clientHeight },
            end: screen.scrollHeight,
            call: deep && {
              top: current.getBoundingClientRect().top - calls.getBoundingClientRect().top,
              height: current.offsetHeight,
              box: calls.clientHeight,
              scrolled: calls.scrollTop,
            },
            fits: moved && trace.getBoundingClientRect().height <= window.innerHeight + 1,
          };
        },
        write({ line, listing, end, call, fits }) {
          if (line && (line.top < listing.top || line.top + line.height > listing.top + listing.height))
            source.scrollTop = line.top - listing.height / 3;
          screen.scrollTop = end;
          if (call && (call.top < 0 || call.top + call.height > call.box)) calls.scrollTop = call.scrolled + call.top;
          if (!moved) return;
          if (fits) trace.scrollIntoView({ block: "nearest" });
          frame.measure(buttonRow, {
            read: () => ({ at: currentLine?.getBoundingClientRect(), buttons: buttonRow.getBoundingClientRect().bottom, height: window.innerHeight }),
            write({ at, buttons, height }) {
              if (at && (at.top < buttons || at.bottom > height)) currentLine.scrollIntoView({ block: "center" });
            },
          });
        },
      });

      variables.replaceChildren(...laidOut(state.globals).flatMap(valueRows));
      showCalls(state);

      showScreen(d, step);
    },
  };
}
