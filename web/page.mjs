// The page: opens a program and shows its dialogue as a terminal would.
//
// A page cannot block while the program waits for a line, so the program is
// run afresh from its start on everything typed so far, and stopped when it
// asks for more. The programs keep nothing between runs, so each run
// repeats the last one and goes further; only what is new is added to the
// screen. The runs go on in a worker (runner.mjs), so the page keeps
// drawing and taking keys during them. Lines typed while a run is going
// wait and go to the next run together, so a paste of thousands of lines
// costs one run, not thousands; once the program has ended, nothing runs
// again.
//
// A short run after a pause in typing (a line typed and entered, say) goes
// on the page itself, so its answer shows at once.
//
// Each run also records the program's steps (web/steps.mjs): the line it is
// on and its variables, which the step by step view beside the screen shows.

import { Pieces, ahead, runOnce } from "./runs.mjs";

// Each program's source and variables, read when it is opened.
const elements = new Map(Array.from(document.querySelectorAll("script[data-program]"), (e) => [e.dataset.program, e]));
const programs = new Map();
const program = (name) => {
  if (elements.has(name) && !programs.has(name)) programs.set(name, JSON.parse(elements.get(name).textContent));
  return programs.get(name);
};
const $ = (id) => document.getElementById(id);
const section = $("program");
const screen = $("screen");
const status = $("status");
const notice = $("notice");
const input = $("input");
const sendButton = $("send");
const endButton = $("end");
const restartButton = $("restart");
const encoder = new TextEncoder();
const pageTitle = document.title;

