// The editor's page: the page (page.mjs) with the open program's code in an
// editor (CodeMirror), which „Uruchom” builds with the compiler, in a
// worker of its own (compiler.mjs), and opens in the page as the page opens
// a program: its screen, its input, its steps and the lines it reached.
// What the compiler says is shown under the editor, each error also at its
// line, with a sentence in Polish for the commonest (compiler-words.mjs).
// The learner's text is kept in the browser as it is typed, and comes back
// when the page is opened again; a link holds a program (share.mjs), and
// the text may be saved as a file. A teacher saves a light page of the
// programs chosen (light-page.mjs): built, made small by the optimiser (in
// a worker of its own, optimiser.mjs), with no compiler in it.
import { EditorView, basicSetup } from "codemirror";
import { Compartment, EditorState, Prec } from "@codemirror/state";
import { keymap } from "@codemirror/view";
import { indentWithTab } from "@codemirror/commands";
import { cpp } from "@codemirror/lang-cpp";
import { indentUnit, syntaxHighlighting } from "@codemirror/language";
import { classHighlighter } from "@lezer/highlight";
import { setDiagnostics } from "@codemirror/lint";
import { built, onOpen, typeText, typedText } from "./page.mjs";
import { filesEditor } from "./files-editor.mjs";
import { diagnostics, located, refusedWords } from "../common/compiler-words.mjs";
import { listed, polishNumber } from "../common/number-words.mjs";
import { programNameProblem } from "../common/program-name.mjs";
import { saveFile } from "./save-file.mjs";
import { fromBase64, readAddress, sharedAddress } from "../common/share.mjs";
import { OWN_INTRODUCTION, describedBy, fileNameOf, paragraphs, teacherPage } from "../common/light-page.mjs";
import { traceOf } from "../tools/trace/table.mjs";
import { keptStore } from "./kept.mjs";

const $ = (id) => document.getElementById(id);
const buildButton = $("build");
const buildStatus = $("build-status");
const editState = $("edit-state");
const words = $("build-words");
const said = $("build-said");
// A program's code as the page holds it, or as it was made in the page.
const made = new Map();
const original = (name) => made.get(name) ?? JSON.parse(document.querySelector(`script[data-program="${name}"]`).textContent).source;

// The nonce the page's policy gives the editor's style (web/tools/build.mjs).
const nonce = /'nonce-([^']+)'/.exec(document.querySelector('meta[http-equiv="Content-Security-Policy"]').content)[1];

// Each program's text as edited, kept in the browser (localStorage, by the
// page's title, so that two pages' programs of one name stay apart) for
// the next time the page is opened; where the browser keeps nothing, only
// while the page is open.
const texts = new Map();
const storageKey = (name) => `edytor:${document.querySelector("h1").textContent}:${name}`;
const stored = (name) => {
  try {
    return localStorage.getItem(storageKey(name));
  } catch {
    return null;
  }
};
function keep(name, text) {
  texts.set(name, text);
  try {
    if (text === original(name)) localStorage.removeItem(storageKey(name));
    else localStorage.setItem(storageKey(name), text);
  } catch {
    // kept while the page is open
  }
}
const textOf = (name) => texts.get(name) ?? stored(name) ?? original(name);

// The program whose text is in the editor, and the text each program runs
// now (its original, till it is built again).
let current = null;
const running = new Map();
const runningText = (name) => running.get(name) ?? original(name);
// Each program's files, and those it runs with now (none, till it is built).
const programFiles = filesEditor({
  list: $("edit-files-list"),
  form: $("add-file"),
  field: $("add-file-name"),
  status: $("edit-files-status"),
  key: (name) => `${storageKey(name)}:pliki`,
  changed: () => showEditState(),
});
const runningFiles = new Map();
const NO_FILES = JSON.stringify([]);
// Whether the editor's text and files are the program that runs: said beside it.
function showEditState() {
  const text = !current
    ? ""
    : view.state.doc.toString() !== runningText(current)
      ? "Kod w edytorze różni się od uruchomionego programu: naciśnij „Uruchom”, aby go skompilować i uruchomić."
      : programFiles.signature(current) !== (runningFiles.get(current) ?? NO_FILES)
        ? "Pliki programu różnią się od tych, z którymi go uruchomiono: naciśnij „Uruchom”, aby uruchomić go z nowymi."
        : "";
  if (editState.textContent !== text) editState.textContent = text;
}
// A program's entry of the trace table with the files it is to start with.
const withFiles = (entry, name) => {
  const files = programFiles.entryFiles(name);
  return files ? { ...entry, files } : entry;
};

