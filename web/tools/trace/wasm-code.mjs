// A WebAssembly module's functions as code: their types, where each body
// is, its instructions one by one, and the module written anew with code
// put in before chosen instructions. The trace puts its calls into a
// program's own functions with it; the module's debug information, whose
// addresses the new code moves, is left out of what it writes.
import { FormatError, Reader, utf8 } from "./bytes.mjs";
import { wasmSections } from "./wasm-sections.mjs";

// Stryker disable StringLiteral: the words of errors, which the tests check by example

const VALUES = { 0x7f: "i32", 0x7e: "i64", 0x7d: "f32", 0x7c: "f64", 0x7b: "v128", 0x70: "funcref", 0x6f: "externref" };
// Each value's type's code, by its name: the way back.
export const VALUE_CODES = Object.fromEntries(Object.entries(VALUES).map(([code, name]) => [name, Number(code)]));

// `bytes`: the module. Returns { types: [{ params, results }] (as "i32",
// "f64"…), imported (how many functions it imports: a defined function's
// index comes after them), exports: Map(name → { kind, index }), bodies:
// [{ index, type, locals, start, code, end }] }: each function it defines,
// with its index, its type, its locals ([[count, type]], as declared), and
// where its body is, as offsets into the code
// section's content, as DWARF gives addresses: `start` where its locals
// are declared, `code` where its instructions begin, `end` after its last
// (the `end` of the body); and slots: Map(a function's index → its slot in
// the table, where a pointer to it points), from the element section's
// segments of the form a linker writes (flags 0: an offset, then indices).
export function wasmFunctions(bytes) {
  const { sections } = wasmSections(bytes);
  const content = (id) => sections.find((s) => s.id === id);
  const readerOf = (section, what) => new Reader(bytes.subarray(0, section.end), what, section.start);
  const vector = (r, what, item) => Array.from({ length: r.uleb(`the count of ${what}`, 32) }, () => item(r));
  const valueType = (r) => {
    const code = r.u8("a value's type");
    if (!(code in VALUES)) r.fail(`a value's type is 0x${code.toString(16)}, unknown`);
    return VALUES[code];
  };

  const types = [];
  const typeSection = content(1);
  if (typeSection) {
    const r = readerOf(typeSection, "the type section");
    types.push(
      ...vector(r, "types", () => {
        const form = r.u8("a type's form");
        if (form !== 0x60) r.fail(`a type's form is 0x${form.toString(16)}, not a function's (0x60)`);
        return { params: vector(r, "parameters", valueType), results: vector(r, "results", valueType) };
      }),
    );
  }
  let imported = 0;
  const importSection = content(2);
  if (importSection) {
    const r = readerOf(importSection, "the import section");
    const name = () => r.take(r.uleb("a name's length", 32), "a name");
    vector(r, "imports", () => {
      name();
      name();
      const kind = r.u8("an import's kind");
      if (kind === 0) {
        r.uleb("a type's index", 32);
        imported++;
      } else if (kind === 1) {
        valueType(r);
        limits(r);
      } else if (kind === 2) limits(r);
      else if (kind === 3) {
        valueType(r);
        r.u8("a global's mutability");
      } else if (kind === 4) {
        r.u8("a tag's attribute");
        r.uleb("a type's index", 32);
      } else r.fail(`an import's kind is ${kind}, unknown`);
    });
  }
  const functionSection = content(3);
  const typeOf = functionSection ? vector(readerOf(functionSection, "the function section"), "functions", (r) => r.uleb("a type's index", 32)) : [];
  const exports = new Map();
  const exportSection = content(7);
  if (exportSection) {
    const r = readerOf(exportSection, "the export section");
    vector(r, "exports", () => {
      const name = utf8.decode(r.take(r.uleb("a name's length", 32), "a name"));
      exports.set(name, { kind: r.u8("an export's kind"), index: r.uleb("an index", 32) });
    });
  }

  const slots = new Map();
  const elementSection = content(9);
  if (elementSection) {
    const r = readerOf(elementSection, "the element section");
    for (let segments = r.uleb("the count of segments", 32); segments > 0; segments--) {
      if (r.uleb("a segment's flags", 32) !== 0) break; // (another form: no slots known past it)
      if (r.u8("a segment's offset") !== 0x41) break; // (not i32.const)
      let slot = r.sleb("a segment's offset");
      if (r.u8("the end of a segment's offset") !== 0x0b) break;
      for (const index of vector(r, "a segment's functions", () => r.uleb("a function's index", 32))) {
        if (!slots.has(index)) slots.set(index, slot);
        slot++;
      }
    }
  }

  const bodies = [];
  const code = content(10);
  if (code) {
    const r = readerOf(code, "the code section");
    const count = r.uleb("the count of bodies", 32);
    if (count !== typeOf.length) r.fail(`it has ${count} bodies for ${typeOf.length} functions`);
    for (let k = 0; k < count; k++) {
      const size = r.uleb("a body's size", 32);
      r.need(size, "a body");
      const start = r.at;
      const end = start + size;
      const body = new Reader(bytes.subarray(0, end), "the code section", start);
      const locals = vector(body, "locals", () => [body.uleb("a count of locals", 32), valueType(body)]);
      const type = types[typeOf[k]];
      if (!type) r.fail(`function ${imported + k} has type ${typeOf[k]}, which the module does not have`);
      bodies.push({ index: imported + k, type, locals, start: start - code.start, code: body.at - code.start, end: end - code.start });
      r.at = end;
    }
  }
  return { types, imported, exports, bodies, slots, codeStart: code?.start ?? 0 };
}

