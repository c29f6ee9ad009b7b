#!/usr/bin/env python3
"""Keyboard play and the host's in-window screens through the real binary, headless: the board cursor makes
exactly the moves a finger makes, Shift+arrow rotates only while the power runs, the focus ring walks and
presses pop-up buttons, the rating prompt and the redeem screen answer the game. Usage: keyboard_test.py
BINARY"""

import json
import re
import os
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None

QUIET = """\
set-setting newbee bool false
set-setting firstBall bool true
set-setting firstAlienMerge bool true
set-setting firstLarge bool true
set-setting first100 bool true
set-setting firstDazhao bool true
set-setting firstBuyDazhao bool true
set-setting alreadyHaveRobot bool true
"""


def quiet_cells(empty, overrides=None):
    cells = [30 + i % 9 for i in range(36)]
    cells[empty] = -1
    for i, v in (overrides or {}).items():
        cells[i] = v
    return ",".join(str(c) for c in cells)


# Equal items in a row: a slide that lines up three of them merges, so a wrong gesture shows.
BOARD = quiet_cells(14, {20: 1, 21: 1, 8: 1})


def run(script, files=None, lang="en", keep=None):
    with tempfile.TemporaryDirectory() as data:
        for name, text in (files or {}).items():
            with open(os.path.join(data, name), "w") as f:
                f.write(text)
        path = os.path.join(data, "keys.script")
        with open(path, "w") as f:
            f.write(script)
        done = subprocess.run([BINARY, "--headless", "--script", path, "--data-dir", data, "--seed", "3",
                               "--size", "640x1136"] + (["--lang", lang] if lang else []), capture_output=True, text=True, timeout=300)
        leftover = {}
        for name in (files or {}) if keep is None else keep:
            if not os.path.exists(os.path.join(data, name)):
                continue
            with open(os.path.join(data, name)) as f:
                leftover[name] = f.read()
    if done.returncode != 0:
        raise AssertionError("slidemerge failed (%d): %s" % (done.returncode, done.stderr[-2000:]))
    lines = [json.loads(l) for l in done.stdout.splitlines() if l.strip()]
    errors = [l for l in lines if "error" in l]
    if errors:
        raise AssertionError("script errors: %s" % errors)
    return lines, leftover


def scene_rects(path):
    """(node, window rect x0, y0, x1, y1) of every visible node of a dump-scene file; with a menu open, of
    the menu's nodes and those over it (the menu's panel hides the screen under it)."""
    out = []

    def walk(node, ox, oy, sx, sy, over=False):
        if not node["visible"]:
            return
        w, h = node["size"]
        nsx, nsy = sx * node["scale"][0], sy * node["scale"][1]
        # Sprites, labels and buttons stand on their anchor; layers, menus and scenes on their corner.
        anchored = node["type"] in ("Sprite", "LabelTTF") or node["type"].startswith("MenuItem")
        ax, ay = node["anchor"] if anchored else (0, 0)
        x0 = ox + node["position"][0] * sx - ax * w * nsx
        y0 = oy + node["position"][1] * sy - ay * h * nsy
        over = over or node["type"] == "MenuLayer" or node.get("z", 0) >= 20000
        out.append((node, (x0, y0, x0 + w * nsx, y0 + h * nsy), over))
        for child in node["children"]:
            walk(child, x0, y0, nsx, nsy, over)

    with open(path) as f:
        walk(json.load(f), 0, 0, 1, 1)
    if any(n["type"] == "MenuLayer" for n, _, _ in out):
        return [(n, r) for n, r, over in out if over]
    return [(n, r) for n, r, _ in out]


def board_fields(state):
    return {k: state[k] for k in ("cells", "emptyGrid", "score", "stepLeft", "stepSpend", "dazhaoLeft")}


