// What the editor says of what the compiler said (compiler-words.mjs): the
// compiler's messages as clang writes them, each with its Polish words, or
// none; the errors and warnings at their lines of a program's main.cpp.
//
//   node --test test/compiler-words.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { EXCEPTIONS, diagnostics, located, polishWords, refusedWords } from "../common/compiler-words.mjs";

const SEMICOLON = "Brakuje średnika (;). W C++ każda instrukcja i każda deklaracja kończy się średnikiem: sprawdź koniec tego wiersza albo poprzedniego.";
const TYPES = "Niezgodne typy: w tym miejscu użyto wartości innego typu, niż jest potrzebny (na przykład tekstu zamiast liczby). Sprawdź typy zmiennych i wartości w tym wierszu.";
const undeclared = (name) =>
  `Nazwa „${name}” nie została zadeklarowana. Zadeklaruj zmienną lub funkcję przed jej użyciem ` +
  "albo sprawdź, czy nazwa jest napisana dokładnie tak samo jak w deklaracji (wielkość liter ma znaczenie).";

test("the commonest errors in Polish, with what the compiler thought was meant; the others none", () => {
  const cases = [
    ["expected ';' at end of declaration", SEMICOLON],
    ["expected ';' after return statement", SEMICOLON],
    ["expected ';' after expression", SEMICOLON],
    ["use of undeclared identifier 'x'", undeclared("x")],
    ["use of undeclared identifier 'cout'; did you mean 'std::cout'?", `${undeclared("cout")} Może chodziło o „std::cout”?`],
    ["unknown type name 'strng'", "Nie ma typu o nazwie „strng”. Sprawdź, czy nazwa jest napisana poprawnie i czy program dołącza potrzebny plik nagłówkowy (#include)."],
    [
      "no member named 'cot' in namespace 'std'; did you mean 'cout'?",
      "W bibliotece standardowej (std::) nie ma nazwy „cot”. Sprawdź, czy nazwa jest napisana poprawnie i czy program dołącza potrzebny plik nagłówkowy (#include). Może chodziło o „cout”?",
    ],
    ["no viable conversion from 'std::string' (aka 'basic_string<char>') to 'int'", TYPES],
    ["invalid operands to binary expression ('std::string' (aka 'basic_string<char>') and 'int')", TYPES],
    ["assigning to 'int' from incompatible type 'const char[4]'", TYPES],
    ["cannot initialize a variable of type 'int' with an lvalue of type 'const char[6]'", TYPES],
    ["cannot use 'throw' with exceptions disabled", "Wyjątki (try, throw, catch) nie działają na tej stronie: programy są na niej kompilowane bez obsługi wyjątków."],
    ["cannot use 'try' with exceptions disabled", `W${EXCEPTIONS.slice(1)}`],
    ["expected expression", null],
    ["redefinition of 'a'", null],
    // (Only where the message begins so.)
    ["a use of undeclared identifier 'x'", null],
  ];
  for (const [message, words] of cases) assert.equal(polishWords(message), words, message);
});

test("a variable the step by step view cannot show: its name quoted, why, and that the program runs all the same", () => {
  assert.equal(
    refusedWords("v", "jest typu „std::map<int, int>”, którego strona nie potrafi pokazać"),
    "zmienna „v” jest typu „std::map<int, int>”, którego strona nie potrafi pokazać; program działa, ale widok krok po kroku jej nie pokaże.",
  );
});

test("the errors and warnings of the program's own file, at their lines; notes and other files left out", () => {
  const said = [
    "In file included from sidekind.cpp:2:",
    "./sidekind/main.cpp:12:5: warning: unused variable 'b' [-Wunused-variable]",
    "   12 |     int b;",
    "./sidekind/main.cpp:14:20: error: use of undeclared identifier 'x'",
    "/usr/include/c++/v1/string:900:3: error: something in a header",
    "./sidekind/main.cpp:3:1: note: declared here",
    "maxpick/main.cpp:7:2: error: expected ';' after expression",
    "sidekind/main.cpp:30:1: fatal error: 'nothing.h' file not found",
    "3 errors generated.",
    "",
  ].join("\n");
  assert.deepEqual(diagnostics(said, "sidekind"), [
    { line: 12, column: 5, severity: "warning", message: "unused variable 'b' [-Wunused-variable]", words: null },
    { line: 14, column: 20, severity: "error", message: "use of undeclared identifier 'x'", words: undeclared("x") },
    { line: 30, column: 1, severity: "error", message: "'nothing.h' file not found", words: null },
  ]);
  assert.deepEqual(
    diagnostics(said, "maxpick").map(({ line, words }) => [line, words]),
    [[7, SEMICOLON]],
  );
  assert.deepEqual(diagnostics(said, "evenum"), []);
});

test("the compiler's text names the program's file as asked, without the build's own units", () => {
  const said = "In file included from sidekind.cpp:2:\n./sidekind/main.cpp:14:20: error: use of undeclared identifier 'x'\n   14 | return x;\nsidekind/main.cpp:2:1: note: here\n";
  assert.equal(
    located(said, (name) => `lekcja/${name}/main.cpp`),
    "lekcja/sidekind/main.cpp:14:20: error: use of undeclared identifier 'x'\n   14 | return x;\nlekcja/sidekind/main.cpp:2:1: note: here\n",
  );
  assert.equal(located("In file included from exports.cpp:1:\nx", () => "main.cpp"), "x");
});
