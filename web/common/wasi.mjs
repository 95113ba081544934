// The system calls a program built for wasm32-wasi makes, over callbacks:
// one gives it standard input, the others take its standard output and its
// standard error. The web page and the Node runner both run the programs
// with this one module.

import { DIRECTORY_FD, Folder, RIGHT_FD_READ, RIGHT_FD_WRITE } from "./folder.mjs";

const SUCCESS = 0;
const BADF = 8; // not an open file
const NOSYS = 52; // not a call these programs need
const SPIPE = 70; // no seeking on a console
const CHARACTER_DEVICE = 2;
const DIRECTORY = 3;
const REGULAR_FILE = 4;
const ALL_RIGHTS = (1n << 64n) - 1n;
const decoder = new TextDecoder();

// Thrown by a `read` callback that has nothing to give yet: it stops the run
// where it stands, and `runProgram` throws it on to its caller.
export class NeedInput extends Error {
  constructor() {
    super("the program waits for more input");
  }
}

class Exit {
  constructor(status) {
    this.status = status;
  }
}

// The run going on: its memory, the views of it, and its callbacks. Runs
// never overlap: from _initialize to the end a run is one synchronous call.
// The calls below are the same functions for every run, so the engine keeps
// them compiled and warm from one run to the next; a paste of thousands of
// lines makes thousands of reads each run.
let run = null;
function views() {
  if (run.bytes.buffer !== run.memory.buffer) {
    run.bytes = new Uint8Array(run.memory.buffer);
    run.view = new DataView(run.memory.buffer);
  }
  return run.view;
}

// The bytes of the buffers `iovs` (`count` of them) name, each a view of the memory.
function buffers(v, iovs, count) {
  const parts = [];
  for (let i = 0; i < count; i++) {
    const address = v.getUint32(iovs + 8 * i, true);
    parts.push(run.bytes.subarray(address, address + v.getUint32(iovs + 8 * i + 4, true)));
  }
  return parts;
}
const pathAt = (path, length) => (views(), decoder.decode(run.bytes.subarray(path, path + length)));
// A file's or the folder's filestat_t at `at`.
function filestat(v, at, { directory, size }) {
  for (let k = 0; k < 64; k += 8) v.setBigUint64(at + k, 0n, true);
  v.setUint8(at + 16, directory ? DIRECTORY : REGULAR_FILE);
  v.setBigUint64(at + 24, 1n, true);
  v.setBigUint64(at + 32, BigInt(size), true);
}

