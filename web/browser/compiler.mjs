// The editor's compiler, in a worker of its own, so that the page keeps
// drawing and taking keys while it builds: a learner's program built from
// its text with the compiler our own programs are built with (pinned in
// web/package-lock.json), and traced as they are (web/tools/trace/compile.mjs),
// so that it runs in the page with its steps. The page (editor.mjs)
// starts it from its code in the page.
//
// Messages from the page:
//   { files }: the compiler's files, by name, each gzipped, in base64;
//     made ready at once, in the background, with its progress told as
//     { loading: fraction } and { ready: true } (or { ready: false, error }).
//     A build asked for before waits for them.
//   { prepare, name, source }: made ready ahead for a build of `source`: the
//     headers it includes first compiled, and the trace's runtime. No
//     answer.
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
import { give } from "./compiler-files.mjs";
import { runClang } from "@yowasp/clang";
import { NotCompiled, compiledRuntime, leadingIncludes, precompiled, tracedModule } from "../tools/trace/compile.mjs";
import runtime from "../tools/trace/runtime.cpp";

// The compiler made ready, once; the headers each program includes first,
// compiled ahead, by the list of them (a build that finds them ready takes
// a fraction of the time); and the build's own units, compiled once.
let loaded = null;
const headers = new Map();
const cache = new Map();
function prelude(source) {
  const names = leadingIncludes(source);
  const key = names.join(" ");
  // (Without it, a build reads the headers itself.)
  if (!headers.has(key)) headers.set(key, loaded.then(() => precompiled(names)).catch(() => null));
  return headers.get(key);
}

// The compiler's work, one piece at a time: a build does not begin while
// headers are still being compiled for the next.
let queue = Promise.resolve();
const inTurn = (work) => (queue = queue.then(work, work));

self.onmessage = ({ data }) => {
  if (data.files) {
    give(data.files);
    // Told in whole percents: the compiler reads its files in many chunks.
    let told = -1;
    const fetchProgress = ({ totalLength, doneLength }) => {
      const percent = Math.floor((100 * doneLength) / totalLength);
      if (percent !== told) self.postMessage({ loading: (told = percent) / 100 });
    };
    loaded = runClang(null, {}, { fetchProgress });
    return loaded.then(
      () => self.postMessage({ ready: true }),
      (e) => self.postMessage({ ready: false, error: String(e) }),
    );
  }
  if (data.prepare)
    return inTurn(async () => {
      await prelude(data.source);
      await loaded.then(() => compiledRuntime(runtime, cache)).catch(() => {});
    });
  const tag = data.page ? { page: data.page } : { build: data.build };
  const names = data.names ?? [data.name];
  const sources = data.sources ?? { [data.name]: data.source };
  return inTurn(async () => {
    let said = "";
    try {
      await loaded;
      // (Headers compiled ahead serve the programs that include them first.)
      const pch = await prelude(sources[names[0]]);
      const { module, table, refused } = await tracedModule(names, sources, runtime, (text) => (said += text), { pch, cache });
      self.postMessage({ ...tag, module, table, refused, said }, [module.buffer]);
    } catch (e) {
      if (e instanceof NotCompiled) self.postMessage({ ...tag, failed: true, said });
      else self.postMessage({ ...tag, error: String(e), said });
    }
  });
};
