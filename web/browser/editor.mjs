// The editor's page: the page (page.mjs) with the open program's code in an
// editor (CodeMirror), which „Uruchom” builds with the compiler, in a
// worker of its own (compiler.mjs), and opens in the page as the page opens
// a program: its screen, its input, its steps and the lines it reached.
// What the compiler says is shown under the editor, each error also at its
// line, with a sentence in Polish for the commonest (compiler-words.mjs).
import { EditorView, basicSetup } from "codemirror";
import { EditorState } from "@codemirror/state";
import { keymap } from "@codemirror/view";
import { indentWithTab } from "@codemirror/commands";
import { cpp } from "@codemirror/lang-cpp";
import { setDiagnostics } from "@codemirror/lint";
import { built, onOpen } from "./page.mjs";
import { diagnostics, located } from "../common/compiler-words.mjs";
import { traceOf } from "../tools/trace/table.mjs";

const $ = (id) => document.getElementById(id);
const buildButton = $("build");
const buildStatus = $("build-status");
const words = $("build-words");
const said = $("build-said");
const original = (name) => JSON.parse(document.querySelector(`script[data-program="${name}"]`).textContent).source;

// The nonce the page's policy gives the editor's style (web/tools/build.mjs).
const nonce = /'nonce-([^']+)'/.exec(document.querySelector('meta[http-equiv="Content-Security-Policy"]').content)[1];

// Each program's text as edited, while the page is open; the program whose
// text is in the editor.
const texts = new Map();
let current = null;
const stateOf = (text) =>
  EditorState.create({
    doc: text,
    extensions: [
      basicSetup,
      EditorView.cspNonce.of(nonce),
      keymap.of([indentWithTab]),
      cpp(),
      EditorView.contentAttributes.of({ "aria-labelledby": "editor-heading", "aria-describedby": "editor-hint" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged && current) texts.set(current, update.state.doc.toString());
      }),
    ],
  });
const view = new EditorView({ parent: $("code"), state: stateOf("") });

onOpen((name) => {
  if (name === current) return;
  current = name;
  view.setState(stateOf(texts.get(name) ?? original(name)));
  showSaid("", name);
});

$("original").addEventListener("click", () => {
  if (!current) return;
  texts.delete(current);
  view.setState(stateOf(original(current)));
});

// The compiler, started at once, in the background: its files, gzipped, in
// the page in base64 (in pieces, web/tools/build.mjs), decoded in the
// worker.
const compiler = new Worker(URL.createObjectURL(new Blob([$("compiler").textContent], { type: "text/javascript" })));
const files = {};
for (const piece of document.querySelectorAll("script[data-compiler-file]")) {
  const name = piece.dataset.compilerFile;
  (files[name] ??= []).push(piece.textContent);
}
compiler.postMessage({ files: Object.fromEntries(Object.entries(files).map(([name, parts]) => [name, parts.join("")])) });
let ready = false;
let builds = 0;
const waiting = new Map(); // a build's number: its resolve
compiler.onmessage = ({ data }) => {
  if (data.build !== undefined) {
    waiting.get(data.build)?.(data);
    waiting.delete(data.build);
  } else if (data.loading !== undefined) {
    if (!building) tell(`Kompilator się wczytuje: ${Math.round(data.loading * 100)}%.`);
  } else if (data.ready !== undefined) {
    ready = data.ready;
    if (!building) tell(ready ? "Kompilator jest gotowy." : `Nie udało się wczytać kompilatora: ${data.error}`);
  }
};
const tell = (text) => {
  if (buildStatus.textContent !== text) buildStatus.textContent = text;
};

// What the compiler said of the program `name`: the Polish words for its
// errors, with what the step view cannot show (`refused`, compile.mjs),
// and its own words under the editor; each error and warning also at its
// line in the editor.
function showSaid(text, name, refused = []) {
  const found = diagnostics(text, name);
  const items = [
    ...found.flatMap(({ line, words }) => (words ? [`Wiersz ${line}: ${words}`] : [])),
    ...refused.map(({ line, name: variable, why }) => `Wiersz ${line}: zmienna ${variable} ${why}; program działa, ale krok po kroku strona jej nie pokaże.`),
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

let building = false;
buildButton.addEventListener("click", async () => {
  if (!current || building) return;
  const name = current;
  const source = view.state.doc.toString();
  building = true;
  buildButton.disabled = true;
  tell(ready ? "Program się buduje…" : "Program zbuduje się, gdy kompilator się wczyta…");
  const build = ++builds;
  const answer = await new Promise((resolve) => {
    waiting.set(build, resolve);
    compiler.postMessage({ build, name, source });
  });
  building = false;
  buildButton.disabled = false;
  if (name !== current) return;
  showSaid(answer.said ?? "", name, answer.refused);
  if (answer.module) {
    tell("Program zbudowany i uruchomiony.");
    built(name, traceOf(answer.table, name), answer.module);
  } else if (answer.failed) tell("Program się nie kompiluje: popraw błędy wskazane pod edytorem i w kodzie.");
  else tell(`Nie udało się zbudować programu: ${answer.error}`);
});
