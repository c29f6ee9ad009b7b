#!/usr/bin/env python3
"""One PNG showing every image of Resources/ with its name and size, on a checkerboard so transparency shows.

usage: contact_sheet.py OUT.png [--dir Resources] [--only SUBSTRING ...] [--cell 200] [--columns 10]
"""
import argparse
import base64
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen import manifest  # noqa: E402
from gen.svg import esc  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--dir", default=os.path.join(REPO, "Resources"))
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--cell", type=int, default=200)
    ap.add_argument("--columns", type=int, default=10)
    args = ap.parse_args()

    imgs = [e for e in manifest.images(manifest.load())
            if not args.only or any(o in e.name for o in args.only)]
    cell, cols = args.cell, args.columns
    label_h = 34
    head_h = 44
    W = cols * (cell + 10) + 10
    parts = ['<defs><pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
             '<rect width="16" height="16" fill="#e4e4e4"/><rect width="8" height="8" fill="#ffffff"/>'
             '<rect x="8" y="8" width="8" height="8" fill="#ffffff"/></pattern></defs>']
    missing = []
    y = 10
    col = cols
    section = None
    for e in imgs:
        if e.section != section:
            section = e.section
            if col != cols or y > 10:
                y += cell + label_h + 10 if col else 0
            parts.append(f'<text x="10" y="{y + 30}" font-family="DejaVu Sans" font-weight="bold" font-size="24" '
                         f'fill="#3b3552">{esc(section)}</text>')
            y += head_h
            col = 0
        elif col == cols:
            y += cell + label_h + 10
            col = 0
        x = 10 + col * (cell + 10)
        col += 1
        parts.append(f'<rect x="{x}" y="{y}" width="{cell}" height="{cell}" fill="url(#chk)"/>')
        path = os.path.join(args.dir, e.name)
        if os.path.exists(path):
            data = open(path, "rb").read()
            w, h = struct.unpack(">II", data[16:24])
            s = min(1.0, cell / max(w, h))
            dw, dh = w * s, h * s
            b64 = base64.b64encode(data).decode()
            parts.append(f'<image x="{x + (cell - dw) / 2:.1f}" y="{y + (cell - dh) / 2:.1f}" width="{dw:.1f}" '
                         f'height="{dh:.1f}" xlink:href="data:image/png;base64,{b64}"/>')
            size = f"{w}x{h}" + (" (reduced)" if s < 1 else "")
        else:
            missing.append(e.name)
            parts.append(f'<text x="{x + cell / 2}" y="{y + cell / 2}" text-anchor="middle" font-family="DejaVu Sans" '
                         f'font-size="16" fill="#d00">missing</text>')
            size = "-"
        parts.append(f'<text x="{x + 2}" y="{y + cell + 14}" font-family="DejaVu Sans" font-size="13" '
                     f'fill="#222">{esc(e.name)}</text>')
        parts.append(f'<text x="{x + 2}" y="{y + cell + 29}" font-family="DejaVu Sans" font-size="11" '
                     f'fill="#777">{size}</text>')
    H = y + cell + label_h + 10
    parts.insert(0, f'<rect width="{W}" height="{H}" fill="#ffffff"/>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" '
           f'height="{H}">{"".join(parts)}</svg>')
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "sheet.svg")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg)
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        subprocess.run(["rsvg-convert", "-o", args.out, src], check=True)
    print(f"{args.out}: {len(imgs)} images" + (f", {len(missing)} missing" if missing else ""))


if __name__ == "__main__":
    main()
