#!/usr/bin/env python3
"""The real windowed game under Xvfb, ended by SIGTERM during the results tally: the player resumes a game at
its last move, makes the move with the mouse, and the process is terminated before the gold step; it must end
cleanly having stored the award, the high score and the game count. Xvfb and xdotool come with
scripts/bootstrap: a missing one fails the test.
Usage: results_sigterm_xvfb_test.py BINARY STORE_TOOL WORK_DIR"""

import os
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from headless import SIZE, headless, play_button  # noqa: E402
from last_move import PREPARE, play_the_last_move  # noqa: E402
from xwindow import WindowGame, missing_tools, start_xvfb  # noqa: E402

EXPECTED = {"gold": "712", "g1_hiscore": "1234", "gameCount": "1", "g1_ingame": "false"}


def stored(tool, data):
    out = subprocess.run([tool, "dump", "--data-dir", data], capture_output=True, text=True, timeout=60, check=True)
    values = {node.tag: node.text or "" for node in ET.fromstring(out.stdout)}
    return {k: values.get(k) for k in EXPECTED}


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    binary, tool, work = sys.argv[1:]
    if missing_tools("Xvfb", "xdotool"):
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
    play = play_button(binary, scratch)

    xvfb, display = start_xvfb()
    if not xvfb:
        print("FAIL Xvfb does not start")
        return 1
    win = None
    try:
        log = os.path.join(work, "game.log")
        win = WindowGame(binary, ["--data-dir", data, "--size", "%dx%d" % SIZE, "--lang", "en"], display, log)
        if not win.find():
            failures.append(win.why_not_shown())
            return 1

        problem = play_the_last_move(win, play)
        if problem:
            failures.append(problem)
            return 1
        # The gold step comes 4.1 s after the game ended: terminate well before it.
        time.sleep(1.5)
        before = stored(tool, data)
        win.game.send_signal(signal.SIGTERM)
        try:
            code = win.game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("the game did not end on SIGTERM")
            return 1
        if before["gold"] != "200" or before["gameCount"] != "0":
            failures.append("the tally was over before the signal: %s" % before)
        if code != 0:
            failures.append("the game ended with code %d: %s" % (code, win.game.stdout.read()[-4000:]))
        if "desktop: settings flushed" not in open(log, errors="replace").read():
            failures.append("no orderly shutdown in the log")
        after = stored(tool, data)
        if after != EXPECTED:
            failures.append("stored %s after SIGTERM during the tally, not %s" % (after, EXPECTED))
        return 1 if failures else 0
    finally:
        if win:
            win.kill()
        xvfb.terminate()
        xvfb.wait()
        for f in failures:
            print("FAIL", f)


if __name__ == "__main__":
    sys.exit(main())
