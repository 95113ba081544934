// The system calls of web/common/wasi.mjs, each as a program makes it: small
// modules made here, byte by byte, whose program calls one of them with
// the arguments a row gives and keeps what it returns.
//
//   node --test test/wasi.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { NeedInput, instantiate, runProgram } from "../common/wasi.mjs";

// WebAssembly's binary form, as much of it as these modules need.
const uleb = (n) => {
  const bytes = [];
  do {
    let byte = n & 0x7f;
    n >>>= 7;
    if (n) byte |= 0x80;
    bytes.push(byte);
  } while (n);
  return bytes;
};
const sleb = (n) => {
  const bytes = [];
  for (;;) {
    const byte = n & 0x7f;
    n >>= 7;
    if ((n === 0 && !(byte & 0x40)) || (n === -1 && byte & 0x40)) return [...bytes, byte];
    bytes.push(byte | 0x80);
  }
};
const name = (text) => [...uleb(text.length), ...new TextEncoder().encode(text)];
const vector = (items) => [...uleb(items.length), ...items.flat()];
const section = (id, content) => [id, ...uleb(content.length), ...content];
const I32 = 0x7f;

// A module of one program, `program`, that calls the imports [module, name,
// count of i32 arguments] as `calls` says: [import, ...arguments] each
// (or ["grow", pages] to grow the memory), storing each result at
// RESULTS + 4 · i. Its memory starts as `data` ({ address: bytes }) says.
// Like a traced program, it gives a std::string's data and size at an
// address: here the two words there.
const RESULTS = 60000;
function moduleOf(imports, calls, data = {}) {
  const types = [
    [0x60, ...vector([]), ...vector([])], // () -> ()
    ...imports.map(([, , count]) => [0x60, ...vector(Array(count).fill([I32])), ...vector([[I32]])]),
    [0x60, ...vector([[I32]]), ...vector([[I32]])], // (i32) -> i32
  ];
  const body = [];
  calls.forEach(([what, ...args], i) => {
    body.push(0x41, ...sleb(RESULTS + 4 * i));
    if (what === "grow") body.push(0x41, ...sleb(args[0]), 0x40, 0x00);
    else {
      for (const arg of args) body.push(0x41, ...sleb(arg));
      body.push(0x10, ...uleb(what));
    }
    body.push(0x36, 0x02, 0x00); // i32.store
  });
  body.push(0x0b);
  const code = (instructions) => [...uleb(instructions.length + 1), 0x00, ...instructions];
  const count = imports.length;
  return new WebAssembly.Module(
    new Uint8Array([
      0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
      ...section(1, vector(types)),
      ...section(2, vector(imports.map(([from, call], i) => [...name(from), ...name(call), 0x00, ...uleb(i + 1)]))),
      ...section(3, vector([[0x00], [0x00], uleb(count + 1), uleb(count + 1)])),
      ...section(5, vector([[0x00, 0x01]])), // one page, at least
      ...section(7, vector([
        [...name("memory"), 0x02, 0x00],
        [...name("_initialize"), 0x00, ...uleb(count)],
        [...name("program"), 0x00, ...uleb(count + 1)],
        [...name("_trace_string_data"), 0x00, ...uleb(count + 2)],
        [...name("_trace_string_size"), 0x00, ...uleb(count + 3)],
      ])),
      // (local.get 0, i32.load at offset 0 or 4)
      ...section(10, vector([code([0x0b]), code(body), code([0x20, 0x00, 0x28, 0x02, 0x00, 0x0b]), code([0x20, 0x00, 0x28, 0x02, 0x04, 0x0b])])),
      ...section(11, vector(Object.entries(data).map(([address, bytes]) =>
        [0x00, 0x41, ...sleb(Number(address)), 0x0b, ...vector(Array.from(bytes, (b) => [b]))]))),
    ]),
  );
}
const words = (...values) => new Uint8Array(new Uint32Array(values).buffer);

