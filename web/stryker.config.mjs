// Mutation testing of the page's logic: `npm run mutate`. Stryker changes
// the modules below one small fault at a time (a mutant) and runs the Node
// tests on each; a mutant no test fails on survives, and is either a test
// row to add or a change that makes no difference. The report says which.
// The dialogues with the programs need the module, WASM_MODULE=<.wasm>, and
// the module of the programs of tests/lessons, LESSONS_MODULE=<.wasm>; the
// page a teacher saves, EDITOR_PAGE and LESSONS (test/light-page.test.mjs).
export default {
  testRunner: "tap",
  plugins: ["@stryker-mutator/tap-runner"],
  tap: {
    testFiles: ["test/frames.test.mjs", "test/compiler-words.test.mjs", "test/program-name.test.mjs", "test/share.test.mjs", "test/light-page.test.mjs", "test/dialogue.test.mjs", "test/values.test.mjs", "test/wasi.test.mjs", "test/steps.test.mjs", "test/trace-steps.test.mjs", "test/lessons.test.mjs", "test/trace.test.mjs"],
  },
  // The page's logic, every module of common/; the worker; and the reading
  // of a module's debug information, which gives the page its steps.
  mutate: [
    "common/**/*.mjs",
    "browser/runner.mjs",
    "tools/trace/{bytes,wasm-sections,dwarf-line,dwarf-info,dwarf-types,table}.mjs",
  ],
  coverageAnalysis: "perTest",
  reporters: ["clear-text", "progress", "html"],
  htmlReporter: { fileName: "reports/mutation/index.html" },
  thresholds: { high: 95, low: 90, break: 90 },
  concurrency: 2,
  tempDirName: ".stryker-tmp",
  cleanTempDir: "always",
  // In place, not in a copy of this folder: the tests read the programs'
  // sources beside it (../sidekind/main.cpp, ../tests/lessons/page.txt).
  // Stryker puts the files back when it ends, or is stopped; it changes
  // none but those it mutates (no type checks to turn off: no TypeScript).
  inPlace: true,
  disableTypeChecks: false,
};