// The editor drawn as the page is, light or dark as the browser asks (its
// gutters, cursor, selection and tooltips), its code coloured by the page's
// style (page.css: each kind of word by a class, readable in both), and its
// long lines wrapped, so that a phone's screen shows them whole. It indents
// by 4 spaces, as the programs are written; a `(`, `[` or quote typed is
// closed for the learner, but not a `{`, whose `}` a learner types too
// some lines below (closed, it came twice: „extraneous closing brace”).
const dark = matchMedia("(prefers-color-scheme: dark)");
const scheme = new Compartment();
const stateOf = (text) =>
  EditorState.create({
    doc: text,
    extensions: [
      basicSetup,
      EditorView.cspNonce.of(nonce),
      scheme.of(EditorView.darkTheme.of(dark.matches)),
      syntaxHighlighting(classHighlighter),
      EditorView.lineWrapping,
      indentUnit.of("    "),
      Prec.highest(EditorState.languageData.of(() => [{ closeBrackets: { brackets: ["(", "[", "'", '"'] } }])),
      keymap.of([indentWithTab]),
      cpp(),
      EditorView.contentAttributes.of({ "aria-labelledby": "editor-heading", "aria-describedby": "editor-hint", tabindex: "0" }),
      EditorView.updateListener.of((update) => {
        if (!update.docChanged || !current) return;
        keep(current, update.state.doc.toString());
        showEditState();
      }),
    ],
  });
const view = new EditorView({ parent: $("code"), state: stateOf("") });
dark.addEventListener("change", () => view.dispatch({ effects: scheme.reconfigure(EditorView.darkTheme.of(dark.matches)) }));
function setText(text) {
  view.setState(stateOf(text));
  showEditState();
}

