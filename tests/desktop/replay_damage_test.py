#!/usr/bin/env python3
"""Replays that cannot be played as they are: other rules' (another build of the same rules plays, saying
so; a first-format file only in the build that made it), one that is no replay, a damaged header,
a file truncated or with a bit flipped in its records, a session that was killed, one whose game goes
another way (its starting settings changed), and one that is not damaged although its script read the
state object between moves. Each ends with the status
and the one sentence its case names, never a crash; a damaged one plays up to its damage and names the frame
and the byte offset where it stopped. A data directory where replays/ cannot be made records nothing and
says so once. The replay is recorded from a headless script (the recorder a window session uses).
Usage: replay_damage_test.py BINARY WORK_DIR"""

import json
import os
import re
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from replay_file import SESSION, blocks, recorded_anew, rewrite_header, varint  # noqa: E402

failures = []
# A build identity with a terminal's title and clear-screen sequences, a NUL and 5000 more bytes: what the
# replay's sentences quote of it reaches the terminal escaped and cut.
HOSTILE_BUILD = b"\x1b]0;title\x07\x1b[2J\x00" + b"A" * 5000
QUOTED_BUILD = r"build \\x1b\]0;title\\x07\\x1b\[2J\\x00A+\.\.\. \(%d bytes\)" % len(HOSTILE_BUILD)
# Bytes a terminal acts on (controls but the line feed, DEL, C1), never on standard error raw.
RAW = re.compile(r"[\x00-\x08\x0b-\x1f\x7f-\x9f]")


def run(binary, args, timeout=120):
    return subprocess.run([binary] + args, capture_output=True, text=True, timeout=timeout)


def other_build(data):
    """The same file with the build identity's last character changed."""
    return rewrite_header(data, build=lambda b: b[:-1] + bytes([b[-1] ^ 0x01]))


