#!/usr/bin/env python3
"""The desktop habits of the real window under Xvfb (with twm): the log goes to the data directory, not to the
terminal, and each run keeps only the previous one beside it; F11 and Alt+Enter switch fullscreen (the window
really the screen's size, with twm and with no window manager at all, and the size before given back), the window
opens where it was left, and the next
run comes back so; music pauses while another window has the focus (and stays off when switched off); the
volume keys store their levels; F1 and ? show the keys list, Escape and the same key close it. Xvfb, xdotool,
twm and ImageMagick (display, import, compare) come with scripts/bootstrap: a missing one is a failure.
Usage: window_habits_xvfb_test.py BINARY WORK_DIR"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from xwindow import start_xvfb as shared_start_xvfb, xdo  # noqa: E402
# Lines the game logs that must never reach the terminal of a window run.
DEBUG_LINES = ("android lang", "c2d_", "dazhao", "desktop: drawing frames")


def fail(why):
    print("FAIL", why)
    sys.exit(1)


def start_xvfb():
    return shared_start_xvfb(121, 160)


class Session:
    def __init__(self, binary, work, display):
        self.binary, self.work, self.display = binary, work, display
        self.data = os.path.join(work, "data")
        self.env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.game = None
        self.window = None
        self.failures = []

    def log(self, name="log.txt"):
        path = os.path.join(self.data, name)
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def wait_log(self, text, timeout=20, count=1):
        end = time.time() + timeout
        while time.time() < end:
            if self.log().count(text) >= count:
                return True
            if self.game.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def start(self, *args):
        self.stderr = open(os.path.join(self.work, "stderr-%d.txt" % time.time_ns()), "w+")
        self.game = subprocess.Popen([self.binary, "--data-dir", self.data, "--lang", "en"] + list(args),
                                     env=self.env, stdout=subprocess.DEVNULL, stderr=self.stderr)
        if not self.wait_log("desktop: drawing frames in the window"):
            self.failures.append("no frame was drawn (log.txt in the data directory: %r)" % self.log()[-1000:])
            return False
        found = self.xdo("search", "--sync", "--name", "Slidemerge").stdout.split()
        self.window = found[0] if found else None
        if not self.window:
            self.failures.append("no window named Slidemerge")
            return False
        time.sleep(1.0)
        return True

    def stop(self):
        """SIGTERM: the window's orderly end (settings and window stored)."""
        self.game.send_signal(signal.SIGTERM)
        try:
            code = self.game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.game.kill()
            self.game.wait()
            self.failures.append("the game did not end on SIGTERM")
            return ""
        if code != 0:
            self.failures.append("the game ended with %d" % code)
        self.stderr.seek(0)
        err = self.stderr.read()
        self.stderr.close()
        return err

    def xdo(self, *args):
        return xdo(None, *args, env=self.env)

    def key(self, name):
        self.xdo("key", "--window", self.window, name)
        time.sleep(0.8)

    def shoot(self, name):
        path = os.path.join(self.work, name)
        subprocess.run(["import", "-window", self.window, path], env=self.env, check=True, capture_output=True,
                       timeout=30)
        return path


def differing_middle(a, b):
    r = subprocess.run(["compare", "-metric", "AE", "-fuzz", "5%", a + "[260x300+190+330]", b + "[260x300+190+330]",
                        "null:"], capture_output=True, text=True)
    return int(float(r.stderr.split()[0]))


