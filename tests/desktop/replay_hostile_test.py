#!/usr/bin/env python3
"""Hostile replays made from a real recorded session of this build (so its header is accepted): the file is
decoded record by recorded_anew, records are added or changed, and it is written again with valid checksums. Each
case ends with its status and sentence, within the CPU seconds the test allows the process (prlimit) and a
peak memory near the intact replay's: the records are streamed, runs and files have a bound, and nothing
reaches a game that asked to end.
Usage: replay_hostile_test.py BINARY WORK_DIR"""

import fcntl
import os
import re
import resource
import signal
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from replay_file import put_varint, recorded_anew, varint  # noqa: E402

TICKS, TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, KEY = 1, 2, 3, 4, 5
DESKTOP_KEY, POINTER_USED, CHECK, END, FINAL = 8, 10, 14, 15, 16
SDLK_TAB, SDLK_RETURN, SDLK_QUESTION, SDLK_F1 = 9, 13, 63, 0x4000003A
CPU_SECONDS = 60
failures = []
# Bytes a terminal acts on (controls but the line feed, DEL, C1), never on standard error raw.
RAW = re.compile(r"[\x00-\x08\x0b-\x1f\x7f-\x9f]")


def zigzag(v):
    return (v << 1) ^ (v >> 63)


def unzigzag(v):
    return (v >> 1) ^ -(v & 1)


# Fields of each record type after its type: "v" a varint, "s" a string; Ticks are (count, dt bits).
FIELDS = {2: "vvv", 3: "vvv", 4: "vvv", 5: "v", 6: "", 7: "", 8: "vv", 9: "s", 10: "", 11: "v", 12: "v",
          13: "v", 14: "vvvvvvv", 15: "s", 16: "s", 17: ""}


def decode(data):
    """The header's bytes and the records of every block, dt as absolute float bits."""
    n, body = varint(data, 8)
    header = data[:body + n + 4]
    records, pos, bits = [], body + n + 4, 0
    while pos < len(data):
        n, body = varint(data, pos)
        payload, p = data[body:body + n], 0
        while p < len(payload):
            kind, p = varint(payload, p)
            if kind == TICKS:
                count, p = varint(payload, p)
                delta, p = varint(payload, p)
                bits += unzigzag(delta)
                records.append((TICKS, [count, bits]))
                continue
            fields = []
            for f in FIELDS[kind]:
                v, p = varint(payload, p)
                if f == "s":
                    v, p = payload[p:p + v], p + v
                fields.append(v)
            records.append((kind, fields))
        pos = body + n + 4
    return header, records


def encode(header, blocks):
    """The header, then each list of records as one block (bytes: a payload made by hand)."""
    out, bits = bytearray(header), 0
    for records in blocks:
        if isinstance(records, bytes):
            out += put_varint(len(records)) + records + struct.pack("<I", zlib.crc32(records))
            continue
        payload = bytearray()
        for kind, fields in records:
            payload += put_varint(kind)
            if kind == TICKS:
                payload += put_varint(fields[0]) + put_varint(zigzag(fields[1] - bits))
                bits = fields[1]
                continue
            for f, v in zip(FIELDS[kind], fields):
                payload += put_varint(len(v)) + v if f == "s" else put_varint(v)
        out += put_varint(len(payload)) + payload + struct.pack("<I", zlib.crc32(bytes(payload)))
    return bytes(out)


def frame(bits):
    return (TICKS, [1, bits])


def key(sym):
    return (DESKTOP_KEY, [zigzag(sym), 0])


def flipped_last(header, first, second):
    """The file of two blocks with a bit flipped in the second one's payload."""
    whole = bytearray(encode(header, [first, second]))
    whole[len(encode(header, [first])) + 3] ^= 0x10
    return bytes(whole)


def frames_of(records):
    return sum(fields[0] for kind, fields in records if kind == TICKS)


def limited(binary, args, err_path):
    """Status, standard error and peak resident kilobytes of a run held to CPU_SECONDS (five times that under
    the sanitizers) and, where the sanitizers do not reserve address space of their own, to 2 GiB of it."""
    sanitized = b"__asan_init" in open(binary, "rb").read()
    # The sanitizers make a frame some twenty times dearer; a run past its bound would take hours either way.
    cpu = CPU_SECONDS * (5 if sanitized else 1)

    def limits():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu, cpu))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        if not sanitized:
            resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))

    with open(os.devnull, "wb") as devnull, open(err_path, "wb") as err:
        proc = subprocess.Popen([binary] + args, stdout=devnull, stderr=err, preexec_fn=limits)
        _, status, usage = os.wait4(proc.pid, 0)
    return os.waitstatus_to_exitcode(status), open(err_path, errors="replace").read(), usage.ru_maxrss


