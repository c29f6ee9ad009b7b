#!/usr/bin/env python3
"""Replays of real window sessions under Xvfb. A session is played with the mouse and the keyboard (the
pause menu, the shuffle tool with its question, a slide that fills the power, its rotations, hints) and
ended in order; its replay, played headless, prints the final state object the session recorded and the
settings the session left on disk, byte for byte, and the same replay twice prints the same. A second
session is killed with SIGKILL after its moves: its replay plays to the last move and leaves the settings on
disk. A gift code typed on the redeem screen replays from the recorded answer (the replay has no code
list). A keyboard-only session (the cursor's slide, Enter on a hint) left unseeded lists each slide's cell and
the seed the game took from the clock. Xvfb and xdotool come with scripts/bootstrap: a missing one fails the test.
Usage: replay_record_xvfb_test.py BINARY STORE_TOOL SIM_TOOL WORK_DIR"""

import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from headless import SIZE, headless as run_headless, play_button  # noqa: E402
from xwindow import WindowGame, missing_tools, report, xdo, xvfb  # noqa: E402

# The one button of the alert that the power is full, and the power's bottle (window points).
ALERT_OK = (320, 376)
POWER = (320, 820)
# The title's settings button, and a point of the settings menu off its buttons.
SETTINGS = (270, 244)
MENU_BACKGROUND = (40, 900)
failures = []


def headless(binary, data, lines):
    # Seeded: the prepared games meet the same boards every run.
    return run_headless(binary, data, lines, seed="3")


def positions(binary, scratch):
    """Window points of the title's play button, the shuffle button and its question's OK."""
    play = play_button(binary, scratch)
    shutil.rmtree(scratch)
    os.makedirs(scratch)
    board = headless(binary, scratch, ["set-setting newbee bool false", "start board"] + ["press tab"] * 5)
    bottom = sorted((f["x"], f["y"]) for f in (r["keyboard"]["focus"] for r in board[2:7]) if f["y"] < 200)
    shuffle = bottom[0]
    shutil.rmtree(scratch)
    os.makedirs(scratch)
    question = headless(binary, scratch, ["set-setting newbee bool false", "start board", "tap %d %d" % shuffle,
                                          "wait 1", "press tab", "press tab"])
    # The question's OK is the left one of its two buttons.
    ok = min((r["keyboard"]["focus"]["x"], r["keyboard"]["focus"]["y"]) for r in question[4:6])
    return (play["x"], play["y"]), shuffle, ok


def cell_point(c, r):
    # Cell centres in window points of a 640 x 960 window.
    return 60 + 104 * c, 684 - 104 * r


def stored(tool, data):
    out = subprocess.run([tool, "dump", "--data-dir", data], capture_output=True, text=True, timeout=60, check=True)
    return out.stdout


def empty_cell(xml):
    values = {node.tag: node.text or "" for node in ET.fromstring(xml)}
    cells = [int(v) for v in values["g1_board"].split(",")[1:]]
    i = cells.index(-1)
    return i % 6, i // 6, values


class Window(WindowGame):
    def __init__(self, binary, data, display, work, seed=None):
        seeded = ["--seed", seed] if seed else []
        super().__init__(binary, ["--data-dir", data, "--size", "%dx%d" % SIZE, "--lang", "en"] + seeded, display,
                         os.path.join(work, "game-%d.log" % len(os.listdir(work))))

    def at(self, x, y):
        return str(int(x)), str(int(SIZE[1] - y))

    def click(self, x, y):
        xdo(self.display, "mousemove", "--window", self.window, *self.at(x, y))
        time.sleep(0.1)
        xdo(self.display, "click", "--window", self.window, "1")

    def drag(self, a, b, steps=6):
        xdo(self.display, "mousemove", "--window", self.window, *self.at(*a))
        xdo(self.display, "mousedown", "--window", self.window, "1")
        for k in range(1, steps + 1):
            time.sleep(0.03)
            xdo(self.display, "mousemove", "--window", self.window,
                *self.at(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps))
        time.sleep(0.05)
        xdo(self.display, "mouseup", "--window", self.window, "1")


def slide_into_empty(win, tool, data):
    """A drag of the empty cell's neighbour (below it, or above in the last row) into it."""
    c, r, _ = empty_cell(stored(tool, data))
    src = (c, r + 1) if r < 5 else (c, r - 1)
    win.drag(cell_point(*src), cell_point(c, r))


def power_when_full(win, tool, data):
    """After a move has settled: when it filled the power, its alert's OK, then the bottle runs it."""
    time.sleep(2.5)
    _, _, values = empty_cell(stored(tool, data))
    if int(values.get("g1_dazhaoPercent", "0")) >= 100 and values.get("g1_dazhaoying") != "true":
        win.click(*ALERT_OK)
        time.sleep(1.0)
        win.click(*POWER)
        time.sleep(2.0)


def replay_file(data):
    files = glob.glob(os.path.join(data, "replays", "*.smreplay"))
    if len(files) != 1:
        failures.append("%d replay files in %s, not 1" % (len(files), data))
        return None
    return files[0]


