// Writes the web page: one HTML file holding its style, its script and the
// seven programs, gzipped, with the C++ source of each. Run from the root of
// the sources:
//
//   node web/build.mjs <version> <page.html> <program>=<program.wasm>...
//
// The same inputs give the same bytes.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const [version, out, ...programs] = process.argv.slice(2);
if (!out || programs.length === 0) {
  process.stderr.write("usage: node web/build.mjs <version> <page.html> <program>=<program.wasm>...\n");
  process.exit(2);
}
const read = (file) => readFileSync(file, "utf8");

// One inline module: the runtime, then the page's code without its import.
const runtime = read("web/wasi.mjs").replace(/^export /gm, "");
const page = read("web/page.mjs");
const importLine = /^import \{[^}]*\} from "\.\/wasi\.mjs";\n/m;
if (!importLine.test(page)) throw new Error("web/page.mjs: no import of ./wasi.mjs to inline");
const script = `${runtime}\n${page.replace(importLine, "")}`;
const style = read("web/page.css");

const data = {};
for (const argument of programs) {
  const [name, wasm] = argument.split("=");
  data[name] = {
    wasm: gzipSync(readFileSync(wasm), { level: 9 }).toString("base64"),
    source: read(`${name}/main.cpp`),
  };
}

// Nothing runs or loads but the page's own script and style, and the
// programs it compiles.
const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
const csp = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const fill = {
  "@CSP@": csp,
  "@VERSION@": version,
  "@STYLE@": style,
  "@SCRIPT@": script,
  "@LICENSE@": escapeHtml(read("LICENSE")),
  // In a script element only "</script" would end it; "<" is escaped anyway.
  "@DATA@": JSON.stringify(data).replace(/</g, "\\u003c"),
};
if (/<\/script/i.test(script)) throw new Error("the script holds </script");
const html = read("web/page.html").replace(/@[A-Z]+@/g, (key) => {
  if (!(key in fill)) throw new Error(`web/page.html: unknown ${key}`);
  return fill[key];
});
writeFileSync(out, html);
