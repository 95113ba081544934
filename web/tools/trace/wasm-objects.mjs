// A WebAssembly object file, as the compiler writes it for the linker,
// made the program's own: in one module, two programs may each have a
// variable `a`, a function `sum(int, int)` or a `struct Point` whose
// methods differ, and each must keep its own. Every symbol the object
// defines becomes local to it, as a `static` one is, but those the other
// units call by name; and its COMDAT groups (which let the linker keep one
// copy of an inline function for all the objects) are dropped, so that no
// other program's copy replaces its own. What the object only uses, from
// the library, stays as it is.
import { FormatError, Reader, utf8 } from "./bytes.mjs";
import { wasmSections } from "./wasm-sections.mjs";
import { concat, uleb } from "./wasm-code.mjs";

// Stryker disable StringLiteral: the words of errors, which the tests check by example

const COMDAT_INFO = 7;
const SYMBOL_TABLE = 8;
const DATA = 1;
const SECTION = 3;
const WEAK = 0x1;
const LOCAL = 0x2;
const UNDEFINED = 0x10;
const EXPLICIT_NAME = 0x40;

// `bytes`: the object. `keep`: the names of the symbols other units use.
// Returns the object written anew.
export function ownSymbols(bytes, keep) {
  const { sections } = wasmSections(bytes);
  const linking = sections.find((s) => s.id === 0 && s.name === "linking");
  if (!linking) throw new FormatError("not an object file: it has no linking section");
  const content = bytes.slice(linking.start, linking.end);
  const reader = new Reader(content, "the linking section");
  const version = reader.uleb("the version");
  if (version !== 2) reader.fail(`its version is ${version}, not 2`);
  const kept = [content.subarray(0, reader.at)];
  const names = new Set(keep);
  while (reader.left > 0) {
    const start = reader.at;
    const type = reader.u8("a subsection's type");
    const size = reader.uleb("a subsection's size", 32);
    reader.need(size, "a subsection");
    const end = reader.at + size;
    if (type === SYMBOL_TABLE) {
      const symbols = new Reader(content.subarray(0, end), "the linking section's symbols", reader.at);
      for (let count = symbols.uleb("the number of symbols", 32); count > 0; count--) {
        const kind = symbols.u8("a symbol's kind");
        const flagsAt = symbols.at;
        const flags = symbols.uleb("a symbol's flags", 32);
        let name = null;
        if (kind === DATA) {
          name = symbols.take(symbols.uleb("a name's length", 32), "a symbol's name");
          if (!(flags & UNDEFINED)) for (const field of ["segment", "offset", "size"]) symbols.uleb(`a symbol's ${field}`);
        } else {
          symbols.uleb("a symbol's index", 32);
          if (kind !== SECTION && (!(flags & UNDEFINED) || flags & EXPLICIT_NAME))
            name = symbols.take(symbols.uleb("a name's length", 32), "a symbol's name");
        }
        const defined = kind !== SECTION && !(flags & (UNDEFINED | LOCAL));
        // The flags' first byte holds both bits, so the number keeps its length.
        if (defined && !names.has(utf8.decode(name))) content[flagsAt] = (content[flagsAt] & ~WEAK) | LOCAL;
      }
      if (symbols.at !== end) symbols.fail("the symbol table ends before its subsection does");
    }
    if (type !== COMDAT_INFO) kept.push(content.subarray(start, end));
    reader.at = end;
  }
  const name = new TextEncoder().encode("linking");
  const section = concat([uleb(name.length), name, ...kept]);
  return concat([bytes.subarray(0, linking.header), Uint8Array.of(0), uleb(section.length), section, bytes.subarray(linking.end)]);
}
