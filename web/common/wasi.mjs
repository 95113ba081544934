// The system calls a program built for wasm32-wasi makes, over callbacks:
// one gives it standard input, the others take its standard output and its
// standard error. The web page and the Node runner both run the programs
// with this one module.

const SUCCESS = 0;
const BADF = 8; // not an open file
const NOSYS = 52; // not a call these programs need
const SPIPE = 70; // no seeking on a console
const CHARACTER_DEVICE = 2;
const RIGHT_FD_READ = 1n << 1n;
const RIGHT_FD_WRITE = 1n << 6n;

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

const calls = {
  fd_write(fd, iovs, count, written) {
    if (fd !== 1 && fd !== 2) return BADF;
    const v = views();
    let total = 0;
    for (let i = 0; i < count; i++) {
      const address = v.getUint32(iovs + 8 * i, true);
      const length = v.getUint32(iovs + 8 * i + 4, true);
      if (length > 0) (fd === 1 ? run.write : run.error)?.(run.bytes.slice(address, address + length));
      total += length;
    }
    v.setUint32(written, total, true);
    return SUCCESS;
  },
  // One read of the console: `read` is asked once, for as much as all the
  // buffers hold, and what it gives is spread over them.
  fd_read(fd, iovs, count, got) {
    if (fd !== 0) return BADF;
    const v = views();
    let room = 0;
    for (let i = 0; i < count; i++) room += v.getUint32(iovs + 8 * i + 4, true);
    // (It runs no program code: the memory stays as it is, and the callback
    // may look at it.)
    const bytes = room > 0 ? run.read(room, run.memoryNow) : EMPTY;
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
    if (fd > 2) return BADF;
    const v = views();
    v.setUint8(stat, CHARACTER_DEVICE);
    v.setUint16(stat + 2, 0, true);
    v.setBigUint64(stat + 8, fd === 0 ? RIGHT_FD_READ : RIGHT_FD_WRITE, true);
    v.setBigUint64(stat + 16, 0n, true);
    return SUCCESS;
  },
  fd_seek: (fd) => (fd > 2 ? BADF : SPIPE),
  fd_close: (fd) => (fd > 2 ? BADF : SUCCESS),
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
const trace = Object.fromEntries(TRACE_CALLS.map((name) => [name, (...args) => run.trace[name]?.(...args, run.memoryNow)]));

// A fresh instance of the compiled module, with these calls as its imports.
export function instantiate(module) {
  const wasi = {};
  const imports = { wasi_snapshot_preview1: wasi };
  for (const { module: from, name: call } of WebAssembly.Module.imports(module)) {
    if (from === "trace" && TRACE_CALLS.includes(call)) imports.trace = trace;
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
export async function runProgram(module, name, { read, write, error, ...trace }, instance = instantiate(module)) {
  instance = await instance;
  const program = instance.exports[name];
  if (typeof program !== "function" || name.startsWith("_") || name === "memory")
    throw new Error(`the module holds no program ${name}`);
  const memory = instance.exports.memory;
  const { _trace_string_data: data, _trace_string_size: size } = instance.exports;
  run = { memory, read, write, error, trace, bytes: new Uint8Array(memory.buffer), view: new DataView(memory.buffer) };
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
