// The DWARF debugging information entries (.debug_info with .debug_abbrev,
// versions 4 and 5): each unit's tree of entries, each with its tag and
// attributes by name, as a debugger reads the program's functions, their
// scopes and variables, and their types.
import { FormatError, Reader, dwarfUnit } from "./bytes.mjs";

// Stryker disable StringLiteral: the words of errors, which the tests check by example

// The tags and attributes the trace reads, by their names in the DWARF
// standard without DW_TAG_ and DW_AT_; others keep their numbers.
const TAGS = {
  0x01: "array_type", 0x02: "class_type", 0x04: "enumeration_type", 0x05: "formal_parameter", 0x0b: "lexical_block",
  0x0d: "member", 0x0f: "pointer_type", 0x10: "reference_type", 0x11: "compile_unit", 0x13: "structure_type", 0x18: "unspecified_parameters", 0x1c: "inheritance",
  0x15: "subroutine_type", 0x16: "typedef", 0x17: "union_type", 0x1f: "ptr_to_member_type", 0x1d: "inlined_subroutine", 0x21: "subrange_type", 0x24: "base_type",
  0x26: "const_type", 0x28: "enumerator", 0x2e: "subprogram", 0x34: "variable", 0x35: "volatile_type",
  0x39: "namespace", 0x3a: "imported_module", 0x3b: "unspecified_type", 0x42: "rvalue_reference_type",
};
const ATTRIBUTES = {
  0x02: "location", 0x03: "name", 0x0b: "byte_size", 0x10: "stmt_list", 0x11: "low_pc", 0x12: "high_pc",
  0x13: "language", 0x1b: "comp_dir", 0x1c: "const_value", 0x20: "inline", 0x22: "lower_bound", 0x25: "producer",
  0x2f: "upper_bound", 0x31: "abstract_origin", 0x37: "count", 0x38: "data_member_location", 0x3a: "decl_file",
  0x34: "artificial", 0x3b: "decl_line", 0x3c: "declaration", 0x3e: "encoding", 0x3f: "external", 0x40: "frame_base",
  0x49: "type", 0x55: "ranges", 0x64: "object_pointer", 0x6e: "linkage_name", 0x72: "str_offsets_base", 0x73: "addr_base",
  0x74: "rnglists_base", 0x87: "noreturn", 0x8a: "defaulted",
};
const name = (table, code) => table[code] ?? `0x${code.toString(16)}`;

const FORM = {
  addr: 0x01, block2: 0x03, block4: 0x04, data2: 0x05, data4: 0x06, data8: 0x07, string: 0x08, block: 0x09, block1: 0x0a,
  data1: 0x0b, flag: 0x0c, sdata: 0x0d, strp: 0x0e, udata: 0x0f, refAddr: 0x10, ref1: 0x11, ref2: 0x12, ref4: 0x13,
  ref8: 0x14, refUdata: 0x15, indirect: 0x16, secOffset: 0x17, exprloc: 0x18, flagPresent: 0x19, strx: 0x1a, addrx: 0x1b,
  data16: 0x1e, lineStrp: 0x1f, refSig8: 0x20, implicitConst: 0x21, loclistx: 0x22, rnglistx: 0x23,
  strx1: 0x25, strx2: 0x26, strx3: 0x27, strx4: 0x28, addrx1: 0x29, addrx2: 0x2a, addrx3: 0x2b, addrx4: 0x2c,
};

// `sections`: the content of .debug_info and .debug_abbrev, and, where the
// entries refer to them, .debug_str, .debug_line_str, .debug_str_offsets
// and .debug_addr (Uint8Arrays, or null). Returns the units, in order:
// { offset, version, addressSize, root }, where an entry is { offset (in
// .debug_info), tag, attributes: { name: value }, children }. A value is a
// number (a constant, an address, an offset; a reference, as the offset in
// .debug_info of the entry it refers to; a BigInt for a constant too large
// for a number), a string, true (a flag), or a Uint8Array (a block, or a
// location's expression).
export function debugInfo({ info, abbrev, str = null, lineStr = null, strOffsets = null, addr = null }) {
  if (!info) throw new FormatError("the module has no .debug_info section: it was built without debug information (-g)");
  if (!abbrev) throw new FormatError("the module has no .debug_abbrev section, which its .debug_info needs");
  const units = [];
  const reader = new Reader(info, "the .debug_info section");
  const abbreviations = new Map(); // by their offset in .debug_abbrev
  while (reader.left > 0) units.push(unit(reader, { abbrev, abbreviations, str, lineStr, strOffsets, addr }));
  return units;
}

