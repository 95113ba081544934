// One run of a program from its start on the pieces typed to it so far, as
// the web page runs them: in its worker (runner.mjs), or, for a short run
// after a pause in typing, on the page itself, where the answer then shows
// without waiting for the page's next frame.
import { NeedInput, instantiate, runProgram } from "./wasi.mjs";
import { MAX_STEPS, recordSteps } from "./steps.mjs";

// Runs program `name` (`variables`, its entry of the trace table) of the
// compiled `module` on `pieces`, an array of Uint8Array, each a line or a
// text ended with Ctrl+D; the input ends before piece `endAt`, if not null.
// `instance` is a fresh instance of the module, or a promise of one (see
// ahead). Returns what happened, in order: { out } for bytes written,
// { typed, count } for pieces the program began to read one after the
// other, with nothing written between; the exit status, or null if the
// program waits for input; how many pieces it read, whole or in part; and
// its steps, each with the count of events and of pieces begun before it,
// the count left out, and the most kept.
export async function runOnce(module, pieces, { name, variables, endAt }, instance) {
  const events = [];
  let piece = 0;
  let offset = 0;
  const begun = () => (offset > 0 ? piece + 1 : piece); // pieces read, whole or in part
  const read = (max) => {
    if (piece === endAt) return new Uint8Array(0);
    if (piece === pieces.length) throw new NeedInput();
    if (offset === 0) {
      const last = events.at(-1);
      if (last && !last.out && last.typed + last.count === piece) last.count++;
      else events.push({ typed: piece, count: 1 });
    }
    const bytes = pieces[piece].subarray(offset, offset + max);
    offset += bytes.length;
    if (offset === pieces[piece].length) [piece, offset] = [piece + 1, 0];
    return bytes;
  };
  const write = (bytes) => events.push({ out: bytes });
  const record = recordSteps({ variables }, { read, write });
  const { step } = record.callbacks;
  record.callbacks.step = (...args) => {
    step(...args);
    Object.assign(record.steps.at(-1), { events: events.length, begun: begun() });
  };
  let exitStatus = null;
  try {
    exitStatus = await runProgram(module, name, record.callbacks, instance);
  } catch (e) {
    if (!(e instanceof NeedInput)) throw e;
  }
  const { steps, skipped } = record;
  return { events, exitStatus, read: begun(), steps, skipped, kept: MAX_STEPS };
}

// A fresh instance of `module`, made now for a run to come: `instance` is
// the instance once it is made, null till then.
export function ahead(module) {
  const made = { instance: null, promise: instantiate(module) };
  made.promise.then((instance) => (made.instance = instance), () => {});
  return made;
}
