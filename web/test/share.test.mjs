// A program in a link (share.mjs): the address's part after "#" made of a
// program's code and input, and read back; a link cut short or changed.
//
//   node --test test/share.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { readAddress, sharedAddress } from "../common/share.mjs";

const sidekind = readFileSync(new URL("../../sidekind/main.cpp", import.meta.url), "utf8");

test("a program, with its input or without, read back from its link as it was", async () => {
  const cases = [
    ["sidekind", sidekind, ""],
    ["sidekind", sidekind, "3 4 5\n"],
    ["mine", '// Zażółć gęślą jaźń.\n#include <iostream>\nint main() { std::cout << "ą€\\n"; }\n', "1\n2\n\n"],
    ["x", "", ""],
  ];
  for (const [name, source, input] of cases) {
    const hash = await sharedAddress(name, source, input);
    assert.match(hash, new RegExp(`^${name}\\?kod=[A-Za-z0-9_-]+$`));
    assert.deepEqual(await readAddress(hash), { name, shared: { source, input } });
  }
  // Compressed: the triangle's program, 1,867 bytes, in 1,137 characters,
  // where its bytes in base64 alone would take 2,492.
  assert.ok((await sharedAddress("sidekind", sidekind)).length < (new TextEncoder().encode(sidekind).length * 2) / 3);
});

test("an address with a program's name alone; a link cut short or changed says it is broken", async () => {
  assert.deepEqual(await readAddress("sidekind"), { name: "sidekind", shared: null });
  assert.deepEqual(await readAddress(""), { name: "", shared: null });
  const hash = await sharedAddress("sidekind", sidekind, "3 4 5\n");
  const broken = [
    hash.slice(0, -10), // cut short
    hash.slice(0, -1) + (hash.endsWith("A") ? "B" : "A"), // a letter changed
    `${hash}%`, // not base64url
    "sidekind?kod=",
    `sidekind?kod=${Buffer.from("not compressed").toString("base64url")}`,
  ];
  for (const address of broken) {
    const { name, shared } = await readAddress(address);
    assert.equal(name, "sidekind");
    assert.equal(typeof shared.broken, "string", address);
  }
  // Compressed, but not a program's.
  for (const json of ['{"input": "1"}', "[1]", '{"source": 3}', "zażółć"]) {
    const bytes = await new Response(new Blob([json]).stream().pipeThrough(new CompressionStream("deflate-raw"))).arrayBuffer();
    const { shared } = await readAddress(`p?kod=${Buffer.from(bytes).toString("base64url")}`);
    assert.equal(typeof shared.broken, "string", json);
  }
});
