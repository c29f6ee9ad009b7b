#!/usr/bin/env python3
"""Two real window copies of the game on one data directory under Xvfb. The second asks the first to come to
the front, says in one line that it did, and exits 1 within seconds: the first window is raised above a window
covering it (no window manager), or shown again from minimised (twm). A copy killed with SIGKILL leaves its
lock file and socket behind (here the socket replaced by a link): the next start runs normally and answers the
next copy. When the lock's holder cannot be asked (a headless run), the second copy's message box says why, and
SIGTERM, SIGINT and SIGHUP end it at once, box and all; SIGTERM during the game's own warning box ends the game
in order. Xvfb, xdotool, xwininfo, xmessage and twm come with scripts/bootstrap: a missing one fails the test.
Usage: second_copy_xvfb_test.py BINARY WORK_DIR"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from xwindow import WindowGame, missing_tools, report, window_env, xdo, xvfb  # noqa: E402

SIZE = "640x960"
RUNNING = "slidemerge: Slidemerge is already running on the data directory "
BROUGHT = "; its window was brought to the front."
NOT_BROUGHT = ", and its window could not be brought to the front (%s); close it first."
# The box that says the window came forward closes by itself after 4 s; the second copy ends with it.
BROUGHT_WITHIN = 9


class Display:
    """An X server of the test's own and the processes started on it, all ended before it."""

    def __init__(self, name):
        self.name = name
        self.env = window_env(name)
        self.procs = []

    def start(self, args, err=subprocess.DEVNULL):
        proc = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL, stderr=err)
        self.procs.append(proc)
        return proc

    def run(self, args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=30).stdout

    def boxes(self):
        """The message boxes named Slidemerge: unlike the game's window they have no class. (A box names itself
        in UTF-8 only, which xdotool's search does not read.)"""
        return re.findall(r'(0x[0-9a-f]+) "Slidemerge": \(\)', self.run(["xwininfo", "-root", "-tree"]))

    def wait_for_box(self, proc, timeout=20):
        end = time.time() + timeout
        while not self.boxes() and time.time() < end and proc.poll() is None:
            time.sleep(0.1)
        return bool(self.boxes())

    def top_down(self):
        """The root's children as xwininfo lists them: from the top of the stack down."""
        out = self.run(["xwininfo", "-root", "-children"])
        return [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]

    def close(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            proc.wait()


def first_copy(display, binary, data, log):
    """A window copy of the game with its own log, ended with the display."""
    game = WindowGame(binary, ["--data-dir", data, "--size", SIZE, "--lang", "en"], display.name, log,
                      stdout=subprocess.DEVNULL)
    display.procs.append(game.game)
    return game


def window_up(game):
    """None, or why the game's window is not up."""
    return None if game.find() else game.why_not_shown()


def start_second(display, binary, data, said):
    """The second copy, its standard error into the file said (a box it left behind may hold a pipe open)."""
    with open(said, "w") as err:
        return display.start([binary, "--data-dir", data, "--lang", "en"], err=err)


def ended_by(proc, sig, timeout):
    """Sends sig: (the exit code, or None when it did not end in time; seconds taken)."""
    sent = time.time()
    proc.send_signal(sig)
    try:
        return proc.wait(timeout=timeout), time.time() - sent
    except subprocess.TimeoutExpired:
        return None, time.time() - sent


def said_brought(display, binary, data, what):
    """Problems with a second copy that should have brought the first one's window forward."""
    said = os.path.join(os.path.dirname(data), "second.err")
    began = time.time()
    proc = start_second(display, binary, data, said)
    try:
        code = proc.wait(timeout=BROUGHT_WITHIN + 6)
    except subprocess.TimeoutExpired:
        code = None
    took = time.time() - began
    lines = open(said).read().splitlines()
    problems = []
    if code != 1 or took > BROUGHT_WITHIN:
        problems.append("%s: the second copy ended with %s after %.1f s (1 within %d s expected)" %
                        (what, code, took, BROUGHT_WITHIN))
    if lines != [RUNNING + data + BROUGHT]:
        problems.append("%s: the second copy said %s, not the one line %r" % (what, lines, RUNNING + data + BROUGHT))
    return problems


def covered_window_comes_forward(display, binary, work, failures):
    """No window manager: the first window under a window that covers the screen is raised above it. Then the
    first copy is killed and the next start finds the stale lock and a link where its socket was."""
    # A data directory too long for a socket's address (108 bytes): reached through its open descriptor.
    data = os.path.join(work, "covered", "a-data-directory-with-a-long-name-" * 3)
    os.makedirs(data)
    first = first_copy(display, binary, data, os.path.join(work, "covered.log"))
    problem = window_up(first)
    if problem:
        failures.append(problem)
        return
    display.start(["xmessage", "-geometry", "1280x1024+0+0", "a window over the game"])
    found = xdo(display.name, "search", "--sync", "--onlyvisible", "--name", "^xmessage$").stdout.split()
    covering = int(found[0]) if found else None
    game_window = int(first.window)
    stack = display.top_down()
    if covering not in stack or game_window not in stack or stack.index(covering) > stack.index(game_window):
        failures.append("the covering window is not above the game before the second copy: %s" % stack)
        return
    failures.extend(said_brought(display, binary, data, "covered"))
    stack = display.top_down()
    if game_window not in stack or covering not in stack or stack.index(game_window) > stack.index(covering):
        failures.append("the first copy's window was not raised above the covering one: %s" % stack)
    if "the window was brought to the front (it was shown)" not in first.log_text():
        failures.append("the first copy's log does not say it was asked to come forward")
    if first.game.poll() is not None:
        failures.append("the first copy ended when the second started")

    # Killed: its lock file and socket stay. The socket is made a link to a file, which must survive.
    first.kill()
    at_socket = os.path.join(data, "lock.sock")
    if not os.path.exists(at_socket):
        failures.append("the killed copy left no socket behind (the case of a stale one is not made)")
    elsewhere = os.path.join(work, "elsewhere")
    with open(elsewhere, "w") as f:
        f.write("not the game's\n")
    if os.path.lexists(at_socket):
        os.unlink(at_socket)
    os.symlink(elsewhere, at_socket)
    first = first_copy(display, binary, data, os.path.join(work, "after-kill.log"))
    problem = window_up(first)
    if problem:
        failures.append("after a kill: " + problem)
        return
    failures.extend(said_brought(display, binary, data, "after a kill"))
    if open(elsewhere).read() != "not the game's\n":
        failures.append("the link's target was touched")


def minimised_window_comes_back(display, binary, work, failures):
    """Under twm: the first window, minimised, is shown again."""
    data = os.path.join(work, "minimised")
    os.makedirs(data)
    display.start(["twm", "-f", os.path.join(HERE, "twmrc")])
    first = first_copy(display, binary, data, os.path.join(work, "minimised.log"))
    problem = window_up(first)
    if problem:
        failures.append(problem)
        return

    def mapped():
        return "IsViewable" in display.run(["xwininfo", "-id", first.window])

    end = time.time() + 10
    while mapped() and time.time() < end:
        xdo(display.name, "windowminimize", first.window)
        time.sleep(0.3)
    if mapped() or not first.log_has("desktop: window minimised", 5):
        failures.append("twm did not minimise the game's window")
        return
    failures.extend(said_brought(display, binary, data, "minimised"))
    if not mapped():
        failures.append("the minimised window was not shown again")
    if "the window was brought to the front (it was minimised)" not in first.log_text():
        failures.append("the first copy's log does not say it came back from minimised")


def stop_signals_end_the_box(display, binary, work, failures):
    """A headless run holds the lock, so nobody answers: the second copy says why in one line and in a box that
    each stop signal ends at once, leaving no window. It asks only at a socket of its own user's, never through
    a link (a listener elsewhere that the link names must not be reached)."""
    data = os.path.join(work, "held")
    os.makedirs(data)
    script = os.path.join(work, "long.script")
    with open(script, "w") as f:
        f.write("sleep 300\n")  # real time: it holds the lock until it is killed
    holder = display.start([binary, "--headless", "--data-dir", data, "--script", script])
    # Somewhere short: an address holds 108 bytes.
    short = tempfile.mkdtemp(prefix="second-copy-")
    elsewhere_path = os.path.join(short, "elsewhere.sock")
    elsewhere = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    elsewhere.bind(elsewhere_path)
    elsewhere.listen(4)
    elsewhere.setblocking(False)
    at_socket = os.path.join(data, "lock.sock")
    not_ours = NOT_BROUGHT % (at_socket + " is not this user's socket")
    # (the signal, what is put at the socket's name, the end of the line said)
    cases = [(signal.SIGTERM, None, NOT_BROUGHT % "it does not listen for other copies"),
             (signal.SIGINT, lambda: os.symlink(elsewhere_path, at_socket), not_ours),
             (signal.SIGHUP, lambda: open(at_socket, "w").close(), not_ours)]
    try:
        end = time.time() + 30
        while not os.path.exists(os.path.join(data, "settings.txt")) and time.time() < end:
            time.sleep(0.05)
        for sig, make, ending in cases:
            name = sig.name
            if os.path.lexists(at_socket):
                os.unlink(at_socket)
            if make:
                make()
            said = os.path.join(work, "held-%s.err" % name)
            second = start_second(display, binary, data, said)
            if not display.wait_for_box(second):
                failures.append("%s: no message box" % name)
            if second.poll() is not None:
                failures.append("%s: the second copy ended before the signal (%d)" % (name, second.returncode))
                continue
            code, took = ended_by(second, sig, 5)
            if code != 1 or took > 2:
                failures.append("%s: the second copy ended with %s after %.1f s (1 at once expected)" %
                                (name, code, took))
            lines = open(said).read().splitlines()
            if lines != [RUNNING + data + ending]:
                failures.append("%s: the second copy said %s, not the one line %r" % (name, lines, RUNNING + data + ending))
            try:
                elsewhere.accept()
                failures.append("%s: the second copy asked through a link" % name)
            except BlockingIOError:
                pass
            time.sleep(0.2)
            for window in display.boxes():
                failures.append("%s: the message box stayed on the screen" % name)
                xdo(display.name, "windowkill", window)
        if holder.poll() is not None:
            failures.append("the headless holder of the lock ended")
    finally:
        elsewhere.close()
        shutil.rmtree(short, ignore_errors=True)


def warning_while_playing_ends_in_order(display, binary, work, failures):
    """The window's own warning (stored settings that cannot be read, kept aside) is up when SIGTERM comes: the
    box goes at once and the game ends in order, as it would without the box."""
    data = os.path.join(work, "warned")
    os.makedirs(data)
    with open(os.path.join(data, "settings.txt"), "w") as f:
        f.write("no settings document\n")
    game = first_copy(display, binary, data, os.path.join(work, "warned.log"))
    if not display.wait_for_box(game.game, 30):
        failures.append("warned: no message box about the stored settings")
        return
    code, took = ended_by(game.game, signal.SIGTERM, 10)
    if code != 0 or took > 5:
        failures.append("warned: SIGTERM during the box ended the game with %s after %.1f s (0 within 5 s expected)"
                        % (code, took))
    if "desktop: settings flushed" not in game.log_text():
        failures.append("warned: no orderly shutdown in the log")
    if display.boxes():
        failures.append("warned: the message box stayed on the screen")


# Each case on an X server of its own, from its own range of display numbers.
CASES = [(covered_window_comes_forward, 121), (minimised_window_comes_back, 150), (stop_signals_end_the_box, 180),
         (warning_while_playing_ends_in_order, 210)]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    if missing_tools("Xvfb", "xdotool", "xwininfo", "xmessage", "twm"):
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    for case, first in CASES:
        with xvfb(first, first + 29) as name:
            if not name:
                failures.append("%s: Xvfb does not start" % case.__name__)
                continue
            display = Display(name)
            try:
                case(display, binary, work, failures)
            finally:
                display.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
