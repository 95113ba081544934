// A program built with debug information (-O0 -g), made to report where it
// is as a debugger would see it: from its DWARF line table and entries,
// the trace finds the program's own functions (those whose code comes from
// a program's source, never the library's), the rows where their
// statements begin, and their variables; it puts into the WebAssembly
// code, before each of those rows, a call that says which it is, where a
// function begins (after its prologue, with its frame's base) a call that
// says so, and where it returns one that hands on what it returns. The
// calls go to functions of the trace's runtime linked into the module,
// which pass them on to the page. What the page needs to show the steps is
// the table (web/tools/trace/table.mjs) made beside the new module, which keeps
// no debug information: its addresses would no longer be true.
import { FormatError, Reader } from "./bytes.mjs";
import { wasmSections } from "./wasm-sections.mjs";
import { lineTables } from "./dwarf-line.mjs";
import { debugInfo } from "./dwarf-info.mjs";
import { typeReader } from "./dwarf-types.mjs";
import { VALUE_CODES, concat, instructions, rewriteModule, sleb, uleb, wasmFunctions } from "./wasm-code.mjs";
import { TABLE_VERSION, emptyProgram, rowsOf } from "./table.mjs";

// Stryker disable StringLiteral: the words of errors, which the tests check by example

// The runtime's functions the new code calls, by their export names.
export const HOOKS = {
  enter: "_trace_enter", // (function, frame base)
  place: "_trace_place", // (function, index, address)
  step: "_trace_step", // (site)
  leave: "_trace_leave", // (function)
  i32: "_trace_leave_i32", // (value, function) → value
  i64: "_trace_leave_i64",
  f32: "_trace_leave_f32",
  f64: "_trace_leave_f64",
  checked: "_trace_checked", // (address, offset) → address, or a null pointer's memory reached
};

// The loads (0x28–0x35) and stores (0x36–0x3e), each store with the type
// of the value it stores.
const isLoad = (op) => op >= 0x28 && op <= 0x35;
const STORED = { 0x36: "i32", 0x37: "i64", 0x38: "f32", 0x39: "f64", 0x3a: "i32", 0x3b: "i32", 0x3c: "i64", 0x3d: "i64", 0x3e: "i64" };

// What goes first where several are put at one place.
const ORDER = { locals: 0, save: 1, guard: 2, enter: 3, place: 4, step: 5, leave: 6, check: 7 };

const OP = { globalSet: 0x24, localSet: 0x21, block: 0x02, loop: 0x03, else: 0x05, end: 0x0b, return: 0x0f, call: 0x10, i32const: 0x41, localGet: 0x20, globalGet: 0x23, };

