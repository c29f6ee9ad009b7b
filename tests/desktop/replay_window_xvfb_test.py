#!/usr/bin/env python3
"""A replay played in the real window under Xvfb: it runs at its own pace, Space holds it on one frame,
Right steps exactly one frame while it is held, F cycles the speed, it stops at the session's end, Escape
ends the process cleanly; the recorded data directory is never touched and the scratch copy is gone after.
The window's title tells the frame (the picture is shown to a person; a screenshot of it is kept).
Usage: replay_window_xvfb_test.py BINARY WORK_DIR"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_test import start_xvfb as shared_start_xvfb, xdo, shoot  # noqa: E402
from replay_damage_test import SCRIPT  # noqa: E402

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
    missing = [t for t in ("Xvfb", "xdotool", "import") if not shutil.which(t)]
    if missing:
        print("FAIL not installed (scripts/bootstrap installs them):", " ".join(missing))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    tmp = os.path.join(work, "tmp")
    os.makedirs(data)
    os.makedirs(tmp)
    for name, text in (("prep.script", "set-setting newbee bool false\n"), ("session.script", SCRIPT)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    subprocess.run([binary, "--headless", "--data-dir", data, "--script", os.path.join(work, "prep.script")],
                   capture_output=True, timeout=120)
    subprocess.run([binary, "--headless", "--record", "--data-dir", data, "--seed", "3", "--script",
                    os.path.join(work, "session.script")], capture_output=True, timeout=120)
    replays = os.listdir(os.path.join(data, "replays"))
    if len(replays) != 1:
        print("FAIL no replay was recorded")
        return 1
    path = os.path.join(data, "replays", replays[0])
    before = tree_digest(data)

    xvfb, display = shared_start_xvfb(200, 230)
    if not xvfb:
        print("FAIL Xvfb does not start")
        return 1
    game = None
    try:
        env = dict(os.environ, DISPLAY=display, TMPDIR=tmp,
                   SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        env.pop("WAYLAND_DISPLAY", None)
        game = subprocess.Popen([binary, "--replay", path], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        found = xdo(display, "search", "--sync", "--name", "Slidemerge replay")
        window = found.stdout.split()[0] if found.stdout.split() else None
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
        xdo(display, "key", "--window", window, "Escape")
        try:
            code = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("Escape did not end the replay")
            return 1
        if code != 0:
            failures.append("the replay window ended with %d: %s" % (code, game.stderr.read()[-2000:]))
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
