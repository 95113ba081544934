// What the page says, in Polish, of a program stopped before its end, as
// the dialogue holds it (dialogue.mjs: `stopped`, with why, as runOnce,
// runs.mjs, or the worker client, client.mjs, gives it). No DOM.
import { LIMITS } from "./runs.mjs";

// The engine's words for why it stopped a program (each engine has its
// own), and what they mean for a learner.
const TRAPS = [
  [/divi(de|sion) by zero/i, "dzielenie liczby całkowitej przez zero"],
  [/integer overflow/i, "dzielenie, którego wynik nie mieści się w typie liczby całkowitej (najmniejszej liczby przez -1)"],
  [/out of bounds|bounds check/i, "odwołanie do pamięci spoza pamięci programu (na przykład daleko poza tablicę)"],
  [/unreachable/i, "dojście do miejsca, do którego program nie powinien dojść (na przykład koniec funkcji, która ma zwrócić wartość, bez return)"],
  [/null|signature|indirect call/i, "wywołanie funkcji przez błędny wskaźnik"],
];

const AGAIN = "Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”.";

// A number as Polish writes it: 65 536, 12 556.
export const thousands = (n) => String(n).replace(/\B(?=(\d{3})+$)/g, " ");

export function stoppedWords({ why, depth, trap }) {
  const said = {
    stop: "Program zatrzymano.",
    time: `Program działał ponad ${LIMITS.time / 1000} sekund bez przerwy, więc strona go zatrzymała. Czy któraś pętla nie ma końca?`,
    output: "Program wypisał już tyle tekstu, ile strona może pokazać, więc go zatrzymała. Czy któraś pętla nie ma końca?",
    stack:
      "Programowi zabrakło pamięci na stosie, więc strona go zatrzymała" +
      (depth ? `: wywołania funkcji były wtedy zagnieżdżone jedno w drugim na głębokość ${thousands(depth)}` : "") +
      ". Czy rekurencja ma warunek końca?",
    trap: `Program wykonał niedozwoloną operację, więc został zatrzymany: ${TRAPS.find(([words]) => words.test(trap))?.[1] ?? trap}.`,
  }[why];
  return `${said} ${AGAIN}`;
}
