// What the step by step view says of a step, in Polish: its number, its
// line and what the program does there, the steps left out before it, the
// values that changed since the step before, and what the program wrote on
// the way to it. No DOM: the step view shows it, and a screen reader reads
// it out.
import { written } from "./output-text.mjs";

// The Polish plural's three forms: 1 krok, 2 kroki, 5 kroków.
export const plural = (n, one, few, many) =>
  n === 1 ? one : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? few : many;

export const SAID_OUTPUT = 200; // characters of output said at most

// Step `index` of `run` (runOnce's answer, runs.mjs), whose variables are
// `state` (stepState's, call-stack.mjs): { text } for the view, and
// { said } for a screen reader: the step, the call the program has gone
// into or come back to, the values that changed (the program-wide ones and
// the innermost call's), and what the program wrote on the way.
export function stepWords(run, index, state) {
  const { steps } = run;
  const step = steps[index];
  const where = `Krok ${index + 1} z ${steps.length}`;
  let text = step.ended
    ? `${where}: wiersz ${step.line}. Tu program zakończył działanie.`
    : step.waiting
      ? `${where}: wiersz ${step.line}. Tu program czeka na dane.`
      : `${where}: wiersz ${step.line}, który program teraz wykona.`;
  if (run.skipped > 0 && index === steps.length - 1)
    text += ` Przed tym krokiem pominięto ${run.skipped} ${plural(run.skipped, "krok", "kroki", "kroków")}: strona pamięta najwyżej ${run.kept} kroków.`;
  const before = index > 0 ? steps[index - 1] : { written: 0 };
  let said = text;
  const call = state.calls.at(-1);
  if (call && state.entered) said += ` Program wszedł do funkcji ${call.name}${call.from === null ? "" : `, wywołanej w wierszu ${call.from}`}.`;
  else if (call && state.returned) said += ` Program wrócił do funkcji ${call.name}.`;
  const changed = [...state.globals, ...(call?.rows ?? [])].filter((row) => row.changed);
  if (changed.length > 0)
    said += ` ${changed.length === 1 ? "Nowa wartość" : "Nowe wartości"}: ${changed.map(({ name, value }) => `${name} = ${value}`).join(", ")}.`;
  const output = written(run, before.written, step.written).trim();
  if (output !== "") said += ` Program wypisał: „${output.length > SAID_OUTPUT ? `${output.slice(0, SAID_OUTPUT)}…` : output}”.`;
  return { text, said };
}
