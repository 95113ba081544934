// The program's current directory, in memory: the files it starts with (a
// teacher's, beside the program's main.cpp), which it reads, writes,
// creates and removes as a native program does the files of its folder
// (std::ifstream, std::ofstream, fopen). wasi.mjs gives it to the program
// as the directory preopened as fd 3, named "."; each file opened is an fd
// from 4 on. A file holds at most FILE_LIMIT bytes: a write past that fails
// (errno EFBIG), as a native write past `ulimit -f` would. No DOM.
export const FILE_LIMIT = 1 << 20;
export const DIRECTORY_FD = 3;

// The WASI errors it gives (wasi/api.h's __WASI_ERRNO_*), and what it reads
// of a call's flags (its __WASI_OFLAGS_* and __WASI_FDFLAGS_*).
export const ERRNO = { SUCCESS: 0, BADF: 8, EXIST: 20, FBIG: 22, INVAL: 28, ISDIR: 31, NOENT: 44, NOTDIR: 54 };
const CREAT = 1;
const DIRECTORY = 2;
const EXCL = 4;
const TRUNC = 8;
const APPEND = 1;
// The rights to read and to write a file (__WASI_RIGHTS_FD_READ, _FD_WRITE).
export const RIGHT_FD_READ = 1n << 1n;
export const RIGHT_FD_WRITE = 1n << 6n;

export class Folder {
  // `files`: a Map of each file's name to its bytes, which the run's files
  // replace (never change in place): what it holds after the run is the
  // folder as the program left it.
  constructor(files = new Map()) {
    this.files = files;
    this.open = new Map(); // fd: { name, at, append, read, write }
    this.next = DIRECTORY_FD + 1;
  }

  // The name of `path` in the folder, or null for one outside it or in a
  // folder of its own (the directory holds files only).
  static nameOf(path) {
    const parts = path.split("/").filter((part) => part !== "" && part !== ".");
    return parts.length === 1 && parts[0] !== ".." ? parts[0] : parts.length === 0 ? "." : null;
  }

  // path_open: { errno, fd }.
  openFile(path, oflags, rights, fdflags) {
    const name = Folder.nameOf(path);
    if (name === null) return { errno: ERRNO.NOENT };
    if (name === ".") return { errno: oflags & DIRECTORY ? ERRNO.INVAL : ERRNO.ISDIR };
    const exists = this.files.has(name);
    if (oflags & DIRECTORY) return { errno: exists ? ERRNO.NOTDIR : ERRNO.NOENT };
    if (!exists && !(oflags & CREAT)) return { errno: ERRNO.NOENT };
    if (exists && oflags & CREAT && oflags & EXCL) return { errno: ERRNO.EXIST };
    if (!exists || oflags & TRUNC) this.files.set(name, new Uint8Array(0));
    const fd = this.next++;
    this.open.set(fd, { name, at: 0, append: Boolean(fdflags & APPEND), read: Boolean(rights & RIGHT_FD_READ), write: Boolean(rights & RIGHT_FD_WRITE) });
    return { errno: ERRNO.SUCCESS, fd };
  }

  // fd_read: the bytes read, at most `max`, or an errno.
  read(fd, max) {
    const file = this.open.get(fd);
    if (!file?.read) return ERRNO.BADF;
    const bytes = this.files.get(file.name) ?? new Uint8Array(0);
    const part = bytes.subarray(file.at, Math.min(file.at + max, bytes.length));
    file.at += part.length;
    return part;
  }

  // fd_write of `bytes` (Uint8Arrays, one after another): { errno, written }.
  write(fd, parts) {
    const file = this.open.get(fd);
    if (!file?.write) return { errno: ERRNO.BADF, written: 0 };
    let bytes = this.files.get(file.name) ?? new Uint8Array(0);
    if (file.append) file.at = bytes.length;
    const length = parts.reduce((sum, part) => sum + part.length, 0);
    if (file.at + length > FILE_LIMIT) return { errno: ERRNO.FBIG, written: 0 };
    const grown = new Uint8Array(Math.max(bytes.length, file.at + length));
    grown.set(bytes);
    for (const part of parts) {
      grown.set(part, file.at);
      file.at += part.length;
    }
    this.files.set(file.name, grown);
    return { errno: ERRNO.SUCCESS, written: length };
  }

  // fd_seek, `offset` a BigInt from `whence` (0 the start, 1 where it is, 2
  // the end): { errno, at }.
  seek(fd, offset, whence) {
    const file = this.open.get(fd);
    if (!file) return { errno: ERRNO.BADF };
    const from = [0, file.at, this.files.get(file.name)?.length ?? 0][whence];
    const at = from === undefined ? -1 : from + Number(offset);
    if (at < 0) return { errno: ERRNO.INVAL };
    file.at = at;
    return { errno: ERRNO.SUCCESS, at };
  }

  close(fd) {
    return this.open.delete(fd) ? ERRNO.SUCCESS : ERRNO.BADF;
  }

  // What fd_filestat_get and path_filestat_get tell of a file, or the
  // directory ("."): { errno, directory, size }.
  statOf(name) {
    if (name === ".") return { errno: ERRNO.SUCCESS, directory: true, size: 0 };
    if (name === null || !this.files.has(name)) return { errno: ERRNO.NOENT };
    return { errno: ERRNO.SUCCESS, directory: false, size: this.files.get(name).length };
  }
  stat(fd) {
    if (fd === DIRECTORY_FD) return this.statOf(".");
    const file = this.open.get(fd);
    return file ? this.statOf(file.name) : { errno: ERRNO.BADF };
  }
  statPath(path) {
    return this.statOf(Folder.nameOf(path));
  }

  // path_unlink_file.
  remove(path) {
    const name = Folder.nameOf(path);
    if (name === ".") return ERRNO.ISDIR;
    return name !== null && this.files.delete(name) ? ERRNO.SUCCESS : ERRNO.NOENT;
  }

  isFile(fd) {
    return this.open.has(fd);
  }
}
