#!/usr/bin/env python3
"""The behaviour lock: replays every script of scripts/ through the headless game and compares, byte for byte,
what it printed, its log, the stored settings it left and its screenshots with expected/NAME.*.

usage: corpus_test.py SLIDEMERGE SLIDEMERGE_STORE [--update] [--jobs N] [--show] [--shot-names] [NAME...]

--shot-names compares the screenshots by their names only, for a build whose SDL draws with other roundings
(Debian's arm64 SDL: no pixel more than 9 of 255 levels from x86-64's); what it printed, its log and its stored
settings are still compared byte for byte.

A script's first lines may set its runs and the files its data directory starts with:
    # run: --seed 3 --lang zh-cn --size 640x960
    # file redeem-codes.txt: SPRING-25 250
Defaults: --seed 1 --lang en --size 640x1136. Several `# run LABEL:` lines run the script once each; their
outputs are expected/NAME@LABEL.*. Every run gets a fresh data directory and a fresh working
directory; screenshots are taken with names relative to it (`screenshot title.png`)."""

import concurrent.futures
import difflib
import hashlib
import json
import os
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "scripts")
EXPECTED = os.path.join(HERE, "expected")
DEFAULTS = {"--seed": "1", "--lang": "en", "--size": "640x1136"}
# What each run records, one expected file per kind.
KINDS = ("stdout", "log", "store", "shots")
DIFF_LINES = 40


def header(text):
    """The runs ({label: options}) and the data directory's files a script asks for in its leading comments."""
    runs = {}
    files = {}
    for line in text.splitlines():
        if not line.startswith("#"):
            break
        body = line[1:].strip()
        if body.startswith("run") and ":" in body:
            label, _, rest = body[3:].partition(":")
            options = dict(DEFAULTS)
            words = shlex.split(rest)
            for key, value in zip(words[::2], words[1::2]):
                if key not in DEFAULTS:
                    raise ValueError("unknown run option " + key)
                options[key] = value
            runs[label.strip()] = options
        elif body.startswith("file "):
            name, _, content = body[5:].partition(":")
            files[name.strip()] = content.strip() + "\n"
    return runs or {"": dict(DEFAULTS)}, files


def cases():
    """(case name, script file, options, files) for every run of every script."""
    found = []
    for fname in sorted(os.listdir(SCRIPTS)):
        if not fname.endswith(".script"):
            continue
        with open(os.path.join(SCRIPTS, fname), encoding="utf-8") as f:
            runs, files = header(f.read())
        for label, options in runs.items():
            found.append((fname[:-7] + ("@" + label if label else ""), fname, options, files))
    return found


def run_one(binary, store, case):
    """Runs one case; returns {kind: text}."""
    _, fname, options, files = case
    with open(os.path.join(SCRIPTS, fname), encoding="utf-8") as f:
        text = f.read()
    with tempfile.TemporaryDirectory(prefix="corpus-") as work:
        # Relative names only: nothing of this machine's paths can reach the outputs.
        os.mkdir(os.path.join(work, "data"))
        for fname, content in files.items():
            with open(os.path.join(work, "data", fname), "w", encoding="utf-8") as f:
                f.write(content)
        with open(os.path.join(work, "run.script"), "w", encoding="utf-8") as f:
            f.write(text)
        before = set(os.listdir(work))
        command = [binary, "--headless", "--script", "run.script", "--data-dir", "data", "--log", "log.txt"]
        for key, value in options.items():
            command += [key, value]
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C", "LC_ALL": "C", "TZ": "UTC",
               "HOME": work, "SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
        for keep in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if keep in os.environ:
                env[keep] = os.environ[keep]
        done = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=300)
        out = {"stdout": done.stdout.decode("utf-8", "backslashreplace")}
        if done.returncode != 0:
            out["stdout"] += "[exit %d]\n%s" % (done.returncode, done.stderr.decode("utf-8", "backslashreplace"))
        log = os.path.join(work, "log.txt")
        out["log"] = open(log, encoding="utf-8", errors="backslashreplace").read() if os.path.exists(log) else ""
        dump = subprocess.run([store, "dump", "--data-dir", "data"], cwd=work, env=env, capture_output=True,
                              timeout=60)
        out["store"] = dump.stdout.decode("utf-8", "backslashreplace")
        if dump.returncode != 0:
            out["store"] += "[exit %d]\n%s" % (dump.returncode, dump.stderr.decode("utf-8", "backslashreplace"))
        shots = []
        for fname in sorted(set(os.listdir(work)) - before - {"data", "log.txt"}):
            with open(os.path.join(work, fname), "rb") as f:
                shots.append("%s  %s\n" % (hashlib.sha256(f.read()).hexdigest(), fname))
        out["shots"] = "".join(shots)
    return out


