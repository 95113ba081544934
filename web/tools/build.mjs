// Writes the web page: one HTML file holding its style, its script, the
// module of the programs, gzipped, and each program's C++ source and
// variables, from the module's trace table. web/tools/make-page.mjs builds the
// module and runs it, from the root of the sources:
//
//   node web/tools/build.mjs [--notices=<THIRD-PARTY-NOTICES>] [--editor] --own=<folder>|--ours <version> <page.html> <module.wasm.gz> <module.trace.json> <program>...
//
// <version> is the project's ("" names none). With --notices, the page's
// footer holds the notices of the code of others inside the module. With
// --ours, the programs are this project's, with the words page.html has
// for each; with --own, those of <folder>, each described by the first
// line of the first comment of its main.cpp, and the page has the title
// and introduction of <folder>/page.txt (its first line, then its
// paragraphs), or neutral ones. With --editor, the page is the editor's:
// each program's code may be changed and built again in the page, with the
// compiler pinned in web/package-lock.json, which the page holds (some
// 35 MB) and runs in a worker of its own (web/browser/editor.mjs); and a
// teacher may save a light page of the programs written there, which the
// page makes from the light page's template it holds, with binaryen's
// optimiser (web/common/light-page.mjs).
// The same inputs give the same bytes.
import { createHash } from "node:crypto";
import { gzipSync } from "node:zlib";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import esbuild from "esbuild";
import { limitWords } from "../common/limit-words.mjs";
import { OWN_INTRODUCTION, OWN_TITLE, describedBy, escapeHtml, filled, itemOf, listedIn, ownTemplate, pageWords, programData } from "../common/light-page.mjs";
import { traceOf } from "./trace/table.mjs";
import { programFiles } from "./program-files.mjs";
import { compiledRuntime } from "./trace/compile.mjs";

const args = process.argv.slice(2);
const options = {};
while (args[0]?.startsWith("--")) {
  const [key, value] = args.shift().slice(2).split(/=(.*)/s);
  options[key] = value;
}
const { notices = null, own = null } = options;
const editor = "editor" in options;
const [version, out, module, traceTable, ...programs] = args;
const known = ["notices", "own", "ours", "editor"];
if (!traceTable || programs.length === 0 || Object.keys(options).some((key) => !known.includes(key)) || ("own" in options) === ("ours" in options)) {
  process.stderr.write(
    "usage: node web/tools/build.mjs [--notices=<file>] [--editor] --own=<folder>|--ours <version> <page.html> <module.wasm.gz> <module.trace.json> <program>...\n",
  );
  process.exit(2);
}
const read = (file, encoding = "utf8") => readFileSync(file, encoding);

