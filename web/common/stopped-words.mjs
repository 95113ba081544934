// What the page says, in Polish, of a program stopped before its end, as
// the dialogue holds it (dialogue.mjs: `stopped`, with why, as runOnce,
// runs.mjs, or the worker client, client.mjs, gives it). No DOM.
import { LIMITS, STACK } from "./runs.mjs";
import { trapKind } from "./traps.mjs";
import { counted, polishNumber, sizeWords } from "./number-words.mjs";

// What each kind of the engine's traps (traps.mjs) means for a learner.
const TRAPS = {
  division: "dzielenie liczby całkowitej przez zero",
  overflow: "dzielenie najmniejszej liczby typu całkowitego przez -1 (wynik nie mieści się w tym typie)",
  memory: "odwołanie do pamięci spoza obszaru programu (na przykład do elementu daleko poza tablicą)",
  unreachable: "dojście do miejsca, do którego program nie powinien dojść (na przykład do końca funkcji, która ma zwrócić wartość, bez instrukcji return)",
  call: "wywołanie funkcji przez błędny wskaźnik",
};

// A call of abort(): the program's own, or a library function's where it
// would have thrown `thrown` (libc++'s words for it, traps.mjs), with its
// `message`, if any.
function abortWords(thrown, message) {
  const natively = "W konsoli program też zostałby przerwany, jeśli nic nie przechwytuje tego wyjątku.";
  if (thrown === "bad_alloc")
    return `Programowi zabrakło pamięci: operator new nie mógł przydzielić tyle, o ile program poprosił (wyjątek std::bad_alloc), więc program został przerwany. ${natively}`;
  if (thrown)
    return `Funkcja biblioteki zgłosiła wyjątek std::${thrown}${message ? ` („${message}”)` : ""}, a na tej stronie programy nie mają obsługi wyjątków, więc program został przerwany. ${natively}`;
  return (
    "Program wywołał funkcję abort(), więc został przerwany. Tak kończy program także funkcja biblioteki, która w razie błędu zgłosiłaby wyjątek " +
    "(na tej stronie programy nie mają obsługi wyjątków): na przykład std::stoi dla tekstu, który nie zaczyna się od liczby, albo vector::at dla indeksu spoza wektora."
  );
}

const AGAIN = "Aby zacząć jeszcze raz, naciśnij „Uruchom od nowa”.";

// (`line`: the line of the last step it made, where there is one.)
export function stoppedWords({ why, depth, trap, line, own, address, thrown, message }) {
  const deep = depth ? `: głębokość zagnieżdżenia wywołań wynosiła ${polishNumber(depth)}` : "";
  const said = {
    stop: line ? `Program zatrzymano w wierszu ${line}.` : "Program zatrzymano.",
    time: `Program działał ponad ${counted(LIMITS.time / 1000, "sekundę", "sekundy", "sekund")} bez przerwy, więc strona go zatrzymała. Czy któraś pętla nie ma końca?`,
    abort: abortWords(thrown, message),
    // The program's own stack, or, before it, the browser's.
    stack:
      own === false
        ? `Przeglądarce zabrakło jej własnego stosu, więc strona zatrzymała program${deep}, a stos programu (${sizeWords(STACK)}) jeszcze się nie skończył. ` +
          "Jeśli rekurencja ma warunek zakończenia, w konsoli albo w innej przeglądarce program mógłby działać dalej; jeśli go nie ma, nie skończy się nigdy."
        : `Programowi zabrakło pamięci na stosie (ma on ${sizeWords(STACK)}), więc strona go zatrzymała${deep}. Czy rekurencja ma warunek zakończenia?`,
    null:
      `Program sięgnął do pamięci przez pusty wskaźnik (nullptr): pod adresem ${address} nie ma żadnej zmiennej, ` +
      "więc program został zatrzymany, tak jak zatrzymałby go system operacyjny (naruszenie ochrony pamięci).",
    trap: `Program wykonał niedozwoloną operację, więc został zatrzymany: ${TRAPS[trapKind(trap)] ?? trap}.`,
  }[why];
  return `${said} ${AGAIN}`;
}
