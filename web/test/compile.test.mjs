// The build in the editor's worker (web/tools/trace/compile.mjs): the
// headers a program includes first, which a precompiled header may hold;
// a program built with them precompiled, and with the build's own units
// kept from a build before, runs and steps as built without, and fails
// to compile as it fails without.
//
//   node --test test/compile.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { NotCompiled, leadingIncludes, precompiled, tracedModule } from "../tools/trace/compile.mjs";
import { Pieces, runOnce } from "../common/runs.mjs";
import { traceOf } from "../tools/trace/table.mjs";

const runtime = readFileSync(new URL("../tools/trace/runtime.cpp", import.meta.url), "utf8");
const sidekind = readFileSync(new URL("../../sidekind/main.cpp", import.meta.url), "utf8");

test("the standard headers a program includes before anything else", () => {
  const cases = [
    [sidekind, ["cfloat", "cmath", "iostream"]],
    ["#include <iostream>\n#include <vector>\nint main() {}\n", ["iostream", "vector"]],
    ["/* Zadanie 1.\n   Suma. */\n\n  #  include <string>  // tekst\n#include <sys/types.h>\nint x;\n#include <vector>\n", ["string", "sys/types.h"]],
    ["#include <iostream> /* a */ \n#include <cmath>\n", ["iostream", "cmath"]],
    // Anything else first: no header is read before it.
    ['#define N 10\n#include <iostream>\n', []],
    ['#include "mine.h"\n#include <iostream>\n', []],
    ["using namespace std;\n#include <iostream>\n", []],
    ["", []],
  ];
  for (const [source, headers] of cases) assert.deepEqual(leadingIncludes(source), headers, source);
});

test("built with its headers precompiled and the build's own units kept: the same table, the same run, the same errors", { timeout: 600000 }, async () => {
  const input = new Pieces().added(new TextEncoder().encode("3 4 5\n"), [6]);
  const build = async (options) => {
    const { module, table } = await tracedModule(["sidekind"], { sidekind }, runtime, () => {}, options);
    const compiled = await WebAssembly.compile(module);
    const run = await runOnce(compiled, input, { name: "sidekind", trace: traceOf(table, "sidekind"), endAt: null });
    return { table, run };
  };
  const plain = await build();
  const pch = await precompiled(leadingIncludes(sidekind));
  assert.deepEqual(pch.headers, ["cfloat", "cmath", "iostream"]);
  const cache = new Map();
  for (let i = 0; i < 2; i++) {
    const fast = await build({ pch, cache });
    assert.deepEqual(fast.table, plain.table);
    assert.deepEqual(fast.run, plain.run);
    assert.equal(cache.size, 2); // the runtime and the exports
  }
  // Nothing more visible than the program includes: <map> is not in
  // <iostream>, with the header precompiled or without.
  const map = "#include <iostream>\nint main()\n{\n    std::map<int, int> m;\n}\n";
  const saidOf = async (options) => {
    let said = "";
    await assert.rejects(tracedModule(["m"], { m: map }, runtime, (text) => (said += text), options), NotCompiled);
    return said;
  };
  assert.match(await saidOf(), /no (template|member) named 'map' in namespace 'std'/);
  assert.equal(await saidOf({ pch: await precompiled(["iostream"]) }), await saidOf());
});
