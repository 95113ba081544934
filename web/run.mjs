// Runs one program of the module built for WebAssembly as a native program
// runs:
//
//   node run.mjs <module>.wasm <program>
//
// It reads standard input as the program asks for it (so a prompt is shown
// before the program waits), writes standard output as the program writes
// it, and exits with the program's status.
import { readFileSync, readSync, writeSync } from "node:fs";
import { runProgram } from "./wasi.mjs";

if (process.argv.length !== 4) {
  process.stderr.write("usage: node run.mjs <module>.wasm <program>\n");
  process.exit(2);
}
const [path, name] = process.argv.slice(2);
const module = await WebAssembly.compile(readFileSync(path));
const programs = WebAssembly.Module.exports(module)
  .filter(({ name, kind }) => kind === "function" && !name.startsWith("_"))
  .map(({ name }) => name);
if (!programs.includes(name)) {
  process.stderr.write(`run.mjs: ${path} holds no program ${name}, only ${programs.join(", ")}\n`);
  process.exit(2);
}
const pause = new Int32Array(new SharedArrayBuffer(4));

function read(max) {
  const buffer = new Uint8Array(max);
  for (;;) {
    try {
      return buffer.subarray(0, readSync(0, buffer, 0, max, null));
    } catch (e) {
      if (e.code === "EOF") return buffer.subarray(0, 0); // the end of a pipe on Windows
      if (e.code !== "EAGAIN") throw e;
      Atomics.wait(pause, 0, 0, 10); // a non-blocking input: wait for more
    }
  }
}

function write(bytes) {
  try {
    for (let done = 0; done < bytes.length; ) done += writeSync(1, bytes, done);
  } catch (e) {
    if (e.code !== "EPIPE") throw e; // no one reads the output any more
  }
}

process.exitCode = await runProgram(module, name, { read, write });