const calls = {
  // To a file of the folder, or to the console's output or error stream
  // (each buffer's bytes a copy, the callback's to keep).
  fd_write(fd, iovs, count, written) {
    const file = run.folder.isFile(fd);
    if (!file && fd !== 1 && fd !== 2) return BADF;
    const v = views();
    const parts = buffers(v, iovs, count);
    let errno = SUCCESS;
    let total = 0;
    if (file) ({ errno, written: total } = run.folder.write(fd, parts));
    else
      for (const part of parts) {
        if (part.length > 0) (fd === 1 ? run.write : run.error)?.(part.slice());
        total += part.length;
      }
    v.setUint32(written, total, true);
    return errno;
  },
  // One read of the console: `read` is asked once, for as much as all the
  // buffers hold, and what it gives is spread over them.
  fd_read(fd, iovs, count, got) {
    if (fd !== 0 && !run.folder.isFile(fd)) return BADF;
    const v = views();
    let room = 0;
    for (let i = 0; i < count; i++) room += v.getUint32(iovs + 8 * i + 4, true);
    // (It runs no program code: the memory stays as it is, and the callback
    // may look at it.)
    const bytes = room === 0 ? EMPTY : fd === 0 ? run.read(room, run.memoryNow) : run.folder.read(fd, room);
    if (typeof bytes === "number") return bytes;
    let done = 0;
    for (let i = 0; i < count && done < bytes.length; i++) {
      const address = v.getUint32(iovs + 8 * i, true);
      const part = bytes.subarray(done, done + v.getUint32(iovs + 8 * i + 4, true));
      run.bytes.set(part, address);
      done += part.length;
    }
    v.setUint32(got, done, true);
    return SUCCESS;
  },
  fd_fdstat_get(fd, stat) {
    const file = fd === DIRECTORY_FD || run.folder.isFile(fd);
    if (fd > 2 && !file) return BADF;
    const v = views();
    v.setUint8(stat, fd === DIRECTORY_FD ? DIRECTORY : file ? REGULAR_FILE : CHARACTER_DEVICE);
    v.setUint16(stat + 2, 0, true);
    v.setBigUint64(stat + 8, file ? ALL_RIGHTS : fd === 0 ? RIGHT_FD_READ : RIGHT_FD_WRITE, true);
    v.setBigUint64(stat + 16, file ? ALL_RIGHTS : 0n, true);
    return SUCCESS;
  },
  fd_fdstat_set_flags: (fd) => (fd > 2 && !run.folder.isFile(fd) ? BADF : SUCCESS),
  fd_seek(fd, offset, whence, at) {
    if (!run.folder.isFile(fd)) return fd > 2 ? BADF : SPIPE;
    const moved = run.folder.seek(fd, offset, whence);
    if (moved.errno === SUCCESS) views().setBigUint64(at, BigInt(moved.at), true);
    return moved.errno;
  },
  fd_tell(fd, at) {
    return calls.fd_seek(fd, 0n, 1, at);
  },
  fd_close: (fd) => (run.folder.isFile(fd) ? run.folder.close(fd) : fd > DIRECTORY_FD ? BADF : SUCCESS),
  fd_sync: (fd) => (run.folder.isFile(fd) ? SUCCESS : BADF),
  fd_datasync: (fd) => (run.folder.isFile(fd) ? SUCCESS : BADF),
  fd_filestat_get(fd, at) {
    if (fd <= 2) {
      const v = views();
      filestat(v, at, { directory: false, size: 0 });
      v.setUint8(at + 16, CHARACTER_DEVICE);
      return SUCCESS;
    }
    const found = run.folder.stat(fd);
    if (found.errno === SUCCESS) filestat(views(), at, found);
    return found.errno;
  },
  // The program's current directory, the one it is given (folder.mjs).
  fd_prestat_get(fd, at) {
    if (fd !== DIRECTORY_FD) return BADF;
    const v = views();
    v.setUint8(at, 0); // a directory
    v.setUint32(at + 4, 1, true); // its name, ".", one byte long
    return SUCCESS;
  },
  fd_prestat_dir_name(fd, path, length) {
    if (fd !== DIRECTORY_FD) return BADF;
    if (length > 0) views().setUint8(path, 0x2e);
    return SUCCESS;
  },
  path_open(fd, dirflags, path, length, oflags, rights, inheriting, fdflags, opened) {
    if (fd !== DIRECTORY_FD) return BADF;
    const { errno, fd: file } = run.folder.openFile(pathAt(path, length), oflags, rights, fdflags);
    if (errno === SUCCESS) views().setUint32(opened, file, true);
    return errno;
  },
  path_filestat_get(fd, flags, path, length, at) {
    if (fd !== DIRECTORY_FD) return BADF;
    const found = run.folder.statPath(pathAt(path, length));
    if (found.errno === SUCCESS) filestat(views(), at, found);
    return found.errno;
  },
  path_unlink_file: (fd, path, length) => (fd === DIRECTORY_FD ? run.folder.remove(pathAt(path, length)) : BADF),
  environ_sizes_get(count, size) {
    const v = views();
    v.setUint32(count, 0, true);
    v.setUint32(size, 0, true);
    return SUCCESS;
  },
  environ_get: () => SUCCESS,
  proc_exit(status) {
    throw new Exit(status);
  },
};
const EMPTY = new Uint8Array(0);
const nosys = () => NOSYS;