// The compiler, started at once, in the background: its files, gzipped, in
// the page in base64 (in pieces, web/tools/build.mjs), decoded in the
// worker. They go to it 2 MiB at a time, a task each: copied all at once
// (36 MB), they held the page for a tenth of a second. Where the browser
// kept them unpacked from an opening before (kept.mjs), those go instead,
// with the headers it kept precompiled; and the page's own are let go.
const compiler = new Worker(URL.createObjectURL(new Blob([$("compiler").textContent], { type: "text/javascript" })));
let store = null;
const compilerFiles = [...new Set(Array.from(document.querySelectorAll("script[data-compiler-file]"), (piece) => piece.dataset.compilerFile))];
(async () => {
  store = await keptStore($("compiler").dataset.identity);
  const sent = await sendKept(compilerFiles);
  // The page's pieces, 32 a task, each let go once sent (or, where the
  // browser's were sent, once they are).
  const pieces = Array.from(document.querySelectorAll("script[data-compiler-file]"));
  const letGo = async (send) => {
    for (let at = 0; at < pieces.length; at += 32) {
      const some = pieces.slice(at, at + 32);
      if (send) compiler.postMessage({ pieces: some.map((piece) => [piece.dataset.compilerFile, piece.textContent]) });
      for (const piece of some) piece.remove();
      await new Promise((resolve) => setTimeout(resolve));
    }
  };
  if (!sent) await letGo(true);
  const headers = [];
  for (const { name } of (await store?.list("header").catch(() => null)) ?? []) {
    const bytes = await joined(store.read("header", name)).catch(() => null);
    if (bytes) headers.push([name, bytes]);
  }
  compiler.postMessage({ files: true, runtime: $("runtime-object").textContent, headers, keeping: store !== null }, headers.map(([, bytes]) => bytes.buffer));
  if (sent) await letGo(false);
})();
// The compiler's files kept, sent to the worker as they are read: false
// where not all of them are kept whole (the worker then lets go what it got).
async function sendKept(names) {
  const kept = (await store?.list("compiler").catch(() => null)) ?? [];
  if (!names.every((name) => kept.some((file) => file.name === name))) return false;
  try {
    for (const name of names) for await (const piece of store.read("compiler", name)) compiler.postMessage({ unpacked: [[name, piece]] }, [piece]);
    return true;
  } catch {
    compiler.postMessage({ unpacked: null });
    return false;
  }
}
// A file's pieces, read, in one array.
async function joined(pieces) {
  const read = [];
  for await (const piece of pieces) read.push(new Uint8Array(piece));
  const bytes = new Uint8Array(read.reduce((size, piece) => size + piece.length, 0));
  read.reduce((at, piece) => (bytes.set(piece, at), at + piece.length), 0);
  return bytes;
}
// What the worker gives to be kept, written in the order given: true once
// written; where the browser refuses (its storage full, say), false, and
// nothing more is kept.
const writers = new Map();
let writing = Promise.resolve();
function keepPiece(kind, name, piece, last) {
  if (!store) return Promise.resolve(false);
  if (!writers.has(name)) writers.set(name, store.writer(kind, name));
  const writer = writers.get(name);
  writing = writing
    .then(async () => {
      if (!store) return false;
      await writer.add(piece);
      if (!last) return true;
      await writer.end();
      writers.delete(name);
      // (The oldest headers let go, past the most kept.)
      if (kind === "header") for (const { name: old } of (await store.list("header")).slice(0, -HEADERS_KEPT)) await store.remove("header", old);
      return true;
    })
    .catch(() => {
      store = null;
      return false;
    });
  return writing;
}
const PIECE = 4 << 20;
// The most precompiled headers kept, as each is some MB: the oldest go first.
const HEADERS_KEPT = 8;
let ready = false;
let builds = 0;
const waiting = new Map(); // a build's number: its resolve
compiler.onmessage = ({ data }) => {
  const number = data.build ?? data.page;
  if (number !== undefined) {
    waiting.get(number)?.(data);
    waiting.delete(number);
  } else if (data.keep !== undefined) {
    keepPiece("compiler", data.keep, data.piece, data.last).then((kept) => compiler.postMessage({ kept }));
  } else if (data.precompiled !== undefined) {
    const { buffer } = data.bytes;
    for (let at = 0; at < buffer.byteLength || at === 0; at += PIECE) keepPiece("header", data.precompiled, buffer.slice(at, at + PIECE), at + PIECE >= buffer.byteLength);
  } else if (data.loading !== undefined) {
    // (In tens of percents: a screen reader reads each change out.)
    if (!building) tell(`Wczytywanie kompilatora: ${Math.floor(data.loading * 10) * 10}%.`);
  } else if (data.ready !== undefined) {
    ready = data.ready;
    buildStatus.dataset.compiler = data.kept ? "kept" : "page";
    if (!building) tell(ready ? "Kompilator jest gotowy." : `Nie udało się wczytać kompilatora: ${data.error}`);
    // (What the browser kept and would not load is not used again.)
    if (!ready && data.kept) for (const name of compilerFiles) store?.remove("compiler", name).catch(() => {});
  }
};
function tell(text, where = buildStatus) {
  if (where.textContent !== text) where.textContent = text;
}
// The compiler's answer to `message` (a build's or a page's, numbered here).
function asked(message) {
  const number = ++builds;
  return new Promise((resolve) => {
    waiting.set(number, resolve);
    compiler.postMessage(message.page ? { ...message, page: number } : { ...message, build: number });
  });
}

