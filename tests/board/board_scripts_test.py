#!/usr/bin/env python3
"""Plays the board through `slidemerge --headless --script`: each scenario is a script whose JSON lines
are checked one by one. Usage: board_scripts_test.py BINARY SHOTS_DIR"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None
SHOTS = None

# One-time hints would open alerts in the middle of the scenarios; the tutorial would filter touches.
QUIET_SETTINGS = """\
set-setting newbee bool false
set-setting soundOn bool true
set-setting firstBall bool true
set-setting firstAlienMerge bool true
set-setting firstLarge bool true
set-setting first100 bool true
set-setting firstDazhao bool true
set-setting firstBuyDazhao bool true
set-setting alreadyHaveRobot bool true
set-setting g1_ingame bool false
set-setting bigOnes int 0
"""


def quiet_cells(empty, overrides=None):
    """Collection items (they never group) around one empty cell."""
    cells = [30 + i % 9 for i in range(36)]
    cells[empty] = -1
    for i, v in (overrides or {}).items():
        cells[i] = v
    return ",".join(str(c) for c in cells)


def run(script, seed=7, status=0):
    """Runs the script on a fresh data directory; returns the output lines parsed as JSON. A script with
    refused commands ends with status 1."""
    with tempfile.TemporaryDirectory() as data:
        path = os.path.join(data, "test.script")
        with open(path, "w") as f:
            f.write(script)
        done = subprocess.run(
            [BINARY, "--headless", "--script", path, "--data-dir", data, "--seed", str(seed),
             "--size", "640x1136", "--lang", "en"],
            capture_output=True, text=True, timeout=240)
    if done.returncode != status:
        raise AssertionError("slidemerge ended with %d: %s" % (done.returncode, done.stderr[-2000:]))
    return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]


def states(lines):
    return [l for l in lines if "cells" in l]


class BoardScripts(unittest.TestCase):

    def test_whole_game_from_a_new_deal_to_the_title(self):
        shot = lambda name: "screenshot %s\n" % os.path.join(SHOTS, name + ".png")
        script = QUIET_SETTINGS + "start board\ndump-state\n" + shot("script_new_deal")
        script += "set-cells %s\n" % quiet_cells(14, {5: 7, 11: 7, 0: 3})
        script += "set-field stepLeft 3\nreseed 11\n"
        script += "slide 2 4\nslide 2 5\n" + shot("script_before_last_move")
        script += "slide 2 4\n" + shot("script_results")
        script += "close-popup\n" + shot("script_collection") + "close-popup\ndump-state\n"
        lines = run(script)
        errors = [l for l in lines if "error" in l]
        self.assertEqual(errors, [])

        new_deal = [l for l in lines if "cells" in l and l.get("stepLeft") == 150][0]
        self.assertEqual(new_deal["screen"], "board")
        self.assertEqual(new_deal["score"], 0)
        self.assertEqual(new_deal["cells"].count(-1), 1)
        self.assertGreaterEqual(new_deal["cells"].index(-1), 18)  # the empty cell is dealt in rows 3..5
        self.assertEqual(new_deal["settings"]["g1_ingame"], "true")

        moves = [l for l in states(lines) if (l.get("stepSpend") or 0) > 0]
        self.assertEqual([m["stepLeft"] for m in moves[:3]], [2, 1, 0])
        self.assertEqual([m["emptyGrid"] for m in moves[:3]], [[2, 4], [2, 5], [2, 4]])
        last = moves[2]
        self.assertTrue(last["gameOver"])
        self.assertFalse(last["touchEnabled"])
        self.assertEqual(last["settings"]["g1_ingame"], "false")
        self.assertIn(15, last["sounds"])
        # Results: one a4 (4) and two a8 (2 x 64), doubled.
        self.assertEqual(int(last["settings"]["gold"]), 200 + 2 * (4 + 128))

        title = lines[-1]
        self.assertEqual(title["screen"], "title")
        self.assertIsNone(title["cells"])
        self.assertEqual(title["popups"], [])

    def test_refused_commands_print_an_error_and_keep_their_sounds(self):
        script = QUIET_SETTINGS + "start board\n"
        script += "set-cells %s\n" % quiet_cells(14)
        script += "cancel-popup\nslide 9 9\nrotate row 1 1\n"
        script += "slide 2 2\n"      # the empty cell: refused by the board with sound 13
        script += "cell 2 4\n"       # a tap on a line without a drag: no move, no sound
        script += "set-field nothing 1\nset-cells 1,2,3\n"
        lines = run(script, status=1)
        errs = [l for l in lines if "error" in l]
        self.assertEqual(len(errs), 5, lines)
        st = states(lines)
        self.assertEqual(st[-2]["sounds"], [13])
        self.assertEqual(st[-1]["sounds"], [])

    def test_power_rotations_and_tools_through_commands(self):
        script = QUIET_SETTINGS + "start board\n"
        script += "set-cells %s\n" % quiet_cells(14, {26: 0})
        script += "set-setting gold int 70\nbutton power\nclose-popup\n"
        script += "screenshot %s\n" % os.path.join(SHOTS, "script_power_running.png")
        script += "rotate row 0 1\nrotate col 3 -2\nrotate row 5 6\nrotate row 2 1\n"
        script += "button bomb\n" + "screenshot %s\n" % os.path.join(SHOTS, "script_bomb_armed.png")
        script += "cell 2 4\ncancel-popup\n"
        lines = run(script)
        self.assertEqual([l for l in lines if "error" in l], [])
        st = states(lines)
        bought = st[-8]
        self.assertTrue(bought["dazhaoying"])
        self.assertEqual(bought["settings"]["gold"], "0")
        self.assertEqual([s["dazhaoLeft"] for s in st[-7:-3]], [2, 1, 1, 0])
        self.assertFalse(st[-4]["dazhaoying"])
        self.assertEqual(st[-4]["moveMode"], 1)
        self.assertTrue(st[-3]["bombTargeting"])
        self.assertEqual(st[-2]["popups"], ["tool-confirm:2"])
        self.assertFalse(st[-1]["bombTargeting"])
        self.assertEqual(st[-1]["popups"], [])


    def test_gold_granted_by_the_host_shows_on_the_running_board(self):
        with tempfile.TemporaryDirectory() as out:
            scene = os.path.join(out, "scene.json")
            lines = run(QUIET_SETTINGS + "start board\nhost redeemcoin 50\nwait 0.1\ndump-scene %s\ndump-state\n" % scene)
            with open(scene) as f:
                tree = json.load(f)
        gold = lines[-1]["settings"]["gold"]
        texts = []

        def walk(node):
            if node.get("type") == "LabelAtlas":
                texts.append(node.get("text"))
            for child in node.get("children", []):
                walk(child)

        walk(tree)
        self.assertIn(gold, texts)

def main():
    global BINARY, SHOTS
    BINARY, SHOTS = sys.argv[1], sys.argv[2]
    os.makedirs(SHOTS, exist_ok=True)
    probe = run("start board\ndump-state\n")
    if not probe or probe[-1].get("screen") != "board":
        print(f"slidemerge does not run the game's board: {probe[-1:] or 'no reply'}", file=sys.stderr)
        return 1
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
