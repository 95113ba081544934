// A program's name: a C++ name, which the module exports it by and the
// page's address and list name it by, but none of the module's own.
import { test } from "node:test";
import assert from "node:assert/strict";
import { isProgramName, programNameProblem } from "../common/program-name.mjs";

test("a program's name is a C++ name: letters without Polish ones, digits and _, no digit first, and none the module keeps for itself", () => {
  for (const name of ["sidekind", "a", "Z", "main_2", "x_", "Memory", "main"]) {
    assert.equal(isProgramName(name), true, name);
    assert.equal(programNameProblem(name), null, name);
  }
  const refused = [
    ["", /tylko litery/],
    ["a-b", /tylko litery/],
    ["a b", /tylko litery/],
    ["żółw", /tylko litery/],
    ["ocena.cpp", /tylko litery/],
    ["a\n", /tylko litery/],
    ["\na", /tylko litery/],
    ["x$", /tylko litery/],
    ["2x", /cyfry/],
    ["9", /cyfry/],
    ["_", /znakiem? _|znaku _/],
    ["_ocena2", /znaku _/],
    ["_initialize", /znaku _/],
    ["memory", /„memory” strona zostawia/],
    ["runtime", /„runtime” strona zostawia/],
    ["exports", /„exports” strona zostawia/],
  ];
  for (const [name, why] of refused) {
    assert.equal(isProgramName(name), false, JSON.stringify(name));
    assert.match(programNameProblem(name), why, JSON.stringify(name));
  }
});
