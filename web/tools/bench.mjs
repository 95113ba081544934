// Measures the web page in headless Chromium beside the native program:
//
//   node web/tools/bench.mjs [--busy] [--lessons=<lessons.html>] <page.html> <native sidekind> [answers]
//
// - the page's size, as it is and gzipped;
// - the page's load, from navigation to the first prompt on the screen;
// - Enter to the answer on the screen (the median over the answers, 20 by
//   default), beside the native program's whole run for the same input,
//   measured here in the same run, and the ratio of the two;
// - the longest the page stays frozen (the longest gap between the ticks of
//   a 20 ms timer in the page) while 5,000 pasted lines go to a program,
//   while 20 lines are typed as fast as keys can go, while 20,000 pasted
//   lines go to a program that goes on waiting, and for an Enter after them,
//   in Chromium, Firefox and WebKit, and, with --lessons (the page of
//   tests/lessons), while its program `lines` writes 100,000 lines and
//   1,000,000, each flushed (a write each), to its end; with --busy, with
//   another process keeping a processor core busy meanwhile;
// - Lighthouse's mobile audit of the page served from 127.0.0.1, as a plain
//   static server serves it and gzipped.
// Each figure that has a bound is printed with it, and marked "OVER" where
// it is beyond it. A measurement, not a test: it exits 0 either way.
import { spawn, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import lighthouse from "lighthouse";
import { engines, launch } from "./browsers.mjs";

const options = process.argv.slice(2).filter((arg) => arg.startsWith("--"));
const [pagePath, nativePath, count = "20"] = process.argv.slice(2).filter((arg) => !arg.startsWith("--"));
const lessonsPath = options.find((arg) => arg.startsWith("--lessons="))?.slice("--lessons=".length);
if (!pagePath || !nativePath) {
  process.stderr.write("usage: node web/tools/bench.mjs [--busy] [--lessons=<lessons.html>] <page.html> <native sidekind> [answers]\n");
  process.exit(2);
}
const answers = Number(count);
const input = "3 4 5";
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(2)} ms`;

const browser = await launch("chromium");
const { page } = browser;

// Load: navigation start to the first prompt, by the page's own clock.
const loads = [];
for (let i = 0; i < 5; i++) {
  await page.goto("about:blank");
  await page.goto(`${pathToFileURL(resolve(pagePath)).href}#sidekind`);
  const shown = await page.waitForFunction(
    () => document.getElementById("screen").textContent.endsWith("pierwszego boku ") && performance.now(),
    { polling: "mutation" },
  );
  loads.push(await shown.jsonValue());
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Enter to answer: from the Enter key's event to the answer in the screen.
const times = [];
for (let i = 0; i < answers; i++) {
  await page.click("#restart");
  await page.waitForFunction(() => document.getElementById("program").dataset.state === "waiting");
  await page.type("#input", input);
  // A pause, as a learner reads the prompt before the line is typed: an
  // Enter within a burst's time of the program's start would be a burst's,
  // whose run waits for the next task (dialogue.mjs).
  await sleep(100);
  // The observer is in place before the key is pressed.
  await page.evaluate(() => {
    const screen = document.getElementById("screen");
    let start;
    document.getElementById("input").addEventListener("keydown", () => (start = performance.now()), { once: true });
    window.answered = new Promise((done) => {
      new MutationObserver((_, observer) => {
        if (!screen.textContent.includes("Pole wynosi")) return;
        observer.disconnect();
        done(performance.now() - start);
      }).observe(screen, { childList: true, subtree: true, characterData: true });
    });
  });
  await page.keyboard.press("Enter");
  const elapsed = page.evaluate(() => window.answered);
  times.push(await elapsed);
}

// Freezes, in each engine: a 20 ms timer's ticks in the page, from before
// the input till the page shows what is awaited and 100 ms more; the
// longest gap between two. Pastes come through the clipboard, as a
// learner's do: copied first, then only Ctrl+V is timed.
async function freezes(engine) {
  const tab = engine === "chromium" ? browser : await launch(engine);
  const until = async (condition) => {
    for (const stop = Date.now() + 60000; Date.now() < stop; await sleep(5)) if (await tab.evaluate(condition)) return;
    throw new Error(`${engine}: waited a minute for ${condition}`);
  };
  async function ticking(action, condition) {
    await tab.evaluate(() => {
      window.ticks = [performance.now()];
      window.ticker = setInterval(() => window.ticks.push(performance.now()), 20);
      return true;
    });
    await action();
    await until(condition);
    return tab.evaluate(async () => {
      await new Promise((done) => setTimeout(done, 100));
      clearInterval(window.ticker);
      return Math.max(...window.ticks.slice(1).map((tick, i) => tick - window.ticks[i]));
    });
  }
  // The program opened afresh, waiting for its number.
  async function open(program, page = pagePath) {
    await tab.open("about:blank");
    await tab.open(`${pathToFileURL(resolve(page)).href}#${program}`);
    await until('document.getElementById("program").dataset.state === "waiting"');
  }
  async function copy(text) {
    await tab.copy(text);
    await sleep(200);
  }
  const ended = 'document.getElementById("program").dataset.state === "ended"';
  const shown = (length) => `document.getElementById("screen").textContent.length >= ${length}`;
  const heading = "Sprawdzamy czy liczba jest parzysta\n".length;
  const found = { paste: [], typing: [], longPaste: [], enterAfter: [], writes: [], moreWrites: [] };
  // Lines written, a write each, till the screen shows the last.
  for (const [key, lines] of lessonsPath ? [["writes", 100000], ["moreWrites", 1000000]] : []) {
    await open("lines", lessonsPath);
    await tab.evaluate(() => document.getElementById("input").focus() ?? true);
    await tab.keys(String(lines));
    found[key].push(await ticking(() => tab.press("Enter"), `document.getElementById("screen").textContent.endsWith("\\n${lines}\\n")`));
  }
  for (let i = 0; i < 5; i++) {
    // 4,999 empty lines, then 7.
    await open("evenum");
    await copy(`${"\n".repeat(4999)}7\n`);
    found.paste.push(await ticking(() => tab.press("Control+v"), ended));
    // 20 lines as fast as keys go.
    await open("evenum");
    await tab.evaluate(() => document.getElementById("input").focus() ?? true);
    found.typing.push(
      await ticking(async () => {
        for (let line = 0; line < 19; line++) await tab.press("Enter");
        await tab.keys("7");
        await tab.press("Enter");
      }, ended),
    );
    // 20,000 lines that leave the program waiting (empty ones: evenum
    // still waits for its number), then one Enter more, which runs it again
    // over all of them: each till the screen shows it all.
    await open("evenum");
    await copy("\n".repeat(20000));
    found.longPaste.push(await ticking(() => tab.press("Control+v"), shown(heading + 20000)));
    found.enterAfter.push(await ticking(() => tab.press("Enter"), shown(heading + 20001)));
  }
  if (tab !== browser) await tab.close();
  return found;
}
const busy = process.argv.includes("--busy")
  ? spawn(process.execPath, ["-e", "for (;;) {}"], { stdio: "ignore" }) // another process, busy on a core
  : null;