def check_first_run(s):
    if not s.start("--size", "640x960"):
        return
    # The keys list: F1 shows it, F1 closes it; ? shows it, Escape closes it. The title moves behind it, so
    # the middle of the window (the list's rows, or the title's buttons) is what is compared.
    s.key("F1")
    keys = s.shoot("2_keys.png")
    shown = lambda path: differing_middle(keys, path) < 500
    for press, name, want in (("F1", "3_closed.png", False), ("question", "4_keys_again.png", True),
                              ("Escape", "5_closed_again.png", False)):
        s.key(press)
        if shown(s.shoot(name)) != want:
            s.failures.append("%s did not %s the keys list" % (press, "show" if want else "close"))
    if shown(s.shoot("1_title.png")):
        s.failures.append("the keys list stayed")
    # The volume keys store their levels beside window.txt.
    s.key("minus")
    s.key("minus")
    s.key("bracketright")
    s.key("bracketleft")
    # Focus: another window takes it, then the game gets it back.
    thief = subprocess.Popen(["display", "-title", "focus-thief", "-geometry", "200x200+0+0",
                              os.path.join(s.work, "1_title.png")], env=s.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        found = s.xdo("search", "--sync", "--name", "focus-thief").stdout.split()
        if not found:
            s.failures.append("the other window did not open")
        else:
            s.xdo("windowfocus", "--sync", found[0])
            if not s.wait_log("desktop: the window lost the focus, music paused", 5):
                s.failures.append("music did not pause when the window lost the focus")
            s.xdo("windowfocus", "--sync", s.window)
            if not s.wait_log("desktop: the window has the focus again, music resumed", 5):
                s.failures.append("music did not come back with the focus")
    finally:
        thief.kill()
        thief.wait()
    # Fullscreen: F11 on, Alt+Enter off, F11 on again; the run ends in fullscreen.
    s.key("F11")
    s.key("alt+Return")
    s.key("F11")
    log = s.log()
    if log.count("desktop: fullscreen on") != 2 or log.count("desktop: fullscreen off") != 1:
        s.failures.append("F11 and Alt+Enter did not switch fullscreen: %r" %
                          [l for l in log.splitlines() if "fullscreen" in l])
    err = s.stop()
    leaked = [l for l in err.splitlines() if any(d in l for d in DEBUG_LINES)]
    if leaked:
        s.failures.append("a window run wrote the game's log lines on standard error: %s" % leaked[:5])
    if "android lang" not in s.log():
        s.failures.append("log.txt in the data directory lacks the game's lines")
    stored = open(os.path.join(s.data, "window.txt")).read()
    if not re.fullmatch(r"640 960\nat -?\d+ -?\d+\nfullscreen\n", stored):
        s.failures.append("window.txt after a run that ended in fullscreen: %r" % stored)
    volumes = open(os.path.join(s.data, "desktop.txt")).read()
    if volumes != "music 80\neffects 90\n":
        s.failures.append("desktop.txt after - - ] [: %r" % volumes)


def check_second_run(s):
    first = s.log()
    if not s.start():
        return
    if s.log("log.old.txt") != first:
        s.failures.append("the previous run's log was not kept as log.old.txt")
    if "desktop: fullscreen on" not in s.log():
        s.failures.append("the run after one that ended in fullscreen did not open fullscreen")
    s.key("F11")
    # The window moved: the next start opens it where it was left.
    s.xdo("windowmove", "--sync", s.window, "90", "40")
    time.sleep(0.5)
    moved = window_place(s)
    s.stop()
    stored = open(os.path.join(s.data, "window.txt")).read()
    m = re.fullmatch(r"640 960\nat (-?\d+) (-?\d+)\n", stored)
    if not m:
        s.failures.append("window.txt after leaving fullscreen: %r" % stored)
        return
    if not s.start():
        return
    again = window_place(s)
    s.stop()
    if again != moved:
        s.failures.append("the window left at %s opened at %s (window.txt %r)" % (moved, again, stored))


def check_music_off(s):
    # The music switched off (as the menu's switch stores it): the focus never starts it.
    script = os.path.join(s.work, "music-off.script")
    with open(script, "w") as f:
        f.write("set-setting musicOn bool false\n")
    subprocess.run([s.binary, "--headless", "--script", script, "--data-dir", s.data], env=s.env,
                   capture_output=True, timeout=60, check=True)
    if not s.start():
        return
    thief = subprocess.Popen(["display", "-title", "focus-thief-2", "-geometry", "200x200+0+0",
                              os.path.join(s.work, "1_title.png")], env=s.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        found = s.xdo("search", "--sync", "--name", "focus-thief-2").stdout.split()
        if found:
            s.xdo("windowfocus", "--sync", found[0])
            time.sleep(1)
            s.xdo("windowfocus", "--sync", s.window)
            time.sleep(1)
    finally:
        thief.kill()
        thief.wait()
    s.stop()
    if "music paused" in s.log() or "music resumed" in s.log():
        s.failures.append("the focus touched music that was switched off")


def window_place(s):
    out = subprocess.run(["xwininfo", "-id", s.window], env=s.env, capture_output=True, text=True, timeout=30).stdout
    x, y = re.search(r"Absolute upper-left X:\s+(-?\d+)", out), re.search(r"Absolute upper-left Y:\s+(-?\d+)", out)
    return (int(x.group(1)), int(y.group(1))) if x and y else None


def window_size(s):
    out = subprocess.run(["xwininfo", "-id", s.window], env=s.env, capture_output=True, text=True, timeout=30).stdout
    w, h = re.search(r"Width: (\d+)", out), re.search(r"Height: (\d+)", out)
    return (int(w.group(1)), int(h.group(1))) if w and h else None


def check_fullscreen_covers(s, wm):
    """F11 makes the window the screen's size, with or without a window manager that does fullscreen (twm
    does not, nor does a bare X server): the picture and the clicks follow the size it really has, and F11
    again gives back the size before."""
    if not s.start("--size", "640x960"):
        return
    before = window_size(s)
    s.key("F11")
    time.sleep(1.0)
    on = window_size(s)
    shot = os.path.join(s.work, "fullscreen.png")
    subprocess.run(["import", "-window", "root", shot], env=s.env, check=True, capture_output=True, timeout=30)
    s.key("F11")
    time.sleep(1.0)
    off = window_size(s)
    s.stop()
    if on != (1280, 1024):
        s.failures.append("%s: fullscreen left the window %s, not the screen's 1280x1024" % (wm, on))
    if off != before:
        s.failures.append("%s: leaving fullscreen gave %s, not the size before %s" % (wm, off, before))
    # The letterboxed picture stands in the middle: black bars left and right, the game's sky between.
    pixel = lambda x, y: subprocess.run(["convert", shot + "[1x1+%d+%d]" % (x, y), "-format", "%[fx:r*255],%[fx:g*255],"
                                         "%[fx:b*255]", "info:"], capture_output=True, text=True).stdout
    left, middle, right = pixel(20, 512), pixel(640, 60), pixel(1260, 512)
    dark = lambda p: p and max(float(v) for v in p.split(",")) < 30
    if not (dark(left) and dark(right) and not dark(middle)):
        s.failures.append("%s: the fullscreen picture is not the game in the middle of the screen (%s | %s | %s)"
                          % (wm, left, middle, right))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "xwininfo", "twm", "display", "import", "compare", "convert"):
        if not shutil.which(tool):
            fail("%s is not installed (scripts/bootstrap installs it)" % tool)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    xvfb, display = start_xvfb()
    if not xvfb:
        fail("Xvfb does not start here")
    wm = None
    s = Session(binary, work, display)
    try:
        wm = subprocess.Popen(["twm", "-f", os.path.join(HERE, "twmrc")], env=s.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        for check in (check_first_run, check_second_run, check_music_off,
                      lambda s: check_fullscreen_covers(s, "twm")):
            check(s)
            if s.game and s.game.poll() is None:
                s.game.kill()
                s.game.wait()
        wm.kill()
        wm.wait()
        wm = None
        shutil.rmtree(s.data, ignore_errors=True)
        check_fullscreen_covers(s, "no window manager")
        return 1 if s.failures else 0
    finally:
        if s.game and s.game.poll() is None:
            s.game.kill()
            s.game.wait()
        if wm:
            wm.kill()
            wm.wait()
        xvfb.terminate()
        xvfb.wait()
        for f in s.failures:
            print("FAIL", f)


if __name__ == "__main__":
    sys.exit(main())