// `bytes`: the module; `programOf(path)`: the program a source file is
// the source of ("sidekind" for "sidekind/main.cpp"), or null for any other
// (the library's headers). Returns { module (the new module's bytes), table
// (web/tools/trace/table.mjs), refused: [{ program, path, line, why }] (the
// variables the trace cannot show, each left out of the table) }.
export function instrument(bytes, programOf) {
  const sections = wasmSections(bytes);
  const section = (name) => sections.custom(name);
  const lines = lineTables({ line: section(".debug_line"), lineStr: section(".debug_line_str"), str: section(".debug_str") });
  const units = debugInfo({
    info: section(".debug_info"),
    abbrev: section(".debug_abbrev"),
    str: section(".debug_str"),
    lineStr: section(".debug_line_str"),
    strOffsets: section(".debug_str_offsets"),
    addr: section(".debug_addr"),
  });
  const entries = new Map();
  const index = (entry) => {
    entries.set(entry.offset, entry);
    entry.children.forEach(index);
  };
  units.forEach((unit) => index(unit.root));
  const typeOf = typeReader(entries);
  const code = wasmFunctions(bytes);
  const hooks = Object.fromEntries(
    Object.entries(HOOKS).map(([key, name]) => {
      const hook = code.exports.get(name);
      if (!hook || hook.kind !== 0) throw new FormatError(`the module does not export the trace's function ${name}: it was linked without the trace's runtime`);
      return [key, hook.index];
    }),
  );
  const bodyAt = new Map(code.bodies.map((body) => [body.start, body]));
  // The stack pointer: the global the runtime's function that reads it reads.
  const pointerReader = code.bodies.find((body) => body.index === code.exports.get("_trace_stack_pointer")?.index);
  const pointerRead = pointerReader && [...instructions(bytes, pointerReader, code.codeStart)].find((op) => op.op === OP.globalGet);
  if (!pointerRead) throw new FormatError("the module's runtime has no function that reads the stack pointer");
  const stackPointer = new Reader(bytes, "the code section", code.codeStart + pointerRead.at + 1).uleb("a global's index", 32);

  // The functions and sites of all the programs, by id (their index).
  const functions = [];
  const sites = [];
  const globals = new Map(); // of each program, its program-wide variables
  const refused = [];
  const insertions = [];

  for (const unit of units) {
    const lineTable = lines.find((t) => t.offset === unit.root.attributes.stmt_list);
    if (!lineTable) continue;
    const pathOf = (file) => {
      const entry = lineTable.files[file];
      if (!entry) return null;
      return entry.directory && !entry.name.startsWith("/") ? `${entry.directory}/${entry.name}` : entry.name;
    };
    const programs = lineTable.files.map((_, file) => {
      const path = pathOf(file);
      return path === null ? null : programOf(path);
    });
    const own = (file) => programs[file] ?? null;
    // A variable's place: `frame` bytes from the frame base, an `address`,
    // or (a struct passed by value) the address a local of the function
    // holds, which it is handed where it begins: its index in `places`.
    const variableOf = (entry, program, where, places = null) => {
      const a = entry.attributes;
      if (!a.name || a.artificial) return null; // (`this`)
      const location = a.location;
      let at;
      if (location instanceof Uint8Array && location[0] === 0x91) at = { frame: new Reader(location, "a variable's location", 1).sleb("its offset") };
      else if (location instanceof Uint8Array && location[0] === 0x03 && location.length === 5) at = { address: new DataView(location.buffer, location.byteOffset + 1, 4).getUint32(0, true) };
      else if (places && location instanceof Uint8Array && location[0] === 0xed && location[1] === 0 && !(location.at(-1) === 0x9f)) {
        at = { place: places.length };
        places.push(new Reader(location, "a variable's location", 2).uleb("its local", 32));
      }
      else return null; // optimised away, or a constant
      const shown = rowsOf(typeOf(a.type), a.name);
      if (shown.why) {
        refused.push({ program, path: pathOf(a.decl_file), line: a.decl_line ?? 0, name: a.name, why: shown.why });
        return null;
      }
      return { name: a.name, type: shown.type, line: a.decl_line ?? 0, ...at, ...(shown.indirect && { indirect: true }), rows: shown.rows, ...where };
    };

    // The program-wide variables: the unit's, and its namespaces'.
    const globalsIn = (entry) => {
      for (const child of entry.children) {
        if (child.tag === "namespace") globalsIn(child);
        if (child.tag !== "variable") continue;
        const program = own(child.attributes.decl_file);
        if (!program) continue;
        const variable = variableOf(child, program, {});
        if (variable?.address !== undefined) globals.set(program, [...(globals.get(program) ?? []), variable]);
      }
    };
    globalsIn(unit.root);

    const functionsIn = (entry) => {
      for (const child of entry.children) {
        if (child.tag === "namespace" || child.tag === "structure_type" || child.tag === "class_type") functionsIn(child);
        // (Not the compiler's own, as the functions that make the
        // program-wide variables before main.)
        if (child.tag === "subprogram" && child.attributes.low_pc !== undefined && !child.attributes.artificial) traceFunction(child);
      }
    };
    const traceFunction = (entry) => {
      const a = entry.attributes;
      const low = a.low_pc;
      const high = low + a.high_pc; // (a length, as DWARF 4 and 5 compilers write it)
      const rows = lineTable.rows.filter((row) => row.address >= low && row.address < high && !row.endSequence);
      const program = rows.length ? own(rows[0].file) : null;
      if (!program) return;
      const body = bodyAt.get(low);
      if (!body) throw new FormatError(`the function ${nameOf(entry, entries)} begins at offset ${low} of the code, where no function's body begins`);
      const base = frameBase(a.frame_base, nameOf(entry, entries));
      // Where the prologue ends: at the row that says so, or else at the
      // first row past the function's first.
      const entryRow = rows.find((row) => row.prologueEnd) ?? rows.find((row) => row.address > low);
      if (!entryRow) return;
      const id = functions.length;
      const declaration = entries.get(a["0x47"]) ?? entry;
      const name = a.name ?? declaration.attributes.name ?? "?";
      const fn = { id, name, program, line: a.decl_line ?? declaration.attributes.decl_line ?? rows[0].line, main: name === "main", returns: (a.type ?? declaration.attributes.type) !== undefined, variables: [], sites: [] };
      // (Where a pointer to it points, if anything points to it.)
      if (code.slots.has(body.index)) fn.slot = code.slots.get(body.index);
      functions.push(fn);

      // The statements' rows, one an address (the last row given there),
      // from where the prologue ends; of those a row only a block's end
      // or beginning separates from the next, none.
      const starts = new Map();
      for (const row of rows) if (row.isStmt && row.line !== 0 && row.address >= entryRow.address && own(row.file) === program) starts.set(row.address, row);
      const ops = [...instructions(bytes, body, code.codeStart)];
      const opAt = new Map(ops.map((op, k) => [op.at, k]));
      const placed = new Map();
      for (const [address, row] of [...starts].sort(([x], [y]) => x - y)) {
        let k = opAt.get(address);
        if (k === undefined) throw new FormatError(`the line table puts line ${row.line} at offset ${address} of the code, inside an instruction of ${name}`);
        // A branch to a loop goes on after its `loop`, and one out of a
        // block after its `end`: there the row's code begins.
        while (k < ops.length - 1 && [OP.block, OP.loop, OP.end, OP.else].includes(ops[k].op)) k++;
        placed.set(ops[k].at, row);
      }
      for (const [at, row] of placed) {
        const site = sites.length;
        sites.push({ function: id, line: row.line, address: row.address });
        fn.sites.push(site);
        insertions.push({ at, code: concat([Uint8Array.of(OP.i32const), sleb(site), Uint8Array.of(OP.call), uleb(hooks.step)]), order: ORDER.step });
      }
      insertions.push({ at: entryRow.address, code: concat([Uint8Array.of(OP.i32const), sleb(id), base, Uint8Array.of(OP.call), uleb(hooks.enter)]), order: ORDER.enter });
      // A function that calls none keeps its frame below the stack
      // pointer, where the trace's calls would overwrite it: in it the
      // pointer is moved below the frame where it begins, and put back
      // where it returns.
      const global = (op) => new Reader(bytes, "the code section", code.codeStart + op.at + 1).uleb("a global's index", 32);
      const [first] = ops;
      const leaf = base[0] === OP.localGet && first?.op === OP.globalGet && global(first) === stackPointer && !ops.some((op) => op.op === OP.globalSet && global(op) === stackPointer);
      // Locals of the trace's own, after the function's: each a new one's index.
      const added = [];
      const local = (type) => body.type.params.length + body.locals.reduce((sum, [count]) => sum + count, 0) + added.push(type) - 1;
      let restore = new Uint8Array(0);
      if (leaf) {
        const saved = local("i32");
        insertions.push({ at: body.code, code: concat([Uint8Array.of(OP.globalGet), uleb(stackPointer), Uint8Array.of(OP.localSet), uleb(saved)]), order: ORDER.save });
        insertions.push({ at: entryRow.address, code: concat([base, Uint8Array.of(OP.globalSet), uleb(stackPointer)]), order: ORDER.guard });
        restore = concat([Uint8Array.of(OP.localGet), uleb(saved), Uint8Array.of(OP.globalSet), uleb(stackPointer)]);
      }
      const result = body.type.results;
      if (result.length > 1) throw new FormatError(`${name} returns ${result.length} values; the trace knows functions that return one or none`);
      const leave = concat([restore, Uint8Array.of(OP.i32const), sleb(id), Uint8Array.of(OP.call), uleb(result.length ? hooks[result[0]] : hooks.leave)]);
      if (result.length && hooks[result[0]] === undefined) throw new FormatError(`${name} returns a ${result[0]}, which the trace cannot hand on`);
      for (const op of ops) if (op.op === OP.return || op.end === body.end) insertions.push({ at: op.at, code: leave, order: ORDER.leave });
      nullChecks(ops, local, entryRow.address).forEach((insertion) => insertions.push(insertion));
      if (added.length > 0) {
        const locals = [...body.locals, ...added.map((type) => [1, type])];
        insertions.push({ at: body.start, skip: body.code - body.start, code: concat([uleb(locals.length), ...locals.map(([count, type]) => concat([uleb(count), Uint8Array.of(VALUE_CODES[type])]))]), order: ORDER.locals });
      }

      // Its variables, each with the sites where it is in scope, its
      // block's: the first and the last (a function's sites are in the
      // order of their addresses), or null for none.
      const siteRange = (from, to) => {
        const inside = fn.sites.filter((s) => sites[s].address >= from && sites[s].address < to);
        return inside.length ? [inside[0], inside.at(-1)] : null;
      };
      const variablesIn = (scope, from, to) => {
        for (const child of scope.children) {
          if (child.tag === "formal_parameter" || child.tag === "variable") {
            const variable = variableOf(child, program, { parameter: child.tag === "formal_parameter" }, places);
            if (variable) fn.variables.push({ ...variable, scope: siteRange(from, to) });
          } else if (child.tag === "lexical_block") {
            const b = child.attributes;
            if (b.low_pc !== undefined && b.high_pc !== undefined) variablesIn(child, b.low_pc, b.low_pc + b.high_pc);
            else variablesIn(child, from, to);
          }
        }
      };
      const places = []; // the locals that hold a variable's address
      variablesIn(entry, low, high);
      places.forEach((local, k) =>
        insertions.push({ at: entryRow.address, code: concat([Uint8Array.of(OP.i32const), sleb(id), Uint8Array.of(OP.i32const), sleb(k), Uint8Array.of(OP.localGet), uleb(local), Uint8Array.of(OP.call), uleb(hooks.place)]), order: ORDER.place }),
      );
    };
    functionsIn(unit.root);
  }

  // Before each load and store of a function past its prologue, the
  // address it reaches checked by the runtime (the one on the stack, and
  // the instruction's offset, which holds a program-wide variable's
  // address, read from 0), which ends the run where a null pointer reaches
  // it. (A store's value is set aside in a local meanwhile: the address is
  // below it. The runtime's call is short, and keeps the function small:
  // WebKit runs a large function longer in its interpreter, whose frames
  // are larger, and a recursion then goes less deep.)
  function nullChecks(ops, local, from) {
    const offsetOf = (op) => {
      const r = new Reader(bytes, "the code section", code.codeStart + op.at + 1);
      if (r.uleb("an alignment", 32) & 0x40) r.uleb("a memory's index", 32);
      return r.uleb("an offset", 64);
    };
    const values = {};
    const get = (index) => concat([Uint8Array.of(OP.localGet), uleb(index)]);
    return ops
      .filter((op) => (isLoad(op.op) || op.op in STORED) && op.at >= from)
      .map((op) => {
        const check = concat([Uint8Array.of(OP.i32const), sleb(offsetOf(op)), Uint8Array.of(OP.call), uleb(hooks.checked)]);
        if (isLoad(op.op)) return { at: op.at, code: check, order: ORDER.check };
        const value = (values[STORED[op.op]] ??= local(STORED[op.op]));
        return { at: op.at, code: concat([Uint8Array.of(OP.localSet), uleb(value), check, get(value)]), order: ORDER.check };
      });
  }

  insertions.sort((x, y) => x.at - y.at || x.order - y.order);
  const module = rewriteModule(bytes, insertions, (name) => name.startsWith(".debug_") || name === "external_debug_info");
  return { module, table: tableOf(functions, sites, globals), refused };
}

