// The steps of a traced run (cmake/line-trace.cmake): at each line a program
// reaches, the line, the calls it is in, each with its local variables'
// values, its program-wide variables' values, and how much of its input it
// has taken and of its output it has written. The web page and web/run.mjs
// record them with this module.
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
// wraps the run's `read` and `write`. Where a read throws NeedInput, the
// step that `waiting(memory)` makes, if any, is kept, as `waiting`.
export function keptSteps({ read, write }, more, waiting) {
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
  };
  return kept;
}

// Records the steps of one run of `program` (its entry of the trace table):
// wraps the run's `read` and `write` (web/wasi.mjs) to count the bytes, and
// gives the trace's callbacks. `steps` fills as the run goes; `skipped`
// counts the steps left out past MAX_STEPS; `reached` holds every line
// reached, also in the steps left out; `depth()` is how many calls of the
// program are going on; `more()`, if given, is added to each step.
//
// A step is the state a line finds: the line is the next to run. It holds
// `values`, the program-wide variables' rows as text, and `frames`, the
// calls it is in, outermost first: { id (the function's), from (the line
// it was called from; null for one called before main), at (its table's
// address: with id and depth, which call it is), values (its variables'
// rows as text, null for one not in scope) }, and `deeper`, the count of
// outer calls not kept. The last step of a run that has ended (`ended`) is
// the state main returns with, at the line where it returns (a `return`, or
// its closing brace). A run that stops waiting for input (its `read` threw
// NeedInput) ends with a step of its own, `waiting`, at the line that reads:
// the state the program waits in, with what that line has read and written
// so far (`a` of `std::cin >> a >> b;` when only a was typed). All the input
// given is taken then, as the program reads only once it has taken what it
// read before. Steps of the functions of another program, and those after
// main has returned (the destructors of its variables), are not the run's.
export function recordSteps(program, io, more = () => ({})) {
  const kept = keptSteps(io, more, (memory) => {
    const line = calls.at(-1)?.line;
    return line ? stateAt(line, kept.given, memory) : null;
  });
  const { record, add } = kept;
  record.depth = () => calls.length;
  const { globals: globalRows, functions } = shapeOf(program);
  const calls = []; // { fn, at, from, line }
  let globals = 0;
  let ended = false;
  let repeat = null; // the call and line of the last step, while nothing has entered or left since
  const texts = new Map(); // of each row, the text of the bits last read: most change seldom
  const rowText = (memory, address, row) => textOf(memory, address, row, texts);

  // The frame of table `at`, with the calls it made ended (left by an
  // exception): the innermost call of it; null for no call of this program.
  const callOf = (at) => {
    const i = calls.findLastIndex((call) => call.at === at);
    if (i < 0) return null;
    calls.length = i + 1;
    return calls[i];
  };
  const stateAt = (line, taken, memory) => {
    const inView = calls.slice(-MAX_FRAMES);
    return {
      line,
      taken,
      written: kept.written,
      values: globalRows.map((row) => rowText(memory, globals ? word(memory, globals + 4 * row.variable) : 0, row)),
      frames: inView.map((call) => {
        const { fn, at, from } = call;
        // A variable whose scope began on the line its call is on, since
        // its last step there, is being made: shown from the next step on
        // (`long long result = factorial(n);` while factorial runs).
        const making = (v) => !call.scope?.[v] && call.line === fn.variables[v].line;
        return {
          id: fn.id,
          from,
          at,
          values: fn.rows.map((row) => {
            const address = word(memory, at + 4 * row.variable);
            if (address === 0 || making(row.variable)) return null;
            return rowText(memory, fn.variables[row.variable].indirect ? word(memory, address) : address, row);
          }),
        };
      }),
      deeper: calls.length - inView.length,
      ended: false,
    };
  };
  record.callbacks = {
    ...kept.io,
    enter(id, at, table) {
      const fn = functions.get(id);
      if (!fn || ended) return;
      globals = table;
      if (callOf(at)) calls.pop(); // a call of it left by an exception
      calls.push({ fn, at, from: calls.at(-1)?.line ?? null, line: null });
      repeat = null;
    },
    step(line, at, unread, memory) {
      const call = callOf(at); // none once main has returned
      if (!call) return;
      call.line = line;
      record.reached.add(line);
      // One line split in parts by the compiler is one step.
      if (repeat?.call === call && repeat.line === line) return;
      repeat = { call, line };
      const step = stateAt(line, kept.given - unread, memory);
      call.last = step.frames.at(-1)?.values;
      call.scope = call.fn.variables.map((_, v) => word(memory, at + 4 * v) !== 0);
      add(step);
    },
    leave(line, at, unread, memory) {
      const call = callOf(at);
      if (!call) return;
      repeat = null;
      if (call.fn.main) {
        ended = true;
        line ||= call.line ?? call.fn.line;
        record.reached.add(line);
        // Its variables as main returns with them: those whose scope has
        // ended on the way out (destroyed, or their place let go) as its
        // last step had them.
        const step = { ...stateAt(line, kept.given - unread, memory), ended: true };
        const frame = step.frames.at(-1);
        if (frame && call.last) frame.values = frame.values.map((value, j) => value ?? call.last[j]);
        add(step);
      }
      calls.pop();
    },
  };
  return record;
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
    const text = new TextDecoder().decode(bytes.subarray(0, MAX_TEXT));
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