// The worker that runs the programs, started when the first program opens,
// from its code in the page; it compiles the module of all the programs,
// gzipped and in base64, once, and instantiates it afresh for each run. It
// sends the compiled module back, for the page's own short runs: `local`,
// with an instance made ahead for the next one.
let worker = null;
let local = null;
const answers = new Map(); // run number: its answer's resolve and reject
let runs = 0;
function ask(message, transfer) {
  if (!worker) {
    worker = new Worker(URL.createObjectURL(new Blob([$("runner").textContent], { type: "text/javascript" })));
    worker.onmessage = ({ data }) => {
      if (data.compiled !== undefined) {
        if (data.compiled) local = { module: data.compiled, next: ahead(data.compiled) };
        return;
      }
      const { resolve, reject } = answers.get(data.run);
      answers.delete(data.run);
      if (data.error) reject(new Error(data.error));
      else resolve(data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      for (const { reject } of answers.values()) reject(new Error(event.message));
      answers.clear();
    };
    worker.postMessage({ module: $("module").textContent });
  }
  const run = ++runs;
  worker.postMessage({ run, ...message }, transfer);
  return new Promise((resolve, reject) => answers.set(run, { resolve, reject }));
}

// Each program opened keeps its session while the page is open: what was
// typed to it, each entered line or text ended with Ctrl+D a piece that a
// read takes whole (or in parts, if the program asks for less), as a
// terminal gives a program one line a read; where Ctrl+D ended the input;
// its screen; and the text left in the field. Opening another program loses
// none of it.
const sessions = new Map();
let session = null;

let sessionCount = 0;
function newSession(name) {
  return {
    id: ++sessionCount, // the worker's name for it
    name,
    sent: 0, // how many pieces the worker has
    pieces: new Pieces(), // with their text
    endAt: null, // the piece before which the input ends, after Ctrl+D on an empty field
    done: false, // the program has ended: nothing runs again
    exitStatus: null,
    events: 0, // how many of a run's events are on the screen
    echoed: 0, // how many pieces are echoed on it
    nodes: [], // the screen's spans
    atLineStart: true, // the screen's text ends with a line break, or is empty
    draft: "",
    note: "", // said in the status beside what the program does, till the next line
    started: false,
    scheduled: false,
    active: false, // a run is going
    lastRun: -Infinity, // when the last run ended
    running: Promise.resolve(),
    run: null, // the last run: its events and steps, for the step by step view
    shownStep: 0, // the step the view shows
    jumped: false, // a run has brought the view from an earlier step to the last: to be said
    failed: null, // why the program could not run, if it could not
  };
}

// One run from the start on the pieces typed before it began (runs.mjs):
// what happened, in order, and the steps. In the worker; or on the page
// itself, when it is short and not part of a burst, as an answer from the
// worker waits for the page's next frame (Chromium runs a worker's message
// only after the frame that follows a key). Short: at most SHORT_PIECES
// pieces, of SHORT_BYTES bytes in all, which a run reads in about a
// millisecond.
const SHORT_PIECES = 256;
const SHORT_BYTES = 16384;
function runFor(s, burst) {
  const { variables } = program(s.name);
  if (!burst && local?.next.instance && s.pieces.length <= SHORT_PIECES && s.pieces.size <= SHORT_BYTES) {
    const { instance } = local.next;
    local.next = ahead(local.module);
    return runOnce(local.module, s.pieces, { name: s.name, variables, endAt: s.endAt }, instance);
  }
  // The new pieces, in one buffer with where each ends: two objects to
  // send, not thousands (20,000 sent each on its own held the page up for
  // 20 ms).
  const { bytes, ends } = s.pieces.since(s.sent);
  s.sent = s.pieces.length;
  return ask({ session: s.id, name: s.name, variables, bytes, ends, endAt: s.endAt }, [bytes.buffer, ends.buffer]);
}

// Adds text to a session's screen, each part the program's output, or typed
// text, which is marked. A part of the same kind as the one before it goes
// into its span. Many lines at once (a paste of thousands) go in blocks of
// LINES whole lines each, which the browser lays out only when they are in
// view, so the screen's layout does not grow with all it holds. A very long
// line (a pasted megabyte) runs on where it begins, as any line does, for its
// first BOX characters; the rest goes in boxes of its own, a few more each
// time the page draws, as laying it out at once would hold the page up.
// (Copied, the screen gives its text as it is, boxes or not: see "copy".)
const LINES = 256;
const LONG = 65536;
const BOX = 8192;
const BOXES_A_DRAW = 4;
// Text typed after the program has ended (`after`, the third of a part)
// begins on a line of its own, so that it is not read as part of the
// answer: it is never read, and no line break of the program's precedes it.
function show(s, parts) {
  const added = [];
  let last = s.nodes.at(-1);
  const add = (text, typed, kind, apart) => {
    if (kind === "" && !apart && last && !last.classList.contains("box") && !last.classList.contains("lines") &&
        last.classList.contains("typed") === typed) {
      last.textContent += text;
      return;
    }
    last = document.createElement("span");
    if (typed) last.classList.add("typed");
    if (kind) last.classList.add(kind);
    if (apart) last.classList.add("after");
    last.textContent = text;
    s.nodes.push(last);
    added.push(last);
  };
  for (const [text, typed, after = false] of parts) {
    if (text === "") continue;
    let apart = after && !s.atLineStart;
    for (const [piece, kind] of pieces(text, s.atLineStart || apart)) {
      if (kind === "" && piece.length > LONG) {
        for (let i = 0; i < piece.length; i += BOX) add(piece.slice(i, i + BOX), typed, i === 0 ? "" : "box", apart && i === 0);
      } else {
        add(piece, typed, kind, apart && kind === "");
      }
      apart = false;
    }
    s.atLineStart = text.endsWith("\n");
  }
  if (s !== session) return;
  undrawn.push(...added);
  if (!drawing) draw();
}

// A part as [text, kind] pieces: runs of LINES whole lines, each ending with
// its line break, as "lines"; the rest (what ends a line begun before, and
// the last lines) as it is.
function* pieces(text, atLineStart) {
  let start = 0;
  if (!atLineStart) {
    const end = text.indexOf("\n");
    if (end === -1) return yield [text, ""];
    yield [text.slice(0, end + 1), ""];
    start = end + 1;
  }
  for (;;) {
    let end = start;
    let lines = 0;
    while (lines < LINES && (end = text.indexOf("\n", end) + 1) > 0) lines++;
    if (lines < LINES) break;
    yield [text.slice(start, end), "lines"];
    start = end;
  }
  if (start < text.length) yield [text.slice(start), ""];
}

// The open session's spans not on the screen yet, put there in order, at
// most BOXES_A_DRAW boxes each time the page draws.
let undrawn = [];
let drawing = false;
function draw() {
  let boxes = 0;
  let i = 0;
  while (i < undrawn.length && boxes < BOXES_A_DRAW) if (undrawn[i++].classList.contains("box")) boxes++;
  screen.append(...undrawn.splice(0, i));
  keepInView();
  drawing = undrawn.length > 0;
  if (drawing) requestAnimationFrame(draw);
}

const utf8 = new TextDecoder();
// The programs write Windows-1250, one byte a letter.
const windows1250 = new TextDecoder("windows-1250");
// The next task, after the page's timers that are due: a timeout of 0 may
// go before them.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 1));

// Runs the program on what has been typed and adds what is new to the
// screen: the program's bytes decoded as Windows-1250, and each piece it
// reads echoed whole where it begins to read it. When the program has
// ended, what it never read follows its last output.
async function update(s, burst) {
  const run = await runFor(s, burst);
  const { events, exitStatus, read } = run;
  const parts = [];
  for (const [i, event] of events.entries()) {
    // What the last run showed: its output, and the pieces it echoed (its
    // last run of pieces may go on in this one).
    let text;
    if (event.out) {
      if (i < s.events) continue;
      text = windows1250.decode(event.out);
    } else {
      const [from, to] = [Math.max(event.typed, s.echoed), event.typed + event.count];
      if (from >= to) continue;
      text = s.pieces.text(from, to);
      s.echoed = to;
    }
    if (text === "") continue;
    if (parts.length > 0 && parts.at(-1)[1] === !event.out) parts.at(-1)[0] += text;
    else parts.push([text, !event.out]);
  }
  s.events = events.length;
  if (exitStatus !== null) {
    s.done = true;
    s.exitStatus = exitStatus;
    parts.push([s.pieces.text(read), true, true]);
  }
  show(s, parts);
  // A new run shows where the program is now; a learner who had gone back
  // through the steps is told.
  if (s.run && s.shownStep < s.run.steps.length - 1) s.jumped = true;
  s.run = run;
  s.shownStep = run.steps.length - 1;
  if (s === session) {
    showState(s);
    showStepSoon(s);
  }
}

// The status line, the controls and the page's state, as the session is.
// The status, which a screen reader reads out, changes only when it says
// something new.
function showState(s) {
  const said = s.failed
    ? `Nie udało się uruchomić programu: ${s.failed}`
    : s.done
      ? `Program zakończył działanie (kod zakończenia ${s.exitStatus}). To, co teraz wpiszesz, pojawi się na ekranie, ` +
        "ale program już tego nie przeczyta. Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”."
      : !s.run
        ? "Program się uruchamia."
        : `Program czeka na dane.${s.note ? ` ${s.note}` : ""}`;
  if (status.textContent !== said) status.textContent = said;
  // The field stays as it is when the program ends, and so does the focus:
  // what is typed then is shown, and no key starts the program again.
  input.disabled = sendButton.disabled = Boolean(s.failed);
  endButton.disabled = s.done || Boolean(s.failed);
  section.dataset.state = s.failed ? "failed" : s.done ? "ended" : s.run ? "waiting" : "starting";
  keepInView();
}

// The screen scrolled to its end, and, while the field has the focus, the
// field in view too (on a short screen, a phone or a page zoomed in, a long
// dialogue would push it below the fold): when the page next draws, not at
// once, as that would lay out the whole screen while the page cannot draw.
const keepInView = () =>
  inNextFrame(keepInView, () => {
    screen.scrollTop = screen.scrollHeight;
    if (document.activeElement !== input) return;
    const field = input.getBoundingClientRect();
    if (field.bottom > window.innerHeight || field.top < 0) input.scrollIntoView({ block: "end" });
  });

// Runs `fn` when the page next draws, once however often `key` asks before.
const queued = new Set();
function inNextFrame(key, fn) {
  if (queued.has(key)) return;
  queued.add(key);
  requestAnimationFrame(() => {
    queued.delete(key);
    fn();
  });
}

// Queues one run for what has been typed. An Enter after a pause starts it
// at once, so it is answered as fast as the program runs. Input that comes
// while a run is going, or within BURST of the last one (keys in a burst,
// which the browser handles before its timers, or Enter held down; no one
// types two lines that fast), is more of a burst: its run waits for the
// next task, in the worker, so what else comes meanwhile goes to it
// together and the page keeps drawing, never one run a line.
const BURST = 50; // ms
function schedule(s) {
  if (s.scheduled || s.done || s.failed) return;
  s.scheduled = true;
  const burst = s.active || performance.now() - s.lastRun < BURST;
  s.running = s.running.then(async () => {
    if (burst) await nextTask();
    s.scheduled = false;
    if (s.done || s.failed) return;
    s.active = true;
    try {
      await update(s, burst);
    } catch (e) {
      s.failed = String(e);
      if (s === session) showState(s);
    } finally {
      s.active = false;
      s.lastRun = performance.now();
    }
  });
}

// Where each line of `text` (bytes or a string) ends: after each `newline`,
// and at its end.
function lineEnds(text, newline) {
  const ends = [];
  for (let at = text.indexOf(newline); at !== -1; at = text.indexOf(newline, at + 1)) ends.push(at + 1);
  if (text.length > 0 && ends.at(-1) !== text.length) ends.push(text.length);
  return ends;
}

// Types text to the open program: each line, with its line break, a piece
// of its own, and text after the last line break one more.
function type(text, { end = false } = {}) {
  const s = session;
  if (!s) return;
  if (s.done) return show(s, [[text, true, true]]); // typed after the end: shown, never read
  // Encoded once for all lines (a paste may hold thousands), each cut
  // after its line break, its text likewise.
  const bytes = encoder.encode(text);
  const ends = lineEnds(bytes, 10);
  s.pieces.add(bytes, ends, text, text.length === bytes.length ? ends : lineEnds(text, "\n"));
  if (end && s.endAt === null) s.endAt = s.pieces.length;
  schedule(s);
}

// The field takes the focus, and the program's question stays in view.
function focusField() {
  if (input.disabled) return;
  input.focus({ preventScroll: true });
  keepInView();
}

function leave() {
  if (session) session.draft = input.value;
}

async function open(name, { fromAddress = false } = {}) {
  leave();
  if (!sessions.has(name)) sessions.set(name, newSession(name));
  const s = (session = sessions.get(name));
  for (const button of document.querySelectorAll("#programs button"))
    button.setAttribute("aria-current", String(button.dataset.program === name));
  $("program-name").textContent = name;
  showProgram(name);
  document.title = `${name} – ${pageTitle}`;
  undrawn = [];
  screen.replaceChildren(...s.nodes);
  input.value = s.draft;
  notice.hidden = true;
  section.hidden = false;
  if (!fromAddress && location.hash !== `#${name}`) history.pushState(null, "", `#${name}`);
  shownAddress = location.hash;
  if (!s.started) {
    s.started = true;
    schedule(s);
  }
  stepSaid.textContent = "";
  showState(s);
  showStep(s);
  // At once, not when the first run has ended: keys typed right after
  // opening go to the program, not to the list's button.
  focusField();
}

// Back to the list alone, as the page's address without a program says.
function close() {
  leave();
  session = null;
  section.hidden = true;
  document.title = pageTitle;
  for (const button of document.querySelectorAll("#programs button")) button.setAttribute("aria-current", "false");
}

for (const button of document.querySelectorAll("#programs button"))
  button.addEventListener("click", () => open(button.dataset.program));

// Text copied from the screen is its text as written and typed: a browser
// would put a line break between the boxes of a very long line.
screen.addEventListener("copy", (event) => {
  const selection = document.getSelection();
  const ranges = Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i));
  if (ranges.length === 0 || !event.clipboardData) return;
  event.clipboardData.setData("text/plain", ranges.map((range) => range.toString()).join(""));
  event.preventDefault();
});