def expected_path(name, kind):
    return os.path.join(EXPECTED, "%s.%s" % (name, kind))


def shot_names(text):
    return "".join(line.split("  ", 1)[-1] + "\n" for line in text.splitlines())


def compare(name, got, names_only=False):
    """A unified diff of the first differences, or an empty list."""
    report = []
    for kind in KINDS:
        path = expected_path(name, kind)
        if not os.path.exists(path):
            report.append("%s.%s: no expected file (run with --update)\n" % (name, kind))
            continue
        with open(path, encoding="utf-8", errors="backslashreplace", newline="") as f:
            want = f.read()
        if kind == "shots" and names_only:
            want, got = shot_names(want), dict(got, shots=shot_names(got[kind]))
        if want == got[kind]:
            continue
        diff = list(difflib.unified_diff(want.splitlines(True), got[kind].splitlines(True),
                                         "expected/%s.%s" % (name, kind), "got", n=1))
        report.append("".join(diff[:DIFF_LINES]) + ("...\n" if len(diff) > DIFF_LINES else ""))
        if kind == "stdout":
            report.append(first_json_difference(want, got[kind]))
    return report


def first_json_difference(want, got):
    """State lines are long: name the fields of the first line that differs."""
    for number, (a, b) in enumerate(zip(want.splitlines(), got.splitlines()), 1):
        if a == b:
            continue
        try:
            a, b = json.loads(a), json.loads(b)
        except ValueError:
            return ""
        if not isinstance(a, dict) or not isinstance(b, dict):
            return ""
        fields = ["  %s: %s -> %s\n" % (k, json.dumps(a.get(k), ensure_ascii=False), json.dumps(b.get(k), ensure_ascii=False))
                  for k in list(dict.fromkeys(list(a) + list(b))) if a.get(k) != b.get(k)]
        return "stdout line %d, fields that differ:\n%s" % (number, "".join(fields))
    return ""


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    update = "--update" in argv
    jobs = 8
    if "--jobs" in argv:
        jobs = int(argv[argv.index("--jobs") + 1])
        args.remove(str(jobs))
    if len(args) < 2:
        print(__doc__)
        return 2
    binary, store = (os.path.abspath(a) for a in args[:2])
    for program in (binary, store):
        if not os.access(program, os.X_OK):
            print("FAIL: %s is not an executable program; build it first" % program)
            return 1
    chosen = [c for c in cases() if not args[2:] or c[0] in args[2:] or c[1][:-7] in args[2:]]
    if not chosen:
        print("FAIL: no scripts to run in " + SCRIPTS)
        return 1
    names = [c[0] for c in chosen]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = dict(zip(names, pool.map(lambda c: run_one(binary, store, c), chosen)))
    if update:
        os.makedirs(EXPECTED, exist_ok=True)
        if not args[2:]:
            # Outputs of scripts that are gone would otherwise linger unchecked.
            wanted = {"%s.%s" % (n, k) for n in names for k in KINDS}
            for stale in set(os.listdir(EXPECTED)) - wanted:
                os.remove(os.path.join(EXPECTED, stale))
        for name, got in results.items():
            for kind in KINDS:
                with open(expected_path(name, kind), "w", encoding="utf-8", newline="") as f:
                    f.write(got[kind])
        print("wrote the expected outputs of %d scripts" % len(results))
        return 0
    failed = 0
    if not args[2:]:
        known = {"%s.%s" % (n, k) for n in names for k in KINDS}
        for stale in sorted(set(os.listdir(EXPECTED)) - known):
            failed += 1
            print("FAIL expected/%s belongs to no script (run with --update)" % stale)
    for name in names:
        report = compare(name, results[name], "--shot-names" in argv)
        if report:
            failed += 1
            print("FAIL %s\n%s" % (name, "".join(report)))
    print("%d scripts, %d differ" % (len(names), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
