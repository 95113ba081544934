// The editor's page, opened from a file as a learner opens it (in a window,
// on a virtual display), with no network: a program's code changed in the
// editor, built in the page, run with input and stepped through; a build
// error shown at its line; the original put back.
//
//   EDITOR_PAGE=<the built editor's .html> [ENGINES=chromium,firefox,webkit] \
//     node --test test/editor.test.mjs
//
// (CTest gives it, from the build.)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { engines, launch } from "../tools/browsers.mjs";

const { EDITOR_PAGE, ENGINES } = process.env;
if (!EDITOR_PAGE) throw new Error("set EDITOR_PAGE to the built editor's page");
const pageUrl = pathToFileURL(resolve(EDITOR_PAGE)).href;
const sidekind = readFileSync(new URL("../../sidekind/main.cpp", import.meta.url), "utf8");
const changed = sidekind.replace('"Jest to trojkat roznoboczny"', '"Trojkat ma trzy rozne boki"');
// A teacher's second program, written in the editor.
const doubled = '// Podwaja liczbę.\n#include <iostream>\n\nint main()\n{\n    int n;\n    std::cout << "Podaj liczbe: ";\n    std::cin >> n;\n    std::cout << 2 * n << "\\n";\n}\n';

// The page's parts, read in the page.
const byId = (id) => document.getElementById(id).textContent;
const stepLine = () => document.querySelector("#source li[aria-current]")?.textContent ?? null;
// The editor's lines drawn (those in view, and some around them).
const editorText = () => Array.from(document.querySelectorAll("#code .cm-line"), (line) => line.textContent).join("\n");
const listing = () => Array.from(document.querySelectorAll("#source li"), (line) => line.textContent).join("\n");
// The files the browser keeps for the page, by name.
const keptFiles = () =>
  new Promise((resolve, reject) => {
    const opening = indexedDB.open("edytor-kompilator");
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const names = opening.result.transaction("files").objectStore("files").getAllKeys();
      names.onsuccess = () => resolve(names.result);
    };
  });
// The lines of the editor where an error is marked.
const marked = () => Array.from(document.querySelectorAll("#code .cm-line:has(.cm-lintRange-error)"), (line) => line.textContent);

// What the page holds of others' code, it names, with their licences.
test("the editor's notices: each package of its scripts with its licence, and the compiler's", () => {
  const page = readFileSync(EDITOR_PAGE, "utf8");
  const footer = page.slice(page.indexOf("<footer>"), page.indexOf("</footer>"));
  const lock = JSON.parse(readFileSync(new URL("../package-lock.json", import.meta.url), "utf8")).packages;
  for (const name of ["codemirror", "@codemirror/view", "@codemirror/state", "@codemirror/lang-cpp", "@lezer/cpp", "@lezer/lr", "style-mod", "w3c-keyname", "crelt"])
    assert.ok(footer.includes(`${name} ${lock[`node_modules/${name}`].version}`), name);
  assert.match(footer, /Copyright \(C\) 2018-2021 by Marijn Haverbeke/);
  assert.match(footer, /Biblioteki w programach i ich licencje[^]*The LLVM Project is under the Apache License v2\.0 with LLVM Exceptions/);
  assert.match(footer, /Kompilator i jego licencje[^]*@yowasp\/clang 21\.1\.4-3[^]*ISC License\n\nCopyright \(C\) Catherine/);
});

// Waits till fn, run in the browser's page, gives what `wanted` accepts.
async function waitFor(browser, what, fn, wanted, seconds = 10, ...args) {
  let got;
  for (const stop = Date.now() + seconds * 1000; Date.now() < stop; await new Promise((resolve) => setTimeout(resolve, 100))) {
    got = await browser.evaluate(fn, ...args);
    if (wanted(got)) return got;
  }
  assert.fail(`${what}: ${JSON.stringify(got)}`);
}

