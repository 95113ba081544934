// Values as the step by step view shows them (web/common/values.mjs): whole
// numbers as written, and floats, doubles and quads as the shortest decimal
// that reads back to them, the nearest of those, ties to even.
//
//   node --test test/values.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { showValue } from "../common/values.mjs";

// A value's bits, as the memory holds them, from a number.
const bitsOf = (bits, value) => {
  const view = new DataView(new ArrayBuffer(8));
  if (bits === 32) view.setFloat32(0, value);
  else view.setFloat64(0, value);
  return bits === 32 ? BigInt(view.getUint32(0)) : view.getBigUint64(0);
};
// A binary128 from its sign, unbiased exponent and 112 bits of fraction.
const quad = (sign, exponent, fraction) => (BigInt(sign) << 127n) | (BigInt(exponent + 16383) << 112n) | fraction;

test("values as a learner reads them: the shortest decimal that reads back to the same value", () => {
  const float = { kind: "float", bits: 32 };
  const double = { kind: "float", bits: 64 };
  const long = { kind: "float", bits: 128 };
  for (const [variable, raw, shown] of [
    [float, bitsOf(32, 0.1), "0.1"], // not 0.100000001
    [float, bitsOf(32, 1 / 3), "0.33333334"],
    [float, bitsOf(32, 6), "6"],
    [float, bitsOf(32, -7.25), "-7.25"],
    [float, bitsOf(32, 3.4028234663852886e38), "3.4028235e+38"], // the largest float
    [float, bitsOf(32, 1e-45), "1e-45"], // the least subnormal
    [float, bitsOf(32, 2 ** -126), "1.1754944e-38"], // the least normal: a power of 2, closer below
    [float, bitsOf(32, 16777216), "16777216"],
    [float, bitsOf(32, 123456789), "123456790"],
    // powers of two, where the gap below is half the one above
    [float, bitsOf(32, 2 ** 87), "1.5474251e+26"],
    [float, bitsOf(32, 2 ** -96), "1.2621775e-29"],
    [float, bitsOf(32, 2 ** 90), "1.2379401e+27"],
    [float, bitsOf(32, 2097152.25), "2097152.2"], // a tie: to the even digit
    [double, bitsOf(64, 2 ** 1023), "8.98846567431158e+307"],
    [float, bitsOf(32, 1e21), "1e+21"],
    [float, bitsOf(32, 1e-7), "1e-7"],
    [float, bitsOf(32, 0.000015), "0.000015"],
    [float, bitsOf(32, -0), "-0"],
    [float, bitsOf(32, Infinity), "inf"],
    [float, bitsOf(32, -Infinity), "-inf"],
    [float, bitsOf(32, NaN), "nan"],
    [double, bitsOf(64, 0.1), "0.1"],
    [double, bitsOf(64, 5e-324), "5e-324"],
    [double, bitsOf(64, 1.7976931348623157e308), "1.7976931348623157e+308"],
    [long, quad(0, 0, 0n), "1"],
    [long, quad(0, 5, 1n << 109n), "36"], // 36 = 1.001b × 2^5
    [long, quad(1, -1, 0n), "-0.5"],
    [long, quad(0, 16383, (1n << 112n) - 1n), "1.189731495357231765085759326628007e+4932"], // the largest
    [long, 1n, "6e-4966"], // the least subnormal
    [long, quad(0, -4, 0x999999999999999999999999999an), "0.1"], // 0.1L
    [{ kind: "signed", bits: 32 }, -5, "-5"],
    [{ kind: "unsigned", bits: 64 }, 18446744073709551615n, "18446744073709551615"],
    [{ kind: "signed", bits: 64 }, 18446744073709551615n, "-1"],
    [{ kind: "bool", bits: 8 }, 1, "true"],
  ])
    assert.equal(showValue(variable, raw), shown, `${variable.kind} ${variable.bits}: ${raw}`);
});

// A float's, double's or quad's bits as m · 2^e, and whether the gap below
// it is half the one above (a power of two).
function parts(bits, raw) {
  const [exponentBits, fractionBits] = { 32: [8, 23], 64: [11, 52], 128: [15, 112] }[bits];
  const fraction = raw & ((1n << BigInt(fractionBits)) - 1n);
  const biased = Number((raw >> BigInt(fractionBits)) & ((1n << BigInt(exponentBits)) - 1n));
  const bias = 2 ** (exponentBits - 1) - 1;
  const m = biased === 0 ? fraction : fraction | (1n << BigInt(fractionBits));
  return { m, e: (biased === 0 ? 1 : biased) - bias - fractionBits, boundary: fraction === 0n && biased > 1 };
}

