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
//   { build, name, source }: the program `name` built from `source` (its
//     main.cpp). The answer, tagged with `build`: { module, table, refused,
//     said }, the traced module's bytes, its trace table, the variables the
//     page cannot show and what the compiler said; or, where it does not
//     compile, { failed: true, said }; or { error }, where the compiler
//     itself failed.
import { give } from "./compiler-files.mjs";
import { runClang } from "@yowasp/clang";
import { NotCompiled, tracedModule } from "../tools/trace/compile.mjs";
import runtime from "../tools/trace/runtime.cpp";

let loaded = null; // the compiler made ready, once

self.onmessage = async ({ data }) => {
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
  let said = "";
  try {
    await loaded;
    const { module, table, refused } = await tracedModule([data.name], { [data.name]: data.source }, runtime, (text) => (said += text));
    self.postMessage({ build: data.build, module, table, refused, said }, [module.buffer]);
  } catch (e) {
    if (e instanceof NotCompiled) self.postMessage({ build: data.build, failed: true, said });
    else self.postMessage({ build: data.build, error: String(e), said });
  }
};
