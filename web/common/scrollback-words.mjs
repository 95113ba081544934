// What a screen says where it leaves out what a program wrote, as a
// terminal's scrollback does: the run keeps its first and its last output
// (run-log.mjs), and the page's screen its last SCROLLBACK characters.
// No DOM.
import { counted, polishNumber } from "./number-words.mjs";

export const SCROLLBACK = 1000000;

// Where a run left out output holding `lines` line breaks (a line of its
// own).
export const leftOutWords = (lines) =>
  `(… tu pominięto ${lines > 0 ? counted(lines, "wiersz", "wiersze", "wierszy") : "część tekstu"} …)\n`;

// Atop the screen, once it has let go of its first `lines` lines.
export const scrolledOffWords = (lines) =>
  `(Ekran mieści ostatnie ${polishNumber(SCROLLBACK)} znaków: pominięto ${
    lines > 0 ? counted(lines, "wcześniejszy wiersz", "wcześniejsze wiersze", "wcześniejszych wierszy") : "wcześniejszą część tekstu"
  }.)`;
