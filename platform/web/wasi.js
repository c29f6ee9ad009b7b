// The few WASI (preview 1) calls a command-line program of ours makes, for a browser page: arguments, the
// clocks, random bytes, stdout and stderr into strings, an exit code, and files to read: the ones the page
// hands over, by absolute path, under the one directory "/" the program is given. Nothing can be written
// but stdout and stderr, and any call not served here answers ENOSYS.

const ESUCCESS = 0;
const EBADF = 8;
const EINVAL = 28;
const ENOSYS = 52;
const ESPIPE = 70;
const EISDIR = 31;
const ENOENT = 44;
const EROFS = 69;
const FILETYPE_CHARACTER_DEVICE = 2;
const FILETYPE_DIRECTORY = 3;
const FILETYPE_REGULAR_FILE = 4;
const OFLAGS_CREATE_DIRECTORY_EXCLUSIVE_TRUNCATE = 0xd;
const ROOT = 3;

// proc_exit unwinds the program's stack through this.
class Exit {
  constructor(code) {
    this.code = code;
  }
}

export class WasiProgram {
  // `files`: absolute path -> Uint8Array, what the program may read.
  constructor(args, env = {}, files = {}) {
    this.args = args.map((a) => new TextEncoder().encode(a + "\0"));
    this.env = Object.entries(env).map(([k, v]) => new TextEncoder().encode(`${k}=${v}\0`));
    this.out = [[], [], []];
    this.memory = null;
    this.files = files;
    this.open = new Map();
    this.nextFd = ROOT + 1;
    // When set, (fd, bytes) receives stdout and stderr as written, in place of keeping them.
    this.onOutput = null;
  }

  // Instantiates a WASI reactor (no _start; _initialize runs its constructors) with further import modules
  // beside WASI's; resolves to its instance, ready for calls.
  async startReactor(module, more = {}) {
    const instance = await WebAssembly.instantiate(module, { ...more, wasi_snapshot_preview1: this.imports() });
    this.memory = instance.exports.memory;
    instance.exports._initialize?.();
    return instance;
  }

