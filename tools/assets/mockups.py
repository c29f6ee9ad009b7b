#!/usr/bin/env python3
"""Screen mock-ups for art review: the images of Resources/ placed where the screens put them (positions from
the screen layouts, 640 points wide), so sizes, offsets and text can be judged together before, and beside,
screenshots of the real screens.

usage: mockups.py OUT_DIR [--dir Resources]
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

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(REPO, "Resources")
STRIPS = {e.name: e for e in manifest.load() if e.kind == "strip"}
_cache = {}


def img(name):
    if name not in _cache:
        data = open(os.path.join(RES, name), "rb").read()
        w, h = struct.unpack(">II", data[16:24])
        _cache[name] = (w, h, base64.b64encode(data).decode())
    return _cache[name]


class N:
    """A node: an image (or a digit label, or a colour layer) with position, anchor and children."""

    def __init__(self, image=None, x=0, y=0, anchor=(0.5, 0.5), children=(), opacity=1.0, rotation=0, scale=1.0,
                 label=None, colour=None, size=None):
        self.image, self.x, self.y, self.anchor = image, x, y, anchor
        self.children = list(children)
        self.opacity, self.rotation, self.scale = opacity, rotation, scale
        self.label, self.colour = label, colour
        if label:
            e = STRIPS[image]
            self.size = (e.glyph_width * len(label), e.glyph_height)
        elif image:
            self.size = img(image)[:2]
        else:
            self.size = size or (0, 0)

    def svg(self, H):
        """SVG of this node in a parent whose bottom-left is the origin and whose height is H (y up)."""
        w, h = self.size
        left = self.x - self.anchor[0] * w
        top = H - (self.y - self.anchor[1] * h) - h
        t = f"translate({left:.1f} {top:.1f})"
        if self.rotation or self.scale != 1.0:
            ax, ay = self.anchor[0] * w, (1 - self.anchor[1]) * h
            t += f" translate({ax:.1f} {ay:.1f}) rotate({self.rotation}) scale({self.scale}) translate({-ax:.1f} {-ay:.1f})"
        out = [f'<g transform="{t}" opacity="{self.opacity}">']
        if self.colour:
            out.append(f'<rect width="{w}" height="{h}" fill="{self.colour}"/>')
        behind = [c for c in self.children if getattr(c, "z", 0) < 0]
        front = [c for c in self.children if getattr(c, "z", 0) >= 0]
        for c in behind:
            out.append(c.svg(h))
        if self.label:
            e = STRIPS[self.image]
            iw, ih, b64 = img(self.image)
            for k, ch in enumerate(self.label):
                gi = e.chars.index(ch)
                out.append(f'<svg x="{k * e.glyph_width}" y="0" width="{e.glyph_width}" height="{e.glyph_height}" '
                           f'viewBox="{gi * e.glyph_width} 0 {e.glyph_width} {e.glyph_height}">'
                           f'<image width="{iw}" height="{ih}" xlink:href="data:image/png;base64,{b64}"/></svg>')
        elif self.image:
            iw, ih, b64 = img(self.image)
            out.append(f'<image width="{iw}" height="{ih}" xlink:href="data:image/png;base64,{b64}"/>')
        for c in front:
            out.append(c.svg(h))
        out.append("</g>")
        return "".join(out)


def z(node, order):
    node.z = order
    return node


def render(path, nodes, W=640, H=1136, note=""):
    body = "".join(n.svg(H) for n in nodes)
    if note:
        body += (f'<rect x="0" y="0" width="{W}" height="26" fill="#000" opacity="0.55"/>'
                 f'<text x="8" y="18" font-family="DejaVu Sans" font-size="15" fill="#fff">{note}</text>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">'
           f'<rect width="{W}" height="{H}" fill="#000"/>{body}</svg>')
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "m.svg")
        open(src, "w", encoding="utf-8").write(svg)
        subprocess.run(["rsvg-convert", "-o", path, src], check=True)


TUTORIAL_BOARD = [[9, 0, 1, 1, 0, 9], [0, 9, 11, 10, 10, 0], [10, 1, 0, -1, 14, 0],
                  [0, 14, 10, 0, 14, 9], [9, 0, 0, 14, 0, 0], [0, 14, 2, 9, 9, 10]]
IMAGE = {-1: "e.png", 0: "a1.png", 1: "a2.png", 2: "a3.png", 3: "a4.png", 4: "a5.png", 5: "a6.png", 6: "a7.png",
         7: "a8.png", 8: "a9a.png", 9: "b1.png", 10: "b2.png", 11: "b3.png", 12: "b4.png", 13: "b5.png", 14: "c.png",
         15: "cc.png", 16: "d.png", 17: "d1.png", 18: "d2.png", 19: "d3.png", 20: "d4.png", 21: "dd.png", 22: "ddd.png"}
IMAGE.update({30 + k: f"gallerys{k + 1}.png" for k in range(9)})


def item_view(v, x, y):
    if 16 <= v <= 20:
        face = [N(IMAGE[v], 52, 52)]
        if v > 16:
            face.append(N("bubble_s.png", 52, 52, rotation={17: 180, 18: 270, 19: 0, 20: 90}[v]))
        return N("e.png", x, y, children=[N("dbase.png", 52, 56, rotation=-5, children=face)])
    return N(IMAGE[v], x, y)


def board_scene(cells, w=640, h=1136, lang="en", colour="#7ee0fa", meter=40, tools=(30, 10, 0), extra_board=(),
                power=False):
    P = (w / 2, h / 2 - 56)
    kids = [N("cell_normal.png", 104 * i + 52, 572 - 104 * j) for i in range(6) for j in range(6)]
    empty = None
    views = []
    for r in range(6):
        for c in range(6):
            v = cells[r][c]
            if v == -1:
                empty = (c, r)
            views.append(item_view(v, 104 * c + 52, 572 - 104 * r))
    if empty:
        kids.append(N("cell_empty.png", 104 * empty[0] + 52, 572 - 104 * empty[1]))
    kids += views
    # bubbles of turned robots
    offs = {17: (0, -1), 18: (1, 0), 19: (0, 1), 20: (-1, 0)}
    for r in range(6):
        for c in range(6):
            v = cells[r][c]
            if v in offs and not power:
                dc, dr = offs[v]
                cc, rr = c + dc, r + dr
                if 0 <= cc < 6 and 0 <= rr < 6 and not 16 <= cells[rr][cc] <= 20:
                    kids.append(N("bubble.png", 104 * cc + 52, 572 - 104 * rr, rotation=(v - 17) * 90))
    kids += list(extra_board)
    board = N("624.png", *P, children=kids)
    bg = N("main_bg.png", w / 2, h / 2, children=[z(N(None, 0, 0, anchor=(0, 0), colour=colour, size=(768, 1136)), -1)])
    score = "1234" if lang == "en" else "1234;"
    nodes = [bg]
    if power:
        nodes.append(N("mask.png", w / 2, h / 2))
    nodes += [board,
              N("text_score.png", w / 2 - 260, h - 26),
              N("number_score.png", w / 2 - 304, h - 60, anchor=(0, 0.5), label=score),
              N("moves.png", P[0] - 260, P[1] + 368, children=[N("number_moves.png", 80, 40, anchor=(0, 0.5), label="9")]),
              N("button_setup_1.png", w / 2 + 276, h - 52),
              N("gold_bg.png", w / 2 + 80, h - 52, children=[N("number_coin.png", 68, 24, anchor=(0, 0.5), label="200")])]
    for (t, dx), count in zip((("shuffle", -244), ("two", -124), ("bomb", -4)), tools):
        armed = t == "bomb" and False
        icon = f"item_{t}_icon1.png" if count else f"item_{t}_icon2.png"
        ch = [N(icon, 60, 44)]
        if count:
            ch.append(N("icbg.png", 100, 68, children=[N("number_ic.png", 22, 26, label=str(count))]))
        nodes.append(N(f"item_{t}_{2 if armed else 1}.png", P[0] + dx, P[1] - 372, children=ch))
    f = (meter * 0.90447 + 53.67) / 100
    bottle_h = 136
    cut = bottle_h * (f - 0.5)
    nodes.append(N("bottle_mask.png", P[0], P[1] + 396))
    bb = N("bottle_base.png", P[0], P[1] + 396)
    nodes.append(ClipNode(bb, cut))
    if meter >= 100:
        nodes.append(N("fever_mask.png", P[0], P[1] + 396))
    if power:
        nodes.append(N("number_dazhao.png", P[0], P[1] + 392, label="3"))
    return nodes, P


class ClipNode:
    """The masked bottle: the image from its bottom up to `keep` points."""

    def __init__(self, node, keep):
        self.node, self.keep = node, keep

    def svg(self, H):
        n = self.node
        w, h = n.size
        left = n.x - w / 2
        top = H - n.y - h / 2
        y0 = top + h - self.keep
        return (f'<defs><clipPath id="clip{id(self)}"><rect x="{left}" y="{y0:.1f}" width="{w}" height="{self.keep:.1f}"/>'
                f'</clipPath></defs><g clip-path="url(#clip{id(self)})">{n.svg(H)}</g>')


def veil(w, h):
    return N("black.png", w / 2, h / 2, opacity=0.5, scale=1000)


def alert(w, h, lang, message, cancel=True):
    kids = [N(f"{lang}_alerttext_{message}.png", 272, 212)]
    kids.append(N("alert_ok_1.png", 184 if cancel else 272, 76, children=[N(f"{lang}_alert_ok.png", 88, 44)]))
    if cancel:
        kids.append(N("alert_cancel_1.png", 360, 76, children=[N(f"{lang}_alert_cancel.png", 88, 44)]))
    return [veil(w, h), N("alert_bg.png", w / 2, h / 2, children=kids)]


def main():
    global RES
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--dir", default=RES)
    args = ap.parse_args()
    RES = args.dir
    os.makedirs(args.out, exist_ok=True)
    made = []

    def out(name, nodes, h=1136, note=""):
        p = os.path.join(args.out, name + ".png")
        render(p, nodes, 640, h, note)
        made.append(p)

    game = [[0, 9, 1, 1, 17, 9], [3, 4, 11, 10, 10, 0], [10, 5, 0, -1, 14, 6], [30, 14, 12, 7, 18, 9],
            [9, 21, 0, 14, 0, 16], [0, 14, 2, 19, 20, 10]]
    for lang in ("en", "cn"):
        for h in (1136, 960):
            nodes, P = board_scene(game, h=h, lang=lang, meter=60 if h == 960 else 100)
            out(f"board_{lang}_{h}", nodes, h, f"board {lang} {h}")
    nodes, P = board_scene(game, lang="en", meter=0, power=True, colour="#c8a0ff")
    out("board_power", nodes, 1136, "board, power running")
    # tutorial steps over the tutorial board
    for step, (hl, off, hand, cap) in enumerate((("tbor1.png", (104, 52), (172, 60), "intro1"),
                                                  ("tbor2.png", (156, 156), (60, 284), "intro2"),
                                                  ("tbor3.png", (-52, 260), (72, 60), "intro3")), 1):
        for lang in ("en", "cn"):
            nodes, P = board_scene(TUTORIAL_BOARD, lang=lang, tools=(30, 10, 10))
            nodes.append(N(hl, P[0] + off[0], P[1] + off[1], children=[N("thand.png", hand[0], hand[1], anchor=(0.2, 1.0))]))
            nodes.append(N("tbor0.png", 320, 568 - 300, children=[N(f"{lang}_alerttext_{cap}.png", 260, 112)]))
            out(f"tutorial{step}_{lang}", nodes, 1136, f"tutorial step {step} {lang}")
    for lang in ("en", "cn"):
        nodes, P = board_scene(TUTORIAL_BOARD, lang=lang)
        out(f"alert_shuffle_{lang}", nodes + alert(640, 1136, lang, "shuffle"), 1136, "shuffle confirmation")
        out(f"alert_robot_{lang}", nodes + alert(640, 1136, lang, "robot", cancel=False), 1136, "robot hint")
        out(f"alert_intro0_{lang}", nodes + alert(640, 1136, lang, "intro0", cancel=False), 1136, "tutorial intro")

    # title screen
    for lang in ("en", "cn"):
        for h in (1136, 960):
            w = 640
            nodes = [N("start_bg.png", w / 2, h / 2),
                     N("start_top1.png", w / 2, h, anchor=(0.5, 1)), N("start_top1.png", w / 2 + 768, h, anchor=(0.5, 1)),
                     N("start_bottom1.png", w / 2, 0, anchor=(0.5, 0)), N("start_bottom1.png", w / 2 + 768, 0, anchor=(0.5, 0)),
                     N("start_dot.png", 384, 512), N("start_dot.png", -224, 512), N("start_dot.png", 992, 512),
                     N("start_1.png", 384, 220), N("start_1.png", -304, 220), N("start_1.png", 1072, 220),
                     N("start_2.png", 384, 168), N("start_2.png", -192, 168), N("start_2.png", 960, 168),
                     N("start_top.png", 384, h, anchor=(0.5, 1)), N("start_top.png", 1152, h, anchor=(0.5, 1)),
                     N("start_bottom.png", 384, 0, anchor=(0.5, 0)), N("start_bottom.png", 1152, 0, anchor=(0.5, 0)),
                     N(f"{lang}_main_logo.png", w / 2, h / 2, children=[
                         N("start_play1.png", 296, 260, children=[N(f"{lang}_start_play.png", 144, 48)]),
                         N("start_gallery_1.png", 296, 152, children=[N(f"{lang}_start_gallery.png", 120, 48)]),
                         N("setting_1.png", 246, 44), N("help_btn1.png", 346, 44)]),
                     N("start_copyright.png", w / 2, 32)]
            out(f"title_{lang}_{h}", nodes, h, f"title {lang} {h}")

    # menus
    for lang in ("en", "cn"):
        base, P = board_scene(game, lang=lang)
        kids = [N("setting_back_bg1.png", 272, 92, children=[N(f"{lang}_resume.png", 128, 44)]),
                N("pause_btna1.png", 272, 412, children=[N(f"{lang}_setting_giveup.png", 184, 44)]),
                N("pause_btnc1.png", 272, 204, children=[N(f"{lang}_setting_help.png", 184, 44)]),
                N("pause_btnb1.png", 272, 308, children=[N(f"{lang}_setting_gallery.png", 184, 44)]),
                N("setting_echo.png", 272, 560, children=[N(f"{lang}_text_sound.png", 156, 88)]),
                N("setting_on.png", 364, 604), N("setting_off.png", 364, 516),
                N(f"{lang}_text_pause.png", 272, 684)]
        out(f"pause_{lang}", base + [veil(640, 1136), N("setting_bg.png", 320, 568, children=kids)], 1136, "pause menu")
        kids = [N("setting_back_bg1.png", 364, 92, children=[N(f"{lang}_gallery_back.png", 128, 44)]),
                N("button_restut1.png", 140, 92, children=[N(f"{lang}_restut.png", 88, 44)]),
                N("setting_credits.png", 272, 308),
                N("setting_echo.png", 272, 560, children=[N(f"{lang}_text_sound.png", 156, 88)]),
                N("setting_on.png", 364, 604), N("setting_on.png", 364, 516),
                N(f"{lang}_text_setup.png", 272, 684)]
        out(f"settings_{lang}_960", [N("start_bg.png", 320, 480), veil(640, 960), N("setting_bg.png", 320, 480, children=kids)],
            960, "settings menu (version line not drawn)")

        # results
        rows = [("a4.png", (128, 624), (206, 618), "3", "12"), ("a5.png", (370, 627), (446, 618), "2", "16"),
                ("a6.png", (129, 488), (206, 478), "1", "16"), ("a7.png", (370, 487), (446, 478), "0", "0"),
                ("a8.png", (131, 348), (206, 338), "2", "128"), ("x.png", (370, 348), (446, 338), "1", "128")]
        kids = [N(f"{lang}_congr.png", 304, 856), N(f"{lang}_detail_bg.png", 304, 488),
                N("number_cb.png", 276, 724, anchor=(0, 0.5), label="25880"),
                N("number_score.png", 276, 768, anchor=(0, 0.5), label="25880")]
        for icon, ip, pp, cnt, gold in rows:
            kids.append(N(icon, *ip))
            kids.append(N("over_add.png", *pp, children=[N("number_cw.png", 38, 72, anchor=(0, 0.5), label=cnt),
                                                           N("number_coinb.png", 56, 12, anchor=(0, 0.5), label=gold)]))
        kids += [N("number_score.png", 350, 210, anchor=(0, 0.5), label="600"), N(f"{lang}_dcoin2.png", 420, 250),
                 N("over_continue1.png", 304, 104, children=[N(f"{lang}_text_continue.png", 192, 44)]),
                 N(f"{lang}_nrecord.png", 508, 748)]
        out(f"results_{lang}_960", base[:1] + [N("shop_bg.png", 320, 480, children=kids)], 960, "results")

        # collection and detail
        kids = [N(f"{lang}_title_gallery.png", 384, 988)]
        for i in range(5):
            kids.append(N(f"gallery{i + 1}.png", 192 * (i % 3 + 1), 816 - 224 * (i // 3)))
        kids += [N(f"{lang}_gallery_name{r}.png", 384, (356, 244, 132)[r - 1] * 2) for r in (1, 2, 3)]
        kids.append(N("setting_back_bg1.png", 384, 172, children=[N(f"{lang}_gallery_back.png", 128, 44)]))
        out(f"gallery_{lang}_960", [N("gallery_bgbg.png", 320, 480, children=kids)], 960, "collection, 5 found")
        for sid in (3, 9):
            det = [veil(640, 960), N("gellerypop_bg.png", 320, 232), N(f"galleryb{sid}.png", 392, 592),
                   N(f"{lang}_gd{sid}.png", 320, 312),
                   N("gallerypop_btn1.png", 320, 140, children=[N(f"{lang}_gallerypop_text.png", 120, 44)])]
            out(f"detail{sid}_{lang}_960", [N("gallery_bgbg.png", 320, 480, children=kids)] + det, 960, f"detail {sid}")
        for page in (1, 2, 3):
            kids = [N(f"{lang}_text_help.png", 304, 848), N(f"{lang}_help_{page}.png", 304, 488),
                    N("setting_back_bg1.png", 304, 104, children=[N(f"{lang}_gallery_back.png", 128, 44)]),
                    N("help_arrow1.png", 108, 104, opacity=0 if page == 1 else 1),
                    N("help_arrow12.png", 500, 104, opacity=0 if page == 3 else 1)]
            out(f"help{page}_{lang}_960", [N("start_bg.png", 320, 480), veil(640, 960), N("shop_bg.png", 320, 480, children=kids)],
                960, f"help page {page}")
    print(f"{len(made)} mock-ups in {args.out}")


if __name__ == "__main__":
    main()
