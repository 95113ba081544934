// The page's modules in three folders: common/, which Node's tests import
// and the page and its worker run, and which must not reach a browser's
// page (its document, its window, its frames) nor a module outside common/;
// browser/, the page and its views; tools/, the build and the command-line
// tools. Each common module is bundled by the page's own bundler with the
// page's globals named apart, so a use of one anywhere in it shows.
//
//   node --test test/layers.test.mjs
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import test from "node:test";
import esbuild from "esbuild";

const web = new URL("..", import.meta.url).pathname;
const common = `${web}common/`;
// What belongs to a page or a window, not to a worker or to Node.
const PAGE_GLOBALS = [
  "window", "document", "self", "globalThis", "frames", "parent", "top", "navigator", "location", "history",
  "localStorage", "sessionStorage", "indexedDB", "caches", "requestAnimationFrame", "cancelAnimationFrame",
  "requestIdleCallback", "getComputedStyle", "matchMedia", "alert", "confirm", "prompt", "open", "close",
  "Node", "Element", "HTMLElement", "Document", "Event", "CustomEvent", "EventTarget", "MutationObserver",
  "ResizeObserver", "IntersectionObserver", "DOMParser", "Image", "customElements", "Worker", "postMessage",
];
const MARK = "__page_global_";

const modules = readdirSync(common, { recursive: true }).filter((file) => file.endsWith(".mjs")).sort();

// What a module (a file of common/, or `contents` as if it were one) uses of
// the page's globals, and the files outside common/ it imports.
function reaches(file, contents) {
  const { outputFiles, metafile } = esbuild.buildSync({
    ...(contents === undefined ? { entryPoints: [`common/${file}`] } : { stdin: { contents, resolveDir: common, sourcefile: file } }),
    absWorkingDir: web,
    bundle: true,
    write: false,
    metafile: true,
    format: "esm",
    platform: "neutral",
    logLevel: "silent",
    define: Object.fromEntries(PAGE_GLOBALS.map((name) => [name, `${MARK}${name}`])),
  });
  const globals = [...new Set(Array.from(outputFiles[0].text.matchAll(new RegExp(`${MARK}(\\w+)`, "g")), (m) => m[1]))];
  const outside = Object.keys(metafile.inputs).filter((input) => !input.startsWith("common/") && input !== file);
  return { globals, outside };
}

test("common/ holds the modules the page and its worker run", () => {
  for (const file of ["dialogue.mjs", "client.mjs", "runs.mjs", "wasi.mjs", "steps.mjs", "transcript.mjs"])
    assert.ok(modules.includes(file), `common/${file}`);
});

test("no common module uses a page's globals or imports from outside common/", () => {
  for (const file of modules) assert.deepEqual(reaches(file), { globals: [], outside: [] }, `common/${file}`);
});

test("the check sees a page's globals and an import from outside", () => {
  assert.deepEqual(reaches("probe.mjs", "export const f = () => [document.title, window.innerHeight, typeof requestAnimationFrame];"), {
    globals: ["document", "window", "requestAnimationFrame"],
    outside: [],
  });
  // A name of the module's own is not the page's.
  assert.deepEqual(reaches("probe.mjs", "export const f = (document) => document.title;").globals, []);
  assert.deepEqual(reaches("probe.mjs", 'export { saveFile } from "../browser/save-file.mjs";').outside, ["browser/save-file.mjs"]);
});
