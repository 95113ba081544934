// The steps of a traced run (cmake/line-trace.cmake): at each line a program
// reaches, the line, its program-wide variables' values, and how much of its
// input it has taken and of its output it has written. The web page and
// web/run.mjs record them with this module.
import { NeedInput } from "./wasi.mjs";

// At most this many steps are kept: the first ones, and the last in place of
// the one before it, so the line a run ends or waits on is always there.
export const MAX_STEPS = 1000;

// Records the steps of one run of `program` (its entry of the trace table):
// wraps the run's `read` and `write` (web/wasi.mjs) to count the bytes, and
// gives the `step` callback. `steps` fills as the run goes; `skipped` counts
// the steps left out past MAX_STEPS; `more()`, if given, is added to each
// step. A step is the state a line finds: the line is the next to run. The
// last step of a run that has ended (`ended`) is the state main returns
// with, at the line where it returns (a `return`, or its closing brace). A
// run that stops waiting for input (its `read` threw NeedInput) ends with a
// step of its own, `waiting`, at the line that reads: the state the program
// waits in, with what that line has read and written so far (`a` of
// `std::cin >> a >> b;` when only a was typed). All the input given is taken
// then, as the program reads only once it has taken what it read before.
export function recordSteps(program, { read, write }, more = () => ({})) {
  const record = { steps: [], skipped: 0 };
  let given = 0;
  let written = 0;
  const last = program.variables.map(() => ({ raw: null, text: "" }));
  const values = (view) =>
    program.variables.map((variable, i) => {
      const raw = rawValue(view, variable);
      if (raw !== last[i].raw) last[i] = { raw, text: showValue(variable, raw) };
      return last[i].text;
    });
  const add = (step) => {
    Object.assign(step, more());
    if (record.steps.length < MAX_STEPS) record.steps.push(step);
    else {
      record.steps[MAX_STEPS - 1] = step;
      record.skipped++;
    }
  };
  record.callbacks = {
    read(max, view) {
      try {
        const bytes = read(max);
        given += bytes.length;
        return bytes;
      } catch (e) {
        const line = record.steps.at(-1)?.line;
        if (e instanceof NeedInput && view && line)
          add({ line, taken: given, written, values: values(view), ended: false, waiting: true });
        throw e;
      }
    },
    write(bytes) {
      written += bytes.length;
      write(bytes);
    },
    step(line, unread, view) {
      const ended = line <= 0; // main returns, at that line
      if (ended) line = -line || (record.steps.at(-1)?.line ?? 0);
      add({ line, taken: given - unread, written, values: values(view), ended });
    },
  };
  return record;
}

// A variable's bits, as a BigInt or a number that compares equal only to the
// same bits.
function rawValue(view, { kind, bits, address }) {
  if (kind === "float" || bits > 32) {
    let raw = 0n;
    for (let at = bits / 8 - 4; at >= 0; at -= 4) raw = (raw << 32n) | BigInt(view.getUint32(address + at, true));
    return raw;
  }
  if (bits === 32) return kind === "signed" ? view.getInt32(address, true) : view.getUint32(address, true);
  if (bits === 16) return kind === "signed" ? view.getInt16(address, true) : view.getUint16(address, true);
  return kind === "signed" ? view.getInt8(address) : view.getUint8(address);
}

// The IEEE formats of float (binary32), double (binary64) and the long double
// of wasm32 (binary128): the bits of the exponent and of the significand.
const FORMATS = { 32: [8, 23], 64: [11, 52], 128: [15, 112] };

