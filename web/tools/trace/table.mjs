// The trace table: what the page needs to show a traced module's steps,
// made at build time beside the module (web/tools/trace/instrument.mjs), and
// read by the page (web/common/trace-steps.mjs). Its format, version 1, as
// JSON:
//
//   { version: 1, programs: { <name>: program } }
//   program:  { source, lines, variables: [variable], functions: [function],
//               sites: { first, lines: [line], functions: [id] } }
//   function: { id, name, line, main, returns, slot, variables: [variable] }
//   variable: { name, type, line, frame | address | place, indirect, parameter, scope, rows: [row] }
//   row:      { name, kind, offset, bits, …what its kind needs }
//
// A program's `lines` are those its sites are on, in order; its `variables`
// its program-wide ones. A site is a place where a statement begins: site
// `first + k` is on line `sites.lines[k]`, in the function of id
// `sites.functions[k]`. A function's `line` is where it is declared; `main`
// says it is the program's main, `returns` that it returns a value (a
// constructor, which WebAssembly's code makes return its object, does not);
// `slot`, where a pointer to it points (its place in the module's table),
// is there only where the program takes its address.
// A variable's `type` is as C++ writes it, `line` where it is declared; it
// is at `frame` bytes from its function's frame base, at `address` (a
// program-wide or static one), or at the address its call was handed as
// place `place` (a struct passed by value); `indirect` (a reference): there
// is the address of what it refers to; `scope`: the first and last site
// where it is in scope, or null. Its rows are each shown on a line of their
// own, `offset` bytes from where it is, `bits` wide (a std::string and a
// vector: the object's), of a kind: "signed", "unsigned", "float", "bool",
// "char"; "enum" (with `signed`, and `names`: { value: name }); "pointer"
// (with `to: "function"` for a pointer to a function);
// "string" (a std::string's text); "vector" (a std::vector's elements:
// `begin` and `end`, where its two pointers are, and `of`, a row of its
// element); or "more" (a row that says more are left out). A std::array is
// its elements.
//
// The runtime's calls, which the module makes to its imports "trace":
//   enter(function, frame base)       where a function begins, after its prologue;
//   place(function, index, address)   then, the address of each of its places;
//   step(site, unread)                before a site's code: `unread` is how many
//                                     bytes of input are read but not yet taken;
//   leave(function, unread)           where it returns, and leave_i32, leave_i64,
//   leave_f32, leave_f64(function, unread, value), with what it returns;
//   abort()                           where the program calls abort(), which
//                                     ends it (as a library function does where
//                                     it would throw: the programs have no
//                                     exceptions).

// Stryker disable StringLiteral: the words of refusals, which the tests check by example

export const TABLE_VERSION = 1;

// Of a trace table, program `name`'s entry; a table of another version
// (made by another build) is an error.
export function traceOf(table, name) {
  if (table.version !== TABLE_VERSION) throw new Error(`a trace table of version ${table.version ?? "none"}, not ${TABLE_VERSION}: make the page again`);
  return table.programs[name];
}

// A program that has no function the trace shows, nor program-wide variables.
export const emptyProgram = () => ({ lines: [], variables: [], functions: [], sites: { first: 0, lines: [], functions: [] } });

// Of one variable, at most this many rows; then one says how many more.
export const MAX_ROWS = 100;

const KINDS = { bool: "bool", float: "float", signed: "signed", unsigned: "unsigned", "signed char": "char", "unsigned char": "char" };

// A variable of `type` (web/tools/trace/dwarf-types.mjs) named `name` as rows:
// { type (its C++ name), indirect, rows }, or { why } it cannot be shown,
// in the words a teacher reads after "zmienna <name>".
export function rowsOf(type, name) {
  const rows = [];
  let indirect = false;
  const shownType = shown(type);
  if (type.kind === "reference") {
    indirect = true;
    type = type.to;
  }
  const why = flatten(type, name, 0, rows);
  if (why) return { why };
  return { type: shownType, indirect, rows };
}

