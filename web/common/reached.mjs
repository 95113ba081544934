// The lines the runs of a program have reached, since the page was opened:
// beside the source, a learner sees which lines the inputs tried so far
// have run, and which no input has reached yet (to look for inputs that
// reach every line, as in testing the triangle program). No DOM.
import { listed, plural, polishNumber } from "./number-words.mjs";

// Adds the lines `run` reached (runOnce's answer, runs.mjs) to `reached` (a
// Set, the program's so far); true if any was new.
export function addReached(reached, run) {
  const size = reached.size;
  for (const line of run?.reached ?? []) reached.add(line);
  return reached.size > size;
}

// What the view says of them: the lines the trace counts (`lines`, of the
// trace table), those never reached, and a sentence of both.
export function reachedWords(lines, reached) {
  const never = lines.filter((line) => !reached.has(line));
  const done = lines.length - never.length;
  const all = lines.length;
  const text =
    never.length === 0
      ? all === 1
        ? "Program wykonał już swój jedyny wiersz z kodem."
        : `Program wykonał już wszystkie ${polishNumber(all)} ${plural(all, "wiersz", "wiersze", "wierszy")} z kodem.`
      : `Program wykonał ${polishNumber(done)} z ${polishNumber(all)} ${plural(all, "wiersza", "wierszy", "wierszy")} z kodem. ` +
        `Nie wykonał jeszcze ${never.length === 1 ? "wiersza" : "wierszy"} ${listed(never.map(String))}: ` +
        `dla jakich danych program do ${never.length === 1 ? "niego" : "nich"} dojdzie?`;
  return { never, text };
}