// The trace: a traced program calls these where a function of it starts,
// at each line it reaches, and where a function returns (trace-steps.mjs
// and tools/trace/table.mjs say with what); each is passed on to the run's
// callback of its name, with the memory as the call finds it.
const TRACE_CALLS = ["enter", "place", "step", "leave", "leave_i32", "leave_i64", "leave_f32", "leave_f64"];
const trace = {
  ...Object.fromEntries(TRACE_CALLS.map((name) => [name, (...args) => run.trace[name]?.(...args, run.memoryNow)])),
  // The program called abort(): it ends here (runtime.cpp).
  abort() {
    throw new Aborted();
  },
  // It reached memory through a null pointer, at `address` (runtime.cpp).
  null(address) {
    throw new NullAccess(address >>> 0);
  },
};

// What a run that reached memory through a null pointer throws.
export class NullAccess extends Error {
  constructor(address) {
    super(`the program reached memory through a null pointer, at ${address}`);
    this.address = address;
  }
}

// What a run that called abort() throws.
export class Aborted extends Error {
  constructor() {
    super("the program called abort()");
  }
}

// A fresh instance of the compiled module, with these calls as its imports.
export function instantiate(module) {
  const wasi = {};
  const imports = { wasi_snapshot_preview1: wasi };
  for (const { module: from, name: call } of WebAssembly.Module.imports(module)) {
    if (from === "trace" && call in trace) imports.trace = trace;
    else if (from === "wasi_snapshot_preview1") wasi[call] = calls[call] ?? nosys;
    else throw new Error(`the program imports ${from}.${call}`);
  }
  return WebAssembly.instantiate(module, imports);
}

// Runs one program of the compiled module from its start to its end, on a
// fresh instance (so its variables start at zero and its streams afresh, as
// in a new process), and returns its exit status. The module holds all the
// programs, each an export named after it, and is a reactor: _initialize
// runs its constructors first.
//   read(max, view): the next bytes of standard input, at most `max` of
//     them, as a Uint8Array; an empty one is the end of input. It may throw
//     NeedInput. `view` is a DataView of the memory as the read finds it.
//   write(bytes): the program's standard output, in the order written; the
//     bytes are the callback's to keep.
//   error(bytes), if given: its standard error, likewise (dropped without it).
//   enter, place, step, leave and leave_<type>, if given: the trace's calls,
//     where a traced program's function starts, where it has placed a
//     variable, at each line it reaches and where a function returns, with
//     the arguments the instrumenter gives them (trace-steps.mjs records
//     them) and `memory` last: its `view`, a DataView of the memory, and
//     `string(address, max)`, the bytes of the std::string at `address`, at
//     most `max` of them (null where they are not in memory), good until
//     the callback returns.
//   instance: a fresh instance of the module from `instantiate`, made
//     ahead of the run (a run then starts at once); by default, one made now.
//   folder: its current directory (a Folder, folder.mjs), which its files
//     change; by default, an empty one.
export async function runProgram(module, name, { read, write, error, ...trace }, instance = instantiate(module), folder = new Folder()) {
  instance = await instance;
  const program = instance.exports[name];
  if (typeof program !== "function" || name.startsWith("_") || name === "memory")
    throw new Error(`the module holds no program ${name}`);
  const memory = instance.exports.memory;
  const { _trace_string_data: data, _trace_string_size: size } = instance.exports;
  run = { memory, read, write, error, trace, folder, bytes: new Uint8Array(memory.buffer), view: new DataView(memory.buffer) };
  run.memoryNow = {
    get view() {
      return views();
    },
    string(address, max) {
      const at = data(address) >>> 0;
      const end = at + Math.min(size(address) >>> 0, max);
      views();
      return at > 0 && end <= run.bytes.length ? run.bytes.subarray(at, end) : null;
    },
  };
  try {
    instance.exports._initialize();
    program();
    return 0;
  } catch (e) {
    if (e instanceof Exit) return e.status;
    throw e;
  } finally {
    run = null;
  }
}
