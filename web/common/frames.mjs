// The page's one render scheduler, as CodeMirror measures: each time the
// page next draws, every read of the layout first, then every write that
// uses what was read (a scroll), then every other write (drawing), so that
// no write makes the layout stale before a read or a scroll that needs it,
// and the page is laid out once a frame. Work asked for while a frame runs
// goes to the next one: a write that needs the layout it makes measured
// asks for that, and it is measured once the page has drawn it.
//
// No DOM: `request(fn)` calls fn when the page next draws (on the page,
// requestAnimationFrame). One request is out at a time, however much is
// asked for.
export function frames(request) {
  let measures = new Map(); // key: { read, write }
  let writes = new Map(); // key: write
  let asked = false;

  function frame() {
    const [measuring, writing] = [Array.from(measures.values()), Array.from(writes.values())];
    measures = new Map();
    writes = new Map();
    asked = false;
    // One job's fault is said when the frame is done, and the rest is done.
    const faults = [];
    const attempt = (fn, ...args) => {
      try {
        return fn?.(...args);
      } catch (e) {
        faults.push(e);
      }
    };
    const read = measuring.map((job) => attempt(job.read));
    measuring.forEach((job, i) => attempt(job.write, read[i]));
    for (const write of writing) attempt(write);
    if (faults.length > 0) throw faults[0];
  }
  const ask = () => {
    if (asked) return;
    asked = true;
    request(frame);
  };

  return {
    // When the page next draws: read() in the reads, then write(what read
    // gave) before the drawing; once however often `key` asks before, with
    // what it asked last.
    measure(key, { read, write }) {
      measures.set(key, { read, write });
      ask();
    },
    // When the page next draws, after the reads: write(); once however
    // often `key` asks before, with what it asked last.
    write(key, write) {
      writes.set(key, write);
      ask();
    },
  };
}