// Checks a positive value as shown against the rule, from the decimal
// written: it reads back (lies in the value's rounding interval), no decimal
// of a digit fewer does, and of the two of as many digits either side of the
// value it is the nearest that reads back, ties to an even last digit.
function assertShortest(shown, { m, e, boundary }, what) {
  const match = /^(\d+)(?:\.(\d+))?(?:e([-+]\d+))?$/.exec(shown);
  assert.ok(match, `${what}: ${shown}`);
  let digits = BigInt(match[1] + (match[2] ?? ""));
  let k = Number(match[3] ?? 0) - (match[2]?.length ?? 0);
  while (digits % 10n === 0n) [digits, k] = [digits / 10n, k + 1];
  const ratio = (x, base, p) => (p >= 0 ? [x * base ** BigInt(p), 1n] : [x, base ** BigInt(-p)]);
  const compare = ([a, b], [c, d]) => Math.sign(Number(a * d - c * b));
  const value = ratio(4n * m, 2n, e - 2);
  const low = ratio(4n * m - (boundary ? 1n : 2n), 2n, e - 2);
  const high = ratio(4n * m + 2n, 2n, e - 2);
  const readsBack = (d, p) => {
    const [below, above] = [compare(ratio(d, 10n, p), low), compare(ratio(d, 10n, p), high)];
    return m % 2n === 0n ? below >= 0 && above <= 0 : below > 0 && above < 0;
  };
  assert.ok(readsBack(digits, k), `${what}: ${shown} does not read back`);
  let magnitude = 0; // 10^magnitude <= value < 10^(magnitude + 1)
  while (compare(ratio(1n, 10n, magnitude), value) > 0) magnitude--;
  while (compare(ratio(1n, 10n, magnitude + 1), value) <= 0) magnitude++;
  const either = (count) => {
    const p = magnitude - count + 1;
    const [x, y] = p >= 0 ? [value[0], value[1] * 10n ** BigInt(p)] : [value[0] * 10n ** BigInt(-p), value[1]];
    const down = x / y;
    return { p, down, up: x % y === 0n ? down : down + 1n, side: 2n * x - (2n * down + 1n) * y };
  };
  const n = digits.toString().length;
  if (n > 1) {
    const { p, down, up } = either(n - 1);
    assert.ok(!readsBack(down, p) && !readsBack(up, p), `${what}: ${shown} has a digit more than it needs`);
  }
  const { p, down, up, side } = either(n);
  if (up !== down && readsBack(down, p) && readsBack(up, p)) {
    const nearest = side < 0n || (side === 0n && down % 2n === 0n) ? down : up;
    assert.equal(compare(ratio(nearest, 10n, p), ratio(digits, 10n, k)), 0, `${what}: ${shown} is not the nearest`);
  }
}

// The same numbers each run: a small linear congruential generator.
function* randomBits(count, bits, seed = 12345n) {
  const mask = (1n << BigInt(bits)) - 1n;
  for (let i = 0; i < count; i++) {
    seed = (seed * 6364136223846793005n + 1442695040888963407n) & ((1n << 64n) - 1n);
    yield (bits === 64 ? seed : seed >> 32n) & mask;
  }
}

test("values in their shortest form: every float power of two, a sample of floats, quads around 1", () => {
  const cases = [];
  for (let biased = 1; biased < 255; biased++) cases.push([32, BigInt(biased) << 23n]);
  for (const raw of randomBits(20000, 32)) if ((raw >> 23n) % 256n !== 255n && raw % (1n << 31n) !== 0n) cases.push([32, raw % (1n << 31n)]);
  for (let p = -300; p <= 300; p++) cases.push([128, quad(0, p, 0n)]);
  for (const [bits, raw] of cases) {
    const shown = showValue({ kind: "float", bits }, raw);
    assertShortest(shown, parts(bits, raw), `binary${bits} ${raw.toString(16)}`);
  }
});

test("powers of ten, where a logarithm in floating point may miss the number's magnitude by one", () => {
  const view = new DataView(new ArrayBuffer(8));
  for (let p = -320; p <= 308; p++) {
    for (const x of [Number(`1e${p}`), Number(`9.999999999999999e${p}`), Number(`1.0000000000000002e${p}`)]) {
      if (x === 0 || !Number.isFinite(x)) continue;
      view.setFloat64(0, x);
      assert.equal(showValue({ kind: "float", bits: 64 }, view.getBigUint64(0)), String(x), String(x));
    }
  }
  const float = new DataView(new ArrayBuffer(4));
  for (let p = -45; p <= 38; p++) {
    float.setFloat32(0, Number(`1e${p}`));
    const raw = BigInt(float.getUint32(0));
    if (raw === 0n) continue;
    const shown = showValue({ kind: "float", bits: 32 }, raw);
    assert.equal(Math.fround(Number(shown)), float.getFloat32(0), shown); // reads back
    const mantissa = shown.split("e")[0];
    assert.ok(!(shown.includes("e") || mantissa.includes(".")) || !mantissa.endsWith("0"), `${shown}: a trailing zero`);
  }
});

test("doubles as JavaScript writes them", () => {
  const view = new DataView(new ArrayBuffer(8));
  for (const raw of randomBits(50000, 64)) {
    view.setBigUint64(0, raw);
    const x = view.getFloat64(0);
    if (!Number.isFinite(x)) continue;
    const expected = Object.is(x, -0) ? "-0" : String(x).replace("Infinity", "inf");
    assert.equal(showValue({ kind: "float", bits: 64 }, raw), expected, raw.toString(16));
  }
});

test("a char as C++ writes it: the character, its escape, or its code", () => {
  const rows = [
    [0x61, "'a'"], [0x20, "' '"], [0x7e, "'~'"], [0, "'\\0'"], [9, "'\\t'"], [10, "'\\n'"], [13, "'\\r'"],
    [39, "'\\''"], [92, "'\\\\'"], [0x1f, "'\\x1f'"], [0x7f, "'\\x7f'"], [0x05, "'\\x05'"], [0xc5, "'\\xc5'"],
  ];
  for (const [raw, shown] of rows) assert.equal(showValue({ kind: "char", bits: 8 }, raw), shown, String(raw));
});
