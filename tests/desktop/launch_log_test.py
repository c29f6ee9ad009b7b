#!/usr/bin/env python3
"""The launch order as the log shows it: the settings store loads and the first-start defaults are flushed
before the game manager asks the host for the language, and with --log every line of the game reaches the
file (none goes to standard error). Usage: launch_log_test.py BINARY"""

import os
import subprocess
import sys
import tempfile
import unittest

BINARY = None

LOAD = "c2d_read_preferences inside VantorUserDefault_android"
FLUSH = "c2d_write_preferences inside VantorUserDefault_android::flush()"
ASK = "c2d_get_game_language"
LANG = "android lang : en"


def launch(data, log):
    """One headless run on the data directory; returns (log lines, standard error)."""
    script = os.path.join(os.path.dirname(log), "launch.script")
    with open(script, "w") as f:
        f.write("dump-state\n")
    if os.path.exists(log):
        os.remove(log)
    done = subprocess.run([BINARY, "--headless", "--script", script, "--data-dir", data, "--log", log,
                           "--size", "640x1136", "--lang", "en"], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("slidemerge failed (%d): %s" % (done.returncode, done.stderr[-2000:]))
    with open(log, encoding="utf-8") as f:
        return f.read().splitlines(), done.stderr


class LaunchLog(unittest.TestCase):

    def check(self, lines, stderr, expected, no_flush_before_ask):
        self.assertEqual(stderr, "", "the game wrote to standard error although --log was given")
        for line in (ASK, LANG):
            self.assertEqual(lines.count(line), 1, "%r in %s" % (line, lines[:20]))
        at = [lines.index(line) for line in expected]
        self.assertEqual(at, sorted(at), "launch lines out of order: %s" % lines[:20])
        if no_flush_before_ask:
            self.assertNotIn(FLUSH, lines[:lines.index(ASK)], "defaults written again: %s" % lines[:20])

    def test_first_and_second_launch(self):
        with tempfile.TemporaryDirectory() as tmp:
            data, log = os.path.join(tmp, "data"), os.path.join(tmp, "log.txt")
            # A fresh data directory: load, first-start defaults flushed, then the game manager.
            lines, stderr = launch(data, log)
            self.check(lines, stderr, [LOAD, FLUSH, ASK, LANG], no_flush_before_ask=False)
            # The same directory again: load, no defaults, then the game manager.
            lines, stderr = launch(data, log)
            self.check(lines, stderr, [LOAD, ASK, LANG], no_flush_before_ask=True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
