// The DWARF line table (.debug_line, versions 4 and 5): for each unit, its
// files and the rows its line program makes, each an address with the line
// and column of the source it was compiled from, and whether a statement
// begins there, as a debugger reads them to step line by line.
import { FormatError, Reader, dwarfUnit } from "./bytes.mjs";

// Stryker disable StringLiteral: the words of errors, which the tests check by example

// The content types and forms of a version 5 unit's directory and file
// entries that a compiler writes.
const LNCT = { path: 1, directory: 2, timestamp: 3, size: 4, md5: 5 };
const FORM = { block: 0x09, data1: 0x0b, data2: 0x05, data4: 0x06, data8: 0x07, data16: 0x1e, string: 0x08, strp: 0x0e, lineStrp: 0x1f, udata: 0x0f };

// `sections`: the content of .debug_line and, where the units refer to
// them, .debug_line_str and .debug_str (Uint8Arrays, or null). Returns the
// units, in order: { offset (where it begins, as a unit's DW_AT_stmt_list
// names it), version, files: [{ name, directory }] (in version 5 from 0,
// in version 4 from 1: files[0] is then null), rows: [{ address, file,
// line, column, isStmt, prologueEnd, endSequence }] }.
export function lineTables({ line, lineStr = null, str = null }) {
  if (!line) throw new FormatError("the module has no .debug_line section: it was built without debug information (-g)");
  const units = [];
  const reader = new Reader(line, "the .debug_line section");
  while (reader.left > 0) units.push(unit(reader, { lineStr, str }));
  return units;
}

function unit(reader, strings) {
  const { offset, offsetSize, r } = dwarfUnit(reader);
  const version = r.u16("the unit's version");
  if (version < 4 || version > 5) r.fail(`the line table's version is ${version}; only versions 4 and 5 are read`);
  if (version === 5) {
    r.u8("the address size"); // (each set_address says its own)
    r.u8("the segment selector size");
  }
  const headerLength = offsetSize === 8 ? r.u64("the header's length") : r.u32("the header's length");
  r.need(headerLength, "the header");
  const program = r.at + headerLength;
  const minLength = r.u8("the minimum instruction length");
  r.u8("the maximum operations an instruction");
  const defaultIsStmt = r.u8("default_is_stmt") !== 0;
  const lineBase = (r.u8("line_base") << 24) >> 24;
  const lineRange = r.u8("line_range");
  if (lineRange === 0) r.fail("line_range is 0");
  const opcodeBase = r.u8("opcode_base");
  const argCounts = [0, ...Array.from({ length: Math.max(opcodeBase - 1, 0) }, () => r.u8("a standard opcode's length"))];

  let files;
  let directories;
  if (version === 5) {
    directories = entries(r, "directory", offsetSize, strings).map((e) => e.path);
    files = entries(r, "file", offsetSize, strings).map((e) => ({ name: e.path, directory: directories[e.directory ?? 0] ?? null }));
  } else {
    directories = [null];
    for (let name; (name = r.cstring("a directory's name")) !== ""; ) directories.push(name);
    files = [null];
    for (let name; (name = r.cstring("a file's name")) !== ""; ) {
      const directory = r.uleb("a file's directory");
      r.uleb("a file's time");
      r.uleb("a file's size");
      files.push({ name, directory: directories[directory] ?? null });
    }
  }
  r.at = program;

  const rows = [];
  const fresh = () => ({ address: 0, file: 1, line: 1, column: 0, isStmt: defaultIsStmt, prologueEnd: false, endSequence: false });
  let state = fresh();
  const emit = () => {
    rows.push({ ...state });
    state.prologueEnd = false;
  };
  while (r.left > 0) {
    const opcode = r.u8("an opcode");
    if (opcode >= opcodeBase) {
      const adjusted = opcode - opcodeBase;
      state.address += Math.floor(adjusted / lineRange) * minLength;
      state.line += lineBase + (adjusted % lineRange);
      emit();
    } else if (opcode === 0) {
      const size = r.uleb("an extended opcode's length");
      r.need(size, "an extended opcode");
      const next = r.at + size;
      const extended = size > 0 ? r.u8("an extended opcode") : null;
      if (extended === 1) {
        state.endSequence = true;
        emit();
        state = fresh();
      } else if (extended === 2) {
        if (size - 1 !== 4 && size - 1 !== 8) r.fail(`an address of ${size - 1} bytes`);
        state.address = size - 1 === 8 ? r.u64("an address") : r.u32("an address");
      } else if (extended === 3) {
        const name = r.cstring("a file's name");
        const directory = r.uleb("a file's directory");
        files.push({ name, directory: directories[directory] ?? null });
      }
      // (4, the discriminator, and opcodes of vendors: nothing the steps use.)
      r.at = next;
    } else if (opcode === 1) emit();
    else if (opcode === 2) state.address += r.uleb("advance_pc's operand") * minLength;
    else if (opcode === 3) state.line += r.sleb("advance_line's operand");
    else if (opcode === 4) state.file = r.uleb("set_file's operand");
    else if (opcode === 5) state.column = r.uleb("set_column's operand");
    else if (opcode === 6) state.isStmt = !state.isStmt;
    else if (opcode === 8) state.address += Math.floor((255 - opcodeBase) / lineRange) * minLength;
    else if (opcode === 9) state.address += r.u16("fixed_advance_pc's operand");
    else if (opcode === 10) state.prologueEnd = true;
    // 7, 11 and 12 (a basic block's start, an epilogue's, the ISA) and an
    // opcode this reader does not know: its operands, as the header counts
    // them, skipped.
    else for (let i = 0; i < argCounts[opcode]; i++) r.uleb("an opcode's operand");
  }
  return { offset, version, files, rows };
}

// Version 5's directory or file entries: the format, then the entries.
function entries(r, kind, offsetSize, { lineStr, str }) {
  const format = Array.from({ length: r.u8(`the ${kind} entries' format count`) }, () => [
    r.uleb(`a ${kind} entry's content type`),
    r.uleb(`a ${kind} entry's form`),
  ]);
  const strings = (section, name) => {
    const at = offsetSize === 8 ? r.u64(`a ${kind} name's offset`) : r.u32(`a ${kind} name's offset`);
    if (!section) r.fail(`a ${kind} name is in ${name}, which the module does not have`);
    if (at >= section.length) r.fail(`a ${kind} name is at byte ${at} of ${name}, which has ${section.length}`);
    return new Reader(section, `the ${name} section`, at).cstring();
  };
  return Array.from({ length: r.uleb(`the ${kind} entries' count`) }, () => {
    const entry = {};
    for (const [type, form] of format) {
      let value;
      if (form === FORM.string) value = r.cstring(`a ${kind}'s name`);
      else if (form === FORM.lineStrp) value = strings(lineStr, ".debug_line_str");
      else if (form === FORM.strp) value = strings(str, ".debug_str");
      else if (form === FORM.udata) value = r.uleb(`a ${kind} entry's number`);
      else if (form === FORM.data1) value = r.u8();
      else if (form === FORM.data2) value = r.u16();
      else if (form === FORM.data4) value = r.u32();
      else if (form === FORM.data8) value = r.u64();
      else if (form === FORM.data16) value = r.take(16, "an MD5 sum");
      else if (form === FORM.block) value = r.take(r.uleb("a block's length"), "a block");
      else r.fail(`a ${kind} entry has the form 0x${form.toString(16)}, which this reader does not know`);
      if (type === LNCT.path) entry.path = value;
      else if (type === LNCT.directory) entry.directory = value;
    }
    return entry;
  });
}
