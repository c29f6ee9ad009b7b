#!/usr/bin/env python3
"""Writes the desktop icon into a hicolor theme tree: OUT/hicolor/NxN/apps/slidemerge.png for every size and
OUT/hicolor/scalable/apps/slidemerge.svg. With --check nothing is written: the tree must hold exactly what
the drawing gives (status 1 names each file that differs or is missing or left over).

usage: icons.py OUT_DIR [--check]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen import appicon, raster  # noqa: E402


def wanted():
    """Relative path -> bytes of every file of the icon tree."""
    files = {}
    for n in appicon.SIZES:
        files[f"hicolor/{n}x{n}/apps/{appicon.NAME}.png"] = raster.render(appicon.svg(n), n, n)
    files[f"hicolor/scalable/apps/{appicon.NAME}.svg"] = (appicon.svg(None) + "\n").encode("utf-8")
    return files


def present(out):
    found = set()
    for root, _, names in os.walk(out):
        for f in names:
            found.add(os.path.relpath(os.path.join(root, f), out))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--check", action="store_true", help="compare the tree with the drawing, write nothing")
    args = ap.parse_args()
    files = wanted()
    if args.check:
        bad = []
        for rel, data in sorted(files.items()):
            path = os.path.join(args.out, rel)
            if not os.path.exists(path):
                bad.append(f"missing {rel}")
            elif open(path, "rb").read() != data:
                bad.append(f"differs from the drawing: {rel}")
        bad += [f"not drawn by the generator: {rel}" for rel in sorted(present(args.out) - set(files))]
        for b in bad:
            print(b)
        return 1 if bad else 0
    for rel, data in files.items():
        path = os.path.join(args.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for rel in present(args.out) - set(files):
        os.remove(os.path.join(args.out, rel))
        print(f"removed stale {rel}")
    print(f"{len(files)} icons in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
