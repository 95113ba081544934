// The trace's readers of a module built with debug information: its
// sections (web/tools/trace/wasm-sections.mjs), its DWARF line table
// (web/tools/trace/dwarf-line.mjs) and its entries (web/tools/trace/dwarf-info.mjs),
// on modules the pinned compiler builds, as llvm-dwarfdump reads them
// where it is installed, and on small hand-made ones, whole and broken.
//
//   node --test test/trace.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { runClang } from "@yowasp/clang";
import { FormatError, Reader } from "../tools/trace/bytes.mjs";
import { wasmSections } from "../tools/trace/wasm-sections.mjs";
import { lineTables } from "../tools/trace/dwarf-line.mjs";
import { debugInfo } from "../tools/trace/dwarf-info.mjs";
import { typeReader } from "../tools/trace/dwarf-types.mjs";
import { instructions, rewriteModule, uleb as ulebBytes, wasmFunctions } from "../tools/trace/wasm-code.mjs";

const PROGRAM = `#include <iostream>
int calls = 0;
long long factorial(int n)
{
    calls++;
    if (n <= 1)
        return 1;
    return n * factorial(n - 1);
}
int main()
{
    int n;
    std::cin >> n;
    int i = 0;
    while (i < n)
        i++;
    std::cout << factorial(n) << "\\n";
}
`;

const compile = async (flags) => {
  const out = await runClang(["clang++", "-O0", ...flags, "-fno-exceptions", "main.cpp", "-o", "main.wasm"], { "main.cpp": PROGRAM }, { stderr: null });
  return out["main.wasm"];
};
const tablesOf = (module) => {
  const sections = wasmSections(module);
  return lineTables({ line: sections.custom(".debug_line"), lineStr: sections.custom(".debug_line_str"), str: sections.custom(".debug_str") });
};

