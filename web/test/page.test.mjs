// The web page, opened from a file in headless Chromium, Firefox and WebKit
// and typed into as a learner would. What each program writes there must be
// what the native program writes for the same input.
//
//   PAGE=<the built .html> NATIVE_PROGRAMS=<folder of native programs> \
//     PROGRAMS="<the programs, in the build's order>" \
//     [LESSONS_PAGE=<the page of tests/lessons>] \
//     [ENGINES=chromium,firefox,webkit] node --test test/page.test.mjs
//
// With LESSONS_PAGE, the page made of learner-style programs of one's own
// (tests/lessons) is tested too: their calls and local variables.
//
// (CTest gives them all, from the build.)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { engines, launch } from "../tools/browsers.mjs";
import { dialogues, screens } from "./dialogues.mjs";
import { ENGINE_DEPTHS } from "../common/limit-words.mjs";

const { PAGE, NATIVE_PROGRAMS, ENGINES, PROGRAMS, LESSONS_PAGE } = process.env;
if (!PAGE || !NATIVE_PROGRAMS || !PROGRAMS)
  throw new Error(
    "set PAGE to the built page, NATIVE_PROGRAMS to a folder holding the native programs, and PROGRAMS to their names, in order",
  );
const programs = PROGRAMS.split(" ");
const pageUrl = pathToFileURL(resolve(PAGE)).href;

// What the native program writes for these lines, as the page shows it.
function native(program, lines) {
  const run = spawnSync(join(NATIVE_PROGRAMS, program), { input: lines.map((line) => `${line}\n`).join("") });
  assert.equal(run.status, 0, `${program}: ${run.error ?? run.stderr}`);
  return new TextDecoder("windows-1250").decode(run.stdout);
}

// The page's parts, read in the page.
const screenText = () => document.getElementById("screen").textContent;
const programText = () =>
  Array.from(document.getElementById("screen").childNodes)
    .filter((node) => !node.classList?.contains("typed"))
    .map((node) => node.textContent)
    .join("");
const state = () => document.getElementById("program").dataset.state;