def play(binary, path):
    return limited(binary, ["--headless", "--replay", path], path + ".stderr")


def prune(binary, work, header, session, pointer_blocks, baseline):
    """A start keeps the newest files and the best older game: reading that game's score costs a block's
    bytes, not the file's."""
    data = os.path.join(work, "pruned")
    replays = os.path.join(data, "replays")
    os.makedirs(replays)
    small = encode(header, [session])
    best = (CHECK, [0, zigzag(-1), zigzag(99999), zigzag(3), zigzag(147), 0, 0])
    names = ["20250101-0000%02d-1.smreplay" % i for i in range(22)]
    for name in names[1:]:
        with open(os.path.join(replays, name), "wb") as f:
            f.write(small)
    big_bytes = 60 << 20
    with open(os.path.join(replays, names[0]), "wb") as f:
        f.write(encode(header, [session] + pointer_blocks(big_bytes) + [[best]]))
    script = os.path.join(work, "prune.script")
    with open(script, "w") as f:
        f.write("wait 0.1\n")
    code, err, peak = limited(binary, ["--headless", "--record", "--data-dir", data, "--script", script],
                              os.path.join(work, "prune.stderr"))
    left = sorted(os.listdir(replays))
    kept = [n for n in names if n in left]
    if code != 0 or kept != [names[0]] + names[3:] or len(left) != 21:
        failures.append("the prune: status %d, kept %s of %d files: %s" % (code, kept, len(left), err[-1500:]))
    if peak > baseline + 32 * 1024:
        failures.append("the prune: %d MB resident beside a %d MB best game" % (peak // 1024, big_bytes >> 20))
    print("prune: status %d, %d MB resident" % (code, peak // 1024))


def scratch(binary, work, header, session, ending, dt):
    """Every replay runs on a private scratch copy that goes with it: stopped by a signal it ends in order
    and removes it; killed, the next replay sweeps it (unless a live run holds its lock); thirty at once
    leave nothing."""
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp)
    env = dict(os.environ, TMPDIR=tmp)
    long_path = os.path.join(work, "long.smreplay")
    with open(long_path, "wb") as f:
        f.write(encode(header, [session] + [[(TICKS, [1 << 20, dt])]] * 7))
    intact = os.path.join(work, "intact.smreplay")
    with open(intact, "wb") as f:
        f.write(encode(header, [session, ending]))

    def scratch_dirs():
        return sorted(n for n in os.listdir(tmp) if n.startswith("slidemerge-replay-"))

    def started(proc):
        for _ in range(600):
            dirs = scratch_dirs()
            if dirs and os.path.exists(os.path.join(tmp, dirs[0], "device-id")):
                return os.path.join(tmp, dirs[0])
            if proc.poll() is not None:
                return None
            time.sleep(0.01)
        return None

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
        proc = subprocess.Popen([binary, "--headless", "--replay", long_path], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        where = started(proc)
        mode = os.stat(where).st_mode & 0o777 if where else None
        proc.send_signal(sig)
        _, err = proc.communicate(timeout=300)
        name = signal.Signals(sig).name
        if mode != 0o700:
            failures.append("%s: the scratch copy is not private: %s" % (name, oct(mode) if mode else where))
        if sig == signal.SIGKILL:
            if len(scratch_dirs()) != 1:
                failures.append("SIGKILL left %s" % scratch_dirs())
            continue
        said = "signal %d stopped the replay after frame" % sig
        if proc.returncode != 1 or said not in err or scratch_dirs():
            failures.append("%s: status %d, left %s, stderr: %s" % (name, proc.returncode, scratch_dirs(),
                                                                    err[-1500:]))

    # The killed run's copy is swept by the next replay; one whose lock a live run holds stays.
    held = os.path.join(tmp, "slidemerge-replay-held")
    os.makedirs(held, mode=0o700)
    lock = open(os.path.join(held, "lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    runs = [subprocess.Popen([binary, "--headless", "--replay", intact], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True) for _ in range(30)]
    outs = [(r.communicate(timeout=300)[1], r.returncode) for r in runs]
    bad = [(code, err[-500:]) for err, code in outs if code != 0]
    if bad or scratch_dirs() != ["slidemerge-replay-held"]:
        failures.append("thirty replays at once: %d failed (%s), left %s" % (len(bad), bad[:1], scratch_dirs()))
    if not any("removed 1 scratch directories" in err for err, _ in outs):
        failures.append("no replay said it removed the killed run's scratch directory")
    lock.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    good = recorded_anew(binary, work, "wait 1\n")
    header, records = decode(good)
    end = next(i for i, (kind, _) in enumerate(records) if kind == END)
    session, ending = records[:end], records[end:]
    dt = next(fields[1] for kind, fields in reversed(session) if kind == TICKS)
    if encode(header, [session, ending]) is None or decode(encode(header, [session, ending]))[1] != records:
        print("FAIL the test's own codec does not read the recorded session back")
        return 1

    def pointer_blocks(count):
        """count one-byte records (the pointer was used), a MiB of them a block."""
        return [bytes([POINTER_USED]) * min(1 << 20, count - i) for i in range(0, count, 1 << 20)]

    run = lambda count: (TICKS, [count, dt])
    many_bytes = 12 << 20
    quit_then_keys = [(KEY, [zigzag(0)]), frame(dt), key(SDLK_TAB), frame(dt), key(SDLK_RETURN), frame(dt),
                      key(SDLK_QUESTION), frame(dt), key(SDLK_F1), frame(dt)]
    # name, blocks after the header (or the whole file), status, what standard error says
    cases = [
        ("intact", [session, ending], 0, None),
        ("keys after the quit question was answered yes", [session + quit_then_keys], 5,
         r"went its own way at frame \d+: the game asked to end here, the session went on"),
        ("records of one byte each, %d MiB of them" % (many_bytes >> 20),
         [session] + pointer_blocks(many_bytes), 0, r"did not end in order"),
        ("more records than a file may hold", [session] + pointer_blocks(17 << 20), 3,
         r"damaged at byte offset \d+ \(after frame \d+\): more than the 16777216 records a file may hold"),
        ("one run of 2^32-1 frames", [session, [run(2 ** 32 - 1)]], 3,
         r"damaged at byte offset %d \(after frame %d\): a run of 4294967295 frames, more than the 1048576 "
         r"one record may hold" % (len(encode(header, [session])), frames_of(session))),
        ("runs past the frames a file may hold", [session] + [[run(1 << 20)]] * 8, 3,
         r"damaged at byte offset %d \(after frame %d\): more than the 8388608 frames a file may hold" %
         (len(encode(header, [session] + [[run(1 << 20)]] * 7)), frames_of(session) + 7 * (1 << 20))),
        # The session's end as the file tells it, quoted where the replay does not end so: escaped and cut.
        ("a final state of escape sequences",
         [session, [(END, [b"\x1b]0;title\x07\x1b[2J" + b"B" * 20000])] + ending[1:]], 5,
         r"the final state object is not the session's: \\x1b\]0;title\\x07\\x1b\[2JB+\.\.\. \(20014 bytes\)"),
        ("the last block, holding the final flush, damaged", flipped_last(header, session + ending[:1], ending[1:]),
         3, r"damaged at byte offset %d \(after frame %d\): .*checksum" %
         (len(encode(header, [session + ending[:1]])), frames_of(session))),
    ]
    baseline = None
    for name, blocks, status, said in cases:
        path = os.path.join(work, re.sub(r"\W+", "_", name) + ".smreplay")
        with open(path, "wb") as f:
            f.write(blocks if isinstance(blocks, bytes) else encode(header, blocks))
        code, err, peak = play(binary, path)
        if baseline is None:
            baseline = peak
        problems = []
        if code != status:
            problems.append("status %d, not %d" % (code, status))
        if said and not re.search(said, err):
            problems.append("standard error does not say /%s/" % said)
        if "Sanitizer" in err or "runtime error" in err:
            problems.append("a sanitizer report")
        if RAW.search(err):
            problems.append("standard error holds %r raw" % RAW.search(err).group())
        # Memory: the file's bytes are held while it plays, its records are not.
        size = os.path.getsize(path)
        if peak > baseline + 2 * size // 1024 + 64 * 1024:
            problems.append("%d MB resident for a file of %d MB" % (peak // 1024, size >> 20))
        if problems:
            failures.append("%s: %s\n  stderr: %s" % (name, "; ".join(problems), err[-2000:]))
        print("%s: status %d, %d MB resident" % (name, code, peak // 1024))

    prune(binary, work, header, session, pointer_blocks, baseline)
    scratch(binary, work, header, session, ending, dt)

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
