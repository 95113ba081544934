// What the compiler says of a program, read for the editor: each error and
// warning at its line of the program's main.cpp, with the compiler's own
// words and, for the commonest, a sentence in Polish that says what is
// wrong as a teacher would. No DOM.

// The sentence for a program that throws or catches: the page compiles
// programs without exceptions.
export const EXCEPTIONS = "wyjątki (try, throw, catch) nie działają na tej stronie: programy są na niej kompilowane bez obsługi wyjątków.";

// The sentence for a line that starts a thread: the programs run on the
// page in one thread, and a thread they start ends them (abort()).
export const THREADS = "wątki (std::thread) nie działają na tej stronie: program się skompiluje, ale zostanie przerwany, gdy spróbuje uruchomić wątek.";

// The lines (from 1) of `source` that start a thread.
export const threadLines = (source) => source.split("\n").flatMap((line, i) => (/\bstd::(?:thread|jthread|async)\b/.test(line.replace(/\/\/.*$/, "")) ? [i + 1] : []));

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

// What the linker (wasm-ld) says of programs `names` (`sources[name]` each)
// whose units all compiled, for their teacher: each function declared and
// called but defined nowhere, at the line of its first use, and each
// program without a main, in Polish: [{ name, line (null for none), words }];
// and the linker's own text with the build's names in the programs' own
// (a program's object as its file, `file(name)`; its main as main).
export function linkProblems(said, names, sources, file) {
  const problems = [];
  const undefinedSymbol = /^wasm-ld: error: (\w+)\.o: undefined symbol: (.+)$/gm;
  for (const [, object, symbol] of said.matchAll(undefinedSymbol)) {
    const main = /^(\w+)_main$/.exec(symbol);
    if (object === "exports" && main && names.includes(main[1]))
      problems.push({ name: main[1], line: null, words: "w programie nie ma funkcji main, od której zaczyna się jego działanie." });
    else if (names.includes(object))
      problems.push({
        name: object,
        line: firstUse(sources[object], symbol.replace(/\(.*$/s, "").split("::").at(-1)),
        words: `funkcja „${symbol}” jest zadeklarowana, ale nigdzie nie ma jej definicji (treści): dopisz ją albo sprawdź, czy jej nazwa i parametry są takie same jak w deklaracji.`,
      });
  }
  const text = said
    .replace(/^(wasm-ld: error: )exports\.o: undefined symbol: (\w+)_main$/gm, (whole, start, name) => (names.includes(name) ? `${start}${file(name)}: undefined symbol: main` : whole))
    .replace(/^(wasm-ld: error: )(\w+)\.o: /gm, (whole, start, name) => (names.includes(name) ? `${start}${file(name)}: ` : whole));
  return { problems, text };
}

// The line (from 1) where `name` is first called in `source`, not counting
// a line that only declares it; where it is not, the first that names it;
// null where none does.
function firstUse(source, name) {
  const lines = source.split("\n");
  const word = name.replace(/\W/g, "");
  const named = new RegExp(`\\b${word}\\s*\\(`);
  // (A type, its words and a template's arguments, then the name: no call.)
  const declaration = new RegExp(`^\\s*(?:(?:const|static|inline|unsigned|signed|long|short)\\s+)*[A-Za-z_][\\w:]*(?:<[^;()]*>)?[\\s*&]+${word}\\s*\\([^)]*\\)\\s*;\\s*(?://.*)?$`);
  const uses = lines.flatMap((line, i) => (named.test(line) ? [i] : []));
  const call = uses.find((i) => !declaration.test(lines[i]));
  return (call ?? uses[0] ?? -1) + 1 || null;
}