for (const engine of (ENGINES ?? engines.join(",")).split(",")) {
  describe(engine, () => {
    let browser;
    before(async () => {
      browser = await launch(engine);
    });
    after(() => browser?.close());

    async function until(what, fn, expected) {
      let got;
      for (const stop = Date.now() + 10000; Date.now() < stop; ) {
        got = await browser.evaluate(fn);
        if (got === expected) return;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      assert.equal(got, expected, what);
    }
    const screenShows = (text) => until("the screen", screenText, text);
    const ended = () => until("the program's state", state, "ended");
    // The page afresh, with the program open.
    async function open(program) {
      await browser.open("about:blank");
      await browser.open(`${pageUrl}#${program}`);
      await until("the program's state", state, "waiting");
    }
    // The page done with what an answer or an opened program asks of the
    // next frames (keeping the field in view scrolls the page): a click
    // found before then may land where something else has moved to.
    const settled = () => browser.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    // A step button clicked, and the page done with the scrolling the move
    // asks of the next frames, as a learner's next click comes after it.
    async function clickStep(button) {
      await browser.click(button);
      await settled();
    }
    async function enter(line) {
      await browser.type(line);
      await browser.press("Enter");
    }

    // Each dialogue of the table (dialogues.mjs): each prompt on the
    // screen before its line is typed, as a terminal shows it.
    for (const row of dialogues) {
      const { program, lines } = row;
      test(`${program} ${lines.join(" ")}: each prompt shown before its line, the native program's output`, async () => {
        const output = native(program, lines);
        const shown = screens(row, output);
        await open(program);
        for (const [i, line] of lines.entries()) {
          await screenShows(shown[i]);
          assert.equal(await browser.evaluate(state), "waiting");
          await enter(line);
        }
        await ended();
        assert.equal(await browser.evaluate(programText), output);
        assert.equal(await browser.evaluate(screenText), shown.at(-1));
      });
    }

    test("the list opens a program, which waits for its first line; its source is shown beside it", async () => {
      await browser.open("about:blank");
      await browser.open(pageUrl);
      const names = await browser.evaluate(() => Array.from(document.querySelectorAll("#programs button"), (b) => b.dataset.program));
      assert.deepEqual(names, programs);
      assert.equal(await browser.evaluate(() => document.getElementById("program").hidden), true);
      // Until its first run has answered, the program is said to be starting.
      const starting = await browser.evaluate(() => {
        document.querySelector('#programs button[data-program="giftgap"]').click();
        return ["status", "step-text"].map((id) => document.getElementById(id).textContent);
      });
      assert.deepEqual(starting, ["Program się uruchamia.", "Program się uruchamia."]);
      await screenShows("Podaj prosze ile masz lat ");
      assert.equal(await browser.evaluate(() => document.activeElement.id), "input");
      assert.equal(
        await browser.evaluate(() =>
          Array.from(document.querySelectorAll("#source li"), (li) => `${li.textContent.replace(/^ $/, "")}\n`).join(""),
        ),
        readFileSync(new URL("../../giftgap/main.cpp", import.meta.url), "utf8"),
      );
    });

    // The step by step view as it stands: the step's words, the line marked
    // in the source, the variables (the changed ones marked), the slider,
    // and the step's screen with the part of the input taken so far.
    const view = () => {
      const $ = (id) => document.getElementById(id);
      const line = Array.from(document.querySelectorAll("#source li")).findIndex((li) => li.getAttribute("aria-current") === "step");
      const rows = Array.from(document.querySelectorAll("#variables tbody tr"));
      return {
        text: $("step-text").textContent,
        line: line + 1,
        values: rows.map((row) => `${row.cells[0].textContent}=${row.cells[2].firstChild?.textContent ?? ""}`).join(" "),
        changed: rows.filter((row) => row.classList.contains("changed")).map((row) => row.cells[0].textContent).join(" "),
        slider: `${$("step-slider").value}/${$("step-slider").max}`,
        screen: $("step-screen").textContent,
        taken: Array.from($("step-screen").querySelectorAll(".taken"), (e) => e.textContent).join("|"),
      };
    };
    const at = (what) => until("the step", () => document.getElementById("step-text").textContent, what);

    test("step by step: the line the program waits on, then the line where it ends, with the variables", async () => {
      await open("sidekind");
      await at("Krok 4 z 4: wiersz 18. Tu program czeka na dane.");
      assert.deepEqual(await browser.evaluate(view), {
        text: "Krok 4 z 4: wiersz 18. Tu program czeka na dane.",
        line: 18,
        values: "a=0 b=0 c=0 p=0 P=0 h=0",
        changed: "",
        slider: "4/4",
        screen: "Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku ",
        taken: "",
      });
      // "3 4" with no more: the 4 has been read, so it waits for the third side
      await enter("3 4");
      await at("Krok 8 z 8: wiersz 22. Tu program czeka na dane.");
      assert.equal(await browser.evaluate(() => document.querySelector("#source li[aria-current]").textContent.trim()), "std::cin >> c;");
      assert.match((await browser.evaluate(view)).values, /^a=3 b=4 c=0 /);
      await enter("5");
      await at("Krok 17 z 17: wiersz 48. Tu program zakończył działanie.");
      const last = await browser.evaluate(view);
      assert.equal(last.line, 48);
      assert.equal(last.values, "a=3 b=4 c=5 p=6 P=6 h=36");
      assert.equal(last.screen, await browser.evaluate(screenText));
      assert.equal(last.taken, "3 4\n|5"); // the line break before the 5 skipped, the one after it not

      // Every step, from the first: the same lines and changes as the
      // runtime's own step list (test/steps.test.mjs).
      await clickStep("#step-first");
      const steps = [];
      for (let i = 0; i < 17; i++) {
        const { line, values, changed } = await browser.evaluate(view);
        const news = changed ? `:${changed.split(" ").map((name) => values.match(new RegExp(`(?:^| )(${name}=[^ ]*)`))[1]).join(",")}` : "";
        steps.push(`${line}${i === 16 ? "!" : ""}${news}`);
        if (i < 16) await clickStep("#step-next");
      }
      assert.equal(steps.join(" "), "16 17 18 19:a=3 20 21:b=4 22 26:c=5 31 33 36 38 39:p=6 43:h=36 44 47:P=6 48!");
    });

    test("step by step: the step's screen, and the input taken by then underlined", async () => {
      await open("sidekind");
      await enter("3");
      await enter("4");
      await at("Krok 8 z 8: wiersz 22. Tu program czeka na dane.");
      await clickStep("#step-first");
      await clickStep("#step-next");
      await clickStep("#step-next");
      await clickStep("#step-next"); // step 4: line 19, a read
      const step = await browser.evaluate(view);
      assert.equal(step.text, "Krok 4 z 8: wiersz 19, który program teraz wykona.");
      assert.equal(step.changed, "a");
      assert.equal(step.screen, "Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku 3\n");
      assert.equal(step.taken, "3"); // its line break is still unread
      // Underlined in every engine, as the hint under it says.
      assert.equal(
        await browser.evaluate(() => getComputedStyle(document.querySelector("#step-screen .taken")).textDecorationLine),
        "underline",
      );
      // Said once, by the live region, with what changed; the slider's value
      // text says the same.
      const said = "Krok 4 z 8: wiersz 19, który program teraz wykona. Nowa wartość: a = 3.";
      assert.deepEqual(
        await browser.evaluate(() => ["step-said", "step-slider"].map((id) => document.getElementById(id)).map((e, i) => (i ? e.getAttribute("aria-valuetext") : e.textContent))),
        [said, said],
      );
      await clickStep("#step-next"); // and what the program wrote on the way
      assert.equal(
        await browser.evaluate(() => document.getElementById("step-said").textContent),
        "Krok 5 z 8: wiersz 20, który program teraz wykona. Program wypisał: „Podaj dlugosc drugiego boku”.",
      );
      // A new line typed shows the new last step.
      await enter("5");
      await at("Krok 17 z 17: wiersz 48. Tu program zakończył działanie.");
    });

    test("a line with Polish letters: echoed as typed, and in the step's screen only what was taken underlined", async () => {
      // Pasted with a line after it, which the program never reads.
      await open("sidekind");
      await paste("3 żółw 5\n7\n");
      await ended();
      assert.equal(await browser.evaluate(programText), native("sidekind", ["3 żółw 5", "7"]));
      assert.equal(
        await browser.evaluate(screenText),
        `${native("sidekind", ["3 żółw 5", "7"]).replace("pierwszego boku ", "pierwszego boku 3 żółw 5\n")}7\n`,
      );
      await at("Krok 11 z 11: wiersz 48. Tu program zakończył działanie.");
      await browser.evaluate(() => {
        const slider = document.getElementById("step-slider");
        slider.value = 6; // line 21: a has taken "3 ", b failed on "ż"
        slider.dispatchEvent(new Event("input"));
      });
      const step = await browser.evaluate(view);
      assert.equal(step.line, 21);
      assert.equal(step.screen, "Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku 3 żółw 5\nPodaj dlugosc drugiego boku ");
      assert.equal(step.taken, "3 ");
    });

    test("step by step by keyboard: the arrow keys, Home and End, and the slider", async () => {
      await open("divtest");
      await enter("7 0");
      await at("Krok 4 z 4: wiersz 18. Tu program zakończył działanie.");
      await clickStep("#step-last"); // at the last step already: the focus stays on it
      assert.equal(await browser.evaluate(() => document.activeElement.id), "step-last");
      await browser.press("ArrowLeft");
      await at("Krok 3 z 4: wiersz 13, który program teraz wykona.");
      await browser.press("Home");
      await at("Krok 1 z 4: wiersz 9, który program teraz wykona.");
      assert.equal(await browser.evaluate(() => document.getElementById("step-back").getAttribute("aria-disabled")), "true");
      await browser.press("ArrowRight");
      await at("Krok 2 z 4: wiersz 12, który program teraz wykona.");
      assert.equal((await browser.evaluate(view)).values, "a=7 b=0");
      await browser.press("End");
      await at("Krok 4 z 4: wiersz 18. Tu program zakończył działanie.");
      await browser.evaluate(() => document.getElementById("step-slider").focus());
      await browser.press("ArrowLeft");
      await at("Krok 3 z 4: wiersz 13, który program teraz wykona.");
      // The arrows in the line field move its caret, as ever.
      await browser.evaluate(() => document.getElementById("input").focus());
      await browser.press("ArrowLeft");
      await at("Krok 3 z 4: wiersz 13, który program teraz wykona.");
    });

    test("a program that waits part-way through a line: the last step shows what it has read so far", async () => {
      await open("divtest");
      await enter("12");
      await until("the step's screen", () => document.getElementById("step-screen").textContent, "12\n");
      assert.deepEqual(await browser.evaluate(view), {
        text: "Krok 2 z 2: wiersz 9. Tu program czeka na dane.",
        line: 9,
        values: "a=12 b=0",
        changed: "a",
        slider: "2/2",
        screen: "12\n",
        taken: "12\n",
      });
      // Typing while an earlier step is shown brings the view to the last,
      // and a screen reader is told.
      await clickStep("#step-first");
      await at("Krok 1 z 2: wiersz 9, który program teraz wykona.");
      await browser.evaluate(() => document.getElementById("input").focus());
      await enter("5");
      await at("Krok 5 z 5: wiersz 18. Tu program zakończył działanie.");
      assert.match(
        await browser.evaluate(() => document.getElementById("step-said").textContent),
        /^Nowe dane: widok przeszedł do ostatniego kroku\. Krok 5 z 5: wiersz 18\. Tu program zakończył działanie\./,
      );
    });

    test("the live region starts afresh with another program and with a new run; the step's screen is a named region", async () => {
      await open("divtest");
      await enter("7 0");
      await at("Krok 4 z 4: wiersz 18. Tu program zakończył działanie.");
      await clickStep("#step-first");
      await until("the live region", () => document.getElementById("step-said").textContent !== "", true);
      await browser.click('#programs button[data-program="evenum"]');
      await until("the program", openProgram, "evenum");
      assert.equal(await browser.evaluate(() => document.getElementById("step-said").textContent), "");
      await until("the program's state", state, "waiting");
      await settled();
      await browser.click('#programs button[data-program="divtest"]');
      await until("the program", openProgram, "divtest");
      await settled();
      await clickStep("#step-first");
      await until("the live region", () => document.getElementById("step-said").textContent !== "", true);
      await browser.click("#restart");
      await until("the program's state", state, "waiting");
      assert.equal(await browser.evaluate(() => document.getElementById("step-said").textContent), "");
      assert.deepEqual(
        await browser.evaluate(() => {
          const screen = document.getElementById("step-screen");
          return [screen.getAttribute("role"), document.getElementById(screen.getAttribute("aria-labelledby")).textContent];
        }),
        ["region", "Ekran w tym kroku"],
      );
    });

    test("text typed after the end begins a line of its own, apart from the answer", async () => {
      await open("giftgap");
      await enter("5");
      await ended();
      await enter("6");
      await screenShows(`Podaj prosze ile masz lat 5\n${native("giftgap", ["5"]).split("lat ")[1]}6\n`);
      // The answer's last line ends above where the typed text begins.
      const lines = await browser.evaluate(() => {
        const typed = document.querySelector("#screen .after");
        const range = document.createRange();
        range.selectNodeContents(typed.previousSibling);
        const rects = (list) => Array.from(list).filter((rect) => rect.width > 0);
        return { answer: rects(range.getClientRects()).at(-1).bottom, typed: rects(typed.getClientRects())[0].top };
      });
      assert.ok(lines.typed >= lines.answer - 1, JSON.stringify(lines));
    });

    test("divprompt writes the zero-divisor message with its Polish letter", async () => {
      await open("divprompt");
      await enter("5 0");
      await ended();
      assert.match(await browser.evaluate(screenText), /Nie można dzielic przez zero\n$/);
    });

    test("Ctrl+D sends the text typed so far, and on an empty line ends the input", async () => {
      await open("evenum");
      await browser.type("7");
      await browser.press("Control+d");
      await screenShows("Sprawdzamy czy liczba jest parzysta\n7");
      assert.equal(await browser.evaluate(state), "waiting"); // the number might go on
      await browser.press("Control+d");
      await ended();
      await screenShows("Sprawdzamy czy liczba jest parzysta\n7liczba nieparzysta");
    });

    // Wherever the focus is in the program's part of the page.
    for (const [where, focus] of [
      ["in the field", async () => {}],
      ["on the screen", () => browser.evaluate(() => document.getElementById("screen").focus())],
      ["on the page, after a click on the program's text", () => browser.click("#screen-label")],
    ])
      test(`Ctrl+D on an empty field ends the input, the focus ${where}`, async () => {
        await open("signcheck");
        await focus();
        await browser.press("Control+d");
        await ended();
        await screenShows("jest to zero");
      });

    test("the end-of-input button ends the input", async () => {
      await open("maxpick");
      await browser.click("#end");
      await ended();
      assert.equal(await browser.evaluate(programText), native("maxpick", []));
    });

    test("a restart runs the program again from its start", async () => {
      await open("sidekind");
      await enter("1 2 3");
      await ended();
      await browser.click("#restart");
      await screenShows("Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku ");
      assert.equal(await browser.evaluate(state), "waiting");
      await enter("3 4 5");
      await ended();
      assert.equal(await browser.evaluate(programText), native("sidekind", ["3 4 5"]));
    });

    test("a line entered after a pause is answered at once, before anything else runs on the page", async () => {
      await open("sidekind");
      await new Promise((resolve) => setTimeout(resolve, 500)); // a pause, as a learner types
      // The line entered, and the answer on the screen before any task (a
      // message from a worker, a timer, a frame) has run: two tasks queued
      // beside it say whether one has.
      const expected = native("sidekind", ["3 4 5"]).replace("boku ", "boku 3 4 5\n");
      const { shown, taskRan } = await browser.evaluate(
        (expected) =>
          new Promise((resolve) => {
            const screen = document.getElementById("screen");
            let taskRan = false;
            const channel = new MessageChannel();
            channel.port1.onmessage = () => (taskRan = true);
            channel.port2.postMessage(0);
            setTimeout(() => (taskRan = true), 0);
            new MutationObserver(() => {
              if (screen.textContent === expected) resolve({ shown: screen.textContent, taskRan });
            }).observe(screen, { childList: true, subtree: true, characterData: true });
            document.getElementById("input").value = "3 4 5";
            document.getElementById("line").requestSubmit();
          }),
        expected,
      );
      assert.equal(shown, expected);
      assert.equal(taskRan, false, "a task ran before the answer showed");
    });

    // Through the clipboard, as a learner pastes (browsers.mjs).
    const paste = (text) => browser.paste(text);

    test("pasted lines are entered one by one; the rest stays in the field", async () => {
      await open("sidekind");
      await paste("3 4 5\n");
      await ended();
      assert.equal(await browser.evaluate(programText), native("sidekind", ["3 4 5"]));

      await open("maxpick");
      await paste("1\r\n3\r\n2");
      await screenShows("Sprawdzamy ktora z liczb jest najwieksza\nPodaj liczbe a 1\nPodaj liczbe b 3\nPodaj liczbe c ");
      assert.equal(await browser.evaluate(() => document.getElementById("input").value), "2");
      await browser.press("Enter");
      await ended();
      assert.equal(await browser.evaluate(programText), native("maxpick", ["1", "3", "2"]));
    });

    test("a paste of 5,000 lines: the program reads them all, each shown where it is read", async () => {
      const lines = [...Array(4999).fill(""), "7"];
      await open("evenum");
      await paste(`${lines.join("\n")}\n`);
      await ended();
      assert.equal(await browser.evaluate(programText), native("evenum", lines));
      assert.equal(await browser.evaluate(screenText), `Sprawdzamy czy liczba jest parzysta\n${"\n".repeat(4999)}7\nliczba nieparzysta`);
    });

    test("what the program never reads is shown after its last output", async () => {
      await open("maxpick");
      await paste("1\n3\n2\n4\n5\n");
      await ended();
      assert.equal(await browser.evaluate(programText), native("maxpick", ["1", "3", "2", "4", "5"]));
      assert.match(await browser.evaluate(screenText), /Podaj liczbe c 2\nNajwieksza jest liczba b4\n5\n$/);
    });

    test("a line longer than a read is echoed whole, once", async () => {
      const line = `${" ".repeat(2000)}3 4 5`;
      await open("sidekind");
      // Put in the field at once: typed key by key, it would take seconds.
      await browser.evaluate((line) => (document.getElementById("input").value = line), line);
      await browser.press("Enter");
      await ended();
      assert.equal(await browser.evaluate(programText), native("sidekind", [line]));
      assert.equal(await browser.evaluate(screenText).then((text) => text.split(line).length - 1), 1);
    });

    test("a line longer than the field holds goes to the program whole, and the page says so", async () => {
      const line = `3 4${" ".repeat(70000)}5`;
      await open("sidekind");
      await paste(line);
      await until("the status", () => document.getElementById("status").textContent.includes("za długi na to pole"), true);
      assert.equal(await browser.evaluate(() => document.getElementById("input").value), "");
      await browser.press("Enter");
      await ended();
      // A line this long is drawn a few boxes a frame: the answer follows it.
      await until("the program's output", programText, native("sidekind", [line]));
      assert.equal(await browser.evaluate(screenText).then((text) => text.split(line).length - 1), 1);
      // The step's screen shows the end of it, as it shows the last lines
      // (drawn in a frame of its own, after the screen's).
      const tail = native("sidekind", [line]).split("bouk ")[1];
      await until("the step's screen", `document.getElementById("step-screen").textContent.endsWith(${JSON.stringify(tail)})`, true);
      const stepScreen = await browser.evaluate(() => document.getElementById("step-screen").textContent);
      assert.ok(stepScreen.startsWith("(…)") && stepScreen.length < 20000, `${stepScreen.length} characters`);
      // It runs on after the prompt, and the screen copies as it was written and typed.
      const start = await browser.evaluate(() => {
        const range = document.createRange();
        range.selectNodeContents(document.getElementById("screen"));
        const rects = Array.from(range.getClientRects());
        const prompt = rects.find((rect) => rect.width > 0);
        const typed = document.querySelector("#screen .typed").getClientRects()[0];
        return { prompt: Math.round(prompt.top), typed: Math.round(typed.top) };
      });
      assert.ok(start.typed < start.prompt + 40, JSON.stringify(start)); // on the prompt's last line, not below it
      await browser.evaluate(() => {
        const range = document.createRange();
        range.selectNodeContents(document.getElementById("screen"));
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
        document.getElementById("screen").focus();
      });
      await browser.press("Control+c");
      await browser.evaluate(() => {
        const box = document.createElement("textarea");
        box.id = "pasted";
        document.body.prepend(box);
        box.focus();
      });
      await browser.press("Control+v");
      await until("the copied screen", () => document.getElementById("pasted").value === document.getElementById("screen").textContent, true);
    });

    // The open program's name, or "" when the list is shown alone.
    const openProgram = () =>
      document.getElementById("program").hidden ? "" : document.getElementById("program-name").textContent;

    test("Back and Forward move between the programs opened and the list; nothing typed is lost", async () => {
      await browser.open("about:blank");
      await browser.open(pageUrl);
      await browser.click('#programs button[data-program="sidekind"]');
      await screenShows("Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku ");
      await browser.type("12");
      await settled();
      await browser.click('#programs button[data-program="maxpick"]');
      await until("the program", openProgram, "maxpick");
      assert.match(await browser.evaluate(() => document.title), /^maxpick – /);
      // The dialogue shown again is not read out again: the log is quiet
      // as its content comes back, and speaks again after.
      await browser.evaluate(() => {
        const screen = document.getElementById("screen");
        window.liveAsFilled = [];
        new MutationObserver(() => window.liveAsFilled.push(screen.getAttribute("aria-live"))).observe(screen, { childList: true });
      });
      await browser.back();
      await until("the program", openProgram, "sidekind");
      await until("the log speaking again", () => document.getElementById("screen").getAttribute("aria-live"), null);
      assert.deepEqual(await browser.evaluate(() => window.liveAsFilled), ["off"]);
      assert.equal(await browser.evaluate(() => location.hash), "#sidekind");
      assert.equal(await browser.evaluate(() => document.getElementById("input").value), "12");
      await browser.back();
      await until("the program", openProgram, "");
      await browser.forward();
      await until("the program", openProgram, "sidekind");
      await browser.forward();
      await until("the program", openProgram, "maxpick");
    });

    test("an address that names no program says so and lists the programs", async () => {
      await browser.open("about:blank");
      await browser.open(`${pageUrl}#SIDEKIND`);
      await until(
        "the notice",
        () => !document.getElementById("notice").hidden && document.getElementById("notice").textContent,
        `Nie ma programu „SIDEKIND”. Wybierz jeden z programów z listy: ${programs.join(", ")}.`,
      );
      assert.equal(await browser.evaluate(openProgram), "");
    });

    test("keys and a paste after the end start nothing: what is typed shows, marked as typed, after the answer", async () => {
      await open("signcheck");
      await enter("5");
      await ended();
      await enter("7");
      await paste("8\n9\n");
      await screenShows("5\nliczba dodatnia7\n8\n9\n");
      assert.equal(await browser.evaluate(programText), native("signcheck", ["5"]));
      assert.equal(await browser.evaluate(state), "ended");
      assert.equal(await browser.evaluate(() => document.activeElement.id), "input");
    });

    // Every read of the layout, and every scroll (which lays the page out
    // first where it must), as the page makes them, put into the page by
    // the test: each must come inside the one frame callback the page asks
    // for at a time, and never after the page has written to the document
    // in that callback (the layout just read would be laid out anew at
    // once). `window.layoutProbe` holds what it saw: the reads outside a
    // frame, the reads after a write, the frames, and the most frames asked
    // for at once. It is done when it starts counting.
    function probeLayout() {
      const seen = { outside: [], afterWrites: [], frames: 0, pending: 0, mostPending: 0 };
      const written = new MutationObserver(() => {});
      written.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
      let inFrame = false;
      let wrote = false;
      const ask = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (fn) => {
        seen.mostPending = Math.max(seen.mostPending, ++seen.pending);
        return ask((time) => {
          seen.pending--;
          seen.frames++;
          written.takeRecords();
          [inFrame, wrote] = [true, false];
          try {
            fn(time);
          } finally {
            inFrame = false;
          }
        });
      };
      const layout = (name) => {
        if (!inFrame) seen.outside.push(name);
        else if ((wrote ||= written.takeRecords().length > 0)) seen.afterWrites.push(name);
      };
      const wrap = (proto, names) => {
        for (const name of names) {
          const { get, set, value, ...rest } = Object.getOwnPropertyDescriptor(proto, name);
          if (value)
            Object.defineProperty(proto, name, { ...rest, value(...args) { layout(name); return value.apply(this, args); } });
          else
            Object.defineProperty(proto, name, {
              ...rest,
              get() { layout(name); return get.call(this); },
              ...(set && { set(to) { layout(`${name}=`); set.call(this, to); } }),
            });
        }
      };
      wrap(Element.prototype, ["getBoundingClientRect", "getClientRects", "scrollIntoView", "scrollTop", "scrollLeft", "scrollHeight", "scrollWidth", "clientHeight", "clientWidth"]);
      wrap(HTMLElement.prototype, ["offsetTop", "offsetLeft", "offsetHeight", "offsetWidth", "offsetParent", "innerText"]);
      window.layoutProbe = seen;
      // Counted from two frames on: a frame the page asked for before the
      // probe was put in runs without it.
      return new Promise((done) => ask(() => ask(() => done(Object.assign(seen, { outside: [], afterWrites: [], frames: 0 })))));
    }

    test("the page draws through its one scheduler: the layout read only before a frame's writes, one frame asked for at a time", async () => {
      await open("sidekind");
      await browser.evaluate(probeLayout);
      const probe = () => browser.evaluate(() => window.layoutProbe);
      // Quiet: no frame asked for, and none drawn for a while.
      const quiet = async () => {
        for (let last = -1; ; await new Promise((resolve) => setTimeout(resolve, 150))) {
          const { frames, pending } = await probe();
          if (pending === 0 && frames === last) return frames;
          last = frames;
        }
      };
      // A burst of lines, each answered, and the step view after it.
      for (const line of ["3", "4", "5"]) await enter(line);
      await ended();
      await at("Krok 17 z 17: wiersz 48. Tu program zakończył działanie.");
      // Three answers at most, each drawn with a frame to keep the screen's
      // end in view, two for the step view (drawn in the frame after the
      // screen's) and one for its scroll.
      assert.ok((await quiet()) <= 12, `${(await probe()).frames} frames`);
      // Moves through the steps, another program opened and this one again.
      await browser.evaluate(() => document.getElementById("step-last").focus());
      for (const key of ["Home", "ArrowRight", "ArrowRight", "End", "ArrowLeft"]) await browser.press(key);
      await at("Krok 16 z 17: wiersz 47, który program teraz wykona.");
      await browser.evaluate(() => document.querySelector('#programs button[data-program="evenum"]').click());
      await until("the program's state", state, "waiting");
      await browser.evaluate(() => document.querySelector('#programs button[data-program="sidekind"]').click());
      await until("the program's state", state, "ended");
      await quiet();
      const { outside, afterWrites, mostPending } = await probe();
      assert.deepEqual({ outside, afterWrites, mostPending }, { outside: [], afterWrites: [], mostPending: 1 });
    });

    test("a burst of lines that runs past the end: the answer stays, the rest shows as typed", async () => {
      await open("sidekind");
      for (const line of ["3", "4", "5", "6", "7"]) await enter(line);
      await ended();
      await screenShows(
        "Podaj dlugosci bokow trojkata\nPodaj dlugosc pierwszego boku 3\nPodaj dlugosc drugiego boku 4\n" +
          "Podaj dlugosc trzeciego bouk 5\nJest to trojkat roznoboczny\nPole wynosi 66\n7\n",
      );
      assert.equal(await browser.evaluate(programText), native("sidekind", ["3", "4", "5"]));
    });

    test("keys typed at once after opening a program reach it", async () => {
      await browser.open("about:blank");
      await browser.open(pageUrl);
      await browser.click('#programs button[data-program="divtest"]');
      await browser.keys("9");
      await browser.press("Enter");
      await browser.keys("3");
      await browser.press("Enter");
      await ended();
      await screenShows(`9\n3\n${native("divtest", ["9", "3"])}`);
    });

    test("a malformed address (#%) says once that no program has that name, and the notice takes the focus", async () => {
      await browser.open("about:blank");
      await browser.open(pageUrl);
      await browser.evaluate(() => {
        window.notices = 0;
        const notice = document.getElementById("notice");
        new MutationObserver((records) => (window.notices += records.length)).observe(notice, { childList: true });
        location.hash = "%";
      });
      await until(
        "the notice",
        () => !document.getElementById("notice").hidden && document.getElementById("notice").textContent,
        `Nie ma programu „%”. Wybierz jeden z programów z listy: ${programs.join(", ")}.`,
      );
      assert.equal(await browser.evaluate(() => document.activeElement.id), "notice");
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await browser.evaluate(() => window.notices), 1);
    });

    test("nothing is loaded but the file itself", async () => {
      await open("sidekind");
      await enter("3 4 5");
      await ended();
      assert.deepEqual(await browser.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name)), []);
      if (browser.requests) {
        const page = pageUrl.split("#")[0];
        // data: (the icon) and blob: (the worker's code) come from the page itself
        const others = browser.requests.filter(
          (url) => url.split("#")[0] !== page && url !== "about:blank" && !url.startsWith("data:") && !url.startsWith("blob:"),
        );
        assert.deepEqual(others, []);
      }
    });

    if (engine === "chromium") {
      test("axe-core finds no accessibility violations, on the first view of a desktop's window and with a program open", async () => {
        const axe = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
        await browser.page.setViewport({ width: 1280, height: 800 });
        await browser.open("about:blank");
        await browser.open(pageUrl);
        await browser.evaluate(axe);
        assert.deepEqual(
          await browser.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`)),
          [],
          "with no program open",
        );
        await browser.page.setViewport({ width: 800, height: 600 });
        await open("divprompt");
        await enter("5 0");
        await ended();
        await browser.evaluate(() => document.querySelectorAll("details").forEach((d) => (d.open = true)));
        await clickStep("#step-back"); // a step with a changed value marked
        await browser.evaluate(axe);
        for (const scheme of ["light", "dark"]) {
          await browser.page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
          const violations = await browser.evaluate(async () =>
            (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`),
          );
          assert.deepEqual(violations, [], `in the ${scheme} colour scheme`);
        }
      });

      test("zoomed to 200 % (640 by 400 CSS pixels), the program's question stays in view with the field focused", async () => {
        await browser.page.setViewport({ width: 640, height: 400 });
        await browser.open("about:blank");
        await browser.open(pageUrl);
        await browser.click('#programs button[data-program="maxpick"]');
        await screenShows("Sprawdzamy ktora z liczb jest najwieksza\nPodaj liczbe a ");
        await until("the focus", () => document.activeElement.id, "input");
        const question = await browser.evaluate(() => {
          const range = document.createRange();
          range.selectNodeContents(document.getElementById("screen"));
          const { top, bottom } = Array.from(range.getClientRects()).at(-1);
          return { top, bottom, height: innerHeight };
        });
        assert.ok(question.top >= 0 && question.bottom <= question.height, JSON.stringify(question));
      });

      test("at 360 by 640 and at 200 %, the answer stays in view when the program ends, also after a long paste", async () => {
        for (const viewport of [{ width: 360, height: 640, isMobile: true, hasTouch: true }, { width: 640, height: 400 }]) {
          await browser.page.setViewport(viewport);
          await open("giftgap");
          await paste(`${"\n".repeat(60)}30\n`);
          await ended();
          await new Promise((resolve) => setTimeout(resolve, 100)); // the page draws, then keeps it in view
          const answer = await browser.evaluate(() => {
            const range = document.createRange();
            range.selectNodeContents(document.getElementById("screen"));
            const { top, bottom } = Array.from(range.getClientRects()).at(-1);
            return { top, bottom, height: innerHeight, focus: document.activeElement.id };
          });
          assert.ok(answer.top >= 0 && answer.bottom <= answer.height, `${viewport.width} by ${viewport.height}: ${JSON.stringify(answer)}`);
          assert.equal(answer.focus, "input");
        }
      });

      test("no sideways scrolling on a 360 px wide phone screen", async () => {
        await browser.page.setViewport({ width: 360, height: 740, isMobile: true, hasTouch: true });
        await open("sidekind");
        await browser.evaluate(() => document.querySelectorAll("details").forEach((d) => (d.open = true)));
        assert.equal(await browser.evaluate(() => document.documentElement.scrollWidth), 360);
      });
    }

    // As a class sees the page, on a desktop and at a projector, and as a
    // learner does, on a phone and zoomed to 200 %. (Last: the window's size
    // stays as set.)
    const windows = [
      ["1280 by 800", 1280, 800],
      ["1920 by 1080", 1920, 1080],
      ["360 by 640", 360, 640],
      ["200 % (640 by 400)", 640, 400],
    ];
    // The program's controls and screens that show, which must be none
    // with no program open.
    const shownControls = () =>
      Array.from(document.querySelectorAll("#program :is(button, input, pre, ol, table)"))
        .filter((e) => e.getClientRects().length > 0)
        .map((e) => e.id || e.tagName);
    // Those of the elements not whole in the window, with where they are.
    const outOfView = (selectors) =>
      selectors
        .map((selector) => [selector, document.querySelector(selector).getBoundingClientRect()])
        .filter(([, { top, bottom }]) => top < 0 || bottom > innerHeight)
        .map(([selector, { top, bottom }]) => `${selector} at ${Math.round(top)} to ${Math.round(bottom)} of ${innerHeight}`)
        .join(", ");
    // The window at the size, or as near as the browser lets it be, and said so.
    async function windowOf(t, width, height) {
      const got = await browser.viewport(width, height);
      if (got[0] !== width || got[1] !== height) t.diagnostic(`${engine}'s window is ${got.join(" by ")}`);
      assert.equal(got[0] >= 1152, width >= 1152, `a ${got[0]} px window`); // as wide as a desktop's, or as narrow as a phone's
    }
    for (const [size, width, height] of windows) {
      test(`${size}: no program's controls with no program open, as the page opens, at an unknown address and back at the list`, async (t) => {
        await windowOf(t, width, height);
        await browser.open("about:blank");
        await browser.open(pageUrl);
        assert.deepEqual(await browser.evaluate(shownControls), []);
        await browser.open("about:blank");
        await browser.open(`${pageUrl}#nosuch`);
        await until("the notice", () => !document.getElementById("notice").hidden, true);
        assert.deepEqual(await browser.evaluate(shownControls), []);
        await browser.click('#programs button[data-program="sidekind"]');
        await until("the program's state", state, "waiting");
        await browser.back();
        await until("the program", openProgram, "");
        assert.deepEqual(await browser.evaluate(shownControls), []);
      });

      test(`${size}: stepping keeps the step's line in view, and where the window is wide, its variables and screen too`, async (t) => {
        await windowOf(t, width, height);
        await open("sidekind");
        await enter("3 4");
        await at("Krok 8 z 8: wiersz 22. Tu program czeka na dane.");
        // The step it waits at holds what that line has read: b, and all
        // of the line typed, underlined.
        await until("the step's screen", () => document.getElementById("step-screen").textContent.endsWith("3 4\nPodaj dlugosc drugiego boku Podaj dlugosc trzeciego bouk "), true);
        const waiting = await browser.evaluate(view);
        assert.match(waiting.values, /^a=3 b=4 c=0 /);
        assert.equal(waiting.taken, "3 4\n"); // its line break too, skipped before c
        assert.equal(
          await browser.evaluate(() => getComputedStyle(document.querySelector("#step-screen .taken")).textDecorationLine),
          "underline",
        );
        const about = width >= 1152 ? ["#source li[aria-current]", "#variables", "#step-screen"] : ["#source li[aria-current]"];
        await clickStep("#step-first");
        for (let step = 2; step <= 5; step++) {
          await clickStep("#step-next");
          const text = `Krok ${step} z 8: wiersz ${[0, 16, 17, 18, 19, 20][step]}, który program teraz wykona.`;
          await at(text);
          await until(`step ${step}: ${about.join(", ")} in view`, `(${outOfView})(${JSON.stringify(about)})`, "");
          // Said once, as the slider's value text says it too.
          const [said, valueText] = await browser.evaluate(() => [
            document.getElementById("step-said").textContent,
            document.getElementById("step-slider").getAttribute("aria-valuetext"),
          ]);
          assert.ok(said.startsWith(text), said);
          assert.equal(valueText, said);
        }
      });
    }

    // Programs of one's own: the calls and their variables, step by step.
    const lessons = LESSONS_PAGE && pathToFileURL(resolve(LESSONS_PAGE)).href;
    const calls = () =>
      Array.from(document.querySelectorAll("#calls > li"), (li) =>
        [li.querySelector(".call")?.textContent ?? li.textContent, ...Array.from(li.querySelectorAll("tbody tr"), (row) => `${row.cells[0].textContent}=${row.cells[2].firstChild.textContent}`)].join(" "),
      );
    const moveTo = (step) =>
      browser.evaluate((step) => {
        const slider = document.getElementById("step-slider");
        slider.value = step;
        slider.dispatchEvent(new Event("input"));
      }, step);
    async function openLesson(program) {
      await browser.open("about:blank");
      await browser.open(`${lessons}#${program}`);
      await until("the program's state", state, "waiting");
    }

    test("a page of one's own programs: its list, described by their first comments", { skip: !lessons }, async () => {
      await browser.open(lessons);
      assert.deepEqual(
        await browser.evaluate(() => Array.from(document.querySelectorAll("#programs button"), (b) => b.textContent)),
        [
          "arrays – Tablice w rekurencji: każde wywołanie ma własną tablicę stu tysięcy liczb.",
          "average – Średnia: dzieli sumę przez liczbę ocen; przy zerze ocen dzieli przez zero.",
          "checked – Dzielenie z kontrolą: o błędzie pisze do strumienia błędów, a wynik na standardowe wyjście.",
          "countdown – Odliczanie: wypisuje liczby od 0 do n - 1, ale zapomina zwiększyć i, więc pętla nie kończy się nigdy.",
          "exam – Zadanie jak na maturze: czyta liczby z pliku liczby.txt, a odpowiedzi zapisuje w pliku wyniki.txt.",
          "factorial – Silnia: liczy n! funkcją, która wywołuje samą siebie.",
          "grade – Zaliczenie: sprawdza liczbę punktów; gdy jest spoza zakresu od 0 do 100, kończy się kodem 3.",
          "lines – Wiersze: dla każdej wczytanej liczby n wypisuje liczby od 1 do n, każdą w osobnym wierszu.",
          "multiply – Tabliczka mnożenia: wypełnia tablicę dwuwymiarową iloczynami i ją wypisuje.",
          "parse – Zamiana tekstu na liczbę: std::stoi przerywa program, gdy tekst nie zaczyna się od liczby.",
          "point – Punkt: wczytuje nazwę i współrzędne punktu, a potem przesuwa go w prawo.",
          "search – Szukanie: zwraca wskaźnik do szukanej liczby, a gdy jej nie ma, wskaźnik pusty, którego program nie sprawdza.",
          "spin – Czekanie: dla liczby ujemnej czeka bez końca, aż zmieni się zmienna, której nic nie zmienia.",
          "sumloop – Suma trzech liczb: wczytuje je do tablicy i dodaje w pętli.",
          "sumrec – Suma od 1 do n: liczy ją funkcją, która wywołuje samą siebie n razy.",
        ],
      );
      // Its title and introduction, from page.txt; nothing of our programs.
      const title = "Lekcja: pętle, funkcje i rekurencja";
      assert.deepEqual(
        await browser.evaluate(() => [document.title, ...Array.from(document.querySelectorAll("header > *"), (e) => e.textContent)]),
        [
          title,
          title,
          "Programy do lekcji o pętlach i funkcjach. Uruchom każdy z nich, wpisz dane i obejrzyj krok po kroku, co robi.",
          "W kilku są błędy, które znajdziemy razem: pętla bez końca, rekurencja zbyt głęboka, dzielenie przez zero.",
        ],
      );
      assert.doesNotMatch(
        await browser.evaluate(() => document.querySelector("main").textContent),
        /sidekind|maxpick|giftgap|divprompt|divtest|signcheck|evenum|Siedem|jedną, dwie lub trzy/,
      );
      // A program that reads before it writes: its screen says it waits (and
      // holds no text: it is the eye's only).
      await openLesson("factorial");
      assert.deepEqual(
        await browser.evaluate(() => {
          const screen = document.getElementById("screen");
          return [screen.textContent, getComputedStyle(screen, "::before").content.includes("czeka na dane")];
        }),
        ["", true],
      );
      await enter("3");
      await ended();
      assert.equal(await browser.evaluate(() => getComputedStyle(document.getElementById("screen"), "::before").content), "none");
    });

    test("a recursion step by step: each call with the line it was called from and its own n; the lines reached", { skip: !lessons }, async () => {
      await openLesson("factorial");
      await enter("3");
      await ended();
      await at("Krok 16 z 16: wiersz 20. Tu program zakończył działanie.");
      assert.deepEqual(await browser.evaluate(calls), ["main – tu jest teraz program n=3 result=6"]);
      await moveTo(11); // the third call, about to return 1
      await at("Krok 11 z 16: wiersz 10, który program teraz wykona.");
      assert.deepEqual(await browser.evaluate(calls), [
        "main n=3 result=?",
        "factorial, wywołana w wierszu 18 n=3",
        "factorial, wywołana w wierszu 11 n=2",
        "factorial, wywołana w wierszu 11 – tu jest teraz program n=1",
      ]);
      assert.equal(await browser.evaluate(() => document.querySelector("#variables tbody").textContent), "callsint3");
      assert.equal(
        await browser.evaluate(() => document.getElementById("reached").textContent),
        "Program wykonał już wszystkie 9 wierszy z kodem.",
      );
    });

    for (const [size, width, height] of windows.filter(([, width]) => width >= 1152))
      test(`${size}: a recursion 21 calls deep: the call it is in, the variables and the step's screen in view; the calls left out numbered`, { skip: !lessons }, async (t) => {
        await windowOf(t, width, height);
        await openLesson("factorial");
        await enter("21");
        await at("Krok 88 z 88: wiersz 20. Tu program zakończył działanie.");
        const inView = ["#calls > li:last-child", "#variables", "#step-screen"];
        // Down to the innermost call, and back up: a step each.
        for (const [step, start, left] of [[40, 1, ""], [62, 6, "Wywołania od 1. do 5. są tu pominięte: strona pokazuje tylko 16 ostatnich."], [87, 1, ""]]) {
          await moveTo(step);
          await until(`step ${step}: the calls' numbers`, () => [document.getElementById("calls").start, document.getElementById("calls-left-out").textContent].join(" "), `${start} ${left}`);
          await until(`step ${step}: ${inView.join(", ")} in view`, `(${outOfView})(${JSON.stringify(inView)})`, "");
          // The call it is in is whole in the calls' box, which scrolls to it.
          await until(
            `step ${step}: the call it is in, in the calls' box`,
            () => {
              const current = document.querySelector("#calls > li:last-child").getBoundingClientRect();
              const box = document.getElementById("calls").getBoundingClientRect();
              const [top, bottom, boxTop, boxBottom] = [current.top, current.bottom, box.top, box.bottom].map(Math.round);
              return top >= boxTop && bottom <= boxBottom + 1 ? "" : `the call at ${top} to ${bottom}, its box ${boxTop} to ${boxBottom}`;
            },
            "",
          );
        }
        await browser.viewport(1280, 800);
      });

    test("a two-dimensional array: a grid of its elements, those just changed marked", { skip: !lessons }, async () => {
      await openLesson("multiply");
      await enter("2");
      await at("Krok 33 z 33: wiersz 20. Tu program zakończył działanie.");
      const grid = () =>
        Array.from(document.querySelectorAll("#calls table.grid tbody tr"), (row) =>
          Array.from(row.cells, (cell) => (cell.classList.contains("changed") ? `*${cell.firstChild.textContent}` : cell.textContent)).join(" "),
        ).join(" | ");
      const typed = () => document.querySelector("#calls table.grid").closest("tr").previousElementSibling.textContent;
      await moveTo(16); // the last element set: table[1][1] = 4
      await at("Krok 16 z 33: wiersz 13, który program teraz wykona.");
      assert.equal(await browser.evaluate(typed), "tableint[4][4]zmiana");
      assert.equal(await browser.evaluate(grid), "[0] 1 2 0 0 | [1] 2 *4 0 0 | [2] 0 0 0 0 | [3] 0 0 0 0");
    });

    test("a program stopped: „Zatrzymaj” on a loop that never ends, the field kept; a division by zero said in Polish", { skip: !lessons }, async () => {
      const stopButton = () => document.getElementById("stop").disabled;
      const statusText = () => document.getElementById("status").textContent;
      await openLesson("spin");
      assert.equal(await browser.evaluate(stopButton), true);
      await enter("-1");
      // What it wrote before its loop shows while it runs, in the steps too.
      await screenShows("-1\nCzekam...\n");
      await until("the stop button", stopButton, false);
      assert.match(await browser.evaluate(statusText), /^Program wciąż działa\. Aby go przerwać, naciśnij „Zatrzymaj”\.$/);
      await until("the step it is at", () => /^Krok \d+ z \d+: wiersz 13,/.test(document.getElementById("step-text").textContent), true);
      await browser.click("#stop");
      await until("the program's state", state, "stopped");
      assert.match(await browser.evaluate(statusText), /^Program zatrzymano w wierszu 13\. Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”\.$/);
      assert.deepEqual(await browser.evaluate(() => [document.getElementById("stop").disabled, document.getElementById("input").disabled]), [true, false]);
      await enter("7"); // the focus back in the field: shown, never read
      await screenShows("-1\nCzekam...\n7\n");
      assert.match(await browser.evaluate(() => document.getElementById("step-screen").textContent), /Czekam\.\.\./);
      await browser.click("#restart");
      await until("the program's state", state, "waiting");
      await enter("5");
      await ended();
      await screenShows("5\nLiczba 5\n");
      await openLesson("average");
      await enter("10 0");
      await until("the program's state", state, "stopped");
      assert.match(await browser.evaluate(statusText), /został zatrzymany: dzielenie liczby całkowitej przez zero\./);
      await openLesson("parse");
      await enter("abc");
      await until("the program's state", state, "stopped");
      assert.match(await browser.evaluate(statusText), /^Funkcja biblioteki zgłosiła wyjątek std::invalid_argument \(„stoi: no conversion”\), a na tej stronie programy nie mają obsługi wyjątków, więc program został przerwany\./);
      await openLesson("search");
      await enter("7");
      await until("the program's state", state, "stopped");
      assert.match(await browser.evaluate(statusText), /^Program sięgnął do pamięci przez pusty wskaźnik \(nullptr\): pod adresem 0 nie ma żadnej zmiennej, więc program został zatrzymany/);
      await until("the step it stopped at", () => /^Krok \d+ z \d+: wiersz 18\b/.test(document.getElementById("step-text").textContent), true);
    });

    test("a program that writes 200,000 lines runs to its end: the last 1,000,000 characters on the screen, in order, those it left out counted; its last in the step's screen", { skip: !lessons }, async () => {
      await openLesson("lines");
      await enter("200000");
      await until("the last line", () => document.getElementById("screen").textContent.endsWith("\n199999\n200000\n"), true);
      const parts = await browser.evaluate(() => Array.from(document.getElementById("screen").children, (span) => [span.className, span.textContent]));
      // Atop, how many lines the screen let go of (the typed line one of them).
      const [note, ...shown] = parts;
      const [, scrolledOff] = note[1].match(/^\(Ekran mieści ostatnie 1\u00a0000\u00a0000 znaków: pominięto ([\d\u00a0]+) wcześniejsz(?:y wiersz|e wiersze|ych wierszy)\.\)$/);
      let next = Number(scrolledOff.replaceAll("\u00a0", ""));
      for (const [kind, text] of shown) {
        const left = kind.includes("left") && text.match(/^\(… tu pominięto ([\d\u00a0]+) wiersz/);
        if (left) next += Number(left[1].replaceAll("\u00a0", ""));
        else for (const line of text.split("\n").slice(0, -1)) assert.equal(line, String(next++));
      }
      assert.equal(next, 200001);
      assert.ok(shown.reduce((chars, [, text]) => chars + text.length, 0) <= 1000000);
      assert.equal(await browser.evaluate(state), "waiting");
      await clickStep("#step-last");
      assert.match(await browser.evaluate(() => document.getElementById("step-screen").textContent), /\n199999\n200000\n$/);
    });

    test("the error stream on the screen, in order with the output, red and said as such; in the step's screen too", { skip: !lessons }, async () => {
      await openLesson("checked");
      await enter("7 0");
      await ended();
      const shown = () =>
        Array.from(document.getElementById("screen").children, (span) => [span.className, span.textContent, getComputedStyle(span, "::before").content]);
      const [prompt, typed, error] = await browser.evaluate(shown);
      assert.deepEqual([prompt[0], prompt[1], typed[0], typed[1]], ["", "Podaj dwie liczby: ", "typed", "7 0\n"]);
      assert.deepEqual(error.slice(0, 2), ["error", "Błąd: nie można dzielić przez zero\n"]);
      assert.match(error[2], /strumień błędów/); // heard, not copied: no part of the text
      const colours = await browser.evaluate(() => [...document.querySelectorAll("#screen > span")].map((span) => getComputedStyle(span).color));
      assert.notEqual(colours[2], colours[0]);
      await clickStep("#step-last");
      assert.equal(await browser.evaluate(() => document.querySelector("#step-screen .error")?.textContent), "Błąd: nie można dzielić przez zero\n");
    });

    test("a program's files: it reads the file beside its code, and the page shows the file it wrote, as natively", { skip: !lessons }, async () => {
      const folder = mkdtempSync(join(tmpdir(), "exam-"));
      try {
        copyFileSync(new URL("../../tests/lessons/exam/liczby.txt", import.meta.url), join(folder, "liczby.txt"));
        const native = spawnSync(join(dirname(LESSONS_PAGE), "native/exam"), { cwd: folder, encoding: "utf8" });
        await browser.open("about:blank");
        await browser.open(`${lessons}#exam`); // (it reads no input: it ends at once)
        await ended();
        await screenShows(native.stdout);
        const files = () => [document.getElementById("files").hidden, ...Array.from(document.querySelectorAll("#files-list li"), (li) => [li.querySelector("h4").textContent, li.querySelector("pre").textContent])];
        const written = readFileSync(join(folder, "wyniki.txt"), "utf8");
        await until("the files shown", () => document.getElementById("files").hidden, false); // (drawn in the page's next frame)
        assert.deepEqual(await browser.evaluate(files), [false, [`wyniki.txt (${written.length} bajtów)`, written]]);
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
      // A program that writes none: no files shown.
      await openLesson("factorial");
      await enter("3");
      await ended();
      await until("no files shown", () => document.getElementById("files").hidden, true);
    });

    test("a recursion past the engine's stack: stopped, as many calls deep as the help says, no fewer and not a tenth more", { skip: !lessons }, async () => {
      const said = ENGINE_DEPTHS[engine];
      await openLesson("sumrec");
      const help = await browser.evaluate(() => document.getElementById("help").textContent);
      assert.match(help.replace(/(?<=\d)\s(?=\d{3}\b)/g, ""), new RegExp(`\\b${said}\\b`), "the help names the figure");
      await enter("1000000");
      await until("the program's state", state, "stopped");
      const status = await browser.evaluate(() => document.getElementById("status").textContent);
      const depth = Number(/głębokość\D*(\d[\d\s]*)/.exec(status)?.[1].replace(/\s/g, ""));
      // Which stack ran out: the browser's, before the program's 8 MiB, in each engine.
      assert.match(status, /^Przeglądarce zabrakło jej własnego stosu, .*, a stos programu \(8 MiB\) jeszcze się nie skończył\./);
      assert.ok(depth >= said && (engine === "webkit" || depth < said * 1.1), `${depth} calls deep, the help says ${said}: ${status}`);
    });

    test("a struct, a string and a reference; an early return's exit status and its Polish output; lines no run has reached", { skip: !lessons }, async () => {
      await openLesson("point");
      await enter("Ala 1 2");
      await at("Krok 8 z 8: wiersz 21. Tu program zakończył działanie.");
      await moveTo(5);
      await at("Krok 5 z 8: wiersz 11, który program teraz wykona.");
      assert.deepEqual(await browser.evaluate(calls), [
        'main name="Ala" p.x=1 p.y=2',
        "moveRight, wywołana w wierszu 19 – tu jest teraz program p.x=1 p.y=2 by=5",
      ]);
      assert.equal(await browser.evaluate(() => document.getElementById("variables").hidden), true); // no program-wide variable
      await openLesson("grade");
      await enter("120");
      await ended();
      assert.match(await browser.evaluate(() => document.getElementById("status").textContent), /kod zakończenia 3\)/);
      assert.equal(await browser.evaluate(screenText), "120\nZła liczba punktów\n"); // its UTF-8 as written
      await at("Krok 5 z 5: wiersz 14. Tu program zakończył działanie.");
      assert.equal(
        await browser.evaluate(() => document.getElementById("reached").textContent),
        "Program wykonał 5 z 7 wierszy z kodem. Nie wykonał jeszcze wierszy 12 i 13: dla jakich danych program do nich dojdzie?",
      );
      assert.deepEqual(
        await browser.evaluate(() => Array.from(document.querySelectorAll("#source li.never"), (li) => li.textContent.trim())),
        ['std::cout << (points >= 50 ? "zaliczone" : "niezaliczone") << "\\n";', "return 0;"],
      );
    });
  });
}
