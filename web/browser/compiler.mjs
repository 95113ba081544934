// The editor's compiler, in a worker of its own, so that the page keeps
// drawing and taking keys while it builds: a learner's program built from
// its text with the compiler our own programs are built with (pinned in
// web/package-lock.json), and traced as they are (web/tools/trace/compile.mjs),
// so that it runs in the page with its steps. The page (editor.mjs)
// starts it from its code in the page.
//
// Messages from the page:
//   { pieces }: pieces of the compiler's files, each [its file's name,
//     the piece], in order, the files gzipped, in base64;
//   { unpacked }: or pieces of the compiler's files as the browser kept
//     them (kept.mjs), each [its file's name, an ArrayBuffer], in order;
//     { unpacked: null }: those given so far are not to be used;
//   { files: true, runtime, headers, keeping }: that was all of them; the
//     trace's runtime compiled by the same compiler (its object, in
//     base64), which the page holds; the headers precompiled that the
//     browser kept, each [the headers' names, joined by spaces, its bytes];
//     and whether the browser keeps what is given it (below). The compiler
//     is then made ready, in the background, with its progress told as
//     { loading: fraction } and { ready: true, kept } (kept: from the files
//     the browser kept), or { ready: false, error }.
//     A build asked for before waits for it. Where its files came from
//     the page, and the browser keeps them, they are then given back
//     unpacked, as { keep: name, piece, last }, each piece an ArrayBuffer,
//     the next once the page answers { kept: true } (false: no more);
//     and each header precompiled here, as { precompiled: the names, bytes }.
//   { prepare, name, source }: made ready ahead for a build of `source`: the
//     headers it includes first compiled. No answer.
//   { build, name, source }: the program `name` built from `source` (its
//     main.cpp). The answer, tagged with `build`: { module, table, refused,
//     said }, the traced module's bytes, its trace table, the variables the
//     page cannot show and what the compiler said; or, where it does not
//     compile, { failed: true, said }; or { error }, where the compiler
//     itself failed.
//   { page, names, sources }: the programs `names` built into one module,
//     each from `sources[name]`, for a page of them; answered as a build
//     is, tagged with `page`.
// Each is done after the one before has ended, in the order they came.
import { give, unpackedPieces } from "./compiler-files.mjs";
import { fromBase64 } from "../common/share.mjs";
import { runClang } from "@yowasp/clang";
import { NotCompiled, leadingIncludes, precompiled, precompiledOf, tracedModule } from "../tools/trace/compile.mjs";
import runtime from "../tools/trace/runtime.cpp";

// The compiler, made ready once the page has given all its files: its
// progress told in whole percents (it reads its files in many chunks).
let told = -1;
const fetchProgress = ({ totalLength, doneLength }) => {
  const percent = Math.floor((100 * doneLength) / totalLength);
  if (percent !== told) self.postMessage({ loading: (told = percent) / 100 });
};
let parts = {};
let unpacked = {};
let kept = false; // (the files the browser kept, not the page's)
let keeping = false; // (whether the browser keeps what it is given)
let given = null;
const loaded = new Promise((resolve) => (given = resolve)).then(() => runClang(null, {}, { fetchProgress }));
// The page's answer for the piece given it to keep.
let answered = null;
loaded.then(
  async () => {
    self.postMessage({ ready: true, kept });
    if (!keeping) return;
    // (In pieces of 4 MiB, one at a time, so that no more than one is
    // held on its way.)
    for await (const [name, piece, last] of unpackedPieces(4 << 20)) {
      const written = new Promise((resolve) => (answered = resolve));
      self.postMessage({ keep: name, piece, last }, [piece]);
      if (!(await written)) break;
    }
  },
  (e) => self.postMessage({ ready: false, error: String(e) }),
);
// The headers each program includes first, compiled ahead, by the list of
// them (null where they failed), and the build's own units, compiled once:
// a build that finds them takes a fraction of the time.
const headers = new Map();
const cache = new Map();

// The compiler's work, one piece at a time, in the order asked for: the
// headers of a program just opened are compiled ahead before a build of
// it, which then takes a fraction of the time. (A build let go first, the
// headers compiled after it, held each next build up for as long as they
// took, 5 s in Chromium and up to 30 s in WebKit; so only the first build
// of a page just opened waits for them.)
let queue = Promise.resolve();
const todo = (job) => (queue = queue.then(job).catch(() => {}));

// Made ahead for a build of `source`: the headers it includes first (the
// runtime comes compiled with the compiler's files).
const asked = new Set();
function prepare(source) {
  const names = leadingIncludes(source);
  const key = names.join(" ");
  if (asked.has(key)) return;
  asked.add(key);
  todo(async () => {
    await loaded;
    if (headers.has(key)) return; // (kept by the browser, given with the files)
    try {
      const pch = await precompiled(names);
      headers.set(key, pch);
      // (To be kept: a copy, as this one stays.)
      if (keeping && names.length > 0) self.postMessage({ precompiled: key, bytes: pch.bytes.slice() });
    } catch {
      headers.set(key, null);
    }
  });
}

self.onmessage = ({ data }) => {
  if (data.pieces) {
    for (const [name, piece] of data.pieces) (parts[name] ??= []).push(piece);
    return;
  }
  if (data.kept !== undefined) return answered?.(data.kept);
  if (data.unpacked !== undefined) {
    if (data.unpacked === null) unpacked = {};
    for (const [name, piece] of data.unpacked ?? []) (unpacked[name] ??= []).push(piece);
    return;
  }
  if (data.files) {
    kept = Object.keys(unpacked).length > 0;
    keeping = data.keeping;
    if (kept) give(unpacked, { unpacked: true });
    else give(Object.fromEntries(Object.entries(parts).map(([name, pieces]) => [name, pieces.join("")])));
    parts = unpacked = null; // (let go)
    cache.set(runtime, fromBase64(data.runtime));
    for (const [key, bytes] of data.headers) {
      headers.set(key, precompiledOf(key.split(" "), new Uint8Array(bytes)));
      asked.add(key);
    }
    return given();
  }
  if (data.prepare) return prepare(data.source);
  const tag = data.page ? { page: data.page } : { build: data.build };
  const names = data.names ?? [data.name];
  const sources = data.sources ?? { [data.name]: data.source };
  todo(async () => {
    let said = "";
    try {
      await loaded;
      // (Headers compiled ahead serve the programs that include them first.)
      const pch = headers.get(leadingIncludes(sources[names[0]]).join(" ")) ?? null;
      const { module, table, refused } = await tracedModule(names, sources, runtime, (text) => (said += text), { pch, cache });
      self.postMessage({ ...tag, module, table, refused, said }, [module.buffer]);
    } catch (e) {
      if (e instanceof NotCompiled) self.postMessage({ ...tag, failed: true, said });
      else self.postMessage({ ...tag, error: String(e), said });
    }
    // The next build of it faster.
    prepare(sources[names[0]]);
  });
};
