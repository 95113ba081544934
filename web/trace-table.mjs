// Writes the table the line trace of the WebAssembly programs is read with
// (cmake/line-trace.cmake): for each program its source, the lines it traces,
// and its program-wide variables, each with its address in the module's
// memory, from the linker's map. Run from the root of the sources:
//
//   node web/trace-table.mjs <module>.lines.json <module>.wasm.map <module>.trace.json <program>...
//
// A program or a variable it cannot find stops it with a message.
import { readFileSync, writeFileSync } from "node:fs";

const [linesFile, mapFile, out, ...programs] = process.argv.slice(2);
if (programs.length === 0) {
  process.stderr.write("usage: node web/trace-table.mjs <lines.json> <module.wasm.map> <trace.json> <program>...\n");
  process.exit(2);
}
const fail = (message) => {
  process.stderr.write(`trace-table.mjs: ${message}\n`);
  process.exit(1);
};

// lld's map names each symbol, demangled, on a line of its own after the
// address and size of the piece holding it: "    4c00        0        4    sidekind::a".
const symbols = new Map();
for (const line of readFileSync(mapFile, "utf8").split("\n")) {
  const match = /^\s*([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+(\S+)$/.exec(line);
  if (match) symbols.set(match[3], { address: parseInt(match[1], 16), size: parseInt(match[2], 16) });
}

const traced = JSON.parse(readFileSync(linesFile, "utf8"));
const table = {};
for (const name of programs) {
  const program = traced[name];
  if (!program) fail(`${linesFile} traces no line of ${name}/main.cpp`);
  table[name] = {
    source: readFileSync(`${name}/main.cpp`, "utf8"),
    lines: program.lines,
    variables: program.variables.map(({ name: variable, type, kind, bits }) => {
      const symbol = symbols.get(`${name}::${variable}`);
      if (!symbol) fail(`${mapFile} holds no ${name}::${variable}`);
      if (symbol.size !== bits / 8) fail(`${name}::${variable} takes ${symbol.size} bytes, not ${bits / 8}`);
      return { name: variable, type, kind, bits, address: symbol.address };
    }),
  };
}
writeFileSync(out, `${JSON.stringify(table, null, 1)}\n`);