class BoardCursor(unittest.TestCase):

    def start(self):
        return QUIET + "start board\nset-cells %s\n" % BOARD

    def test_arrows_show_then_move_the_cursor_and_stop_at_the_edges(self):
        lines, _ = run(self.start() + "press down\npress down\npress right right\n" + "press up\n" * 6 +
                       "press mouse\n")
        cursors = [l["keyboard"]["cursor"] for l in lines if "keyboard" in l]
        self.assertEqual(cursors[:4], [[2, 2], [2, 3], [4, 3], [4, 2]],
                         "the first press shows the cursor on the empty cell, then each moves one cell")
        self.assertEqual(cursors[-2], [4, 0], "the cursor stays on the board")
        self.assertIsNone(cursors[-1], "using the mouse hides the cursor")

    def test_tab_marks_one_thing_and_never_the_gold_display(self):
        # Twelve tabs go round the board's buttons more than once.
        lines, _ = run(self.start() + "press down\n" + "press tab\n" * 12)
        marked = [l["keyboard"] for l in lines if "keyboard" in l]
        self.assertIsNotNone(marked[0]["cursor"])
        for keys in marked[1:]:
            self.assertIsNone(keys["cursor"], "the ring and the cursor never show at once: %s" % keys)
            self.assertIsNotNone(keys["focus"])
        # The gold display sits in the top row between the score and the gear, and does nothing when pressed.
        top = max(k["focus"]["y"] for k in marked[1:])
        ringed_top = sorted({k["focus"]["x"] for k in marked[1:] if k["focus"]["y"] == top})
        self.assertEqual(len(ringed_top), 1, "only the gear is ringed in the top row: %s" % ringed_top)

    def test_enter_makes_the_same_move_as_a_finger(self):
        # (column, row) of the cursor: in the empty cell's column below it, in its row, off both lines.
        for keys, cell, spent in [("down down", (2, 3), 1), ("down down down", (2, 4), 1), ("left left", (1, 2), 1),
                                  ("right right right", (4, 2), 1), ("down down right", (3, 3), 0),
                                  ("down", (2, 2), 0)]:
            with self.subTest(keys=keys):
                by_key, _ = run(self.start() + "press %s\npress enter\n" % keys)
                by_finger, _ = run(self.start() + "slide %d %d\n" % cell)
                self.assertEqual(board_fields(by_key[-1]), board_fields(by_finger[-1]))
                self.assertEqual(by_key[-1]["sounds"], by_finger[-1]["sounds"])
                self.assertEqual(by_key[-1]["stepSpend"], spent)

    def test_space_slides_too_and_a_merge_follows_the_rules(self):
        lines, _ = run(self.start() + "press down down\npress space\n")
        self.assertEqual(lines[-1]["stepSpend"], 1)
        self.assertNotEqual(lines[-1]["cells"], lines[-2]["cells"])

    def test_the_tutorial_lets_the_cursor_through_only_on_the_cell_it_asks_for(self):
        lines, _ = run("start board\nclose-popup\npress right\npress down\npress enter\npress up\n"
                       "press right\npress enter\n")
        self.assertEqual(lines[1]["tutorialStep"], 1)
        self.assertEqual(lines[4]["stepSpend"], 0, "the tutorial holds a slide of another cell")
        self.assertEqual(lines[4]["tutorialStep"], 1)
        self.assertEqual(lines[-1]["keyboard"]["cursor"], [4, 2])
        self.assertEqual(lines[-1]["stepSpend"], 1)
        self.assertEqual(lines[-1]["tutorialStep"], 2, "the asked-for slide made with the keyboard")

    def test_shift_arrows_rotate_only_while_the_power_runs(self):
        power = "set-field moveMode 4\nset-field dazhaoying 1\nset-field dazhaoLeft 3\n"
        for keys, finger in [("shift+right", "rotate row 3 1"), ("shift+left", "rotate row 3 -1"),
                             ("shift+down", "rotate col 2 1"), ("shift+up", "rotate col 2 -1")]:
            with self.subTest(keys=keys):
                by_key, _ = run(self.start() + power + "press down\npress down\npress %s\n" % keys)
                by_finger, _ = run(self.start() + power + finger + "\n")
                self.assertEqual(board_fields(by_key[-1]), board_fields(by_finger[-1]))
                self.assertEqual(by_key[-1]["dazhaoLeft"], 2, "a rotation uses one of the power's moves")
        lines, _ = run(self.start() + "press down down\npress shift+right\npress shift+up\n")
        self.assertEqual(board_fields(lines[-1]), board_fields(lines[-3]), "no rotation without the power")


