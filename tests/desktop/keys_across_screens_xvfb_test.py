#!/usr/bin/env python3
"""The real windowed game under Xvfb: Space or Enter held down on the results' Continue (the focus ring on it),
or pressed six times in one go, leaves the results for the collection and stops there. Keys act on a screen
only from the frame that shows it, and a held key acts once: nothing runs on through the collection's Back to
the title and the next game. Xvfb, xdotool and ImageMagick come with scripts/bootstrap: a missing one fails.
Usage: keys_across_screens_xvfb_test.py BINARY WORK_DIR"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from headless import SIZE, headless, play_button  # noqa: E402
from last_move import PREPARE, play_the_last_move  # noqa: E402
from xwindow import WindowGame, differing, missing_tools, report, shoot, xdo, xvfb  # noqa: E402

# (what, the keys sent with xdotool after the ring is on Continue)
CASES = [("Space held", ["keydown", "space"], ["keyup", "space"]),
         ("Enter held", ["keydown", "Return"], ["keyup", "Return"]),
         ("Space pressed six times in one go", ["key", "--delay", "0"] + ["space"] * 6, None)]


def run_case(binary, work, display, play, what, press, release):
    """Problems seen in one window session that ends the game and sends the case's keys on the results."""
    name = what.replace(" ", "-")
    data = os.path.join(work, name)
    os.makedirs(data)
    prepared = headless(binary, data, PREPARE)
    if not prepared or prepared[-1].get("stepLeft") != 1:
        return ["the prepared game is not at its last move: %s" % (prepared[-1:] or "no output")]
    win = WindowGame(binary, ["--data-dir", data, "--size", "%dx%d" % SIZE, "--lang", "en"], display,
                     os.path.join(data, "game.log"), stdout=subprocess.DEVNULL)
    try:
        if not win.find():
            return [win.why_not_shown()]
        window = win.window
        problem = play_the_last_move(win, play)
        if problem:
            return [problem]
        if not win.log_has("game Count : 1", 15):
            return ["the results did not reach their end"]
        time.sleep(0.5)
        xdo(display, "key", "--window", window, "Tab")
        time.sleep(0.5)
        results = os.path.join(data, "results.png")
        shoot(display, window, results)
        before = win.log_text()
        xdo(display, *(press[:1] + ["--window", window] + press[1:]))
        if release:
            time.sleep(3.0)  # well past the keyboard's repeat delay
            xdo(display, *(release[:1] + ["--window", window] + release[1:]))
        time.sleep(1.5)
        after = os.path.join(data, "after.png")
        shoot(display, window, after)
        problems = []
        if differing(results, after) < 1000:
            problems.append("the results were not left for the collection")
        new = win.log_text()[len(before):]
        if "c2d_show_popupad" in new or "load profile" in new:
            problems.append("the keys ran on past the collection: %s" % new.strip().splitlines()[-3:])
        return problems
    finally:
        win.terminate()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    if missing_tools("Xvfb", "xdotool", "import", "compare"):
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "scratch"))
    play = play_button(binary, os.path.join(work, "scratch"))
    failures = []
    with xvfb(230, 260) as display:
        if not display:
            print("FAIL Xvfb does not start")
            return 1
        for what, press, release in CASES:
            failures += ["%s: %s" % (what, p) for p in run_case(binary, work, display, play, what, press, release)]
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
