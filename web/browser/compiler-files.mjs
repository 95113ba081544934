// The compiler's files, served to it from the worker's memory: the
// compiler (@yowasp/clang) fetches its code and its headers and libraries
// by URL when it first runs, and here its fetch is answered from the files
// the page gave (`give`), by the name its URL ends in. The
// worker fetches nothing else, and nothing from a network. Imported before
// the compiler, which takes its fetch when it loads.
import { fromBase64 } from "../common/share.mjs";

// Each file by name: { gzipped } (bytes), as the page holds it, or
// { pieces } (ArrayBuffers), unpacked, as the browser kept it.
const files = new Map();
let given = null;
const ready = new Promise((resolve) => (given = resolve));

// The files, by name: each gzipped, in base64, as the page holds them
// (decoded here, so the page does not wait for it); or, with `unpacked`,
// each as the pieces of its bytes.
export function give(byName, { unpacked = false } = {}) {
  for (const [name, file] of Object.entries(byName)) files.set(name, unpacked ? { pieces: file } : { gzipped: fromBase64(file) });
  given();
}

// The pieces, of at most `size` bytes, of each file given gzipped, unpacked
// again, to be kept (each [name, piece, last]); the files are let go after,
// or when no more pieces are asked for.
export async function* unpackedPieces(size) {
  try {
    yield* piecesOf(size);
  } finally {
    for (const [name, { gzipped }] of files) if (gzipped) files.delete(name);
  }
}
async function* piecesOf(size) {
  for (const [name, { gzipped }] of files) {
    if (!gzipped) continue;
    files.delete(name);
    const reader = new Response(gzipped).body.pipeThrough(new DecompressionStream("gzip")).getReader();
    let piece = new Uint8Array(size);
    let length = 0;
    for (let read = await reader.read(); ; read = await reader.read()) {
      for (let at = 0; !read.done && at < read.value.length; ) {
        const taken = Math.min(size - length, read.value.length - at);
        piece.set(read.value.subarray(at, at + taken), length);
        length += taken;
        at += taken;
        if (length === size) {
          yield [name, piece.buffer, false];
          piece = new Uint8Array(size);
          length = 0;
        }
      }
      if (read.done) break;
    }
    yield [name, piece.buffer.slice(0, length), true];
  }
}

self.fetch = async (url) => {
  await ready;
  const name = String(url).replace(/^.*\//, "");
  const file = files.get(name);
  if (!file) throw new TypeError(`the compiler has no file ${name}`);
  // (A Blob's stream fails in WebKit's workers: a Response's serves. The
  // pieces kept are let go once read.)
  let body;
  if (file.gzipped) body = new Response(file.gzipped).body.pipeThrough(new DecompressionStream("gzip"));
  else {
    files.delete(name);
    body = new ReadableStream({
      pull(controller) {
        if (file.pieces.length > 0) controller.enqueue(new Uint8Array(file.pieces.shift()));
        else controller.close();
      },
    });
  }
  return new Response(body, { headers: { "content-type": name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream" } });
};
