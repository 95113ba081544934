// The page: opens a program and shows its dialogue as a terminal would.
// The dialogue itself (dialogue.mjs) and its runs (client.mjs, in a worker,
// runner.mjs, so the page keeps drawing and taking keys during them) know
// nothing of the page; here they are bound to its elements: the screen,
// the field and its keys, the address, and the step by step view beside
// the screen, which shows the program's steps (steps.mjs) as each run
// records them.

import { dialogues, isLive, paste, restarted, scheduler, typed } from "../common/dialogue.mjs";
import { client } from "../common/client.mjs";
import { frames } from "../common/frames.mjs";
import { newScreen, screenView } from "./screen-view.mjs";
import { stepView } from "./step-view.mjs";
import { filesView } from "./files-view.mjs";
import { stoppedWords } from "../common/stopped-words.mjs";
import { counted } from "../common/number-words.mjs";
import { UNSEEN, transcript } from "../common/transcript.mjs";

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
const startRunner = () => new Worker(URL.createObjectURL(new Blob([$("runner").textContent], { type: "text/javascript" })));
const runs = client({
  start: startRunner,
  module: () => $("module").textContent,
  short: $("module").hasAttribute("data-short-runs"),
});
// A program built in the page (the editor's) runs in a worker of its own,
// on its own module, every run there, as it may loop without end.
const builtRuns = new Map();
const runsOf = (name) => builtRuns.get(name) ?? runs;

// Each program opened keeps its dialogue while the page is open (the
// model's, dialogue.mjs, which only its transitions change), and the page's
// view of it: its screen (screen-view.mjs), what of the runs the screen
// shows (transcript.mjs), the text left in the field, what the status says
// beside where the program is, till the next line, and whether its first
// run was asked for. Opening another program loses none of it.
const model = dialogues((d, changed) => shown(d, changed));
const views = new Map();
const newView = () => ({ screen: newScreen(), seen: UNSEEN, draft: "", note: "", started: false });
const viewOf = (name) => {
  if (!views.has(name)) views.set(name, newView());
  return views.get(name);
};
let opened = null; // the name of the program open
// The page's one render scheduler (frames.mjs): what needs the layout waits
// for the page's next frame, its reads before its writes.
const frame = frames((draw) => requestAnimationFrame(draw));
const screenShown = screenView(screen, input, frame);
const { keepInView } = screenShown;
const filesShown = filesView($("files"), $("files-list"), frame);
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
  frame,
});

// The next task, after the page's timers that are due: a timeout of 0 may
// go before them.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 1));

// After each change of a dialogue: a run for what was typed; after a run,
// what is new on the screen (each piece the program reads echoed whole
// where it begins to read it and, when it has ended, what it never read
// after its last output); the status, and the step view. (After a
// failure, the last run's screen is all shown already: nothing is new.)
function shown(d, { input, run, state }) {
  const view = viewOf(d.name);
  if (input) schedule(d.name);
  if (run) {
    const { parts, seen } = transcript(d.run, d.pieces, { seen: view.seen });
    view.seen = seen;
    screenShown.add(view.screen, parts);
  }
  if (state && d.state === "stopped" && !d.run?.stopped) {
    // Stopped with no answer of where it got to: what was typed since is
    // on the screen, as a terminal echoes it.
    screenShown.add(view.screen, [[d.pieces.text(view.seen.echoed), "typed"]]);
    view.seen = { ...view.seen, echoed: d.pieces.length };
  }
  if (d.name === opened && (run || state)) {
    filesShown.show(d.run?.files);
    showState(d);
    showStepSoon();
  }
}
// A run that takes long: after SLOW ms the status says so, and
// „Zatrzymaj” may end it.
const SLOW = 500;
let slow = null; // the dialogue whose run takes long, as it was when the run began
const isSlow = (d) => slow?.name === d.name && slow.generation === d.generation;
function watched(d, going) {
  const timer = setTimeout(() => {
    slow = d;
    if (d.name === opened) showState(model.get(d.name));
  }, SLOW);
  const done = () => {
    clearTimeout(timer);
    if (slow === d) slow = null;
  };
  going.then(done, done);
  return going;
}
const schedule = scheduler({ dialogues: model, run: (d, burst, progress) => watched(d, runsOf(d.name).run(d, burst, program(d.name), progress)), nextTask });