// The table's programs (web/tools/trace/table.mjs) from the functions and sites:
// a program's sites are one run of ids, as its functions are its unit's.
function tableOf(functions, sites, globals) {
  const programs = {};
  for (const fn of functions) {
    const program = (programs[fn.program] ??= { lines: new Set(), variables: globals.get(fn.program) ?? [], functions: [], sites: { first: fn.sites[0] ?? sites.length, lines: [], functions: [] } });
    program.functions.push({ id: fn.id, name: fn.name, line: fn.line, main: fn.main, returns: fn.returns, variables: fn.variables, ...(fn.slot !== undefined && { slot: fn.slot }) });
    for (const site of fn.sites) {
      if (site !== program.sites.first + program.sites.lines.length) throw new Error(`the sites of ${fn.program} are not one run`);
      program.sites.lines.push(sites[site].line);
      program.sites.functions.push(fn.id);
      program.lines.add(sites[site].line);
    }
  }
  for (const [name, variables] of globals) programs[name] ??= { ...emptyProgram(), variables };
  for (const program of Object.values(programs)) program.lines = [...program.lines].sort((x, y) => x - y);
  return { version: TABLE_VERSION, programs };
}

// A frame's base, as the code reads it, from DW_AT_frame_base: a local or
// a global of the function (DW_OP_WASM_location), its value the address.
function frameBase(expression, name) {
  if (!(expression instanceof Uint8Array) || expression[0] !== 0xed) throw new FormatError(`the frame base of ${name} is not in a local or a global`);
  const kind = expression[1];
  const r = new Reader(expression, `the frame base of ${name}`, 2);
  if (kind === 0 || kind === 1) return concat([Uint8Array.of(kind === 0 ? OP.localGet : OP.globalGet), uleb(r.uleb("its index", 32))]);
  if (kind === 3) return concat([Uint8Array.of(OP.globalGet), uleb(r.u32("its index"))]);
  throw new FormatError(`the frame base of ${name} is of kind ${kind}, not a local or a global`);
}

const nameOf = (entry, entries) => entry.attributes.name ?? entries.get(entry.attributes["0x47"])?.attributes.name ?? `at ${entry.offset}`;
