// The page's limits as its help states them, in Polish: each figure taken
// from the code that holds it, filled into the page's template (build.mjs),
// so the help never says another number than the page keeps to.
import { LIMITS, STACK } from "./runs.mjs";
import { FILE_LIMIT } from "./folder.mjs";
import { SCROLLBACK } from "./scrollback-words.mjs";
import { MAX_FRAMES, MAX_STEPS } from "./steps.mjs";
import { counted, polishNumber, sizeWords } from "./number-words.mjs";

// How many calls of `long long sum(int n) { ... return sum(n - 1) + n; }`
// (tests/lessons/sumrec) a run in a worker holds before the engine's own
// stack runs out, as measured in Debian's browsers (Chromium 156: 6,336;
// Firefox ESR 153: 12,932), rounded down to a hundred; WebKitGTK's goes
// past 100,000 (125,426). In each, the browser's stack runs out before the
// program's own 8 MiB. The page's test in each engine checks its figure,
// and which stack ran out, against a run there.
export const ENGINE_DEPTHS = { chromium: 6300, firefox: 12900, webkit: 100000 };

export const limitWords = () => ({
  "@MAX_STEPS@": polishNumber(MAX_STEPS),
  "@MAX_FRAMES@": polishNumber(MAX_FRAMES),
  "@TIME_LIMIT@": counted(LIMITS.time / 1000, "sekundę", "sekundy", "sekund"),
  "@SCROLLBACK@": polishNumber(SCROLLBACK),
  "@FILE_LIMIT@": sizeWords(FILE_LIMIT),
  "@STACK@": sizeWords(STACK),
  "@DEPTH_CHROMIUM@": polishNumber(ENGINE_DEPTHS.chromium),
  "@DEPTH_FIREFOX@": polishNumber(ENGINE_DEPTHS.firefox),
  "@DEPTH_WEBKIT@": polishNumber(ENGINE_DEPTHS.webkit),
});
