#!/usr/bin/env python3
"""The title screen and its pop-ups driven through the real binary's headless runner.

usage: title_script_test.py SLIDEMERGE SHOT_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

# Window points of the title's buttons and the settings menu's, 640 x 1136: the logo (592 x 560) and the
# menu panel (544 x 752) are centred in the window.
PLAY = (320, 548)
SETTINGS = (270, 332)
HELP = (370, 332)
MENU_RESET = (188, 284)
MENU_SOUND = (412, 796)
VEIL = (20, 20)


def run(binary, shot_dir, lines):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "script.txt")
        log = os.path.join(tmp, "log.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        out = subprocess.run(
            [binary, "--headless", "--script", script, "--data-dir", os.path.join(tmp, "data"),
             "--size", "640x1136", "--log", log, "--lang", "en"],
            capture_output=True, text=True, timeout=120)
        if out.returncode != 0:
            sys.exit(f"slidemerge failed ({out.returncode}):\n{out.stderr}")
        with open(log) as f:
            log_lines = f.read().splitlines()
    replies = [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]
    return replies, log_lines


def tap(p):
    return f"tap {p[0]} {p[1]}"


def main():
    binary, shot_dir = sys.argv[1], sys.argv[2]
    os.makedirs(shot_dir, exist_ok=True)
    lines = [
        "wait 0.5",
        f"screenshot {shot_dir}/title.png",
        tap(SETTINGS), "wait 0.1", "dump-state",                 # 0: the settings menu
        *[tap(VEIL)] * 14, "dump-state",                          # 1: 14 taps on the veil
        tap(MENU_SOUND), tap(MENU_SOUND), "dump-state",           # 2: buttons do not count
        tap(VEIL), "cancel-popup",                                # 3: the 15th opens the redeem screen; cancel it
        tap(MENU_RESET), "dump-state",                            # 4: reset asks
        f"screenshot {shot_dir}/reset.png",
        "cancel-popup",                                           # 5: the menu stays
        "key back", "dump-state",                                 # 6: back closes the menu
        tap(HELP), "wait 0.1", "dump-state",                      # 7: help
        "close-popup",                                            # 8
        "key back", "dump-state",                                 # 9: the quit question
        "key back", "dump-state",                                 # 10: closed again
        "key menu", "dump-state",                                 # 11: nothing
        tap(PLAY), "wait 1", "dump-state",                        # 12: the board
        "start title", "wait 0.1", "dump-state",                  # 13: back on the title
    ]
    replies, log = run(binary, shot_dir, lines)
    states = [r for r in replies if "screen" in r]
    if not states or any(s.get("screen") == "demo" for s in states):
        sys.exit(f"the binary does not run the game: {states[:1]}")
    errors = [r for r in replies if "error" in r]
    if errors:
        sys.exit(f"runner refused a command: {errors}")

    failures = []

    def check(i, key, expected):
        got = states[i].get(key)
        if got != expected:
            failures.append(f"state {i}: {key} = {got!r}, expected {expected!r}")

    check(0, "screen", "title")
    check(0, "popups", ["menu"])
    check(0, "sounds", [1])
    check(1, "sounds", [])
    check(1, "popups", ["menu"])
    check(2, "popups", ["menu"])
    check(4, "popups", ["menu", "alert:17"])
    check(4, "alerts", [17])
    check(5, "popups", ["menu"])
    check(6, "popups", [])
    check(7, "popups", ["help"])
    check(8, "popups", [])
    check(9, "popups", ["alert:18"])
    check(9, "alerts", [18])
    check(10, "popups", [])
    check(10, "sounds", [1])
    check(11, "sounds", [])
    check(12, "screen", "board")
    check(13, "screen", "title")
    check(13, "popups", [])
    redeems = sum(1 for l in log if l.strip() == "c2d_redeem")
    if redeems != 1:
        failures.append(f"the redeem screen was asked for {redeems} times, expected once")
    if sum(1 for l in log if "Android- KeyBackClicked!" in l) != 3:
        failures.append("every back key logs its line")
    if not any("Android- keyMenuClicked!" in l for l in log):
        failures.append("the menu key logs its line")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"{len(states)} states checked")


if __name__ == "__main__":
    main()