// llvm-dwarfdump, of any version, if there is one.
const dwarfdump = ["llvm-dwarfdump", ...Array.from({ length: 12 }, (_, k) => `llvm-dwarfdump-${25 - k}`)].find(
  (name) => spawnSync(name, ["--version"]).status === 0,
);
function dumpedRows(module) {
  const folder = mkdtempSync(join(tmpdir(), "trace-"));
  try {
    writeFileSync(join(folder, "main.wasm"), module);
    const { stdout } = spawnSync(dwarfdump, ["--debug-line", join(folder, "main.wasm")], { encoding: "utf8" });
    return Array.from(stdout.matchAll(/^0x([0-9a-f]{16}) +(\d+) +(\d+) +(\d+) +\d+ +\d+ *(.*)$/gm), ([, address, line, column, file, flags]) => ({
      address: parseInt(address, 16),
      file: +file,
      line: +line,
      column: +column,
      isStmt: /\bis_stmt\b/.test(flags),
      prologueEnd: /\bprologue_end\b/.test(flags),
      endSequence: /\bend_sequence\b/.test(flags),
    }));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

for (const [version, flags] of [["4", ["-g"]], ["5", ["-gdwarf-5"]]])
  test(`DWARF ${version} from the pinned compiler: the program's files, and the rows where its statements begin`, async (t) => {
    const module = await compile(flags);
    const [unit, ...more] = tablesOf(module);
    assert.deepEqual([unit.version, more.length], [+version, 0]);
    const main = unit.files.findIndex((file) => file?.name === "main.cpp");
    assert.ok(main >= 0, JSON.stringify(unit.files.slice(0, 3)));
    // The lines where a statement begins, in the program's own file: every
    // line with code, the loop's condition again after its body.
    const lines = unit.rows.filter((row) => row.file === main && row.isStmt && row.line > 0).map((row) => row.line);
    assert.deepEqual([...new Set(lines)].sort((a, b) => a - b), [4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18]);
    assert.ok(lines.indexOf(15) < lines.lastIndexOf(15), "the loop's condition, again after its body");
    // Each of the program's functions begins with a row whose prologue ends next.
    const prologues = unit.rows.filter((row) => row.file === main && row.prologueEnd).map((row) => row.line);
    assert.deepEqual(prologues, [5, 13]);
    // The addresses lie in the code section, each sequence in order.
    const { code } = wasmSections(module);
    for (const row of unit.rows) assert.ok(row.address >= 0 && row.address <= code.end - code.start, row.address);
    if (!dwarfdump) return t.skip("no llvm-dwarfdump to compare with");
    assert.deepEqual(unit.rows, dumpedRows(module));
  });

// Bytes as the formats write them (LEB128 as the trace writes it).
const uleb = (n) => [...ulebBytes(n)];
const u16 = (n) => [n & 0xff, n >> 8];
const u32 = (n) => [n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff, n >>> 24];
const u64 = (n) => [...u32(n % 2 ** 32), ...u32(Math.floor(n / 2 ** 32))];
const text = (s) => [...new TextEncoder().encode(s), 0];
// A line table's unit: a version 4 one by default, with one file, and
// opcode_base 14 (opcode 13, a vendor's, with one operand); `tables`, the
// directory and file tables as given; `wide`, in the 64-bit format.
const STANDARD = [0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1];
function unit4(program, { version = 4, opcodeBase = 14, minLength = 1, defaultIsStmt = 1, lineRange = 14, wide = false, tables } = {}) {
  const header = [
    ...(version >= 5 ? [4, 0] : []), // address and segment selector sizes
    minLength,
    1,
    defaultIsStmt,
    -5 & 0xff,
    lineRange,
    opcodeBase,
    ...STANDARD.slice(0, opcodeBase - 1),
    ...(tables ?? [...text("src"), 0, ...text("a.cpp"), 1, 0, 0, 0]),
  ];
  const size = wide ? u64 : u32;
  const rest = [...size(header.length - (version >= 5 ? 2 : 0)), ...header.slice(version >= 5 ? 2 : 0)];
  const body = [...u16(version), ...(version >= 5 ? header.slice(0, 2) : []), ...rest, ...program];
  return new Uint8Array([...(wide ? [0xff, 0xff, 0xff, 0xff, ...u64(body.length)] : u32(body.length)), ...body]);
}
const setAddress = (a) => [0, 5, 2, ...u32(a)];
const END = [0, 1, 1];
const FORM = { string: 0x08, lineStrp: 0x1f, strp: 0x0e, udata: 0x0f, data1: 0x0b, data2: 0x05, data4: 0x06, data8: 0x07, data16: 0x1e, block: 0x09 };

test("a line program read opcode by opcode: special opcodes, the standard ones, one not known skipped by its operands", () => {
  const program = [
    ...setAddress(0x100),
    5, 3, // column 3
    10, // prologue_end
    1, // copy: 0x100, line 1
    3, ...uleb(9), // line 10
    2, ...uleb(4), // address + 4
    6, // not a statement
    1, // copy: 0x104, line 10
    6,
    13, ...uleb(300), // a vendor's opcode: its operand skipped
    14 + 2 * 14 + 6, // special: address + 2, line + 1 (line_base -5, 6 - 5)
    8, // const_add_pc: address + (255 - 14) / 14 = 17
    9, ...u16(3), // fixed_advance_pc: + 3
    0, 2, 4, 7, // set_discriminator: nothing kept
    3, 0x7e, // line - 2
    1,
    ...END,
  ];
  const [unit] = lineTables({ line: unit4(program) });
  assert.deepEqual(unit.files, [null, { name: "a.cpp", directory: "src" }]);
  const row = (address, line, column, more = {}) => ({ address, file: 1, line, column, isStmt: true, prologueEnd: false, endSequence: false, ...more });
  assert.deepEqual(unit.rows, [
    row(0x100, 1, 3, { prologueEnd: true }),
    row(0x104, 10, 3, { isStmt: false }),
    row(0x106, 11, 3),
    row(0x106 + 17 + 3, 9, 3),
    row(0x106 + 17 + 3, 9, 3, { endSequence: true }),
  ]);
  // Two units, one after the other, each from its own offset; a sequence's
  // end starts the next afresh.
  const first = unit4([...setAddress(8), 1, ...END, ...setAddress(16), 1, ...END]);
  const units = lineTables({ line: new Uint8Array([...first, ...unit4([...setAddress(32), 1, ...END])]) });
  assert.deepEqual(units.map((u) => u.offset), [0, first.length]);
  assert.deepEqual(units[0].rows.map((r) => [r.address, r.line, r.endSequence]), [[8, 1, false], [8, 1, true], [16, 1, false], [16, 1, true]]);
});

test("a module or a table that cannot be read says what and where", () => {
  const module = (...sections) => new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...sections.flat()]);
  const custom = (name, content) => {
    const body = [...uleb(name.length), ...new TextEncoder().encode(name), ...content];
    return [0, ...uleb(body.length), ...body];
  };
  const refused = [
    [() => wasmSections(new Uint8Array([1, 2, 3])), /^not a WebAssembly module/],
    [() => wasmSections(new Uint8Array([0, 0x61, 0x73, 0x6d, 2, 0, 0, 0])), /its version is 2, not 1/],
    [() => wasmSections(module([10, 50, 1, 2])), /its code section needs 50 bytes, and only 2 are left/],
    [() => wasmSections(module([99, 0])), /a section's id is 99, unknown/],
    [() => wasmSections(module([0, 2, 9, 0x61])), /a custom section's name needs 9 bytes, and only 1 is left/],
    [() => lineTables({ line: wasmSections(module(custom("name", []))).custom(".debug_line") }), /no \.debug_line section: it was built without debug information/],
    [() => lineTables({ line: unit4([]).subarray(0, 20) }), /^the \.debug_line section, at byte 4: the unit at byte 0 needs \d+ bytes, and only 16 are left/],
    [() => lineTables({ line: unit4([], { version: 3 }) }), /the line table's version is 3; only versions 4 and 5 are read/],
    [() => lineTables({ line: unit4([2]) }), /advance_pc's operand needs 1 bytes, and only 0 are left/],
    [() => lineTables({ line: unit4([], { version: 6 }) }), /the line table's version is 6/],
    [() => lineTables({ line: unit4([], { lineRange: 0 }) }), /line_range is 0/],
    [() => lineTables({ line: unit4([0, 3, 2, 1, 2]) }), /an address of 2 bytes/],
    [() => wasmSections(new Uint8Array([0, 0x61, 0x73, 0x6d])), /the version needs 4 bytes/],
    [() => wasmSections(module([14, 0])), /a section's id is 14, unknown/],
    [() => lineTables({ line: unit4([0, 9, 2]) }), /an extended opcode needs 9 bytes/],
  ];
  for (const [read, said] of refused) assert.throws(read, (e) => e instanceof FormatError && said.test(e.message), String(read));
  // A module's sections: where each one's content is.
  const { sections, custom: named, code } = wasmSections(module(custom(".debug_line", [7, 8]), [10, 1, 0]));
  assert.deepEqual(sections, [
    { id: 0, name: ".debug_line", header: 8, start: 22, end: 24 },
    { id: 10, name: "code", header: 24, start: 26, end: 27 },
  ]);
  assert.deepEqual([...named(".debug_line")], [7, 8]);
  assert.equal(code.start, 26);
  assert.deepEqual([named("code"), named(".debug_info"), wasmSections(module()).code], [null, null, null]);
  // Each kind of section by its name.
  const every = wasmSections(module(...Array.from({ length: 13 }, (_, k) => [k + 1, 0])));
  assert.deepEqual(every.sections.map((section) => section.name), ["type", "import", "function", "table", "memory", "global", "export", "start", "element", "code", "data", "data count", "tag"]);
});

test("version 5: directories and files in every form a compiler writes, names in the string sections; the 64-bit format", () => {
  const lineStr = new Uint8Array([...text("/lesson"), ...text("main.cpp"), ...text("/usr")]);
  const str = new Uint8Array([...text("x"), ...text("include")]);
  const tables = (wide) => {
    const offset = wide ? u64 : u32;
    return [
      // directories: a path, as an offset into .debug_line_str; two of them
      1, 1, FORM.lineStrp, 2, ...offset(0), ...offset(17),
      // files: a path, its directory, and what a reader passes over
      7, 1, FORM.lineStrp, 2, FORM.udata, 5, FORM.data16, 3, FORM.data1, 4, FORM.data2, 3, FORM.data4, 4, FORM.block,
      3,
      ...offset(8), 0, ...Array(16).fill(9), 1, 0, 0, 0, 0, 0, 0, 0,
      ...offset(8), ...uleb(1), ...Array(16).fill(9), 2, 0, 0, 0, 0, 0, 0, 3, 1, 2, 3,
      ...offset(0), ...uleb(9), ...Array(16).fill(9), 3, 0, 0, 0, 0, 0, 0, 0,
    ];
  };
  for (const wide of [false, true]) {
    const [unit] = lineTables({ line: unit4([...setAddress(5), 1, ...END], { version: 5, wide, tables: tables(wide) }), lineStr, str });
    assert.equal(unit.version, 5);
    assert.deepEqual(unit.files, [
      { name: "main.cpp", directory: "/lesson" },
      { name: "main.cpp", directory: "/usr" },
      { name: "/lesson", directory: null }, // its directory, 9, is not there
    ]);
    assert.deepEqual(unit.rows.map((r) => [r.address, r.file, r.line]), [[5, 1, 1], [5, 1, 1]]);
  }
  // Names in .debug_str, and as strings in the table itself.
  const inline = [1, 1, FORM.string, 1, ...text("/d"), 2, 1, FORM.strp, 2, FORM.data8, 1, ...u32(2), ...u64(0)];
  assert.deepEqual(lineTables({ line: unit4([], { version: 5, tables: inline }), str }).at(0).files, [{ name: "include", directory: "/d" }]);
  // What cannot be read.
  const refused = [
    [{ tables: [1, 1, FORM.lineStrp, 1, ...u32(0)] }, {}, /a directory name is in \.debug_line_str, which the module does not have/],
    [{ tables: [1, 1, FORM.strp, 1, ...u32(99)] }, { str }, /a directory name is at byte 99 of \.debug_str, which has 10/],
    [{ tables: [1, 1, FORM.strp, 1, ...u32(10)] }, { str }, /a directory name is at byte 10 of \.debug_str, which has 10/],
    [{ tables: [1, 1, 0x25, 1, 0] }, {}, /a directory entry has the form 0x25, which this reader does not know/],
  ];
  for (const [options, strings, said] of refused)
    assert.throws(() => lineTables({ line: unit4([], { version: 5, ...options }), ...strings }), (e) => e instanceof FormatError && said.test(e.message));
});

test("version 4: directories by index, a file defined in the program, addresses of 8 bytes, an instruction's length over 1", () => {
  const tables = [...text("/a"), ...text("/b"), 0, ...text("one.cpp"), 2, 0, 0, ...text("two.h"), 0, 0, 0, 0];
  const program = [
    0, 9, 2, ...u64(2 ** 40), // set_address, 8 bytes
    1,
    0, 6, 3, ...text("d.h"), 1, // define_file "d.h", in directory 1
    0, 0, // an extended opcode of no length: nothing
    4, 3, // set_file 3
    2, 2, // advance_pc 2 (× 4)
    7, 11, 12, 5, // a basic block, an epilogue, the ISA (its operand skipped): no row
    14 + 14, // special: address + 1 × 4, line - 5
    14, // special: address + 0, line - 5
    8, // const_add_pc: + 17 × 4
    ...END,
  ];
  const [unit] = lineTables({ line: unit4(program, { tables, minLength: 4, defaultIsStmt: 0 }) });
  assert.deepEqual(unit.files, [null, { name: "one.cpp", directory: "/b" }, { name: "two.h", directory: null }, { name: "d.h", directory: "/a" }]);
  const row = (address, file, line, endSequence = false) => ({ address, file, line, column: 0, isStmt: false, prologueEnd: false, endSequence });
  assert.deepEqual(unit.rows, [row(2 ** 40, 1, 1), row(2 ** 40 + 12, 3, -4), row(2 ** 40 + 12, 3, -9), row(2 ** 40 + 12 + 68, 3, -9, true)]);
});

test("every cut of a table or a module stops with an error of its format, never another", async () => {
  const table = unit4([...setAddress(9), 5, 2, 3, 4, 1, 13, ...uleb(200), 2, 1, 1, ...END], { version: 5, tables: [1, 1, FORM.string, 1, ...text("/d"), 2, 1, FORM.string, 2, FORM.udata, 1, ...text("f.cpp"), 0] });
  assert.equal(lineTables({ line: table }).at(0).rows.length, 3);
  for (let cut = 1; cut < table.length; cut++)
    assert.throws(() => lineTables({ line: table.subarray(0, cut) }), FormatError, `cut at ${cut}`);
  const module = await compile([]);
  for (let cut = 9; cut < module.length; cut += 997) assert.throws(() => wasmSections(module.subarray(0, cut)), FormatError, `cut at ${cut}`);
});

test("the reader's numbers: LEB128 of every length, signed and unsigned, and those too long or too large", () => {
  const read = (bytes, how, ...args) => new Reader(new Uint8Array(bytes), "the test")[how](...args);
  const rows = [
    [[0x00], "uleb", 0],
    [[0x7f], "uleb", 127],
    [[0x80, 0x01], "uleb", 128],
    [[0xe5, 0x8e, 0x26], "uleb", 624485],
    [[0xff, 0xff, 0xff, 0xff, 0x0f], "uleb", 2 ** 32 - 1],
    [[0x7f], "sleb", -1],
    [[0x3f], "sleb", 63],
    [[0x40], "sleb", -64],
    [[0x80, 0x7f], "sleb", -128],
    [[0xc0, 0xbb, 0x78], "sleb", -123456],
    [[0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f], "uleb", 2 ** 53 - 1],
    [[0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x1f, 0], "u64", 2 ** 53 - 1],
    [[0], "cstring", ""],
  ];
  for (const [bytes, how, value] of rows) assert.equal(read(bytes, how), value, JSON.stringify(bytes));
  const refused = [
    [[0xff, 0xff, 0xff, 0xff, 0x1f], "uleb", ["the size", 32], /^the test, at byte 5: the size is 8589934591, too large$/],
    [[0x80, 0x80, 0x80, 0x80, 0x10], "uleb", ["the size", 32], /the size is 4294967296, too large$/],
    [[0x80, 0x80, 0x80, 0x80, 0x80, 0x01], "uleb", ["the size", 32], /^the test, at byte 5: the size is longer than 32 bits$/],
    [[0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f], "uleb", ["a number"], /is 72057594037927935, too large/],
    [Array(11).fill(0x80), "sleb", ["an offset"], /^the test, at byte 10: an offset is longer than 64 bits$/],
    [[0x80], "uleb", ["a count"], /^the test, at byte 1: a count needs 1 bytes, and only 0 are left$/],
    [[0, 0, 0, 0, 0, 0, 0x20, 0], "u64", ["a length"], /^the test, at byte 8: a length is 9007199254740992, too large$/],
    [[0x61, 0x62], "cstring", ["a name"], /^the test, at byte 0: a name has no end$/],
  ];
  for (const [bytes, how, args, said] of refused)
    assert.throws(() => read(bytes, how, ...args), (e) => e instanceof FormatError && said.test(e.message), `${how} ${JSON.stringify(bytes)}`);
  assert.equal(read([0x61, 0xc5, 0x82, 0], "cstring"), "ał");
  assert.equal(read([1, 0, 0, 0, 0, 0, 0x1f, 0], "u64"), 0x1f * 2 ** 48 + 1);
  assert.deepEqual([read([0x34, 0x12], "u16"), read([0x78, 0x56, 0x34, 0x12], "u32")], [0x1234, 0x12345678]);
  // A constant (as a template's argument -1, or a type's signature): a
  // number while one holds it, past that a BigInt.
  const constants = [
    [[0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x1f, 0], "u64Value", 2 ** 53 - 1],
    [[0, 0, 0, 0, 0, 0, 0x20, 0], "u64Value", 2n ** 53n],
    [Array(8).fill(0xff), "u64Value", 2n ** 64n - 1n],
    [[0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f], "ulebValue", 2 ** 53 - 1],
    [[0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10], "ulebValue", 2n ** 53n],
    [[...Array(9).fill(0xff), 0x01], "ulebValue", 2n ** 64n - 1n],
  ];
  for (const [bytes, how, value] of constants) assert.equal(read(bytes, how), value, `${how} ${JSON.stringify(bytes)}`);
  assert.throws(() => read([...Array(9).fill(0x80), 0x02], "ulebValue", "a value"), (e) => e instanceof FormatError && /a value is 18446744073709551616, too large/.test(e.message));
  assert.throws(() => read([1, 2, 3], "u64Value", "a value"), (e) => e instanceof FormatError && /a value needs 8 bytes/.test(e.message));
});

const infoOf = (module) => {
  const sections = wasmSections(module);
  const [info, abbrev, str, lineStr, strOffsets, addr] = [".debug_info", ".debug_abbrev", ".debug_str", ".debug_line_str", ".debug_str_offsets", ".debug_addr"].map(sections.custom);
  return debugInfo({ info, abbrev, str, lineStr, strOffsets, addr });
};
// Every entry of a tree, depth first.
const entries = (entry) => [entry, ...entry.children.flatMap(entries)];
function dumpedEntries(module) {
  const folder = mkdtempSync(join(tmpdir(), "trace-"));
  try {
    writeFileSync(join(folder, "main.wasm"), module);
    const { stdout } = spawnSync(dwarfdump, ["--debug-info", join(folder, "main.wasm")], { encoding: "utf8", maxBuffer: 1 << 26 });
    return stdout.split(/\n(?=0x[0-9a-f]+: )/).flatMap((block) => {
      const [, offset, tag] = /^(0x[0-9a-f]+): +(?:DW_TAG_(\w+)|NULL)/.exec(block) ?? [];
      if (!tag) return [];
      return [[parseInt(offset, 16), tag, /DW_AT_name\s+\("([^"]*)"\)/.exec(block)?.[1] ?? null, +(/DW_AT_decl_line\s+\((\d+)\)/.exec(block)?.[1] ?? 0)]];
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

for (const [version, flags] of [["4", ["-g"]], ["5", ["-gdwarf-5"]]])
  test(`DWARF ${version} entries from the pinned compiler: the program's functions, their variables, where each is and of what type`, async (t) => {
    const module = await compile(flags);
    const [unit, ...more] = infoOf(module);
    assert.deepEqual([unit.version, unit.addressSize, unit.root.tag, unit.root.attributes.name, more.length], [+version, 4, "compile_unit", "main.cpp", 0]);
    const all = entries(unit.root);
    const byOffset = new Map(all.map((entry) => [entry.offset, entry]));
    const typeName = (entry) => byOffset.get(entry.attributes.type)?.attributes.name;
    const file = tablesOf(module)[0].files.findIndex((f) => f?.name === "main.cpp");
    const own = unit.root.children.filter((entry) => entry.tag === "subprogram" && entry.attributes.decl_file === file && entry.attributes.low_pc !== undefined);
    const shown = own.map(({ attributes, children }) => [
      attributes.name,
      attributes.decl_line,
      [...attributes.frame_base], // the frame base: a local of the function (DW_OP_WASM_location 0, n; DW_OP_stack_value)
      children.filter((c) => c.tag === "variable" || c.tag === "formal_parameter").map((c) => [c.tag, c.attributes.name, c.attributes.decl_line, typeName(c), c.attributes.location[0]]),
    ]);
    assert.deepEqual(shown, [
      ["factorial", 3, [0xed, 0, 1, 0x9f], [["formal_parameter", "n", 3, "int", 0x91]]], // DW_OP_fbreg
      ["main", 10, [0xed, 0, 0, 0x9f], [["variable", "n", 12, "int", 0x91], ["variable", "i", 14, "int", 0x91]]],
    ]);
    assert.equal(typeName(own[0]), "long long");
    const calls = unit.root.children.find((entry) => entry.tag === "variable" && entry.attributes.name === "calls");
    // Its place: DW_OP_addr and the address, or in version 5 DW_OP_addrx and the address's index.
    assert.deepEqual([calls.attributes.decl_line, typeName(calls), calls.attributes.location[0], calls.attributes.external], [2, "int", version === "5" ? 0xa1 : 0x03, true]);
    // Each function's code lies in the code section.
    const { code } = wasmSections(module);
    for (const { attributes } of own) assert.ok(attributes.low_pc + attributes.high_pc <= code.end - code.start);
    if (!dwarfdump) return t.skip("no llvm-dwarfdump to compare with");
    const dumped = dumpedEntries(module);
    const ours = all.map((entry) => [entry.offset, entry.tag, entry.attributes.name ?? null, entry.attributes.decl_line ?? 0]);
    assert.equal(ours.length, dumped.length);
    // (A tag this reader does not name keeps its number.)
    assert.deepEqual(ours.map(([o, tag, n, l]) => [o, /^0x/.test(tag) ? null : tag, n, l]), dumped.map(([o, tag, n, l], k) => [o, /^0x/.test(ours[k][1]) ? null : tag, n, l]));
  });

// A unit of .debug_info as given, and .debug_abbrev.
const ABBREV = [
  1, 0x11, 1, 0x03, 0x08, 0x72, 0x17, 0x73, 0x17, 0x25, 0x21, ...[0xfe, 0x7e], 0, 0, // compile_unit: name string, bases, producer implicit -130
  2, 0x2e, 0, 0x03, 0x25, 0x11, 0x1b, 0x3b, 0x0b, 0x49, 0x13, 0x3f, 0x19, 0, 0, // subprogram: name strx1, low_pc addrx, decl_line data1, type ref4, external
  3, 0x24, 0, 0x03, 0x16, 0x0b, 0x0d, 0x3e, 0x0c, 0, 0, // base_type: name indirect, byte_size sdata, encoding flag
  0,
];
function info5(entries, { version = 5, type = 1, addressSize = 4 } = {}) {
  const header = version >= 5 ? [...u16(version), type, addressSize, ...u32(0)] : [...u16(version), ...u32(0), addressSize];
  const body = [...header, ...entries];
  return new Uint8Array([...u32(body.length), ...body]);
}
const STR_OFFSETS = new Uint8Array([...u32(0), 0, 0, 0, 0, ...u32(4), ...u32(0)]); // (a header of 8 bytes, then offsets)
const STR = new Uint8Array([...text("abc"), ...text("main")]);
const ADDR = new Uint8Array([...u32(0), ...u32(0x1234), ...u32(0x5678)]);

test("entries read form by form: strings and addresses by index, implicit constants, an indirect form; each entry where it is", () => {
  const entriesOf = [
    1, ...text("u.cpp"), ...u32(8), ...u32(4), // the unit: bases
    2, 0, 1, 7, ...u32(0), // main: its name at index 0, its address at index 1, line 7, its type (below)
    3, 0x08, ...text("int"), 4, 1,
    0,
  ];
  // (main's type is the base type after it: after the unit's header, its entry's bytes and main's.)
  const unitEntry = 1 + 6 + 8;
  const main = 1 + 1 + 1 + 1 + 4;
  entriesOf.splice(unitEntry + 4, 4, ...u32(12 + unitEntry + main));
  const [unit] = debugInfo({ info: info5(entriesOf), abbrev: new Uint8Array(ABBREV), str: STR, strOffsets: STR_OFFSETS, addr: ADDR });
  assert.deepEqual(unit.root.attributes, { name: "u.cpp", str_offsets_base: 8, addr_base: 4, producer: -130 });
  const [fn, int] = unit.root.children;
  assert.deepEqual([fn.offset, fn.tag, fn.attributes], [12 + unitEntry, "subprogram", { name: "main", low_pc: 0x5678, decl_line: 7, type: int.offset, external: true }]);
  assert.deepEqual([int.offset, int.tag, int.attributes], [12 + unitEntry + main, "base_type", { name: "int", byte_size: 4, encoding: true }]);
});

test("every form a compiler writes, in a version 4 unit; what cannot be read says what and where", () => {
  // One entry of one abbreviation, each of its attributes in another form.
  const forms = [
    [0x01, u32(0x99)], [0x0b, [7]], [0x05, u16(0x102)], [0x06, u32(70000)], [0x07, u64(2 ** 40)], [0x1e, Array(16).fill(1)],
    [0x0d, [0x7f]], [0x0f, uleb(300)], [0x11, [3]], [0x12, u16(4)], [0x13, u32(5)], [0x14, u64(6)], [0x15, uleb(7)],
    [0x10, u32(8)], [0x17, u32(9)], [0x08, text("s")], [0x0e, u32(4)], [0x0a, [2, 1, 2]], [0x03, [...u16(1), 3]],
    [0x04, [...u32(1), 4]], [0x09, [1, 5]], [0x18, [2, 0x91, 0x08]], [0x0c, [0]], [0x19, []], [0x22, uleb(1)], [0x23, uleb(2)], [0x20, u64(11)],
  ];
  const abbrev = new Uint8Array([1, 0x34, 0, ...forms.flatMap(([form], k) => [...uleb(0x2000 + k), form]), 0, 0, 0]);
  const entry = [1, ...forms.flatMap(([, bytes]) => bytes)];
  // (The unit second in its section: a reference is from its own start.)
  const once = info5(entry, { version: 4 });
  const [, unit] = debugInfo({ info: new Uint8Array([...once, ...once]), abbrev, str: STR });
  const values = Object.values(unit.root.attributes).map((v) => (v instanceof Uint8Array ? [...v] : v));
  const from = once.length;
  assert.deepEqual(values, [
    0x99, 7, 0x102, 70000, 2 ** 40, Array(16).fill(1), -1, 300,
    from + 3, from + 4, from + 5, from + 6, from + 7, // references
    8, 9, "s", "main", [1, 2], [3], [4], [5], [0x91, 0x08], false, true, 1, 2, 11,
  ]);
  assert.deepEqual(Object.keys(unit.root.attributes).slice(0, 2), ["0x2000", "0x2001"]); // attributes this reader does not name
  assert.equal(unit.root.tag, "variable");
  // Version 4's header: the abbreviations' offset before the address size; an address of 8 bytes.
  const [wide] = debugInfo({ info: info5([1, ...u64(2 ** 41)], { version: 4, addressSize: 8 }), abbrev: new Uint8Array([1, 0x34, 0, 0x11, 0x01, 0, 0, 0]) });
  assert.deepEqual([wide.addressSize, wide.root.attributes.low_pc], [8, 2 ** 41]);

  const abbrevs = new Uint8Array(ABBREV);
  const refused = [
    [{ info: null, abbrev: abbrevs }, /no \.debug_info section: it was built without debug information/],
    [{ info: info5([0]), abbrev: null }, /no \.debug_abbrev section/],
    [{ info: info5([0], { version: 3 }), abbrev: abbrevs }, /the unit's version is 3; only versions 4 and 5 are read/],
    [{ info: info5([0], { type: 2 }), abbrev: abbrevs }, /the unit's type is 2: only a compilation unit \(1\) is read/],
    [{ info: info5([0], { addressSize: 2 }), abbrev: abbrevs }, /the address size is 2/],
    [{ info: info5([9]), abbrev: abbrevs }, /an entry has the abbreviation 9, which \.debug_abbrev does not hold/],
    [{ info: info5([0]), abbrev: abbrevs }, /the unit has no entries/],
    [{ info: info5([3, 0x08, 0x61, 0, 4, 1, 3, 0x08, 0x61, 0, 4, 1]), abbrev: abbrevs }, /more entries after the unit's first/],
    [{ info: info5([1, 0x55]), abbrev: new Uint8Array([1, 0x34, 0, 0x03, 0x30, 0, 0, 0]) }, /an attribute has the form 0x30, which this reader does not know/],
    [{ info: info5([1, 0]), abbrev: new Uint8Array([1, 0x34, 0, 0x03, 0x25, 0, 0, 0]) }, /a name is given by its index in \.debug_str_offsets, which the module does not have/],
    [{ info: info5([1, 0]), abbrev: new Uint8Array([1, 0x34, 0, 0x11, 0x1b, 0, 0, 0]) }, /an address is given by its index in \.debug_addr, which the module does not have/],
    [{ info: info5([1, ...u32(0)]), abbrev: new Uint8Array([1, 0x34, 0, 0x03, 0x0e, 0, 0, 0]) }, /a name is in \.debug_str, which the module does not have/],
    [{ info: info5([1, ...u32(10)]), abbrev: new Uint8Array([1, 0x34, 0, 0x03, 0x0e, 0, 0, 0]), str: STR }, /a name is at byte 10 of \.debug_str, which has 9/],
    [{ info: new Uint8Array([...u32(8), ...u16(5), 1, 4, ...u32(50)]), abbrev: abbrevs }, /a unit's abbreviations are at byte 50, past the section's end/],
  ];
  for (const [sections, said] of refused) assert.throws(() => debugInfo(sections), (e) => e instanceof FormatError && said.test(e.message), String(said));
  // Every cut, an error of the format.
  const whole = info5(entry, { version: 4 });
  for (let cut = 1; cut < whole.length; cut++) {
    const cutShort = new Uint8Array([...u32(cut - 4 > 0 ? cut - 4 : 0), ...whole.subarray(4, cut)]);
    assert.throws(() => debugInfo({ info: cutShort, abbrev, str: STR }), FormatError, `cut at ${cut}`);
  }
});

// A learner's program with a variable of each kind of type.
const TYPES = `enum Color { RED, GREEN = 5 };
enum class Size : unsigned char { SMALL, BIG };
struct Point {
    int x;
    double y;
};
struct Node {
    int value;
    Node* next;
};
using Grade = int;
void move(Point& p, int&& by) { p.x += by; }
int main()
{
    bool b = true;
    char c = 'a';
    unsigned u = 1;
    float f = 1;
    long long l = 2;
    Color color = GREEN;
    Size size = Size::BIG;
    Point point = {1, 2};
    Node node = {1, nullptr};
    int t[3][4] = {};
    int* pointer = &t[1][2];
    const int k = 3;
    Grade grade = 5;
    void* none = nullptr;
    move(point, 2);
    return b + c + u + f + l + color + int(size) + k + grade + (none == nullptr) + *pointer + node.value;
}
`;

test("types as the step view shows values: numbers, enums with their names, pointers, references, arrays by dimension, structs by member", async () => {
  const out = await runClang(["clang++", "-O0", "-g", "-fno-exceptions", "main.cpp", "-o", "main.wasm"], { "main.cpp": TYPES }, { stderr: null });
  const [unit] = infoOf(out["main.wasm"]);
  const byOffset = new Map(entries(unit.root).map((entry) => [entry.offset, entry]));
  const describe = typeReader(byOffset);
  const fn = (name) => unit.root.children.find((e) => e.tag === "subprogram" && e.attributes.name === name && e.attributes.low_pc !== undefined);
  const variables = (f) => new Map(f.children.filter((c) => c.tag === "variable" || c.tag === "formal_parameter").map((c) => [c.attributes.name, describe(c.attributes.type)]));
  const main = variables(fn("main"));
  const shown = (type) => {
    const { kind, name, size } = type;
    const more = { base: () => type.encoding, enum: () => [type.signed, ...type.names], pointer: () => type.to?.name ?? null, reference: () => type.to.name, array: () => [type.count, type.of.name], struct: () => type.members.map((m) => `${m.name}@${m.offset}:${m.type.name}`), void: () => null }[kind]();
    return [kind, name, size, more];
  };
  assert.deepEqual(
    [...main].map(([name, type]) => [name, ...shown(type)]),
    [
      ["b", "base", "bool", 1, "bool"],
      ["c", "base", "char", 1, "signed char"],
      ["u", "base", "unsigned int", 4, "unsigned"],
      ["f", "base", "float", 4, "float"],
      ["l", "base", "long long", 8, "signed"],
      ["color", "enum", "Color", 4, [false, [0, "RED"], [5, "GREEN"]]],
      ["size", "enum", "Size", 1, [false, [0, "SMALL"], [1, "BIG"]]],
      ["point", "struct", "Point", 16, ["x@0:int", "y@8:double"]],
      ["node", "struct", "Node", 8, ["value@0:int", "next@4:Node*"]],
      ["t", "array", "int[3][4]", 48, [3, "int[4]"]],
      ["pointer", "pointer", "int*", 4, "int"],
      ["k", "base", "const int", 4, "signed"],
      ["grade", "base", "Grade", 4, "signed"],
      ["none", "pointer", "void*", 4, null],
    ],
  );
  assert.deepEqual(shown(main.get("t").of), ["array", "int[4]", 16, [4, "int"]]);
  const node = main.get("node");
  assert.equal(node.members[1].type.to, node); // a struct that points at itself, described once
  assert.deepEqual([...variables(fn("move"))].map(([name, type]) => [name, ...shown(type)]), [
    ["p", "reference", "Point&", 4, "Point"],
    ["by", "reference", "int&&", 4, "int"],
  ]);
  // A pointer to a function, named as C++ writes it; a type the step view
  // does not show, described as such (a variable of it is then left out,
  // not the program); an entry that is not there.
  const odd = new Map([
    [1, { tag: "subroutine_type", attributes: { type: 3 }, children: [{ tag: "formal_parameter", attributes: { type: 3 } }, { tag: "unspecified_parameters", attributes: {} }] }],
    [2, { tag: "pointer_type", attributes: { type: 1, byte_size: 4 }, children: [] }],
    [3, { tag: "base_type", attributes: { name: "int", byte_size: 4, encoding: 5 }, children: [] }],
    [4, { tag: "ptr_to_member_type", attributes: {}, children: [] }],
  ]);
  assert.deepEqual(typeReader(odd)(2), { kind: "pointer", name: "int (*)(int, ...)", size: 4, to: { kind: "function", name: "int (int, ...)", size: 0 } });
  assert.deepEqual(typeReader(odd)(4), { kind: "other", name: "ptr to member", size: 0 });
  assert.throws(() => typeReader(odd)(5), /no entry at byte 5 of \.debug_info/);
  assert.deepEqual(typeReader(odd)(undefined), { kind: "void", name: "void", size: 0 });
});

test("units one after another: references from each unit's start, the 64-bit format, strings and addresses by index from the bases", () => {
  // One abbreviation table for both units: a unit with children, whose
  // entries name a type by references of every size.
  const abbrev = new Uint8Array([
    1, 0x11, 1, 0x03, 0x1a, 0x11, 0x2c, 0, 0, // a unit: its name by a strx, its address by an addrx4
    2, 0x34, 0, 0x49, 0x11, 0x49, 0x12, 0, 0, // a variable: ref1, ref2 (two type attributes, as a check)
    3, 0x34, 0, 0x49, 0x13, 0x31, 0x14, 0x64, 0x15, 0, 0, // ref4, ref8, ref_udata
    4, 0x24, 0, 0x03, 0x28, 0, 0, // a base type, named by a strx4
    0,
  ]);
  const STR = new Uint8Array([...text("int"), ...text("u.cpp")]);
  const offsets = (wide) => new Uint8Array([...(wide ? u64(0) : u32(0)), ...(wide ? u64(0) : u32(0)), ...(wide ? [...u64(4), ...u64(0)] : [...u32(4), ...u32(0)])]);
  const unit = (wide, first) => {
    // header: length, version 5, type 1, address size, abbreviations' offset
    const header = [...u16(5), 1, wide ? 8 : 4, ...(wide ? u64(0) : u32(0))];
    const start = (wide ? 12 : 4) + header.length; // where the entries begin, from the unit's start
    const base = start + 1 + 1 + 4; // the base type: after the unit's entry
    const body = [
      ...header,
      1, 0, 0, 0, 0, 0, // the unit: name index 0 (at the base's default, after the header), address index 0
      4, 1, 0, 0, 0, // int: name index 1
      2, base, ...u16(base),
      3, ...u32(base), ...u64(base), ...uleb(base),
      0,
      ...(first ? [0, 0] : []), // padding
    ];
    return { bytes: [...(wide ? [0xff, 0xff, 0xff, 0xff, ...u64(body.length)] : u32(body.length)), ...body], base };
  };
  const first = unit(false, true);
  const second = unit(false, false);
  const units = debugInfo({ info: new Uint8Array([...first.bytes, ...second.bytes]), abbrev, str: STR, strOffsets: offsets(false), addr: new Uint8Array(u32(0x40)) });
  assert.deepEqual(units.map((u) => u.offset), [0, first.bytes.length]);
  for (const [k, u] of units.entries()) {
    const at = u.offset + first.base; // the base type, in .debug_info
    // (Names by index from the default base, after the offsets' header: index 0 is "u.cpp", 1 "int".)
    assert.deepEqual(u.root.attributes, { name: "u.cpp", low_pc: 0x40 });
    const [int, two, three] = u.root.children;
    assert.deepEqual([int.offset, int.attributes.name], [at, "int"], `unit ${k}`);
    assert.deepEqual([two.attributes.type, three.attributes], [at, { type: at, abstract_origin: at, object_pointer: at }], `unit ${k}`);
  }
  // The 64-bit format: 8-byte offsets, and addresses of 8 bytes.
  const wide = unit(true, false);
  const [w] = debugInfo({ info: new Uint8Array(wide.bytes), abbrev, str: STR, strOffsets: offsets(true), addr: new Uint8Array(u64(2 ** 40)) });
  assert.deepEqual([w.addressSize, w.root.attributes, w.root.children[0].attributes.name, w.root.children[1].attributes.type], [8, { name: "u.cpp", low_pc: 2 ** 40 }, "int", wide.base]);
  // Children not ended before the unit's end: the unit as it is.
  assert.deepEqual(debugInfo({ info: info5([3], { version: 4 }), abbrev: new Uint8Array([3, 0x11, 1, 0, 0, 0]) }).at(0).root.children, []);
  const refused = [
    [{ info: info5([0], { version: 6 }), abbrev }, /the unit's version is 6/],
    [{ info: new Uint8Array([...u32(8), ...u16(5), 1, 4, ...u32(abbrev.length)]), abbrev }, new RegExp(`abbreviations are at byte ${abbrev.length}, past`)],
    [{ info: info5([4, 2, 0, 0, 0]), abbrev, str: STR, strOffsets: offsets(false) }, /a name's index, 2, is past the end of \.debug_str_offsets/],
    [{ info: info5([1, 0, 0, 0, 0, 0]), abbrev, str: STR, strOffsets: offsets(false), addr: new Uint8Array(2) }, /an address's index, 0, is past the end of \.debug_addr/],
    [{ info: info5([4, 2, 0, 0, 0]), abbrev, str: new Uint8Array(4), strOffsets: new Uint8Array([...u32(0), ...u32(0), 0, 0, 0, 0, ...u32(0), ...u32(4)]) }, /a name is at byte 4 of \.debug_str, which has 4/],
  ];
  for (const [sections, said] of refused) assert.throws(() => debugInfo(sections), (e) => e instanceof FormatError && said.test(e.message), String(said));
});

test("types as the trace reads them from any entries: classes and unions, what a struct holds besides its members, arrays of an unknown count", () => {
  const e = (tag, attributes = {}, children = []) => ({ tag, attributes, children });
  const entries = new Map([
    [1, e("base_type", { name: "int", byte_size: 4, encoding: 0x05 })],
    [2, e("class_type", { name: "Box", byte_size: 4 }, [
      e("member", { name: "size", type: 1, data_member_location: 0 }),
      e("member", { name: "count", type: 1, external: true, declaration: true }), // static: not in the object
      e("member", { name: "shared", type: 1, declaration: true }),
      e("subprogram", { name: "get" }),
      e("member", { type: 1 }), // no name, at 0
    ])],
    [3, e("union_type", { byte_size: 4 }, [e("member", { name: "i", type: 1 })])],
    [4, e("enumeration_type", { name: "E", byte_size: 4 }, [e("enumerator", { name: "A", const_value: -1 }), e("subprogram", { name: "f" })])],
    [5, e("array_type", { type: 1 }, [e("subrange_type", {}), e("subprogram", {})])],
    [6, e("array_type", { type: 1 }, [e("subrange_type", { lower_bound: 1, upper_bound: 3 })])],
    [7, e("volatile_type", { type: 1 })],
    [8, e("unspecified_type", { name: "decltype(nullptr)" })],
    [9, e("unspecified_type", {})],
    [10, e("pointer_type", {})],
    [11, e("base_type", { name: "wchar", byte_size: 4, encoding: 0x20 })],
    [12, e("enumeration_type", { byte_size: 1, type: 13 }, [])],
    [13, e("base_type", { name: "unsigned char", byte_size: 1, encoding: 0x08 })],
    [14, e("enumeration_type", { byte_size: 1, type: 15 }, [])],
    [15, e("base_type", { name: "signed char", byte_size: 1, encoding: 0x06 })],
  ]);
  const describe = typeReader(entries);
  const box = describe(2);
  assert.deepEqual([box.kind, box.name, box.members.map((m) => [m.name, m.offset, m.type.name])], ["struct", "Box", [["size", 0, "int"], ["", 0, "int"]]]);
  assert.deepEqual([describe(3).kind, describe(3).name, describe(3).members.length], ["struct", "(bez nazwy)", 1]);
  assert.deepEqual([describe(4).signed, [...describe(4).names]], [true, [[-1, "A"]]]);
  assert.deepEqual([describe(5).name, describe(5).count, describe(5).size], ["int[]", null, 0]);
  assert.deepEqual([describe(6).name, describe(6).count, describe(6).size], ["int[3]", 3, 12]);
  assert.deepEqual([describe(7).name, describe(8), describe(9).name], ["volatile int", { kind: "void", name: "decltype(nullptr)", size: 0 }, "void"]);
  assert.deepEqual([describe(10).name, describe(10).to, describe(10).size], ["void*", null, 4]);
  assert.deepEqual([describe(11).encoding, describe(12).signed, describe(12).name, describe(14).signed], ["0x20", false, "(bez nazwy)", true]);
  assert.equal(describe(null).kind, "void");
  assert.equal(describe(1), describe(1)); // each once
});

// A module of one function, () → (), whose body's instructions are `code`.
const oneFunction = (code) => {
  const body = [0, ...code];
  const section = (id, bytes) => [id, bytes.length, ...bytes];
  return Uint8Array.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...section(1, [1, 0x60, 0, 0]), ...section(3, [1, 0]), ...section(10, [1, body.length, ...body])]);
};

test("a function's instructions read one by one, code put in before any of them, a body's size made to fit; an opcode not known named", async () => {
  const module = await compile(["-g"]);
  const layout = wasmFunctions(module);
  const insertions = [];
  for (const body of layout.bodies) for (const { at } of instructions(module, body, layout.codeStart)) insertions.push({ at, code: Uint8Array.of(0x01) }); // nop
  const rewritten = rewriteModule(module, insertions, (name) => name.startsWith(".debug_"));
  assert.ok(WebAssembly.validate(rewritten));
  assert.equal(wasmSections(rewritten).custom(".debug_info"), null);
  const again = wasmFunctions(rewritten);
  assert.equal(again.bodies.length, layout.bodies.length);
  assert.equal(again.bodies.reduce((n, body) => n + [...instructions(rewritten, body, again.codeStart)].length, 0), 2 * insertions.length);

  const small = oneFunction([0x41, 0x7f, 0x1a, 0x0b]); // i32.const -1, drop, end
  const { bodies, codeStart } = wasmFunctions(small);
  assert.deepEqual([...instructions(small, bodies[0], codeStart)].map(({ at, op }) => [at, op]), [[3, 0x41], [5, 0x1a], [6, 0x0b]]);
  assert.ok(WebAssembly.validate(rewriteModule(small, [{ at: 5, code: Uint8Array.of(0x41, 2, 0x1a) }])));
  const unknown = oneFunction([0xfd, 0x0c, 0x0b]);
  assert.throws(() => [...instructions(unknown, wasmFunctions(unknown).bodies[0], wasmFunctions(unknown).codeStart)], (e) => e instanceof FormatError && /opcode 0xfd at offset 3 of the code is not one the trace knows/.test(e.message));
  assert.throws(() => rewriteModule(small, [{ at: 2, code: Uint8Array.of(1) }]), (e) => e instanceof FormatError && /before the instructions of function 0 begin/.test(e.message));
  assert.throws(() => wasmFunctions(small.subarray(0, small.length - 2)), FormatError);
});
