"""The headless game as the tests drive it: a script of lines in, one state object a line out."""

import json
import os
import subprocess

# The window size of the window tests, in window points.
SIZE = (640, 960)


def headless(binary, data, lines, seed=None, size=SIZE):
    """The state objects a headless run of `lines` on `data` prints, in English at `size`."""
    path = os.path.join(data, "script.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    seeded = ["--seed", seed] if seed else []
    out = subprocess.run([binary, "--headless", "--script", path, "--data-dir", data, "--size", "%dx%d" % size,
                          "--lang", "en"] + seeded, capture_output=True, text=True, timeout=120)
    return [json.loads(l) for l in out.stdout.splitlines() if l.strip()]


def play_button(binary, scratch):
    """The title's play button (its focus ring entry, x and y in window points) from a headless run."""
    ring = headless(binary, scratch, ["set-setting newbee bool false"] + ["press tab"] * 4)
    return {r["keyboard"]["focus"]["tag"]: r["keyboard"]["focus"] for r in ring[1:5]}[1]