onOpen((name) => {
  if (name === current) return;
  current = name;
  const text = textOf(name);
  programFiles.open(name);
  setText(text);
  compiler.postMessage({ prepare: true, name, source: text });
  showSaid("", name);
  $("share-part").hidden = true;
});

$("original").addEventListener("click", () => {
  if (!current) return;
  keep(current, original(current));
  setText(original(current));
});

// The text as a file, named after the program.
$("download").addEventListener("click", () => {
  if (current) saveFile(new Blob([view.state.doc.toString()], { type: "text/x-c++src" }), `${current}.cpp`);
});

// A link to the program as it is in the editor (and, if chosen, with what
// was typed to it): shown, selected, and put on the clipboard where the
// browser allows it.
$("share").addEventListener("click", async () => {
  if (!current) return;
  const name = current;
  const hash = await sharedAddress(name, view.state.doc.toString(), $("share-input").checked ? typedText(name) : "");
  const field = $("share-link");
  field.value = `${location.href.replace(/#.*$/s, "")}#${hash}`;
  $("share-part").hidden = false;
  field.focus();
  field.select();
  try {
    await navigator.clipboard.writeText(field.value);
    tell("Link skopiowany do schowka.");
  } catch {
    tell("Link jest zaznaczony w polu pod przyciskami: skopiuj go (Ctrl+C).");
  }
});

// A link with a program opens it: its code in the editor, built and run,
// and what was typed to it typed again.
async function fromAddress() {
  const { name, shared } = await readAddress(location.hash.slice(1));
  if (!shared || name !== current) return;
  if (shared.broken) return tell(`Ten link jest uszkodzony (${shared.broken}), więc widać program bez zmian.`);
  keep(name, shared.source);
  setText(shared.source);
  // Line by line, as typed in the field.
  if (await build()) for (const line of shared.input.match(/[^\n]*\n|[^\n]+$/g) ?? []) typeText(line);
}
window.addEventListener("hashchange", fromAddress);

// What the compiler said of the program `name`: the Polish words for its
// errors, with what the step view cannot show (`refused`, compile.mjs),
// and its own words under the editor; each error and warning also at its
// line in the editor.
function showSaid(text, name, refused = []) {
  const found = diagnostics(text, name);
  const items = [
    ...found.flatMap(({ line, words }) => (words ? [`Wiersz ${line}: ${words}`] : [])),
    ...refused.map(({ line, name: variable, why }) => `Wiersz ${line}: ${refusedWords(variable, why)}`),
  ];
  words.replaceChildren(...items.map((item) => Object.assign(document.createElement("li"), { textContent: item })));
  words.hidden = items.length === 0;
  said.textContent = located(text, () => "main.cpp");
  said.hidden = text === "";
  const marks = found.map(({ line, column, severity, message, words: polish }) => {
    const at = view.state.doc.line(Math.min(line, view.state.doc.lines));
    // (Where it is said to be past the line's end, as a missing ";" is, its
    // last character is marked.)
    const from = Math.min(at.from + column - 1, Math.max(at.from, at.to - 1));
    return { from, to: Math.min(from + 1, at.to), severity, message: polish ? `${polish} (${message})` : message };
  });
  view.dispatch(setDiagnostics(view.state, marks));
  // The cursor where the first error is, and that line in view.
  const first = marks.find(({ severity }) => severity === "error");
  if (first) view.dispatch({ selection: { anchor: first.from }, effects: EditorView.scrollIntoView(first.from, { y: "center" }) });
}

