// Measures the editor's page, opened from its file in a window (on a
// virtual display) as a learner opens it, in Chromium, Firefox and WebKit,
// beside the machine's own compiler:
//
//   [ENGINES=chromium,firefox,webkit] node web/tools/bench-editor.mjs <editor.html> [builds]
//
// - the page usable at once: from navigation to sidekind's first prompt;
// - the compiler ready in the background: from navigation to the page
//   saying so;
// - the first build: „Uruchom” pressed as soon as the prompt shows, to the
//   status saying the program runs;
// each on the page opened first, with nothing kept, and opened again, with
// the compiler's files and its headers kept by the browser;
// - each next build of a changed text (5 by default): the median and the
//   worst;
// - the longest the page stays frozen (the longest gap between the ticks
//   of a 20 ms timer in the page) while the compiler loads and the first
//   build goes; and while the next builds go, keys typed into the editor
//   meanwhile;
// - the tab's memory: the largest peak resident size (VmHWM, Linux's
//   /proc) of the browser's processes that hold pages and their workers,
//   the page opened once, built six times;
// - the native compiler (clang++, or c++) building the same program, with
//   the same -std=c++17 -O0 -g: the median of 5.
// Each figure that has a bound is printed with it, and marked "OVER" where
// it is beyond it. A measurement, not a test: it exits 0 either way.
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { engines, launch } from "./browsers.mjs";

const [pagePath, count = "5"] = process.argv.slice(2);
if (!pagePath) {
  process.stderr.write("usage: node web/tools/bench-editor.mjs <editor.html> [builds]\n");
  process.exit(2);
}
const builds = Number(count);
const url = `${pathToFileURL(resolve(pagePath)).href}#sidekind`;
const source = new URL("../../sidekind/main.cpp", import.meta.url);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const s = (value) => `${(value / 1000).toFixed(1)} s`;
const bound = (value, limit, unit) => `${value <= limit ? "within" : "OVER"} the bound of ${limit}${unit}`;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The processes that hold an engine's pages, by their command lines.
const PAGE_PROCESS = { chromium: /chromium.*--type=renderer/, firefox: /firefox.*-contentproc.*\btab\b/, webkit: /WebKitWebProcess/ };
function peakMemory(engine) {
  let peak = 0;
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8").replace(/\0/g, " ");
      if (!PAGE_PROCESS[engine].test(command)) continue;
      const kb = Number(/^VmHWM:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0);
      peak = Math.max(peak, kb * 1024);
    } catch {
      // (gone meanwhile)
    }
  }
  return peak;
}

// A 20 ms timer's ticks, in the page; and the longest gap between two.
function ticking() {
  window.ticks = [performance.now()];
  window.ticker = setInterval(() => window.ticks.push(performance.now()), 20);
  return true;
}
function longestGap() {
  clearInterval(window.ticker);
  return Math.max(...window.ticks.slice(1).map((tick, i) => tick - window.ticks[i]));
}

// The files the browser keeps for the page (browser/kept.mjs), by name.
function keptFiles() {
  return new Promise((resolve) => {
    const opening = indexedDB.open("edytor-kompilator");
    opening.onerror = () => resolve([]);
    opening.onsuccess = () => {
      const names = opening.result.transaction("files").objectStore("files").getAllKeys();
      names.onsuccess = () => resolve(names.result);
    };
  });
}

