// Reading a binary format a field at a time: the WebAssembly module's
// sections and the DWARF debug information inside them. Every read past
// the end stops with an error that says what was being read and where.

// Stryker disable StringLiteral: the words of errors, which the tests check by example

export class FormatError extends Error {}

export class Reader {
  // `bytes` (a Uint8Array) read from `at`; `what` names it in errors, as
  // "the .debug_line section".
  constructor(bytes, what, at = 0) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.what = what;
    this.at = at;
  }
  get left() {
    return this.bytes.length - this.at;
  }
  fail(why) {
    throw new FormatError(`${this.what}, at byte ${this.at}: ${why}`);
  }
  need(count, field) {
    if (count > this.left) this.fail(`${field} needs ${count} bytes, and only ${this.left} ${this.left === 1 ? "is" : "are"} left`);
  }
  u8(field = "a byte") {
    this.need(1, field);
    return this.bytes[this.at++];
  }
  u16(field = "a 2-byte number") {
    this.need(2, field);
    const value = this.view.getUint16(this.at, true);
    this.at += 2;
    return value;
  }
  u32(field = "a 4-byte number") {
    this.need(4, field);
    const value = this.view.getUint32(this.at, true);
    this.at += 4;
    return value;
  }
  u64(field = "an 8-byte number") {
    this.need(8, field);
    const value = this.view.getBigUint64(this.at, true);
    this.at += 8;
    if (value > BigInt(Number.MAX_SAFE_INTEGER)) this.fail(`${field} is ${value}, too large`);
    return Number(value);
  }
  // An 8-byte constant: a number, or a BigInt where it is too large for one.
  u64Value(field = "an 8-byte number") {
    this.need(8, field);
    const value = this.view.getBigUint64(this.at, true);
    this.at += 8;
    return value > BigInt(Number.MAX_SAFE_INTEGER) ? value : Number(value);
  }
  // An unsigned LEB128 constant of up to 64 bits: a number, or a BigInt
  // where it is too large for one.
  ulebValue(field = "a number") {
    const { value } = this.#leb(field, 64);
    if (value >= 1n << 64n) this.fail(`${field} is ${value}, too large`);
    return value > BigInt(Number.MAX_SAFE_INTEGER) ? value : Number(value);
  }
  // An unsigned or signed LEB128 number, of at most `bits` bits.
  uleb(field = "a number", bits = 64) {
    const { value } = this.#leb(field, bits);
    if (value >= 1n << BigInt(bits) || value > BigInt(Number.MAX_SAFE_INTEGER)) this.fail(`${field} is ${value}, too large`);
    return Number(value);
  }
  sleb(field = "a number") {
    const { value, shift, last } = this.#leb(field, 64);
    return Number(last & 0x40 ? value - (1n << shift) : value);
  }
  // Its groups of 7 bits, low first, as an unsigned number: with how many
  // bits they make and the last byte, whose 0x40 is a signed number's sign.
  #leb(field, bits) {
    let value = 0n;
    let shift = 0n;
    for (;;) {
      const byte = this.u8(field);
      value |= BigInt(byte & 0x7f) << shift;
      shift += 7n;
      if (!(byte & 0x80)) return { value, shift, last: byte };
      if (shift >= BigInt(Math.ceil(bits / 7) * 7)) this.fail(`${field} is longer than ${bits} bits`);
    }
  }
  take(count, field = "bytes") {
    this.need(count, field);
    const part = this.bytes.subarray(this.at, this.at + count);
    this.at += count;
    return part;
  }
  // A string ended by a zero byte, in UTF-8.
  cstring(field = "a string") {
    const end = this.bytes.indexOf(0, this.at);
    if (end < 0) this.fail(`${field} has no end`);
    const text = utf8.decode(this.bytes.subarray(this.at, end));
    this.at = end + 1;
    return text;
  }
}

export const utf8 = new TextDecoder();

// The DWARF unit at `reader`'s place, which goes on after it: where it
// begins, the size of the offsets it holds (4, or 8 in the 64-bit
// format), and a reader of it alone, from after its length.
export function dwarfUnit(reader) {
  const offset = reader.at;
  let length = reader.u32("a unit's length");
  let offsetSize = 4;
  if (length === 0xffffffff) [length, offsetSize] = [reader.u64("a unit's length"), 8];
  reader.need(length, `the unit at byte ${offset}`);
  const end = reader.at + length;
  const unit = new Reader(reader.bytes.subarray(0, end), reader.what, reader.at);
  reader.at = end;
  return { offset, offsetSize, r: unit };
}
