// web/run.mjs, which runs the programs built for WebAssembly under Node as
// the tests run them, with standard input as a program may find it.
//
//   WASM_PROGRAMS=<folder of the .wasm programs> node --test test/run.test.mjs
//
// Skipped without WASM_PROGRAMS (as when the page's tests run alone).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";

const { WASM_PROGRAMS } = process.env;
const run = new URL("../run.mjs", import.meta.url).pathname;

test("a non-blocking standard input: the program waits for its number instead of failing", { skip: !WASM_PROGRAMS }, async () => {
  // Perl (in every Debian) makes the pipe non-blocking and starts run.mjs
  // on it, so its reads find nothing (EAGAIN) until the number comes.
  const nonBlocking = "use Fcntl; fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die; exec @ARGV or die";
  const child = spawn("perl", ["-e", nonBlocking, process.execPath, run, join(WASM_PROGRAMS, "evenum.wasm")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  try {
    let output = "";
    child.stdout.on("data", (data) => (output += data));
    const exited = new Promise((resolve) => child.on("exit", resolve));
    // The heading, then the program waits for the number: 200 ms more of
    // reads that find nothing.
    const heading = "Sprawdzamy czy liczba jest parzysta\n";
    for (const stop = Date.now() + 20000; output !== heading && Date.now() < stop; )
      await new Promise((resolve) => setTimeout(resolve, 20));
    assert.equal(output, heading, "the heading, before the number is typed");
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(output, heading, "nothing more, before the number is typed");
    child.stdin.end("7\n");
    assert.equal(await exited, 0);
    assert.equal(output, `${heading}liczba nieparzysta`);
  } finally {
    child.kill();
  }
});