function limits(r) {
  const flags = r.u8("a limit's flags");
  r.uleb("a minimum", 64);
  if (flags & 1) r.uleb("a maximum", 64);
}

// The immediates after each opcode, by how they are read; an opcode not
// here is not known. (0xfc's are read by their second number.)
const NONE = [0x00, 0x01, 0x05, 0x0b, 0x0f, 0x1a, 0x1b, 0xd1];
for (let op = 0x45; op <= 0xc4; op++) NONE.push(op);
const IMMEDIATES = new Map([
  ...NONE.map((op) => [op, []]),
  ...[0x02, 0x03, 0x04].map((op) => [op, ["block"]]),
  ...[0x0c, 0x0d, 0x10, 0x12, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xd2].map((op) => [op, ["u"]]),
  [0x0e, ["labels"]],
  [0x11, ["u", "u"]],
  [0x13, ["u", "u"]],
  [0x1c, ["types"]],
  ...Array.from({ length: 0x3e - 0x28 + 1 }, (_, k) => [0x28 + k, ["memarg"]]),
  [0x3f, ["u"]],
  [0x40, ["u"]],
  [0x41, ["s"]],
  [0x42, ["s"]],
  [0x43, [4]],
  [0x44, [8]],
  [0xd0, [1]],
]);
const PREFIXED = new Map([
  ...Array.from({ length: 8 }, (_, k) => [k, []]),
  [8, ["u", "u"]],
  [9, ["u"]],
  [10, ["u", "u"]],
  [11, ["u"]],
  [12, ["u", "u"]],
  [13, ["u"]],
  [14, ["u", "u"]],
  [15, ["u"]],
  [16, ["u"]],
  [17, ["u"]],
]);

