// A variable's type as the step view shows its value, from its DWARF
// entries (dwarf-info.mjs): what kind of value it is, its size, and its
// parts. No DOM.

// Stryker disable StringLiteral: the words of errors, which the tests check by example

// The base types' encodings (DW_ATE_…): how their bits are read.
const ENCODINGS = { 0x02: "bool", 0x04: "float", 0x05: "signed", 0x06: "signed char", 0x07: "unsigned", 0x08: "unsigned char", 0x10: "UTF" };

// `entries`: every entry of the units, by its offset (a Map). Returns a
// function that describes the type at an offset, once each:
//   { kind: "base", name, size, encoding }       int, double, bool, char…
//   { kind: "enum", name, size, signed, names: Map(value → name) }
//   { kind: "pointer", name, size, to }          `to`, null for void*
//   { kind: "reference", name, size, to }        & and &&
//   { kind: "array", name, size, of, count }     int[3][4]: an array of 3 int[4]
//   { kind: "struct", name, size, members: [{ name, offset, type }] }
//   { kind: "void", name: "void", size: 0 }
//   { kind: "function", name, size: 0 }         what a pointer to a function points at
//   { kind: "other", name, size }                a type the step view does not show
// with the name as C++ writes it (a pointer to a function `int (*)(int)`);
// a typedef, const and volatile are the type they name, under their own name
// (`Grade`, `const int`); an array whose count is not known has count null.
// A struct's members are its own and its base classes', but for those the
// compiler made (a class's pointer to its virtual functions).
export function typeReader(entries) {
  const described = new Map();
  const describe = (offset) => {
    if (offset === undefined || offset === null) return VOID;
    if (described.has(offset)) return described.get(offset);
    const entry = entries.get(offset);
    if (!entry) throw new Error(`no entry at byte ${offset} of .debug_info, where a type should be`);
    const { tag, attributes: a } = entry;
    let type;
    // (A placeholder first: a struct may point at itself.)
    if (tag === "structure_type" || tag === "class_type" || tag === "union_type") {
      type = { kind: "struct", name: a.name ?? "(bez nazwy)", size: a.byte_size ?? 0, members: [] };
      described.set(offset, type);
      for (const member of entry.children) {
        const at = member.attributes.data_member_location ?? 0;
        if (member.tag === "member" && !member.attributes.external && member.attributes.declaration !== true && !member.attributes.artificial)
          type.members.push({ name: member.attributes.name ?? "", offset: at, type: describe(member.attributes.type) });
        // (A base class's members are the struct's own, as a learner uses them.)
        else if (member.tag === "inheritance") for (const inherited of describe(member.attributes.type).members ?? []) type.members.push({ ...inherited, offset: at + inherited.offset });
      }
      return type;
    }
    if (tag === "base_type") type = { kind: "base", name: a.name, size: a.byte_size, encoding: ENCODINGS[a.encoding] ?? `0x${a.encoding.toString(16)}` };
    else if (tag === "enumeration_type") {
      const under = a.type === undefined ? null : describe(a.type);
      const names = new Map(entry.children.filter((c) => c.tag === "enumerator").map((c) => [c.attributes.const_value, c.attributes.name]));
      type = { kind: "enum", name: a.name ?? "(bez nazwy)", size: a.byte_size, signed: under ? under.encoding.startsWith("signed") : true, names };
    } else if (tag === "pointer_type" || tag === "reference_type" || tag === "rvalue_reference_type") {
      const to = a.type === undefined ? null : describe(a.type);
      const mark = { pointer_type: "*", reference_type: "&", rvalue_reference_type: "&&" }[tag];
      const name = to?.kind === "function" ? to.name.replace("(", `(${mark})(`) : `${to?.name ?? "void"}${mark}`;
      type = { kind: tag === "pointer_type" ? "pointer" : "reference", name, size: a.byte_size ?? 4, to };
    } else if (tag === "array_type") {
      const counts = entry.children
        .filter((c) => c.tag === "subrange_type")
        // (A bound too large for a number is no count an array can have.)
        .map(({ attributes: s }) => {
          const count = s.count ?? (s.upper_bound === undefined ? null : s.upper_bound - (s.lower_bound ?? 0) + 1);
          return typeof count === "number" ? count : null;
        });
      // From the innermost dimension out, each named as C++ writes it.
      const element = describe(a.type);
      type = element;
      for (let i = counts.length - 1; i >= 0; i--) {
        const name = element.name + counts.slice(i).map((count) => `[${count ?? ""}]`).join("");
        type = { kind: "array", name, size: counts[i] === null ? 0 : counts[i] * type.size, of: type, count: counts[i] };
      }
    } else if (tag === "typedef") type = { ...describe(a.type), name: a.name };
    else if (tag === "const_type" || tag === "volatile_type") {
      const inner = describe(a.type);
      type = { ...inner, name: `${tag === "const_type" ? "const" : "volatile"} ${inner.name}` };
    }
    else if (tag === "unspecified_type") type = { kind: "void", name: a.name ?? "void", size: 0 };
    else if (tag === "subroutine_type") {
      // (Named as C++ writes it: `int (int, char)`, its pointer `int (*)(int, char)`.)
      const parameters = entry.children.filter((c) => c.tag === "formal_parameter").map((c) => describe(c.attributes.type).name);
      if (entry.children.some((c) => c.tag === "unspecified_parameters")) parameters.push("...");
      type = { kind: "function", name: `${describe(a.type).name} (${parameters.join(", ")})`, size: 0 };
    } else type = { kind: "other", name: a.name ?? tag.replace(/_type$/, "").replace(/_/g, " "), size: a.byte_size ?? 0 };
    described.set(offset, type);
    return type;
  };
  return describe;
}

const VOID = { kind: "void", name: "void", size: 0 };
