// A program's name: a C++ name, which the module exports it by and the
// page's address and list name it by.
import { test } from "node:test";
import assert from "node:assert/strict";
import { isProgramName } from "../common/program-name.mjs";

test("a program's name is a C++ name: letters without Polish ones, digits and _, no digit first", () => {
  for (const name of ["sidekind", "a", "Z", "_", "_ocena2", "main_2"]) assert.equal(isProgramName(name), true, name);
  for (const name of ["", "2x", "9", "a-b", "a b", "żółw", "ocena.cpp", "a\n", "\na", "x$"]) assert.equal(isProgramName(name), false, JSON.stringify(name));
});
