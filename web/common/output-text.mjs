// A program's output as text. A learner's program writes its Polish letters
// in UTF-8, as its source holds them; ours write one letter, divprompt's
// "ż", as the single byte 0xBF of Windows-1250. So the bytes that make
// UTF-8 are read as UTF-8, and every other byte as Windows-1250: no byte is
// lost, and none of the two is garbled. No DOM.

const utf8 = new TextDecoder("utf-8", { fatal: true });
const windows1250 = new TextDecoder("windows-1250");

// The bytes a well-formed UTF-8 letter begun by `lead` has after it, and the
// range its second byte is in (the others are in 0x80–0xBF); 0 for a byte
// that begins none.
function follows(lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return [1, 0x80, 0xbf];
  if (lead === 0xe0) return [2, 0xa0, 0xbf];
  if (lead === 0xed) return [2, 0x80, 0x9f]; // not a surrogate
  if (lead >= 0xe1 && lead <= 0xef) return [2, 0x80, 0xbf];
  if (lead === 0xf0) return [3, 0x90, 0xbf];
  if (lead === 0xf4) return [3, 0x80, 0x8f]; // not past U+10FFFF
  if (lead >= 0xf1 && lead <= 0xf3) return [3, 0x80, 0xbf];
  return [0, 0, 0];
}

// Of `bytes` from `at`: the length of the UTF-8 letter that begins there;
// 0 where none does.
function letterAt(bytes, at) {
  const [count, low, high] = follows(bytes[at]);
  if (count === 0) return 0;
  for (let i = 1; i <= count; i++) {
    if (at + i === bytes.length) return 0;
    const byte = bytes[at + i];
    if (i === 1 ? byte < low || byte > high : byte < 0x80 || byte > 0xbf) return 0;
  }
  return count + 1;
}

// The text of `bytes`, in parts: cut at each of `cuts` (byte counts, in
// order, none past the end), parts[0] before the first, parts[cuts.length]
// after the last. A
// letter a cut falls inside goes whole with the part it begins in.
export function decodeParts(bytes, cuts) {
  const parts = [];
  let start = 0;
  try {
    const whole = utf8.decode(bytes); // the common case, and a fast one
    if (cuts.length === 0) return [whole];
    for (let cut of cuts) {
      while (cut < bytes.length && bytes[cut] >= 0x80 && bytes[cut] <= 0xbf) cut++;
      parts.push(utf8.decode(bytes.subarray(start, Math.max(cut, start))));
      start = Math.max(cut, start);
    }
    parts.push(utf8.decode(bytes.subarray(start)));
    return parts;
  } catch {
    // Some bytes are not UTF-8: letter by letter.
  }
  let text = "";
  let from = 0; // of the UTF-8 not yet decoded
  let next = 0; // the next cut
  const flush = (at) => {
    text += utf8.decode(bytes.subarray(from, at));
    from = at;
  };
  for (let at = 0; at <= bytes.length; ) {
    for (; next < cuts.length && cuts[next] <= at; next++) {
      flush(at);
      parts.push(text);
      text = "";
    }
    if (at === bytes.length) break;
    if (bytes[at] < 0x80) {
      at++;
      continue;
    }
    const length = letterAt(bytes, at);
    if (length > 0) {
      at += length;
      continue;
    }
    flush(at);
    text += windows1250.decode(bytes.subarray(at, at + 1));
    from = ++at;
  }
  flush(bytes.length);
  parts.push(text);
  return parts;
}

// The output of a run (runs.mjs) as text, event by event: texts[i] is that
// of events[i], "" for an event that is no output. The output and the
// error stream are each decoded as a stream of their own, so that a letter
// one of them cuts is whole all the same; where the run's log left events
// out (run-log.mjs), those before and those after as two. Made once a run.
const decoded = new WeakMap();
export function outputTexts(run) {
  if (!decoded.has(run)) {
    const texts = run.events.map(() => "");
    const at = run.gap?.count > 0 ? run.gap.at : run.events.length;
    for (const [from, to] of [[0, at], [at, run.events.length]])
      for (const err of [false, true]) {
        const mine = [];
        for (let i = from; i < to; i++) if (run.events[i].out && Boolean(run.events[i].err) === err) mine.push(i);
        const { bytes, ends } = joinedOut(mine.map((i) => run.events[i].out));
        decodeParts(bytes, ends.slice(0, -1)).forEach((text, k) => k < mine.length && (texts[mine[k]] = text));
      }
    decoded.set(run, texts);
  }
  return decoded.get(run);
}

// What a run wrote to its output between two counts of its output bytes,
// as text: the letters that begin there (none of what its log left out).
export function written(run, from, to) {
  const { bytes } = joinedOut(run.events.filter((event) => event.out && !event.err).map((event) => event.out));
  const head = run.gap?.count > 0 ? run.events.slice(0, run.gap.at).reduce((size, event) => size + (event.out && !event.err ? event.out.length : 0), 0) : Infinity;
  const kept = (at) => (at <= head ? at : Math.max(head, at - run.gap.out));
  return decodeParts(bytes, [kept(from), kept(to)])[1];
}

// Buffers in one, and where each of them ends.
function joinedOut(outs) {
  const ends = [];
  let size = 0;
  for (const out of outs) ends.push((size += out.length));
  const bytes = new Uint8Array(size);
  outs.forEach((out, i) => bytes.set(out, i > 0 ? ends[i - 1] : 0));
  return { bytes, ends };
}
