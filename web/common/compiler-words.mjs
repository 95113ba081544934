// What the compiler says of a program, read for the editor: each error and
// warning at its line of the program's main.cpp, with the compiler's own
// words and, for the commonest, a sentence in Polish that says what is
// wrong as a teacher would. No DOM.

// The sentence for a program that throws or catches: the page compiles
// programs without exceptions.
export const EXCEPTIONS = "wyjątki (try, throw, catch) nie działają na tej stronie: programy są na niej kompilowane bez obsługi wyjątków.";

// What is said of a variable the step by step view cannot show: `why`, as
// the trace table says it (table.mjs), after „zmienna <name>”.
export const refusedWords = (name, why) => `zmienna „${name}” ${why}; program działa, ale widok krok po kroku jej nie pokaże.`;

// The compiler's message (its text after "error: ") in Polish, or null
// where there is none for it.
export function polishWords(message) {
  const words = polishOnly(message);
  const meant = /; did you mean '([^']+)'\?$/.exec(message);
  return words && meant ? `${words} Może chodziło o „${meant[1]}”?` : words;
}

const SPELLING = "Sprawdź, czy nazwa jest napisana poprawnie i czy program dołącza potrzebny plik nagłówkowy (#include).";

function polishOnly(message) {
  if (/^expected ';'/.test(message))
    return "Brakuje średnika (;). W C++ każda instrukcja i każda deklaracja kończy się średnikiem: sprawdź koniec tego wiersza albo poprzedniego.";
  const undeclared = /^use of undeclared identifier '([^']+)'/.exec(message);
  if (undeclared)
    return (
      `Nazwa „${undeclared[1]}” nie została zadeklarowana. Zadeklaruj zmienną lub funkcję przed jej użyciem ` +
      "albo sprawdź, czy nazwa jest napisana dokładnie tak samo jak w deklaracji (wielkość liter ma znaczenie)."
    );
  const unknownType = /^unknown type name '([^']+)'/.exec(message);
  if (unknownType) return `Nie ma typu o nazwie „${unknownType[1]}”. ${SPELLING}`;
  const noMember = /^no (?:member|type) named '([^']+)' in namespace 'std'/.exec(message);
  if (noMember) return `W bibliotece standardowej (std::) nie ma nazwy „${noMember[1]}”. ${SPELLING}`;
  if (
    /^(?:cannot initialize|no viable conversion|invalid operands to binary expression|assigning to '[^']+' from incompatible type|no matching (?:function|constructor) for|cannot convert|non-const lvalue reference to type)/.test(
      message,
    )
  )
    return "Niezgodne typy: w tym miejscu użyto wartości innego typu, niż jest potrzebny (na przykład tekstu zamiast liczby). Sprawdź typy zmiennych i wartości w tym wierszu.";
  if (/^cannot use '(?:throw|try)' with exceptions disabled/.test(message)) return EXCEPTIONS[0].toUpperCase() + EXCEPTIONS.slice(1);
  return null;
}

// The compiler's text as it names a program's own file: each unit of the
// build's that includes one ("In file included from <name>.cpp:N:") left
// out, and [./]<name>/main.cpp: written as `file(name)`:.
export const located = (said, file) =>
  said.replace(/^In file included from [A-Za-z_]\w*\.cpp:\d+:\n/gm, "").replace(/^(?:\.\/)?([A-Za-z_]\w*)\/main\.cpp:/gm, (_, name) => `${file(name)}:`);

// The errors and warnings the compiler's text `said` gives for the program
// `name`'s main.cpp (as the build names it, [./]name/main.cpp), in the
// order said: { line, column, severity ("error" or "warning"), message,
// words (polishWords) }. A note, and what is said of another file (a
// header the program includes), are left out.
export function diagnostics(said, name) {
  const found = [];
  const at = /^(?:\.\/)?([^\n/:]+)\/main\.cpp:(\d+):(\d+): (?:fatal )?(error|warning): (.*)$/gm;
  for (const [, program, line, column, severity, message] of said.matchAll(at))
    if (program === name) found.push({ line: Number(line), column: Number(column), severity, message, words: polishWords(message) });
  return found;
}
