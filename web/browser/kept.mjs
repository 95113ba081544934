// What the editor's page keeps in the browser between its openings, where
// the browser allows it (IndexedDB, in the page: WebKit refuses it to a
// worker started from a file:// page's blob): the compiler's files
// unpacked, and the headers it has precompiled, so that the next opening
// neither unpacks those files again nor compiles those headers. All of it
// under the compiler's identity (web/tools/build.mjs): a page with another
// compiler finds none of it, throws it away, and keeps its own.
//
// A file is kept in pieces, each written and read in a task of its own, so
// that the page is never held up for long (and as ArrayBuffers: WebKit
// refuses to keep a Blob of a file:// page). Its record, written after its
// last piece and taken away before its first is written again, says how
// many there are: a file half written when the page was closed is not read.
const DATABASE = "edytor-kompilator";

const done = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
const finished = (transaction) =>
  new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = transaction.onabort = () => reject(transaction.error);
  });

// The store kept for the compiler `identity`, or null where the browser
// keeps nothing for this page. Files are named "<kind>/<name>".
export async function keptStore(identity) {
  let db = null;
  try {
    const opening = indexedDB.open(DATABASE, 1);
    opening.onupgradeneeded = () => {
      opening.result.createObjectStore("files"); // a file's name: { pieces, at }
      opening.result.createObjectStore("pieces"); // [a file's name, i]: an ArrayBuffer
      opening.result.createObjectStore("identity"); // 0: the compiler's
    };
    db = await done(opening);
    const tx = db.transaction(["identity", "files", "pieces"], "readwrite");
    if ((await done(tx.objectStore("identity").get(0))) !== identity) {
      tx.objectStore("files").clear();
      tx.objectStore("pieces").clear();
      tx.objectStore("identity").put(identity, 0);
    }
    await finished(tx);
  } catch {
    db?.close();
    return null;
  }
  const files = (mode) => db.transaction("files", mode).objectStore("files");
  return {
    // The files of `kind` kept whole, each { name, at } (when it was
    // kept), the oldest first.
    async list(kind) {
      const range = IDBKeyRange.bound(`${kind}/`, `${kind}/\uffff`);
      const store = files("readonly");
      const [names, records] = await Promise.all([done(store.getAllKeys(range)), done(store.getAll(range))]);
      return names.map((name, i) => ({ name: name.slice(kind.length + 1), at: records[i].at })).sort((a, b) => a.at - b.at);
    },
    // The pieces of the file, in order; it throws where one is not there.
    async *read(kind, name) {
      const record = await done(files("readonly").get(`${kind}/${name}`));
      for (let i = 0; i < (record?.pieces ?? 0); i++) {
        const piece = await done(db.transaction("pieces").objectStore("pieces").get([`${kind}/${name}`, i]));
        if (!(piece instanceof ArrayBuffer)) throw new Error(`piece ${i} of ${kind}/${name} is not kept`);
        yield piece;
      }
    },
    // The file written anew: `add(piece)` for each piece (an ArrayBuffer),
    // in order, then `end()`.
    writer(kind, name) {
      const key = `${kind}/${name}`;
      let count = 0;
      return {
        async add(piece) {
          const tx = db.transaction(["files", "pieces"], "readwrite");
          if (count === 0) tx.objectStore("files").delete(key);
          tx.objectStore("pieces").put(piece, [key, count++]);
          await finished(tx);
        },
        async end() {
          const tx = db.transaction("files", "readwrite");
          tx.objectStore("files").put({ pieces: count, at: Date.now() }, key);
          await finished(tx);
        },
      };
    },
    // The file, and its pieces, thrown away.
    async remove(kind, name) {
      const key = `${kind}/${name}`;
      const tx = db.transaction(["files", "pieces"], "readwrite");
      tx.objectStore("files").delete(key);
      tx.objectStore("pieces").delete(IDBKeyRange.bound([key, 0], [key, Infinity]));
      await finished(tx);
    },
  };
}
