// Numbers in the page's Polish texts, as Polish writes them, and the word
// that goes with a number in the form the number asks for. No DOM.

// A number as Polish writes it: from five digits on in groups of three, apart
// by a non-breaking space (12 900, 10 338 075), so that a line never breaks
// inside it; four digits and fewer as they are (7919, 1000); a fraction after
// a comma. Intl.NumberFormat("pl") writes them so too, where the browser has
// its Polish data; this writes them so everywhere.
export function polishNumber(n) {
  const [whole, fraction] = String(Math.abs(n)).split(".");
  const grouped = whole.length < 5 ? whole : whole.replace(/\B(?=(\d{3})+$)/g, "\u00a0");
  return `${n < 0 ? "-" : ""}${grouped}${fraction === undefined ? "" : `,${fraction}`}`;
}

// The Polish plural's three forms: 1 krok, 2 kroki, 5 kroków (and 12, 13,
// 14 kroków, but 22, 23, 24 kroki).
export const plural = (n, one, few, many) =>
  n === 1 ? one : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? few : many;

// A number and its word: 1 krok, 22 kroki, 12 900 kroków.
export const counted = (n, one, few, many) => `${polishNumber(n)} ${plural(n, one, few, many)}`;

// Words in a list as Polish writes one: "7", "7 i 9", "7, 9 i 12".
export const listed = (words) => (words.length < 2 ? words.join("") : `${words.slice(0, -1).join(", ")} i ${words.at(-1)}`);

// A size in bytes as the page's texts say it: 1 MiB, 512 KiB.
export const sizeWords = (n) => (n % 2 ** 20 === 0 ? `${n / 2 ** 20} MiB` : `${n / 2 ** 10} KiB`);