// A value as a learner expects to see it: a whole number as written, true or
// false, and a floating-point one in the shortest form that reads back to it
// (0.1, not 0.100000001), as "1e+30" when it is long.
export function showValue({ kind, bits }, raw) {
  if (kind === "bool") return raw ? "true" : "false";
  if (kind !== "float") {
    if (typeof raw === "number") return String(raw);
    return String(kind === "signed" ? BigInt.asIntN(bits, raw) : raw);
  }
  const [exponentBits, fractionBits] = FORMATS[bits];
  const fraction = raw & ((1n << BigInt(fractionBits)) - 1n);
  const biased = Number((raw >> BigInt(fractionBits)) & ((1n << BigInt(exponentBits)) - 1n));
  const sign = raw >> BigInt(bits - 1) ? "-" : "";
  const bias = 2 ** (exponentBits - 1) - 1;
  if (biased === 2 * bias + 1) return fraction ? "nan" : `${sign}inf`;
  if (biased === 0 && fraction === 0n) return `${sign}0`;
  const implicit = biased === 0 ? 0n : 1n << BigInt(fractionBits);
  const exponent = (biased === 0 ? 1 : biased) - bias - fractionBits;
  const boundary = fraction === 0n && biased > 1; // the gap below is half the one above
  return sign + shortest(implicit | fraction, exponent, boundary);
}

const TEN = 10n;
const pow10 = (n) => TEN ** BigInt(n);
// m / d as a fraction of BigInts, from x · 2^e or x · 10^e.
const binary = (x, e) => (e >= 0 ? [x << BigInt(e), 1n] : [x, 1n << BigInt(-e)]);
const decimal = (x, e) => (e >= 0 ? [x * pow10(e), 1n] : [x, pow10(-e)]);
const compare = ([a, b], [c, d]) => {
  const left = a * d;
  const right = c * b;
  return left < right ? -1 : left > right ? 1 : 0;
};

// The shortest decimal that rounds to m · 2^e (m > 0) to nearest, ties to
// even: the fewest digits whose value lies in the value's rounding interval
// (`boundary`: the gap below is half the one above, at a power of two), and
// of those the nearest, ties to an even last digit. With n digits, only the
// two decimals either side of the value can be nearest; either may be the
// one inside, as the interval need not be centred on the value.
function shortest(m, e, boundary) {
  const value = binary(4n * m, e - 2);
  const low = binary(4n * m - (boundary ? 1n : 2n), e - 2);
  const high = binary(4n * m + 2n, e - 2);
  const even = (m & 1n) === 0n;
  const inside = (c) => {
    const below = compare(c, low);
    const above = compare(c, high);
    return even ? below >= 0 && above <= 0 : below > 0 && above < 0;
  };
  // 10^magnitude <= value < 10^(magnitude + 1)
  let magnitude = Math.floor(Math.log10(Number(m)) + e * Math.log10(2));
  while (compare(decimal(1n, magnitude), value) > 0) magnitude--;
  while (compare(decimal(1n, magnitude + 1), value) <= 0) magnitude++;
  for (let digits = 1; ; digits++) {
    const k = magnitude - digits + 1;
    // value / 10^k = num / den, and the whole numbers either side of it
    const [num, den] = k >= 0 ? [value[0], value[1] * pow10(k)] : [value[0] * pow10(-k), value[1]];
    const down = num / den;
    const up = num % den === 0n ? down : down + 1n;
    const [downInside, upInside] = [inside(decimal(down, k)), inside(decimal(up, k))];
    if (downInside && upInside && up !== down) {
      const side = 2n * num - (2n * down + 1n) * den; // the value against the midpoint of the two
      return writeDecimal(side < 0n || (side === 0n && down % 2n === 0n) ? down : up, k);
    }
    if (downInside) return writeDecimal(down, k);
    if (upInside) return writeDecimal(up, k);
  }
}

// d · 10^k as JavaScript writes numbers: plainly from 1e-7 up to 1e21,
// otherwise as 1.5e+30.
function writeDecimal(d, k) {
  let digits = d.toString();
  while (digits.length > 1 && digits.endsWith("0")) {
    digits = digits.slice(0, -1);
    k++;
  }
  const point = k + digits.length; // where the decimal point goes, from the first digit
  if (point > 21 || point < -5) {
    const rest = digits.length > 1 ? `.${digits.slice(1)}` : "";
    const exponent = point - 1;
    return `${digits[0]}${rest}e${exponent < 0 ? "-" : "+"}${Math.abs(exponent)}`;
  }
  if (k >= 0) return digits + "0".repeat(k);
  if (point > 0) return `${digits.slice(0, point)}.${digits.slice(point)}`;
  return `0.${"0".repeat(-point)}${digits}`;
}