// Runs the program; returns what it returned from each call, the memory
// after, and what the callbacks saw.
async function run(imports, calls, { data, input = [], trace = {} } = {}) {
  const module = moduleOf(imports, calls, data);
  const instance = await instantiate(module);
  const seen = { written: [], asked: [] };
  const status = await runProgram(
    module,
    "program",
    {
      read(max, memory) {
        seen.asked.push([max, memory.view instanceof DataView]);
        const next = input.shift();
        if (next === undefined) throw new NeedInput();
        return new TextEncoder().encode(next);
      },
      write: (bytes) => seen.written.push(new TextDecoder().decode(bytes)),
      ...trace,
    },
    instance,
  );
  const memory = new DataView(instance.exports.memory.buffer);
  const results = calls.map((_, i) => memory.getInt32(RESULTS + 4 * i, true));
  return { status, results, memory, ...seen };
}
const wasi = (call, count) => ["wasi_snapshot_preview1", call, count];
const SUCCESS = 0;
const BADF = 8;
const NOSYS = 52;
const SPIPE = 70;

test("fd_write: standard output to the callback, standard error counted and dropped, any other file refused", async () => {
  // two buffers: "abc" at 100, and "de" at 200; an empty one at 300; and
  // after them one more, not the program's
  const data = { 16: words(100, 3, 200, 2, 300, 0, 400, 4), 100: [0x61, 0x62, 0x63], 200: [0x64, 0x65], 400: [0x7a, 0x7a, 0x7a, 0x7a] };
  const { results, memory, written } = await run([wasi("fd_write", 4)], [
    [0, 1, 16, 3, 64],
    [0, 2, 16, 2, 68],
    [0, 3, 16, 1, 72],
    [0, 0, 16, 1, 76],
  ], { data });
  assert.deepEqual(results, [SUCCESS, SUCCESS, BADF, BADF]);
  assert.deepEqual(written, ["abc", "de"]);
  assert.equal(memory.getUint32(64, true), 5);
  assert.equal(memory.getUint32(68, true), 5);
});

test("fd_read: one read asked for all the buffers hold, spread over them; none for no room; only standard input", async () => {
  // (the words after the two buffers: one more that is not the program's)
  const data = { 16: words(100, 2, 200, 5, 999, 9), 40: words(300, 0), 100: [0x2e, 0x2e], 200: [0x2e, 0x2e, 0x2e, 0x2e, 0x2e] };
  const { results, memory, asked } = await run([wasi("fd_read", 4)], [
    [0, 0, 16, 2, 64],
    [0, 0, 40, 1, 68],
    [0, 1, 16, 2, 72],
  ], { data, input: ["hello!"] });
  assert.deepEqual(results, [SUCCESS, SUCCESS, BADF]);
  assert.deepEqual(asked, [[7, true]]);
  assert.equal(memory.getUint32(64, true), 6);
  assert.equal(memory.getUint32(68, true), 0);
  const text = (at, length) => new TextDecoder().decode(new Uint8Array(memory.buffer, at, length));
  assert.equal(text(100, 2), "he");
  assert.equal(text(200, 5), "llo!.");
});

test("fd_read: a read that gives less than one buffer holds, and the end of input", async () => {
  const data = { 16: words(100, 4, 200, 4) };
  const { results, memory } = await run([wasi("fd_read", 4)], [[0, 0, 16, 2, 64], [0, 0, 16, 2, 68]], { data, input: ["ab", ""] });
  assert.deepEqual(results, [SUCCESS, SUCCESS]);
  assert.deepEqual([memory.getUint32(64, true), memory.getUint32(68, true)], [2, 0]);
  assert.equal(memory.getUint8(200), 0);
});

test("a read with nothing to give yet stops the run where it stands", async () => {
  assert.equal(new NeedInput().message, "the program waits for more input");
  await assert.rejects(run([wasi("fd_read", 4)], [[0, 0, 16, 1, 64]], { data: { 16: words(100, 4) } }), NeedInput);
});

test("fd_fdstat_get: the console's three files, a character device each, read or written; then the program's directory; no more", async () => {
  const data = { 500: new Uint8Array(120).fill(0xff) };
  const { results, memory } = await run([wasi("fd_fdstat_get", 2)], [[0, 0, 500], [0, 1, 524], [0, 2, 548], [0, 3, 572], [0, 4, 596]], { data });
  assert.deepEqual(results, [SUCCESS, SUCCESS, SUCCESS, SUCCESS, BADF]);
  for (const [at, rights] of [[500, 1n << 1n], [524, 1n << 6n], [548, 1n << 6n]]) {
    assert.equal(memory.getUint8(at), 2, `${at}: the file type`);
    assert.equal(memory.getUint16(at + 2, true), 0, `${at}: the flags`);
    assert.equal(memory.getBigUint64(at + 8, true), rights, `${at}: the rights`);
    assert.equal(memory.getBigUint64(at + 16, true), 0n, `${at}: the inherited rights`);
  }
  assert.equal(memory.getUint8(572), 3); // a directory
  assert.equal(memory.getUint8(596), 0xff); // left as it was
});

