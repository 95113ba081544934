// A program in a link: its code, and the input typed to it if the learner
// chose so, compressed into the part of the page's address after "#",
// which a browser never sends to a server. The address
// #<name>?kod=<data> opens program <name> with that code; <data> is
// {"source", "input"} as JSON, compressed (deflate, raw) and in base64url.
// No DOM.

const KEY = "?kod=";

// The address's part after "#" for program `name` with `source` and, if
// given, `input` (text).
export async function sharedAddress(name, source, input = "") {
  const json = new TextEncoder().encode(JSON.stringify(input ? { source, input } : { source }));
  return `${name}${KEY}${toBase64Url(await transformed(json, new CompressionStream("deflate-raw")))}`;
}

// What an address's part after "#" holds: { name, shared }, where shared is
// null for a program's name alone, { source, input } for a program in a
// link, and { broken: why } for a link cut short or changed.
export async function readAddress(hash) {
  const at = hash.indexOf(KEY);
  if (at === -1) return { name: hash, shared: null };
  const name = hash.slice(0, at);
  try {
    const json = new TextDecoder("utf-8", { fatal: true }).decode(await transformed(fromBase64Url(hash.slice(at + KEY.length)), new DecompressionStream("deflate-raw")));
    const { source, input = "" } = JSON.parse(json);
    if (typeof source !== "string" || typeof input !== "string") throw new Error("no program's code in it");
    return { name, shared: { source, input } };
  } catch (e) {
    return { name, shared: { broken: String(e?.message ?? e) } };
  }
}

// The bytes `bytes` through a (de)compression stream.
export async function transformed(bytes, stream) {
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {}); // (its error is the reader's too)
  writer.close().catch(() => {});
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

// Bytes from base64 and back. (Uint8Array.from(atob(text), f) first makes
// an array of every character: for the compiler's 27 MB, 2.8 s in
// Chromium and 4.4 s in Firefox, and hundreds of MB more at its peak; a
// loop takes a tenth of it.)
export function fromBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

const toBase64Url = (bytes) => toBase64(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error("not base64url");
  return fromBase64(text.replace(/-/g, "+").replace(/_/g, "/"));
}
