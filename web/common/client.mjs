// The runs of the page's dialogues (dialogue.mjs), in the worker that
// runs the programs (runner.mjs), or, for a short run after a pause, on the
// page itself. Hides the worker, its run numbers, the module it compiles
// and sends back, and the instance made ahead for the page's next run.
import { LIMITS, ahead, runOnce } from "./runs.mjs";

// A short run: at most SHORT_PIECES pieces, of SHORT_BYTES bytes in all,
// which a run reads in about a millisecond. It goes on the page itself when
// it is not part of a burst, as an answer from the worker waits for the
// page's next frame (Chromium runs a worker's message only after the frame
// that follows a key).
export const SHORT_PIECES = 256;
export const SHORT_BYTES = 16384;

// A run that ends another way than with its answer: the worker was ended
// while it went, from the page (`stopped`, "stop") or as it went on past
// the time a run may take ("time"; the worker stops a run that reaches a
// line or reads or writes once that time is up, runs.mjs, so this is a run
// that does none of it).
export class Stopped extends Error {
  constructor(stopped) {
    super(`the run was stopped (${stopped})`);
    this.stopped = stopped;
  }
}

// `start()` makes the worker, when the first run is asked for; `module()`
// gives the programs' module, gzipped, in base64, which the worker compiles
// once. Only with `short` may a short run go on the page itself (a program
// whose runs are all short: one whose loop never ends would hold the page).
// `timer(f, ms)` calls f after ms ms and returns a function that cancels it;
// a run of the worker is given `limit` ms, from when the worker has the
// module compiled (a new worker compiling a large module, built in the
// page, has taken WebKit more than a run's time).
// Returns run(d, burst, trace, progress), which resolves to a run's answer
// (runOnce's, runs.mjs) on dialogue d (dialogue.mjs), and rejects when the
// program cannot run (with a Stopped when its run was stopped), telling
// `progress`, if given, what a long run in the worker has done so far
// (runOnce's answer as it would be, with no status); and stop(),
// which ends the worker at once, and with it every run it has (their
// dialogues' pieces go to the next worker anew).
export function client({ start, module, short = true, limit = LIMITS.time + 3000, timer = defaultTimer }) {
  let worker = null;
  let broken = null; // why the worker stopped, if it did: no run can go then
  let local = null; // the compiled module, sent back: { module, next }
  let compiled = false; // whether the worker has said it has compiled the module
  const answers = new Map(); // run number: its answer's resolve and reject, and the timer's cancel
  const sent = new Map(); // a dialogue's name: its generation and how many of its pieces the worker has
  let runs = 0;

  // A run's time, counted from now.
  const timed = () => timer(() => stop("time"), limit);

  function stop(why) {
    if (!worker) return;
    worker.terminate();
    worker = null;
    compiled = false;
    sent.clear();
    for (const { reject, cancel } of answers.values()) {
      cancel?.();
      reject(new Stopped(why));
    }
    answers.clear();
  }

  function ask(message, transfer, progress) {
    if (broken) return Promise.reject(new Error(broken));
    if (!worker) {
      worker = start();
      worker.onmessage = ({ data }) => {
        if (data.compiled !== undefined) {
          // (Kept only where a run may go on the page.)
          if (data.compiled && short) local = { module: data.compiled, next: ahead(data.compiled) };
          compiled = true;
          for (const asked of answers.values()) asked.cancel ??= timed();
          return;
        }
        if (data.progress) return answers.get(data.run)?.progress?.(data.progress);
        const { resolve, reject, cancel } = answers.get(data.run);
        answers.delete(data.run);
        cancel?.();
        if (data.error) reject(new Error(data.error));
        else resolve(data);
      };
      worker.onerror = (event) => {
        event.preventDefault?.();
        broken = event.message || "the worker stopped";
        for (const { reject, cancel } of answers.values()) {
          cancel?.();
          reject(new Error(broken));
        }
        answers.clear();
      };
      worker.postMessage({ module: module() });
    }
    const run = ++runs;
    worker.postMessage({ run, ...message }, transfer);
    return new Promise((resolve, reject) => answers.set(run, { resolve, reject, cancel: compiled ? timed() : null, progress: progress && ((part) => progress({ ...part, exitStatus: null, reached: [] })) }));
  }

  return {
    run(d, burst, trace, progress = null) {
      const { pieces, name, endAt, generation } = d;
      if (short && !burst && local?.next.instance && pieces.length <= SHORT_PIECES && pieces.size <= SHORT_BYTES) {
        const { instance } = local.next;
        local.next = ahead(local.module);
        return runOnce(local.module, pieces, { name, trace, endAt }, instance);
      }
      // The new pieces, in one buffer with where each ends: two objects to
      // send, not thousands (20,000 sent each on its own held the page up
      // for 20 ms). A dialogue started again, or new to the worker, is sent
      // from its first piece.
      const had = sent.get(name);
      const from = had?.generation === generation ? had.count : 0;
      const { bytes, ends } = pieces.since(from);
      sent.set(name, { generation, count: pieces.length });
      return ask({ name, first: from === 0, trace, bytes, ends, endAt }, [bytes.buffer, ends.buffer], progress);
    },
    stop: () => stop("stop"),
  };
}

function defaultTimer(f, ms) {
  const id = setTimeout(f, ms);
  return () => clearTimeout(id);
}
