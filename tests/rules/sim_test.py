#!/usr/bin/env python3
"""slidemerge-sim: the same games for any number of threads, today's greedy figures, a planner that beats
greedy on every seed it plays, and flags it refuses; the balance report's plot drawn from its output."""
import json
import os
import subprocess
import sys
import tempfile

SIM = sys.argv[1:]  # the simulator, after the emulator that runs it where there is one


def run(*args, expect=0):
    p = subprocess.run([*SIM, *args], capture_output=True, text=True, timeout=600)
    assert p.returncode == expect, (args, p.returncode, p.stderr)
    return p


def games(*args):
    lines = [json.loads(l) for l in run(*args).stdout.splitlines()]
    summary = lines.pop()
    assert summary["summary"] is True, summary
    return lines, summary


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


# Threads change nothing but the timing.
plan = ["--strategy", "plan", "--games", "6", "--seed", "40", "--rollouts", "3", "--depth", "3"]
one, one_summary = games(*plan, "--threads", "1")
many, many_summary = games(*plan, "--threads", "4")
check(one == many, "per-game lines differ between 1 and 4 threads")
check("decisionsPerSecond" not in one_summary, "timing without --timing")
check(one_summary == many_summary, f"summaries differ: {one_summary} / {many_summary}")
check([g["seed"] for g in one] == list(range(40, 46)), "games out of order")

# The greedy bot on the first 200 seeds plays the games it always played: the rules' draws did not move.
_, greedy = games("--games", "200", "--seed", "1", "--summary", "--threads", "3")
check((greedy["mean"], greedy["median"], greedy["max"]) == (224.47, 212.0, 763), f"greedy figures moved: {greedy}")
_, rnd = games("--strategy", "random", "--games", "200", "--seed", "1", "--summary")
check(rnd["mean"] == 97.37, f"random figures moved: {rnd}")

# Even a small look-ahead beats greedy on each seed, with tools and without.
greedy_games, _ = games("--games", "4", "--seed", "7")
for extra in ([], ["--tools", "on", "--gold-reserve", "100"]):
    planned, summary = games("--strategy", "plan", "--games", "4", "--seed", "7", "--rollouts", "4", "--depth", "4",
                             "--timing", *extra)
    for g, p in zip(greedy_games, planned):
        check(p["score"] > g["score"], f"plan {extra} lost to greedy on seed {g['seed']}: {p} / {g}")
        check(p["moves"] >= p["steps"] and p["highestLevel"] >= 5, f"odd figures: {p}")
    check(summary["decisionsPerSecond"] > 0, f"no timing: {summary}")
    if extra:
        check(sum(p["toolsUsed"] + p["powerBought"] for p in planned) > 0, "tools on, none used")

for bad in (["--strategy", "best"], ["--threads", "0"], ["--rollouts", "x"], ["--tools", "maybe"],
            ["--depth", "101"], ["--step-worth", "nan"]):
    p = run(*bad, expect=2)
    check("usage:" in p.stderr, f"{bad}: no usage")

# The balance plot from the simulator's output: a PNG, its SVG, and a table row a strategy.
PLOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "balance", "plot.py")
with tempfile.TemporaryDirectory() as work:
    inputs = []
    for name, args in (("random", ["--strategy", "random"]), ("greedy", []),
                       ("planner", ["--strategy", "plan", "--rollouts", "2", "--depth", "2"])):
        path = os.path.join(work, name + ".jsonl")
        with open(path, "w") as f:
            f.write(run(*args, "--games", "5", "--seed", "3").stdout)
        inputs.append(f"{name}={path}")
    png = os.path.join(work, "balance.png")
    p = subprocess.run([sys.executable, PLOT, png, *inputs], capture_output=True, text=True, timeout=120)
    check(p.returncode == 0, f"plot failed: {p.stderr}")
    if p.returncode == 0:
        with open(png, "rb") as f:
            check(f.read(8) == b"\x89PNG\r\n\x1a\n", "the plot is no PNG")
        svg = open(os.path.join(work, "balance.svg")).read()
        check(svg.count("<polyline") == 6, "two panels of three strategies each")
        rows = [l for l in p.stdout.splitlines() if l.startswith("| ") and not l.startswith("| strategy")]
        check([r.split(" | ")[0][2:] for r in rows] == ["random", "greedy", "planner"], f"table: {p.stdout}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("sim ok")
