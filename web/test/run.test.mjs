// web/tools/run.mjs, which runs the programs built for WebAssembly under Node as
// the tests run them, with standard input as a program may find it.
//
//   WASM_MODULE=<the module of the programs, .wasm> node --test test/run.test.mjs
//
// Skipped without WASM_MODULE (as when the page's tests run alone).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const { WASM_MODULE } = process.env;
const withModule = { skip: !WASM_MODULE && "needs WASM_MODULE" };
const run = new URL("../tools/run.mjs", import.meta.url).pathname;

test("a non-blocking standard input: the program waits for its number instead of failing", withModule, async () => {
  // Perl (in every Debian) makes the pipe non-blocking and starts run.mjs
  // on it, so its reads find nothing (EAGAIN) until the number comes.
  const nonBlocking = "use Fcntl; fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die; exec @ARGV or die";
  const child = spawn("perl", ["-e", nonBlocking, process.execPath, run, WASM_MODULE, "evenum"], {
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

test("a name that is no program of the module: an error, and nothing run", withModule, () => {
  for (const name of ["nosuch", "_initialize", "memory"]) {
    const result = spawnSync(process.execPath, [run, WASM_MODULE, name], { input: "7\n", encoding: "utf8" });
    assert.notEqual(result.status, 0, name);
    assert.equal(result.stdout, "", name);
    assert.match(result.stderr, new RegExp(`no program ${name}`), name);
  }
});

test("a file that is no module it can run: one line saying so, status 2, and no trace of the runner's own", withModule, () => {
  const folder = mkdtempSync(join(tmpdir(), "run-"));
  try {
    const module = readFileSync(WASM_MODULE);
    const files = {
      "empty.wasm": new Uint8Array(0),
      "cut.wasm": module.subarray(0, module.length >> 1),
      "text.wasm": new TextEncoder().encode("int main() {}\n"),
    };
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
    for (const [path, said] of [
      [join(folder, "empty.wasm"), "not a WebAssembly module that it can run (the file is empty)"],
      [join(folder, "cut.wasm"), "not a WebAssembly module that it can run ("],
      [join(folder, "text.wasm"), "not a WebAssembly module that it can run ("],
      [folder, "a folder, not a module"],
      [join(folder, "none.wasm"), "no such file"],
    ]) {
      const result = spawnSync(process.execPath, [run, path, "evenum"], { input: "7\n", encoding: "utf8" });
      assert.equal(result.status, 2, path);
      assert.equal(result.stdout, "", path);
      assert.ok(result.stderr.startsWith(`run.mjs: ${path}: ${said}`), result.stderr);
      assert.equal(result.stderr.split("\n").length, 2, result.stderr); // one line
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