test("the other calls: no seeking, closing the console's files and its directory only, no environment, and no other call", async () => {
  const data = { 600: words(7, 7) };
  const { results, memory } = await run(
    [wasi("fd_seek", 4), wasi("fd_close", 1), wasi("environ_sizes_get", 2), wasi("environ_get", 2), wasi("path_rename", 1)],
    [[0, 0, 0, 0, 0], [0, 2, 0, 0, 0], [0, 4, 0, 0, 0], [1, 2], [1, 4], [2, 600, 604], [3, 0, 0], [4, 0]],
    { data },
  );
  assert.deepEqual(results, [SPIPE, SPIPE, BADF, SUCCESS, BADF, SUCCESS, SUCCESS, NOSYS]);
  assert.deepEqual([memory.getUint32(600, true), memory.getUint32(604, true)], [0, 0]);
});

test("proc_exit ends the run with its status", async () => {
  const { status } = await run([wasi("proc_exit", 1)], [[0, 3]]);
  assert.equal(status, 3);
  assert.equal((await run([], [])).status, 0);
});

test("the line trace: where a function starts, each line, where it returns, the bytes not yet taken, and the memory, also after it has grown", async () => {
  const seen = [];
  const trace = {
    enter: (id, locals, globals, memory) => seen.push(["enter", id, locals, globals, memory.view.byteLength]),
    step: (line, locals, unread, memory) => seen.push(["step", line, locals, unread, memory.view.byteLength]),
    leave: (line, locals, unread, memory) => seen.push(["leave", line, locals, unread, memory.view.byteLength]),
  };
  const imports = [["trace", "enter", 3], ["trace", "step", 3], ["trace", "leave", 3]];
  await run(imports, [[0, 2, 300, 100], [1, 7, 300, 1], ["grow", 1], [2, 9, 300, 0]], { trace });
  assert.deepEqual(seen, [["enter", 2, 300, 100, 65536], ["step", 7, 300, 1, 65536], ["leave", 9, 300, 0, 131072]]);
  await run(imports, [[0, 2, 300, 100], [1, 7, 300, 1], [2, 9, 300, 0]]); // without the callbacks: nothing
});

test("a std::string's bytes read from memory: where its data and size say, at most as many as asked for; none at address 0 or past the memory", async () => {
  const text = (bytes) => (bytes === null ? null : new TextDecoder().decode(bytes));
  const strings = [];
  const trace = { step: (line, locals, unread, memory) => strings.push(...[100, 108, 116, 124, 132].map((at) => text(memory.string(at, 8))), text(memory.string(100, 2))) };
  const bytes = (letters) => new TextEncoder().encode(letters);
  const data = { 100: words(200, 3), 108: words(0, 3), 116: words(65533, 3), 124: words(65534, 3), 132: words(200, 0), 200: bytes("abc"), 65533: bytes("xyz") };
  await run([["trace", "step", 3]], [[0, 1, 0, 0]], { data, trace });
  assert.deepEqual(strings, ["abc", null, "xyz", null, "", "ab"]);
});

test("writes after the memory has grown read the grown memory", async () => {
  const data = { 16: words(70000, 2) };
  const module = moduleOf([wasi("fd_write", 4)], [["grow", 1], [0, 1, 16, 1, 64]], data);
  const written = [];
  // the bytes at 70000 exist only once the memory has grown: zeros
  await runProgram(module, "program", { read: () => new Uint8Array(), write: (bytes) => written.push(Array.from(bytes)) });
  assert.deepEqual(written, [[0, 0]]);
});

test("a module that imports anything else is refused, and so is a name that is no program", async () => {
  assert.throws(() => instantiate(moduleOf([["env", "getenv", 1]], [])), /the program imports env\.getenv/);
  assert.throws(() => instantiate(moduleOf([["trace", "other", 1]], [])), /the program imports trace\.other/);
  assert.throws(() => instantiate(moduleOf([["env", "step", 2]], [])), /the program imports env\.step/);
  const module = moduleOf([], []);
  for (const name of ["_initialize", "memory", "nothing", "_start", "_trace_string_data"])
    await assert.rejects(runProgram(module, name, {}), new RegExp(`the module holds no program ${name}$`));
});
