// The page's runs, in a worker of their own, so that however long a run
// takes (a paste of thousands of lines is read line by line, each run from
// the start), the page never stops drawing or taking keys. The page
// (page.mjs) starts it from this code, inlined by web/build.mjs.
//
// Messages from the page:
//   { module }: the programs' module, gzipped, in base64: compiled once.
//   { run, session, name, variables, pieces, endAt }: one run of the program
//     `name` of a session, from its start, on all the pieces typed to the
//     session so far (`pieces` are the ones new since its last run); the
//     input ends before piece `endAt`, if not null. The answer, tagged with
//     `run`: { events, exitStatus, read, steps, skipped, kept } (see
//     runOnce), or { error }.
//   { drop }: a session that is no more.
import { NeedInput, instantiate, runProgram } from "./wasi.mjs";
import { MAX_STEPS, recordSteps } from "./steps.mjs";

let compiled = null;
let next = null; // a fresh instance, made while the page waits for the next run
const sessions = new Map();

// One run from the start on the pieces typed so far. Returns what happened,
// in order: { out } for bytes written, { typed, count } for pieces the
// program began to read one after the other, with nothing written between;
// the exit status, or null if the program waits for input; how many pieces
// it read, whole or in part; and its steps, each with the count of events
// and of pieces begun before it, the count left out, and the most kept.
async function runOnce({ session, name, variables, pieces, endAt }) {
  if (!sessions.has(session)) sessions.set(session, []);
  const all = sessions.get(session);
  all.push(...pieces);
  const module = await compiled;
  const events = [];
  let piece = 0;
  let offset = 0;
  const begun = () => (offset > 0 ? piece + 1 : piece); // pieces read, whole or in part
  const read = (max) => {
    if (piece === endAt) return new Uint8Array(0);
    if (piece === all.length) throw new NeedInput();
    if (offset === 0) {
      const last = events.at(-1);
      if (last && !last.out && last.typed + last.count === piece) last.count++;
      else events.push({ typed: piece, count: 1 });
    }
    const bytes = all[piece].subarray(offset, offset + max);
    offset += bytes.length;
    if (offset === all[piece].length) [piece, offset] = [piece + 1, 0];
    return bytes;
  };
  const write = (bytes) => events.push({ out: bytes });
  const record = recordSteps({ variables }, { read, write });
  const { step } = record.callbacks;
  record.callbacks.step = (...args) => {
    step(...args);
    Object.assign(record.steps.at(-1), { events: events.length, begun: begun() });
  };
  // The instance made after the last run, and one more for the next.
  const instance = next ?? instantiate(module);
  next = instantiate(module);
  let exitStatus = null;
  try {
    exitStatus = await runProgram(module, name, record.callbacks, instance);
  } catch (e) {
    if (!(e instanceof NeedInput)) throw e;
  }
  const { steps, skipped } = record;
  return { events, exitStatus, read: begun(), steps, skipped, kept: MAX_STEPS };
}

self.onmessage = async ({ data }) => {
  if (data.module !== undefined) {
    compiled = (async () => {
      const gzipped = Uint8Array.from(atob(data.module), (c) => c.charCodeAt(0));
      // (A Blob's stream here fails in WebKit's workers: a Response's serves.)
      const stream = new Response(gzipped).body.pipeThrough(new DecompressionStream("gzip"));
      return WebAssembly.compile(await new Response(stream).arrayBuffer());
    })();
    compiled.catch(() => {}); // told with the first run
  } else if (data.drop !== undefined) {
    sessions.delete(data.drop);
  } else {
    try {
      const answer = await runOnce(data);
      // The bytes written go over as they are, not copied.
      self.postMessage({ run: data.run, ...answer }, answer.events.flatMap((event) => (event.out ? [event.out.buffer] : [])));
    } catch (e) {
      self.postMessage({ run: data.run, error: String(e) });
    }
  }
};