class FocusRing(unittest.TestCase):

    def test_tab_walks_every_hud_button_and_wraps(self):
        lines, _ = run(QUIET + "start board\n" + "press tab\n" * 12)
        foci = [(l["keyboard"]["focus"]["x"], l["keyboard"]["focus"]["y"]) for l in lines if "keyboard" in l]
        distinct = list(dict.fromkeys(foci))
        self.assertGreaterEqual(len(distinct), 5, "pause, shuffle, two, bomb and the power: %s" % distinct)
        n = len(distinct)
        self.assertEqual(foci[n], foci[0], "Tab wraps to the first button")
        self.assertEqual(sorted(distinct, key=lambda p: (-p[1], p[0]))[0], foci[0], "the top-left one first")

    def test_enter_presses_the_focused_button_and_the_ring_moves_to_a_new_pop_up(self):
        lines, _ = run(QUIET + "start board\nbutton pause\ntap-item MenuLayer 3\n"
                       "press tab\npress tab\npress enter\n")
        self.assertEqual(lines[-4]["popups"], ["menu", "alert:4"])
        self.assertEqual(lines[-1]["popups"], ["menu"], "Tab, Tab, Enter = the cancel of the give-up question")
        self.assertTrue(lines[-1]["settings"]["g1_ingame"] == "true")
        self.assertIsNotNone(lines[-1]["keyboard"]["focus"], "the ring moved on to the menu's buttons")

    def test_the_quit_question_answers_to_the_keyboard(self):
        lines, _ = run("key back\npress tab\npress shift+tab\npress enter\n")
        self.assertEqual(lines[1]["popups"], ["alert:18"])
        self.assertEqual(lines[-1]["screen"], "title")
        self.assertEqual(lines[-1]["popups"], [], "Shift+Tab wrapped to cancel")


class RingWithoutAPress(unittest.TestCase):
    """The ring moves by itself when its button goes away; a key then acts only where the player put it."""

    def test_a_closed_pop_up_leaves_no_ring_on_the_board_and_enter_reaches_no_switch(self):
        # A pop-up answered by the keyboard, then Enter after Enter as a player sliding with the cursor: the
        # ring used to land on the pause button, then the menu's sound switch, and the third Enter turned
        # sound off.
        lines, _ = run(QUIET + "start board\nset-cells %s\nbutton shuffle\npress down\npress enter\nwait 2\n"
                       "press enter\npress enter\npress enter\ndump-state\n" % BOARD)
        answered, last = lines[-6], lines[-1]
        self.assertEqual(answered["popups"], [], "Enter answered the shuffle's question")
        self.assertIsNone(answered["keyboard"]["focus"], "no ring on the bare board")
        self.assertEqual(last["popups"], [], "Enter never opened the pause menu")
        self.assertEqual((last["settings"]["soundOn"], last["settings"]["musicOn"]), ("true", "true"))

    def test_a_ring_carried_into_a_menu_skips_its_switches_and_one_the_player_put_there_presses(self):
        cases = [
            # (keys after the pause menu opened, its state's index from the end, switches after them)
            ("press tab\npress enter\npress enter\n", -3, ("true", "true")),  # carried from the pause button
            ("button pause\npress tab\npress enter\n", -2, ("false", "true")),  # Tab's first: the sound switch
        ]
        for keys, shown, switches in cases:
            with self.subTest(keys=keys):
                lines, _ = run(QUIET + "start board\n" + keys + "dump-state\n")
                focus = lines[shown]["keyboard"]["focus"]
                self.assertEqual(lines[shown]["popups"], ["menu"])
                self.assertEqual(focus["tag"] == 7, switches[0] == "false", focus)
                self.assertEqual((lines[-1]["settings"]["soundOn"], lines[-1]["settings"]["musicOn"]), switches)


