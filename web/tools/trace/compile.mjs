// Programs built into one traced WebAssembly module with the pinned
// compiler (@yowasp/clang, which runs wherever Node.js or a browser runs),
// as toybox and BusyBox put many commands into one binary: one libc++ for
// all. Each has an export, named after it, which runs it as a process
// runs: main, then exit with what main returned, which flushes the output. The module is a reactor: its runtime
// calls _initialize (the constructors), then one export, on a fresh
// instance for each run (web/common/wasi.mjs). Built at -O0 with debug
// information, which instrument.mjs reads to put the trace in. Nothing
// here needs Node.js: the editor's worker builds a learner's program with
// it in the browser, as the teacher's command does under Node.

import { runClang } from "@yowasp/clang";
import { ownSymbols } from "./wasm-objects.mjs";
import { instrument } from "./instrument.mjs";
import { emptyProgram } from "./table.mjs";

// Stryker disable StringLiteral: the compiler's flags and the unit's text, which the runs check

export const COMPILE = ["-std=c++17", "-O0", "-g", "-fno-exceptions"];
// A reactor, with a stack as large as a Linux program's (8 MiB), placed
// before the data, so that a recursion too deep for it traps instead of
// writing over them.
export const LINK = ["-mexec-model=reactor", "-Wl,--stack-first", "-Wl,-z,stack-size=8388608"];

// A program's name is a C++ name, as the module's export of it is named.
export const isProgramName = (name) => /^[A-Za-z_][A-Za-z0-9_]*$/.test(name);

// The units that build the programs `names` (each with its source in
// `sources[name]`), as a tree of files by name: each <name>/main.cpp as it is, in a unit
// of its own that names its main <name>_main (still the program's main,
// which returns 0 where it falls off its end); one that exports each
// program; and the trace's runtime.
export function units(names, sources, runtime) {
  const files = { "runtime.cpp": runtime };
  const exported = ["// The programs' exports: made by the build, not to be edited.", "#include <cstdlib>", "", 'extern "C" {'];
  for (const name of names) {
    if (!isProgramName(name)) throw new Error(`a program's name must be a C++ name, and ${name} is not`);
    // main() or main(argc, argv), with the program's name as argv[0].
    const bare = /\bmain\s*\(\s*(void\s*)?\)/.test(sources[name]);
    const signature = bare ? "int main()" : "int main(int, char **)";
    files[name] = { "main.cpp": sources[name] };
    files[`${name}.cpp`] = `${signature} __asm__("${name}_main");\n#include "${name}/main.cpp"\n`;
    exported.push(
      bare ? `int ${name}_main();` : `int ${name}_main(int, char **);`,
      `__attribute__((export_name("${name}"))) void run_${name}()`,
      "{",
      ...(bare ? [`    std::exit(${name}_main());`] : [`    static char name[] = "${name}";`, "    char *arguments[] = {name, nullptr};", `    std::exit(${name}_main(1, arguments));`]),
      "}",
    );
  }
  exported.push("}", "");
  files["exports.cpp"] = exported.join("\n");
  return files;
}

// The program a source file of the module is the source of, by its path
// ("sidekind/main.cpp", as the debug information names it), or null.
export const programOf = (names) => (path) => {
  const found = /(?:^|\/)([^/]+)\/main\.cpp$/.exec(path);
  return found && names.includes(found[1]) ? found[1] : null;
};

// What compileModule throws when a program does not compile: what is wrong
// is in what the compiler said.
export class NotCompiled extends Error {
  constructor() {
    super("the programs do not compile");
  }
}

// The programs `names` (`sources[name]` each) built into one module, with
// the trace's runtime (the text of runtime.cpp, beside this file): its bytes, not
// yet traced. What the compiler says goes to `stderr` (text). Each unit is
// compiled on its own, so that a build that fails says what is wrong in
// every program, not only in the first; then it throws.
export async function compileModule(names, sources, runtime, stderr = () => {}) {
  // (The compiler's files, unpacked first, with no word of it.)
  await runClang(null, {}, { fetchProgress: () => {} });
  const files = units(names, sources, runtime);
  const decoder = new TextDecoder();
  const options = { stderr: (bytes) => bytes && stderr(decoder.decode(bytes)) };
  const objects = {};
  let failed = false;
  for (const unit of Object.keys(files).filter((f) => f.endsWith(".cpp"))) {
    const object = unit.replace(/\.cpp$/, ".o");
    try {
      const built = (await runClang(["clang++", ...COMPILE, "-c", unit, "-o", object], files, options))[object];
      // A program's names are its own: only its main is called from outside.
      const name = unit.replace(/\.cpp$/, "");
      objects[object] = names.includes(name) ? ownSymbols(built, [`${name}_main`]) : built;
    } catch (e) {
      if (e?.constructor?.name !== "Exit") throw e;
      failed = true;
    }
  }
  if (failed) throw new NotCompiled();
  return (await runClang(["clang++", ...LINK, ...Object.keys(objects), "-o", "module.wasm"], objects, options))["module.wasm"];
}

// The programs built and traced (compileModule, then instrument.mjs): the
// module, its trace table with each program's source, and the variables
// the page cannot show ({ program, line, name, why } each).
export async function tracedModule(names, sources, runtime, stderr) {
  const { module, table, refused } = instrument(await compileModule(names, sources, runtime, stderr), programOf(names));
  for (const name of names) {
    table.programs[name] ??= emptyProgram();
    table.programs[name].source = sources[name];
  }
  return { module, table, refused };
}
