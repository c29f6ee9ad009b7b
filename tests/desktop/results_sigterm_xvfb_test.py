#!/usr/bin/env python3
"""The real windowed game under Xvfb, ended by SIGTERM during the results tally: the player resumes a game at
its last move, makes the move with the mouse, and the process is terminated before the gold step; it must end
cleanly having stored the award, the high score and the game count. Xvfb and xdotool come with
scripts/bootstrap: a missing one fails the test.
Usage: results_sigterm_xvfb_test.py BINARY STORE_TOOL WORK_DIR"""

import json
import os
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_test import start_xvfb, xdo  # noqa: E402

SIZE = (640, 960)
# Two a8 left among collection items that never group, one large item made: the award is 2 x 256 = 512.
CELLS = ",".join(str(-1 if i == 35 else 7 if i in (0, 2) else 30 + i % 9) for i in range(36))
# Made headless: one move with two left, so the stored game stands at its last move, the empty cell at 5,4.
PREPARE = ["set-setting newbee bool false", "start board", "set-cells " + CELLS, "set-field stepLeft 2",
           "set-field score 1234", "set-setting bigGot int 1", "slide 5 4"]
EXPECTED = {"gold": "712", "g1_hiscore": "1234", "gameCount": "1", "g1_ingame": "false"}


def headless(binary, data, lines):
    path = os.path.join(data, "script.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([binary, "--headless", "--script", path, "--data-dir", data, "--size", "%dx%d" % SIZE,
                          "--lang", "en"], capture_output=True, text=True, timeout=120)
    return [json.loads(l) for l in out.stdout.splitlines() if l.strip()]


def stored(tool, data):
    out = subprocess.run([tool, "dump", "--data-dir", data], capture_output=True, text=True, timeout=60, check=True)
    values = {node.tag: node.text or "" for node in ET.fromstring(out.stdout)}
    return {k: values.get(k) for k in EXPECTED}


def play_the_last_move(display, window, play, log_has):
    """Clicks play on the title, which resumes the prepared game, and makes its last move with the mouse. None,
    or what went wrong; log_has(text, timeout) waits for a line of the game's log."""
    def at(x, y):
        # Window points (origin bottom left) to pixels of the 640 x 960 window.
        return str(int(x)), str(int(SIZE[1] - y))

    xdo(display, "mousemove", "--window", window, *at(play["x"], play["y"]))
    time.sleep(0.2)
    xdo(display, "click", "--window", window, "1")
    if not log_has("load profile g1_", 10):
        return "play did not resume the stored game"
    time.sleep(2.0)  # the board's entrance
    # The last move: cell 5,5 up into the empty 5,4.
    xdo(display, "mousemove", "--window", window, *at(580, 164))
    xdo(display, "mousedown", "--window", window, "1")
    time.sleep(0.1)
    xdo(display, "mousemove", "--window", window, *at(580, 224))
    time.sleep(0.1)
    xdo(display, "mouseup", "--window", window, "1")
    if not log_has("ending game g1_", 10):
        return "the move did not end the game"
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    binary, tool, work = sys.argv[1:]
    missing = [t for t in ("Xvfb", "xdotool") if not shutil.which(t)]
    if missing:
        print("FAIL not installed (scripts/bootstrap installs them):", " ".join(missing))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    data = os.path.join(work, "data")
    scratch = os.path.join(work, "scratch")
    os.makedirs(data)
    os.makedirs(scratch)
    failures = []

    prepared = headless(binary, data, PREPARE)
    if not prepared or prepared[-1].get("cells", [None] * 30)[29] != -1 or prepared[-1].get("stepLeft") != 1:
        print("FAIL the prepared game is not at its last move with 5,4 empty:", prepared[-1:] or "no output")
        return 1
    # The title's play button, from the focus ring of a headless run at the window's size.
    ring = headless(binary, scratch, ["set-setting newbee bool false"] + ["press tab"] * 4)
    play = {r["keyboard"]["focus"]["tag"]: r["keyboard"]["focus"] for r in ring[1:5]}[1]

    xvfb, display = start_xvfb()
    if not xvfb:
        print("FAIL Xvfb does not start")
        return 1
    game = None
    try:
        log = os.path.join(work, "game.log")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        env.pop("WAYLAND_DISPLAY", None)
        game = subprocess.Popen([binary, "--data-dir", data, "--log", log, "--size", "%dx%d" % SIZE, "--lang", "en"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

        def log_has(text, timeout=30):
            end = time.time() + timeout
            while time.time() < end:
                if os.path.exists(log) and text in open(log, errors="replace").read():
                    return True
                if game.poll() is not None:
                    return False
                time.sleep(0.05)
            return False

        if not log_has("desktop: drawing frames in the window"):
            failures.append("no frame was drawn")
            return 1
        found = xdo(display, "search", "--sync", "--name", "Slidemerge")
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            failures.append("no window named Slidemerge")
            return 1
        time.sleep(1.0)

        problem = play_the_last_move(display, window, play, log_has)
        if problem:
            failures.append(problem)
            return 1
        # The gold step comes 4.1 s after the game ended: terminate well before it.
        time.sleep(1.5)
        before = stored(tool, data)
        game.send_signal(signal.SIGTERM)
        try:
            code = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("the game did not end on SIGTERM")
            return 1
        if before["gold"] != "200" or before["gameCount"] != "0":
            failures.append("the tally was over before the signal: %s" % before)
        if code != 0:
            failures.append("the game ended with code %d: %s" % (code, game.stdout.read()[-4000:]))
        if "desktop: settings flushed" not in open(log, errors="replace").read():
            failures.append("no orderly shutdown in the log")
        after = stored(tool, data)
        if after != EXPECTED:
            failures.append("stored %s after SIGTERM during the tally, not %s" % (after, EXPECTED))
        return 1 if failures else 0
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        for f in failures:
            print("FAIL", f)


if __name__ == "__main__":
    sys.exit(main())