async function measure(engine) {
  const tab = await launch(engine, { headful: true });
  try {
    await tab.viewport(1280, 900);
    const until = async (what, condition, seconds = 300) => {
      for (const stop = Date.now() + seconds * 1000; Date.now() < stop; await sleep(20)) {
        const got = await tab.evaluate(condition);
        if (got) return got;
      }
      throw new Error(`${engine}: waited ${seconds} s for ${what}`);
    };
    const prompted = () => document.getElementById("screen").textContent.startsWith("Podaj") && performance.now();
    // From the click to the status saying the program built runs; and
    // when the compiler said it was ready, by the page's clock.
    const timeBuild = () => {
      const button = document.getElementById("build");
      const shown = document.getElementById("build-status");
      window.built = null;
      button.addEventListener(
        "click",
        () => {
          const start = performance.now();
          new MutationObserver((_, observer) => {
            if (shown.textContent !== "Program skompilowany i uruchomiony.") return;
            observer.disconnect();
            window.built = performance.now() - start;
          }).observe(shown, { childList: true, subtree: true, characterData: true });
        },
        { once: true },
      );
      new MutationObserver((_, observer) => {
        observer.disconnect();
        window.ready = performance.now();
      }).observe(shown, { attributes: true, attributeFilter: ["data-compiler"] });
      return true;
    };
    // Opened, „Uruchom” pressed as soon as the program shows: the first
    // prompt, the compiler ready, the first build.
    const opened = async () => {
      await tab.open("about:blank");
      await tab.open(url);
      const usable = await until("the first prompt", prompted);
      await tab.evaluate(timeBuild);
      await tab.evaluate(ticking);
      await tab.click("#build");
      const first = await until("the first build", () => window.built);
      return { usable, ready: await tab.evaluate(() => window.ready), first, loading: await tab.evaluate(longestGap) };
    };
    // Opened first, with nothing kept, and built again and again; then
    // opened again, with the compiler and its headers kept by the browser.
    const afresh = await opened();
    // Builds of a changed text.
    const times = [];
    await tab.evaluate(ticking);
    for (let i = 0; i < builds; i++) {
      await tab.evaluate(timeBuild);
      await tab.click("#build");
      // Keys typed into the editor meanwhile, as a learner goes on: the
      // next build's change.
      await tab.click("#code .cm-line");
      await tab.press("Control+End");
      await tab.keys(`// ${i}\n`);
      times.push(await until("the build", () => window.built));
      await sleep(300);
    }
    const frozen = await tab.evaluate(longestGap);
    // (The memory of one opening: the next keeps the first's till it is let go.)
    const memory = peakMemory(engine);
    const kept = ["compiler/llvm.core.wasm", "compiler/llvm-resources.tar", "header/cfloat cmath iostream"];
    await until("the compiler kept", `(${keptFiles})().then((names) => ${JSON.stringify(kept)}.every((name) => names.includes(name)))`, 120);
    const again = await opened();
    return { afresh, again, next: times, frozen, memory };
  } finally {
    await tab.close();
  }
}

// The machine's compiler, building the program to a program.
function native() {
  const compiler = ["clang++", "c++"].find((name) => spawnSync(name, ["--version"]).status === 0);
  if (!compiler) return null;
  const folder = mkdtempSync(join(tmpdir(), "bench-"));
  try {
    const times = [];
    for (let i = 0; i < 5; i++) {
      const start = process.hrtime.bigint();
      execFileSync(compiler, ["-std=c++17", "-O0", "-g", source.pathname, "-o", join(folder, "sidekind")]);
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return { compiler, time: median(times) };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

if (!existsSync(pagePath)) throw new Error(`${pagePath}: no such file`);
for (const engine of (process.env.ENGINES ?? engines.join(",")).split(",")) {
  const { afresh, again, next, frozen, memory } = await measure(engine);
  const bounded = engine === "chromium";
  for (const [when, { usable, ready, first, loading }] of [
    ["opened first", afresh],
    ["opened again", again],
  ]) {
    console.log(`${engine}, ${when}: the first prompt ${s(usable)} after opening; the compiler ready ${s(ready)}`);
    console.log(`${engine}, ${when}: the first build, pressed at once: ${s(first)}${bounded ? ` (${bound(first / 1000, 10, " s")})` : ""}`);
    console.log(`${engine}, ${when}: the longest freeze while the compiler loads and builds: ${loading.toFixed(0)} ms (${bound(loading, 100, " ms")})`);
  }
  console.log(`${engine}: the next ${next.length} builds: median ${s(median(next))}, worst ${s(Math.max(...next))}${bounded ? ` (${bound(Math.max(...next) / 1000, 3, " s")})` : ""}`);
  console.log(`${engine}: the longest freeze while the next builds go and keys are typed: ${frozen.toFixed(0)} ms (${bound(frozen, 100, " ms")})`);
  console.log(`${engine}: the tab's memory at its peak: ${(memory / 2 ** 20).toFixed(0)} MiB (${bound(memory / 2 ** 20, 1024, " MiB")})`);
}
const compiled = native();
if (compiled) console.log(`native ${compiled.compiler}, the same program, -O0 -g: median ${s(compiled.time)} of 5`);
