"""Replay files as the tests make and take them apart: sessions recorded headless, the varints and blocks of
the file, and its header rewritten."""

import os
import shutil
import subprocess
import sys
import zlib

# A session of the board: a slide, the shuffle tool with its question, back to the title.
SESSION = """tap 320 460
wait 2
touch-down 164 268
touch-move 164 230
touch-move 164 190
touch-up 164 170
wait 2
tap 76 52
wait 1
tap 232 376
wait 2
key back
wait 1
key back
wait 1
"""


def record(binary, work, name, script, *args):
    """`script` played headless and recorded (seed 3, the tutorial off) on the fresh data directory work/name,
    its script kept as work/name.script: the replay's path and None, or None and what went wrong."""
    data = os.path.join(work, name)
    os.makedirs(data)
    for step, text, extra in (("prep", "set-setting newbee bool false\n", []),
                              (name, script, ["--record", "--seed", "3"] + list(args))):
        path = os.path.join(work, step + ".script")
        with open(path, "w") as f:
            f.write(text)
        out = subprocess.run([binary, "--headless", "--data-dir", data, "--script", path] + extra,
                             capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            return None, "the %s script of %s ended with %d: %s" % (step, name, out.returncode, out.stderr[-1500:])
    replays = os.path.join(data, "replays")
    found = sorted(os.listdir(replays)) if os.path.isdir(replays) else []
    if len(found) != 1:
        return None, "the %s session was not recorded: %s" % (name, found)
    return os.path.join(replays, found[0]), None


def recorded_anew(binary, work, script):
    """The bytes of `script` recorded as work/recorded, `work` made anew; a FAIL line and exit status 1 when it
    cannot be recorded."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    path, problem = record(binary, work, "recorded", script)
    if not path:
        print("FAIL", problem)
        sys.exit(1)
    return open(path, "rb").read()


def varint(data, pos):
    """The varint at `pos` and the position after it."""
    value, shift = 0, 0
    while True:
        byte = data[pos]
        pos += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, pos


def put_varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append(v & 0x7F | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def blocks(data):
    """(start, end) of the header's block and of every record block after it."""
    spans, pos = [], 8
    while pos < len(data):
        n, body = varint(data, pos)
        spans.append((pos, body + n + 4))
        pos = body + n + 4
    return spans


def rewrite_header(data, build=lambda b: b, rules=lambda v: v, format_version=None):
    """The same file with its header's build identity, rules version or format version changed (format 1
    has no rules version) and the header's block redone."""
    n, body = varint(data, 8)
    payload = bytes(data[body:body + n])
    version, p = varint(payload, 0)
    length, p = varint(payload, p)
    name, p = build(payload[p:p + length]), p + length
    rules_version, p = varint(payload, p) if version >= 2 else (0, p)
    rest = payload[p:]
    version = format_version or version
    out = put_varint(version) + put_varint(len(name)) + name
    if version >= 2:
        out += put_varint(rules(rules_version))
    out += rest
    return data[:8] + put_varint(len(out)) + out + zlib.crc32(out).to_bytes(4, "little") + data[body + n + 4:]
