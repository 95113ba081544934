// A page of one's own programs, from the page's template (page.html): its
// title and introduction, its list of programs, each described by the
// first line of the first comment of its code, and their module and
// sources. The teacher's command (web/tools/build.mjs) makes it so under
// Node.js, and the editor's page in the browser, from the template it
// holds, when a teacher saves a page of the programs written there.

import { toBase64, transformed } from "./share.mjs";

// A page of one's own without words of its own says this of its programs.
export const OWN_TITLE = "Programy krok po kroku";
export const OWN_INTRODUCTION =
  "Programy w C++, które można uruchomić tutaj, w przeglądarce, i obejrzeć krok po kroku: wiersz po wierszu, " +
  "razem z wartościami zmiennych. Nie trzeba niczego instalować, nic nie jest nigdzie wysyłane, a strona działa także bez internetu.";

export const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
// A teacher's words put into the template before it is filled (a title, an
// introduction, a program's first comment): as HTML text whose "@" is a
// character reference, so that no words of theirs can read as one of the
// template's @KEY@s (a title "@SCRIPT@" is that title, not the script).
const asText = (text) => escapeHtml(text).replace(/@/g, "&#64;");

// The words a program is listed with: the first line of its first comment,
// if its code begins with one (after blank lines), or null.
export const describedBy = (source) => /^\s*(?:\/\/|\/\*+)[ \t]*([^\n]*?)[ \t]*(?:\*\/|$)/m.exec(source)?.[1] || null;

// A page's words as page.txt holds them: its title (the first line), then
// its paragraphs (apart by a blank line), each one line of words.
export const pageWords = (text) =>
  text
    .trim()
    .split(/\n\s*\n|(?<=^[^\n]*)\n/)
    .map((words) => words.replace(/\s+/g, " ").trim());

// The paragraphs of `text`, apart by a blank line, each one line of words.
export const paragraphs = (text) =>
  text
    .split(/\n\s*\n/)
    .map((words) => words.replace(/\s+/g, " ").trim())
    .filter(Boolean);

// The template with the parts for one's own programs, the title
// `title` and the paragraphs `introduction`, and no words of ours.
export function ownTemplate(template, title, introduction) {
  return template
    .replace(/<(span|div) data-ours>.*?<\/\1>/gs, "")
    .replace(/<(span|div) data-own>(.*?)<\/\1>/gs, "$2")
    .replace(/<title>[^<]*<\/title>/, () => `<title>${asText(title)}</title>`)
    .replace(/<h1>[^<]*<\/h1>/, () => `<h1>${asText(title)}</h1>`)
    .replace(/(<\/h1>\n)<p>.*<\/p>\n/, (_, end) => end + introduction.map((text) => `<p>${asText(text)}</p>\n`).join(""))
    .replace(/(<meta name="description" content=")[^"]*/, (_, start) => start + asText(introduction[0] ?? title).replace(/"/g, "&quot;"));
}

// A program's item in the list, with its words (or none).
export const itemOf = (name, words) =>
  `<li><button type="button" data-program="${name}"><code>${name}</code>${words ? ` – ${asText(words)}` : ""}</button></li>\n`;

// The template with the list of programs `items` (in their order).
export const listedIn = (template, items) => template.replace(/(<ul id="programs">\n)(?:<li>.*\n)*/, (_, start) => start + items.join(""));

// What the page holds of its programs: the module (gzipped, in base64),
// compiled when the first program opens; the worker's script; each
// program's source and variables (`entries`: [name, its trace table's
// entry, with `files`, those it starts with, by name, in base64, if it has
// any]), in an element of its own, read when it is opened. With
// `shortRuns`, a short run may go on the page itself (our programs run
// straight through); without, every run goes to the worker, which the page
// can stop (a teacher's program may loop without end).
export function programData({ module, runner, entries, shortRuns = false }) {
  return [
    `<script type="application/octet-stream" id="module"${shortRuns ? " data-short-runs" : ""}>${module}</script>`,
    `<script type="text/plain" id="runner">${runner}</script>`,
    ...entries.map(([name, { source, variables, functions, lines, sites, files }]) => {
      // In a script element only "</script" would end it; "<" is escaped anyway.
      const json = JSON.stringify({ source, variables, functions, lines, ...(sites && { sites }), ...(files && { files }) }).replace(/</g, "\\u003c");
      return `<script type="application/json" data-program="${name}">${json}</script>`;
    }),
  ].join("\n");
}

// The template with each @KEY@ replaced by `fill[key]`, at once, so that
// nothing filled in is read again; a key not there is an error.
export const filled = (template, fill) =>
  template.replace(/@[A-Z_]+@/g, (key) => {
    if (!(key in fill)) throw new Error(`the page's template: unknown ${key}`);
    return fill[key];
  });

// A teacher's page, as the editor's page makes one: the light page's
// template, filled but for its programs (`light`: { template, fill,
// runner }, which the editor's page holds), with the title `title`, the
// paragraphs `introduction`, the programs `entries` ([name, its trace
// table's entry], in their order; each listed with its first comment's
// words) and their module's bytes, `module`, gzipped here.
export async function teacherPage(light, { title, introduction, entries, module }) {
  const items = entries.map(([name, { source }]) => itemOf(name, describedBy(source)));
  const gzipped = toBase64(await transformed(module, new CompressionStream("gzip")));
  const data = programData({ module: gzipped, runner: light.runner, entries });
  return filled(listedIn(ownTemplate(light.template, title, introduction), items), { ...light.fill, "@PROGRAMS@": data });
}

// A file's name for a page titled `title`: its letters and digits, without
// Polish marks, in small letters, words joined by "-".
export function fileNameOf(title) {
  const words = title
    .replace(/[łŁ]/g, (letter) => (letter === "ł" ? "l" : "L"))
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .split(/[^a-z0-9]+/)
    .filter(Boolean)
    .join("-")
    .slice(0, 60)
    .replace(/-$/, "");
  return `${words || "strona"}.html`;
}
