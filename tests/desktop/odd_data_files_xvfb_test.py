#!/usr/bin/env python3
"""The real window under Xvfb beside data files that are no regular files: window.txt a FIFO or a link to
/dev/zero, settings.txt a link to another file or a dangling one, desktop.txt a FIFO while the volume keys
are pressed. Each is left as it was (never read through, never replaced), said once, and the game runs and
ends cleanly; a settings file left alone is the player's to know about, in one message box. Xvfb, xdotool, xwininfo and ImageMagick's import
and identify come with scripts/bootstrap: a missing one fails the test.
Usage: odd_data_files_xvfb_test.py BINARY WORK_DIR"""

import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xwindow import missing_tools, report, shoot, window_env, xdo, xvfb  # noqa: E402

failures = []


def looks(path):
    """What a file is, and for a link where it points and what is there."""
    st = os.lstat(path)
    if not stat.S_ISLNK(st.st_mode):
        return stat.S_IFMT(st.st_mode), None, None
    to = os.readlink(path)
    held = open(to, "rb").read() if os.path.exists(to) and stat.S_ISREG(os.stat(to).st_mode) else None
    return stat.S_IFMT(st.st_mode), to, (held, os.path.exists(to))


def fifo(data, here, name):
    if os.path.exists(os.path.join(data, name)):
        os.remove(os.path.join(data, name))
    os.mkfifo(os.path.join(data, name))


def link(to):
    """A link in place of the file, to a path of the case's directory (holding the file's text when the link
    is to "elsewhere") or to a device."""
    def plant(data, here, name):
        target = to if to.startswith("/") else os.path.join(here, to)
        if to == "elsewhere":
            os.replace(os.path.join(data, name), target)
        else:
            os.remove(os.path.join(data, name))
        os.symlink(target, os.path.join(data, name))
    return plant


# name, the file, how it is planted, what says it once, whether the player is told in a box
CASES = [
    ("window.txt a FIFO", "window.txt", fifo, r"window\.txt: not a regular file", False),
    ("window.txt a link to /dev/zero", "window.txt", link("/dev/zero"), r"window\.txt: a symbolic link, left alone",
     False),
    ("settings.txt a link", "settings.txt", link("elsewhere"), r"settings\.txt: a symbolic link, left alone", True),
    ("settings.txt a dangling link", "settings.txt", link("nowhere"),
     r"settings\.txt: a symbolic link, left alone", True),
    ("desktop.txt a FIFO", "desktop.txt", fifo, r"desktop\.txt: not a regular file", False),
]


def boxes(display):
    """The message boxes up: top windows named Slidemerge that are not the game's (which has its class)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=30).stdout
    return [m.group(1) for m in re.finditer(r'(0x[0-9a-f]+) "Slidemerge": \(([^)]*)\)', tree)
            if "slidemerge" not in m.group(2).lower()]


def run_case(binary, work, display, env, case):
    name, file, plant, said, boxed = case
    here = os.path.join(work, re.sub(r"\W+", "-", name).strip("-"))
    data = os.path.join(here, "data")
    os.makedirs(data)
    # An earlier session: stored settings and a remembered window.
    prep = os.path.join(here, "prep.script")
    with open(prep, "w") as f:
        f.write("set-setting newbee bool false\nset-setting gold int 345\n")
    subprocess.run([binary, "--headless", "--data-dir", data, "--script", prep], capture_output=True, timeout=120)
    with open(os.path.join(data, "window.txt"), "w") as f:
        f.write("640 960\n")
    plant(data, here, file)
    planted = looks(os.path.join(data, file))
    err_path = os.path.join(here, "stderr.txt")
    with open(err_path, "w") as err:
        # A session of its own: the message box is a child process, ended with the game whatever happens.
        game = subprocess.Popen([binary, "--data-dir", data, "--lang", "en"], env=env, stdout=subprocess.DEVNULL,
                                stderr=err, start_new_session=True)
    log = os.path.join(data, "log.txt")

    def log_has(text, timeout):
        end = time.time() + timeout
        while time.time() < end and game.poll() is None:
            if os.path.exists(log) and text in open(log, errors="replace").read():
                return True
            time.sleep(0.1)
        return False

    try:
        seen = 0
        if boxed:
            end = time.time() + 20
            found = []
            while not found and time.time() < end and game.poll() is None:
                found = boxes(display)
                time.sleep(0.2)
            if not found:
                failures.append("%s: no message box" % name)
            else:
                seen = 1
                time.sleep(0.5)
                shoot(display, found[0], os.path.join(here, "box.png"))
                # OK, clicked: the box's child process of a sanitized build can hang on a key (its allocator's
                # lock, held by another thread at the fork, is never let go in the child).
                g = dict(l.split("=") for l in xdo(display, "getwindowgeometry", "--shell", found[0]).stdout.split()
                         if "=" in l)
                xdo(display, "mousemove", "--window", found[0], str(int(g["WIDTH"]) // 2), str(int(g["HEIGHT"]) - 27))
                xdo(display, "click", "--window", found[0], "1")
        if not log_has("desktop: drawing frames in the window", 20):
            failures.append("%s: no frame was drawn" % name)
            return
        found = xdo(display, "search", "--sync", "--name", "Slidemerge").stdout.split()
        time.sleep(1.5)
        if boxes(display):
            seen += 1
        if boxed and seen != 1:
            failures.append("%s: %d message boxes, not one" % (name, seen))
        if not boxed and seen:
            failures.append("%s: a message box for a file the player need not know about" % name)
        if not found or shoot(display, found[0], os.path.join(here, "title.png")) < 50:
            failures.append("%s: the title was not drawn" % name)
        else:
            for key in ("minus", "bracketright"):  # the volumes, kept in desktop.txt
                xdo(display, "key", "--window", found[0], key)
                time.sleep(0.3)
        game.send_signal(signal.SIGTERM)
        try:
            code = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            failures.append("%s: the game did not end on SIGTERM" % name)
            return
        if code != 0:
            failures.append("%s: the game ended with %d" % (name, code))
    finally:
        try:
            os.killpg(game.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        game.wait()
    if looks(os.path.join(data, file)) != planted:
        failures.append("%s: %s was not left as it was: %s, now %s" % (name, file, planted,
                                                                     looks(os.path.join(data, file))))
    told = open(err_path, errors="replace").read() + (open(log, errors="replace").read() if os.path.exists(log) else "")
    times = len(re.findall(said, told))
    if times != 1:
        failures.append("%s: said %d times, not once: %r" % (name, times, told[-3000:]))
    if "cannot store the window size" in told:
        failures.append("%s: a failure to replace what was left alone reported: %r" % (name, told[-3000:]))
    if "desktop: settings flushed" not in told:
        failures.append("%s: no orderly end in the log" % name)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1:]
    if missing_tools("Xvfb", "xdotool", "xwininfo", "import", "identify"):
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with xvfb(260, 290) as display:
        if not display:
            print("FAIL Xvfb does not start")
            return 1
        env = window_env(display)
        env.pop("SDL_VIDEODRIVER", None)
        for case in CASES:
            run_case(binary, work, display, env, case)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