class LanguageSwitch(unittest.TestCase):
    """The settings screen's switch turns the game to the other language at once and for the next starts,
    kept in desktop.txt beside the volumes, not in the game's stored settings; --lang still wins."""

    SWITCH = "set-setting newbee bool false\ntap-item ModeSelect 2\ntap-item MenuLayer 9302\nwait 0.1\n"

    def test_the_switch_turns_the_screen_and_is_remembered_beside_the_volumes(self):
        with tempfile.TemporaryDirectory() as out:
            scene = os.path.join(out, "scene.json")
            lines, left = run(self.SWITCH + "dump-scene %s\ndump-state\n" % scene,
                              {"desktop.txt": "music 70\neffects 40\n"})
            with open(scene) as f:
                images = re.findall(r'"image": ?"([a-z]+_[a-z_]*\.png)"', f.read())
        self.assertEqual(lines[-1]["popups"], ["menu"], "the settings menu shown again")
        self.assertIn("cn_text_setup.png", images)
        self.assertFalse([i for i in images if i.startswith("en_")], images)
        self.assertEqual(left["desktop.txt"], "music 70\neffects 40\nlanguage zh-cn\n")
        self.assertFalse([k for k in lines[-1]["settings"] if "lang" in k.lower()], "not in the game's settings")

    def test_the_next_start_speaks_the_stored_language_unless_lang_says_otherwise(self):
        cases = [
            # (desktop.txt, --lang, the language the host told the game)
            ("language zh-cn\n", None, "zh-cn"),
            ("language zh-cn\n", "en", "en"),
            ("language en\n", "zh-cn", "zh-cn"),
            ("language xx\n", None, None),  # not a language of the game: the environment's
        ]
        for stored, lang, told in cases:
            with self.subTest(stored=stored, lang=lang):
                with tempfile.TemporaryDirectory() as data:
                    with open(os.path.join(data, "desktop.txt"), "w") as f:
                        f.write(stored)
                    script = os.path.join(data, "s.script")
                    with open(script, "w") as f:
                        f.write("dump-state\n")
                    env = dict(os.environ, LANG="C", LC_ALL="", LANGUAGE="")
                    done = subprocess.run([BINARY, "--headless", "--script", script, "--data-dir", data] +
                                          (["--lang", lang] if lang else []), capture_output=True, text=True,
                                          timeout=60, env=env)
                said = re.findall(r"android lang : (\S*)", done.stderr)
                self.assertEqual(said[:1], [told or "C"], done.stderr[-500:])

    def test_only_the_settings_menu_has_the_switch_and_it_turns_back(self):
        lines, left = run(self.SWITCH + "tap-item MenuLayer 9302\nwait 0.1\n", keep=["desktop.txt"])
        self.assertEqual(left["desktop.txt"].splitlines()[-1], "language en")
        with tempfile.TemporaryDirectory() as out:
            scene = os.path.join(out, "scene.json")
            run(QUIET + "start board\nbutton pause\ndump-scene %s\n" % scene)
            with open(scene) as f:
                self.assertNotIn('"tag": 9302', f.read().replace('"tag":', '"tag": '), "no switch while paused")

    def test_every_text_of_the_keys_list_is_chinese_in_chinese(self):
        with tempfile.TemporaryDirectory() as out:
            scene = os.path.join(out, "scene.json")
            run("press f1\ndump-scene %s\n" % scene, lang="zh-cn")
            with open(scene) as f:
                texts = re.findall(r'"text": ?"([^"]*)"', f.read())
        self.assertGreater(len(texts), 20)
        for text in texts:
            # Key caps keep their printed names (Tab, Shift, Esc, F11, Alt, H...); every word is Chinese.
            for word in re.findall(r"[A-Za-z]{2,}", text):
                self.assertIn(word, ("Tab", "Shift", "Esc", "Alt"), "untranslated in the keys list: %r" % text)


