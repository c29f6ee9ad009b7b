#!/usr/bin/env python3
"""Writes every file of Resources/ from code: images (SVG through rsvg-convert), sounds (synthesised, then sox and
lame), particle descriptions and the label font. The same inputs give the same bytes on every run.

usage: generate.py OUT_DIR [--only SUBSTRING ...] [--keep-others]
"""
import argparse
import concurrent.futures
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen import manifest, raster  # noqa: E402
from gen.registry import ART  # noqa: E402
from gen import items, collection, effects, hud, screens, glyphs  # noqa: E402,F401
from gen import particles, audio  # noqa: E402

FONT_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def write_if_changed(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path, "wb") as f:
        f.write(data)
    return True


def build(entry):
    if entry.kind in ("png", "strip"):
        fn = ART.get(entry.name)
        if fn is None:
            raise KeyError(f"no drawing for {entry.name}")
        return raster.render(fn(entry.width, entry.height), entry.width, entry.height)
    if entry.kind == "plist":
        return particles.describe(entry.name)
    if entry.kind == "mp3":
        return audio.sound(entry.name)
    if entry.kind == "ttf":
        with open(FONT_SOURCE, "rb") as f:
            return f.read()
    raise ValueError(entry.kind)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--only", action="append", default=[], help="make only names containing this text")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    args = ap.parse_args()

    entries = manifest.load()
    names = {e.name for e in entries}
    drawn = set(ART)
    extra = sorted(drawn - names)
    if extra:
        sys.exit(f"drawings for files the manifest does not list: {extra}")
    wanted = [e for e in entries if not args.only or any(o in e.name for o in args.only)]

    # Sounds are slow and few; images are many and quick: run everything on a pool, sounds first.
    wanted.sort(key=lambda e: (e.kind != "mp3", e.name))
    changed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(build, e): e for e in wanted}
        failed = []
        for fut in concurrent.futures.as_completed(futures):
            e = futures[fut]
            try:
                data = fut.result()
            except Exception as exc:  # report every failing asset, not just the first
                failed.append(f"{e.name}: {exc}")
                continue
            if write_if_changed(os.path.join(args.out, e.name), data):
                changed += 1
    if failed:
        sys.exit("failed:\n  " + "\n  ".join(sorted(failed)))

    if not args.only:
        # Resources/ holds exactly the manifest: anything else is stale output
        for root, dirs, files in os.walk(args.out):
            for f in files:
                rel = os.path.relpath(os.path.join(root, f), args.out)
                if rel not in names:
                    os.remove(os.path.join(root, f))
                    print(f"removed stale {rel}")
        for root, dirs, files in sorted(os.walk(args.out), reverse=True):
            if root != args.out and not os.listdir(root):
                shutil.rmtree(root)
    print(f"{len(wanted)} assets, {changed} rewritten")


if __name__ == "__main__":
    main()
