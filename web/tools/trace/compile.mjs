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
import { isProgramName } from "../../common/program-name.mjs";
import { STACK } from "../../common/runs.mjs";

// Stryker disable StringLiteral: the compiler's flags and the unit's text, which the runs check

export const COMPILE = ["-std=c++17", "-O0", "-g", "-fno-exceptions"];
// A reactor, with a stack as large as a Linux program's (8 MiB), placed
// before the data, so that a recursion too deep for it traps instead of
// writing over them.
// abort() is the runtime's (runtime.cpp), which says so to the page.
export const LINK = ["-mexec-model=reactor", "-Wl,--stack-first", `-Wl,-z,stack-size=${STACK}`, "-Wl,--wrap=abort"];

export { isProgramName } from "../../common/program-name.mjs";

// The units that build the programs `names` (each with its source in
// `sources[name]`), as a tree of files by name: each <name>/main.cpp as it is, in a unit
// of its own that names its main <name>_main (still the program's main,
// which returns 0 where it falls off its end); one that exports each
// program; and the trace's runtime.
export function units(names, sources, runtime) {
  const files = { "runtime.cpp": runtime };
  const exported = ["// The programs' exports: made by the build, not to be edited.", "#include <cstdlib>", "", 'extern "C" {'];
  for (const name of names) {
    if (!isProgramName(name)) throw new Error(`a program's name must be a C++ name that the module does not keep for itself, and ${name} is not`);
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

// The standard headers a program includes before anything else but
// comments and blank lines, in order: what a precompiled header may hold
// for it, since they would be read first all the same, and nothing more
// becomes visible to it.
export function leadingIncludes(source) {
  const headers = [];
  let comment = false;
  for (const line of source.split("\n")) {
    let text = line;
    if (comment) {
      if (!text.includes("*/")) continue;
      text = text.slice(text.indexOf("*/") + 2);
      comment = false;
    }
    text = text.replace(/\/\*.*?\*\//g, " ").replace(/\/\/.*$/, "");
    if (text.includes("/*")) {
      comment = true;
      text = text.slice(0, text.indexOf("/*"));
    }
    text = text.trim();
    if (text === "") continue;
    const header = /^#\s*include\s*<([A-Za-z0-9_./]+)>$/.exec(text)?.[1];
    if (!header) break;
    headers.push(header);
  }
  return headers;
}

// The headers `headers` compiled once, with the flags the programs are
// built with: a precompiled header, which compileModule takes as
// { headers, header, bytes } for a program that includes them first (reading them
// is most of the time a small program's build takes).
export async function precompiled(headers, stderr = () => {}) {
  await runClang(null, {}, { fetchProgress: () => {} });
  const { header } = precompiledOf(headers, null);
  return precompiledOf(headers, await compiled(["-x", "c++-header", "prelude.h"], { "prelude.h": header }, stderr));
}

// The precompiled header of `headers` as precompiled gives it, from its
// bytes (kept from an earlier build by the same compiler, with the same
// flags).
export const precompiledOf = (headers, bytes) => ({ headers, header: headers.map((name) => `#include <${name}>\n`).join(""), bytes });

// What clang++ `args` compiles, with the flags of the programs, from
// `files`: its output, written to its standard output, as the compiler's
// files in memory grow by a copy of the whole at each write (a precompiled
// header of 12 MB took a minute to write as a file in Chromium, 2 s so).
async function compiled(args, files, stderr) {
  const decoder = new TextDecoder();
  const chunks = [];
  await runClang(["clang++", ...COMPILE, ...args, "-o", "-"], files, {
    stdout: (bytes) => bytes && chunks.push(bytes.slice()),
    stderr: (bytes) => bytes && stderr(decoder.decode(bytes)),
  });
  const output = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
  chunks.reduce((at, chunk) => (output.set(chunk, at), at + chunk.length), 0);
  return output;
}

// The programs `names` (`sources[name]` each) built into one module, with
// the trace's runtime (the text of runtime.cpp, beside this file): its
// bytes, not yet traced. What the compiler says goes to `stderr` (text).
// Each unit is compiled on its own, so that a build that fails says what
// is wrong in every program, not only in the first; then it throws. With
// `pch` (precompiled's), a program that includes its headers first is
// compiled with them read already; with `cache` (a Map), the build's own
// units (the runtime, the exports) are kept there, by their text, for the
// next build.
export async function compileModule(names, sources, runtime, stderr = () => {}, { pch = null, cache = null } = {}) {
  // (The compiler's files, unpacked first, with no word of it.)
  await runClang(null, {}, { fetchProgress: () => {} });
  const files = units(names, sources, runtime);
  // (The header the precompiled one was made of, which clang looks at.)
  if (pch) Object.assign(files, { "prelude.h": pch.header, "prelude.pch": pch.bytes });
  const same = (a, b) => a.length === b.length && a.every((header, i) => header === b[i]);
  const decoder = new TextDecoder();
  const options = { stderr: (bytes) => bytes && stderr(decoder.decode(bytes)) };
  const objects = {};
  let failed = false;
  for (const unit of Object.keys(files).filter((f) => f.endsWith(".cpp"))) {
    const object = unit.replace(/\.cpp$/, ".o");
    const name = unit.replace(/\.cpp$/, "");
    const own = names.includes(name);
    if (!own && cache?.has(files[unit])) {
      objects[object] = cache.get(files[unit]);
      continue;
    }
    try {
      const flags = own && pch && pch.headers.length > 0 && same(leadingIncludes(sources[name]), pch.headers) ? ["-include-pch", "prelude.pch"] : [];
      const built = await compiled([...flags, "-c", unit], files, stderr);
      // A program's names are its own: only its main is called from outside.
      objects[object] = own ? ownSymbols(built, [`${name}_main`]) : built;
      if (!own) cache?.set(files[unit], built);
    } catch (e) {
      if (e?.constructor?.name !== "Exit") throw e;
      failed = true;
    }
  }
  if (failed) throw new NotCompiled();
  return (await runClang(["clang++", ...LINK, ...Object.keys(objects), "-o", "module.wasm"], objects, options))["module.wasm"];
}

// The trace's runtime compiled into `cache` as compileModule keeps it, so
// that the next build finds it there; its object.
export async function compiledRuntime(runtime, cache) {
  if (!cache.has(runtime)) cache.set(runtime, await compiled(["-c", "runtime.cpp"], { "runtime.cpp": runtime }, () => {}));
  return cache.get(runtime);
}

// The programs built and traced (compileModule, then instrument.mjs): the
// module, its trace table with each program's source, and the variables
// the page cannot show ({ program, line, name, why } each).
export async function tracedModule(names, sources, runtime, stderr, options) {
  const { module, table, refused } = instrument(await compileModule(names, sources, runtime, stderr, options), programOf(names));
  for (const name of names) {
    table.programs[name] ??= emptyProgram();
    table.programs[name].source = sources[name];
  }
  return { module, table, refused };
}
