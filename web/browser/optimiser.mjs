// The optimiser, in a worker of its own: a traced module made as small as
// the teacher's command makes it (optimise.mjs, binaryen's wasm-opt), for a
// page that a teacher saves from the editor's page (editor.mjs). It says
// { ready: true } when binaryen is, then is given a module's bytes, and
// answers with the smaller module's, or with { error }.
import { optimiseModule } from "../tools/trace/optimise.mjs";

self.onmessage = ({ data }) => {
  try {
    const module = optimiseModule(data);
    self.postMessage(module, [module.buffer]);
  } catch (e) {
    self.postMessage({ error: String(e) });
  }
};
self.postMessage({ ready: true });
