// The steps of a run of a module traced from its debug information
// (web/tools/trace/instrument.mjs; its table is web/tools/trace/table.mjs's), as a
// debugger's `step` stops at them: from the calls its code makes at each
// statement's site, where a function begins and where it returns. No DOM.
//
// The rule (gdb's `step`, on the rows a statement begins at): a step is
// where a call goes on to a line other than the one it is on — a site of
// another line, the first site of a function just called, or, back from a
// call, a site of a line other than the one the call was made from. A
// site of the line a call is on (the parts of `for (…; …; …)` on one line,
// the way back of a loop all on one line) is no step.
import { MAX_FRAMES, keptSteps, shapeOf, textOf, word } from "./steps.mjs";

// What a variable holds before the program gives it a value: a byte put in
// each of its bytes where its function begins. No value a program gives
// is made of it but by chance: 0xaa…aa is no bool, no pointer into the
// memory, no letter in UTF-8, and as an int -1431655766.
export const NOT_GIVEN = 0xaa;

// Of a std::vector, this many elements are shown at most.
const MAX_ELEMENTS = 100;

// Records the steps of one run of `program` (its entry of the trace table,
// web/tools/trace/table.mjs): wraps the run's `read` and `write` (web/common/wasi.mjs)
// to count the bytes, and gives the trace's callbacks. `steps` fills as
// the run goes; `skipped` counts the steps left out past MAX_STEPS;
// `reached` holds every line reached, also in the steps left out;
// `depth()` is how many calls of the program are going on; `more()`, if
// given, is added to each step.
//
// A step is the state a line finds: the line is the next to run. It holds
// `values`, the program-wide variables' rows as text, and `frames`, the
// calls it is in, outermost first: { id (the function's), from (the line
// it was called from; null for one called before main), at (its frame's
// base: with id and depth, which call it is), values (its variables' rows
// as text, null for one not in scope or not yet declared) }, and `deeper`,
// the count of outer calls not kept. A row never given a value is "?". A
// call's last step gets `returns`, the bits it returned, once it has; main's
// last step is `ended`. A run that stops waiting for input (its `read`
// threw NeedInput) ends with a step of its own, `waiting`, at the line
// that reads: the state the program waits in. Steps of the functions of
// another program, and those after main has returned, are not the run's.
export function recordTraceSteps(program, io, more = () => ({})) {
  const kept = keptSteps(io, more, (memory) => {
    const call = calls.at(-1);
    return call?.line ? stateAt(call.line, kept.given, memory) : null;
  });
  const { record, add } = kept;
  record.depth = () => calls.length;
  const { globals: globalRows, functions } = shapeOf(program);
  const sites = program.sites;
  const calls = []; // { fn, frame, from, line, site, last, places (by index) }
  let ended = false;
  const texts = new Map(); // of each row, the text of the bits last read

  // Where a variable is, in a call (null for a program-wide one); null for
  // a place its call was not handed.
  const placeOf = (variable, call) => {
    const at = variable.address ?? (variable.place === undefined ? call.frame + variable.frame : call.places[variable.place] ?? null);
    return variable.indirect && at !== null ? word(memoryNow, at) : at;
  };
  let memoryNow = null;
  // The name of the row at `address`, in the calls kept or program-wide;
  // else of the variable that begins there (an object whose first bytes
  // are no row, as a class's with virtual functions).
  const pointee = (address) => {
    const look = (variables, rows, call) => {
      let begins = null;
      for (const row of rows) {
        const variable = variables[row.variable];
        if (call && !visible(call, variable)) continue;
        const at = placeOf(variable, call);
        if (at === null) continue;
        if (address >= at + row.offset && address < at + row.offset + Math.max(row.bits / 8, 1)) return row.name;
        if (address === at) begins ??= variable.name;
        // An element of a vector, where its elements are.
        if (row.kind === "vector") {
          const begin = word(memoryNow, at + row.offset + row.begin);
          if (address >= begin && address < word(memoryNow, at + row.offset + row.end)) return `${row.name}[${Math.floor((address - begin) / row.of.size)}]`;
        }
      }
      return begins;
    };
    for (const call of calls.slice(-MAX_FRAMES).reverse()) {
      const found = look(call.fn.variables, call.fn.rows, call);
      if (found) return found;
    }
    return look(program.variables, globalRows, null);
  };
  const text = (row, at) => {
    if (at === null || notGiven(memoryNow, at, row)) return "?";
    if (row.kind === "pointer") {
      const target = word(memoryNow, at + row.offset);
      if (target === 0) return "nullptr";
      // (A pointer to a function holds its slot in the module's table.)
      const name = row.to === "function" ? program.functions.find(({ slot }) => slot === target)?.name : pointee(target);
      return name ? `→ ${name}` : `0x${target.toString(16)}`;
    }
    if (row.kind === "vector") {
      const begin = word(memoryNow, at + row.offset + row.begin);
      const end = word(memoryNow, at + row.offset + row.end);
      const count = Math.max(0, Math.floor((end - begin) / row.of.size));
      const shown = [];
      for (let k = 0; k < Math.min(count, MAX_ELEMENTS); k++) shown.push(text(row.of, begin + k * row.of.size));
      return `{${shown.join(", ")}${count > MAX_ELEMENTS ? ", …" : ""}}`;
    }
    if (row.kind === "enum") {
      const read = `get${row.bits === 64 ? "Big" : ""}${row.signed ? "Int" : "Uint"}${row.bits}`;
      const raw = memoryNow.view[read](at + row.offset, true);
      return row.names[raw] ?? String(raw);
    }
    return textOf(memoryNow, at, row, texts);
  };
  // (A call is shown only once it has had a step, at a site.)
  const visible = (call, variable) => {
    if (!variable.scope) return false;
    const [first, last] = variable.scope;
    return call.site >= first && call.site <= last && (variable.parameter || variable.line <= call.line);
  };
  const stateAt = (line, taken, memory) => {
    memoryNow = memory;
    const inView = calls.slice(-MAX_FRAMES);
    return {
      line,
      taken,
      written: kept.written,
      values: globalRows.map((row) => text(row, program.variables[row.variable].address)),
      frames: inView.map((call) => ({
        id: call.fn.id,
        from: call.from,
        at: call.frame,
        values: call.fn.rows.map((row) => {
          const variable = call.fn.variables[row.variable];
          return visible(call, variable) ? text(row, placeOf(variable, call)) : null;
        }),
      })),
      deeper: calls.length - inView.length,
      ended: false,
    };
  };
  const leave = (id, value) => {
    const call = calls.at(-1);
    if (!call || call.fn.id !== id) return;
    if (call.last && call.fn.returns && value !== undefined) call.last.returns = value;
    if (call.fn.main) {
      ended = true;
      if (call.last) call.last.ended = true;
    }
    calls.pop();
  };

  record.callbacks = {
    ...kept.io,
    enter(id, frame, memory) {
      const fn = functions.get(id);
      if (!fn || ended) return;
      for (const variable of fn.variables)
        if (!variable.parameter && variable.frame !== undefined && !variable.indirect)
          for (const row of variable.rows) fill(memory, frame + variable.frame + row.offset, row);
      calls.push({ fn, frame, from: calls.at(-1)?.line ?? null, line: null, site: null, last: null, places: [] });
    },
    place(id, index, address) {
      const call = calls.at(-1);
      if (call?.fn.id === id) call.places[index] = address;
    },
    step(site, unread, memory) {
      const k = site - sites.first;
      const call = calls.at(-1);
      if (!call || call.fn.id !== sites.functions[k]) return;
      const line = sites.lines[k];
      record.reached.add(line);
      call.site = site;
      if (call.line === line) return;
      call.line = line;
      call.last = add(stateAt(line, kept.given - unread, memory));
    },
    leave: (id) => leave(id),
    leave_i32: (id, unread, value) => leave(id, value),
    leave_i64: (id, unread, value) => leave(id, value),
    leave_f32: (id, unread, value) => leave(id, value),
    leave_f64: (id, unread, value) => leave(id, value),
  };
  return record;
}

// Rows whose place the trace fills where their function begins, and then
// reads as never given while it holds only that (a std::string or a vector
// not yet made, too).
const filled = (row) => row.kind !== "more";

function notGiven({ view }, address, row) {
  if (!filled(row)) return false;
  const at = address + row.offset;
  const size = Math.max(row.bits / 8, 1);
  if (at + size > view.byteLength) return false;
  for (let k = 0; k < size; k++) if (view.getUint8(at + k) !== NOT_GIVEN) return false;
  return true;
}

function fill({ view }, at, row) {
  const size = Math.max(row.bits / 8, 1);
  if (filled(row) && at + size <= view.byteLength) for (let k = 0; k < size; k++) view.setUint8(at + k, NOT_GIVEN);
}