// Each script whole, bundled and made small by esbuild (pinned in
// web/package-lock.json): the worker that runs the programs, from
// runner.mjs, and the page's own, from page.mjs; each with the runtime
// (runs.mjs, wasi.mjs and the steps), which the page runs too for a short
// run. The page starts the worker from its text.
// The packages whose code a script holds, by name: { version, licence }.
const bundled = (file, format, more = {}) => {
  const { outputFiles, metafile } = esbuild.buildSync({
    ...more,
    entryPoints: [`web/browser/${file}.mjs`],
    bundle: true,
    write: false,
    format,
    minify: true,
    keepNames: true, // (an error's name is shown as it is written)
    charset: "utf8",
    legalComments: "none",
    target: "es2022",
    logLevel: "silent",
    metafile: true,
  });
  const packages = new Map();
  for (const input of Object.keys(metafile.inputs)) {
    const name = /(?:^|\/)node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input)?.[1];
    if (name && !packages.has(name)) packages.set(name, packageOf(name));
  }
  return { text: outputFiles[0].text, packages, output: Object.values(metafile.outputs)[0] };
};
// A package's version and licence, as it ships them: its LICENSE file, or,
// for the compiler, which ships none, COMPILER-NOTICES, which the editor's
// page holds whole.
function packageOf(name) {
  const folder = `web/node_modules/${name}`;
  const { version } = JSON.parse(read(`${folder}/package.json`));
  if (name === "@yowasp/clang") return { version, licence: null };
  const file = readdirSync(folder).find((f) => /^(licen[cs]e|copying)(\.(md|txt))?$/i.test(f));
  if (!file) throw new Error(`${folder}: no LICENSE file, and its code is in the page's scripts`);
  return { version, licence: read(`${folder}/${file}`).trim() };
}
const worker = bundled("runner", "iife");
const runner = worker.text;
// The page's script: the light page's (page.mjs), or the editor's
// (editor.mjs, which runs page.mjs too); each with the packages of every
// script the page holds.
const withPackages = (bundle, ...others) => ({ text: bundle.text, packages: new Map([bundle, ...others].flatMap((b) => (b ? [...b.packages] : []))) });
const light = withPackages(bundled("page", "esm"), worker);
// The editor's compiler: its script, where the compiler's URLs, which it
// takes from where its module is, are but names (compiler-files.mjs
// answers them from the page), and the trace's runtime is text; then the
// compiler's files, each gzipped as any system gzips it. And the
// optimiser (binaryen's wasm-opt), with which the editor makes a teacher's
// page as small as the teacher's command makes it.
const compiler =
  editor &&
  bundled("compiler", "iife", {
    define: { "import.meta.url": '"https://compiler.invalid/"' },
    loader: { ".cpp": "text" },
    external: ["node:*"], // (what the compiler imports under Node.js only)
  });
// The optimiser waits for binaryen to be ready, at its top level, which only
// a module may do, and a browser starts no module worker from a file:// page's
// blob: so its module, which imports and exports nothing, is run as an
// async function's body, in a classic worker.
// The trace's runtime, compiled here as the compiler in the page would
// compile it for the first build (2 s there).
const runtimeObject = editor && (await compiledRuntime(read("web/tools/trace/runtime.cpp"), new Map()));
const optimiser =
  editor &&
  (({ text, packages, output }) => {
    if (output.exports.length > 0 || output.imports.some(({ kind }) => kind !== "dynamic-import"))
      throw new Error("the optimiser's module imports or exports: it cannot run as a function");
    return { text: `(async()=>{"use strict";${text}})().catch((e)=>self.postMessage({error:String(e)}));`, packages };
  })(bundled("optimiser", "esm", { define: { "import.meta.url": '"https://optimiser.invalid/"' }, external: ["node:*"] }));
const script = editor ? withPackages(bundled("editor", "esm"), worker, compiler, optimiser) : light;
// The compiler's identity: a hash of its script, the runtime it compiled
// and its files.
function compilerIdentity() {
  const hashed = createHash("sha256").update(compiler.text).update(runtimeObject);
  for (const file of COMPILER_FILES) hashed.update(readFileSync(`web/node_modules/@yowasp/clang/gen/${file}`));
  return hashed.digest("base64url").slice(0, 22);
}
const COMPILER_FILES = ["llvm.core.wasm", "llvm.core2.wasm", "llvm.core3.wasm", "llvm.core4.wasm", "llvm-resources.tar"];
// In pieces of 64 KiB, each an element of its own: WebKit adds each part of
// an element's text that it reads to what it has read, copying the whole
// (a file of 27 MB in one element took it over two minutes to open).
const PIECE = 65536;
const pieces = (text) => Array.from({ length: Math.ceil(text.length / PIECE) }, (_, i) => text.slice(i * PIECE, (i + 1) * PIECE));
const gzipped = (contents) => {
  const bytes = gzipSync(contents, { level: 9 });
  bytes[9] = 0xff;
  return bytes;
};
const style = read("web/browser/page.css");

