// The page: opens a program and shows its dialogue as a terminal would.
//
// A page cannot block while the program waits for a line, so each time a
// line is entered the program is run afresh from its start on every line
// entered so far, and stopped when it asks for more. The programs keep
// nothing between runs, so each run repeats the last one and goes further;
// only what is new is added to the screen.
import { NeedInput, runProgram } from "./wasi.mjs";

// Each program, gzipped and in base64, and its source, read when it is opened.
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
const input = $("input");
const endButton = $("end");
const restartButton = $("restart");
const encoder = new TextEncoder();

const modules = new Map(); // program name -> its compiled module, once opened

async function compile(name) {
  if (!modules.has(name)) {
    const gzipped = Uint8Array.from(atob(program(name).wasm), (c) => c.charCodeAt(0));
    const stream = new Blob([gzipped]).stream().pipeThrough(new DecompressionStream("gzip"));
    modules.set(name, WebAssembly.compile(await new Response(stream).arrayBuffer()));
  }
  return modules.get(name);
}

// The open program and what has been typed to it: each entered line, or text
// ended with Ctrl+D, is one piece that a read takes whole (or in parts, if
// the program asks for less), as a terminal gives a program one line a read.
let session = null;

function newSession(name) {
  return { name, pieces: [], ended: false, shown: 0, running: Promise.resolve() };
}

// One run from the start; returns what happened, in order: { out } for
// bytes written, { typed } for bytes read, and the exit status, or null if
// the program waits for input.
async function runOnce(s) {
  const module = await compile(s.name);
  const events = [];
  let piece = 0;
  let offset = 0;
  const read = (max) => {
    if (piece === s.pieces.length) {
      if (s.ended) return new Uint8Array(0);
      throw new NeedInput();
    }
    const bytes = s.pieces[piece].subarray(offset, offset + max);
    offset += bytes.length;
    if (offset === s.pieces[piece].length) [piece, offset] = [piece + 1, 0];
    events.push({ typed: bytes });
    return bytes;
  };
  const write = (bytes) => events.push({ out: bytes });
  try {
    return { events, status: await runProgram(module, { read, write }) };
  } catch (e) {
    if (e instanceof NeedInput) return { events, status: null };
    throw e;
  }
}

// Runs the program on what has been typed and adds what is new to the
// screen: the program's bytes decoded as Windows-1250, the typed ones echoed.
async function update(s) {
  const { events, status: exitStatus } = await runOnce(s);
  if (s !== session) return;
  const output = new TextDecoder("windows-1250");
  const typed = new TextDecoder();
  const spans = [];
  for (const [i, event] of events.entries()) {
    const text = event.out ? output.decode(event.out, { stream: true }) : typed.decode(event.typed, { stream: true });
    if (i < s.shown || text === "") continue;
    const span = document.createElement("span");
    if (event.typed) span.className = "typed";
    span.textContent = text;
    spans.push(span);
  }
  s.shown = events.length;
  screen.append(...spans);
  screen.scrollTop = screen.scrollHeight;
  const running = exitStatus === null;
  const typing = section.contains(document.activeElement) || document.activeElement === document.body;
  input.disabled = endButton.disabled = !running;
  section.dataset.state = running ? "waiting" : "ended";
  status.textContent = running
    ? "Program czeka na dane."
    : `Program zakończył działanie (kod wyjścia ${exitStatus}). Naciśnij „Uruchom od nowa”, aby zacząć jeszcze raz.`;
  if (!running && typing) restartButton.focus();
}

// Says what went wrong, should a program fail to compile or run.
function failed(error) {
  section.dataset.state = "failed";
  input.disabled = endButton.disabled = true;
  status.textContent = `Nie udało się uruchomić programu: ${error}`;
}

// Changes to a session are queued, so runs happen one after another.
function change(s, what) {
  s.running = s.running.then(() => {
    if (s !== session || s.ended) return;
    what(s);
    return update(s).catch(failed);
  });
  return s.running;
}

function type(text, { ended = false } = {}) {
  if (!session) return;
  change(session, (s) => {
    if (text !== "") s.pieces.push(encoder.encode(text));
    s.ended = ended;
  });
}

async function open(name) {
  if (!program(name)) return;
  session = newSession(name);
  for (const button of document.querySelectorAll("#programs button"))
    button.setAttribute("aria-current", String(button.dataset.program === name));
  $("program-name").textContent = name;
  $("source-code").textContent = program(name).source;
  screen.replaceChildren();
  status.textContent = "";
  input.value = "";
  section.hidden = false;
  if (location.hash !== `#${name}`) history.replaceState(null, "", `#${name}`);
  const s = session;
  s.running = update(s).catch(failed);
  await s.running;
  if (s === session) input.focus();
}

for (const button of document.querySelectorAll("#programs button"))
  button.addEventListener("click", () => open(button.dataset.program));

$("line").addEventListener("submit", (event) => {
  event.preventDefault();
  const line = input.value;
  input.value = "";
  type(`${line}\n`);
});

// Ctrl+D: with text in the field, that text goes to the program without a
// line break; on an empty field it ends the input. So does the button.
function endOfInput() {
  const text = input.value;
  input.value = "";
  type(text, { ended: text === "" });
  input.focus();
}
input.addEventListener("keydown", (event) => {
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "d") {
    event.preventDefault();
    endOfInput();
  }
});
endButton.addEventListener("click", endOfInput);

// Pasted lines are entered one by one; text after the last line break stays
// in the field. (The field itself would drop the line breaks.) A paste
// without one is left to the browser.
input.addEventListener("paste", (event) => {
  const lines = (event.clipboardData?.getData("text/plain") ?? "").split(/\r\n?|\n/);
  if (lines.length === 1) return;
  event.preventDefault();
  const last = lines.pop();
  lines[0] = input.value.slice(0, input.selectionStart) + lines[0];
  input.value = last + input.value.slice(input.selectionEnd);
  input.setSelectionRange(last.length, last.length);
  for (const line of lines) type(`${line}\n`);
});

restartButton.addEventListener("click", () => {
  if (session) open(session.name);
});

// An address ending in #<program> opens that program.
const openFromAddress = () => {
  const name = location.hash.slice(1);
  if (name && program(name) && name !== session?.name) open(name);
};
window.addEventListener("hashchange", openFromAddress);
openFromAddress();