def other_start(data):
    """The same file starting from 100 gold more than the session had: the replay goes its own way."""
    n, body = varint(data, 8)
    payload = bytes(data[body:body + n])
    if b"<gold>200</gold>" not in payload:
        return None
    payload = payload.replace(b"<gold>200</gold>", b"<gold>300</gold>")
    return data[:body] + payload + zlib.crc32(payload).to_bytes(4, "little") + data[body + n + 4:]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    good = recorded_anew(binary, work, SESSION)
    spans = blocks(good)
    if len(spans) < 4:
        print("FAIL the recorded replay has only %d blocks" % len(spans))
        return 1
    frames_before = {}
    # Frames before each record block, from a headless replay of the file cut at that block (a killed session).
    middle = spans[len(spans) // 2]
    last = spans[-1]
    flipped = bytearray(good)
    flipped[middle[0] + 3] ^= 0x40
    header_flipped = bytearray(good)
    header_flipped[20] ^= 0x01
    # name, bytes (None: no such file), status, what stderr says, whether the state and settings are printed
    cases = [
        ("intact", good, 0, None, True),
        # Another build of the same rules plays, saying so; other rules are refused, both versions named. A
        # file of the first format names no rules version: only the build that made it plays it.
        ("another build's, the same rules", other_build(good), 0,
         r"was made by build 1\S+, this is build 1\S+; both play rules version \d+, so it plays", True),
        ("older rules", rewrite_header(good, rules=lambda v: v - 1 if v > 1 else 1000), 4,
         r"was made under rules version \d+, this build plays rules version \d+", False),
        ("newer rules", rewrite_header(good, rules=lambda v: v + 1), 4,
         r"was made under rules version \d+, this build plays rules version \d+", False),
        ("another build's, named with escape sequences", rewrite_header(good, build=lambda b: HOSTILE_BUILD), 0,
         QUOTED_BUILD + r", this is build 1\S+; both play rules version", True),
        ("format 1, this build's", rewrite_header(good, format_version=1), 0, None, True),
        ("format 1, another build's", rewrite_header(other_build(good), format_version=1), 4,
         r"made by build 1\S+ in replay format 1, which does not name its rules version; this is build 1\S+ "
         r"\(rules version \d+\)", False),
        ("format 1, named with escape sequences",
         rewrite_header(good, build=lambda b: HOSTILE_BUILD, format_version=1), 4, QUOTED_BUILD + r" in replay format 1, which does not name its rules version", False),
        ("a later format", rewrite_header(good, format_version=99), 4, r"format version 99, this build reads", False),
        ("no replay", b"<?xml version=\"1.0\"?><userDefaultRoot/>", 4, r"not a replay file", False),
        ("empty", b"", 4, r"not a replay file", False),
        ("missing", None, 4, r"cannot read", False),
        ("a bit flipped in the header", bytes(header_flipped), 4, r"the header: .*checksum", False),
        ("starting from other settings", other_start(good), 5,
         r"the replay went its own way at frame \d+: the session stood at score \d+.*, the replay at", True),
        ("killed: cut at a block's end", good[:middle[0]], 0,
         r"did not end in order \(killed or crashed\); played its \d+ frames", True),
        ("truncated inside its last block", good[:last[1] - 3], 3,
         r"damaged at byte offset %d \(after frame \d+\): .*truncated.*; played up to there" % last[0], True),
        ("a bit flipped in a record block", bytes(flipped), 3,
         r"damaged at byte offset %d \(after frame \d+\): .*checksum.*; played up to there" % middle[0], True),
    ]
    for name, data, status, said, prints in cases:
        if name == "starting from other settings" and data is None:
            failures.append("the recorded session did not start from 200 gold")
            continue
        path = os.path.join(work, re.sub(r"\W+", "_", name) + ".smreplay")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        out = run(binary, ["--headless", "--replay", path])
        problems = []
        if out.returncode != status:
            problems.append("status %d, not %d" % (out.returncode, status))
        if said and not re.search(said, out.stderr):
            problems.append("standard error does not say /%s/" % said)
        if RAW.search(out.stderr):
            problems.append("standard error holds %r raw" % RAW.search(out.stderr).group())
        lines = out.stdout.split("\n", 1)
        if prints:
            try:
                state = json.loads(lines[0])
            except ValueError:
                state = None
            if not state or "screen" not in state or len(lines) < 2 or "<userDefaultRoot>" not in lines[1]:
                problems.append("no state object and settings printed")
        elif out.stdout:
            problems.append("printed %r" % out.stdout[:200])
        if problems:
            failures.append("%s: %s\n  stderr: %s" % (name, "; ".join(problems), out.stderr[-1500:]))

    # The damaged file's frame is the killed file's last: the same blocks before the damage.
    cut = run(binary, ["--headless", "--replay", os.path.join(work, "killed_cut_at_a_block_s_end.smreplay")])
    damaged = run(binary, ["--headless", "--replay", os.path.join(work, "a_bit_flipped_in_a_record_block.smreplay")])
    played = re.search(r"played its (\d+) frames", cut.stderr)
    stopped = re.search(r"after frame (\d+)", damaged.stderr)
    if not played or not stopped or played.group(1) != stopped.group(1):
        failures.append("the damaged replay stopped after frame %s, its blocks before the damage hold %s" %
                        (stopped and stopped.group(1), played and played.group(1)))
    if cut.stdout != damaged.stdout:
        failures.append("the damaged replay did not play exactly the blocks before its damage")

    # No replays/ can be made (a file stands there): the session runs, records nothing, says so once.
    data = os.path.join(work, "unwritable")
    os.makedirs(data)
    open(os.path.join(data, "replays"), "w").close()
    script = os.path.join(work, "recorded.script")
    out = run(binary, ["--headless", "--record", "--data-dir", data, "--seed", "3", "--script", script])
    said = out.stderr.count("replay: this session is not recorded")
    if out.returncode != 0 or said != 1 or os.path.getsize(os.path.join(data, "replays")) != 0:
        failures.append("with replays/ not makeable: status %d, %d lines say so, the file holds %d bytes" %
                        (out.returncode, said, os.path.getsize(os.path.join(data, "replays"))))

    # A script that reads the state object between its moves (which takes the sounds and alerts it lists)
    # replays to the same final state object: the replay reads it at the same moments.
    data = os.path.join(work, "reading")
    os.makedirs(data)
    script = os.path.join(work, "reading.script")
    with open(script, "w") as f:
        f.write(SESSION.replace("touch-up 164 170\nwait 2\n", "touch-up 164 170\nwait 2\ndump-state\n"))
    out = run(binary, ["--headless", "--record", "--data-dir", data, "--seed", "3", "--script", script])
    replays = sorted(os.listdir(os.path.join(data, "replays"))) if out.returncode == 0 else []
    if len(replays) != 1:
        failures.append("the session reading its state was not recorded: %d %s" % (out.returncode, replays))
    else:
        again = run(binary, ["--headless", "--replay", os.path.join(data, "replays", replays[0])])
        if again.returncode != 0:
            failures.append("the session reading its state replays with status %d: %s" %
                            (again.returncode, again.stderr[-1500:]))

    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