const table = JSON.parse(read(traceTable));
const entry = (name) => traceOf(table, name);
// In a script element, "</script" would end it, and "<!--" may hide its end.
for (const [name, text] of [
  ["the worker's script", runner],
  ["the page's script", script.text],
  ["the light page's script", light.text],
  ["the compiler's script", compiler ? compiler.text : ""],
  ["the optimiser's script", optimiser ? optimiser.text : ""],
])
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} holds </script or <!--`);

// The page's own icon, inline, so no browser asks a server for one: a
// prompt, in the colours of the program's screen.
const icon =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16" rx="3" fill="#1b1b1b"/>' +
  '<path d="M4 5l3 3-3 3M8.5 11.5H12" fill="none" stroke="#ffd866" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/></svg>';

// What fills a page's template but its programs: the light page's, or,
// with `editor`, the editor's.
function fillOf({ text, packages }, editor) {
  // Nothing runs or loads but the page's own script, style and icon, its
  // workers, and the programs it compiles.
  const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
  const csp = [
    "default-src 'none'",
    `script-src ${hash(text)} 'wasm-unsafe-eval'`,
    // The editor (CodeMirror) writes its style into an element of its own,
    // with the nonce that this policy gives (one made from the page's script,
    // so the same page has the same), and sets style attributes as it draws.
    editor ? `style-src ${hash(style)} 'nonce-${createHash("sha256").update(`style ${text}`).digest("base64url").slice(0, 22)}'` : `style-src ${hash(style)}`,
    ...(editor ? ["style-src-attr 'unsafe-inline'"] : []),
    "img-src data:",
    "worker-src blob:", // the worker that runs the programs, from its code in the page
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");
  return {
    "@CSP@": csp,
    "@VERSION@": version && ` ${version}`, // (none named: "")
    "@ICON@": `data:image/svg+xml,${encodeURIComponent(icon)}`,
    "@STYLE@": style,
    "@SCRIPT@": text,
    "@LICENSE@": escapeHtml(read("LICENSE")),
    "@NOTICES@": [
      notices && noticesOf("Biblioteki w programach i ich licencje", "Programy na tej stronie zawierają kod bibliotek innych projektów. Oto ich lista", read(notices)),
      packages.size > 0 && noticesOf("Biblioteki edytora i ich licencje", "Edytor na tej stronie zawiera kod bibliotek innych projektów. Oto ich lista", scriptNotices(packages)),
      editor && noticesOf("Kompilator i jego licencje", "Kompilator C++ na tej stronie (LLVM i Clang) pochodzi z innych projektów. Oto jego części", read("web/COMPILER-NOTICES")),
    ]
      .filter(Boolean)
      .join("\n"),
    ...limitWords(),
  };
}
// A footer's part: notices, in English, as the projects wrote them.
function noticesOf(summary, what, text) {
  return (
    `<details>\n<summary>${summary}</summary>\n` +
    `<p>${what} i licencje, w oryginalnym brzmieniu (po angielsku).</p>\n` +
    `<pre lang="en" tabindex="0">${escapeHtml(text)}</pre>\n</details>`
  );
}
// The scripts' packages, each licence once, with the packages that ship
// it, in the order of their names.
function scriptNotices(packages) {
  const byText = new Map();
  for (const [name, { version, licence }] of [...packages].sort(([a], [b]) => (a < b ? -1 : 1))) {
    if (licence === null) continue; // (the compiler's: COMPILER-NOTICES)
    if (!byText.has(licence)) byText.set(licence, []);
    byText.get(licence).push(`${name} ${version}`);
  }
  const rule = "=".repeat(78);
  return [
    "The code of other projects inside the page's scripts, as esbuild bundled it from the packages that web/package-lock.json pins.",
    ...[...byText].map(([licence, names]) => `${rule}\n${names.join(", ")}: LICENSE\n${rule}\n${licence}`),
  ].join("\n\n");
}

// The template, with the editor's parts or without.
const withEditor = (keep) =>
  read("web/browser/page.html").replace(/<(section|form|p|li)\b[^>]* data-editor>.*?<\/\1>\n/gs, (part) => (keep ? part.replace(" data-editor>", ">") : ""));
// The list of programs, each with the words page.html has for it; or, for
// programs of one's own, the words of the first comment of each, and no
// words of ours.
let template = withEditor(editor);
let items;
if (own) {
  items = new Map(
    programs.map((name) => {
      const words = describedBy(entry(name).source);
      if (!words) throw new Error(`${own}/${name}/main.cpp: no comment to describe it by: begin it with one, as // Czy liczba jest parzysta.`);
      return [name, itemOf(name, words)];
    }),
  );
  const page = `${own}/page.txt`;
  const [title, ...introduction] = existsSync(page) ? pageWords(read(page)) : [OWN_TITLE, OWN_INTRODUCTION];
  if (!title) throw new Error(`${page}: no title: its first line is the page's title`);
  template = ownTemplate(template, title, introduction);
} else {
  template = template.replace(/<(span|div) data-ours>(.*?)<\/\1>/gs, "$2").replace(/<(span|div) data-own>.*?<\/\1>/gs, "");
  items = new Map(
    Array.from(template.matchAll(/^<li><button type="button" data-program="([^"]+)">.*<\/li>\n/gm), ([item, name]) => [name, item]),
  );
  const undescribed = programs.filter((name) => !items.has(name));
  const unmade = Array.from(items.keys()).filter((name) => !programs.includes(name));
  if (undescribed.length > 0 || unmade.length > 0)
    throw new Error(`web/browser/page.html: ${[...undescribed.map((name) => `no words for ${name}`), ...unmade.map((name) => `${name} is not built`)].join("; ")}`);
}
// Ours in the order page.html lists them; one's own as the folder sorts them.
const listed = own ? programs : Array.from(items.keys());
template = listedIn(
  template,
  listed.map((name) => items.get(name)),
);
// The module in base64, and each program's source and variables.
// (A program of one's own with the files beside its main.cpp, in base64.)
const withFiles = (name) => {
  const files = own ? programFiles(`${own}/${name}`) : [];
  return files.length > 0 ? { ...entry(name), files: Object.fromEntries(files.map(([file, bytes]) => [file, bytes.toString("base64")])) } : entry(name);
};
const data = programData({ module: read(module, null).toString("base64"), runner, entries: listed.map((name) => [name, withFiles(name)]), shortRuns: !own });
// The editor's page also holds the compiler and the optimiser, the
// scripts the page starts each as a worker; and the light page's
// template, filled but for its programs, with the worker's script, from
// which it makes a teacher's page (web/common/light-page.mjs).
const editorData = editor
  ? [
      // (With the identity of the compiler, its files and the runtime, by
      // which the page finds what the browser kept for it: browser/kept.mjs.)
      `<script type="text/plain" id="compiler" data-identity="${compilerIdentity()}">${compiler.text}</script>`,
      `<script type="application/octet-stream" id="runtime-object">${Buffer.from(runtimeObject).toString("base64")}</script>`,
      ...COMPILER_FILES.flatMap((file) =>
        pieces(gzipped(readFileSync(`web/node_modules/@yowasp/clang/gen/${file}`)).toString("base64")).map(
          (piece) => `<script type="application/octet-stream" data-compiler-file="${file}">${piece}</script>`,
        ),
      ),
      // (Gzipped too: binaryen's is 15 MB of text.)
      ...pieces(gzipped(Buffer.from(optimiser.text)).toString("base64")).map((piece) => `<script type="application/octet-stream" data-optimiser>${piece}</script>`),
      `<script type="application/json" id="light-page">${JSON.stringify({ template: withEditor(false), fill: fillOf(light, false), runner }).replace(/</g, "\\u003c")}</script>`,
    ]
  : [];
const html = filled(template, { ...fillOf(script, editor), "@PROGRAMS@": [data, ...editorData].join("\n") });
writeFileSync(out, html);
