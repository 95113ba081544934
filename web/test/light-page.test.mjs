// A page of one's own programs (light-page.mjs): the page the editor's
// page saves for a teacher is the page the teacher's command makes of the
// same programs, but for how its module is gzipped; and the words it is
// made of.
//
//   node --test test/light-page.test.mjs
//   EDITOR_PAGE=<the built editor's .html> LESSONS=<a folder with make-page's lessons.html,
//     its module (polish-console-programs.wasm) and trace table> node --test test/light-page.test.mjs
//
// (CTest gives both, from the build.)
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import { describedBy, fileNameOf, pageWords, paragraphs, teacherPage } from "../common/light-page.mjs";
import { traceOf } from "../tools/trace/table.mjs";
import { programFiles } from "../tools/program-files.mjs";
import { fileURLToPath } from "node:url";

const { EDITOR_PAGE, LESSONS } = process.env;

test("the editor's page saves the page the teacher's command makes of the same programs", { skip: !(EDITOR_PAGE && LESSONS) && "EDITOR_PAGE and LESSONS not given" }, async () => {
  const light = JSON.parse(/<script type="application\/json" id="light-page">(.*?)<\/script>/s.exec(readFileSync(EDITOR_PAGE, "utf8"))[1]);
  // (The lessons' page is made with no project named, so with no version.)
  light.fill["@VERSION@"] = "";
  const table = JSON.parse(readFileSync(`${LESSONS}/polish-console-programs.trace.json`, "utf8"));
  const [title, ...introduction] = pageWords(readFileSync(new URL("../../tests/lessons/page.txt", import.meta.url), "utf8"));
  const made = await teacherPage(light, {
    title,
    introduction,
    // (With the files beside each program's main.cpp, which the page gives it.)
    entries: Object.keys(table.programs)
      .sort()
      .map((name) => {
        const files = programFiles(fileURLToPath(new URL(`../../tests/lessons/${name}`, import.meta.url)));
        return [name, files.length ? { ...traceOf(table, name), files: Object.fromEntries(files.map(([file, bytes]) => [file, bytes.toString("base64")])) } : traceOf(table, name)];
      }),
    module: readFileSync(`${LESSONS}/polish-console-programs.wasm`),
  });
  const page = readFileSync(`${LESSONS}/lessons.html`, "utf8");
  const module = /<script type="application\/octet-stream" id="module">([^<]*)<\/script>/;
  const unpacked = (html) => gunzipSync(Buffer.from(module.exec(html)[1], "base64"));
  assert.deepEqual(unpacked(made), unpacked(page));
  assert.equal(made.replace(module, ""), page.replace(module, ""));
});

test("a program is listed with the first line of the first comment in its code", () => {
  const cases = [
    ["// Czy liczba jest parzysta.\n#include <iostream>\n", "Czy liczba jest parzysta."],
    ["\n\n   //   Liczy pole.   \nint main() {}\n", "Liczy pole."],
    ["/* Podwaja liczbę. */\n", "Podwaja liczbę."],
    ["/**\n * Silnia.\n */\n", null], // (its first line is empty)
    ["/** Silnia\n * rekurencyjnie. */\n", "Silnia"],
    ["#include <iostream>\n\n// Wypisuje powitanie.\n", "Wypisuje powitanie."],
    ["//\n", null],
    ["", null],
  ];
  for (const [source, words] of cases) assert.equal(describedBy(source), words, JSON.stringify(source));
});

test("a page's words: its title and paragraphs; its file's name", () => {
  assert.deepEqual(pageWords("Tytuł strony\nPierwszy akapit,\n  dalej.\n\nDrugi.\n"), ["Tytuł strony", "Pierwszy akapit, dalej.", "Drugi."]);
  assert.deepEqual(paragraphs("  Pierwszy\nakapit.\n \n\n Drugi. \n\n"), ["Pierwszy akapit.", "Drugi."]);
  assert.deepEqual(paragraphs(" \n "), []);
  const names = [
    ["Zadania na środę", "zadania-na-srode.html"],
    ["Łódź: pętle, 2. lekcja", "lodz-petle-2-lekcja.html"],
    ["ŻÓŁW", "zolw.html"],
    ["!!!", "strona.html"],
    ["a".repeat(70), `${"a".repeat(60)}.html`],
  ];
  for (const [title, file] of names) assert.equal(fileNameOf(title), file, title);
});

test("a teacher's words are text, never the template's: a title, an introduction and a first comment with @KEY@s in them", async () => {
  const light = {
    template:
      '<title>x</title>\n<meta name="description" content="x">\n<h1>x</h1>\n<p>x</p>\n<ul id="programs">\n</ul>\n<script>@SCRIPT@</script>\n@PROGRAMS@\n',
    fill: { "@SCRIPT@": "the script" },
    runner: "",
  };
  const entries = [["x", { source: "// Wypisuje @NAPIS@ i @SCRIPT@.\nint main() {}\n", variables: [], functions: [], lines: [] }]];
  const made = await teacherPage(light, { title: "Lekcja @SCRIPT@", introduction: ["Adres: ala@szkola.pl, @PROGRAMS@."], entries, module: new Uint8Array(8) });
  assert.equal(made.match(/the script/g).length, 1); // the template's own, once
  const text = (html) => html.replace(/&#64;/g, "@");
  assert.match(text(made), /<title>Lekcja @SCRIPT@<\/title>/);
  assert.match(text(made), /<h1>Lekcja @SCRIPT@<\/h1>\n<p>Adres: ala@szkola\.pl, @PROGRAMS@\.<\/p>/);
  assert.match(text(made), /<code>x<\/code> – Wypisuje @NAPIS@ i @SCRIPT@\./);
  assert.doesNotMatch(made.replace(/<script type="application\/json"[^]*?<\/script>/g, ""), /@[A-Z_]+@/); // but in the program's own code
});