// A new program, made from a first text of its own (or from the one kept
// for its name), built, and opened. What is wrong with it is said beside
// the form, which the list shows (the build's status is the program's).
const FIRST_TEXT = '// Nowy program.\n#include <iostream>\n\nint main()\n{\n    std::cout << "Witaj!\\n";\n}\n';
$("new-program").addEventListener("submit", async (event) => {
  event.preventDefault();
  const field = $("new-name");
  const name = field.value.trim();
  const status = $("new-status");
  const problem = programNameProblem(name);
  if (problem) return tell(`„${name}” nie może być nazwą programu: ${problem}.`, status);
  if (made.has(name) || document.querySelector(`script[data-program="${name}"]`)) return tell(`Program ${name} jest już na liście.`, status);
  made.set(name, FIRST_TEXT);
  field.value = "";
  tell("", status);
  const text = textOf(name);
  if (!(await build(name, text))) {
    made.delete(name);
    tell(buildStatus.textContent, status);
  }
});

// The program built from the editor's text (or `name` from `source`) and,
// if it compiles, opened afresh; true if it was.
let building = false;
async function build(name = current, source = view.state.doc.toString()) {
  if (!name || building) return false;
  building = true;
  buildButton.disabled = true;
  tell(ready ? "Trwa kompilowanie programu…" : "Program zostanie skompilowany, gdy kompilator się wczyta…");
  // (The files as they are now, as the source is.)
  const files = { entry: withFiles({}, name), signature: programFiles.signature(name) };
  const answer = await asked({ name, source });
  building = false;
  buildButton.disabled = false;
  const fresh = made.has(name) && !running.has(name); // a new program's first build
  if (!answer.module) {
    // (A new program that does not compile is not made: its text is kept.)
    if (name === current) showSaid(answer.said ?? "", name, answer.refused);
    tell(
      !answer.failed
        ? `Nie udało się skompilować programu: ${answer.error}`
        : fresh
          ? `Program ${name} się nie kompiluje, więc nie został utworzony.`
          : "Program się nie kompiluje: popraw błędy wskazane pod edytorem i w kodzie.",
    );
    return false;
  }
  // (Another program opened since: this build is let go.)
  if (!fresh && name !== current) return false;
  running.set(name, source);
  runningFiles.set(name, files.signature);
  if (fresh) {
    current = name;
    setText(source);
  }
  if (name === current) showSaid(answer.said ?? "", name, answer.refused);
  tell("Program skompilowany i uruchomiony.");
  showEditState();
  built(name, { ...traceOf(answer.table, name), ...files.entry }, answer.module);
  if (fresh) listChoices(name);
  return true;
}
buildButton.addEventListener("click", () => build());

// A page for learners: the programs chosen, each as its text is in the
// editor, built into one module, made as small as the teacher's command
// makes it, and put into the light page's template, which this page holds
// (web/tools/build.mjs), as a file to save. Each program listed may be
// chosen; a new one is, when it is made.
const choices = $("save-programs");
function listChoices(chosen) {
  for (const button of document.querySelectorAll("#programs button[data-program]")) {
    const name = button.dataset.program;
    if (choices.querySelector(`input[value="${name}"]`)) continue;
    const box = Object.assign(document.createElement("input"), { type: "checkbox", value: name, checked: name === chosen });
    const label = Object.assign(document.createElement("label"), { className: "check" });
    label.append(box, " ", Object.assign(document.createElement("code"), { textContent: name }));
    choices.append(label);
  }
}
listChoices();

