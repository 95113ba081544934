// Writes the table the line trace of the WebAssembly programs is read with
// (cmake/line-trace.cmake): for each program its source, the lines it traces,
// its functions with their variables, and its program-wide variables, as the
// compiler plugin found them. Run from the root of the sources:
//
//   node web/trace-table.mjs <module>.lines.json <module>.trace.json <folder> <program>...
//
// where each program's source is <folder>/<program>/main.cpp. A program the
// plugin traced no line of stops it with a message.
import { readFileSync, writeFileSync } from "node:fs";

const [linesFile, out, folder, ...programs] = process.argv.slice(2);
if (programs.length === 0) {
  process.stderr.write("usage: node web/trace-table.mjs <lines.json> <trace.json> <folder> <program>...\n");
  process.exit(2);
}

const traced = JSON.parse(readFileSync(linesFile, "utf8"));
const table = {};
for (const name of programs) {
  const program = traced[name];
  if (!program) {
    process.stderr.write(`trace-table.mjs: ${linesFile} traces no line of ${name}/main.cpp\n`);
    process.exit(1);
  }
  table[name] = { source: readFileSync(`${folder}/${name}/main.cpp`, "utf8"), ...program };
}
writeFileSync(out, `${JSON.stringify(table, null, 1)}\n`);
