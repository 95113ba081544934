// The one table of what the programs are given and write,
// tests/dialogues.json: a row a dialogue, with the program, its lines, the
// prompt it writes last before each line ("" where it writes none), and its
// output. For the tests that use it: the page's, and its own.
import { readFileSync } from "node:fs";

export const dialogues = JSON.parse(readFileSync(new URL("../../tests/dialogues.json", import.meta.url), "utf8"));

// A dialogue as a terminal shows it, each line echoed after its prompt:
// the screen when each line is typed, and at the end. `output` is what the
// program writes (the row's, or the native program's, as text).
export function screens({ program, lines, prompts }, output) {
  const shown = [];
  let screen = "";
  let rest = output;
  prompts.forEach((prompt, i) => {
    const end = rest.indexOf(prompt) + prompt.length;
    if (end < prompt.length) throw new Error(`${program} does not write ${JSON.stringify(prompt)}`);
    screen += rest.slice(0, end);
    shown.push(screen);
    screen += `${lines[i]}\n`;
    rest = rest.slice(end);
  });
  return [...shown, screen + rest];
}
