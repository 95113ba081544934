// Made smaller, as wasm-opt -Oz makes a module, by binaryen's own build for
// Node.js, pinned in web/package-lock.json: a module of its own, so that
// the build in a browser (compile.mjs) does without it.
import binaryen from "binaryen";

// A traced module made smaller as wasm-opt -Oz does (binaryen, pinned in
// web/package-lock.json too): the trace's calls, which may read any of the
// memory, keep every variable where the table says, up to date at each.
export function optimiseModule(bytes) {
  const module = binaryen.readBinary(bytes);
  try {
    binaryen.setOptimizeLevel(2);
    binaryen.setShrinkLevel(2);
    binaryen.setDebugInfo(false);
    module.optimize();
    return module.emitBinary();
  } finally {
    module.dispose();
  }
}
