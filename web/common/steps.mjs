// What the steps of a traced run are made of, for web/common/trace-steps.mjs,
// which records them: at each line a program reaches, the line, the calls
// it is in, each with its local variables' values, its program-wide
// variables' values, and how much of its input it has taken and of its
// output it has written; the most kept of them; a value's text.
import { NeedInput } from "./wasi.mjs";
import { showValue } from "./values.mjs";

// At most this many steps are kept: the first ones, and the last in place of
// the one before it, so the line a run ends or waits on is always there.
export const MAX_STEPS = 1000;
// At most this many calls are kept at a step, the innermost: a deep
// recursion says how many more there are.
export const MAX_FRAMES = 16;
// Of a std::string, this many bytes are shown at most.
const MAX_TEXT = 200;

// The rows a list of variables is shown in (its entry of the trace table),
// one after the other: { name, type, variable (its index), row } each.
const rowsOf = (variables) => variables.flatMap(({ type, rows }, variable) => rows.map((row) => ({ ...row, type, variable })));

// The rows of a program's program-wide variables (`globals`) and its
// functions by id, each with the rows of its variables: made once a program
// (its entry of the trace table), for all that show its steps.
const shapes = new WeakMap();
export function shapeOf(program) {
  if (!shapes.has(program))
    shapes.set(program, {
      globals: rowsOf(program.variables),
      functions: new Map(program.functions.map((f) => [f.id, { ...f, rows: rowsOf(f.variables) }])),
    });
  return shapes.get(program);
}

// What both traces' recorders keep of a run: its steps (the first
// MAX_STEPS, and the last in place of the one before it, so the line a run
// ends or waits on is always there; each with `more()` added), and the
// bytes of input given and of output written, counted by `io`, which
// wraps the run's `read` and `write` (and passes its `error` on). Where a read throws NeedInput, the
// step that `waiting(memory)` makes, if any, is kept, as `waiting`.
export function keptSteps({ read, write, error }, more, waiting) {
  const kept = { record: { steps: [], skipped: 0, reached: new Set() }, given: 0, written: 0 };
  kept.add = (step) => {
    Object.assign(step, more());
    if (kept.record.steps.length < MAX_STEPS) kept.record.steps.push(step);
    else {
      kept.record.steps[MAX_STEPS - 1] = step;
      kept.record.skipped++;
    }
    return step;
  };
  kept.io = {
    read(max, memory) {
      try {
        const bytes = read(max);
        kept.given += bytes.length;
        return bytes;
      } catch (e) {
        const step = e instanceof NeedInput && memory ? waiting(memory) : null;
        if (step) kept.add({ ...step, waiting: true });
        throw e;
      }
    },
    write(bytes) {
      kept.written += bytes.length;
      write(bytes);
    },
    error,
  };
  return kept;
}

// A 32-bit word of memory; 0 where there is none.
export const word = ({ view }, address) => (address + 4 <= view.byteLength ? view.getUint32(address, true) : 0);

// The text of a row of a variable at `address`; "?" where it is not in
// memory. `texts` keeps the text of the bits last read for each row.
export function textOf(memory, address, row, texts) {
  if (row.kind === "more") return "…";
  const at = address + row.offset;
  if (address === 0 || at + Math.max(row.bits / 8, 1) > memory.view.byteLength) return "?";
  if (row.kind === "string") {
    const bytes = memory.string(at, MAX_TEXT + 1);
    if (!bytes) return "?";
    // Cut where a letter begins, never inside one (UTF-8's continuing bytes are 10xxxxxx).
    let cut = Math.min(bytes.length, MAX_TEXT);
    while (cut > 0 && cut < bytes.length && (bytes[cut] & 0xc0) === 0x80) cut--;
    const text = new TextDecoder().decode(bytes.subarray(0, cut));
    return JSON.stringify(text).slice(0, -1) + (bytes.length > MAX_TEXT ? "…" : '"');
  }
  const raw = rawValue(memory.view, row, at);
  const last = texts.get(row);
  if (last?.raw === raw) return last.text;
  const text = showValue(row, raw);
  texts.set(row, { raw, text });
  return text;
}

// A scalar's bits, as a BigInt or a number that compares equal only to the
// same bits.
function rawValue(view, { kind, bits }, address) {
  if (kind === "float" || bits > 32) {
    let raw = 0n;
    for (let at = bits / 8 - 4; at >= 0; at -= 4) raw = (raw << 32n) | BigInt(view.getUint32(address + at, true));
    return raw;
  }
  if (bits === 32) return kind === "signed" ? view.getInt32(address, true) : view.getUint32(address, true);
  if (bits === 16) return kind === "signed" ? view.getInt16(address, true) : view.getUint16(address, true);
  return kind === "signed" ? view.getInt8(address) : view.getUint8(address);
}