$("line").addEventListener("submit", (event) => {
  event.preventDefault();
  const line = input.value;
  input.value = "";
  if (session) session.note = "";
  type(`${line}\n`);
});

// Ctrl+D, anywhere in the program's part of the page (also where a click on
// its text leaves the focus on the page itself): with text in the field,
// that text goes to the program without a line break; on an empty field it
// ends the input. So does the button.
function endOfInput() {
  if (!session || session.done || session.failed) return;
  const text = input.value;
  input.value = "";
  type(text, { end: text === "" });
  focusField();
}
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "d")) return;
  const at = event.target;
  if (!session || !(section.contains(at) || at === document.body || at === document.documentElement)) return;
  event.preventDefault();
  endOfInput();
});
endButton.addEventListener("click", endOfInput);

// Pasted lines are entered one by one; text after the last line break stays
// in the field. (The field itself would drop the line breaks.) A paste
// without one is left to the browser, unless the field would then hold more
// than FIELD characters: WebKit cuts a field's text at 524,288 without a
// word, and a megabyte in a field holds the page up for a second. Such a
// line goes to the program at once, whole, without its line break (as
// Ctrl+D sends the field's text), and the status says so.
const FIELD = 65536;
input.addEventListener("paste", (event) => {
  const lines = (event.clipboardData?.getData("text/plain") ?? "").split(/\r\n?|\n/);
  const before = input.value.slice(0, input.selectionStart);
  const after = input.value.slice(input.selectionEnd);
  const last = lines.pop();
  if (lines.length === 0 && before.length + last.length + after.length <= FIELD) return;
  event.preventDefault();
  if (lines.length === 0 || last.length + after.length > FIELD) {
    const text = lines.length === 0 ? `${before}${last}${after}` : `${before}${lines.join("\n")}\n${last}${after}`;
    input.value = "";
    type(text);
    if (session) {
      session.note =
        "Wklejony tekst jest za długi na to pole (ponad 65 536 znaków), więc od razu trafił do programu w całości, " +
        "ale bez końca wiersza. Naciśnij Enter, aby zakończyć ten wiersz.";
      showState(session);
    }
    return;
  }
  lines[0] = before + lines[0];
  input.value = last + after;
  input.setSelectionRange(last.length, last.length);
  type(`${lines.join("\n")}\n`);
});

