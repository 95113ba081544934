// The compiler's files, served to it from the worker's memory: the
// compiler (@yowasp/clang) fetches its code and its headers and libraries
// by URL when it first runs, and here its fetch is answered from the files
// the page gave (`give`), by the name its URL ends in. The
// worker fetches nothing else, and nothing from a network. Imported before
// the compiler, which takes its fetch when it loads.
import { fromBase64 } from "../common/share.mjs";

const files = new Map();
let given = null;
const ready = new Promise((resolve) => (given = resolve));

// The files, by name: each gzipped, in base64, as the page holds them
// (decoded here, so the page does not wait for it).
export function give(byName) {
  for (const [name, text] of Object.entries(byName)) files.set(name, fromBase64(text));
  given();
}

self.fetch = async (url) => {
  await ready;
  const name = String(url).replace(/^.*\//, "");
  if (!files.has(name)) throw new TypeError(`the compiler has no file ${name}`);
  // (A Blob's stream fails in WebKit's workers: a Response's serves.)
  const body = new Response(files.get(name)).body.pipeThrough(new DecompressionStream("gzip"));
  return new Response(body, { headers: { "content-type": name.endsWith(".wasm") ? "application/wasm" : "application/octet-stream" } });
};
