// Values as a learner expects to see them, from their bits: a whole
// number as written, true or false, a char as a character literal, and a floating-point one (float,
// double, and the long double of wasm32) as the shortest decimal that reads
// back to it. The step by step view shows its variables so.

// A char as C++ writes it: 'a', '\n', '\x7f'.
const CHARS = { 0: "\\0", 9: "\\t", 10: "\\n", 13: "\\r", 39: "\\'", 92: "\\\\" };

// The IEEE formats of float (binary32), double (binary64) and the long double
// of wasm32 (binary128): the bits of the exponent and of the significand.
const FORMATS = { 32: [8, 23], 64: [11, 52], 128: [15, 112] };

// A value as a learner expects to see it: a whole number as written, true or
// false, and a floating-point one in the shortest form that reads back to it
// (0.1, not 0.100000001), as "1e+30" when it is long.
export function showValue({ kind, bits }, raw) {
  if (kind === "bool") return raw ? "true" : "false";
  if (kind === "char") return `'${CHARS[raw] ?? (raw >= 0x20 && raw < 0x7f ? String.fromCharCode(raw) : `\\x${raw.toString(16).padStart(2, "0")}`)}'`;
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
// otherwise as 1.5e+30. (d may end with a zero where rounding up carried
// into a new digit: 10 · 10^-321 is 1e-320.)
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