// The status line, the controls and the page's state, as the dialogue is.
// The status, which a screen reader reads out, changes only when it says
// something new.
function showState(d) {
  const { note } = viewOf(d.name);
  const live = isLive(d);
  let said = {
    failed: `Nie udało się uruchomić programu: ${d.failure}`,
    stopped: d.stopped && stoppedWords({ ...d.stopped, line: d.run?.steps?.at(-1)?.line }),
    ended:
      `Program zakończył działanie (kod zakończenia ${d.exitStatus}). To, co teraz wpiszesz, pojawi się na ekranie, ` +
      "ale program już tego nie przeczyta. Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”.",
    starting: "Program się uruchamia.",
    waiting: `Program czeka na dane.${note ? ` ${note}` : ""}`,
  }[d.state];
  if (isSlow(d) && live) said = "Program wciąż działa. Aby go przerwać, naciśnij „Zatrzymaj”.";
  if (status.textContent !== said) status.textContent = said;
  // The field stays as it is when the program ends, and so does the focus:
  // what is typed then is shown, and no key starts the program again.
  input.disabled = sendButton.disabled = d.state === "failed";
  endButton.disabled = !live;
  stopButton.disabled = !(isSlow(d) && live);
  section.dataset.state = d.state;
  keepInView();
}

// Types text to the open program (dialogue.mjs), which queues a run for
// it; after the program has ended, the text is only shown.
function type(text, { end = false } = {}) {
  if (!opened) return;
  const d = model.get(opened);
  if (isLive(d)) model.apply(opened, typed, text, { end });
  else if (d.state === "ended" || d.state === "stopped") screenShown.add(viewOf(opened).screen, [[text, "after"]]);
}

// The field takes the focus, and the program's question stays in view.
function focusField() {
  if (input.disabled) return;
  input.focus({ preventScroll: true });
  keepInView();
}

function leave() {
  if (opened) viewOf(opened).draft = input.value;
}

function open(name, { fromAddress = false } = {}) {
  leave();
  opened = name;
  const view = viewOf(name);
  const d = model.get(name);
  for (const button of document.querySelectorAll("#programs button"))
    button.setAttribute("aria-current", String(button.dataset.program === name));
  $("program-name").textContent = name;
  steps.open(program(name));
  for (const listener of openListeners) listener(name, program(name));
  document.title = `${name} – ${pageTitle}`;
  screenShown.open(view.screen);
  filesShown.show(d.run?.files);
  input.value = view.draft;
  notice.hidden = true;
  section.hidden = false;
  if (!fromAddress && location.hash !== `#${name}`) history.pushState(null, "", `#${name}`);
  shownAddress = location.hash;
  if (!view.started) {
    view.started = true;
    schedule(name);
  }
  showState(d);
  steps.show(d);
  // The program's part of the page from the window's top, when the page
  // next draws: in a wide window, the step by step view beside the screen
  // fills the window. (The field, if then below it, is brought up after.)
  frame.measure(section, { write: () => section.scrollIntoView({ block: "start" }) });
  // At once, not when the first run has ended: keys typed right after
  // opening go to the program, not to the list's button.
  focusField();
}

// Back to the list alone, as the page's address without a program says.
function close() {
  leave();
  opened = null;
  screenShown.open(null);
  section.hidden = true;
  document.title = pageTitle;
  for (const button of document.querySelectorAll("#programs button")) button.setAttribute("aria-current", "false");
}

const listed = (button) => button.addEventListener("click", () => open(button.dataset.program));
document.querySelectorAll("#programs button").forEach(listed);

$("line").addEventListener("submit", (event) => {
  event.preventDefault();
  const line = input.value;
  input.value = "";
  if (opened) viewOf(opened).note = "";
  type(`${line}\n`);
});

// Ctrl+D, anywhere in the program's part of the page (also where a click on
// its text leaves the focus on the page itself): with text in the field,
// that text goes to the program without a line break; on an empty field it
// ends the input. So does the button.
function endOfInput() {
  if (!opened || !isLive(model.get(opened))) return;
  const text = input.value;
  input.value = "";
  type(text, { end: text === "" });
  focusField();
}
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "d")) return;
  const at = event.target;
  if (!opened || !(section.contains(at) || at === document.body || at === document.documentElement)) return;
  event.preventDefault();
  endOfInput();
});
endButton.addEventListener("click", endOfInput);
stopButton.addEventListener("click", () => {
  if (opened) runsOf(opened).stop();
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
  if (split.whole && opened) {
    viewOf(opened).note =
      `Wklejony tekst jest za długi na to pole (ponad ${counted(FIELD, "znak", "znaki", "znaków")}), więc od razu trafił w całości do programu, ` +
      "ale bez końca wiersza. Naciśnij Enter, aby zakończyć ten wiersz.";
    showState(model.get(opened));
  }
});