def play_headless(binary, path):
    return subprocess.run([binary, "--headless", "--replay", path], capture_output=True, text=True, timeout=300)


def prepare(binary, tool, data, meter):
    # A stored game one move made, the power's meter at `meter`, no tutorial.
    rows = headless(binary, data, ["set-setting newbee bool false", "start board", "dump-state"])
    c, r = rows[-1]["emptyGrid"]
    headless(binary, data, ["start board", "slide %d %d" % (c, r + 1 if r < 5 else r - 1),
                            "set-setting g1_dazhaoPercent int %d" % meter])
    _, _, values = empty_cell(stored(tool, data))
    return (values.get("g1_dazhaoPercent") == str(meter) and values.get("g1_dazhaoying") == "false" and
            values.get("g1_stepSpend") == "1")


def orderly_session(binary, tool, sim, work, display, places):
    data = os.path.join(work, "orderly")
    os.makedirs(data)
    if not prepare(binary, tool, data, 98):
        failures.append("the prepared game is not two points short of the power")
        return
    play, shuffle, ok = places
    # Seeded, so that the moves below meet the same board every time; the killed session's board is seeded
    # from the clock.
    with Window(binary, data, display, work, seed="11") as win:
        if not win.find():
            failures.append("the window did not show: " + win.why_not_shown())
            return
        win.click(*play)
        if not win.log_has("load profile g1_", 10):
            failures.append("play did not open the stored game")
            return
        time.sleep(2.0)
        win.key("Escape")  # the pause menu
        time.sleep(1.0)
        win.key("Escape")  # and closed again
        time.sleep(1.5)
        win.click(*shuffle)
        time.sleep(0.8)
        win.click(*ok)
        power_when_full(win, tool, data)
        win.key("h")  # a hint shown before a move: it must not move the game's stream or its settings
        time.sleep(0.5)
        slide_into_empty(win, tool, data)
        power_when_full(win, tool, data)
        win.key("h")
        time.sleep(0.5)
        win.drag(cell_point(0, 0), cell_point(1, 0))  # the top row, if the power runs
        power_when_full(win, tool, data)
        win.drag(cell_point(5, 1), cell_point(5, 2))  # the last column
        power_when_full(win, tool, data)
        win.key("h")
        time.sleep(0.5)
        code = win.end(signal.SIGTERM)
        if code != 0:
            failures.append("the window session ended with %d: %s" % (code, win.game.stdout.read()[-3000:]))
    path = replay_file(data)
    if not path:
        return
    size = os.path.getsize(path)
    disk = stored(tool, data)
    recorded = subprocess.run([sim, "--replay", path, "--end-state"], capture_output=True, text=True, timeout=60)
    moves = subprocess.run([sim, "--replay", path], capture_output=True, text=True, timeout=60)
    first = play_headless(binary, path)
    second = play_headless(binary, path)
    if first.returncode != 0:
        failures.append("the headless replay ended with %d: %s" % (first.returncode, first.stderr[-3000:]))
    lines = first.stdout.split("\n", 1)
    if len(lines) != 2:
        failures.append("the headless replay printed no state and settings: %r" % first.stdout[-500:])
        return
    state, settings = lines[0], lines[1]
    if recorded.returncode != 0 or recorded.stdout.strip() != state:
        failures.append("the replay's final state is not the session's:\n  session %s\n  replay  %s" %
                        (recorded.stdout.strip()[:3000], state[:3000]))
    if settings != disk:
        failures.append("the replay's settings are not those the session stored:\n%s\n---\n%s" % (settings, disk))
    if second.stdout != first.stdout:
        failures.append("the same replay played twice printed different output")
    kinds = [json.loads(l)["kind"] for l in moves.stdout.splitlines() if l.startswith("{") and '"kind"' in l]
    if kinds[:3] != ["shuffle", "slide", "rotation"]:
        failures.append("the recorded moves are not the session's: %s" % moves.stdout[-2000:])
    print("orderly session: %d bytes of replay, moves %s" % (size, kinds))


def on_stored_game(binary, tool, work, display, places, name):
    """A window on the stored game (one move made, no tutorial) of a fresh data directory, or None."""
    data = os.path.join(work, name)
    os.makedirs(data)
    if not prepare(binary, tool, data, 0):
        failures.append("the prepared game for the %s session is not as asked" % name)
        return None, data
    win = Window(binary, data, display, work)
    if not win.find():
        failures.append("the %s session's window did not show: %s" % (name, win.why_not_shown()))
        win.kill()
        return None, data
    win.click(*places[0])
    if not win.log_has("load profile g1_", 10):
        failures.append("play did not open the stored game of the %s session" % name)
        win.kill()
        return None, data
    time.sleep(2.0)
    return win, data


