// What the step by step view shows of a step's variables: the program-wide
// ones, and the calls the program is in, outermost first, each with the
// line it was called from and its variables in scope, by rows (an array or
// a struct a row an element), each marked where it changed since the step
// before. No DOM: step-view.mjs draws it, step-words.mjs says it.
import { shapeOf } from "./steps.mjs";

// Step `index` of `run` (runOnce's answer, runs.mjs) of `program` (its entry
// of the trace table): { globals, calls, deeper, entered, returned }.
// `globals`: { name, type, value, changed } a row. `calls`: { name, from
// (null for main, and a call before main), rows (those in scope), fresh (the
// call began since the step before) } a call. `deeper`: the count of outer
// calls not kept. `entered` and `returned`: the innermost call is new since
// the step before, or the program has come back to it from a deeper one.
export function stepState(program, run, index) {
  const { globals, functions } = shapeOf(program);
  const step = run.steps[index];
  const before = index > 0 ? run.steps[index - 1] : null;
  // A call of the step before, by its depth, its function and its table.
  const earlier = new Map();
  before?.frames.forEach((frame, k) => earlier.set(`${before.deeper + k} ${frame.id} ${frame.at}`, frame));
  const calls = step.frames.map((frame, k) => {
    const { name, rows } = functions.get(frame.id);
    const was = earlier.get(`${step.deeper + k} ${frame.id} ${frame.at}`);
    return {
      name,
      from: frame.from,
      // (A call the step before kept not, deeper than it showed, is no new one.)
      fresh: before !== null && !was && step.deeper + k >= before.deeper,
      rows: rows.flatMap(({ name: row, type }, j) =>
        frame.values[j] === null ? [] : [{ name: row, type, value: frame.values[j], changed: Boolean(was) && was.values[j] !== frame.values[j] }],
      ),
    };
  });
  const depth = step.deeper + step.frames.length;
  const depthBefore = before ? before.deeper + before.frames.length : depth;
  return {
    globals: globals.map(({ name, type }, j) => ({ name, type, value: step.values[j], changed: before !== null && before.values[j] !== step.values[j] })),
    calls,
    deeper: step.deeper,
    entered: calls.at(-1)?.fresh ?? false,
    returned: !(calls.at(-1)?.fresh ?? true) && depth < depthBefore,
  };
}