  // Runs the module's _start; resolves to { code, stdout, stderr, seconds }.
  async run(module) {
    const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: this.imports() });
    this.memory = instance.exports.memory;
    const started = performance.now();
    let code = 0;
    try {
      instance.exports._start();
    } catch (e) {
      if (!(e instanceof Exit)) throw e;
      code = e.code;
    }
    const seconds = (performance.now() - started) / 1000;
    return { code, stdout: this.text(1), stderr: this.text(2), stdoutBase64: this.base64(1), seconds };
  }

  bytesOf(fd) {
    const chunks = this.out[fd];
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    return all;
  }

  text(fd) {
    return new TextDecoder().decode(this.bytesOf(fd));
  }

  // The bytes as they were written (a program may write binary data), for a driver outside the page.
  base64(fd) {
    const all = this.bytesOf(fd);
    let binary = "";
    for (let at = 0; at < all.length; at += 32768) binary += String.fromCharCode(...all.subarray(at, at + 32768));
    return btoa(binary);
  }

  view() {
    return new DataView(this.memory.buffer);
  }

  bytes() {
    return new Uint8Array(this.memory.buffer);
  }

  // Lays a list of NUL-terminated strings out as WASI's *_get calls want them.
  putStrings(list, pointers, buffer) {
    const v = this.view();
    const b = this.bytes();
    for (const s of list) {
      v.setUint32(pointers, buffer, true);
      b.set(s, buffer);
      pointers += 4;
      buffer += s.length;
    }
    return ESUCCESS;
  }

  putSizes(list, count, size) {
    const v = this.view();
    v.setUint32(count, list.length, true);
    v.setUint32(size, list.reduce((n, s) => n + s.length, 0), true);
    return ESUCCESS;
  }

  string(pointer, length) {
    return new TextDecoder().decode(this.bytes().subarray(pointer, pointer + length));
  }

  // WASI's filestat: device, inode, type, links, size, three times.
  putStat(out, type, size) {
    const v = this.view();
    for (let at = 0; at < 64; at += 8) v.setBigUint64(out + at, 0n, true);
    v.setUint8(out + 16, type);
    v.setBigUint64(out + 24, 1n, true);
    v.setBigUint64(out + 32, BigInt(size), true);
    return ESUCCESS;
  }

  lookup(dir, pointer, length) {
    if (dir !== ROOT) return null;
    const path = "/" + this.string(pointer, length).replace(/^\/+/, "");
    return this.files[path] ? path : null;
  }

  fileImports() {
    return {
      fd_prestat_get: (fd, out) => {
        if (fd !== ROOT) return EBADF;
        this.view().setUint32(out, 0, true);
        this.view().setUint32(out + 4, 1, true);
        return ESUCCESS;
      },
      fd_prestat_dir_name: (fd, pointer, length) => {
        if (fd !== ROOT || length < 1) return EBADF;
        this.bytes()[pointer] = "/".charCodeAt(0);
        return ESUCCESS;
      },
      path_open: (dir, lookupFlags, pointer, length, oflags, rightsBase, rightsInherited, fdflags, out) => {
        if (dir !== ROOT) return EBADF;
        if (oflags & OFLAGS_CREATE_DIRECTORY_EXCLUSIVE_TRUNCATE) return this.lookup(dir, pointer, length) ? EISDIR : EROFS;
        const path = this.lookup(dir, pointer, length);
        if (!path) return ENOENT;
        const fd = this.nextFd++;
        this.open.set(fd, { data: this.files[path], at: 0 });
        this.view().setUint32(out, fd, true);
        return ESUCCESS;
      },
      path_filestat_get: (dir, lookupFlags, pointer, length, out) => {
        const path = this.lookup(dir, pointer, length);
        return path ? this.putStat(out, FILETYPE_REGULAR_FILE, this.files[path].length) : ENOENT;
      },
      fd_filestat_get: (fd, out) => {
        if (fd === ROOT) return this.putStat(out, FILETYPE_DIRECTORY, 0);
        const f = this.open.get(fd);
        return f ? this.putStat(out, FILETYPE_REGULAR_FILE, f.data.length) : EBADF;
      },
      fd_read: (fd, iovs, count, read) => {
        const f = fd === 0 ? { data: new Uint8Array(0), at: 0 } : this.open.get(fd);
        if (!f) return EBADF;
        const v = this.view();
        let total = 0;
        for (let i = 0; i < count; ++i) {
          const base = v.getUint32(iovs + 8 * i, true);
          const length = v.getUint32(iovs + 8 * i + 4, true);
          const piece = f.data.subarray(f.at, f.at + length);
          this.bytes().set(piece, base);
          f.at += piece.length;
          total += piece.length;
          if (piece.length < length) break;
        }
        v.setUint32(read, total, true);
        return ESUCCESS;
      },
      fd_seek: (fd, offset, whence, out) => {
        if (fd <= 2) return ESPIPE;
        const f = this.open.get(fd);
        if (!f) return EBADF;
        const base = [0, f.at, f.data.length][whence];
        const at = base + Number(offset);
        if (base === undefined || at < 0) return EINVAL;
        f.at = at;
        this.view().setBigUint64(out, BigInt(at), true);
        return ESUCCESS;
      },
      fd_tell: (fd, out) => {
        const f = this.open.get(fd);
        if (!f) return EBADF;
        this.view().setBigUint64(out, BigInt(f.at), true);
        return ESUCCESS;
      },
      fd_fdstat_get: (fd, out) => {
        const type = fd <= 2 ? FILETYPE_CHARACTER_DEVICE
          : fd === ROOT ? FILETYPE_DIRECTORY
          : this.open.has(fd) ? FILETYPE_REGULAR_FILE : 0;
        if (!type) return EBADF;
        const v = this.view();
        v.setUint8(out, type);
        v.setUint16(out + 2, 0, true);
        v.setBigUint64(out + 8, 0xffffffffn, true);
        v.setBigUint64(out + 16, 0xffffffffn, true);
        return ESUCCESS;
      },
      fd_close: (fd) => (fd <= 2 || this.open.delete(fd) ? ESUCCESS : EBADF),
    };
  }

  imports() {
    const served = {
      args_sizes_get: (count, size) => this.putSizes(this.args, count, size),
      args_get: (pointers, buffer) => this.putStrings(this.args, pointers, buffer),
      environ_sizes_get: (count, size) => this.putSizes(this.env, count, size),
      environ_get: (pointers, buffer) => this.putStrings(this.env, pointers, buffer),
      clock_res_get: (id, out) => {
        this.view().setBigUint64(out, 1000n, true);
        return ESUCCESS;
      },
      clock_time_get: (id, precision, out) => {
        // 0 is the realtime clock; the others count from the page's start.
        const ms = id === 0 ? Date.now() : performance.now();
        this.view().setBigUint64(out, BigInt(Math.round(ms * 1e6)), true);
        return ESUCCESS;
      },
      random_get: (buffer, length) => {
        for (let at = 0; at < length; at += 65536) {
          crypto.getRandomValues(new Uint8Array(this.memory.buffer, buffer + at, Math.min(65536, length - at)));
        }
        return ESUCCESS;
      },
      fd_write: (fd, iovs, count, written) => {
        if (fd !== 1 && fd !== 2) return EBADF;
        const v = this.view();
        let total = 0;
        for (let i = 0; i < count; ++i) {
          const base = v.getUint32(iovs + 8 * i, true);
          const length = v.getUint32(iovs + 8 * i + 4, true);
          const bytes = this.bytes().slice(base, base + length);
          if (this.onOutput) this.onOutput(fd, bytes);
          else this.out[fd].push(bytes);
          total += length;
        }
        v.setUint32(written, total, true);
        return ESUCCESS;
      },
      fd_sync: (fd) => (fd > 2 ? EBADF : ESUCCESS),
      ...this.fileImports(),
      sched_yield: () => ESUCCESS,
      proc_exit: (code) => {
        throw new Exit(code);
      },
      proc_raise: () => EINVAL,
    };
    return new Proxy(served, {
      get: (target, name) => target[name] ?? (() => ENOSYS),
    });
  }
}
