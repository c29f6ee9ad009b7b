#!/usr/bin/env python3
"""Writes scripts/game-NN.script: whole games played with seeded pseudo-random slides, rotations and tools,
from the new deal through the results and the collection back to the title.

usage: generate.py SLIDEMERGE [--jobs N]

Each next command is chosen from the state the game printed after the commands so far, so the generator
replays the growing script once per command. The scripts are committed: the corpus stays fixed even if this
file or the game changes; rerun it only to make new games."""

import concurrent.futures
import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "scripts")

# (name, game seed, moves granted, language, size, first-start hints shown)
GAMES = [
    ("game-01", 101, 40, "en", "640x1136", True),
    ("game-02", 102, 40, "zh-cn", "640x960", True),
    ("game-03", 103, 60, "en", "640x960", False),
    ("game-04", 104, 60, "zh-cn", "640x1136", False),
    ("game-05", 105, 80, "en", "640x1136", True),
    ("game-06", 106, 30, "en", "640x960", True),
    ("game-07", 107, 50, "zh-cn", "640x960", False),
    ("game-08", 108, 50, "en", "640x1136", True),
    ("game-09", 109, 150, "en", "640x1136", True),
    ("game-10", 110, 70, "zh-cn", "640x1136", True),
]
LIMIT = 600  # commands; a game that has not ended by then is a generator fault


def run(binary, lines, seed, lang, size):
    with tempfile.TemporaryDirectory(prefix="corpus-gen-") as work:
        with open(os.path.join(work, "run.script"), "w") as f:
            f.write("\n".join(lines) + "\n")
        done = subprocess.run([binary, "--headless", "--script", "run.script", "--data-dir", "data", "--log",
                               "log.txt", "--seed", str(seed), "--lang", lang, "--size", size], cwd=work,
                              capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("slidemerge failed: " + done.stderr[-2000:])
    return [json.loads(l) for l in done.stdout.splitlines() if l.startswith("{")]


def next_command(state, rng):
    """The next command for the game in this state, or None when it is back on the title."""
    if state["screen"] == "title":
        return None
    popups = state["popups"]
    if popups:
        top = popups[-1]
        # The tools' confirmations are refused now and then; messages and prompts are answered.
        if top.startswith("tool-confirm") and rng.random() < 0.2:
            return "cancel-popup"
        return "close-popup"
    if state["gameOver"]:
        return "close-popup"
    if state["bombTargeting"] or state["twoTargeting"]:
        return "cell %d %d" % (rng.randrange(6), rng.randrange(6))
    if state["moveMode"] == 4:
        return "rotate %s %d %d" % (rng.choice(["row", "col"]), rng.randrange(6), rng.choice([-2, -1, 1, 2, 3]))
    roll = rng.random()
    if roll < 0.03:
        return "button bomb"
    if roll < 0.06:
        return "button two"
    if roll < 0.08:
        return "button shuffle"
    if roll < 0.10 or (state["dazhaoPercent"] >= 100 and roll < 0.5):
        return "button power"
    column, row = state["emptyGrid"]
    if rng.random() < 0.5:
        return "slide %d %d" % (column, rng.choice([r for r in range(6) if r != row]))
    return "slide %d %d" % (rng.choice([c for c in range(6) if c != column]), row)


def generate(binary, game):
    name, seed, moves, lang, size, hints = game
    rng = random.Random(seed)
    header = ["# A whole game of seeded pseudo-random moves and tools (written by generate.py).",
              "# run: --seed %d --lang %s --size %s" % (seed, lang, size)]
    body = ["set-setting newbee bool false"]
    if not hints:
        body += ["set-setting %s bool true" % k for k in ("firstBall", "firstAlienMerge", "firstLarge", "first100",
                                                           "firstDazhao", "firstBuyDazhao", "alreadyHaveRobot")]
    body += ["set-setting gold int 1000", "start board", "set-field stepLeft %d" % moves, "screenshot deal.png"]
    shots = {moves // 2: "middle.png"}
    while len(body) < LIMIT:
        states = [s for s in run(binary, body, seed, lang, size) if "screen" in s]
        command = next_command(states[-1], rng)
        if command is None:
            break
        body.append(command)
        left = states[-1].get("stepLeft")
        if left in shots and command.startswith("slide"):
            body.append("screenshot " + shots.pop(left))
        if states[-1]["gameOver"] and "screenshot results.png" not in body:
            body.insert(len(body) - 1, "screenshot results.png")
    else:
        raise RuntimeError(name + " did not end")
    body += ["screenshot title.png", "dump-state"]
    with open(os.path.join(SCRIPTS, name + ".script"), "w") as f:
        f.write("\n".join(header + body) + "\n")
    return name, len(body)


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    binary = os.path.abspath(argv[0])
    jobs = int(argv[argv.index("--jobs") + 1]) if "--jobs" in argv else 8
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for name, count in pool.map(lambda g: generate(binary, g), GAMES):
            print("%s: %d commands" % (name, count))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