function unit(reader, sections) {
  const { offset, offsetSize, r } = dwarfUnit(reader);
  const version = r.u16("the unit's version");
  if (version < 4 || version > 5) r.fail(`the unit's version is ${version}; only versions 4 and 5 are read`);
  const sectionOffset = () => (offsetSize === 8 ? r.u64("an offset") : r.u32("an offset"));
  let addressSize;
  let abbrevOffset;
  if (version === 5) {
    const type = r.u8("the unit's type");
    if (type !== 1) r.fail(`the unit's type is ${type}: only a compilation unit (1) is read`);
    addressSize = r.u8("the address size");
    abbrevOffset = sectionOffset();
  } else {
    abbrevOffset = sectionOffset();
    addressSize = r.u8("the address size");
  }
  if (addressSize !== 4 && addressSize !== 8) r.fail(`the address size is ${addressSize}`);
  if (!sections.abbreviations.has(abbrevOffset)) sections.abbreviations.set(abbrevOffset, abbreviationsAt(sections.abbrev, abbrevOffset));
  const table = sections.abbreviations.get(abbrevOffset);

  // The entries, each with its children, till the unit's end; strings and
  // addresses by index are found once the unit's bases are known.
  const late = [];
  const value = (form, implicit) => {
    switch (form) {
      case FORM.addr: return addressSize === 8 ? r.u64("an address") : r.u32("an address");
      case FORM.data1: case FORM.ref1: case FORM.flag: { const v = r.u8("a value"); return form === FORM.flag ? v !== 0 : form === FORM.ref1 ? offset + v : v; }
      case FORM.data2: case FORM.ref2: { const v = r.u16("a value"); return form === FORM.ref2 ? offset + v : v; }
      case FORM.data4: case FORM.ref4: { const v = r.u32("a value"); return form === FORM.ref4 ? offset + v : v; }
      case FORM.ref8: return offset + r.u64("a reference");
      case FORM.data8: case FORM.refSig8: return r.u64Value("a value");
      case FORM.data16: return r.take(16, "a 16-byte value");
      case FORM.sdata: return r.sleb("a value");
      case FORM.udata: return r.ulebValue("a value");
      case FORM.refUdata: return offset + r.uleb("a reference");
      case FORM.refAddr: case FORM.secOffset: return sectionOffset();
      case FORM.string: return r.cstring("a name");
      case FORM.strp: return stringAt(sections.str, ".debug_str", sectionOffset(), r);
      case FORM.lineStrp: return stringAt(sections.lineStr, ".debug_line_str", sectionOffset(), r);
      case FORM.block1: return r.take(r.u8("a block's length"), "a block");
      case FORM.block2: return r.take(r.u16("a block's length"), "a block");
      case FORM.block4: return r.take(r.u32("a block's length"), "a block");
      case FORM.block: case FORM.exprloc: return r.take(r.uleb("a block's length"), "a block");
      case FORM.flagPresent: return true;
      case FORM.implicitConst: return implicit;
      case FORM.strx: case FORM.strx1: case FORM.strx2: case FORM.strx3: case FORM.strx4:
      case FORM.addrx: case FORM.addrx1: case FORM.addrx2: case FORM.addrx3: case FORM.addrx4: {
        const size = { [FORM.strx1]: 1, [FORM.addrx1]: 1, [FORM.strx2]: 2, [FORM.addrx2]: 2, [FORM.strx3]: 3, [FORM.addrx3]: 3, [FORM.strx4]: 4, [FORM.addrx4]: 4 }[form];
        let index = 0;
        if (size) for (let k = 0; k < size; k++) index += r.u8("an index") * 2 ** (8 * k);
        else index = r.uleb("an index");
        const isString = form === FORM.strx || (form >= FORM.strx1 && form <= FORM.strx4);
        return { late: isString ? "string" : "address", index };
      }
      case FORM.loclistx: case FORM.rnglistx: return r.uleb("an index");
      case FORM.indirect: return value(r.uleb("a form"));
      default: return r.fail(`an attribute has the form 0x${form.toString(16)}, which this reader does not know`);
    }
  };
  const entry = () => {
    const at = r.at;
    const code = r.uleb("an entry's abbreviation");
    if (code === 0) return null;
    const shape = table.get(code);
    if (!shape) r.fail(`an entry has the abbreviation ${code}, which .debug_abbrev does not hold`);
    const attributes = {};
    for (const [attribute, form, implicit] of shape.attributes) {
      const v = value(form, implicit);
      const key = name(ATTRIBUTES, attribute);
      attributes[key] = v;
      if (v.late) late.push([attributes, key]);
    }
    const found = { offset: at, tag: name(TAGS, shape.tag), attributes, children: [] };
    if (shape.children)
      for (let child; r.left > 0 && (child = entry()) !== null; ) found.children.push(child);
    return found;
  };
  const root = entry();
  if (!root) r.fail("the unit has no entries");
  while (r.left > 0 && r.bytes[r.at] === 0) r.at++; // (padding)
  if (r.left > 0) r.fail("more entries after the unit's first, which is the unit's");

  const strBase = root.attributes.str_offsets_base ?? (version === 5 ? offsetSize * 2 : 0);
  const addrBase = root.attributes.addr_base ?? 0;
  for (const [attributes, key] of late) {
    const { late: kind, index } = attributes[key];
    if (kind === "string") {
      if (!sections.strOffsets) r.fail("a name is given by its index in .debug_str_offsets, which the module does not have");
      const at = strBase + index * offsetSize;
      if (at + offsetSize > sections.strOffsets.length) r.fail(`a name's index, ${index}, is past the end of .debug_str_offsets`);
      const view = new Reader(sections.strOffsets, "the .debug_str_offsets section", at);
      attributes[key] = stringAt(sections.str, ".debug_str", offsetSize === 8 ? view.u64("an offset") : view.u32("an offset"), r);
    } else {
      if (!sections.addr) r.fail("an address is given by its index in .debug_addr, which the module does not have");
      const at = addrBase + index * addressSize;
      if (at + addressSize > sections.addr.length) r.fail(`an address's index, ${index}, is past the end of .debug_addr`);
      const view = new Reader(sections.addr, "the .debug_addr section", at);
      attributes[key] = addressSize === 8 ? view.u64("an address") : view.u32("an address");
    }
  }
  return { offset, version, addressSize, root };
}

// The abbreviations' table at `offset` of .debug_abbrev: by code, { tag,
// children, attributes: [[attribute, form, implicit constant]] }.
function abbreviationsAt(abbrev, offset) {
  const r = new Reader(abbrev, "the .debug_abbrev section", offset);
  if (offset >= abbrev.length) r.fail(`a unit's abbreviations are at byte ${offset}, past the section's end`);
  const table = new Map();
  for (let code; (code = r.uleb("an abbreviation's code")) !== 0; ) {
    const tag = r.uleb("an abbreviation's tag");
    const children = r.u8("whether it has children") !== 0;
    const attributes = [];
    for (;;) {
      const attribute = r.uleb("an attribute");
      const form = r.uleb("an attribute's form");
      if (attribute === 0 && form === 0) break;
      attributes.push([attribute, form, form === FORM.implicitConst ? r.sleb("an implicit constant") : undefined]);
    }
    table.set(code, { tag, children, attributes });
  }
  return table;
}

function stringAt(section, called, at, r) {
  if (!section) r.fail(`a name is in ${called}, which the module does not have`);
  if (at >= section.length) r.fail(`a name is at byte ${at} of ${called}, which has ${section.length}`);
  return new Reader(section, `the ${called} section`, at).cstring();
}
