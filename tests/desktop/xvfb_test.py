#!/usr/bin/env python3
"""The real windowed game under Xvfb: it draws its title, a synthetic mouse click on play opens the board,
Escape opens the pause menu, clicks give up and confirm it, Escape on the title asks to quit and a click on
OK ends the process cleanly (exit code 0, settings flushed). Button positions come from a headless run at
the window's size. Xvfb, xdotool, xprop, twm and ImageMagick (import, compare, identify) are installed by
scripts/bootstrap: a missing one, an X server that does not start or a window manager that does not manage the
window is a failure naming what is missing, never a skip.
Usage: xvfb_test.py BINARY WORK_DIR"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from xwindow import differing, shoot, start_xvfb, xdo  # noqa: E402


def fail(why):
    print("FAIL", why)
    sys.exit(1)


def headless_positions(binary, data, size):
    """Window points of the buttons the run clicks, from the focus ring of a headless run."""
    script = "\n".join(["set-setting newbee bool false"] + ["press tab"] * 4 +
                       ["tap-item ModeSelect 1", "button pause"] + ["press tab"] * 8 +
                       ["tap-item MenuLayer 3", "press tab", "press tab", "close-popup", "key back",
                        "press tab", "press tab", "cancel-popup"]) + "\n"
    path = os.path.join(data, "positions.script")
    with open(path, "w") as f:
        f.write(script)
    out = subprocess.run([binary, "--headless", "--script", path, "--data-dir", data, "--size",
                          "%dx%d" % size, "--lang", "en"], capture_output=True, text=True, timeout=120)
    if "unknown command" in out.stdout:
        fail("the binary has no keyboard play to find the buttons with")
    lines = [json.loads(l) for l in out.stdout.splitlines() if l.strip()]
    focus = lambda i: lines[i]["keyboard"]["focus"]
    title = {focus(i)["tag"]: (focus(i)["x"], focus(i)["y"]) for i in range(1, 5)}
    menu = {focus(i)["tag"]: (focus(i)["x"], focus(i)["y"]) for i in range(7, 15)}
    # The questions' OK is the left one of their two buttons.
    ok = lambda i: min((focus(i)["x"], focus(i)["y"]), (focus(i + 1)["x"], focus(i + 1)["y"]))
    return {"play": title[1], "give up": menu[3], "give up ok": ok(16), "quit ok": ok(20)}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "xprop", "twm", "import", "compare", "identify"):
        if not shutil.which(tool):
            fail("%s is not installed (scripts/bootstrap installs it)" % tool)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    xvfb, display = start_xvfb()
    if not xvfb:
        fail("Xvfb does not start here")
    game = None
    wm = None
    failures = []
    window = None
    try:
        data = os.path.join(work, "data")
        os.makedirs(data)
        log = os.path.join(work, "game.log")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        env.pop("WAYLAND_DISPLAY", None)
        # Without a window manager nothing can minimise a window; twm with the test's own fonts (see twmrc).
        wm_log = open(os.path.join(work, "twm.log"), "w+")
        wm = subprocess.Popen(["twm", "-f", os.path.join(HERE, "twmrc")], env=env, stdout=wm_log,
                              stderr=subprocess.STDOUT)
        size = (640, 960)
        points = headless_positions(binary, data, size)
        game = subprocess.Popen([binary, "--data-dir", data, "--log", log, "--size", "%dx%d" % size, "--lang", "en"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

        def log_has(text, timeout=30):
            end = time.time() + timeout
            while time.time() < end:
                if os.path.exists(log) and text in open(log, errors="replace").read():
                    return True
                if game.poll() is not None:
                    return False
                time.sleep(0.1)
            return False

        if not log_has("desktop: drawing frames in the window"):
            out = game.stdout.read() if game.poll() is not None else ""
            failures.append("no frame was drawn: %s %s" % (open(log).read()[-2000:] if os.path.exists(log) else "", out))
            return 1
        found = xdo(display, "search", "--sync", "--name", "Slidemerge")
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            failures.append("no window named Slidemerge")
            return 1
        # The window manager is up when it has taken the window over (WM_STATE is its mark on a managed window).
        managed = False
        end = time.time() + 10
        while time.time() < end and wm.poll() is None:
            state = subprocess.run(["xprop", "-id", window, "WM_STATE"], env=dict(os.environ, DISPLAY=display),
                                   capture_output=True, text=True, timeout=10).stdout
            if "window state:" in state:
                managed = True
                break
            time.sleep(0.2)
        if not managed:
            wm_log.seek(0)
            why = "exited with %s" % wm.returncode if wm.poll() is not None else "is running but did not manage it"
            failures.append("the window manager twm %s, so minimise and restore cannot be checked "
                            "(missing X fonts? scripts/bootstrap installs xfonts-base): %s" % (why, wm_log.read()[-500:]))
            return 1
        icon = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON"], env=dict(os.environ, DISPLAY=display),
                              capture_output=True, text=True, timeout=10).stdout
        if "Icon (" not in icon:
            failures.append("the window has no icon: %s" % icon[:200])
        def geometry():
            out = xdo(display, "getwindowgeometry", "--shell", window).stdout
            g = dict(line.split("=") for line in out.split() if "=" in line)
            return int(g["WIDTH"]), int(g["HEIGHT"])

        def click(name):
            # The logical window (640 x 960 here) letterboxed in the window.
            ww, wh = geometry()
            lh = 960
            scale = min(ww / 640.0, wh / lh)
            ox, oy = (ww - 640 * scale) / 2, (wh - lh * scale) / 2
            x, y = points[name]
            px, py = int(ox + x * scale), int(oy + (lh - y) * scale)
            xdo(display, "mousemove", "--window", window, str(px), str(py))
            time.sleep(0.2)
            xdo(display, "click", "--window", window, "1")
            time.sleep(1.0)

        ww, wh = geometry()

        def key(name):
            xdo(display, "key", "--window", window, name)
            time.sleep(1.0)

        time.sleep(1.0)
        # Minimising sends the game to the background and restoring brings it back.
        xdo(display, "windowminimize", window)
        time.sleep(1.0)
        xdo(display, "windowmap", window)
        time.sleep(1.0)
        if not (log_has("desktop: window minimised", 5) and log_has("desktop: window restored", 5)):
            failures.append("minimising and restoring the window did not reach the game")
        title = os.path.join(work, "1_title.png")
        colours = shoot(display, window, title)
        if colours < 50:
            failures.append("the title frame looks empty (%d colours)" % colours)
        def changed(before, path, share, what):
            # The picture moves on within ten seconds, however loaded the machine is.
            end = time.time() + 10
            while True:
                shoot(display, window, path)
                if differing(before, path) >= ww * wh // share:
                    return True
                if time.time() > end:
                    failures.append(what)
                    return False
                time.sleep(0.3)

        board = os.path.join(work, "2_board.png")
        click("play")
        changed(title, board, 10, "clicking play did not change the picture to the board")
        time.sleep(1.0)  # the board's entrance
        shoot(display, window, board)
        menu = os.path.join(work, "3_menu.png")
        key("Escape")
        changed(board, menu, 20, "Escape on the board did not open the pause menu")
        time.sleep(0.5)
        shoot(display, window, menu)
        question = os.path.join(work, "3_give_up.png")
        click("give up")
        changed(menu, question, 50, "give up did not ask first")
        time.sleep(0.5)
        back = os.path.join(work, "4_title_again.png")
        click("give up ok")
        changed(question, back, 10, "OK on the give-up question did not lead to the title")
        time.sleep(0.5)
        # A wider window letterboxes the game: black bars left and right, the title between them.
        xdo(display, "windowsize", window, "900", "960")
        time.sleep(1.5)
        wide = os.path.join(work, "5_wide.png")
        shoot(display, window, wide)
        bar = subprocess.run(["identify", "-format", "%[fx:maxima.intensity]", wide + "[120x960+0+0]"],
                             capture_output=True, text=True).stdout.strip()
        middle = subprocess.run(["identify", "-format", "%k", wide + "[400x400+250+250]"],
                                capture_output=True, text=True).stdout.strip()
        if geometry() != (900, 960):
            failures.append("the window did not take the new size: %s" % (geometry(),))
        elif bar != "0" or int(middle or 0) < 50:
            failures.append("the wide window is not letterboxed (bar brightness %s, %s colours)" % (bar, middle))
        quit_question = os.path.join(work, "6_quit.png")
        key("Escape")
        changed(wide, quit_question, 50, "Escape on the title did not ask to quit")
        time.sleep(0.5)
        click("quit ok")
        try:
            code = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("the game did not end after OK on the quit question")
            return 1
        if code != 0:
            failures.append("the game ended with code %d: %s" % (code, game.stdout.read()[-6000:]))
        text = open(log, errors="replace").read()
        for line in ("c2d_exit_game", "desktop: settings flushed"):
            if line not in text:
                failures.append("the log lacks %r" % line)
        # A display not met before was drawn on at once by the software renderer while the GL driver was
        # asked aside; the answer is kept for the next start.
        if "the driver asked aside" not in text:
            failures.append("the first start did not ask the GL driver aside")
        memo = os.path.join(data, "renderer.txt")
        answer = open(memo).read().split("\n") if os.path.exists(memo) else []
        if len(answer) < 2 or not answer[1]:
            failures.append("the GL driver's answer was not kept: %r" % answer)
        stored = open(os.path.join(data, "window.txt")).read() if os.path.exists(os.path.join(data, "window.txt")) else ""
        # The size, then the window's place.
        if stored.split()[:2] != ["900", "960"] or not re.fullmatch(r"900 960\nat -?\d+ -?\d+\n", stored):
            failures.append("the window size was not stored: %r" % stored)
            return 1
        # The next run opens at the size the player left.
        again = subprocess.Popen([binary, "--data-dir", data, "--log", log, "--lang", "en"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            found = xdo(display, "search", "--sync", "--name", "Slidemerge")
            window = found.stdout.split()[0]
            time.sleep(1.0)
            if geometry() != (900, 960):
                failures.append("the next run opened at %s, not the stored 900x960" % (geometry(),))
        finally:
            again.kill()
            again.wait()
        later = open(log, errors="replace").read()[len(text):]
        if "found before on this display" not in later and "renderer opengl" not in later:
            failures.append("the next start did not go by the kept answer: %s" % later[:1500])
        return 1 if failures else 0
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        if wm:
            wm.kill()
            wm.wait()
        xvfb.terminate()
        xvfb.wait()
        for f in failures:
            print("FAIL", f)


if __name__ == "__main__":
    sys.exit(main())
