// The one table of what the programs are given and write,
// tests/dialogues.json, which the packages' check and the page's tests run
// the programs on: each row's output is the native program's, its lines
// given one a line or all on one line, and every example of the README is a
// row of it.
//
//   [NATIVE_PROGRAMS=<folder of native programs>] node --test test/dialogues.test.mjs
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";
import { dialogues as rows, screens } from "./dialogues.mjs";

const root = new URL("../../", import.meta.url);
const { NATIVE_PROGRAMS } = process.env;

test("each row: a program, its lines with the prompt before each, and what it writes", () => {
  for (const row of rows) {
    assert.deepEqual(Object.keys(row), ["program", "lines", "prompts", "output"]);
    assert.equal(row.prompts.length, row.lines.length, row.program);
    // Each prompt is on the screen, in order, before its line is typed.
    assert.equal(screens(row, row.output).length, row.lines.length + 1, row.program);
  }
});

test("each row's output is the native program's, byte for byte, its lines typed one a line or on one line", { skip: !NATIVE_PROGRAMS && "needs NATIVE_PROGRAMS" }, () => {
  for (const { program, lines, output } of rows)
    for (const input of [lines.map((line) => `${line}\n`).join(""), lines.join(" ")]) {
      const run = spawnSync(join(NATIVE_PROGRAMS, program), { input });
      assert.equal(run.status, 0, program);
      assert.equal(run.stdout.toString("latin1"), output, `${program} on ${JSON.stringify(input)}`);
    }
});

// The README's examples: a session at a terminal, each line echoed after
// its prompt, and programs given their lines by printf. The output of a
// program that ends without a line break is followed by the shell's
// prompt: `$` at the end of the session, a line of its own in the list.
test("every example of the README is a row of the table", () => {
  const readme = readFileSync(new URL("README.md", root), "utf8");
  const blocks = Array.from(readme.matchAll(/^```\n(\$ [^]*?)^```$/gm), ([, block]) => block);
  const found = [];
  for (const block of blocks)
    for (const [, command, shown] of block.matchAll(/^\$ (.*)\n((?:(?!\$ ).*\n)*)/gm)) {
      const printed = /^printf (?:-- )?'([^']*)' \| (\w+)$/.exec(command);
      const program = printed ? printed[2] : command;
      const row = rows.find((row) =>
        row.program === program &&
        (printed ? row.lines.join(" ") === printed[1] && `${row.output.replace(/\n?$/, "\n")}` === shown : `${screens(row, row.output).at(-1)}$\n` === shown),
      );
      assert.ok(row, `README: $ ${command}\n${shown}`);
      found.push(program);
    }
  assert.deepEqual(found, ["sidekind", "maxpick", "giftgap", "divprompt", "divtest", "signcheck", "evenum"]);
});