// Starting again throws the dialogue away: asked first while the program
// still runs on what was typed. The text in the field stays.
restartButton.addEventListener("click", () => {
  const s = session;
  if (!s) return;
  if (!s.done && !s.failed && s.pieces.length > 0 && !window.confirm("Przerwać tę rozmowę z programem i zacząć od nowa?"))
    return;
  worker?.postMessage({ drop: s.id });
  const fresh = newSession(s.name);
  fresh.draft = input.value;
  sessions.set(s.name, fresh);
  session = null;
  open(s.name, { fromAddress: true });
});

// The address: #<program> opens that program, no program shows the list
// alone, and any other says so. Each program opened from the list is a step
// in the history, so Back and Forward move between programs and the list.
// Each address is handled once, though a change of it may come as both
// popstate and hashchange.
const names = Array.from(elements.keys());
let shownAddress = null;
function fromAddress() {
  if (location.hash === shownAddress) return;
  shownAddress = location.hash;
  let name = location.hash.slice(1);
  try {
    name = decodeURIComponent(name);
  } catch {
    // not a valid encoding (#%): the name as it stands
  }
  if (name === "") return close();
  if (program(name)) {
    if (name !== session?.name || section.hidden) open(name, { fromAddress: true });
    return;
  }
  close();
  notice.textContent = `Nie ma programu „${name}”. Wybierz jeden z programów z listy: ${names.join(", ")}.`;
  notice.hidden = false;
  notice.focus({ preventScroll: true });
  notice.scrollIntoView({ block: "nearest" });
}
window.addEventListener("popstate", fromAddress);
window.addEventListener("hashchange", fromAddress);


