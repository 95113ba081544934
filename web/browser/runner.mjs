// The page's runs, in a worker of their own, so that however long a run
// takes (a paste of thousands of lines is read line by line, each run from
// the start), the page never stops drawing or taking keys. The page
// (page.mjs) starts it from this code, inlined by web/build.mjs.
//
// Messages from the page:
//   { module }: the programs' module, gzipped, in base64: compiled once, and
//     the compiled module sent back as { compiled }, for the page's own
//     short runs (or { compiled: null }, where a browser cannot send it).
//   { run, session, name, trace, bytes, ends, endAt }: one run of the
//     program `name` of a session, from its start, on all the pieces typed
//     to the session so far (those new since its last run are `bytes`, one
//     after another, each ending at its entry of `ends`); the input ends
//     before piece `endAt`, if not null. The answer, tagged with
//     `run`, is runOnce's (runs.mjs), or { error }.
//   { drop }: a session that is no more: its pieces are let go, and a run
//     of it that comes after (asked before the page knew) is answered
//     { dropped: true } without running.
import { Pieces, ahead, runOnce } from "../common/runs.mjs";

let compiled = null;
let next = null; // a fresh instance, made while the page waits for the next run
const sessions = new Map();
const dropped = new Set();

self.onmessage = async ({ data }) => {
  if (data.module !== undefined) {
    compiled = (async () => {
      const gzipped = Uint8Array.from(atob(data.module), (c) => c.charCodeAt(0));
      // (A Blob's stream here fails in WebKit's workers: a Response's serves.)
      const stream = new Response(gzipped).body.pipeThrough(new DecompressionStream("gzip"));
      return WebAssembly.compile(await new Response(stream).arrayBuffer());
    })();
    compiled.then(
      (module) => {
        try {
          self.postMessage({ compiled: module });
        } catch {
          self.postMessage({ compiled: null });
        }
      },
      () => {}, // told with the first run
    );
  } else if (data.drop !== undefined) {
    sessions.delete(data.drop);
    dropped.add(data.drop);
  } else if (dropped.has(data.session)) {
    self.postMessage({ run: data.run, dropped: true });
  } else {
    try {
      if (!sessions.has(data.session)) sessions.set(data.session, new Pieces());
      const pieces = sessions.get(data.session);
      pieces.add(data.bytes, data.ends);
      const module = await compiled;
      // The instance made after the last run, and one more for the next.
      const instance = (next ?? ahead(module)).promise;
      next = ahead(module);
      const answer = await runOnce(module, pieces, data, instance);
      // The bytes written go over as they are, not copied.
      self.postMessage({ run: data.run, ...answer }, answer.events.flatMap((event) => (event.out ? [event.out.buffer] : [])));
    } catch (e) {
      self.postMessage({ run: data.run, error: String(e) });
    }
  }
};