const freezesIn = {};
try {
  for (const engine of engines) freezesIn[engine] = await freezes(engine);
} finally {
  busy?.kill();
}

// The native program's whole run: start, answer, exit.
const native = [];
for (let i = 0; i < answers; i++) {
  const start = process.hrtime.bigint();
  const run = spawnSync(nativePath, { input });
  native.push(Number(process.hrtime.bigint() - start) / 1e6);
  if (run.status !== 0) throw new Error(`${nativePath} ended with ${run.status}`);
}
await browser.close();

const html = readFileSync(pagePath);
const bound = (value, limit, unit = "") => `${value <= limit ? "within" : "OVER"} the bound of ${limit}${unit}`;
const ratio = median(times) / median(native);
const { pageBudget } = JSON.parse(readFileSync(new URL("../package.json", import.meta.url))).config;
console.log(`page: ${html.length} bytes (${bound(html.length, pageBudget, " bytes")}), ${gzipSync(html, { level: 9 }).length} gzipped`);
console.log(`load to the first prompt: median ${ms(median(loads))} of ${loads.length}`);
console.log(`Enter to the answer on the page: median ${ms(median(times))} of ${answers}`);
console.log(`the native program's whole run: median ${ms(median(native))} of ${answers}`);
console.log(`ratio, page to native: ${ratio.toFixed(2)} (${bound(ratio, 1)})`);
for (const [engine, found] of Object.entries(freezesIn)) {
  for (const [what, key] of [
    ["5,000 lines pasted", "paste"],
    ["20 lines typed", "typing"],
    ["20,000 lines pasted", "longPaste"],
    ["an Enter after them", "enterAfter"],
    ["100,000 writes", "writes"],
    ["1,000,000 writes", "moreWrites"],
  ]) {
    if (found[key].length === 0) continue;
    const worst = Math.max(...found[key]);
    console.log(`longest freeze in ${engine}${busy ? " beside a busy process" : ""}, ${what}: ${ms(worst)} ` +
      `(the worst of ${found[key].length}; ${bound(worst, 100, " ms")})`);
  }
}

// Lighthouse, mobile (its default), on the page served from 127.0.0.1, as a
// static host serves it: as it is (python3 -m http.server, say), or gzipped;
// nothing else is there.
const gzipped = gzipSync(html, { level: 9 });
const least = { Performance: [90, 95], Accessibility: [100, 100], "Best Practices": [100, 100] };
for (const [how, body, headers, which] of [
  ["served as it is", html, {}, 0],
  ["served gzipped", gzipped, { "content-encoding": "gzip" }, 1],
]) {
  const server = createServer((request, response) => {
    if (request.url !== "/") {
      response.writeHead(404, { "content-type": "text/plain" });
      response.end("not found\n");
      return;
    }
    response.writeHead(200, { "content-type": "text/html; charset=utf-8", ...headers });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const audited = await launch("chromium");
  const result = await lighthouse(`http://127.0.0.1:${server.address().port}/`, { logLevel: "error" }, undefined, audited.page);
  await audited.close();
  server.close();
  const scores = Object.values(result.lhr.categories).map(({ title, score }) => {
    const value = Math.round(score * 100);
    return `${title} ${value}${least[title] ? (value >= least[title][which] ? "" : ` (OVER: at least ${least[title][which]})`) : ""}`;
  });
  console.log(`Lighthouse (mobile), ${how}: ${scores.join(", ")}`);
  for (const { title, auditRefs } of Object.values(result.lhr.categories)) {
    const short = auditRefs
      .map(({ id, weight }) => ({ weight, audit: result.lhr.audits[id] }))
      .filter(({ weight, audit }) => weight > 0 && audit.score !== null && audit.score < 1);
    for (const { audit } of short) console.log(`  ${title}: ${audit.title} (${audit.displayValue ?? audit.score})`);
  }
}