class StatisticsAndReplays(unittest.TestCase):
    """A finished game goes into history.txt; S shows the figures from it and the stored settings, R the
    newest replays, Enter on the ringed one plays it aside."""

    @staticmethod
    def texts(scene):
        with open(scene) as f:
            return re.findall(r'"text": ?"([^"]*)"', f.read())

    def test_a_finished_game_is_kept_and_the_statistics_show_it(self):
        history = "1798700000 1000 150\n1798700100 3000 150\n"
        with tempfile.TemporaryDirectory() as out:
            scene = os.path.join(out, "scene.json")
            lines, left = run("set-setting g1_hiscore int 3000\nset-setting gameCount int 5\n" + END +
                              "wait 3\nclose-popup\nwait 0.5\npress s\ndump-scene %s\npress s\ndump-state\n" %
                              scene, {"history.txt": history})
            texts = self.texts(scene)
        ended = [l for l in lines if l.get("gameOver")][0]
        last = left["history.txt"].splitlines()[-1].split()
        self.assertEqual(len(left["history.txt"].splitlines()), 3)
        self.assertEqual((int(last[1]), int(last[2])), (ended["score"], ended["stepSpend"]),
                         "the game's end: its score and moves made")
        for name, value in (("Games played", "6"), ("Best score", "3000"), ("Average score", "1333"),
                            ("Last score", "0")):
            self.assertIn(name, texts)
            self.assertEqual(texts[texts.index(name) + 1], value, name)
        self.assertIn("The last 3 games", texts)
        self.assertNotIn("statistics", lines[-1]["popups"], "S again closes them")

    def test_the_figures_read_in_chinese_and_without_a_history(self):
        with tempfile.TemporaryDirectory() as out:
            scene = os.path.join(out, "scene.json")
            run("press s\ndump-scene %s\n" % scene, lang="zh-cn")
            texts = self.texts(scene)
        self.assertEqual(texts[texts.index("已玩局数") + 1], "0")
        self.assertIn("还没有完成的游戏", texts)

    def test_the_replay_list_names_the_newest_and_enter_plays_the_ringed_one(self):
        with tempfile.TemporaryDirectory() as data:
            script = os.path.join(data, "s.script")
            with open(script, "w") as f:
                f.write(QUIET + "start board\nset-cells %s\nset-field score 777\nslide 2 3\nwait 1\n" % BOARD)
            for seed in ("1", "2"):
                subprocess.run([BINARY, "--headless", "--record", "--script", script, "--data-dir", data,
                                "--seed", seed], capture_output=True, timeout=120, check=True)
                time.sleep(1.1)  # replay names are to the second
            names = sorted(os.listdir(os.path.join(data, "replays")))
            scene = os.path.join(data, "scene.json")
            with open(script, "w") as f:
                f.write("press r\ndump-scene %s\ndump-state\npress enter\n" % scene)
            done = subprocess.run([BINARY, "--headless", "--script", script, "--data-dir", data, "--log",
                                   os.path.join(data, "log.txt"), "--lang", "en"], capture_output=True,
                                  text=True, timeout=120)
            texts = self.texts(scene)
            log = open(os.path.join(data, "log.txt")).read()
        states = [json.loads(l) for l in done.stdout.splitlines() if l.strip()]
        self.assertEqual(states[0]["popups"], ["replays"])
        self.assertEqual(states[0]["keyboard"]["focus"]["tag"], 100, "the ring on the newest replay")
        self.assertEqual(texts.count("777"), 2, texts)
        self.assertIn("watching the replay %s" % os.path.join(data, "replays", names[-1]), log)


