// The program's current directory in memory (folder.mjs): files opened,
// made, read, written, moved in and removed as a native program's folder
// holds them; what a native open refuses, refused with the errno WASI
// gives for it.
//
//   node --test test/folder.test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { ERRNO, FILE_LIMIT, Folder } from "../common/folder.mjs";

const READ = 1n << 1n;
const WRITE = 1n << 6n;
const [CREAT, EXCL, TRUNC, DIRECTORY, APPEND] = [1, 4, 8, 2, 1];
const bytes = (text) => new TextEncoder().encode(text);
const text = (array) => new TextDecoder().decode(array);

test("opening: a file there, or made; what a native open refuses, refused", () => {
  const given = bytes("1 2 3\n");
  const folder = new Folder(new Map([["dane.txt", given]]));
  const opened = (path, oflags = 0, rights = READ) => folder.openFile(path, oflags, rights, 0).errno;
  for (const [path, oflags, errno] of [
    ["dane.txt", 0, ERRNO.SUCCESS],
    ["./dane.txt", 0, ERRNO.SUCCESS],
    ["brak.txt", 0, ERRNO.NOENT],
    ["sub/dane.txt", 0, ERRNO.NOENT], // (no folder in it)
    ["../dane.txt", 0, ERRNO.NOENT],
    ["dane.txt", CREAT | EXCL, ERRNO.EXIST],
    ["dane.txt", DIRECTORY, ERRNO.NOTDIR],
    [".", 0, ERRNO.ISDIR],
    ["nowy.txt", CREAT, ERRNO.SUCCESS],
  ])
    assert.equal(opened(path, oflags), errno, `${path} ${oflags}`);
  assert.deepEqual([...folder.files.keys()], ["dane.txt", "nowy.txt"]);
  assert.equal(folder.files.get("dane.txt"), given, "a file opened to read is the same bytes");
  assert.equal(folder.statPath("nowy.txt").size, 0);
});

test("reading and writing: from where it is, a write making a new array, append at the end, truncation, seeking, the size bound", () => {
  const given = bytes("abcdef");
  const folder = new Folder(new Map([["a.txt", given]]));
  const { fd } = folder.openFile("a.txt", 0, READ | WRITE, 0);
  assert.equal(text(folder.read(fd, 2)), "ab");
  assert.equal(text(folder.read(fd, 10)), "cdef");
  assert.equal(folder.read(fd, 10).length, 0); // the end
  assert.deepEqual(folder.seek(fd, 1n, 0), { errno: ERRNO.SUCCESS, at: 1 });
  assert.deepEqual(folder.write(fd, [bytes("XY"), bytes("Z")]), { errno: ERRNO.SUCCESS, written: 3 });
  assert.equal(text(folder.files.get("a.txt")), "aXYZef");
  assert.equal(text(given), "abcdef", "the bytes given are never changed");
  assert.deepEqual(folder.seek(fd, -1n, 2), { errno: ERRNO.SUCCESS, at: 5 });
  assert.equal(folder.seek(fd, -10n, 1).errno, ERRNO.INVAL);
  const appended = folder.openFile("a.txt", 0, WRITE, APPEND).fd;
  folder.write(appended, [bytes("!")]);
  assert.equal(text(folder.files.get("a.txt")), "aXYZef!");
  assert.equal(folder.read(appended, 1), ERRNO.BADF, "not opened to read");
  assert.equal(folder.write(folder.openFile("a.txt", 0, READ, 0).fd, [bytes("x")]).errno, ERRNO.BADF, "not opened to write");
  const emptied = folder.openFile("a.txt", TRUNC, WRITE, 0).fd;
  assert.equal(folder.files.get("a.txt").length, 0);
  assert.equal(folder.write(emptied, [new Uint8Array(FILE_LIMIT)]).errno, ERRNO.SUCCESS);
  assert.equal(folder.write(emptied, [new Uint8Array(1)]).errno, ERRNO.FBIG);
  assert.equal(folder.close(emptied), ERRNO.SUCCESS);
  assert.equal(folder.close(emptied), ERRNO.BADF);
  assert.equal(folder.remove("a.txt"), ERRNO.SUCCESS);
  assert.equal(folder.remove("a.txt"), ERRNO.NOENT);
  assert.equal(folder.statPath("a.txt").errno, ERRNO.NOENT);
  assert.deepEqual(folder.statPath("."), { errno: ERRNO.SUCCESS, directory: true, size: 0 });
});
