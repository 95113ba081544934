// A program's name is a C++ name, as the module's export of it is named,
// and the page's address and list name it; but not one of the module's
// own names (those beginning with _, its memory) nor of the units the
// build adds (runtime, exports). No DOM.
const RESERVED = ["memory", "runtime", "exports"];

export const isProgramName = (name) => /^[A-Za-z_][A-Za-z0-9_]*$/.test(name) && !name.startsWith("_") && !RESERVED.includes(name);

// Why `name` cannot be a program's, in Polish, said of "nazwa „<name>”"; null
// where it can.
export function programNameProblem(name) {
  if (!/^[A-Za-z0-9_]*$/.test(name) || name === "")
    return "nazwa może zawierać tylko litery (bez polskich znaków), cyfry i znak _";
  if (/^[0-9]/.test(name)) return "nazwa nie może zaczynać się od cyfry";
  if (name.startsWith("_")) return "nazwy zaczynające się od znaku _ strona zostawia dla siebie";
  if (RESERVED.includes(name)) return `nazwę „${name}” strona zostawia dla siebie`;
  return null;
}
