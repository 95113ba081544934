// Makes a web page of one's own programs with Node.js alone: no CMake, no
// C++ compiler of the machine's. Run from anywhere, after `npm ci` in web/:
//
//   node web/tools/make-page.mjs [--module=<file>.wasm] [--project=<build>/project.json] <folder> [<page>.html]
//
// <folder> holds the programs, each <name>/main.cpp (its name a C++ name),
// and may hold page.txt (see web/tools/build.mjs). They are built with the
// compiler pinned in web/package-lock.json (web/tools/trace/compile.mjs), the
// step by step trace put in from their debug information
// (web/tools/trace/instrument.mjs), made smaller as wasm-opt -Oz makes it, into
// one page, <folder's name>.html in the current folder unless named. What the page cannot show of a program is
// said, each at its file and line, and the page is made all the same; a
// program that does not compile stops it, with the compiler's words. With
// --module, the module and its trace table (<file>.trace.json) are kept
// there too. The same programs give the same bytes. With --project, the
// page names the version of the project.json that CMake writes into its
// build. With --editor, it also makes the editor's page, where each
// program's code may be changed and built again (web/tools/build.mjs).
// (With --ours, <folder> is these sources, the programs those the
// project.json lists, and the page is this project's, with its words.)
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join, resolve, sep } from "node:path";
import { isUtf8 } from "node:buffer";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { NotCompiled, tracedModule } from "./trace/compile.mjs";
import { programNameProblem } from "../common/program-name.mjs";
import { FILE_LIMIT } from "../common/folder.mjs";
import { polishNumber, sizeWords } from "../common/number-words.mjs";
import { programFiles } from "./program-files.mjs";
import { optimiseModule } from "./trace/optimise.mjs";
import { EXCEPTIONS, THREADS, linkProblems, located as locatedIn, refusedWords, threadLines } from "../common/compiler-words.mjs";

const args = process.argv.slice(2);
let keep = null;
let ours = false;
let described = null;
let editorPage = null;
for (; args[0]?.startsWith("--"); args.shift()) {
  if (args[0].startsWith("--module=")) keep = args[0].slice("--module=".length);
  else if (args[0].startsWith("--project=")) described = args[0].slice("--project=".length);
  else if (args[0] === "--ours") ours = true;
  else if (args[0].startsWith("--editor=")) editorPage = resolve(args[0].slice("--editor=".length));
  else break;
}
if (args.length < 1 || args.length > 2 || args[0].startsWith("--") || (ours && !described)) {
  process.stderr.write("usage: node web/tools/make-page.mjs [--module=<file>.wasm] [--project=<build>/project.json] [--editor=<editor>.html] <folder> [<page>.html]\n");
  process.stderr.write("       node web/tools/make-page.mjs --ours --project=<build>/project.json [--module=<file>.wasm] [--editor=<editor>.html] . <page>.html\n");
  process.exit(2);
}
const fail = (text) => {
  process.stderr.write(`${text}\n`);
  process.exit(1);
};
// A teacher's text file, which must be UTF-8 (as the page shows it): its
// text, or the line where it is not, and what to do.
function readText(file) {
  const bytes = readFileSync(file);
  if (isUtf8(bytes)) return new TextDecoder().decode(bytes); // (without a byte-order mark)
  const bad = bytes
    .toString("latin1")
    .split("\n")
    .findIndex((line) => !isUtf8(Buffer.from(line, "latin1")));
  fail(`${file}:${bad + 1}: plik nie jest zapisany w kodowaniu UTF-8 (polskie litery są w nim zapisane inaczej, na przykład w Windows-1250); zapisz go w UTF-8 i spróbuj jeszcze raz.`);
}
// The project as its build describes it: { name, version, programs }.
let project = { version: "" };
if (described) {
  try {
    project = JSON.parse(readFileSync(described, "utf8"));
  } catch (e) {
    fail(`${described}: ${e.message}`);
  }
  if (typeof project.version !== "string" || !/^\d+(\.\d+)*$/.test(project.version) || (ours && !Array.isArray(project.programs)))
    fail(`${described}: not a project.json that CMake writes: no version, or no programs`);
}
const folder = resolve(args[0]);
const page = resolve(args[1] ?? `${basename(folder)}.html`);
const root = fileURLToPath(new URL("../..", import.meta.url));

if (!existsSync(folder) || !statSync(folder).isDirectory()) fail(`${folder}: nie ma takiego folderu.`);
const names = ours
  ? project.programs
  : readdirSync(folder)
      .filter((name) => existsSync(join(folder, name, "main.cpp")))
      .sort();
if (ours)
  for (const name of names) if (!existsSync(join(folder, name, "main.cpp"))) fail(`${join(folder, name, "main.cpp")}: no such program, which ${described} lists.`);
