// The page: opens a program and shows its dialogue as a terminal would.
// The dialogue itself (dialogue.mjs) and its runs (client.mjs, in a worker,
// runner.mjs, so the page keeps drawing and taking keys during them) know
// nothing of the page; here they are bound to its elements: the screen,
// the field and its keys, the address, and the step by step view beside
// the screen, which shows the program's steps (steps.mjs) as each run
// records them.

import { Session, paste, scheduler } from "../common/dialogue.mjs";
import { client } from "../common/client.mjs";
import { inNextFrame } from "./frames.mjs";
import { newScreen, screenView } from "./screen-view.mjs";
import { stepView } from "./step-view.mjs";
import { stoppedWords, thousands } from "../common/stopped-words.mjs";
import { transcript } from "../common/transcript.mjs";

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
const stopButton = $("stop");
const restartButton = $("restart");
const pageTitle = document.title;

// The runs, in the worker that runs the programs, started when the first
// program opens, from its code in the page. A short run goes on the page
// only where the page says its programs allow it (our own, which run
// straight through).
const runs = client({
  start: () => new Worker(URL.createObjectURL(new Blob([$("runner").textContent], { type: "text/javascript" }))),
  module: () => $("module").textContent,
  short: $("module").hasAttribute("data-short-runs"),
});

// Each program opened keeps its session while the page is open: its
// dialogue, its screen and the text left in the field. Opening another
// program loses none of it.
const sessions = new Map();
let session = null;
let sessionCount = 0;
// (Its screen: screen-view.mjs; and whether its first run was asked for.)
const newSession = (name) => Object.assign(new Session(name, ++sessionCount), { view: { ...newScreen(), started: false } });
const screenShown = screenView(screen, input);
const { keepInView } = screenShown;
const steps = stepView({
  source: $("source"),
  variables: document.querySelector("#variables tbody"),
  calls: $("calls"),
  leftOut: $("calls-left-out"),
  reachedText: $("reached"),
  text: $("step-text"),
  said: $("step-said"),
  slider: $("step-slider"),
  screen: $("step-screen"),
  buttons: { first: $("step-first"), back: $("step-back"), next: $("step-next"), last: $("step-last") },
  trace: $("trace"),
  buttonRow: $("step-buttons"),
});

// The next task, after the page's timers that are due: a timeout of 0 may
// go before them.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 1));

// After a run: what is new on the screen (each piece the program reads
// echoed whole where it begins to read it and, when it has ended, what it
// never read after its last output), the status, and the step view. (After
// a failure, the last run's screen is all shown already: nothing is new.)
function shown(s) {
  if (s.run) {
    const { parts, seen } = transcript(s.run, s.pieces, { seen: s.seen });
    s.seen = seen;
    screenShown.add(s.view, parts);
  }
  if (s.state === "stopped" && !s.run?.stopped) {
    // Stopped with no answer of where it got to: what was typed since is
    // on the screen, as a terminal echoes it.
    screenShown.add(s.view, [[s.pieces.text(s.seen.echoed), "typed"]]);
    s.seen = { ...s.seen, echoed: s.pieces.length };
  }
  if (s === session) {
    showState(s);
    showStepSoon(s);
  }
}
// A run that takes long: after SLOW ms the status says so, and
// „Zatrzymaj” may end it.
const SLOW = 500;
let slow = null; // the session whose run takes long
function watched(s, going) {
  const timer = setTimeout(() => {
    slow = s;
    if (s === session) showState(s);
  }, SLOW);
  const done = () => {
    clearTimeout(timer);
    if (slow === s) slow = null;
  };
  going.then(done, done);
  return going;
}
const schedule = scheduler({ run: (s, burst) => watched(s, runs.run(s, burst, program(s.name))), shown, nextTask });

// The status line, the controls and the page's state, as the session is.
// The status, which a screen reader reads out, changes only when it says
// something new.
function showState(s) {
  let said = {
    failed: `Nie udało się uruchomić programu: ${s.failure}`,
    stopped: s.stopped && stoppedWords(s.stopped),
    ended:
      `Program zakończył działanie (kod zakończenia ${s.exitStatus}). To, co teraz wpiszesz, pojawi się na ekranie, ` +
      "ale program już tego nie przeczyta. Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”.",
    starting: "Program się uruchamia.",
    waiting: `Program czeka na dane.${s.note ? ` ${s.note}` : ""}`,
  }[s.state];
  if (slow === s && s.live) said = "Program wciąż działa. Aby go przerwać, naciśnij „Zatrzymaj”.";
  if (status.textContent !== said) status.textContent = said;
  // The field stays as it is when the program ends, and so does the focus:
  // what is typed then is shown, and no key starts the program again.
  input.disabled = sendButton.disabled = s.state === "failed";
  endButton.disabled = !s.live;
  stopButton.disabled = !(slow === s && s.live);
  section.dataset.state = s.state;
  keepInView();
}

