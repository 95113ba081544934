// The trace table: what the page needs to show a traced module's steps,
// made at build time beside the module (web/trace/instrument.mjs), and
// read by the runtime (web/steps.mjs). Its format, version 1, as JSON:
//
//   { version: 1,
//     programs: { <name>: { source, globals: [variable], functions: [id] } },
//     functions: [{ id, name, program, line, main, variables: [variable], sites: [site] }],
//     sites: [{ function, line, address }] }
//
// A function is one of a program's own, by its id (its index); `line` is
// where it is declared; `main` is true for the program's main. A site is a
// place where a statement begins, by its index: the function it is in and
// its line (`address`, where it was in the code the compiler made). A
// variable is { name, type (as C++ writes it), line (of its declaration),
// frame (its place from its function's frame base) or address (a
// program-wide or static one's), indirect (a reference: its place holds
// the address of what it refers to), parameter, sites (where it is in
// scope), rows }; its rows, each shown on a line of its own, are
// { name, kind, offset (from its place, in bytes), bits }, where kind is
// "signed", "unsigned", "float", "bool", "char", "string" (a std::string's
// text) or "more" (a row that says more are left out).
//
// The runtime's calls, which the module makes to its imports "trace":
//   enter(function, frame base)   where a function begins, after its prologue;
//   step(site, unread)            before a site's code: `unread` is how many
//                                 bytes of input are read but not yet taken;
//   leave(function, unread[, value])  where it returns, with what it returns.

// Stryker disable StringLiteral: the words of errors, which the tests check by example

export const TABLE_VERSION = 1;

// Of one variable, at most this many rows; then one says how many more.
export const MAX_ROWS = 100;

const KINDS = { bool: "bool", float: "float", signed: "signed", unsigned: "unsigned", "signed char": "char", "unsigned char": "char" };

// A variable of `type` (web/trace/dwarf-types.mjs) named `name` as rows:
// { type (its C++ name), indirect, rows }, or { why } it cannot be shown.
export function rowsOf(type, name) {
  const rows = [];
  let indirect = false;
  let shownType = type.name;
  if (type.kind === "reference") {
    indirect = true;
    type = type.to;
  }
  const why = flatten(type, name, 0, rows);
  if (why) return { why };
  return { type: shownType, indirect, rows };
}

const isString = (type) => type.kind === "struct" && /^basic_string<char, std::(__\d+::)?char_traits<char>/.test(type.name);

function flatten(type, name, offset, rows) {
  const add = (row) => {
    if (rows.length < MAX_ROWS) rows.push(row);
    else if (rows.length === MAX_ROWS) rows.push({ name, kind: "more", offset: 0, bits: 0 });
  };
  if (type.kind === "enum") return flatten({ kind: "base", name: type.name, size: type.size, encoding: type.signed ? "signed" : "unsigned" }, name, offset, rows);
  if (type.kind === "base") {
    let kind = KINDS[type.encoding];
    const bits = type.size * 8;
    if (kind === "char" && bits !== 8) kind = undefined;
    if (kind === "float" && ![32, 64, 128].includes(bits)) kind = undefined;
    if (!kind || bits === 0 || bits > 128) return `of the type ${type.name}, which the trace cannot show`;
    add({ name, kind, offset, bits });
    return "";
  }
  if (type.kind === "array") {
    if (type.count === null) return "an array of no fixed size";
    for (let i = 0; i < type.count && rows.length <= MAX_ROWS; i++) {
      const why = flatten(type.of, `${name}[${i}]`, offset + i * type.of.size, rows);
      if (why) return why;
    }
    return "";
  }
  if (isString(type)) {
    add({ name, kind: "string", offset, bits: 0 });
    return "";
  }
  if (type.kind === "struct") {
    for (const member of type.members) {
      const why = flatten(member.type, `${name}.${member.name}`, offset + member.offset, rows);
      if (why) return why;
    }
    return "";
  }
  return `a ${type.kind === "pointer" ? "pointer" : type.kind === "reference" ? "reference" : "type"} the trace cannot show yet`;
}