class DesktopKeys(unittest.TestCase):

    def start(self):
        return QUIET + "start board\nset-cells %s\n" % BOARD

    def test_h_outlines_the_planned_slide_and_changes_nothing(self):
        lines, _ = run(self.start() + "dump-state\npress h\npress h\nslide 2 1\ndump-state\n")
        before, hinted, again, moved = lines[-5], lines[-4], lines[-3], lines[-1]
        # (2, 1) down into the empty cell lines up three 1s: the only slide that merges.
        self.assertEqual(hinted["keyboard"].get("hint"), [2, 1])
        self.assertEqual(again["keyboard"].get("hint"), [2, 1], "the same position, the same hint")
        for field in ("cells", "stepLeft", "stepSpend", "score", "draws", "sounds", "settings"):
            self.assertEqual(hinted[field], before[field], field)
            self.assertEqual(again[field], before[field], field)
        self.assertGreater(moved["score"], 0, "the hinted slide merges")
        self.assertNotIn("hint", moved["keyboard"], "the hint goes once the board changed")

    def test_the_volume_note_covers_no_text_and_says_when_its_switch_is_off(self):
        open_settings = "set-setting newbee bool false\ntap-item ModeSelect 2\n"
        cases = [
            # (where, the script to that screen, the key, the language)
            ("settings", open_settings, "]", "en"),
            ("settings", open_settings, "-", "zh-cn"),
            ("pause", QUIET + "start board\nbutton pause\n", "]", "en"),
            ("board", QUIET + "start board\n", "[", "zh-cn"),
            ("title", "set-setting newbee bool false\n", "+", "en"),
        ]
        off = {"en": ("sound is off", "music is off"), "zh-cn": ("音效已关闭", "音乐已关闭")}
        for where, script, key, lang in cases:
            for switched_on in ("true", "false"):
                with self.subTest(where=where, lang=lang, on=switched_on), \
                        tempfile.TemporaryDirectory() as out:
                    scene = os.path.join(out, "scene.json")
                    switches = "set-setting soundOn bool %s\nset-setting musicOn bool %s\n" % (
                        switched_on, switched_on)
                    run(switches + script + "press %s\ndump-scene %s\n" % (key, scene), lang=lang)
                    rects = scene_rects(scene)
                    note = [r for n, r in rects if n["type"] == "LayerColor" and n["tag"] == 1013]
                    self.assertEqual(len(note), 1)
                    nx0, ny0, nx1, ny1 = note[0]
                    inside = lambda r: r[0] >= nx0 - 1 and r[1] >= ny0 - 1 and r[2] <= nx1 + 1 and r[3] <= ny1 + 1
                    texts = [n.get("text") for n, r in rects if n["type"] == "LabelTTF" and inside(r)]
                    said = off[lang][0 if key in "[]" else 1]
                    self.assertEqual(said in texts, switched_on == "false", texts)
                    # Every label and worded picture of the screen lies clear of the note.
                    for n, (x0, y0, x1, y1) in rects:
                        worded = n["type"] == "LabelTTF" or n.get("image", "")[:3] in ("en_", "cn_")
                        if worded and not inside((x0, y0, x1, y1)) and n.get("opacity", 255) > 0 and \
                                x0 < nx1 and nx0 < x1 and y0 < ny1 and ny0 < y1:
                            self.fail("the note covers %s" % (n.get("text") or n.get("image")))

    def test_enter_after_h_plays_the_hinted_slide_with_the_cursor_on_it(self):
        hinted, _ = run(self.start() + "press h\npress enter\ndump-state\n")
        by_finger, _ = run(self.start() + "slide 2 1\ndump-state\n")
        self.assertEqual(hinted[-3]["keyboard"]["cursor"], [2, 1], "the cursor stands on the hinted cell")
        self.assertEqual(board_fields(hinted[-1]), board_fields(by_finger[-1]), "Enter played the hint")
        self.assertGreater(hinted[-1]["score"], 0)

    def test_no_hint_in_the_tutorial_the_power_or_a_tool_target(self):
        cases = [
            ("start board\n", "the tutorial's introduction"),
            ("start board\nclose-popup\n", "a guided step"),
            (self.start() + "set-field moveMode 4\nset-field dazhaoying 1\nset-field dazhaoLeft 3\n",
             "the power's rotations"),
            (self.start() + "button bomb\n", "the bomb's target"),
            (self.start() + "button pause\n", "the pause menu over the board"),
        ]
        for script, where in cases:
            with self.subTest(where=where):
                lines, _ = run(script + "dump-state\npress h\n")
                self.assertNotIn("hint", lines[-1]["keyboard"])
                self.assertEqual(lines[-1]["stepSpend"], lines[-2]["stepSpend"])

    def test_f1_and_question_mark_show_the_keys_and_escape_or_the_same_key_close_them(self):
        lines, _ = run(self.start() + "press f1\npress f1\npress ?\nkey back\ndump-state\npress ?\n"
                       "close-popup\nkey back\ndump-state\n")
        self.assertEqual(lines[-9]["popups"], ["keys"])
        self.assertEqual(lines[-8]["popups"], [], "F1 again closes the list")
        self.assertEqual(lines[-7]["popups"], ["keys"])
        self.assertEqual(lines[-5]["popups"], [], "Escape closes the list, and only the list")
        self.assertEqual(lines[-4]["popups"], ["keys"])
        self.assertEqual(lines[-3]["popups"], [], "its button closes it")
        self.assertEqual(lines[-1]["popups"], ["menu"], "Escape on the bare board pauses as before")

    def test_the_keys_list_closes_over_the_results_too(self):
        lines, _ = run(END + "press f1\nkey back\ndump-state\n")
        self.assertEqual(lines[-3]["popups"], ["keys"])
        self.assertTrue(lines[-1]["gameOver"])
        self.assertNotIn("keys", lines[-1]["popups"])

    def test_volume_keys_step_the_levels_the_engine_is_given_and_keep_them(self):
        lines, left = run("wait 0.5\ndump-audio\npress - -\npress ] [ [ [\ndump-audio\n",
                          {"desktop.txt": "music 100\neffects 100\n"})
        full, quieter = lines[1], lines[-1]
        self.assertEqual((full["music"], full["effects"]), (100, 100))
        self.assertTrue(full["musicPlaying"], "the title plays its music")
        self.assertEqual((quieter["music"], quieter["effects"]), (80, 70))
        self.assertAlmostEqual(quieter["musicLevel"], full["musicLevel"] * 0.8, places=5)
        self.assertEqual(left["desktop.txt"], "music 80\neffects 70\n")
        again, _ = run("wait 0.5\ndump-audio\n", {"desktop.txt": "music 30\neffects 100\n"})
        self.assertAlmostEqual(again[-1]["musicLevel"], full["musicLevel"] * 0.3, places=5)

    def test_the_redeem_field_takes_its_keys_as_text(self):
        lines, left = run("tap-item ModeSelect 2\n" + "tap 20 20\n" * 15 + "press - h ?\ndump-audio\ndump-state\n",
                          {"desktop.txt": "music 100\neffects 100\n"})
        self.assertEqual(lines[-2]["music"], 100)
        self.assertEqual(lines[-1]["popups"], ["menu", "host:redeem"])
        self.assertEqual(left["desktop.txt"], "music 100\neffects 100\n")


