"""The real window under Xvfb, as the window tests drive it: an X server of their own, xdotool, screenshots,
and a game process whose log says when it draws."""

import contextlib
import os
import shutil
import subprocess
import time


def missing_tools(*tools):
    """True (and a FAIL line naming them) when a program the test needs is not installed: never a skip."""
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print("FAIL not installed (scripts/bootstrap installs them):", " ".join(missing))
    return bool(missing)


def start_xvfb(first=91, last=120):
    """An X server on the first free display of first..last-1 (tests running side by side take separate ranges)."""
    for n in range(first, last):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return proc, ":%d" % n
            if proc.poll() is not None:
                break
            time.sleep(0.1)
        proc.kill()
        proc.wait()
    return None, None


@contextlib.contextmanager
def xvfb(first, last):
    """The display of an X server from start_xvfb (None if none starts), stopped after."""
    proc, display = start_xvfb(first, last)
    try:
        yield display
    finally:
        if proc:
            proc.terminate()
            proc.wait()


def report(failures):
    """A FAIL line each; the test's exit status."""
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


def window_env(display, **extra):
    """The environment of a game on `display`: silent audio unless asked otherwise, never Wayland."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"), **extra)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def xdo(display, *args, env=None):
    env = env or dict(os.environ, DISPLAY=display)
    for _ in range(10):
        done = subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=30)
        # A search walks every window: one that goes away meanwhile (the game's GL question makes a short-lived
        # hidden one) ends it with BadWindow. Search again.
        if not (args and args[0] == "search" and done.returncode != 0 and "BadWindow" in done.stderr):
            return done
        time.sleep(0.05)
    return done


def find_window(display, name):
    """The first window whose name matches `name`, waiting for one; None if there is none."""
    found = xdo(display, "search", "--sync", "--name", name).stdout.split()
    return found[0] if found else None


def shoot(display, window, path):
    """A screenshot of the window; the number of its colours."""
    subprocess.run(["import", "-window", window, path], env=dict(os.environ, DISPLAY=display), check=True,
                   capture_output=True, timeout=30)
    colours = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True,
                             check=True).stdout
    return int(colours.strip())


def differing(a, b):
    """Pixels of two screenshots that differ by more than a little."""
    r = subprocess.run(["compare", "-metric", "AE", "-fuzz", "5%", a, b, "null:"], capture_output=True, text=True)
    return int(float(r.stderr.split()[0]))


class WindowGame:
    """The windowed game writing its log to `log`, on `display`."""

    def __init__(self, binary, args, display, log, stdout=subprocess.PIPE):
        self.display, self.log, self.window, self.missing = display, log, None, None
        self.game = subprocess.Popen([binary, "--log", log] + list(args), env=window_env(display), stdout=stdout,
                                     stderr=subprocess.STDOUT if stdout == subprocess.PIPE else subprocess.DEVNULL,
                                     text=True)

    def log_text(self):
        return open(self.log, errors="replace").read() if os.path.exists(self.log) else ""

    def log_has(self, text, timeout=30):
        """Waits for a line of the log; False once the game has ended without it."""
        end = time.time() + timeout
        while time.time() < end:
            if text in self.log_text():
                return True
            if self.game.poll() is not None:
                return False
            time.sleep(0.05)
        return False

    def find(self):
        """Whether the game draws in its window (found by name, then given a second to settle)."""
        if not self.log_has("desktop: drawing frames in the window"):
            self.missing = "no frame was drawn"
            return False
        self.window = find_window(self.display, "Slidemerge")
        if not self.window:
            self.missing = "no window named Slidemerge"
            return False
        time.sleep(1.0)
        return True

    def why_not_shown(self):
        ended = self.game.poll()
        return "%s (%s); log: %s" % (self.missing, "ended with %d" % ended if ended is not None else "still running",
                                     self.log_text()[-2000:] or "(no log)")

    def key(self, name):
        xdo(self.display, "key", "--window", self.window, name)

    def end(self, sig, timeout=30):
        """The exit status after `sig`."""
        self.game.send_signal(sig)
        return self.game.wait(timeout=timeout)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.kill()

    def kill(self):
        if self.game.poll() is None:
            self.game.kill()
            self.game.wait()

    def terminate(self):
        """SIGTERM, and SIGKILL if it does not end within 20 s."""
        if self.game.poll() is None:
            self.game.terminate()
            try:
                self.game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.kill()
