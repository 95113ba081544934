// What the page says, in Polish, of a program stopped before its end, as
// the dialogue holds it (dialogue.mjs: `stopped`, with why, as runOnce,
// runs.mjs, or the worker client, client.mjs, gives it). No DOM.
import { LIMITS } from "./runs.mjs";
import { counted, polishNumber } from "./number-words.mjs";

// The engine's words for why it stopped a program (each engine has its
// own), and what they mean for a learner.
const TRAPS = [
  [/divi(de|sion) by zero/i, "dzielenie liczby całkowitej przez zero"],
  [/integer overflow/i, "dzielenie najmniejszej liczby typu całkowitego przez -1 (wynik nie mieści się w tym typie)"],
  [/out of bounds|bounds check/i, "odwołanie do pamięci spoza obszaru programu (na przykład do elementu daleko poza tablicą)"],
  [/unreachable/i, "dojście do miejsca, do którego program nie powinien dojść (na przykład do końca funkcji, która ma zwrócić wartość, bez instrukcji return)"],
  [/null|signature|indirect call/i, "wywołanie funkcji przez błędny wskaźnik"],
];

const AGAIN = "Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”.";

export function stoppedWords({ why, depth, trap }) {
  const said = {
    stop: "Program zatrzymano.",
    time: `Program działał ponad ${counted(LIMITS.time / 1000, "sekundę", "sekundy", "sekund")} bez przerwy, więc strona go zatrzymała. Czy któraś pętla nie ma końca?`,
    output: "Program wypisał już tyle tekstu, ile można tu pokazać, więc strona go zatrzymała. Czy któraś pętla nie ma końca?",
    stack:
      "Programowi zabrakło pamięci na stosie, więc strona go zatrzymała" +
      (depth ? `: głębokość zagnieżdżenia wywołań wynosiła ${polishNumber(depth)}` : "") +
      ". Czy rekurencja ma warunek zakończenia?",
    trap: `Program wykonał niedozwoloną operację, więc został zatrzymany: ${TRAPS.find(([words]) => words.test(trap))?.[1] ?? trap}.`,
  }[why];
  return `${said} ${AGAIN}`;
}