# The last move of a game whose board leaves nothing to tally.
END = QUIET + "start board\nset-cells %s\nset-field stepLeft 1\nslide 2 3\n" % quiet_cells(14)


class HostScreens(unittest.TestCase):

    def test_rating_prompt_after_the_second_game_pays_when_rated(self):
        lines, _ = run("set-setting gameCount int 1\n" + END + "wait 0.1\ndump-state\nclose-popup\nwait 0.1\n"
                       "dump-state\n")
        asked, rated = lines[-4], lines[-1]
        self.assertIn("host:rating", asked["popups"])
        self.assertEqual(asked["settings"]["alreadyComment"], "false")
        self.assertEqual(rated["popups"], [])
        self.assertEqual(rated["settings"]["alreadyComment"], "true")
        self.assertEqual(int(rated["settings"]["gold"]), int(asked["settings"]["gold"]) + 100)

    def test_rating_prompt_names_no_store_and_says_what_rating_paid(self):
        with tempfile.TemporaryDirectory() as out:
            asked, rated = os.path.join(out, "asked.json"), os.path.join(out, "rated.json")
            run("set-setting gameCount int 1\n" + END + "wait 0.1\ndump-scene %s\nclose-popup\nwait 0.1\n"
                "dump-scene %s\n" % (asked, rated))
            texts = lambda path: re.findall(r'"text":"([^"]*)"', open(path).read())
            prompt = [t for t in texts(asked) if "100" in t]
            self.assertTrue(prompt, texts(asked))
            self.assertFalse([t for t in texts(asked) if "Google" in t or "Play" in t], prompt)
            self.assertIn("Thanks for rating! +100 coins", texts(rated))

    def test_rating_prompt_not_now_changes_nothing_and_first_game_never_asks(self):
        lines, _ = run("set-setting gameCount int 1\n" + END + "cancel-popup\nwait 0.1\ndump-state\n")
        self.assertEqual(lines[-1]["popups"], [])
        self.assertEqual(lines[-1]["settings"]["alreadyComment"], "false")
        self.assertEqual(lines[-1]["settings"]["gold"], lines[-3]["settings"]["gold"])
        first, _ = run(END + "dump-state\n")
        self.assertNotIn("host:rating", first[-1]["popups"])

    def test_a_prompt_left_behind_by_a_new_scene_leaves_the_pop_up_stack(self):
        lines, _ = run("set-setting gameCount int 1\n" + END + "start title\nwait 0.1\nkey back\ndump-state\n")
        self.assertIn("host:rating", lines[-5]["popups"])
        self.assertEqual(lines[-1]["popups"], ["alert:18"], "the first back on the new title asks to quit")

    def test_redeem_screen_grants_a_known_code_once(self):
        open_redeem = "tap-item ModeSelect 2\n" + "tap 20 20\n" * 15 + "dump-state\n"
        codes = {"redeem-codes.txt": "SPRING-25 250\n"}
        lines, left = run(open_redeem + "type nope\nclose-popup\ndump-state\nbackspace\n"
                          "type spring-25\nclose-popup\nwait 0.1\ndump-state\n", codes)
        opened = lines[16]
        self.assertEqual(opened["popups"], ["menu", "host:redeem"])
        unknown = lines[18]
        self.assertEqual(unknown["popups"], ["menu", "host:redeem"], "an unknown code keeps the screen open")
        self.assertEqual(unknown["settings"]["gold"], opened["settings"]["gold"])
        granted = lines[-1]
        self.assertEqual(granted["popups"], ["menu"])
        self.assertEqual(int(granted["settings"]["gold"]), int(opened["settings"]["gold"]) + 250)
        self.assertEqual(left["redeem-codes.txt"], "", "the code is used up")

    def test_a_code_is_used_up_only_where_its_gold_can_be_stored(self):
        # An identity that cannot be read (the session runs unsaved), settings that are a link (the store runs
        # on defaults): the code stays in the file for a run that can keep its gold.
        script = "tap-item ModeSelect 2\n" + "tap 20 20\n" * 15 + "type spring-25\nclose-popup\nwait 0.1\n"
        for name, plant in (("an unreadable identity", lambda d: os.mkdir(os.path.join(d, "device-id"))),
                            ("settings that are a link",
                             lambda d: os.symlink(os.path.join(d, "nowhere"), os.path.join(d, "settings.txt")))):
            with self.subTest(name), tempfile.TemporaryDirectory() as data:
                plant(data)
                with open(os.path.join(data, "redeem-codes.txt"), "w") as f:
                    f.write("SPRING-25 250\n")
                path = os.path.join(data, "keys.script")
                with open(path, "w") as f:
                    f.write(script)
                done = subprocess.run([BINARY, "--headless", "--script", path, "--data-dir", data, "--seed", "3",
                                       "--size", "640x1136", "--lang", "en"], capture_output=True, text=True,
                                      timeout=300)
                self.assertIn("no code is used up", done.stderr)
                with open(os.path.join(data, "redeem-codes.txt")) as f:
                    self.assertEqual(f.read(), "SPRING-25 250\n")

    def test_enter_submits_the_code_as_the_window_does_and_space_does_not(self):
        open_redeem = "tap-item ModeSelect 2\n" + "tap 20 20\n" * 15
        codes = {"redeem-codes.txt": "SPRING-25 250\n"}
        lines, left = run(open_redeem + "type spring-25\npress space\ndump-state\npress enter\nwait 0.1\n"
                          "dump-state\n", codes)
        self.assertEqual(lines[-4]["popups"], ["menu", "host:redeem"], "Space is no submit")
        self.assertEqual(lines[-1]["popups"], ["menu"])
        self.assertEqual(int(lines[-1]["settings"]["gold"]), int(lines[-4]["settings"]["gold"]) + 250)
        self.assertEqual(left["redeem-codes.txt"], "")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    BINARY = sys.argv.pop(1)
    with tempfile.TemporaryDirectory() as probe_dir:
        probe = os.path.join(probe_dir, "probe.script")
        with open(probe, "w") as f:
            f.write("press tab\n")
        out = subprocess.run([BINARY, "--headless", "--script", probe, "--data-dir", probe_dir],
                             capture_output=True, text=True, timeout=60).stdout
    if "unknown command" in out:
        sys.exit("the binary has no keyboard play: " + out.strip())
    unittest.main(verbosity=2)
