#!/usr/bin/env python3
"""`make run` builds what the game needs and nothing more: the game and its two tools, never the tests or the
benchmarks (which made a first `make run` take minutes longer), and it passes JOBS on. Usage:
make_run_test.py SOURCE_DIR"""

import re
import subprocess
import sys


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    plan = subprocess.run(["make", "-n", "-C", sys.argv[1], "run", "JOBS=3", "BUILD_DIR=build/probe"],
                          capture_output=True, text=True, timeout=60)
    if plan.returncode != 0:
        print("FAIL make -n run:", plan.stderr[-2000:])
        return 1
    builds = [l for l in plan.stdout.splitlines() if re.search(r"cmake\s+--build", l)]
    failures = []
    if len(builds) != 1:
        failures.append("make run should build once, not %d times: %s" % (len(builds), builds))
    for line in builds:
        targets = re.search(r"--target\s+(.*)$", line)
        named = targets.group(1).split() if targets else []
        if sorted(named) != ["slidemerge", "slidemerge-sim", "slidemerge-store"]:
            failures.append("make run builds %s, not the game and its tools alone" % (named or "every target"))
        if "-j 3" not in line:
            failures.append("make run does not pass JOBS on: " + line)
    if not any("run-game" in l for l in plan.stdout.splitlines()):
        failures.append("make run does not start the game")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