if (names.length === 0) fail(`${folder}: w folderze nie ma żadnego programu (podfolderu z plikiem main.cpp).`);
for (const name of names) {
  const problem = programNameProblem(name);
  if (problem) fail(`${join(folder, name)}: „${name}” nie może być nazwą programu (strona uruchamia program pod nazwą jego folderu): ${problem}.`);
}
// Each program's source, as the messages name it.
const sourceOf = (name) => join(folder, name, "main.cpp");
const sources = Object.fromEntries(names.map((name) => [name, readText(sourceOf(name))]));
if (existsSync(join(folder, "page.txt"))) readText(join(folder, "page.txt")); // (read by build.mjs; checked here)
// The files beside each main.cpp, which the page gives the program (build.mjs).
for (const name of ours ? [] : names)
  for (const [file, bytes] of programFiles(join(folder, name)))
    if (bytes.length > FILE_LIMIT)
      fail(`${join(folder, name, file)}: plik ma ${polishNumber(bytes.length)} bajtów, a program na stronie może mieć pliki najwyżej ${sizeWords(FILE_LIMIT)}; zmniejsz go albo usuń z folderu programu.`);
// The page is made beside the programs, never over one of their files nor
// in a program's folder.
const within = (path, parent) => path === parent || path.startsWith(parent.endsWith(sep) ? parent : parent + sep);
if (existsSync(page) && statSync(page).isDirectory()) fail(`${page}: to folder; podaj nazwę pliku strony, na przykład lekcja.html.`);
for (const taken of [join(folder, "page.txt"), ...names.map((name) => join(folder, name))])
  if (within(page, taken)) fail(`${page}: tu strona zapisałaby się na miejscu plików programów; podaj inną nazwę albo inny folder, na przykład ${join(folder, `${basename(folder)}.html`)}.`);

// The compiler's messages name a program's file as ./<name>/main.cpp,
// included from a unit of the build's own: here, as the teacher's, alone.
const located = (text) => locatedIn(text, sourceOf);
let said = "";
let built;
try {
  built = await tracedModule(names, sources, readFileSync(join(root, "web/tools/trace/runtime.cpp"), "utf8"), (text) => (said += text));
} catch (e) {
  // (What fails but the programs' compiling or linking is a fault of ours.)
  if (!(e instanceof NotCompiled) && e?.constructor?.name !== "Exit") throw e;
  const { problems, text } = linkProblems(located(said), names, sources, sourceOf);
  const exceptions = /^(\S+?):(\d+):\d+: error: cannot use '(?:throw|try)' with exceptions disabled/gm;
  const words = [
    ...Array.from(text.matchAll(exceptions), ([, at, line]) => `${at}:${line}: ${EXCEPTIONS}`),
    ...problems.map(({ name, line, words }) => `${sourceOf(name)}${line ? `:${line}` : ""}: ${words}`),
  ];
  fail(`${text}${words.length ? `\n${[...new Set(words)].join("\n")}\n` : ""}Nie udało się skompilować programów: popraw błędy, które kompilator wskazał wyżej.`);
}
if (said) process.stderr.write(located(said));
for (const name of names) for (const line of threadLines(sources[name])) process.stderr.write(`${sourceOf(name)}:${line}: ${THREADS}\n`);

const { table, refused } = built;
const module = optimiseModule(built.module);
for (const { program, line, name, why } of refused)
  process.stderr.write(`${sourceOf(program)}:${line}: ${refusedWords(name, why)}\n`);

// The module gzipped as any system gzips it: no time, no system named.
const gzipped = gzipSync(module, { level: 9 });
gzipped[9] = 0xff;
const work = mkdtempSync(join(tmpdir(), "page-"));
let failed = false;
try {
  writeFileSync(join(work, "module.wasm.gz"), gzipped);
  writeFileSync(join(work, "module.trace.json"), JSON.stringify(table));
  for (const [made, flags] of [[page, []], ...(editorPage ? [[editorPage, ["--editor"]]] : [])]) {
    const { status } = spawnSync(process.execPath, ["web/tools/build.mjs", ...flags, ours ? "--ours" : `--own=${folder}`, "--notices=web/THIRD-PARTY-NOTICES", project.version, made, join(work, "module.wasm.gz"), join(work, "module.trace.json"), ...names], {
      cwd: root,
      stdio: ["ignore", "inherit", "inherit"],
    });
    if (status !== 0) {
      failed = true; // (what went wrong said already; the folder removed below)
      break;
    }
  }
  if (keep) {
    writeFileSync(keep, module);
    writeFileSync(keep.replace(/(\.wasm)?$/, ".trace.json"), `${JSON.stringify(table, null, 1)}\n`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
if (failed) process.exit(1);
process.stdout.write(`Strona: ${page}\n`);
if (editorPage) process.stdout.write(`Strona z edytorem: ${editorPage}\n`);