for (const engine of (ENGINES ?? engines.join(",")).split(",")) {
  describe(engine, () => {
    let browser;
    before(async () => {
      browser = await launch(engine, { headful: true });
      await browser.viewport(1280, 900);
    });
    after(() => browser?.close());

    const until = (...args) => waitFor(browser, ...args);
    const status = (pattern, seconds) => until(`the build's status, ${pattern}`, byId, (text) => pattern.test(text), seconds, "build-status");
    // The editor's text replaced as a learner does it: all of it selected,
    // and the new text pasted in, till the editor shows the line `marker`
    // (WebKit's driver, under load, has lost a copy to the clipboard).
    async function pasteProgram(text, marker, into = browser) {
      const shown = () => Array.from(document.querySelectorAll("#code .cm-line"), (line) => line.textContent);
      for (let attempt = 1; ; attempt++) {
        await into.copy(text);
        await into.click("#code .cm-line");
        await into.press("Control+a");
        await into.press("Control+v");
        try {
          return await waitFor(into, "the pasted text", shown, (lines) => lines.includes(marker), 5);
        } catch (e) {
          if (attempt === 3) throw e;
        }
      }
    }

    test("a changed program built in the page, run with its input, and stepped through with its new text", async (t) => {
      await browser.open(`${pageUrl}#sidekind`);
      // The editor holds the program's code; the compiler gets ready by itself.
      await until("the editor's text", editorText, (got) => got.includes('    std::cout << "Podaj dlugosci bokow trojkata" << std::endl;'));
      await status(/^Kompilator jest gotowy\.$/, 120);
      await pasteProgram(changed, '        std::cout << "Trojkat ma trzy rozne boki";');
      // A word typed at the end, by keys.
      await browser.press("Control+End");
      await browser.keys("// ");
      await browser.click("#build");
      const started = Date.now();
      await status(/^Program skompilowany i uruchomiony\.$/, 180);
      const took = Date.now() - started;
      // (The first run of a program built: a worker of its own started, and
      // the module compiled, which WebKit under load has taken seconds for.)
      await until("the prompt", byId, (text) => text.startsWith("Podaj dlugosci bokow trojkata"), 60, "screen");
      await browser.type("3 4 5");
      await browser.press("Enter");
      await until("the screen", byId, (text) => text.endsWith("bouk Trojkat ma trzy rozne boki\nPole wynosi 6"), 10, "screen");
      // The step view shows the new program, and its steps go back.
      assert.equal(await browser.evaluate(listing), `${changed}// `.replace(/^$/gm, " "));
      await until("the last step", stepLine, (line) => line === "}");
      await until("the step's words", byId, (text) => /^Krok (\d+) z \1: wiersz 48\./.test(text), 10, "step-text");
      await browser.click("#step-back");
      await until("the step before", stepLine, (line) => line === '    std::cout << std::endl << "Pole wynosi " << P;');
      await browser.click("#step-first");
      await until("the first step", stepLine, (line) => line === '    std::cout << "Podaj dlugosci bokow trojkata" << std::endl;');
      assert.equal(await browser.evaluate(byId, "reached"), "Program wykonał 17 z 22 wierszy z kodem. Nie wykonał jeszcze wierszy 27, 28, 32, 34 i 46: dla jakich danych program do nich dojdzie?");
      t.diagnostic(`${engine}: the build took ${took} ms`);
    });

    test("a build error shown at its line, with Polish words; the original put back", async () => {
      await pasteProgram(changed.replace("std::cin >> b;", "std::cin >> b"), "    std::cin >> b");
      await browser.click("#build");
      await status(/^Program się nie kompiluje/, 180);
      assert.match(await browser.evaluate(byId, "build-words"), /^Wiersz 20: Brakuje średnika \(;\)\./);
      assert.match(await browser.evaluate(byId, "build-said"), /^main\.cpp:20:\d+: error: expected ';' after expression/);
      await until("the line marked", marked, (lines) => lines.join() === "    std::cin >> b");
      // The program built before still runs.
      assert.match(await browser.evaluate(byId, "screen"), /Trojkat ma trzy rozne boki/);
      await browser.click("#original");
      await until("the original text", editorText, (got) => got.includes('"Jest to trojkat roznoboczny"') && !got.includes("Trojkat ma trzy"));
      // (What runs is still the program changed and built before.)
      assert.match(await browser.evaluate(byId, "edit-state"), /^Kod w edytorze różni się od uruchomionego programu/);
    });

    if (engine === "chromium")
      test("axe-core finds no accessibility violations, light and dark, with the compiler's words shown; on a phone and at 200 %, nothing scrolls sideways, the code's lines wrapped", async () => {
        const axe = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
        await pasteProgram(changed.replace("std::cin >> b;", "std::cin >> b"), "    std::cin >> b");
        await browser.click("#build");
        await status(/^Program się nie kompiluje/, 180);
        await browser.evaluate(axe);
        for (const scheme of ["light", "dark"]) {
          await browser.page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
          await browser.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)))); // (the editor drawn anew)
          const violations = await browser.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`));
          assert.deepEqual(violations, [], `in the ${scheme} colour scheme`);
        }
        await browser.page.emulateMediaFeatures([]);
        // By keys alone: Tab indents in the editor; Esc, then Tab, leaves it for „Uruchom”.
        // (A click may select, as the editor scrolls under it: Esc would
        // first let go of the selection. The cursor put by keys instead.)
        await browser.click("#code .cm-line");
        await browser.press("Control+Home");
        await browser.press("Escape");
        await browser.press("Tab");
        assert.equal(await browser.evaluate(() => document.activeElement.id), "build");
        for (const viewport of [{ width: 360, height: 740, isMobile: true, hasTouch: true }, { width: 640, height: 400 }]) {
          await browser.page.setViewport(viewport);
          await new Promise((resolve) => setTimeout(resolve, 200)); // (the editor measures, then draws)
          const widths = await browser.evaluate(() => {
            const scroller = document.querySelector("#code .cm-scroller");
            return { page: document.documentElement.scrollWidth, code: scroller.scrollWidth, shown: scroller.clientWidth };
          });
          assert.ok(widths.page <= viewport.width && widths.code <= widths.shown, `${viewport.width} by ${viewport.height}: ${JSON.stringify(widths)}`);
        }
        await browser.viewport(1280, 900);
        await browser.click("#original");
      });

    test("a new program made, listed, built and run; a name that is not a C++ name refused", async () => {
      await browser.click("#new-name");
      await browser.keys("2x");
      await browser.press("Enter");
      // (The field asks for a C++ name, so the form is not sent.)
      assert.equal(await browser.evaluate(() => document.querySelectorAll("#programs li").length), 7);
      await browser.evaluate(() => (document.getElementById("new-name").value = ""));
      // A name taken: said beside the form, where the list is.
      await browser.keys("sidekind");
      await browser.press("Enter");
      await until("the name taken", byId, (text) => text === "Program sidekind jest już na liście.", 10, "new-status");
      await browser.evaluate(() => (document.getElementById("new-name").value = ""));
      await browser.keys("powitanie");
      await browser.press("Enter");
      await status(/^Program skompilowany i uruchomiony\.$/, 180);
      await until("the new program's screen", byId, (text) => text === "Witaj!\n", 60, "screen");
      assert.equal(await browser.evaluate(byId, "program-name"), "powitanie");
      assert.equal(await browser.evaluate(() => document.querySelector("#programs li:last-child button").textContent), "powitanie – nowy program");
      assert.equal(await browser.evaluate(() => location.hash), "#powitanie");
      await until("its text", editorText, (got) => got.includes('std::cout << "Witaj!\\n";'));
      // A function typed key by key, as a learner types it: indented by 4
      // spaces, its braces once each.
      await browser.evaluate(() => document.querySelector("#code .cm-content").focus() ?? true);
      await browser.press("Control+End");
      for (const line of ["int f()", "{", "return 1;", "}"]) {
        await browser.keys(line);
        if (line !== "}") await browser.press("Enter");
      }
      await until("the function typed", editorText, (got) => got.endsWith("}\nint f()\n{\n    return 1;\n}"));
      await browser.open(`${pageUrl}#sidekind`);
    });

    test("a program's files: added, read and written by it once built, kept when the page is opened again, removed", async () => {
      const summing = [
        "// Suma dwóch liczb z pliku dane.txt, zapisana też w pliku wynik.txt.",
        "#include <fstream>",
        "#include <iostream>",
        "",
        "int main()",
        "{",
        '    std::ifstream dane("dane.txt");',
        "    int a, b;",
        "    if (!(dane >> a >> b)) {",
        '        std::cout << "Brak danych\\n";',
        "        return 1;",
        "    }",
        '    std::ofstream("wynik.txt") << a + b << "\\n";',
        '    std::cout << "Suma: " << a + b << "\\n";',
        "}",
        "",
      ].join("\n");
      await browser.open(`${pageUrl}#evenum`);
      await until("the editor's text", editorText, (got) => got.includes("parzyst"));
      await pasteProgram(summing, '    std::ofstream("wynik.txt") << a + b << "\\n";');
      const fileStatus = () => document.getElementById("edit-files-status").textContent;
      // A name no file may have, then a good one: its text typed in its field.
      await browser.click("#add-file-name");
      await browser.keys("../dane.txt");
      await browser.press("Enter");
      await until("the name refused", fileStatus, (text) => text === "„../dane.txt” nie może być nazwą pliku: nie może zawierać znaku / ani \\ ani zaczynać się od kropki.");
      await browser.evaluate(() => (document.getElementById("add-file-name").value = ""));
      await browser.keys("dane.txt");
      await browser.press("Enter");
      await until("the file added", fileStatus, (text) => text === "Plik dane.txt dodany: wpisz jego treść.");
      assert.equal(await browser.evaluate(() => document.activeElement.labels[0].textContent), "Plik dane.txt");
      await browser.keys("3 4");
      await browser.click("#build");
      await status(/^Program skompilowany i uruchomiony\.$/, 180);
      await until("its answer", byId, (text) => text === "Suma: 7\n", 60, "screen");
      await until("the file it wrote", byId, (text) => text.includes("wynik.txt") && text.includes("7\n"), 10, "files-list");
      // A change of the file is the program's from its next build on.
      await browser.click("#edit-files-list textarea");
      await browser.press("End");
      await browser.keys("0");
      await until("the files said changed", byId, (text) => /^Pliki programu różnią się od tych, z którymi go uruchomiono/.test(text), 10, "edit-state");
      // Opened again: the files are there, as they were left.
      await browser.open("about:blank");
      await browser.open(`${pageUrl}#evenum`);
      await until("the file kept", () => Array.from(document.querySelectorAll("#edit-files-list textarea"), (field) => `${field.labels[0].textContent}: ${field.value}`).join(), (got) => got === "Plik dane.txt: 3 40");
      await browser.evaluate(() => (window.confirm = () => true));
      await browser.click("#edit-files-list button");
      await until("the file removed", fileStatus, (text) => text === "Plik dane.txt usunięty.");
      await until("the editor's text", editorText, (got) => got.includes("Brak danych"));
      await browser.click("#build");
      await status(/^Program skompilowany i uruchomiony\.$/, 180);
      await until("no file to read", byId, (text) => text === "Brak danych\n", 60, "screen");
      await browser.click("#original");
      await until("the original text", editorText, (got) => got.includes("parzyst"));
      await browser.open(`${pageUrl}#sidekind`);
    });

    // (In a browser of its own: in Chromium, the editor's page opened again
    // in the tab where a page was saved and opened has been stopped.)
    test("a teacher's page: two programs written in the editor, saved as a light page, which runs them step by step with no compiler in it", async (t) => {
      const browser = await launch(engine, { headful: true });
      const until = (...args) => waitFor(browser, ...args);
      try {
        await browser.viewport(1280, 900);
        await browser.open(`${pageUrl}#sidekind`);
        for (const name of ["witaj", "podwojenie"]) {
          // (Focused, not clicked: the list grows above the field as a
          // program is made, and a click may land where it was.)
          await browser.evaluate(() => document.getElementById("new-name").focus() ?? true);
          await browser.keys(name);
          await browser.press("Enter");
          await until("the new program", byId, (text) => text === name, 180, "program-name");
        }
        await pasteProgram(doubled, '    std::cout << 2 * n << "\\n";', browser);
        // What is saved is what the editor holds, built or not; a program
        // made is chosen for the page.
        const chosen = () => Array.from(document.querySelectorAll("#save-programs input:checked"), (box) => box.value);
        assert.deepEqual(await browser.evaluate(chosen), ["witaj", "podwojenie"]);
        await browser.click("#save-title");
        await browser.press("Control+a");
        await browser.keys("Zadania na środę");
        // The file the browser would save, kept in the page instead.
        await browser.evaluate(() => {
          const made = URL.createObjectURL;
          URL.createObjectURL = (blob) => {
            if (blob.type === "text/html") blob.text().then((text) => (window.savedPage = text));
            return made(blob);
          };
          const click = HTMLAnchorElement.prototype.click;
          HTMLAnchorElement.prototype.click = function () {
            if (!this.download.endsWith(".html")) click.call(this);
          };
        });
        const started = Date.now();
        await browser.click("#save");
        await until("the page saved", byId, (text) => text.startsWith("Strona zapisana w pliku zadania-na-srode.html"), 240, "save-status");
        t.diagnostic(`${engine}: the page took ${Date.now() - started} ms`);
        const saved = await until("the page's text", () => window.savedPage ?? "", (text) => text.length > 0);
        assert.ok(saved.length <= 262144, `${saved.length} bytes`);
        assert.doesNotMatch(saved, /data-compiler-file|id="compiler"|id="light-page"|data-optimiser|id="code"/);
        const folder = mkdtempSync(join(tmpdir(), "teacher-"));
        try {
          const file = join(folder, "zadania-na-srode.html");
          writeFileSync(file, saved);
          await browser.open(pathToFileURL(file).href);
          assert.equal(await browser.evaluate(() => document.querySelector("h1").textContent), "Zadania na środę");
          assert.equal(await browser.evaluate(() => Array.from(document.querySelectorAll("#programs button"), (b) => b.textContent).join("|")), "witaj – Nowy program.|podwojenie – Podwaja liczbę.");
          await browser.click('#programs button[data-program="podwojenie"]');
          await until("the prompt", byId, (text) => text === "Podaj liczbe: ", 60, "screen");
          await browser.type("21");
          await browser.press("Enter");
          await until("the answer", byId, (text) => text === "Podaj liczbe: 21\n42\n", 10, "screen");
          await until("the last step", stepLine, (line) => line === "}");
          await browser.click("#step-first");
          await until("the first step", stepLine, (line) => line === '    std::cout << "Podaj liczbe: ";');
          // The other program, by its address.
          await browser.open(`${pathToFileURL(file).href}#witaj`);
          await until("the other program", byId, (text) => text === "Witaj!\n", 60, "screen");
        } finally {
          rmSync(folder, { recursive: true, force: true });
        }
      } finally {
        await browser.close();
      }
    });

    test("the changed text kept after the page is opened again, and the compiler with its headers, kept by the browser; a link to it, with its input, opens it in a new browser, built and run", async () => {
      await pasteProgram(changed, '        std::cout << "Trojkat ma trzy rozne boki";');
      await browser.open("about:blank");
      await browser.open(`${pageUrl}#sidekind`);
      // (The changed line, near the end, in view: the editor draws the lines in view.)
      await until("the program's text", editorText, (got) => got.startsWith(sidekind.slice(0, sidekind.indexOf("\n"))));
      await browser.evaluate(() => document.querySelector("#code .cm-content").focus() ?? true);
      await browser.press("Control+End");
      await until("the text kept", editorText, (got) => got.includes('"Trojkat ma trzy rozne boki"'));
      assert.match(await browser.evaluate(byId, "edit-state"), /^Kod w edytorze różni się od uruchomionego programu/);
      await status(/^Kompilator jest gotowy\.$/, 120);
      // Its files unpacked and sidekind's headers precompiled, when the page
      // was opened first, loaded from what the browser kept.
      assert.equal(await browser.evaluate(() => document.getElementById("build-status").dataset.compiler), "kept");
      const kept = await browser.evaluate(keptFiles);
      for (const file of ["llvm-resources.tar", "llvm.core.wasm", "llvm.core2.wasm", "llvm.core3.wasm", "llvm.core4.wasm"]) assert.ok(kept.includes(`compiler/${file}`), kept.join());
      assert.ok(kept.includes("header/cfloat cmath iostream"), kept.join());
      await browser.click("#build");
      await status(/^Program skompilowany i uruchomiony\.$/, 180);
      assert.equal(await browser.evaluate(byId, "edit-state"), "");
      await browser.type("3 4");
      await browser.press("Enter");
      await until("the prompt", byId, (text) => text.endsWith("bouk "), 60, "screen");
      await browser.click("#share-input");
      await browser.click("#share");
      const link = await until("the link", () => document.getElementById("share-link").value, (value) => value.includes("#sidekind?kod="));
      assert.ok(link.startsWith(`${pageUrl}#sidekind?kod=`), link);
      const other = await launch(engine, { headful: true });
      try {
        await other.open(link);
        const seen = (id, wanted, seconds) => waitFor(other, `the link's page: ${id}`, byId, (got) => wanted.test(got), seconds, id);
        await seen("build-status", /^Program skompilowany i uruchomiony\.$/, 180);
        // What was typed, typed again: the program waits for its third side.
        await seen("screen", /^Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku 3 4\nPodaj dlugosc drugiego boku Podaj dlugosc trzeciego bouk $/, 60);
        await other.type("5");
        await other.press("Enter");
        await seen("screen", /bouk 5\nTrojkat ma trzy rozne boki\nPole wynosi 6$/);
      } finally {
        await other.close();
      }
    });
  });
}
