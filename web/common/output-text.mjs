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
// one of them cuts is whole all the same. Made once a run.
const decoded = new WeakMap();
export function outputTexts(run) {
  if (!decoded.has(run)) {
    const texts = run.events.map(() => "");
    for (const err of [false, true]) {
      const { bytes, ends } = outputOf(run, err);
      const parts = decodeParts(bytes, ends.slice(0, -1));
      let part = 0;
      run.events.forEach((event, i) => {
        if (event.out && Boolean(event.err) === err) texts[i] = parts[part++];
      });
    }
    decoded.set(run, texts);
  }
  return decoded.get(run);
}

// What a run wrote to its output between two counts of its output bytes,
// as text: the letters that begin there.
export function written(run, from, to) {
  return decodeParts(outputOf(run, false).bytes, [from, to])[1];
}

// A run's output (or, with `err`, its error stream) in one buffer, and
// where each of its events' bytes end.
function outputOf({ events }, err) {
  const mine = events.filter((event) => event.out && Boolean(event.err) === err);
  const ends = [];
  let size = 0;
  for (const { out } of mine) ends.push((size += out.length));
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const { out } of mine) {
    bytes.set(out, at);
    at += out.length;
  }
  return { bytes, ends };
}
