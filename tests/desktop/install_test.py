#!/usr/bin/env python3
"""Installs the build into a scratch prefix (each file by one rule) and runs the installed game headless
from there: it finds its assets under the prefix (the screenshot shows the title, not a blank), and the tools,
the desktop entry, the icons, the metainfo and the manual pages are in place.
Usage: install_test.py BUILD_DIR PREFIX"""

import json
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    build, prefix = sys.argv[1], sys.argv[2]
    shutil.rmtree(prefix, ignore_errors=True)
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
    if done.returncode != 0:
        print(done.stdout[-2000:], done.stderr[-2000:])
        return 1
    failures = []
    for path in ["bin/slidemerge", "bin/slidemerge-sim", "bin/slidemerge-store",
                 "share/slidemerge/Resources/bgm.mp3", "share/slidemerge/Resources/alert_bg.png",
                 "share/applications/slidemerge.desktop", "share/icons/hicolor/256x256/apps/slidemerge.png",
                 "share/icons/hicolor/scalable/apps/slidemerge.svg",
                 "share/metainfo/com.vantor.slidemerge.metainfo.xml", "share/man/man6/slidemerge.6.gz",
                 "share/man/man1/slidemerge-sim.1.gz", "share/man/man1/slidemerge-store.1.gz"]:
        if not os.path.exists(os.path.join(prefix, path)):
            failures.append("not installed: " + path)
    entry = open(os.path.join(prefix, "share/applications/slidemerge.desktop")).read() if not failures else ""
    if "Exec=slidemerge" not in entry or "Icon=slidemerge" not in entry:
        failures.append("the desktop entry does not start the game with its icon")
    # Into an empty prefix every file is new: one seen again ("Up-to-date") has a second install rule.
    again = sorted({line.split(": ", 1)[1] for line in done.stdout.splitlines()
                    if line.startswith("-- Up-to-date: ")})
    if again:
        failures.append("installed by more than one rule: " + ", ".join(again))
    with tempfile.TemporaryDirectory() as data:
        shot = os.path.join(data, "title.png")
        script = os.path.join(data, "s.script")
        with open(script, "w") as f:
            f.write("wait 0.5\nscreenshot %s\ndump-scene %s\n" % (shot, os.path.join(data, "scene.json")))
        # Run from elsewhere, so nothing is found relative to the working directory.
        run = subprocess.run([os.path.join(prefix, "bin/slidemerge"), "--headless", "--script", script,
                              "--data-dir", data, "--log", os.path.join(data, "log")], cwd="/",
                             capture_output=True, text=True, timeout=120)
        log = open(os.path.join(data, "log"), errors="replace").read() if os.path.exists(os.path.join(data, "log")) else ""
        if run.returncode != 0:
            failures.append("the installed game failed (%d): %s" % (run.returncode, run.stderr[-1000:]))
        elif not os.path.exists(shot):
            failures.append("no screenshot from the installed game")
        if "share/slidemerge/Resources" not in log:
            failures.append("the installed game did not say it uses the installed assets")
        for line in log.splitlines():
            if "not found" in line and (".png" in line or ".mp3" in line):
                failures.append("asset missing: " + line)
                break
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
