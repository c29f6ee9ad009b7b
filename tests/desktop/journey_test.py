#!/usr/bin/env python3
"""The whole journey through the real game binary, headless: title, the tutorial, the pause menu with the
collection and the help, giving up, a new game to its last move, the results, the after-game collection,
back to the title and the quit question. Each step checks the screen, the pop-up stack and the settings
that step writes. Usage: journey_test.py BINARY SHOTS_DIR"""

import json
import os
import subprocess
import sys
import tempfile


# Collection items never group, so slides on this board merge nothing: the score stays known.
def quiet_cells(empty, overrides):
    cells = [30 + i % 9 for i in range(36)]
    cells[empty] = -1
    for i, v in overrides.items():
        cells[i] = v
    return ",".join(str(c) for c in cells)


# Two items of id 7 and three of id 3 stay on the board: results rows a4 = 3 x 4 and a8 = 2 x 64.
END_BOARD = quiet_cells(14, {0: 3, 2: 3, 4: 3, 33: 7, 35: 7})

def expect(cond, text, failures):
    if not cond:
        failures.append(text)


def settings(s):
    return s.get("settings") or {}


def run(binary, script, data):
    path = os.path.join(data, "journey.script")
    with open(path, "w") as f:
        f.write(script)
    done = subprocess.run(
        [binary, "--headless", "--script", path, "--data-dir", data, "--seed", "5", "--size", "640x1136",
         "--lang", "en"], capture_output=True, text=True, timeout=600)
    return done


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: "screenshot %s" % os.path.join(shots, name + ".png")

    steps = []

    def add(command, check=None, label=None):
        steps.append((command, check, label))

    # --- launch: the title, first-start defaults -----------------------------------------------------
    def launched(s, f):
        expect(s["screen"] == "title", "launch shows the title, not %s" % s["screen"], f)
        expect(s["popups"] == [], "nothing is open at launch: %s" % s["popups"], f)
        st = settings(s)
        for key, value in [("versionNumber", "1"), ("gold", "200"), ("newbee", "true"), ("gameCount", "0"),
                           ("alreadyComment", "false"), ("soundOn", "true"), ("musicOn", "true")]:
            expect(st.get(key) == value, "first start writes %s=%s, got %r" % (key, value, st.get(key)), f)
    add("dump-state", launched, "launch")
    add(shot("journey_title"))

    # --- play: the tutorial ----------------------------------------------------------------------------
    def tutorial_intro(s, f):
        expect(s["screen"] == "board", "play opens the board", f)
        expect(s["tutorialStep"] == 0, "the tutorial starts on its introduction box: %r" % s["tutorialStep"], f)
        expect(s["stepLeft"] == 150 and s["score"] == 0, "a fresh game: 150 moves, no score", f)
        expect(s["emptyGrid"] == [3, 2], "the tutorial board has its empty cell at (3, 2): %r" % s["emptyGrid"], f)
        expect(settings(s).get("g1_ingame") == "true", "the new deal marks a game in progress", f)
        expect(settings(s).get("newbee") == "true", "the tutorial is still pending", f)
        expect(1 in s["sounds"], "the play button clicks", f)
    add("tap-item ModeSelect 1", tutorial_intro, "play")

    def tutorial_step(n):
        def check(s, f):
            expect(s["tutorialStep"] == n, "tutorial step %d, got %r" % (n, s["tutorialStep"]), f)
        return check

    add("close-popup", tutorial_step(1), "intro box ok")
    for i, (c, r) in enumerate([(4, 2), (4, 0), (0, 0)]):
        def guided(s, f, i=i):
            tutorial_step(i + 2)(s, f)
            expect(s["stepSpend"] == i + 1, "guided slide %d spends one move: %r" % (i + 1, s["stepSpend"]), f)
            expect(settings(s).get("g1_stepSpend") == str(i + 1), "the game is saved after the move", f)
        add("slide %d %d" % (c, r), guided, "guided slide %d" % (i + 1))
    add(shot("journey_tutorial_closing"))

    def tutorial_done(s, f):
        expect(s["tutorialStep"] is None, "the closing box ends the tutorial", f)
        expect(settings(s).get("newbee") == "false", "the closing box stores newbee=false", f)
        expect(s["popups"] == [], "no pop-up after the tutorial: %s" % s["popups"], f)
        expect(s["touchEnabled"], "the board takes touches again", f)
    add("close-popup", tutorial_done, "closing box ok")

    # --- pause, collection, back; pause, help, back -----------------------------------------------------
    def popups_are(expected, what):
        def check(s, f):
            expect(s["screen"] == "board", "%s stays on the board" % what, f)
            expect(s["popups"] == expected, "%s: pop-ups %s, expected %s" % (what, s["popups"], expected), f)
        return check

    add("button pause", popups_are(["menu"], "pause"), "pause")
    add("tap-item MenuLayer 4", popups_are(["gallery"], "collection from the menu"), "collection")
    add(shot("journey_collection"))
    add("close-popup", popups_are([], "back from the collection"), "collection back")
    add("button pause", popups_are(["menu"], "pause again"))
    add("tap-item MenuLayer 5", popups_are(["help"], "help from the menu"), "help")
    add("close-popup", popups_are([], "back from the help"), "help back")

    # --- give up: a confirmation, then the title ---------------------------------------------------------
    add("button pause", popups_are(["menu"], "pause before giving up"))

    def give_up_asked(s, f):
        expect(s["popups"] == ["menu", "alert:4"], "giving up asks first: %s" % s["popups"], f)
        expect(settings(s).get("g1_ingame") == "true", "asking changes nothing yet", f)
    add("tap-item MenuLayer 3", give_up_asked, "give up")

    def gave_up(s, f):
        expect(s["screen"] == "title", "giving up leads to the title, not %s" % s["screen"], f)
        expect(s["popups"] == [], "the pop-up stack is cleared: %s" % s["popups"], f)
        expect(settings(s).get("g1_ingame") == "false", "giving up clears ingame", f)
        expect(settings(s).get("gameCount") == "0", "a game given up is not counted", f)
    add("close-popup", gave_up, "give up ok")

    # --- a new game to its end ---------------------------------------------------------------------------
    def new_game(s, f):
        expect(s["screen"] == "board", "play opens the board", f)
        expect(s["tutorialStep"] is None, "no tutorial in the second game", f)
        expect(s["stepLeft"] == 150 and s["stepSpend"] == 0 and s["score"] == 0, "a new deal", f)
        expect(s["cells"].count(-1) == 1, "one empty cell", f)
        expect(settings(s).get("g1_ingame") == "true", "the new deal marks a game in progress", f)
    add("tap-item ModeSelect 1", new_game, "play again")
    add("set-cells " + END_BOARD)

    def slid(n):
        def check(s, f):
            expect(s["stepSpend"] == n, "slide %d spends a move: %r" % (n, s["stepSpend"]), f)
            expect(s["stepLeft"] == 150 - n, "moves left %d: %r" % (150 - n, s["stepLeft"]), f)
            expect(settings(s).get("g1_stepLeft") == str(150 - n), "the move is saved", f)
            expect(not s["gameOver"], "the game goes on", f)
        return check
    # The empty cell at (2, 2): slide the cell below it up, then the cell to its right left.
    add("slide 2 3", slid(1), "slide 1")
    add("slide 3 3", slid(2), "slide 2")
    add(shot("journey_board"))
    add("set-field stepLeft 1")
    add("set-field score 1234")

    def results(s, f):
        expect(s["gameOver"], "the last move ends the game", f)
        expect(s["stepLeft"] == 0, "no moves left", f)
        st = settings(s)
        expect(st.get("g1_ingame") == "false", "the end of the game clears ingame", f)
        expect(s["score"] == 1234, "no merge on the last slide: score %r" % s["score"], f)
        expect(st.get("g1_score") == "1234", "the final score is saved: %r" % st.get("g1_score"), f)
        expect(st.get("g1_hiscore") == "1234", "a first game's score is the high score: %r" % st.get("g1_hiscore"), f)
        # a4 x3 = 12 and a8 x2 = 128, doubled: 280.
        expect(st.get("gold") == str(200 + 280), "the results pay 2 x (3 x 4 + 2 x 64) gold: %r" % st.get("gold"), f)
        expect(st.get("gameCount") == "1", "the finished game is counted: %r" % st.get("gameCount"), f)
        expect("alert:" not in "".join(s["popups"]), "no message over the results: %s" % s["popups"], f)
        expect(18 in s["sounds"], "the tally rows sound", f)
    add("slide 3 2", results, "last slide")
    add(shot("journey_results"))

    def after_game_gallery(s, f):
        expect(s["screen"] == "board", "the collection opens over the results", f)
        expect(s["popups"] == [], "the after-game collection is not on the pop-up stack: %s" % s["popups"], f)
    add("close-popup", after_game_gallery, "continue")

    def back_on_title(s, f):
        expect(s["screen"] == "title", "the collection's back leads to the title, not %s" % s["screen"], f)
        expect(s["popups"] == [], "nothing is open on the new title: %s" % s["popups"], f)
        st = settings(s)
        expect(st.get("gameCount") == "1" and st.get("gold") == "480", "the title keeps what the results wrote", f)
    add("close-popup", back_on_title, "collection back")

    def quit_asked(s, f):
        expect(s["popups"] == ["alert:18"], "back on the title asks to quit: %s" % s["popups"], f)
    add("key back", None)
    add("dump-state", quit_asked, "back")

    def quit_cancelled(s, f):
        expect(s["screen"] == "title", "cancel stays on the title", f)
        expect(s["popups"] == [], "cancel closes the question: %s" % s["popups"], f)
    add("cancel-popup", quit_cancelled, "cancel quit")

    with tempfile.TemporaryDirectory() as data:
        done = run(binary, "\n".join(c for c, _, _ in steps) + "\n", data)
        if done.returncode != 0:
            print("slidemerge failed (%d): %s" % (done.returncode, done.stderr[-3000:]))
            return 1
        lines = [l for l in done.stdout.splitlines() if l.strip()]
        if "unknown command: tap-item" in done.stdout:
            print("the binary does not run the game's commands")
            return 1
        failures = []
        for (command, check, label), line in zip(steps, lines):
            out = json.loads(line)
            if "error" in out:
                failures.append("%s: %s" % (command, out["error"]))
                continue
            if check:
                f = []
                check(out, f)
                failures += ["%s (%s): %s" % (label or command, command, x) for x in f]
        if len(lines) != len(steps):
            failures.append("%d commands gave %d lines" % (len(steps), len(lines)))
    for f in failures:
        print("FAIL", f)
    print("journey: %d steps, %d failures" % (len(steps), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
