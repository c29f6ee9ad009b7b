// The few WASI (preview 1) calls a command-line program of ours makes, for a browser page: arguments, the
// clocks, random bytes, stdout and stderr into strings, and an exit code. There is no file system: opening a
// path fails as it would in an empty sandbox, and any call not served here answers ENOSYS.

const ESUCCESS = 0;
const EBADF = 8;
const EINVAL = 28;
const ENOSYS = 52;
const ENOTCAPABLE = 76;
const ESPIPE = 70;
const FILETYPE_CHARACTER_DEVICE = 2;

// proc_exit unwinds the program's stack through this.
class Exit {
  constructor(code) {
    this.code = code;
  }
}

export class WasiProgram {
  constructor(args, env = {}) {
    this.args = args.map((a) => new TextEncoder().encode(a + "\0"));
    this.env = Object.entries(env).map(([k, v]) => new TextEncoder().encode(`${k}=${v}\0`));
    this.out = [[], [], []];
    this.memory = null;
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
    return { code, stdout: this.text(1), stderr: this.text(2), seconds };
  }

  text(fd) {
    const chunks = this.out[fd];
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) {
      all.set(c, at);
      at += c.length;
    }
    return new TextDecoder().decode(all);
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
          this.out[fd].push(this.bytes().slice(base, base + length));
          total += length;
        }
        v.setUint32(written, total, true);
        return ESUCCESS;
      },
      fd_read: (fd, iovs, count, read) => {
        if (fd !== 0) return EBADF;
        this.view().setUint32(read, 0, true);
        return ESUCCESS;
      },
      fd_fdstat_get: (fd, out) => {
        if (fd > 2) return EBADF;
        const v = this.view();
        v.setUint8(out, FILETYPE_CHARACTER_DEVICE);
        v.setUint16(out + 2, 0, true);
        v.setBigUint64(out + 8, 0xffffffffn, true);
        v.setBigUint64(out + 16, 0n, true);
        return ESUCCESS;
      },
      fd_seek: (fd) => (fd > 2 ? EBADF : ESPIPE),
      fd_close: (fd) => (fd > 2 ? EBADF : ESUCCESS),
      fd_sync: (fd) => (fd > 2 ? EBADF : ESUCCESS),
      // No directories are given to the program.
      fd_prestat_get: () => EBADF,
      fd_prestat_dir_name: () => EBADF,
      path_open: () => ENOTCAPABLE,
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
