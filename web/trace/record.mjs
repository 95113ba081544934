// The steps of a run of a traced module (web/trace/instrument.mjs), as a
// debugger's `step` stops at them: from the calls its code makes at each
// statement's site, where a function begins and where it returns. No DOM.
//
// The rule (gdb's `step`, on the rows a statement begins at): a step is
// where a call goes on to a line other than the one it is on — a site of
// another line, the first site of a function just called, or, back from a
// call, a site of a line other than the one the call was made from. A
// site of the line a call is on (the parts of `for (…; …; …)` on one line,
// the way back of a loop all on one line) is no step.
import { NeedInput } from "../wasi.mjs";
import { MAX_FRAMES, MAX_STEPS, textOf } from "../steps.mjs";

// What a variable holds before the program gives it a value: a byte put in
// each of its bytes where its function begins. No value a program gives
// is made of it but by chance: 0xaa…aa is no bool, no pointer into the
// memory, no letter in UTF-8, and as an int -1431655766.
export const NOT_GIVEN = 0xaa;

// Records the steps of one run of `program` (a name of `table`): wraps the
// run's `read` and `write` (web/wasi.mjs) to count the bytes, and gives
// the trace's callbacks (`hooks`). Returns { steps, skipped, reached,
// depth(), hooks }, as web/steps.mjs's recordSteps does, each step's
// frames with `name` and `line` too, and a call's last step with
// `returns` (the bits it returned) once it has returned.
export function recordTrace(table, program, { read, write }, more = () => ({})) {
  const record = { steps: [], skipped: 0, reached: new Set(), depth: () => calls.length };
  const { functions, sites } = table;
  const globals = table.programs[program].globals;
  const scope = new WeakMap(); // of each variable, its sites as a Set
  const inScope = (variable, site) => {
    if (!scope.has(variable)) scope.set(variable, new Set(variable.sites));
    return scope.get(variable).has(site);
  };
  const calls = []; // { fn, frame, from, line, site }
  let given = 0;
  let written = 0;
  let ended = false;
  const texts = new Map();

  const valuesOf = (variables, memory, base, visible) =>
    variables.map((variable) => {
      if (!visible(variable)) return null;
      let at = variable.address ?? base + variable.frame;
      if (variable.indirect) at = word(memory, at);
      return variable.rows.map((row) => (notGiven(memory, at, row) ? "?" : textOf(memory, at, row, texts)));
    });
  const stateAt = (line, taken, memory) => {
    const kept = calls.slice(-MAX_FRAMES);
    return {
      line,
      taken,
      written,
      values: valuesOf(globals, memory, 0, () => true).flat(),
      frames: kept.map((call) => ({
        id: call.fn.id,
        name: call.fn.name,
        line: call.line,
        from: call.from,
        at: call.frame,
        values: valuesOf(call.fn.variables, memory, call.frame, (v) => call.site !== null && inScope(v, call.site) && (v.parameter || v.line <= call.line)),
      })),
      deeper: calls.length - kept.length,
      ended: false,
    };
  };
  const add = (step) => {
    Object.assign(step, more());
    if (record.steps.length < MAX_STEPS) record.steps.push(step);
    else {
      record.steps[MAX_STEPS - 1] = step;
      record.skipped++;
    }
    return step;
  };
  const leave = (id, unread, value, memory) => {
    const call = calls.at(-1);
    if (!call || call.fn.id !== id) return;
    if (call.last && value !== undefined) call.last.returns = value;
    if (call.fn.main) {
      ended = true;
      if (call.last) call.last.ended = true;
    }
    calls.pop();
  };

  record.hooks = {
    read(max, memory) {
      try {
        const bytes = read(max);
        given += bytes.length;
        return bytes;
      } catch (e) {
        const call = calls.at(-1);
        if (e instanceof NeedInput && memory && call?.line) add({ ...stateAt(call.line, given, memory), waiting: true });
        throw e;
      }
    },
    write(bytes) {
      written += bytes.length;
      write(bytes);
    },
    enter(id, frame, memory) {
      const fn = functions[id];
      if (!fn || fn.program !== program || ended) return;
      for (const variable of fn.variables)
        if (!variable.parameter && variable.frame !== undefined && !variable.indirect)
          for (const row of variable.rows) fill(memory, frame + variable.frame + row.offset, row);
      calls.push({ fn, frame, from: calls.at(-1)?.line ?? null, line: null, site: null, last: null });
    },
    step(site, unread, memory) {
      const { function: id, line } = sites[site];
      const call = calls.at(-1);
      if (!call || call.fn.id !== id) return;
      record.reached.add(line);
      call.site = site;
      if (call.line === line) return;
      call.line = line;
      call.last = add(stateAt(line, given - unread, memory));
    },
    leave: (id, unread, memory) => leave(id, unread, undefined, memory),
    leave_i32: (id, unread, value, memory) => leave(id, unread, value, memory),
    leave_i64: (id, unread, value, memory) => leave(id, unread, value, memory),
    leave_f32: (id, unread, value, memory) => leave(id, unread, value, memory),
    leave_f64: (id, unread, value, memory) => leave(id, unread, value, memory),
  };
  return record;
}

const word = ({ view }, address) => (address + 4 <= view.byteLength ? view.getUint32(address, true) : 0);

// A row's bytes all NOT_GIVEN: never given a value. (A std::string is made
// where it is declared, and shown from there on.)
function notGiven({ view }, address, row) {
  if (row.kind === "string" || row.kind === "more") return false;
  const at = address + row.offset;
  const size = Math.max(row.bits / 8, 1);
  if (at + size > view.byteLength) return false;
  for (let k = 0; k < size; k++) if (view.getUint8(at + k) !== NOT_GIVEN) return false;
  return true;
}

function fill({ view }, at, row) {
  if (row.kind === "string" || row.kind === "more") return;
  const size = Math.max(row.bits / 8, 1);
  if (at + size <= view.byteLength) for (let k = 0; k < size; k++) view.setUint8(at + k, NOT_GIVEN);
}
