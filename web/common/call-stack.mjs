// What the step by step view shows of a step's variables: the program-wide
// ones, and the calls the program is in, outermost first, each with the
// line it was called from and its variables in scope, by rows (an array or
// a struct a row an element), each marked where it changed since the step
// before. No DOM: step-view.mjs draws it, step-words.mjs says it.
import { shapeOf } from "./steps.mjs";

// Step `index` of `run` (runOnce's answer, runs.mjs) of `program` (its entry
// of the trace table): { globals, calls, deeper, entered, returned }.
// `globals`: { name, type, variable (its index), value, changed } a row. `calls`: { name, from
// (null for main, and a call before main), rows (those in scope, as
// globals' are), fresh (the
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
      rows: rows.flatMap(({ name: row, type, variable }, j) =>
        frame.values[j] === null ? [] : [{ name: row, type, variable, value: frame.values[j], changed: Boolean(was) && was.values[j] !== frame.values[j] }],
      ),
    };
  });
  const depth = step.deeper + step.frames.length;
  const depthBefore = before ? before.deeper + before.frames.length : depth;
  return {
    globals: globals.map(({ name, type, variable }, j) => ({ name, type, variable, value: step.values[j], changed: before !== null && before.values[j] !== step.values[j] })),
    calls,
    deeper: step.deeper,
    entered: calls.at(-1)?.fresh ?? false,
    returned: !(calls.at(-1)?.fresh ?? true) && depth < depthBefore,
  };
}

// Rows (a step's globals, or a call's rows) as the view lays them out: a
// two-dimensional array, `int t[3][4]` say, one item with its elements as
// a grid, { name: "t", type, grid: [[{ value, changed }, …], …], changed }
// (changed: any element); any other row as it is.
export function laidOut(rows) {
  const items = [];
  for (let i = 0; i < rows.length; ) {
    const { variable, type } = rows[i];
    let end = i;
    while (end < rows.length && rows[end].variable === variable) end++;
    const [, rowsOfGrid, columns] = /^[^[]*\[(\d+)\]\[(\d+)\]$/.exec(type) ?? [];
    const base = rows[i].name.replace(/\[0\]\[0\]$/, "");
    const isGrid =
      rowsOfGrid &&
      end - i === rowsOfGrid * columns &&
      rows.slice(i, end).every((row, k) => row.name === `${base}[${Math.floor(k / columns)}][${k % columns}]`);
    if (isGrid) {
      const cells = rows.slice(i, end).map(({ value, changed }) => ({ value, changed }));
      const grid = Array.from({ length: +rowsOfGrid }, (_, r) => cells.slice(r * columns, (r + 1) * columns));
      items.push({ name: base, type, grid, changed: cells.some((cell) => cell.changed) });
    } else items.push(...rows.slice(i, end));
    i = end;
  }
  return items;
}
