// The files a teacher puts beside a program's main.cpp (dane.txt, …): the
// program's current directory on the page as each run starts, which it
// reads with std::ifstream or fopen as natively. Plain files only (no
// folder, none whose name begins with a dot), in the order of their names,
// as [name, bytes].
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";

export const programFiles = (folder) =>
  readdirSync(folder)
    .filter((name) => name !== "main.cpp" && !name.startsWith(".") && statSync(join(folder, name)).isFile())
    .sort()
    .map((name) => [name, readFileSync(join(folder, name))]);