// Starting again begins the dialogue anew, and its screen: asked first
// while the program still runs on what was typed. The text in the field
// stays.
function startAgain(name) {
  model.apply(name, restarted);
  views.set(name, newView());
  open(name, { fromAddress: true });
}
restartButton.addEventListener("click", () => {
  const name = opened;
  if (!name) return;
  const d = model.get(name);
  if (isLive(d) && d.pieces.length > 0 && !window.confirm("Przerwać tę rozmowę z programem i zacząć od nowa?")) return;
  startAgain(name);
});

// For the editor (editor.mjs), which only the editor's page has: each
// program opened, with its entry (its source and variables), is told to
// `listener`, from the one open now; and `built` puts a program built in
// the page in the place of program `name` (its entry, of the trace table,
// and its module's bytes), and starts it afresh, its lines reached counted
// anew.
const openListeners = [];
export function onOpen(listener) {
  openListeners.push(listener);
  if (opened) listener(opened, program(opened));
}
// What was typed to program `name` so far; and `text` typed to the open
// program, as if typed in the field.
export const typedText = (name) => model.get(name).pieces.text(0);
export const typeText = (text) => type(text);
// A program new to the page (the editor's) is listed too, after the rest.
export function built(name, entry, module) {
  const fresh = !program(name);
  if (fresh) {
    const item = document.createElement("li");
    const button = Object.assign(document.createElement("button"), { type: "button" });
    button.dataset.program = name;
    button.append(Object.assign(document.createElement("code"), { textContent: name }), " – nowy program");
    listed(button);
    item.append(button);
    $("programs").append(item);
    names.push(name);
  }
  builtRuns.get(name)?.stop();
  builtRuns.set(name, client({ start: startRunner, module: () => module, short: false }));
  programs.set(name, entry);
  steps.forget(name);
  startAgain(name);
  if (fresh) {
    history.pushState(null, "", `#${name}`);
    shownAddress = location.hash;
  }
}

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
  // A program in a link (share.mjs): its name; its code is the editor's.
  const shared = name.indexOf("?kod=");
  if (shared !== -1) name = name.slice(0, shared);
  if (name === "") return close();
  if (program(name)) {
    if (name !== opened || section.hidden) open(name, { fromAddress: true });
    if (shared !== -1 && !$("editor")) {
      notice.textContent = `Ten link zawiera zmieniony kod programu ${name}; otworzy go tylko strona z edytorem. Tutaj widać program bez zmian.`;
      notice.hidden = false;
    }
    return;
  }
  close();
  notice.textContent = `Nie ma programu „${name}”. Wybierz jeden z programów z listy: ${names.join(", ")}.`;
  notice.hidden = false;
  notice.focus({ preventScroll: true });
  frame.measure(notice, { write: () => notice.scrollIntoView({ block: "nearest" }) });
}
window.addEventListener("popstate", fromAddress);
window.addEventListener("hashchange", fromAddress);


// After a run, in the frame after the one that draws the answer on the
// screen (in WebKit a long screen and the view together, in one frame, held
// the page up for 100 ms), and one update of the view for a burst of runs.
const showStep = () => opened && steps.show(model.get(opened));
const showStepSoon = () => frame.write(showStepSoon, () => frame.write(showStep, showStep));

// Going back and forth: the buttons, the slider, and the arrow keys (with
// Home and End) anywhere in the view; the slider takes its keys itself, and
// a screen reader says its value text.
// (The step shown is the step view's.)
function goTo(index, { bySlider = false } = {}) {
  if (opened) steps.goTo(model.get(opened), index, { moved: !bySlider });
}
const at = () => (opened ? steps.at(opened) : 0);
const slider = $("step-slider");
$("step-first").addEventListener("click", () => goTo(0));
$("step-back").addEventListener("click", () => goTo(at() - 1));
$("step-next").addEventListener("click", () => goTo(at() + 1));
$("step-last").addEventListener("click", () => goTo(Infinity));
slider.addEventListener("input", () => goTo(slider.valueAsNumber - 1, { bySlider: true }));
$("trace").addEventListener("keydown", (event) => {
  if (event.target === slider || event.altKey || event.ctrlKey || event.metaKey || !opened) return;
  const to = { ArrowLeft: at() - 1, ArrowRight: at() + 1, Home: 0, End: Infinity }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  goTo(to);
});

fromAddress();
