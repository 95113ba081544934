// The page's runs, in a worker of their own, so that however long a run
// takes (a paste of thousands of lines is read line by line, each run from
// the start), the page never stops drawing or taking keys. The page
// (page.mjs) starts it from this code, inlined by web/tools/build.mjs.
//
// Messages from the page:
//   { module }: the programs' module, gzipped, in base64 (or its bytes, as
//     built in the page): compiled once, and
//     the compiled module sent back as { compiled }, for the page's own
//     short runs (or { compiled: null }, where a browser cannot send it).
//   { run, name, first, trace, bytes, ends, endAt }: one run of the program
//     `name`, from its start, on all the pieces typed to it so far: those
//     new since its last run are `bytes`, one after another, each ending at
//     its entry of `ends`, and with `first` they are all (the dialogue is
//     new to the worker, or was started again). The input ends before
//     piece `endAt`, if not null. The answer, tagged with `run`, is
//     runOnce's (runs.mjs), or { error }; before it, while a long run
//     goes, { run, progress }: what it has done since it last told.
import { Pieces, ahead, runOnce } from "../common/runs.mjs";
import { fromBase64 } from "../common/share.mjs";

let compiled = null;
let next = null; // a fresh instance, made while the page waits for the next run
const typed = new Map(); // each program's pieces

self.onmessage = async ({ data }) => {
  if (data.module !== undefined) {
    compiled = (async () => {
      if (typeof data.module !== "string") return WebAssembly.compile(data.module);
      const gzipped = fromBase64(data.module);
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
  } else {
    try {
      const pieces = ((!data.first && typed.get(data.name)) || new Pieces()).added(data.bytes, data.ends);
      typed.set(data.name, pieces);
      const module = await compiled;
      // The instance made after the last run, and one more for the next.
      const instance = (next ?? ahead(module)).promise;
      next = ahead(module);
      // (What a long run has done so far goes over while it goes.)
      const progress = (partial) => self.postMessage({ run: data.run, progress: partial });
      const answer = await runOnce(module, pieces, { ...data, progress }, instance);
      // The bytes written go over as they are, not copied.
      self.postMessage({ run: data.run, ...answer }, answer.events.flatMap((event) => (event.out ? [event.out.buffer] : [])));
    } catch (e) {
      self.postMessage({ run: data.run, error: String(e) });
    }
  }
};