const saveStatus = $("save-status");
const saveWords = $("save-words");
const saveSaid = $("save-said");
$("save-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const names = Array.from(choices.querySelectorAll("input:checked"), (box) => box.value);
  const told = (text, items = [], compilerText = "") => {
    tell(text, saveStatus);
    saveWords.replaceChildren(...items.map((item) => Object.assign(document.createElement("li"), { textContent: item })));
    saveWords.hidden = items.length === 0;
    saveSaid.textContent = compilerText;
    saveSaid.hidden = compilerText === "";
  };
  if (building) return told("Poczekaj, aż skończy się kompilowanie programu, i spróbuj jeszcze raz.");
  if (names.length === 0) return told("Zaznacz programy, które mają być na stronie.");
  const sources = Object.fromEntries(names.map((name) => [name, textOf(name)]));
  const undescribed = names.filter((name) => !describedBy(sources[name]));
  if (undescribed.length > 0)
    return told(
      (undescribed.length === 1
        ? `Kod programu ${undescribed[0]} nie zaczyna się od komentarza, który opisałby program na liście na stronie. `
        : `Kod programów ${listed(undescribed)} nie zaczyna się od komentarzy, które opisałyby te programy na liście na stronie. `) +
        "Dodaj na początku kodu wiersz z opisem, na przykład: // Czy liczba jest parzysta.",
    );
  const title = $("save-title").value.trim();
  if (!title) return told("Wpisz tytuł strony.");
  const introduction = paragraphs($("save-introduction").value);
  building = true;
  buildButton.disabled = $("save").disabled = true;
  try {
    told(ready ? "Trwa kompilowanie programów…" : "Programy zostaną skompilowane, gdy kompilator się wczyta…");
    const answer = await asked({ page: true, names, sources });
    const refused = (answer.refused ?? []).map(({ program, line, name, why }) => `${program}, wiersz ${line}: ${refusedWords(name, why)}`);
    if (!answer.module) {
      const said = answer.said ?? "";
      const items = names.flatMap((name) => diagnostics(said, name).flatMap(({ line, words }) => (words ? [`${name}, wiersz ${line}: ${words}`] : [])));
      return told(answer.failed ? "Nie udało się utworzyć strony: programy się nie kompilują. Popraw błędy, które wskazał kompilator." : `Nie udało się utworzyć strony: ${answer.error}`, items, located(said, (name) => `${name}.cpp`));
    }
    told("Programy skompilowane; trwa zmniejszanie strony…", refused);
    const html = await teacherPage(await lightPage(), {
      title,
      introduction: introduction.length > 0 ? introduction : [OWN_INTRODUCTION],
      entries: names.map((name) => [name, withFiles(traceOf(answer.table, name), name)]),
      module: await optimised(answer.module),
    });
    const file = fileNameOf(title);
    saveFile(new Blob([html], { type: "text/html" }), file);
    told(`Strona zapisana w pliku ${file} (${polishNumber(Math.ceil(new Blob([html]).size / 1024))} KiB). Otwórz ten plik w przeglądarce, aby sprawdzić stronę, a potem wyślij go uczniom.`, refused);
  } catch (e) {
    told(`Nie udało się utworzyć strony: ${e?.message ?? e}`);
  } finally {
    building = false;
    buildButton.disabled = $("save").disabled = false;
  }
});

// The light page's template, as the page holds it, read once.
let light = null;
const lightPage = () => (light ??= JSON.parse($("light-page").textContent));

// The optimiser, started each time it is needed, and let go after (binaryen
// keeps hundreds of MB): its script, gzipped, in the page in base64 (in
// pieces); ready when it says so.
async function startOptimiser() {
  const text = Array.from(document.querySelectorAll("script[data-optimiser]"), (piece) => piece.textContent).join("");
  const gzipped = fromBase64(text);
  const script = await new Response(new Response(gzipped).body.pipeThrough(new DecompressionStream("gzip"))).text();
  const worker = new Worker(URL.createObjectURL(new Blob([script], { type: "text/javascript" })));
  await new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => (data.ready ? resolve() : reject(new Error(data.error)));
    worker.onerror = (event) => reject(new Error(event.message || "the optimiser did not start"));
  });
  return worker;
}
async function optimised(module) {
  const worker = await startOptimiser();
  try {
    return await new Promise((resolve, reject) => {
      worker.onmessage = ({ data }) => (data.error ? reject(new Error(data.error)) : resolve(data));
      worker.onerror = (event) => reject(new Error(event.message || "the optimiser did not start"));
      worker.postMessage(module, [module.buffer]);
    });
  } finally {
    worker.terminate();
  }
}

fromAddress();