// A type's name as a learner writes it: std::string, std::vector<int>,
// std::array<int, 3>, not as the library declares them.
function shown(type) {
  if (type.kind === "reference") return `${shown(type.to)}&`;
  const constant = type.name.startsWith("const ") ? "const " : "";
  if (isString(type)) return `${constant}std::string`;
  if (isVector(type)) return `${constant}std::vector<${shown(type.members.find((m) => m.name === "__begin_").type.to ?? VOID)}>`;
  if (isArray(type)) return `${constant}std::array<${shown(type.members[0].type.of)}, ${type.members[0].type.count}>`;
  return type.name;
}
const VOID = { kind: "void", name: "void" };

// (A std::string is also named "string", its typedef's name.)
const isString = (type) =>
  type.kind === "struct" && /^(const )?((std::)?string$|basic_string<char, std::(__\d+::)?char_traits<char>)/.test(type.name) && type.members.some((m) => m.name === "__rep_");
const isArray = (type) => type.kind === "struct" && /^(const )?array<.*>$/.test(type.name) && type.members.length === 1 && type.members[0].name === "__elems_" && type.members[0].type.kind === "array";
const isVector = (type) => type.kind === "struct" && /^(const )?vector<.*>$/.test(type.name) && type.members.some((m) => m.name === "__begin_") && type.members.some((m) => m.name === "__end_");

function flatten(type, name, offset, rows) {
  const add = (row) => {
    if (rows.length < MAX_ROWS) rows.push(row);
    else if (rows.length === MAX_ROWS) rows.push({ name, kind: "more", offset: 0, bits: 0 });
  };
  if (type.kind === "enum") {
    if (![1, 2, 4, 8].includes(type.size)) return cannot(type);
    add({ name, kind: "enum", offset, bits: type.size * 8, signed: type.signed, names: Object.fromEntries(type.names) });
    return "";
  }
  // (A member that is a reference, as a lambda's capture by reference, is
  // shown as a pointer is: where it refers.)
  if (type.kind === "pointer" || type.kind === "reference") {
    add({ name, kind: "pointer", offset, bits: type.size * 8, ...(type.to?.kind === "function" && { to: "function" }) });
    return "";
  }
  if (type.kind === "base") {
    let kind = KINDS[type.encoding];
    const bits = type.size * 8;
    if (kind === "char" && bits !== 8) kind = undefined;
    if (kind === "float" && ![32, 64, 128].includes(bits)) kind = undefined;
    if (!kind || bits === 0 || bits > 128) return cannot(type);
    add({ name, kind, offset, bits });
    return "";
  }
  if (type.kind === "array") {
    if (type.count === null) return "jest tablicą bez stałego rozmiaru, której strona nie potrafi pokazać";
    for (let i = 0; i < type.count && rows.length <= MAX_ROWS; i++) {
      const why = flatten(type.of, `${name}[${i}]`, offset + i * type.of.size, rows);
      if (why) return why;
    }
    return "";
  }
  if (isString(type)) {
    add({ name, kind: "string", offset, bits: type.size * 8 });
    return "";
  }
  if (isArray(type)) return flatten(type.members[0].type, name, offset + type.members[0].offset, rows);
  if (isVector(type)) {
    const [begin] = type.members.filter((m) => m.name === "__begin_");
    const [end] = type.members.filter((m) => m.name === "__end_");
    const element = [];
    const why = begin.type.kind === "pointer" && begin.type.to ? flatten(begin.type.to, name, 0, element) : cannot(type);
    if (why || element.length !== 1 || element[0].kind === "vector")
      return begin.type.to ? `jest wektorem elementów typu „${shown(begin.type.to)}”, których strona jeszcze nie potrafi pokazać` : "jest wektorem, którego elementów strona jeszcze nie potrafi pokazać";
    add({ name, kind: "vector", offset, bits: type.size * 8, begin: begin.offset, end: end.offset, of: { ...element[0], size: begin.type.to.size } });
    return "";
  }
  if (type.kind === "struct") {
    for (const member of type.members) {
      const why = flatten(member.type, `${name}.${member.name}`, offset + member.offset, rows);
      if (why) return why;
    }
    return "";
  }
  return cannot(type);
}

const cannot = (type) => `jest typu „${shown(type)}”, którego strona nie potrafi pokazać`;
