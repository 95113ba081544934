// What the step by step view says of a step, in Polish: its number, its
// line and what the program does there, the steps left out before it, the
// values that changed since the step before, and what the program wrote on
// the way to it. No DOM: the step view shows it, and a screen reader reads
// it out.
import { written } from "./output-text.mjs";
import { counted, polishNumber } from "./number-words.mjs";

export const SAID_OUTPUT = 200; // characters of output said at most

// Step `index` of `run` (runOnce's answer, runs.mjs), whose variables are
// `state` (stepState's, call-stack.mjs): { text } for the view, and
// { said } for a screen reader: the step, the call the program has gone
// into or come back to, the values that changed (the program-wide ones and
// the innermost call's), and what the program wrote on the way.
export function stepWords(run, index, state) {
  const { steps } = run;
  const step = steps[index];
  const where = `Krok ${polishNumber(index + 1)} z ${polishNumber(steps.length)}`;
  let text = step.ended
    ? `${where}: wiersz ${step.line}. Tu program zakończył działanie.`
    : step.waiting
      ? `${where}: wiersz ${step.line}. Tu program czeka na dane.`
      : `${where}: wiersz ${step.line}, który program teraz wykona.`;
  if (run.skipped > 0 && index === steps.length - 1)
    text += ` Przed tym krokiem pominięto ${counted(run.skipped, "krok", "kroki", "kroków")}, bo strona pamięta najwyżej ${counted(run.kept, "krok", "kroki", "kroków")}.`;
  const before = index > 0 ? steps[index - 1] : { written: 0 };
  let said = text;
  const call = state.calls.at(-1);
  if (call && state.entered) said += ` Program wszedł do funkcji „${call.name}”${call.from === null ? "" : `, wywołanej w wierszu ${call.from}`}.`;
  else if (call && state.returned) said += ` Program wrócił do funkcji „${call.name}”.`;
  const changed = [...state.globals, ...(call?.rows ?? [])].filter((row) => row.changed);
  if (changed.length > 0)
    said += ` ${changed.length === 1 ? "Nowa wartość" : "Nowe wartości"}: ${changed.map(({ name, value }) => `${name} = ${value}`).join(", ")}.`;
  const output = written(run, before.written, step.written).trim();
  if (output !== "") said += ` Program wypisał: „${output.length > SAID_OUTPUT ? `${output.slice(0, SAID_OUTPUT)}…` : output}”.`;
  return { text, said };
}
