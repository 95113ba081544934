// A WebAssembly module's sections, as its binary format lays them out: each
// with its id, its name for a custom section (".debug_line", say), and
// where its content begins and ends. DWARF's addresses in a module are
// offsets into the content of its code section.
import { FormatError, Reader, utf8 } from "./bytes.mjs";

// Stryker disable StringLiteral: the words of errors, which the tests check by example

const NAMES = ["custom", "type", "import", "function", "table", "memory", "global", "export", "start", "element", "code", "data", "data count", "tag"];

// `bytes`: the module, a Uint8Array. Returns { sections: [{ id, name,
// header (where its id is), start, end }], custom(name), code }:
// `custom(name)` is the content of the custom section of that name (a
// Uint8Array) or null, and `code` the code section, or null.
export function wasmSections(bytes) {
  const reader = new Reader(bytes, "the module");
  const magic = reader.left >= 4 ? reader.u32() : null;
  if (magic !== 0x6d736100) throw new FormatError("not a WebAssembly module: it does not begin with \\0asm");
  const version = reader.u32("the version");
  if (version !== 1) reader.fail(`its version is ${version}, not 1`);
  const sections = [];
  while (reader.left > 0) {
    const header = reader.at;
    const id = reader.u8("a section's id");
    if (id >= NAMES.length) reader.fail(`a section's id is ${id}, unknown`);
    const size = reader.uleb(`the size of a ${NAMES[id]} section`, 32);
    reader.need(size, `its ${NAMES[id]} section`);
    const end = reader.at + size;
    let name = NAMES[id];
    if (id === 0) {
      const inner = new Reader(bytes.subarray(0, end), "the module", reader.at);
      name = utf8.decode(inner.take(inner.uleb("a custom section's name's length", 32), "a custom section's name"));
      reader.at = inner.at;
    }
    sections.push({ id, name, header, start: reader.at, end });
    reader.at = end;
  }
  const find = (test) => sections.find(test) ?? null;
  return {
    sections,
    custom(name) {
      const section = find((s) => s.id === 0 && s.name === name);
      return section && bytes.subarray(section.start, section.end);
    },
    code: find((s) => s.id === 10),
  };
}
