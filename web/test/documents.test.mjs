// The figures the documents give of the page are the code's: the run's
// limits, the steps and calls it keeps, and how deep a recursion goes in
// each browser, in README.md, its Polish version (the translations in
// po/pl.po) and BUILDING.md. The page's help is filled from the same
// constants (limit-words.mjs), so it cannot differ.
//
//   node --test test/documents.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import test from "node:test";
import { ENGINE_DEPTHS, limitWords } from "../common/limit-words.mjs";
import { LIMITS, STACK } from "../common/runs.mjs";
import { HEAD, TAIL } from "../common/run-log.mjs";
import { SCROLLBACK } from "../common/scrollback-words.mjs";
import { MAX_FRAMES, MAX_STEPS } from "../common/steps.mjs";

const root = new URL("../../", import.meta.url);
// A document's text with its line breaks and non-breaking spaces as spaces,
// so a phrase is found wherever the lines were broken.
const flat = (text) => text.replace(/[\s\u00a0]+/g, " ");
const read = (name) => flat(readFileSync(new URL(name, root), "utf8"));

// The Polish README as po/pl.po translates it: every msgstr of README.md's texts.
function polishReadme() {
  const texts = [];
  let ofReadme = false;
  let current = null;
  for (const line of readFileSync(new URL("po/pl.po", root), "utf8").split("\n")) {
    if (line.startsWith("#: ")) ofReadme = line.includes("README.md:");
    else if (line.startsWith("msgstr ")) current = ofReadme ? texts.push("") - 1 : null;
    else if (!line.startsWith('"')) current = null;
    if (current !== null) {
      const quoted = /"(.*)"$/.exec(line)?.[1] ?? "";
      texts[current] += JSON.parse(`"${quoted}"`);
    }
  }
  return flat(texts.join("\n"));
}

const en = (n) => n.toLocaleString("en");
// As Polish writes a number: groups of three from five digits on.
const pl = (n) => (n >= 10000 ? n.toLocaleString("en").replace(/,/g, " ") : String(n));
const seconds = LIMITS.time / 1000;
const scrollback = en(SCROLLBACK);
const { chromium, firefox, webkit } = ENGINE_DEPTHS;

test("README.md states the run's limits, what the steps keep and each browser's depth as the code has them", () => {
  const readme = read("README.md");
  for (const phrase of [
    `after ${seconds} seconds of running, the time it waits for input left out`,
    `the screen holds the last ${scrollback} characters`,
    `A run keeps at most ${en(MAX_STEPS)} steps`,
    `The stack is ${STACK / 2 ** 20} MiB, as on Linux`,
    `shows its ${MAX_FRAMES} innermost calls`,
    `about ${en(chromium)} times in Chromium, ${en(firefox)} times in Firefox and more than ${en(webkit)} times in WebKit`,
  ])
    assert.ok(readme.includes(phrase), phrase);
});

test("the Polish README states them alike", () => {
  const readme = polishReadme();
  for (const phrase of [
    `po ${seconds} sekundach działania`,
    `mieści ostatnie ${pl(SCROLLBACK)} znaków`,
    `najwyżej ${pl(MAX_STEPS)} kroków`,
    `Stos ma ${STACK / 2 ** 20} MiB, tak jak w Linuksie`,
    `${MAX_FRAMES} ostatnich wywołań`,
    `w Chromium około ${pl(chromium)} razy, w Firefoksie około ${pl(firefox)} razy, a w przeglądarkach z silnikiem WebKit ponad ${pl(webkit)} razy`,
  ])
    assert.ok(readme.includes(phrase), phrase);
});

test("BUILDING.md states them alike", () => {
  const building = read("BUILDING.md");
  for (const phrase of [
    `for ${seconds} s of its own time (\`LIMITS\``,
    `the first ${HEAD / 2 ** 10} KiB and at least the last ${TAIL / 2 ** 11} KiB`,
    `holds the last ${scrollback} characters`,
    `gets ${en(chromium)} calls deep in Chromium, ${en(firefox)} in Firefox and over ${en(webkit)} in WebKitGTK`,
  ])
    assert.ok(building.includes(phrase), phrase);
});

test("the page's help is filled with the same figures, as Polish writes numbers", () => {
  const words = limitWords();
  assert.deepEqual(
    [words["@TIME_LIMIT@"], words["@SCROLLBACK@"], words["@MAX_STEPS@"], words["@MAX_FRAMES@"]].map(flat),
    [`${seconds} sekund`, pl(SCROLLBACK), pl(MAX_STEPS), String(MAX_FRAMES)],
  );
  assert.deepEqual([words["@DEPTH_CHROMIUM@"], words["@DEPTH_FIREFOX@"], words["@DEPTH_WEBKIT@"]].map(flat), [chromium, firefox, webkit].map(pl));
  const help = readFileSync(new URL("web/browser/page.html", root), "utf8");
  for (const key of Object.keys(words)) assert.ok(help.includes(key), `page.html uses ${key}`);
});

test("CHANGELOG.md's lines fit the 80 columns of the Debian changelog made from it", () => {
  const long = readFileSync(new URL("CHANGELOG.md", root), "utf8").split("\n").map((line, i) => [i + 1, line]).filter(([, line]) => [...line].length > 80);
  assert.deepEqual(long, []);
});
