// The system calls a program built for wasm32-wasi makes, over two callbacks:
// one gives it standard input, the other takes its standard output. The web
// page and the Node runner both run the programs with this one module.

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

// Runs one program of the compiled module from its start to its end, on a
// fresh instance (so its variables start at zero and its streams afresh, as
// in a new process), and returns its exit status. The module holds all the
// programs, each an export named after it, and is a reactor: _initialize
// runs its constructors first.
//   read(max): the next bytes of standard input, at most `max` of them, as a
//     Uint8Array; an empty one is the end of input. It may throw NeedInput.
//   write(bytes): the program's standard output, in the order written; the
//     bytes are the callback's to keep. (Standard error is dropped: these
//     programs write nothing there.)
export async function runProgram(module, name, { read, write }) {
  let memory;
  const view = () => new DataView(memory.buffer);
  // Each (address, length) pair of a WASI iovec array.
  const iovecs = (address, count) => {
    const v = view();
    return Array.from({ length: count }, (_, i) => [
      v.getUint32(address + 8 * i, true),
      v.getUint32(address + 8 * i + 4, true),
    ]);
  };

  const calls = {
    fd_write(fd, iovs, count, written) {
      if (fd !== 1 && fd !== 2) return BADF;
      let total = 0;
      for (const [address, length] of iovecs(iovs, count)) {
        if (fd === 1 && length > 0) write(new Uint8Array(memory.buffer, address, length).slice());
        total += length;
      }
      view().setUint32(written, total, true);
      return SUCCESS;
    },
    // One read of the console: `read` is asked once, for as much as all the
    // buffers hold, and what it gives is spread over them.
    fd_read(fd, iovs, count, got) {
      if (fd !== 0) return BADF;
      const buffers = iovecs(iovs, count);
      const room = buffers.reduce((sum, [, length]) => sum + length, 0);
      const bytes = room > 0 ? read(room) : new Uint8Array(0);
      let done = 0;
      for (const [address, length] of buffers) {
        const part = bytes.subarray(done, done + length);
        new Uint8Array(memory.buffer, address, part.length).set(part);
        done += part.length;
      }
      view().setUint32(got, done, true);
      return SUCCESS;
    },
    fd_fdstat_get(fd, stat) {
      if (fd > 2) return BADF;
      const v = view();
      v.setUint8(stat, CHARACTER_DEVICE);
      v.setUint16(stat + 2, 0, true);
      v.setBigUint64(stat + 8, fd === 0 ? RIGHT_FD_READ : RIGHT_FD_WRITE, true);
      v.setBigUint64(stat + 16, 0n, true);
      return SUCCESS;
    },
    fd_seek: (fd) => (fd > 2 ? BADF : SPIPE),
    fd_close: (fd) => (fd > 2 ? BADF : SUCCESS),
    environ_sizes_get(count, size) {
      view().setUint32(count, 0, true);
      view().setUint32(size, 0, true);
      return SUCCESS;
    },
    environ_get: () => SUCCESS,
    proc_exit(status) {
      throw new Exit(status);
    },
  };

  const wasi = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from !== "wasi_snapshot_preview1") throw new Error(`the program imports ${from}.${name}`);
    wasi[name] = calls[name] ?? (() => NOSYS);
  }
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi });
  const run = instance.exports[name];
  if (typeof run !== "function" || name.startsWith("_") || name === "memory")
    throw new Error(`the module holds no program ${name}`);
  memory = instance.exports.memory;
  try {
    instance.exports._initialize();
    run();
    return 0;
  } catch (e) {
    if (e instanceof Exit) return e.status;
    throw e;
  }
}
