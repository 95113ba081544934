// The steps of a traced run (cmake/line-trace.cmake): at each line a program
// reaches, the line, its program-wide variables' values, and how much of its
// input it has taken and of its output it has written. The web page and
// web/run.mjs record them with this module.
import { NeedInput } from "./wasi.mjs";
import { showValue } from "./values.mjs";

// At most this many steps are kept: the first ones, and the last in place of
// the one before it, so the line a run ends or waits on is always there.
export const MAX_STEPS = 1000;

// Records the steps of one run of `program` (its entry of the trace table):
// wraps the run's `read` and `write` (web/wasi.mjs) to count the bytes, and
// gives the `step` callback. `steps` fills as the run goes; `skipped` counts
// the steps left out past MAX_STEPS; `more()`, if given, is added to each
// step. A step is the state a line finds: the line is the next to run. The
// last step of a run that has ended (`ended`) is the state main returns
// with, at the line where it returns (a `return`, or its closing brace). A
// run that stops waiting for input (its `read` threw NeedInput) ends with a
// step of its own, `waiting`, at the line that reads: the state the program
// waits in, with what that line has read and written so far (`a` of
// `std::cin >> a >> b;` when only a was typed). All the input given is taken
// then, as the program reads only once it has taken what it read before.
export function recordSteps(program, { read, write }, more = () => ({})) {
  const record = { steps: [], skipped: 0 };
  let given = 0;
  let written = 0;
  const last = program.variables.map(() => ({ raw: null, text: "" }));
  const values = (view) =>
    program.variables.map((variable, i) => {
      const raw = rawValue(view, variable);
      if (raw !== last[i].raw) last[i] = { raw, text: showValue(variable, raw) };
      return last[i].text;
    });
  const add = (step) => {
    Object.assign(step, more());
    if (record.steps.length < MAX_STEPS) record.steps.push(step);
    else {
      record.steps[MAX_STEPS - 1] = step;
      record.skipped++;
    }
  };
  record.callbacks = {
    read(max, view) {
      try {
        const bytes = read(max);
        given += bytes.length;
        return bytes;
      } catch (e) {
        const line = record.steps.at(-1)?.line;
        if (e instanceof NeedInput && view && line)
          add({ line, taken: given, written, values: values(view), ended: false, waiting: true });
        throw e;
      }
    },
    write(bytes) {
      written += bytes.length;
      write(bytes);
    },
    step(line, unread, view) {
      const ended = line <= 0; // main returns, at that line
      if (ended) line = -line || (record.steps.at(-1)?.line ?? 0);
      add({ line, taken: given - unread, written, values: values(view), ended });
    },
  };
  return record;
}

// A variable's bits, as a BigInt or a number that compares equal only to the
// same bits.
function rawValue(view, { kind, bits, address }) {
  if (kind === "float" || bits > 32) {
    let raw = 0n;
    for (let at = bits / 8 - 4; at >= 0; at -= 4) raw = (raw << 32n) | BigInt(view.getUint32(address + at, true));
    return raw;
  }
  if (bits === 32) return kind === "signed" ? view.getInt32(address, true) : view.getUint32(address, true);
  if (bits === 16) return kind === "signed" ? view.getInt16(address, true) : view.getUint16(address, true);
  return kind === "signed" ? view.getInt8(address) : view.getUint8(address);
}
