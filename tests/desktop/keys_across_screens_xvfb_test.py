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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from results_sigterm_xvfb_test import PREPARE, SIZE, headless, play_the_last_move  # noqa: E402
from xvfb_test import differing, start_xvfb, xdo  # noqa: E402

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
    log = os.path.join(data, "game.log")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    env.pop("WAYLAND_DISPLAY", None)
    game = subprocess.Popen([binary, "--data-dir", data, "--log", log, "--size", "%dx%d" % SIZE, "--lang", "en"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def text():
        return open(log, errors="replace").read() if os.path.exists(log) else ""

    def log_has(line, timeout=30):
        end = time.time() + timeout
        while time.time() < end:
            if line in text():
                return True
            if game.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def shoot(path):
        subprocess.run(["import", "-window", window, path], env=env, check=True, capture_output=True, timeout=30)

    try:
        if not log_has("desktop: drawing frames in the window"):
            return ["no frame was drawn"]
        found = xdo(display, "search", "--sync", "--name", "Slidemerge")
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            return ["no window named Slidemerge"]
        time.sleep(1.0)

        problem = play_the_last_move(display, window, play, log_has)
        if problem:
            return [problem]
        if not log_has("game Count : 1", 15):
            return ["the results did not reach their end"]
        time.sleep(0.5)
        xdo(display, "key", "--window", window, "Tab")
        time.sleep(0.5)
        results = os.path.join(data, "results.png")
        shoot(results)
        before = text()
        xdo(display, *(press[:1] + ["--window", window] + press[1:]))
        if release:
            time.sleep(3.0)  # well past the keyboard's repeat delay
            xdo(display, *(release[:1] + ["--window", window] + release[1:]))
        time.sleep(1.5)
        after = os.path.join(data, "after.png")
        shoot(after)
        problems = []
        if differing(results, after) < 1000:
            problems.append("the results were not left for the collection")
        new = text()[len(before):]
        if "c2d_show_popupad" in new or "load profile" in new:
            problems.append("the keys ran on past the collection: %s" % new.strip().splitlines()[-3:])
        return problems
    finally:
        if game.poll() is None:
            game.terminate()
            try:
                game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    missing = [t for t in ("Xvfb", "xdotool", "import", "compare") if not shutil.which(t)]
    if missing:
        print("FAIL not installed (scripts/bootstrap installs them):", " ".join(missing))
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "scratch"))
    # The title's play button, from the focus ring of a headless run at the window's size.
    ring = headless(binary, os.path.join(work, "scratch"), ["set-setting newbee bool false"] + ["press tab"] * 4)
    play = {r["keyboard"]["focus"]["tag"]: r["keyboard"]["focus"] for r in ring[1:5]}[1]
    xvfb, display = start_xvfb(230, 260)
    if not xvfb:
        print("FAIL Xvfb does not start")
        return 1
    failures = []
    try:
        for what, press, release in CASES:
            failures += ["%s: %s" % (what, p) for p in run_case(binary, work, display, play, what, press, release)]
    finally:
        xvfb.terminate()
        xvfb.wait()
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