// Types text to the open program (dialogue.mjs), and queues a run for it;
// after the program has ended, the text is only shown.
function type(text, { end = false } = {}) {
  const s = session;
  if (!s) return;
  if (s.type(text, { end })) schedule(s);
  else if (s.state === "ended" || s.state === "stopped") screenShown.add(s.view, [[text, "after"]]);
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

function open(name, { fromAddress = false } = {}) {
  leave();
  if (!sessions.has(name)) sessions.set(name, newSession(name));
  const s = (session = sessions.get(name));
  for (const button of document.querySelectorAll("#programs button"))
    button.setAttribute("aria-current", String(button.dataset.program === name));
  $("program-name").textContent = name;
  steps.open(program(name));
  document.title = `${name} – ${pageTitle}`;
  screenShown.open(s.view);
  input.value = s.draft;
  notice.hidden = true;
  section.hidden = false;
  if (!fromAddress && location.hash !== `#${name}`) history.pushState(null, "", `#${name}`);
  shownAddress = location.hash;
  if (!s.view.started) {
    s.view.started = true;
    schedule(s);
  }
  showState(s);
  steps.show(s);
  // The program's part of the page from the window's top, when the page
  // next draws: in a wide window, the step by step view beside the screen
  // fills the window. (The field, if then below it, is brought up after.)
  inNextFrame(section, () => section.scrollIntoView({ block: "start" }));
  // At once, not when the first run has ended: keys typed right after
  // opening go to the program, not to the list's button.
  focusField();
}

// Back to the list alone, as the page's address without a program says.
function close() {
  leave();
  session = null;
  screenShown.open(null);
  section.hidden = true;
  document.title = pageTitle;
  for (const button of document.querySelectorAll("#programs button")) button.setAttribute("aria-current", "false");
}

for (const button of document.querySelectorAll("#programs button"))
  button.addEventListener("click", () => open(button.dataset.program));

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
  if (!session?.live) return;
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
stopButton.addEventListener("click", () => {
  runs.stop();
  focusField();
});

// A paste (dialogue.mjs): its lines entered one by one, text after the last
// line break left in the field, or, where the field would then hold more
// than FIELD characters (WebKit cuts a field's text at 524,288 without a
// word, and a megabyte in a field holds the page up for a second), the
// field's text sent at once, whole, without its line break, as Ctrl+D sends
// it, and the status says so.
const FIELD = 65536;
input.addEventListener("paste", (event) => {
  const pasted = event.clipboardData?.getData("text/plain") ?? "";
  const split = paste(input.value, input.selectionStart, input.selectionEnd, pasted, FIELD);
  if (!split) return;
  event.preventDefault();
  input.value = split.field;
  input.setSelectionRange(split.caret, split.caret);
  type(split.send);
  if (split.whole && session) {
    session.note =
      `Wklejony tekst jest za długi na to pole (ponad ${thousands(FIELD)} znaków), więc od razu trafił do programu w całości, ` +
      "ale bez końca wiersza. Naciśnij Enter, aby zakończyć ten wiersz.";
    showState(session);
  }
});

// Starting again throws the dialogue away: asked first while the program
// still runs on what was typed. The text in the field stays.
restartButton.addEventListener("click", () => {
  const s = session;
  if (!s) return;
  if (s.live && s.pieces.length > 0 && !window.confirm("Przerwać tę rozmowę z programem i zacząć od nowa?"))
    return;
  runs.drop(s);
  s.drop();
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


// After a run, in a task of its own once the page has drawn: the answer on
// the screen first (in WebKit a long screen and the view together, in one
// frame, held the page up for 100 ms), and one update of the view for a
// burst of runs.
const showStepSoon = () => inNextFrame(showStepSoon, () => setTimeout(() => session && steps.show(session), 0));

// Going back and forth: the buttons, the slider, and the arrow keys (with
// Home and End) anywhere in the view; the slider takes its keys itself, and
// a screen reader says its value text.
function goTo(index, { bySlider = false } = {}) {
  const s = session;
  if (!s?.run) return;
  s.shownStep = Math.max(0, Math.min(index, s.run.steps.length - 1));
  steps.show(s, { moved: !bySlider });
}
const slider = $("step-slider");
$("step-first").addEventListener("click", () => goTo(0));
$("step-back").addEventListener("click", () => goTo((session?.shownStep ?? 0) - 1));
$("step-next").addEventListener("click", () => goTo((session?.shownStep ?? 0) + 1));
$("step-last").addEventListener("click", () => goTo(Infinity));
slider.addEventListener("input", () => goTo(slider.valueAsNumber - 1, { bySlider: true }));
$("trace").addEventListener("keydown", (event) => {
  if (event.target === slider || event.altKey || event.ctrlKey || event.metaKey || !session) return;
  const to = { ArrowLeft: session.shownStep - 1, ArrowRight: session.shownStep + 1, Home: 0, End: Infinity }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  goTo(to);
});

fromAddress();