// The step by step view: the program's source with the line a step is on,
// its variables then, and its screen then. It shows the last step of the
// last run (where the program waits, or the last line it ran) until the
// learner goes back or forth through the steps.
const sourceList = $("source");
const variableRows = document.querySelector("#variables tbody");
const stepText = $("step-text");
const stepSaid = $("step-said");
const slider = $("step-slider");
const stepScreen = $("step-screen");
const stepButtons = { first: $("step-first"), back: $("step-back"), next: $("step-next"), last: $("step-last") };
const trace = $("trace");
const stepButtonRow = $("step-buttons");
let currentLine = null;

// The source, a list item a line, and a row a variable: once a program is opened.
function showProgram(name) {
  const { source, variables } = program(name);
  const lines = source.replace(/\n$/, "").split("\n");
  sourceList.replaceChildren(
    ...lines.map((text) => {
      const item = document.createElement("li");
      item.textContent = text || " ";
      return item;
    }),
  );
  currentLine = null;
  variableRows.replaceChildren(
    ...variables.map(({ name: variable, type }) => {
      const row = document.createElement("tr");
      for (const text of [variable, type, ""]) row.append(Object.assign(document.createElement(text === variable ? "th" : "td"), { textContent: text }));
      row.firstChild.scope = "row";
      return row;
    }),
  );
}

