#!/usr/bin/env python3
"""The binaries as a shell user meets them: an option without its value is named as such (status 2), a window
run without a display says so in one sentence and ends at once, and the headless runner's exit status tells
whether every command of a script went through. Usage: command_line_test.py SLIDEMERGE SLIDEMERGE_STORE"""

import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import time
import unittest

GAME = None
STORE = None
README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")


def no_display_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(extra)
    return env


class MissingValues(unittest.TestCase):

    def test_every_option_that_takes_a_value_says_it_is_missing(self):
        cases = [
            ([STORE, "dump", "--data-dir"], "--data-dir needs a value"),
            ([STORE, "restore", "--data-dir"], "--data-dir needs a value"),
            ([STORE, "encrypt", "--key"], "--key needs a value"),
            ([STORE, "decrypt", "--key"], "--key needs a value"),
        ] + [([GAME, option], option + " needs a value")
             for option in ("--data-dir", "--seed", "--size", "--log", "--script", "--resources", "--lang",
                            "--renderer")] + [([GAME, "--renderer", "vulkan"], "--renderer needs software or gl"),
                                              ([GAME, "--message-box", "error", "Slidemerge"],
                                               "--message-box needs a value"),
                                              ([GAME, "--message-box", "fatal", "Slidemerge", "text"],
                                               "--message-box needs error, warning or information")]
        for command, said in cases:
            with self.subTest(command=" ".join(os.path.basename(c) for c in command)):
                done = subprocess.run(command, capture_output=True, text=True, timeout=30, stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(said, done.stderr)
                self.assertNotIn("unexpected argument", done.stderr)


class StrictValues(unittest.TestCase):

    def test_values_are_taken_as_written_or_refused(self):
        # An empty data directory would be the player's own; numbers take no blanks, signs or other bases.
        cases = [
            (["--data-dir", ""], "--data-dir needs a directory, not an empty text"),
            (["--seed", " 7"], "--seed needs a whole number"),
            (["--seed", "+7"], "--seed needs a whole number"),
            (["--seed", "0x10"], "--seed needs a whole number"),
            (["--size", "+640x+960"], "--size needs WIDTHxHEIGHT"),
            (["--size", "640x 960"], "--size needs WIDTHxHEIGHT"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                done = subprocess.run([GAME, "--headless"] + args, capture_output=True, text=True, timeout=30,
                                      stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(said, done.stderr)

    def test_script_lines_that_cannot_run_are_refused_and_quoted_safely(self):
        # Numbers as written and within their bounds; what an error quotes of a line reaches the terminal
        # escaped and shortened (the first failure is quoted on standard error too).
        lines = [b"wait 3600.0001", b"wait 0x10", b"wait 1e1", b"wait +1", b"tap 1e2 100",
                 b"\x1b]0;title\x07\x1b[2J\x1b[31m", b"bu\x00tton", b"\x7f\xc2\x9b" b"31m \xff\xfe",
                 b"press " + b"\x1b" * 3000, b"x" * 4000, b"x" * 5000, b"wait 0.05"]
        for first in range(len(lines) - 1):
            with self.subTest(first=lines[first][:20]), tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "lines.script")
                with open(path, "wb") as f:
                    f.write(b"\n".join(lines[first:]) + b"\n")
                done = subprocess.run([GAME, "--headless", "--script", path, "--data-dir", os.path.join(tmp, "data")],
                                      capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 1, done.stderr)
                replies = [line for line in done.stdout.splitlines() if line.startswith(b"{")]
                self.assertEqual(len(replies), len(lines) - first, done.stdout)
                for line, reply in zip(lines[first:-1], replies):
                    self.assertIn(b'"error"', reply, line)
                    self.assertLess(len(reply), 300, line[:40])
                self.assertEqual(replies[-1], b'{"ok":true}')
                summary = [l for l in done.stderr.splitlines() if l.startswith(b"slidemerge: ")]
                self.assertEqual(len(summary), 1, done.stderr)
                self.assertLess(len(summary[0]), 300)
                for out in (done.stdout, summary[0]):
                    out.decode("utf-8")  # never broken UTF-8
                    self.assertIsNone(re.search(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]", out), out[:300])


class LongScriptLines(unittest.TestCase):

    def test_a_line_of_256_mib_costs_one_lines_memory_and_the_script_goes_on(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "long.script")
            with open(path, "wb") as f:  # sparse: an escape sequence, then NULs to 256 MiB
                f.write(b"tap\x1b]0;title\x07")
                f.truncate(256 << 20)
                f.seek(256 << 20)
                f.write(b"\nwait 0.05\n")
            sanitized = b"__asan_init" in open(GAME, "rb").read()

            def limit():  # the sanitizers reserve address space of their own: their resident size is held
                if not sanitized:
                    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

            with open(os.path.join(tmp, "out"), "w+b") as out, open(os.path.join(tmp, "err"), "w+b") as err:
                game = subprocess.Popen([GAME, "--headless", "--script", path, "--data-dir",
                                         os.path.join(tmp, "data")], stdout=out, stderr=err,
                                        stdin=subprocess.DEVNULL, preexec_fn=limit)
                _, status, usage = os.wait4(game.pid, 0)
                game.returncode = os.waitstatus_to_exitcode(status)
                out.seek(0)
                err.seek(0)
                replies, said = out.read().splitlines(), err.read()
            self.assertEqual(game.returncode, 1, said[-2000:])
            self.assertEqual(replies, [b'{"error":"a line of 268435456 bytes, more than the 4096 a command may have: '
                                       b'not run","line":1}', b'{"ok":true}'])
            self.assertLess(usage.ru_maxrss, 512 << 10, "KiB resident")


class FailedSaves(unittest.TestCase):

    def test_a_limit_below_one_document_fails_the_save_and_says_so(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "one.script")
            with open(path, "w") as f:
                f.write("set-setting gold int 5\ndump-state\n")

            def limit():  # the log goes to standard error, which the limit does not reach
                resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))

            done = subprocess.run([GAME, "--headless", "--script", path, "--data-dir", os.path.join(tmp, "data")],
                                  capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL,
                                  preexec_fn=limit)
            self.assertGreaterEqual(done.returncode, 0, "killed by signal %d" % -done.returncode)
            self.assertIn("File too large", done.stderr)
            # The replies whose saves failed say so, and so does the status: the run did not do its work.
            replies = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
            self.assertEqual(len(replies), 2, done.stdout)
            self.assertTrue(all("File too large" in r.get("saveFailed", "") for r in replies), replies)
            self.assertEqual(done.returncode, 1)
            self.assertIn("slidemerge: settings not stored: ", done.stderr)


class FailedPictures(unittest.TestCase):

    def test_a_picture_or_scene_that_cannot_be_written_whole_is_an_error_and_leaves_nothing(self):
        with tempfile.TemporaryDirectory() as tmp:
            lines = ["screenshot " + os.path.join(tmp, "shot.png"), "screenshot /dev/full",
                     "dump-scene " + os.path.join(tmp, "scene.json"), "dump-scene /dev/full"]
            path = os.path.join(tmp, "shot.script")
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")

            def limit():  # below one picture or scene; the settings and the log stay below it
                resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

            done = subprocess.run([GAME, "--headless", "--script", path, "--data-dir", os.path.join(tmp, "data")],
                                  capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL,
                                  preexec_fn=limit)
            replies = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
            self.assertEqual([("error" in r) for r in replies], [True] * len(lines), done.stdout)
            self.assertEqual(sorted(os.listdir(tmp)), ["data", "shot.script"])


class PlantedAside(unittest.TestCase):

    def test_what_waits_at_the_aside_name_is_neither_followed_nor_reused(self):
        # The output is written aside first; whatever already stands where it could go stays as it is.
        plants = [
            ("a link", lambda aside, outside: os.symlink(outside, aside)),
            ("a file", lambda aside, outside: os.link(outside, aside)),
        ]
        commands = [("screenshot", "shot.png", b"\x89PNG"), ("dump-scene", "scene.json", b"{")]
        for (plant_name, plant), (command, name, starts) in [(p, c) for p in plants for c in commands]:
            with self.subTest(plant=plant_name, command=command), tempfile.TemporaryDirectory() as tmp:
                out = os.path.join(tmp, "out")
                os.mkdir(out)
                outside = os.path.join(tmp, "outside")
                with open(outside, "wb") as f:
                    f.write(b"keep")
                plant(os.path.join(out, name + ".partial"), outside)
                script = os.path.join(tmp, "one.script")
                with open(script, "w") as f:
                    f.write("%s %s\n" % (command, os.path.join(out, name)))
                done = subprocess.run([GAME, "--headless", "--script", script, "--data-dir",
                                       os.path.join(tmp, "data")],
                                      capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                with open(outside, "rb") as f:
                    self.assertEqual(f.read(), b"keep")
                with open(os.path.join(out, name), "rb") as f:
                    self.assertTrue(f.read().startswith(starts))
                self.assertEqual(sorted(os.listdir(out)), sorted([name, name + ".partial"]))


class LockNotTaken(unittest.TestCase):

    def test_a_lock_that_cannot_be_taken_is_a_refusal_to_start(self):
        # Run unlocked, two copies could share one directory: the start is refused in one sentence instead.
        plants = [
            ("a link", lambda d: os.symlink(os.path.join(d, "..", "elsewhere"), os.path.join(d, "lock"))),
            ("a directory", lambda d: os.mkdir(os.path.join(d, "lock"))),
        ]
        for name, plant in plants:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                data = os.path.join(tmp, "data")
                os.mkdir(data, 0o700)
                open(os.path.join(tmp, "elsewhere"), "w").close()
                plant(data)
                script = os.path.join(tmp, "one.script")
                with open(script, "w") as f:
                    f.write("dump-state\n")
                done = subprocess.run([GAME, "--headless", "--script", script, "--data-dir", data],
                                      capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 1, done.stderr)
                said = [line for line in done.stderr.splitlines() if line.startswith("slidemerge: ")]
                self.assertEqual(len(said), 1, done.stderr)
                self.assertIn("cannot lock the data directory", said[0])
                self.assertEqual(done.stdout, "")
                self.assertEqual(sorted(os.listdir(data)), ["lock"])


class NoDisplay(unittest.TestCase):

    SENTENCE = "there is no display to open the window on"

    def test_a_window_run_without_a_display_says_so_and_ends(self):
        with tempfile.TemporaryDirectory() as tmp:
            data = os.path.join(tmp, "data")
            for env in (no_display_env(), no_display_env(SDL_VIDEODRIVER="")):
                start = time.time()
                try:
                    done = subprocess.run([GAME, "--data-dir", data], env=env, capture_output=True, text=True,
                                          timeout=20)
                except subprocess.TimeoutExpired:
                    self.fail("the window run without a display kept running")
                self.assertLess(time.time() - start, 10)
                self.assertEqual(done.returncode, 1)
                lines = [l for l in done.stderr.splitlines() if l.startswith("slidemerge:")]
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertIn(self.SENTENCE, lines[0])
                self.assertIn("--headless", lines[0], "the sentence shows the way out")
                self.assertNotIn("drawing frames", done.stderr)
                self.assertFalse(os.path.exists(data), "nothing is touched without a display")

    def test_a_driver_that_shows_nothing_counts_when_it_was_asked_for(self):
        with tempfile.TemporaryDirectory() as tmp:
            game = subprocess.Popen([GAME, "--data-dir", os.path.join(tmp, "data"), "--log",
                                     os.path.join(tmp, "log.txt")],
                                    env=no_display_env(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                time.sleep(2)
                self.assertIsNone(game.poll(), "an offscreen run asked for by name runs: %s" %
                                  (game.stderr.read() if game.poll() is not None else ""))
            finally:
                game.kill()
                game.wait()
                game.stderr.close()


class ScriptStatus(unittest.TestCase):

    def run_script(self, text):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "s.script")
            with open(path, "w") as f:
                f.write(text)
            return subprocess.run([GAME, "--headless", "--script", path, "--data-dir", os.path.join(tmp, "data"),
                                   "--log", os.path.join(tmp, "log.txt")], capture_output=True, text=True,
                                  timeout=120)

    def test_the_status_says_whether_any_command_failed(self):
        # (script, status, summary on standard error or None)
        cases = [
            ("# a comment\n\ndump-state\nwait 0.1\n", 0, None),
            ("dump-state\nbogus 1\nwait x\nwait 0\n", 1, "slidemerge: 2 of 4 commands failed (first at line 2: "
                                                       "unknown command: bogus)"),
            ("# only\n\"unclosed\n", 1, "slidemerge: 1 of 1 commands failed (first at line 2: unclosed quote)"),
        ]
        for text, status, summary in cases:
            with self.subTest(script=text):
                done = self.run_script(text)
                self.assertEqual(done.returncode, status, done.stderr)
                if summary is None:
                    self.assertEqual(done.stderr, "")
                else:
                    self.assertEqual(done.stderr.splitlines(), [summary])


class Documented(unittest.TestCase):

    def test_help_and_readme_list_the_same_script_commands_and_each_one_exists(self):
        help_text = subprocess.run([GAME, "--help"], capture_output=True, text=True, timeout=30).stdout
        section = help_text[help_text.index("Script commands"):help_text.index("Item ids")]
        names = set()
        for line in section.splitlines()[3:]:
            if not re.match(r"  [a-z]", line):
                continue  # a continuation of the line above
            for part in line.strip().split(" | "):
                word = part.split(" ")[0]
                if re.fullmatch(r"[a-z][a-z-]*", word):
                    names.add(word)
        self.assertGreaterEqual(len(names), 25, names)
        with open(README, encoding="utf-8") as f:
            readme = f.read()
        table = readme[readme.index("| command | what it does |"):readme.index("Item ids (in")]
        in_readme = set()
        for row in table.splitlines()[2:]:
            if not row.startswith("|"):
                continue
            first_cell = re.split(r"(?<!\\)\|", row)[1]
            in_readme |= set(re.findall(r"`([a-z][a-z-]*)", first_cell))
        self.assertEqual(names, in_readme, "--help and the README list the same commands")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "s.script")
            with open(path, "w") as f:
                f.write("".join(name + "\n" for name in sorted(names)))
            done = subprocess.run([GAME, "--headless", "--script", path, "--data-dir", os.path.join(tmp, "data"),
                                   "--log", os.path.join(tmp, "log.txt")], capture_output=True, text=True,
                                  timeout=120)
        self.assertNotIn("unknown command", done.stdout)

    def test_the_readme_lists_only_keys_the_window_answers_to(self):
        with open(README, encoding="utf-8") as f:
            readme = f.read()
        controls = readme[readme.index("### Controls"):readme.index("## Where saves live")]
        self.assertNotIn("Menu key", controls, "the menu key does nothing a player sees")
        for key in ("F11", "Alt+Enter", "H |", "F1 or ?", "[ / ]"):
            self.assertIn(key, controls)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    GAME, STORE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