def killed_session(binary, tool, work, display, places):
    win, data = on_stored_game(binary, tool, work, display, places, "killed")
    if not win:
        return
    with win:
        for _ in range(2):
            slide_into_empty(win, tool, data)
            time.sleep(2.5)
        before = stored(tool, data)
        win.end(signal.SIGKILL)
    path = replay_file(data)
    if not path:
        return
    disk = stored(tool, data)
    if disk != before:
        failures.append("the settings changed after the last move and before the kill")
    result = play_headless(binary, path)
    if result.returncode != 0:
        failures.append("the killed session's replay ended with %d: %s" % (result.returncode, result.stderr[-3000:]))
    if "did not end in order" not in result.stderr:
        failures.append("the killed session's replay does not say the session did not end: " + result.stderr[-1000:])
    lines = result.stdout.split("\n", 1)
    if len(lines) != 2 or lines[1] != disk:
        failures.append("the killed session's replay does not end with its stored settings:\n%s\n---\n%s" %
                        (lines[-1], disk))
    state = json.loads(lines[0]) if lines[0].startswith("{") else {}
    _, _, values = empty_cell(disk)
    if state.get("stepSpend") != int(values["g1_stepSpend"]) or state.get("score") != int(values["g1_score"]):
        failures.append("the killed session's replay stands at move %s, score %s; the stored game at %s, %s" %
                        (state.get("stepSpend"), state.get("score"), values["g1_stepSpend"], values["g1_score"]))


def redeem_session(binary, tool, work, display):
    """A gift code typed on the redeem screen: the replay has no code list, only the recorded answer."""
    data = os.path.join(work, "redeem")
    os.makedirs(data)
    headless(binary, data, ["set-setting newbee bool false"])
    with open(os.path.join(data, "redeem-codes.txt"), "w") as f:
        f.write("GIFT-1 500\n")
    with Window(binary, data, display, work) as win:
        if not win.find():
            failures.append("the redeem session's window did not show: " + win.why_not_shown())
            return
        win.click(*SETTINGS)
        time.sleep(1.0)
        for _ in range(15):  # the settings menu's background, fifteen times
            win.click(*MENU_BACKGROUND)
            time.sleep(0.05)
        time.sleep(1.0)
        xdo(display, "type", "--window", win.window, "GIFT-1")
        win.key("Return")
        time.sleep(1.5)
        win.end(signal.SIGTERM)
    path = replay_file(data)
    if not path:
        return
    disk = stored(tool, data)
    if "<gold>700</gold>" not in disk:
        failures.append("the gift code did not pay 500 gold in the window session:\n" + disk)
    result = play_headless(binary, path)
    lines = result.stdout.split("\n", 1)
    if result.returncode != 0 or len(lines) != 2 or lines[1] != disk:
        failures.append("the redeem session's replay ended with %d and settings:\n%s\n---\n%s\n%s" %
                        (result.returncode, lines[-1], disk, result.stderr[-1500:]))
    if open(os.path.join(data, "redeem-codes.txt")).read().strip():
        failures.append("the window session did not use the code up")


def keyboard_session(binary, tool, sim, work, display, places):
    """Slides made with the keys only, unseeded: the simulator names their cells and the clock's seed."""
    win, data = on_stored_game(binary, tool, work, display, places, "keys")
    if not win:
        return
    with win:
        c, r, _ = empty_cell(stored(tool, data))
        arrow = "Down" if r < 5 else "Up"
        win.key(arrow)  # shows the cursor on the empty cell
        win.key(arrow)  # and moves it onto the neighbour
        win.key("Return")
        time.sleep(3.0)
        win.key("h")
        time.sleep(0.3)
        win.key("Return")  # plays the hint
        time.sleep(3.0)
        win.end(signal.SIGTERM)
    path = replay_file(data)
    if not path:
        return
    moves = subprocess.run([sim, "--replay", path], capture_output=True, text=True, timeout=60)
    rows = [json.loads(l) for l in moves.stdout.splitlines() if l.startswith("{")]
    slides = [m for m in rows if m.get("kind") == "slide"]
    summary = rows[-1] if rows else {}
    neighbour = (r + 1 if r < 5 else r - 1) * 6 + c
    if len(slides) != 2 or slides[0]["cell"] != neighbour or not 0 <= slides[1]["cell"] < 36:
        failures.append("the keyboard's slides are not listed with their cells (the first from %d): %s" %
                        (neighbour, moves.stdout[-1500:]))
    if not isinstance(summary.get("seed"), int):
        failures.append("the unseeded session's summary names no seed: %s" % summary)
    played = play_headless(binary, path)
    if played.returncode != 0:
        failures.append("the keyboard session's replay ended with %d: %s" % (played.returncode,
                                                                             played.stderr[-2000:]))


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    binary, tool, sim, work = sys.argv[1:]
    if missing_tools("Xvfb", "xdotool"):
        return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    scratch = os.path.join(work, "scratch")
    os.makedirs(scratch)
    places = positions(binary, scratch)
    with xvfb(161, 200) as display:
        if not display:
            print("FAIL Xvfb does not start")
            return 1
        orderly_session(binary, tool, sim, work, display, places)
        killed_session(binary, tool, work, display, places)
        redeem_session(binary, tool, work, display)
        keyboard_session(binary, tool, sim, work, display, places)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
