// The files a program wrote in its run (runOnce's `files`, runs.mjs): each
// with its name, its size, its text and a button that saves it, below the
// program's screen; with none, the part is hidden. Draws through the
// page's render scheduler (frames.mjs).
import { decodeParts } from "../common/output-text.mjs";
import { counted } from "../common/number-words.mjs";
import { saveFile } from "./save-file.mjs";
import { element } from "./element.mjs";

// Of a file's text, this many characters are shown at most (the file
// saved is whole).
const SHOWN = 20000;

export function filesView(part, list, frame) {
  let files = null;
  function draw() {
    part.hidden = !files?.length;
    list.replaceChildren(
      ...(files ?? []).map(([name, bytes]) => {
        const text = decodeParts(bytes, [])[0];
        const cut = text.length > SHOWN;
        const save = element("button", { type: "button", textContent: `Pobierz plik ${name}` });
        save.addEventListener("click", () => saveFile(new Blob([bytes], { type: "text/plain" }), name));
        return element(
          "li",
          {},
          element("h4", {}, element("code", { textContent: name }), ` (${counted(bytes.length, "bajt", "bajty", "bajtów")})`),
          element("pre", { className: "file-text", tabIndex: 0, textContent: cut ? text.slice(0, SHOWN) : text }),
          ...(cut ? [element("p", { className: "hint", textContent: `Pokazano początek pliku: ${counted(SHOWN, "znak", "znaki", "znaków")}. Cały plik można pobrać.` })] : []),
          element("div", { className: "row" }, save),
        );
      }),
    );
  }
  return {
    // Shows `written` ([name, bytes] of each file), or none.
    show(written) {
      if (written === files) return;
      files = written ?? null;
      frame.write(draw, draw);
    },
  };
}