const plural = (n, one, few, many) =>
  n === 1 ? one : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? few : many;

// What a step is, in words: its number, its line, and what the program does there.
function describe(s, index) {
  const { steps } = s.run;
  const step = steps[index];
  const where = `Krok ${index + 1} z ${steps.length}`;
  if (step.ended) return `${where}: wiersz ${step.line}. Tu program zakończył działanie.`;
  if (step.waiting) return `${where}: wiersz ${step.line}. Tu program czeka na dane.`;
  return `${where}: wiersz ${step.line}, który program teraz wykona.`;
}

// What the program wrote between two counts of its output bytes, as text.
function written(run, from, to) {
  let text = "";
  let at = 0;
  for (const { out } of run.events) {
    if (!out) continue;
    if (at + out.length > from && at < to) text += windows1250.decode(out.subarray(Math.max(from - at, 0), to - at));
    at += out.length;
    if (at >= to) break;
  }
  return text;
}

// After a run, in a task of its own once the page has drawn: the answer on
// the screen first (in WebKit a long screen and the view together, in one
// frame, held the page up for 100 ms), and one update of the view for a
// burst of runs.
const showStepSoon = () => inNextFrame(showStepSoon, () => setTimeout(() => session && showStep(session), 0));

// Shows step s.shownStep. What it says of the step (its words, the values
// that changed, what the program wrote on the way to it) is the slider's
// value text; a move by the buttons or the keys (`moved`) says it once in
// the live region too, and so does a run that brought the view from an
// earlier step to the last.
const SAID_OUTPUT = 200; // characters of output said at most
function showStep(s, { moved = false } = {}) {
  if (s !== session) return;
  const steps = s.run?.steps ?? [];
  const index = Math.min(s.shownStep, steps.length - 1);
  const step = steps[index];
  slider.max = Math.max(steps.length, 1);
  slider.value = index + 1;
  slider.disabled = steps.length < 2;
  // Marked, not disabled: a button that goes on to the last step keeps the focus there.
  for (const [button, off] of [
    [stepButtons.first, index <= 0],
    [stepButtons.back, index <= 0],
    [stepButtons.next, index >= steps.length - 1],
    [stepButtons.last, index >= steps.length - 1],
  ])
    button.setAttribute("aria-disabled", String(off));
  if (!step) {
    stepText.textContent = s.failed ? "" : "Program się uruchamia.";
    slider.removeAttribute("aria-valuetext");
    variableRows.querySelectorAll("td:last-child").forEach((cell) => (cell.textContent = ""));
    stepScreen.textContent = "";
    return;
  }
  let text = describe(s, index);
  if (s.run.skipped > 0 && index === steps.length - 1)
    text += ` Przed tym krokiem pominięto ${s.run.skipped} ${plural(s.run.skipped, "krok", "kroki", "kroków")}: strona pamięta najwyżej ${s.run.kept} kroków.`;
  stepText.textContent = text;
  // The values that changed since the step before, and what the program wrote since.
  const before = index > 0 ? steps[index - 1] : { values: step.values, written: 0 };
  const changed = program(s.name).variables.flatMap(({ name }, i) =>
    before.values[i] === step.values[i] ? [] : [{ i, said: `${name} = ${step.values[i]}` }],
  );
  let said = text;
  if (changed.length > 0)
    said += ` ${changed.length === 1 ? "Nowa wartość" : "Nowe wartości"}: ${changed.map((change) => change.said).join(", ")}.`;
  const output = written(s.run, before.written, step.written).trim();
  if (output !== "")
    said += ` Program wypisał: „${output.length > SAID_OUTPUT ? `${output.slice(0, SAID_OUTPUT)}…` : output}”.`;
  slider.setAttribute("aria-valuetext", said);
  if (moved) stepSaid.textContent = said;
  else if (s.jumped) stepSaid.textContent = `Nowe dane: widok przeszedł do ostatniego kroku. ${said}`;
  s.jumped = false;

  const line = sourceList.children[step.line - 1];
  if (currentLine !== line) {
    currentLine?.removeAttribute("aria-current");
    line?.setAttribute("aria-current", "step");
    currentLine = line;
  }
  // The line in view in the listing, and the step's screen at its end: after
  // a run, when the page next draws, as asking where things are now would
  // lay out the whole page at once. After a move, at once, and what the step
  // is about is brought into the window too: the whole view, where it fits
  // (the line, the variables and the step's screen side by side in a wide
  // window), and the line itself. (The step buttons stay where they are, at
  // the window's top, so that the next click finds them.)
  const scroll = () => {
    const { offsetTop, offsetHeight } = currentLine ?? {};
    if (currentLine && (offsetTop < sourceList.scrollTop || offsetTop + offsetHeight > sourceList.scrollTop + sourceList.clientHeight))
      sourceList.scrollTop = offsetTop - sourceList.clientHeight / 3;
    stepScreen.scrollTop = stepScreen.scrollHeight;
    if (!moved) return;
    if (trace.getBoundingClientRect().height <= window.innerHeight + 1) trace.scrollIntoView({ block: "nearest" });
    const { top, bottom } = currentLine?.getBoundingClientRect() ?? {};
    if (top < stepButtonRow.getBoundingClientRect().bottom || bottom > window.innerHeight) currentLine.scrollIntoView({ block: "center" });
  };
  if (moved) queueMicrotask(scroll);
  else inNextFrame(sourceList, scroll);

  Array.from(variableRows.rows).forEach((row, i) => {
    const cell = row.cells[2];
    const isNew = changed.some((change) => change.i === i);
    row.classList.toggle("changed", isNew);
    cell.textContent = step.values[i];
    if (isNew) cell.append(Object.assign(document.createElement("span"), { className: "badge", textContent: "zmiana" }));
  });

  showStepScreen(s, step);
}

