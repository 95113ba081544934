// The page's render scheduler (common/frames.mjs), with frames the test
// draws: each frame's reads before its writes, the writes that use a read
// before the drawing, one ask of a key a frame, and what is asked for
// during a frame in the next one.
//
//   node --test test/frames.test.mjs
import assert from "node:assert/strict";
import test from "node:test";
import { frames } from "../common/frames.mjs";

// A scheduler whose frames the test draws: t.draw() runs the frame asked
// for, if one was; t.asked counts the asks.
function page() {
  const t = { asked: 0, pending: null, log: [] };
  t.frame = frames((fn) => {
    assert.equal(t.pending, null, "one ask of a frame at a time");
    t.asked++;
    t.pending = fn;
  });
  t.draw = () => {
    const fn = t.pending;
    t.pending = null;
    fn?.();
  };
  return t;
}

test("a frame: every read, then each write with what its read gave, then the drawing; each key once, as last asked", () => {
  const t = page();
  const { frame, log } = t;
  frame.write("draw", () => log.push("draw 1"));
  frame.measure("scroll", { read: () => (log.push("read scroll"), 10), write: (at) => log.push(`scroll to ${at}`) });
  frame.write("draw", () => log.push("draw 2")); // the same key: the last ask
  frame.measure("field", { read: () => (log.push("read field"), 20), write: (at) => log.push(`field at ${at}`) });
  frame.measure("section", { write: (nothing) => log.push(`section ${nothing}`) }); // a scroll with nothing to read
  frame.write("status", () => log.push("status"));
  assert.equal(t.asked, 1);
  assert.deepEqual(log, []); // nothing before the frame
  t.draw();
  assert.deepEqual(log, ["read scroll", "read field", "scroll to 10", "field at 20", "section undefined", "draw 2", "status"]);
  t.draw(); // nothing more was asked for
  assert.deepEqual([log.length, t.asked], [7, 1]);
});

test("work asked for during a frame goes to the next, which is asked for once", () => {
  const t = page();
  const { frame, log } = t;
  frame.write("draw", () => {
    log.push("draw");
    frame.measure("scroll", { read: () => (log.push("measure"), 1), write: () => log.push("scroll") });
    frame.write("draw", () => log.push("draw more"));
  });
  frame.measure("late", { read: () => frame.measure("late", { read: () => log.push("late again") }) });
  t.draw();
  assert.deepEqual(log, ["draw"]);
  assert.equal(t.asked, 2);
  t.draw();
  assert.deepEqual(log, ["draw", "late again", "measure", "scroll", "draw more"]);
  assert.equal(t.asked, 2);
});

test("a job that fails: the rest of the frame done, the first fault thrown after it, the next frame as ever", () => {
  const t = page();
  const { frame, log } = t;
  frame.measure("a", { read: () => { throw new Error("read"); }, write: (at) => log.push(`a ${at}`) });
  frame.measure("b", { read: () => 2, write: () => { throw new Error("write"); } });
  frame.write("c", () => log.push("c"));
  assert.throws(() => t.draw(), /^Error: read$/);
  assert.deepEqual(log, ["a undefined", "c"]);
  frame.write("d", () => log.push("d"));
  t.draw();
  assert.deepEqual(log, ["a undefined", "c", "d"]);
});
