// Why the engine stopped a program, as a kind of fault: each engine says it
// in words of its own, and the page (stopped-words.mjs) and run.mjs each say
// it in theirs. With the status a shell reports for the same fault of the
// program built natively (128 and the signal that ends it there). No DOM.

const KINDS = [
  [/divi(de|sion) by zero/i, "division"],
  [/integer overflow/i, "overflow"],
  [/out of bounds|bounds check/i, "memory"],
  [/unreachable/i, "unreachable"],
  [/null|signature|indirect call/i, "call"],
];

// What libc++ says, on the error stream, of an exception it would have
// thrown before it calls abort() (the programs have no exceptions):
// { thrown: its type, as "bad_alloc", message: its what(), if it says it },
// from the error stream's last `text`; null where it says none.
export function thrownOf(text) {
  const said = /(?:^|\n)(?:libc\+\+abi: )?(\w+) was thrown in -fno-exceptions mode(?: with message "(.*)")?\n?$/.exec(text);
  return said ? { thrown: said[1], ...(said[2] !== undefined && { message: said[2] }) } : null;
}

// The kind of an engine's trap message; null for one not known.
export const trapKind = (message) => KINDS.find(([words]) => words.test(message))?.[1] ?? null;

// A stopped run's status (runs.mjs's `stopped`), as natively: SIGFPE (136)
// for a division by zero or one whose result does not fit, SIGSEGV (139)
// for the stack run out or memory or a function reached through a bad
// pointer or a null one, SIGABRT (134) for abort(), which a library function that would
// throw calls here; past the run's time, as a shell's `ulimit -t` ends a
// native program, SIGXCPU (152). A trap of no known kind is a crash, 139.
const STATUSES = { division: 136, overflow: 136, memory: 139, call: 139, unreachable: 134 };
export function statusOf({ why, trap }) {
  if (why === "trap") return STATUSES[trapKind(trap)] ?? 139;
  return { abort: 134, stack: 139, null: 139, time: 152, stop: 130 }[why];
}