// The instructions of `body` (one of wasmFunctions' bodies) in `bytes`, in
// order: { at (its offset, as the body's), op (its opcode; 0xfc00 + n for
// 0xfc n), end (where the next begins) }. An opcode it does not know stops
// it with an error that names the opcode and where it is.
export function* instructions(bytes, { code, end }, codeStart) {
  const r = new Reader(bytes.subarray(0, codeStart + end), "the code section", codeStart + code);
  while (r.at < codeStart + end) {
    const at = r.at - codeStart;
    let op = r.u8("an opcode");
    let immediates = IMMEDIATES.get(op);
    if (op === 0xfc) {
      const sub = r.uleb("an opcode's second number", 32);
      op = 0xfc00 + sub;
      immediates = PREFIXED.get(sub);
    }
    if (!immediates) r.fail(`opcode 0x${op.toString(16)} at offset ${at} of the code is not one the trace knows`);
    for (const immediate of immediates) {
      if (immediate === "u") r.uleb("an index", 32);
      else if (immediate === "s") r.sleb("a constant");
      else if (immediate === "block") {
        const kind = r.bytes[r.at];
        if (kind === 0x40 || kind in VALUES) r.at++;
        else r.sleb("a block's type");
      } else if (immediate === "labels") {
        const count = r.uleb("the count of labels", 32);
        for (let k = 0; k <= count; k++) r.uleb("a label", 32);
      } else if (immediate === "types") {
        const count = r.uleb("the count of types", 32);
        r.take(count, "types");
      } else if (immediate === "memarg") {
        const align = r.uleb("an alignment", 32);
        if (align & 0x40) r.uleb("a memory's index", 32);
        r.uleb("an offset", 64);
      } else r.take(immediate, "a constant");
    }
    yield { at, op, end: r.at - codeStart };
  }
}

// The module `bytes` written anew: `insertions` ([{ at, code, skip }],
// `at` an offset into the code section's content where an instruction or
// a body's locals begin, `code` the bytes put in before it, in place of
// the `skip` bytes there, if given) in place, each body's size and the
// code section's made to fit; custom sections for which `drop(name)` is
// true left out. Insertions at the same offset go in in the order given.
export function rewriteModule(bytes, insertions, drop = () => false) {
  const { sections } = wasmSections(bytes);
  const code = sections.find((s) => s.id === 10);
  const sorted = insertions.map((insertion, order) => ({ ...insertion, order })).sort((a, b) => a.at - b.at || a.order - b.order);
  const parts = [bytes.subarray(0, 8)];
  for (const section of sections) {
    if (section.id === 0 && drop(section.name)) continue;
    if (section !== code || sorted.length === 0) {
      parts.push(bytes.subarray(section.header, section.end));
      continue;
    }
    const { bodies } = wasmFunctions(bytes);
    const out = [uleb(bodies.length)];
    let next = 0;
    for (const body of bodies) {
      const pieces = [];
      let from = body.start;
      while (next < sorted.length && sorted[next].at < body.end) {
        const { at, code: inserted, skip = 0 } = sorted[next++];
        if (at < body.code && !(at === body.start && skip === body.code - body.start))
          throw new FormatError(`code put in at offset ${at}, before the instructions of function ${body.index} begin`);
        pieces.push(bytes.subarray(code.start + from, code.start + at), inserted);
        from = at + skip;
      }
      pieces.push(bytes.subarray(code.start + from, code.start + body.end));
      out.push(uleb(pieces.reduce((sum, piece) => sum + piece.length, 0)), ...pieces);
    }
    if (next < sorted.length) throw new FormatError(`code put in at offset ${sorted[next].at}, past the last function's end`);
    const content = concat(out);
    parts.push(Uint8Array.of(10), uleb(content.length), content);
  }
  return concat(parts);
}

// Numbers as LEB128, the WebAssembly way.
export function uleb(value) {
  const out = [];
  do {
    let byte = value & 0x7f;
    value = Math.floor(value / 128);
    if (value > 0) byte |= 0x80;
    out.push(byte);
  } while (value > 0);
  return Uint8Array.from(out);
}
export function sleb(value) {
  const out = [];
  let v = BigInt(value);
  for (;;) {
    const byte = Number(v & 0x7fn);
    v >>= 7n;
    const done = (v === 0n && !(byte & 0x40)) || (v === -1n && byte & 0x40);
    out.push(done ? byte : byte | 0x80);
    if (done) return Uint8Array.from(out);
  }
}

export function concat(parts) {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
