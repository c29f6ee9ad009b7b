#!/usr/bin/env python3
"""Quitting the headless game during the results tally: the script ends there, or SIGTERM or SIGINT arrives
while it stands still there. Whatever the moment, the stored gold, high score, game count and large-item
count equal what the undisturbed tally stores, the award paid exactly once.
Usage: results_quit_test.py BINARY STORE_TOOL WORK_DIR"""

import os
import shutil
import signal
import subprocess
import sys
import xml.etree.ElementTree as ET

# Two a8 left among collection items that never group, one large item made: the award is 2 x 256 = 512.
CELLS = ",".join(str(-1 if i == 35 else 7 if i in (0, 2) else 30 + i % 9) for i in range(36))
SETUP = ["set-setting newbee bool false", "start board", "set-cells " + CELLS, "set-field stepLeft 1",
         "set-field score 1234", "set-setting bigGot int 1"]
# The last move as raw touches (cell 5,4 down into the empty 5,5), so no command waits for the tally.
LAST_MOVE = ["touch-down 580 268", "touch-move 580 208", "touch-up 580 208"]
KEYS = ("gold", "g1_hiscore", "gameCount", "bigGot", "g1_ingame")
EXPECTED = {"gold": "712", "g1_hiscore": "1234", "gameCount": "1", "bigGot": "0", "g1_ingame": "false"}

# Seconds of game time after the last move; the panel opens at about 0.1 s, the counts come at 1.1 s, the
# rows from 2.4 s, the gold at 4.2 s and the record step (game count) at 4.6 s.
MOMENTS = [(0.3, "panel open, counts not handed over"), (1.5, "tally started, no row shown"),
           (3.0, "half the rows shown"), (4.4, "gold paid, game not counted"), (6.0, "tally over")]
QUITS = ["end of script", "SIGTERM", "SIGINT"]


def stored(tool, data):
    out = subprocess.run([tool, "dump", "--data-dir", data], capture_output=True, text=True, timeout=60, check=True)
    values = {}
    for node in ET.fromstring(out.stdout):
        values[node.tag] = node.text or ""
    return {k: values.get(k) for k in KEYS}


def run(binary, work, name, lines, quit_signal=None):
    """Runs the script in a fresh data directory; with a signal, sends it during the script's sleep."""
    data = os.path.join(work, name)
    os.makedirs(data)
    script = os.path.join(data, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    log = os.path.join(data, "game.log")
    game = subprocess.Popen([binary, "--headless", "--data-dir", data, "--script", script, "--size", "80x120",
                             "--log", log, "--lang", "en"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)
    problems = []
    if quit_signal is not None:
        # One reply a command: the reply to the line before "sleep" says the game stands at the moment.
        for _ in range(lines.index("sleep 30")):
            if not game.stdout.readline():
                problems.append("the game ended before the moment to signal it")
                break
        game.send_signal(quit_signal)
    try:
        out, err = game.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        game.kill()
        game.communicate()
        return data, ["the game did not end after the quit"]
    if game.returncode != 0:
        problems.append("exit code %d: %s" % (game.returncode, err[-2000:]))
    text = open(log, errors="replace").read() if os.path.exists(log) else ""
    if "desktop: settings flushed" not in text:
        problems.append("no orderly shutdown in the log")
    if quit_signal is not None and "signal %d: the script stopped" % quit_signal not in text:
        problems.append("the signal did not stop the script")
    return data, problems


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    binary, tool, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []

    # Nobody quits: the slide command waits for the whole tally.
    data, problems = run(binary, work, "undisturbed", SETUP + ["slide 5 4"])
    reference = stored(tool, data)
    failures += ["undisturbed: " + p for p in problems]
    if reference != EXPECTED:
        failures.append("the undisturbed tally stored %s, not %s" % (reference, EXPECTED))

    for seconds, moment in MOMENTS:
        for quit in QUITS:
            name = "%s after %.1f s (%s)" % (quit, seconds, moment)
            lines = SETUP + LAST_MOVE + ["wait %.1f" % seconds]
            sig = None
            if quit != "end of script":
                sig = signal.SIGTERM if quit == "SIGTERM" else signal.SIGINT
                # Anything after the sleep would run only if the signal did not stop the script.
                lines += ["sleep 30", "wait 30"]
            data, problems = run(binary, work, "q%d" % len(os.listdir(work)), lines,
                                 sig)
            failures += [name + ": " + p for p in problems]
            got = stored(tool, data)
            if got != reference:
                failures.append("%s: stored %s, the undisturbed tally %s" % (name, got, reference))
            # The next launch reads what was stored and pays nothing twice.
            problems = run_existing(binary, data, ["start board", "wait 6"])
            failures += [name + ", next launch: " + p for p in problems]
            after = stored(tool, data)
            if after != dict(reference, g1_ingame="true"):
                failures.append("%s: after the next launch %s" % (name, after))

    for f in failures:
        print("FAIL", f)
    print("%d quits checked" % (len(MOMENTS) * len(QUITS)))
    return 1 if failures else 0


def run_existing(binary, data, lines):
    script = os.path.join(data, "script.txt")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    log = os.path.join(data, "game.log")
    out = subprocess.run([binary, "--headless", "--data-dir", data, "--script", script, "--size", "80x120", "--log",
                          log, "--lang", "en"], capture_output=True, text=True, timeout=60)
    return [] if out.returncode == 0 else ["exit code %d: %s" % (out.returncode, out.stderr[-2000:])]


if __name__ == "__main__":
    sys.exit(main())