// The screen as it was at a step: the output, and the text typed to the
// program, marked, its part already taken underlined. Its last lines only,
// and of a very long line its end: a paste of thousands of lines, or a line
// of a megabyte, would make it slow to lay out.
const STEP_SCREEN_LINES = 200;
const STEP_SCREEN_CHARS = 4096;
function showStepScreen(s, step) {
  const parts = [];
  const add = (text, kind) => {
    if (text === "") return;
    if (parts.length > 0 && parts.at(-1)[1] === kind) parts.at(-1)[0] += text;
    else parts.push([text, kind]);
  };
  for (const event of s.run.events.slice(0, step.events)) {
    if (event.out) {
      add(windows1250.decode(event.out), "");
      continue;
    }
    // Of its pieces begun by then: those taken whole, one taken in part, if
    // any, and those not taken yet.
    const end = Math.min(event.typed + event.count, step.begun);
    let piece = event.typed;
    while (piece < end && s.pieces.begin(piece + 1) <= step.taken) piece++;
    add(s.pieces.text(event.typed, piece), "typed taken");
    if (piece < end && step.taken > s.pieces.begin(piece)) {
      // the bytes decoded only where a piece is taken in part
      const taken = utf8.decode(s.pieces.get(piece).subarray(0, step.taken - s.pieces.begin(piece))).length;
      const text = s.pieces.text(piece, piece + 1);
      add(text.slice(0, taken), "typed taken");
      add(text.slice(taken), "typed");
      piece++;
    }
    add(s.pieces.text(piece, end), "typed");
  }
  // The last lines only, of STEP_SCREEN_CHARS characters at most: from the
  // end back, the parts whole while they fit, then the end of the one where
  // they stop fitting, after "(…)".
  let lines = 0;
  let room = STEP_SCREEN_CHARS;
  for (let i = parts.length - 1; i >= 0; i--) {
    const [text, kind] = parts[i];
    let cut = text.length > room ? text.length - room - 1 : -1; // what is kept follows it
    let atLine = false;
    for (let at = text.length; at > 0 && (at = text.lastIndexOf("\n", at - 1)) > cut; ) {
      if (++lines > STEP_SCREEN_LINES) {
        [cut, atLine] = [at, true];
        break;
      }
    }
    if (cut >= 0) {
      parts.splice(0, i + 1, [atLine ? "(…)\n" : "(…)", ""], [text.slice(cut + 1), kind]);
      break;
    }
    room -= text.length;
  }
  stepScreen.replaceChildren(
    ...parts.map(([text, kind]) => {
      if (!kind) return document.createTextNode(text);
      const span = document.createElement("span");
      span.className = kind;
      span.textContent = text;
      return span;
    }),
  );
}

// Going back and forth: the buttons, the slider, and the arrow keys (with
// Home and End) anywhere in the view; the slider takes its keys itself, and
// a screen reader says its value text.
function goTo(index, { bySlider = false } = {}) {
  const s = session;
  if (!s?.run) return;
  s.shownStep = Math.max(0, Math.min(index, s.run.steps.length - 1));
  showStep(s, { moved: !bySlider });
}
stepButtons.first.addEventListener("click", () => goTo(0));
stepButtons.back.addEventListener("click", () => goTo((session?.shownStep ?? 0) - 1));
stepButtons.next.addEventListener("click", () => goTo((session?.shownStep ?? 0) + 1));
stepButtons.last.addEventListener("click", () => goTo(Infinity));
slider.addEventListener("input", () => goTo(slider.valueAsNumber - 1, { bySlider: true }));
trace.addEventListener("keydown", (event) => {
  if (event.target === slider || event.altKey || event.ctrlKey || event.metaKey || !session) return;
  const to = { ArrowLeft: session.shownStep - 1, ArrowRight: session.shownStep + 1, Home: 0, End: Infinity }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  goTo(to);
});

fromAddress();
