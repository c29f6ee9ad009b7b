#!/usr/bin/env python3
"""A replay played in the real window under Xvfb: it runs at its own pace, Space holds it on one frame,
Right steps exactly one frame while it is held, F cycles the speed, it stops at the session's end, Escape
ends the process cleanly (half-way: status 0, saying where it stopped, no divergence from what it never played);
a replay that ends (the session's end, the game's own end, damage) keeps its last frame under a "replay
finished" panel until a key; a refused one says so in a message box; the recorded data directory is never touched and the scratch copy is gone after.
The window's title tells the frame (the picture is shown to a person; a screenshot of it is kept).
Usage: replay_window_xvfb_test.py BINARY WORK_DIR"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from replay_file import SESSION, blocks, record, rewrite_header  # noqa: E402
from xwindow import find_window, missing_tools, shoot, start_xvfb, window_env, xdo  # noqa: E402

failures = []


def tree_digest(path):
    h = hashlib.sha256()
    for root, _, files in sorted(os.walk(path)):
        for name in sorted(files):
            p = os.path.join(root, name)
            h.update(p.encode())
            h.update(open(p, "rb").read())
    return h.hexdigest()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    if missing_tools("Xvfb", "xdotool", "xwininfo", "import"):
        return 1
    shutil.rmtree(work, ignore_errors=True)
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp)
    path, problem = record(binary, work, "data", SESSION)
    if not path:
        print("FAIL", problem)
        return 1
    data = os.path.join(work, "data")
    # A session the game ended itself (the quit question answered yes on the title), in another directory.
    quit_path, problem = record(binary, work, "quit", "wait 1\ntap 320 460\nwait 2\nkey back\nwait 1\n"
                                "tap-item MenuLayer 3\nwait 1\nclose-popup\nwait 1\nkey back\nwait 1\n"
                                "close-popup\nwait 1\n", "--lang", "zh-cn")
    if problem:
        failures.append(problem)
    good = open(path, "rb").read()
    spans = blocks(good)
    damaged_path = os.path.join(work, "damaged.smreplay")
    with open(damaged_path, "wb") as f:
        f.write(good[:spans[-1][1] - 3])
    refused_path = os.path.join(work, "other-rules.smreplay")
    with open(refused_path, "wb") as f:
        f.write(rewrite_header(good, rules=lambda v: v + 1))
    before = tree_digest(data)

    xvfb, display = start_xvfb(200, 230)
    if not xvfb:
        print("FAIL Xvfb does not start")
        return 1
    game = None
    try:
        env = window_env(display, TMPDIR=tmp)

        def replay(file):
            return subprocess.Popen([binary, "--replay", file], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, text=True)

        def closed_by(key, why):
            """The status and standard error after `key` on the window; None, None (and `why` noted) if it stays."""
            xdo(display, "key", "--window", window, key)
            try:
                code = game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                failures.append(why)
                return None, None
            return code, game.stderr.read()

        game = replay(path)
        window = find_window(display, "Slidemerge replay")
        if not window:
            failures.append("no window named Slidemerge replay")
            return 1

        def title():
            return xdo(display, "getwindowname", window).stdout.strip()

        def frame():
            m = re.search(r"frame (\d+) of (\d+)", title())
            return (int(m.group(1)), int(m.group(2))) if m else (None, None)

        time.sleep(2.0)
        first, total = frame()
        if not first or first >= total:
            failures.append("the replay did not start at its own pace: %r" % title())
        xdo(display, "key", "--window", window, "space")
        time.sleep(0.5)
        held, _ = frame()
        time.sleep(1.0)
        if frame()[0] != held or "paused" not in title():
            failures.append("Space did not hold the replay: %d then %r" % (held, title()))
        shoot(display, window, os.path.join(work, "paused.png"))
        for _ in range(3):
            xdo(display, "key", "--window", window, "Right")
        time.sleep(0.5)
        if frame()[0] != held + 3:
            failures.append("three Rights while held went from frame %d to %r" % (held, title()))
        xdo(display, "key", "--window", window, "space")
        xdo(display, "key", "--window", window, "f")
        xdo(display, "key", "--window", window, "f")
        time.sleep(0.3)
        if "4x" not in title():
            failures.append("F twice is not 4x: %r" % title())
        end = time.time() + 20
        while time.time() < end and "ended" not in title():
            time.sleep(0.2)
        if "ended" not in title() or frame()[0] != total:
            failures.append("the replay did not stop at the session's end: %r" % title())
        code, said = closed_by("Escape", "Escape did not end the replay")
        if code is None:
            return 1
        if code != 0 or "went its own way" in said or "stopped at frame" in said:
            failures.append("the replay played to its end ended with %d: %s" % (code, said[-2000:]))

        # Ended by the viewer half-way: quietly, status 0, where it stopped; nothing of what the game did
        # after the last frame played (its flush at the window's end) counts as going its own way.
        game = replay(path)
        window = find_window(display, "Slidemerge replay")
        time.sleep(1.0)
        at, _ = frame()
        code, said = closed_by("Escape", "Escape half-way did not end the replay")
        if code is None:
            return 1
        stopped = re.search(r"the replay was stopped at frame (\d+) of %d\n" % total, said)
        if code != 0 or not stopped or "went its own way" in said or not at or int(stopped.group(1)) < at \
                or int(stopped.group(1)) >= total:
            failures.append("Escape at frame %s of %d: status %d, %r" % (at, total, code, said[-2000:]))

        # Endings that keep the last frame under the "replay finished" panel until a key is pressed (a
        # screenshot of each is kept), then end with the run's status.
        endings = [
            # name, file, status after the key, what standard error says
            ("the session's end", path, 0, None),
            ("the game's own end", quit_path, 0, None),
            ("damage", damaged_path, 3, r"damaged at byte offset \d+ \(after frame \d+\)"),
        ]
        for name, file, status, said in endings:
            if not file:
                failures.append("%s: no replay was recorded" % name)
                continue
            game = replay(file)
            window = find_window(display, "Slidemerge replay:")
            for _ in range(3):
                xdo(display, "key", "--window", window, "f")
            end = time.time() + 30
            while time.time() < end and "ended" not in title() and game.poll() is None:
                time.sleep(0.2)
            time.sleep(1.5)
            if game.poll() is not None or "ended" not in title():
                failures.append("%s: the window did not stay on its last frame (status %r, %r)" %
                                (name, game.poll(), title()))
                continue
            shoot(display, window, os.path.join(work, "finished-%s.png" % re.sub(r"\W+", "-", name).strip("-")))
            code, err = closed_by("a", "%s: a key did not close the finished replay" % name)
            if code is None:
                continue
            if code != status or (said and not re.search(said, err)) or "stopped at frame" in err:
                failures.append("%s: status %d (not %d): %r" % (name, code, status, err[-1500:]))

        # A replay that is refused says so in a message box too, which OK (Return) closes: status 4.
        game = replay(refused_path)
        box, end = None, time.time() + 20
        while not box and time.time() < end and game.poll() is None:
            # The box names itself in UTF-8 only, which xdotool's search does not read.
            tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                                  capture_output=True, text=True).stdout
            m = re.search(r'(0x[0-9a-f]+) "Slidemerge replay":', tree)
            box = m.group(1) if m else None
            time.sleep(0.2)
        if not box:
            failures.append("no message box for a refused replay")
        else:
            time.sleep(0.5)
            shoot(display, box, os.path.join(work, "refused.png"))
            xdo(display, "key", "--window", box, "Return")
        try:
            code = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("the refused replay's message box did not close on Return")
            game.kill()
            code = game.wait()
        err = game.stderr.read()
        if code != 4 or "rules version" not in err:
            failures.append("the refused replay: status %d, %r" % (code, err[-1500:]))
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        if tree_digest(data) != before:
            failures.append("the recorded data directory changed")
        if os.listdir(tmp):
            failures.append("the scratch copy was left behind: %s" % os.listdir(tmp))
        for f in failures:
            print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
