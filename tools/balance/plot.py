#!/usr/bin/env python3
"""The balance report's plot: score and game-length distributions of the simulator's strategies.

Usage: plot.py OUT.png NAME=GAMES.jsonl [NAME=GAMES.jsonl ...]

Each GAMES.jsonl is `slidemerge-sim` output (one JSON line a game, then a summary; with --timing for the
decisions a second). The plot is drawn as SVG
and turned into a PNG by rsvg-convert (scripts/bootstrap installs it); the SVG is written beside the PNG.
The figures of each strategy are printed as a Markdown table for docs/balance.md."""
import json
import math
import os
import subprocess
import sys

COLOURS = ["#8c8c8c", "#2b7bba", "#e07b39", "#3a9d5d", "#9b59b6"]
START_MOVES = 150  # a game starts with 150 moves


def load(path):
    games, summary = [], None
    with open(path) as f:
        for line in f:
            record = json.loads(line)
            if record.get("summary"):
                summary = record
            else:
                games.append(record)
    if not games or summary is None:
        raise SystemExit(f"{path}: no games or no summary")
    return games, summary


def log_bins(values, per_decade=8):
    low = math.floor(math.log10(max(1, min(values))) * per_decade) / per_decade
    high = math.ceil(math.log10(max(values) + 1) * per_decade) / per_decade
    n = max(1, round((high - low) * per_decade))
    return [10 ** (low + k / per_decade) for k in range(n + 1)]


def histogram(values, edges):
    counts = [0] * (len(edges) - 1)
    for v in values:
        v = max(v, edges[0])
        for k in range(len(counts)):
            if v < edges[k + 1] or k == len(counts) - 1:
                counts[k] += 1
                break
    return counts


def panel(x0, y0, w, h, title, xlabel, series, edges):
    """One histogram panel on a log x axis: a step line for each series, share of games on y."""
    lx0, lx1 = math.log10(edges[0]), math.log10(edges[-1])
    shares = [[c / len(vals) for c in histogram(vals, edges)] for _, vals, _ in series]
    top = max(max(s) for s in shares) * 1.1
    sx = lambda v: x0 + (math.log10(v) - lx0) / (lx1 - lx0) * w
    sy = lambda s: y0 + h - s / top * h
    out = [f'<text x="{x0 + w / 2}" y="{y0 - 14}" font-size="17" font-weight="bold" text-anchor="middle">{title}</text>',
           f'<rect x="{x0}" y="{y0}" width="{w}" height="{h}" fill="none" stroke="#444"/>']
    # Decades and their halves on x.
    decade = math.floor(lx0)
    while decade <= lx1:
        for m in (1, 2, 5):
            v = m * 10 ** decade
            if edges[0] <= v <= edges[-1]:
                x = sx(v)
                out.append(f'<line x1="{x:.1f}" y1="{y0}" x2="{x:.1f}" y2="{y0 + h}" stroke="#ddd"/>')
                text = f"{v / 1000:g}k" if v >= 1000 else f"{v:g}"
                out.append(f'<text x="{x:.1f}" y="{y0 + h + 18}" font-size="13" text-anchor="middle">{text}</text>')
        decade += 1
    for k in range(0, 5):
        s = top / 1.1 * k / 4
        y = sy(s)
        out.append(f'<text x="{x0 - 6}" y="{y + 4:.1f}" font-size="13" text-anchor="end">{100 * s:.0f}%</text>')
    out.append(f'<text x="{x0 + w / 2}" y="{y0 + h + 40}" font-size="14" text-anchor="middle">{xlabel}</text>')
    for (name, vals, colour), share in zip(series, shares):
        points = []
        for k, s in enumerate(share):
            points += [f"{sx(edges[k]):.1f},{sy(s):.1f}", f"{sx(edges[k + 1]):.1f},{sy(s):.1f}"]
        out.append(f'<polyline points="{" ".join(points)}" fill="none" stroke="{colour}" stroke-width="2.5"/>')
        mean = sum(vals) / len(vals)
        x = sx(max(edges[0], min(mean, edges[-1])))
        out.append(f'<line x1="{x:.1f}" y1="{y0}" x2="{x:.1f}" y2="{y0 + h}" stroke="{colour}" '
                   'stroke-dasharray="5,4" stroke-width="1.5"/>')
    return out


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    out_png = sys.argv[1]
    series = []
    rows = []
    for k, arg in enumerate(sys.argv[2:]):
        name, _, path = arg.partition("=")
        games, summary = load(path)
        colour = COLOURS[k % len(COLOURS)]
        series.append((name, games, colour))
        moves = [g["moves"] for g in games]
        earned = sum(m - START_MOVES for m in moves) / max(1, sum(moves))
        rows.append((name, summary, earned, sum(g.get("stuck", False) for g in games)))
    width, height = 1200, 560
    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           'font-family="DejaVu Sans, sans-serif">', f'<rect width="{width}" height="{height}" fill="white"/>']
    scores = [[max(1, g["score"]) for g in games] for _, games, _ in series]
    lengths = [[max(1, g["moves"]) for g in games] for _, games, _ in series]
    svg += panel(80, 60, 480, 360, "Score per game", "score (log scale; dashed: mean)",
                 [(n, v, c) for (n, _, c), v in zip(series, scores)], log_bins(sum(scores, [])))
    svg += panel(680, 60, 480, 360, "Game length", "moves played (log scale; dashed: mean)",
                 [(n, v, c) for (n, _, c), v in zip(series, lengths)], log_bins(sum(lengths, [])))
    x = 80
    for name, _, colour in series:
        svg.append(f'<rect x="{x}" y="{height - 48}" width="28" height="6" fill="{colour}"/>')
        svg.append(f'<text x="{x + 36}" y="{height - 40}" font-size="15">{name}</text>')
        x += 60 + 9 * len(name) + 40
    games = len(series[0][1])
    svg.append(f'<text x="{width - 20}" y="{height - 40}" font-size="13" text-anchor="end" fill="#555">'
               f'{games} games a strategy, the same seeds; y: share of games</text>')
    svg.append("</svg>")
    out_svg = os.path.splitext(out_png)[0] + ".svg"
    with open(out_svg, "w") as f:
        f.write("\n".join(svg) + "\n")
    subprocess.run(["rsvg-convert", "-o", out_png, out_svg], check=True)

    print("| strategy | mean | median | max | highest level | collection items | moves a game | "
          "moves earned back a move | stuck | decisions a second |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for name, s, earned, stuck in rows:
        speed = f"{s['decisionsPerSecond']:.0f}" if "decisionsPerSecond" in s else "-"
        print(f"| {name} | {s['mean']:.0f} | {s['median']:.0f} | {s['max']} | {s['highestLevel']} | "
              f"{s['collectionItems']} | {s['movesPerGame']:.0f} | {earned:.2f} | {stuck} | {speed} |")


if __name__ == "__main__":
    main()
