// The files a program of the editor's page starts with, as the learner
// gives them: each a name and its text in a field of its own, added,
// changed and removed here, and kept in the browser beside the program's
// code (localStorage, under `key(name)`), so that they are there when the
// page is opened again. The program reads them as its current directory
// from its next build on (editor.mjs). Where the browser keeps nothing,
// they stay while the page is open, and the page says so.
import { FILE_LIMIT } from "../common/folder.mjs";
import { toBase64 } from "../common/share.mjs";
import { sizeWords } from "../common/number-words.mjs";

const encoder = new TextEncoder();
const MAX_NAME = 100;

// Why `name` cannot be a file's, or null where it can (`taken`: the names
// the program's files have).
export function fileNameProblem(name, taken) {
  if (name === "") return "Wpisz nazwę pliku, na przykład dane.txt.";
  if (/[/\\]/.test(name) || name.startsWith(".")) return `„${name}” nie może być nazwą pliku: nie może zawierać znaku / ani \\ ani zaczynać się od kropki.`;
  if (name.length > MAX_NAME) return `Nazwa pliku może mieć najwyżej ${MAX_NAME} znaków.`;
  if (taken.includes(name)) return `Plik ${name} już jest.`;
  return null;
}

// `list`: the list the files are in; `form`: the form that adds one (its
// field, and a button that submits it); `status`: where the page says what
// it did. `changed(name)` is told when the files of program `name` change.
export function filesEditor({ list, form, field, status, key, changed = () => {} }) {
  const files = new Map(); // each program's, read once: its files by name, their text
  let current = null;
  let fields = 0; // (each field's id its own)

  const filesOf = (name) => {
    if (!files.has(name)) {
      let kept = {};
      try {
        kept = JSON.parse(localStorage.getItem(key(name)) ?? "{}");
      } catch {
        // (none kept, or not readable)
      }
      files.set(name, new Map(Object.entries(kept).filter(([, text]) => typeof text === "string")));
    }
    return files.get(name);
  };
  const say = (text) => {
    if (status.textContent !== text) status.textContent = text;
  };
  function keep(name) {
    const mine = filesOf(name);
    try {
      if (mine.size === 0) localStorage.removeItem(key(name));
      else localStorage.setItem(key(name), JSON.stringify(Object.fromEntries(mine)));
    } catch {
      say("Przeglądarka nie zapamięta tych plików (nie ma na nie miejsca albo na to nie pozwala): zostaną tylko do zamknięcia strony.");
    }
    changed(name);
  }

  // A file's item: its name, its text, and a button that removes it.
  function itemOf(name, fileName) {
    const item = document.createElement("li");
    const id = `file-field-${++fields}`;
    const label = Object.assign(document.createElement("label"), { htmlFor: id, textContent: `Plik ${fileName}` });
    const text = Object.assign(document.createElement("textarea"), { id, value: filesOf(name).get(fileName), spellcheck: false, rows: 6 });
    text.setAttribute("autocapitalize", "off");
    text.addEventListener("input", () => {
      const size = encoder.encode(text.value).length;
      if (size > FILE_LIMIT) return say(`Plik ${fileName} jest za duży: może mieć najwyżej ${sizeWords(FILE_LIMIT)}, więc ta zmiana nie zostanie zapamiętana.`);
      filesOf(name).set(fileName, text.value);
      say("");
      keep(name);
    });
    const remove = Object.assign(document.createElement("button"), { type: "button", textContent: `Usuń plik ${fileName}` });
    remove.addEventListener("click", () => {
      if (text.value !== "" && !window.confirm(`Usunąć plik ${fileName} razem z jego treścią?`)) return;
      filesOf(name).delete(fileName);
      keep(name);
      item.remove();
      say(`Plik ${fileName} usunięty.`);
      field.focus();
    });
    item.append(label, text, remove);
    return item;
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (!current) return;
    const fileName = field.value.trim();
    const problem = fileNameProblem(fileName, [...filesOf(current).keys()]);
    if (problem) return say(problem);
    filesOf(current).set(fileName, "");
    keep(current);
    const item = itemOf(current, fileName);
    list.append(item);
    field.value = "";
    say(`Plik ${fileName} dodany: wpisz jego treść.`);
    item.querySelector("textarea").focus();
  });

  return {
    // The files of program `name` in the list.
    open(name) {
      current = name;
      say("");
      list.replaceChildren(...[...filesOf(name).keys()].map((fileName) => itemOf(name, fileName)));
    },
    // Those of program `name`, as its entry of the trace table gives them
    // (by name, their bytes in UTF-8, in base64), or null for none.
    entryFiles(name) {
      const mine = filesOf(name);
      return mine.size === 0 ? null : Object.fromEntries([...mine].map(([fileName, text]) => [fileName, toBase64(encoder.encode(text))]));
    },
    // Those of program `name`, as a text that is the same for the same files.
    signature: (name) => JSON.stringify([...filesOf(name)]),
  };
}
