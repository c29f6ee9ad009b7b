#!/usr/bin/env python3
"""The simulator's games per second built for wasm32, in node's WASI and in headless chromium, as a ratio
to the native build on one thread, each measured in turn in the same run (the median of the rounds). Goal: wasm at most
2x native time. Usage: bench_web.py NATIVE_SIM SIM_WASM NODE PLATFORM_WEB_DIR [benchmark options, ignored]"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

GAMES = 2000
ROUNDS = 3
GOAL = 2.0


def wall(command):
    started = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=600)
    return time.perf_counter() - started


def in_page(command):
    """Chromium's time is taken inside the page, around the program alone (not the browser's start)."""
    with tempfile.TemporaryDirectory() as scratch:
        timing = os.path.join(scratch, "seconds")
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=600,
                       env=dict(os.environ, SLIDEMERGE_WASM_TIMING=timing))
        with open(timing) as f:
            return float(f.read())


def main():
    native, wasm, node, web = sys.argv[1:5]
    # One thread everywhere: the native simulator plays on every core unless told, wasm32 has one.
    args = ["--games", str(GAMES), "--threads", "1"]
    runs = {
        "native": (wall, [native] + args),
        "wasm node": (wall, [node, "--disable-warning=ExperimentalWarning", os.path.join(web, "wasi-node.mjs"),
                             wasm] + args),
        "wasm chromium": (in_page, [node, os.path.join(web, "wasi-chromium.mjs"), wasm] + args),
    }
    seconds = {name: [] for name in runs}
    for _ in range(ROUNDS):
        for name, (measure, command) in runs.items():
            seconds[name].append(measure(command))
    base = statistics.median(seconds["native"])
    print("simulator, %d greedy games on one thread, median of %d rounds" % (GAMES, ROUNDS))
    print("%-14s %10s %12s %8s" % ("", "seconds", "games/s", "ratio"))
    for name in runs:
        s = statistics.median(seconds[name])
        ratio = s / base
        verdict = "" if name == "native" else ("  goal <= %.1fx: %s" % (GOAL, "met" if ratio <= GOAL else "MISSED"))
        print("%-14s %10.3f %12.0f %7.2fx%s" % (name, s, GAMES / s, ratio, verdict))


if __name__ == "__main__":
    main()
