"""Title screen, menu, results, collection, help, alert and tutorial images, in both languages."""
import math

from . import collection, hud, items
from . import shapes as S
from . import texts as T
from . import widgets as W
from .registry import add, art
from .svg import INK, doc, fit, fmt, lin, rad, text_box, text_lines

LANGS = (("en", 0), ("cn", 1))


def both(name, make):
    """Registers en_NAME and cn_NAME; make(lang_index, w, h) draws one."""
    for prefix, i in LANGS:
        add(f"{prefix}_{name}", lambda w, h, i=i: make(i, w, h))


# ---- title screen ---------------------------------------------------------------------------------------------

@art("start_bg.png")
def _start_bg(w, h):
    defs = lin("sky", [(0, "#8fd3ff"), (0.55, "#d8f1ff"), (1, "#fff4d6")])
    sun = '<circle cx="520" cy="170" r="70" fill="#fff6b0" opacity="0.9"/><circle cx="520" cy="170" r="110" fill="#fff6b0" opacity="0.3"/>'
    return doc(w, h, f'<rect width="{w}" height="{h}" fill="url(#sky)"/>{sun}', defs)


def tiled(w, h, shape_at, positions):
    """Draws each shape at x and x - w and x + w so the strip joins seamlessly with its next copy."""
    out = []
    for p in positions:
        for off in (-w, 0, w):
            out.append(shape_at(p[0] + off, *p[1:]))
    return f'<clipPath id="tc"><rect width="{w}" height="{h}"/></clipPath>', f'<g clip-path="url(#tc)">{"".join(out)}</g>'


def cloud(x, y, s, fill="#ffffff", op=1.0):
    return (f'<g opacity="{op}"><ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(60 * s)}" ry="{fmt(26 * s)}" fill="{fill}"/>'
            f'<circle cx="{fmt(x - 22 * s)}" cy="{fmt(y - 14 * s)}" r="{fmt(26 * s)}" fill="{fill}"/>'
            f'<circle cx="{fmt(x + 16 * s)}" cy="{fmt(y - 22 * s)}" r="{fmt(32 * s)}" fill="{fill}"/></g>')


@art("start_top1.png")
def _top1(w, h):
    defs, b = tiled(w, h, lambda x, y, s: cloud(x, y, s, op=0.75), [(90, 90, 1.3), (330, 60, 0.9), (520, 150, 1.1), (700, 80, 0.8)])
    return doc(w, h, b, defs)


@art("start_top.png")
def _top(w, h):
    # bunting across the top: coloured flags on a string
    cols = ["#ff6f6f", "#ffd447", "#7fd36e", "#6cc3f0", "#c98bf0", "#ff9f4a"]
    n = 16
    step = w / n

    def flag(x, i):
        y0 = 18 + 14 * math.sin(math.pi * ((x % (w / 2)) / (w / 2)))
        return (f'<path d="M{fmt(x - step * 0.42)},{fmt(y0)} L{fmt(x + step * 0.42)},{fmt(y0)} L{fmt(x)},{fmt(y0 + 48)}Z" '
                f'fill="{cols[i % len(cols)]}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    defs, b = tiled(w, h, flag, [(step * (i + 0.5), i) for i in range(n)])
    line = "".join(f'<path d="M{o},18 Q{o + w / 4},46 {o + w / 2},18 Q{o + 3 * w / 4},46 {o + w},18" fill="none" stroke="{INK}" '
                   f'stroke-width="3"/>' for o in (0,))
    return doc(w, h, line + b, defs)


def hill_path(w, h, base, amp, waves, phase):
    pts_ = []
    for i in range(0, 97):
        x = w * i / 96
        y = base - amp * (0.5 + 0.5 * math.sin(2 * math.pi * waves * i / 96 + phase))
        pts_.append(f"{fmt(x)},{fmt(y)}")
    return f"M0,{h} L" + " L".join(pts_) + f" L{w},{h}Z"


@art("start_bottom1.png")
def _bottom1(w, h):
    return doc(w, h, f'<path d="{hill_path(w, h, 150, 110, 2, 0.6)}" fill="#b9e8a8"/>'
                     f'<path d="{hill_path(w, h, 230, 60, 3, 2.0)}" fill="#9edc8c"/>')


@art("start_bottom.png")
def _bottom(w, h):
    flowers = []
    for i in range(12):
        x = (i + 0.5) * w / 12
        c = ["#ff6f6f", "#ffd447", "#ffffff", "#c98bf0"][i % 4]
        flowers.append(f'<g><line x1="{fmt(x)}" y1="64" x2="{fmt(x)}" y2="40" stroke="#3f9a4a" stroke-width="3"/>'
                       f'<circle cx="{fmt(x)}" cy="36" r="8" fill="{c}" stroke="{INK}" stroke-width="2"/>'
                       f'<circle cx="{fmt(x)}" cy="36" r="3" fill="#ffd447"/></g>')
    # the outline follows the hill's top only: stroked round the whole shape it drew the image's side edges,
    # a dark seam where two copies of the strip meet
    hill = hill_path(w, h, 60, 16, 4, 0)
    top = hill[hill.index(" L") + 2:hill.rindex(f" L{w},{h}Z")]
    return doc(w, h, f'<path d="{hill}" fill="#6cc76a"/>'
                     f'<path d="M{top}" fill="none" stroke="{INK}" stroke-width="3"/>{"".join(flowers)}')


@art("start_dot.png")
def _dot(w, h):
    cols = ["#ffffff", "#fff6b0", "#ffd6e8"]
    pos = [(40 + 67 * i, 30 + (i * 53) % 160, 4 + (i * 7) % 9, cols[i % 3]) for i in range(9)]
    defs, b = tiled(w, h, lambda x, y, r, c: S.sparkle(x, y, r * 1.6, c, 0.85), pos)
    return doc(w, h, b, defs)


def tree(x, base, s, c):
    return (f'<rect x="{fmt(x - 7 * s)}" y="{fmt(base - 50 * s)}" width="{fmt(14 * s)}" height="{fmt(50 * s)}" fill="#a0643c" '
            f'stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{fmt(x)}" cy="{fmt(base - 80 * s)}" r="{fmt(42 * s)}" fill="{c}" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{fmt(x - 12 * s)}" cy="{fmt(base - 92 * s)}" r="{fmt(12 * s)}" fill="#fff" opacity="0.3"/>')


@art("start_1.png")
def _start1(w, h):
    pos = [(60, 210, 1.2, "#7fd36e"), (230, 210, 0.9, "#5fbf6a"), (380, 210, 1.4, "#8ddc7a"), (560, 210, 1.0, "#6cc76a")]
    defs, b = tiled(w, h, tree, pos)
    return doc(w, h, b, defs)


@art("start_2.png")
def _start2(w, h):
    def bush(x, s, c):
        return (f'<g><circle cx="{fmt(x - 30 * s)}" cy="{fmt(h - 30 * s)}" r="{fmt(34 * s)}" fill="{c}" stroke="{INK}" stroke-width="3"/>'
                f'<circle cx="{fmt(x + 28 * s)}" cy="{fmt(h - 28 * s)}" r="{fmt(30 * s)}" fill="{c}" stroke="{INK}" stroke-width="3"/>'
                f'<circle cx="{fmt(x)}" cy="{fmt(h - 46 * s)}" r="{fmt(40 * s)}" fill="{c}" stroke="{INK}" stroke-width="3"/>'
                f'<circle cx="{fmt(x - 8 * s)}" cy="{fmt(h - 60 * s)}" r="{fmt(6 * s)}" fill="#ff6f6f"/></g>')
    defs, b = tiled(w, h, bush, [(100, 1.1, "#4fb65c"), (330, 0.8, "#3fa850"), (480, 1.0, "#58c068")])
    return doc(w, h, b, defs)


def _logo(i, w, h):
    title = T.LOGO[i]
    card = (f'<rect x="70" y="196" width="452" height="356" rx="40" fill="#ffffff" opacity="0.75" stroke="{INK}" stroke-width="4"/>')
    size = 96 if i == 0 else 118
    txt = text_box(title, 20, 30, w - 40, 150, size, 40, fill="#ffd447", stroke=INK, stroke_width=10, max_lines=1)
    # a few items around the title
    deco = ""
    for name, x, y, s, rot in (("a1", 34, 2, 0.62, -12), ("a3", 494, 0, 0.66, 10), ("a7", 452, 146, 0.5, 14),
                               ("a5", 92, 146, 0.5, -8)):
        defs_i, b = items.main_item(name)
        deco += f'<defs>{defs_i}</defs><g transform="translate({x} {y}) rotate({rot} 52 52) scale({s})">{b}</g>'
    return doc(w, h, card + deco + txt)


both("main_logo.png", _logo)

add("start_play1.png", lambda w, h: W.button(w, h, "#ff9f4a", False))
add("start_play2.png", lambda w, h: W.button(w, h, "#ff9f4a", True))
add("start_gallery_1.png", lambda w, h: W.button(w, h, "#b98cff", False))
add("start_gallery_2.png", lambda w, h: W.button(w, h, "#b98cff", True))
add("setting_1.png", lambda w, h: W.round_btn(w, h, "#6cc3f0", False, hud.gear(w / 2, h / 2, 24)))
add("setting_2.png", lambda w, h: W.round_btn(w, h, "#6cc3f0", True, hud.gear(w / 2, h / 2, 24)))


def _qmark(w, h):
    return (f'<text x="{w / 2}" y="{h / 2 + 15}" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="44" '
            f'fill="#fff" stroke="{INK}" stroke-width="5" paint-order="stroke">?</text>')


add("help_btn1.png", lambda w, h: W.round_btn(w, h, "#7fd36e", False, _qmark(w, h)))
add("help_btn2.png", lambda w, h: W.round_btn(w, h, "#7fd36e", True, _qmark(w, h)))


def _caption(key, size=40):
    return lambda i, w, h: W.caption(T.BUTTONS[key][i], w, h, size)


for _k in ("start_play", "start_gallery", "alert_ok", "alert_cancel", "resume", "gallery_back", "restut",
           "setting_giveup", "setting_help", "setting_gallery", "text_continue", "gallerypop_text"):
    both(_k + ".png", _caption(_k, 44 if _k == "start_play" else 36))


@art("start_copyright.png")
def _copyright(w, h):
    return doc(w, h, text_box("© 2026 Slidemerge", 0, 0, w, h, 22, 12, fill="#ffffff", stroke=INK, stroke_width=3, bold=True))


# ---- menu -----------------------------------------------------------------------------------------------------

@art("black.png")
def _black(w, h):
    return doc(w, h, f'<rect width="{w}" height="{h}" fill="#000"/>')


@art("setting_bg.png")
def _setting_bg(w, h):
    defs, b = W.panel(w, h, ribbon=70, ribbon_y=22, ribbon_h=74, colour="#6cc3f0")
    return doc(w, h, b, defs)


add("setting_back_bg1.png", lambda w, h: W.button(w, h, "#6cc3f0", False))
add("setting_back_bg2.png", lambda w, h: W.button(w, h, "#6cc3f0", True))
add("button_restut1.png", lambda w, h: W.button(w, h, "#ff9f4a", False))
add("button_restut2.png", lambda w, h: W.button(w, h, "#ff9f4a", True))
for _b, _c in (("a", "#ff7b7b"), ("b", "#b98cff"), ("c", "#7fd36e")):
    add(f"pause_btn{_b}1.png", lambda w, h, c=_c: W.button(w, h, c, False))
    add(f"pause_btn{_b}2.png", lambda w, h, c=_c: W.button(w, h, c, True))


@art("setting_credits.png")
def _credits(w, h):
    # the version line sits 50 points above the plate's bottom; above it a row of the game's items, so the
    # plate reads as the game's own card rather than a bare box
    deco = ""
    for k, name in enumerate(("a1", "a3", "a5", "a7", "a2")):
        defs_i, b = items.main_item(name)
        x = w / 2 + (k - 2) * 62 - 26
        deco += f'<defs>{defs_i}</defs><g transform="translate({fmt(x)} 10) scale(0.5)">{b}</g>'
    return doc(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="22" fill="#f3e6d2" stroke="{INK}" stroke-width="3"/>'
                     f'<rect x="14" y="12" width="{w - 28}" height="{h - 24}" rx="16" fill="none" stroke="#fff" stroke-width="3"/>'
                     + deco +
                     f'<line x1="40" y1="{h - 84}" x2="{w - 40}" y2="{h - 84}" stroke="#e0cdb0" stroke-width="3" stroke-dasharray="10 8"/>'
                     f'<rect x="60" y="{h - 72}" width="{w - 120}" height="44" rx="22" fill="#ffffff" opacity="0.9" '
                     f'stroke="#e0cdb0" stroke-width="2"/>')


@art("setting_echo.png")
def _echo(w, h):
    return doc(w, h, f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="26" fill="#f3e6d2" stroke="{INK}" stroke-width="3"/>'
                     f'<line x1="24" y1="{h / 2}" x2="{w - 24}" y2="{h / 2}" stroke="#e0cdb0" stroke-width="3"/>')


def switch(w, h, on):
    # on: green with the knob right and a tick; off: grey with the knob left and a cross
    c = "#4fc27a" if on else "#b7bcc6"
    kx = w - h / 2 if on else h / 2
    mark = (f'<path d="M{w * 0.2},{h / 2} L{w * 0.3},{h * 0.66} L{w * 0.46},{h * 0.34}" fill="none" stroke="#fff" stroke-width="6" '
            f'stroke-linecap="round" stroke-linejoin="round"/>' if on else
            f'<path d="M{w * 0.62},{h * 0.36} L{w * 0.8},{h * 0.64} M{w * 0.8},{h * 0.36} L{w * 0.62},{h * 0.64}" stroke="#fff" '
            f'stroke-width="6" stroke-linecap="round"/>')
    return doc(w, h, f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{(h - 6) / 2}" fill="{c}" stroke="{INK}" stroke-width="4"/>'
                     f'{mark}<circle cx="{kx}" cy="{h / 2}" r="{h / 2 - 9}" fill="#fff" stroke="{INK}" stroke-width="4"/>')


add("setting_on.png", lambda w, h: switch(w, h, True))
add("setting_off.png", lambda w, h: switch(w, h, False))


def _sound_music(i, w, h):
    a, b = T.SOUND_MUSIC[i]
    # the two words stand beside the sound switch (upper) and the music switch (lower)
    return doc(w, h, text_box(a, 0, 14, w, 60, 40, 18, max_lines=1) + text_box(b, 0, 102, w, 60, 40, 18, max_lines=1))


both("text_sound.png", _sound_music)
for _k in ("text_setup", "text_pause", "text_help", "title_gallery", "congr"):
    both(_k + ".png", lambda i, w, h, k=_k: W.heading(T.HEADINGS[k][i], w, h))


# ---- results --------------------------------------------------------------------------------------------------

@art("shop_bg.png")
def _shop_bg(w, h):
    defs, b = W.panel(w, h, ribbon=60, ribbon_y=14, ribbon_h=84, colour="#ff9f4a")
    return doc(w, h, b, defs)


def _detail_bg(i, w, h):
    # frame of the results: labels beside the score (y 40) and best score (y 84), three row bands, and the gold line
    out = [f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="28" fill="#f6ead6" stroke="{INK}" stroke-width="3.5"/>']
    for y in (130, 266, 406):
        out.append(f'<rect x="18" y="{y}" width="{w - 36}" height="110" rx="20" fill="#ffffff" opacity="0.75"/>')
    out.append(f'<line x1="30" y1="548" x2="{w - 30}" y2="548" stroke="#e0cdb0" stroke-width="3" stroke-dasharray="10 8"/>')
    lab = T.RESULTS
    out.append(text_box(lab["score"][i], 20, 20, 232, 40, 32, 16, anchor="start", max_lines=1))
    out.append(text_box(lab["best"][i], 20, 66, 232, 36, 26, 14, anchor="start", max_lines=1, fill="#a06a2c"))
    out.append(text_box(lab["gold"][i], 20, 578, 250, 40, 30, 14, anchor="start", max_lines=1))
    out.append(hud.coin(296, 598, 18))
    return doc(w, h, "".join(out))


both("detail_bg.png", _detail_bg)


@art("over_add.png")
def _over_add(w, h):
    # the count stands right beside its item; only the gold line gets a sign, its coin
    return doc(w, h, hud.coin(42, 84, 11))


add("over_continue1.png", lambda w, h: W.button(w, h, "#4fc27a", False))
add("over_continue2.png", lambda w, h: W.button(w, h, "#4fc27a", True))


def _dcoin2(i, w, h):
    # the tag hangs above the award's digits, which reach up to 14 points below its centre: the lower part of
    # the image stays empty
    ph = h - 16
    return doc(w, h, f'<rect x="3" y="2" width="{w - 6}" height="{ph}" rx="{ph / 2}" fill="#ff5d8f" stroke="{INK}" stroke-width="3.5" '
                     f'transform="rotate(-4 {w / 2} {2 + ph / 2})"/>'
                     + text_box(T.DOUBLE[i], 12, 3, w - 24, ph - 2, 22, 11, fill="#fff", max_lines=1))


both("dcoin2.png", _dcoin2)


def _nrecord(i, w, h):
    # a tilted stamp beside the score
    st = S.star(5, 26, 42, 20, 9)
    return doc(w, h, f'<g transform="rotate(-8 {w / 2} {h / 2})">'
                     f'<rect x="10" y="16" width="{w - 20}" height="{h - 32}" rx="16" fill="#ff5d8f" stroke="{INK}" stroke-width="4"/>'
                     f'<path d="{S.rounded(st, 2)}" fill="#ffd447" stroke="{INK}" stroke-width="3"/>'
                     + text_box(T.RECORD[i], 44, 18, w - 58, h - 36, 24, 11, fill="#ffffff", max_lines=2, line_height=1.0)
                     + '</g>')


both("nrecord.png", _nrecord)


# ---- collection -----------------------------------------------------------------------------------------------

SLOTS = [(96 * (i % 3 + 1) * 2, 1136 - (408 - 112 * (i // 3)) * 2) for i in range(9)]


@art("gallery_bgbg.png")
def _gallery_bg(w, h):
    defs = lin("gb", [(0, "#ffe9c7"), (1, "#ffd6e0")])
    out = [f'<rect width="{w}" height="{h}" fill="url(#gb)"/>']
    for k in range(40):
        x = (k * 197) % w
        y = (k * 331) % h
        out.append(S.sparkle(x, y, 6 + k % 5 * 2, "#ffffff", 0.6))
    out.append(f'<rect x="86" y="92" width="596" height="940" rx="40" fill="#fff8ec" opacity="0.9" stroke="{INK}" stroke-width="5"/>')
    out.append(f'<rect x="164" y="108" width="440" height="80" rx="40" fill="#b98cff" stroke="{INK}" stroke-width="4.5"/>')
    for x, y in SLOTS:
        # empty slot: shows where a treasure will go; the picture covers it once found
        out.append(f'<rect x="{x - 80}" y="{y - 80}" width="160" height="160" rx="26" fill="#efe2cc" stroke="#cdb58f" '
                   f'stroke-width="4" stroke-dasharray="12 9"/>'
                   f'<text x="{x}" y="{y + 22}" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="64" '
                   f'fill="#cdb58f">?</text>')
    return doc(w, h, "".join(out), defs)


def _name_size(i, h):
    # one size for all nine names, the largest every one of them fits at: no name looks smaller than the others
    return min(fit(t[i][0], 184, h, 24, 12, max_lines=1)[0] for t in T.TREASURES)


def _names(row):
    def make(i, w, h):
        out = []
        size = _name_size(i, h)
        for k in range(3):
            name = T.TREASURES[row * 3 + k][i][0]
            out.append(text_box(name, 192 * k + 4, 0, 184, h, size, size, max_lines=1))
        return doc(w, h, "".join(out))
    return make


for _r in range(3):
    both(f"gallery_name{_r + 1}.png", _names(_r))


def _gd(k):
    def make(i, w, h):
        name, desc = T.TREASURES[k - 1][i]
        return W.message(name, desc, w, h, title_size=38, body_size=30, title_colour="#9b5de5")
    return make


for _k in range(1, 10):
    both(f"gd{_k}.png", _gd(_k))


@art("gellerypop_bg.png")
def _gpop(w, h):
    defs, b = W.panel(w, h)
    return doc(w, h, b, defs)


add("gallerypop_btn1.png", lambda w, h: W.button(w, h, "#4fc27a", False))
add("gallerypop_btn2.png", lambda w, h: W.button(w, h, "#4fc27a", True))


# ---- help -----------------------------------------------------------------------------------------------------

def _arrow_btn(direction, pressed):
    def draw(w, h):
        return W.round_btn(w, h, "#ffc93c", pressed, W.arrow(w / 2, h / 2, 44, direction))
    return draw


add("help_arrow1.png", _arrow_btn(-1, False))
add("help_arrow2.png", _arrow_btn(-1, True))
add("help_arrow12.png", _arrow_btn(1, False))
add("help_arrow22.png", _arrow_btn(1, True))


def icon(name, x, y, size):
    """A board item drawn at (x, y) top-left with the given size."""
    if name.startswith("t"):
        defs, b = collection.sized(int(name[1:]), size, x, y)
        return f"<defs>{defs}</defs>{b}"
    if name in items.MAIN:
        defs, b = items.main_item(name)
    elif name.startswith("b"):
        defs, b = items.gem(name)
    elif name in ("c", "cc"):
        defs, b = items.beach_ball(52, 52, 34 if name == "c" else 44, name == "cc")
    else:
        raise KeyError(name)
    return f'<defs>{defs}</defs><g transform="translate({fmt(x)} {fmt(y)}) scale({fmt(size / 104)})">{b}</g>'


def chain(names, y, size, w, x0=None, gap=6):
    n = len(names)
    total = n * size + (n - 1) * gap
    x = (w - total) / 2 if x0 is None else x0
    out = []
    for k, nm in enumerate(names):
        out.append(icon(nm, x + k * (size + gap), y, size))
    return "".join(out)


def para(text, x, y, w, h, size=26, min_size=14, bold=False, anchor="middle"):
    return text_box(text, x, y, w, h, size, min_size, bold=bold, line_height=1.3, anchor=anchor)


def mini_board(x, y, cells, c=44, empty=None):
    out = [f'<rect x="{x - 6}" y="{y - 6}" width="{len(cells[0]) * c + 12}" height="{len(cells) * c + 12}" rx="12" fill="#f3e6d2" '
           f'stroke="{INK}" stroke-width="3"/>']
    for r, row in enumerate(cells):
        for col, nm in enumerate(row):
            cx, cy = x + col * c, y + r * c
            out.append(f'<rect x="{cx + 2}" y="{cy + 2}" width="{c - 4}" height="{c - 4}" rx="8" fill="#fff"/>')
            if nm == "_":
                out.append(f'<rect x="{cx + 4}" y="{cy + 4}" width="{c - 8}" height="{c - 8}" rx="7" fill="none" stroke="#a88f6c" '
                           f'stroke-width="2.5" stroke-dasharray="6 5"/>')
            elif nm:
                out.append(icon(nm, cx + 2, cy + 2, c - 4))
    return "".join(out)


def _help1(i, w, h):
    p = T.HELP[0]
    out = [text_box(p["title"][i], 0, 0, w, 52, 36, 18, fill="#e0573b", max_lines=1)]
    out.append(mini_board(130, 64, [["a1", "b1", "_", "c", "a2"]], 52))
    out.append(f'<path d="M330,150 L220,150" stroke="#e0573b" stroke-width="6" stroke-linecap="round"/>'
               f'<path d="M234,138 L218,150 L234,162" fill="none" stroke="#e0573b" stroke-width="6" stroke-linecap="round" '
               f'stroke-linejoin="round"/>')
    out.append(para(p["slide"][i], 10, 170, w - 20, 100))
    out.append(para(p["merge"][i], 10, 272, w - 20, 110))
    out.append(text_box(p["chains"][i], 10, 388, w - 20, 34, 24, 13, bold=True, max_lines=1))
    out.append(chain(["a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "t2"], 424, 52, w, gap=8))
    out.append(f'<line x1="{w / 2 + 52}" y1="492" x2="{w / 2 + 52}" y2="612" stroke="#e0cdb0" stroke-width="3" stroke-dasharray="8 6"/>')
    out.append(text_box(p["gems"][i], 8, 488, 318, 60, 22, 12, bold=True, line_height=1.2))
    out.append(chain(["b1", "b2", "b3", "b4", "b5"], 556, 54, w, x0=14, gap=8))
    out.append(text_box(p["balls"][i], 342, 488, 212, 60, 22, 12, bold=True, line_height=1.2))
    out.append(icon("c", 376, 558, 52) + W.arrow(450, 584, 26, 1, "#ffd447") + icon("cc", 474, 550, 66))
    return doc(w, h, "".join(out))


def robot_icon(x, y, size, face):
    s = size / 104
    return (f'<g transform="translate({fmt(x)} {fmt(y)}) scale({fmt(s)})"><defs>{lin("steel", [(0, "#d6e0ec"), (1, "#93a5bb")])}</defs>'
            f'{_robot_body()}{items.robot_face(face)}</g>')


def _robot_body():
    return (f'<line x1="52" y1="18" x2="52" y2="6" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
            f'<circle cx="52" cy="7" r="6" fill="#ff6f6f" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="17" y="17" width="70" height="70" rx="18" fill="url(#steel)" stroke="{INK}" stroke-width="4.5"/>'
            f'<rect x="25" y="32" width="54" height="36" rx="11" fill="#2c3650" stroke="{INK}" stroke-width="3"/>')


def bubble_icon(x, y, size, rot=0):
    s = size / 104
    return (f'<g transform="translate({fmt(x)} {fmt(y)}) scale({fmt(s)}) rotate({rot} 52 52)">'
            f'<path d="M40,92 L52,103 L64,92Z" fill="#bfeaff" stroke="#3f9fd8" stroke-width="3"/>'
            f'<circle cx="52" cy="50" r="44" fill="#bfeaff" fill-opacity="0.6" stroke="#3f9fd8" stroke-width="4"/>'
            f'<path d="M24,38 A32,32 0 0 1 46,18" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/></g>')


def _help2(i, w, h):
    p = T.HELP[1]
    out = [text_box(p["title"][i], 0, 0, w, 52, 36, 18, fill="#e0573b", max_lines=1)]
    c = 56
    bx, by = 140, 64
    out.append(mini_board(bx, by, [["a1", "", "b2"], ["c", "", "a2"]], c))
    out.append(robot_icon(bx + c + 2, by + c + 2, c - 4, (0, -1)))
    out.append(icon("a3", bx + c + 2, by + 2, c - 4))
    out.append(bubble_icon(bx + c, by, c, 0))
    out.append(f'<path d="M{bx + 3 * c + 20},{by + c / 2} L{bx + 3 * c + 70},{by + c / 2}" stroke="#e0573b" stroke-width="6" '
               f'stroke-linecap="round"/><path d="M{bx + 3 * c + 30},{by + c / 2 - 14} L{bx + 3 * c + 58},{by + c / 2 + 14} '
               f'M{bx + 3 * c + 58},{by + c / 2 - 14} L{bx + 3 * c + 30},{by + c / 2 + 14}" stroke="#e0573b" stroke-width="6" '
               f'stroke-linecap="round"/>')
    out.append(para(p["text"][i], 10, 196, w - 20, 150))
    out.append(para(p["merge"][i], 10, 350, w - 20, 90))
    # three robots -> big robot -> top robot -> bomb
    y = 448
    out.append(robot_icon(40, y, 56, (1, 0)) + robot_icon(92, y, 56, (0, 1)) + robot_icon(144, y, 56, (-1, 0)))
    out.append(W.arrow(226, y + 28, 30, 1, "#ffd447"))
    out.append(f'<g transform="translate(250 {y - 4}) scale(0.62)">{_dd_body()}</g>')
    out.append(W.arrow(334, y + 28, 30, 1, "#ffd447"))
    out.append(f'<g transform="translate(356 {y - 4}) scale(0.62)">{_ddd_body()}</g>')
    out.append(W.arrow(440, y + 28, 30, 1, "#ffd447"))
    out.append(hud.bomb_icon(492, y + 34, 24))
    out.append(para(p["corner"][i], 10, 528, w - 20, 80, size=24))
    return doc(w, h, "".join(out))


def _dd_body():
    return items.dd_body()


def _ddd_body():
    return items.ddd_body()


def _help3(i, w, h):
    p = T.HELP[2]
    out = [text_box(p["title"][i], 0, 0, w, 52, 36, 18, fill="#e0573b", max_lines=1)]
    # in the order the board shows the tools
    rows = [("shuffle", hud.shuffle_icon), ("two", hud.star_icon), ("bomb", hud.bomb_icon)]
    y = 62
    for key, fn in rows:
        out.append(f'<circle cx="44" cy="{y + 38}" r="36" fill="#fff" stroke="{INK}" stroke-width="3"/>' + fn(44, y + 40, 27))
        out.append(para(p[key][i], 94, y, w - 104, 76, size=25, anchor="start"))
        y += 90
    out.append(f'<g transform="translate(6 {y + 4}) scale(0.66)"><path d="{hud.flask_path()}" fill="#eef7ff" stroke="{INK}" stroke-width="5"/>'
               f'<path d="{hud.flask_path(5.5)}" fill="#c45cff" clip-path="url(#half)"/></g>'
               '<defs><clipPath id="half"><rect x="0" y="70" width="112" height="80"/></clipPath></defs>')
    out.append(para(p["power"][i], 94, y, w - 104, 150, size=25, anchor="start"))
    y += 160
    out.append(f'<line x1="30" y1="{y}" x2="{w - 30}" y2="{y}" stroke="#e0cdb0" stroke-width="3" stroke-dasharray="10 8"/>')
    out.append(hud.coin(46, y + 44, 24))
    out.append(para(p["end"][i], 94, y + 8, w - 104, 80, size=25, bold=True, anchor="start"))
    return doc(w, h, "".join(out))


both("help_1.png", _help1)
both("help_2.png", _help2)
both("help_3.png", _help3)


# ---- alert ----------------------------------------------------------------------------------------------------

@art("alert_bg.png")
def _alert_bg(w, h):
    defs, b = W.panel(w, h)
    return doc(w, h, b, defs)


add("alert_ok_1.png", lambda w, h: W.button(w, h, "#4fc27a", False))
add("alert_ok_2.png", lambda w, h: W.button(w, h, "#4fc27a", True))
add("alert_cancel_1.png", lambda w, h: W.button(w, h, "#ff7b7b", False))
add("alert_cancel_2.png", lambda w, h: W.button(w, h, "#ff7b7b", True))


def _msg(key):
    def make(i, w, h):
        title, body = T.MESSAGES[key][i]
        return W.message(title, body, w, h)
    return make


for _k in T.MESSAGES:
    both(f"alerttext_{_k}.png", _msg(_k))


# ---- tutorial -------------------------------------------------------------------------------------------------

def _cap(key):
    def make(i, w, h):
        return doc(w, h, text_box(T.CAPTIONS[key][i], 10, 10, w - 20, h - 20, 36, 18, line_height=1.3))
    return make


for _k in T.CAPTIONS:
    both(f"alerttext_{_k}.png", _cap(_k))


@art("tbor0.png")
def _tbor0(w, h):
    return doc(w, h, f'<rect x="6" y="10" width="{w - 12}" height="{h - 14}" rx="30" fill="{INK}" opacity="0.3"/>'
                     f'<rect x="4" y="4" width="{w - 8}" height="{h - 12}" rx="30" fill="#fffdf7" stroke="{INK}" stroke-width="5"/>'
                     f'<rect x="16" y="16" width="{w - 32}" height="{h - 36}" rx="20" fill="none" stroke="#ffd447" stroke-width="4"/>')


def _highlight(w, h):
    return doc(w, h, f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="20" fill="#fff6b0" fill-opacity="0.25" stroke="#ffd447" '
                     f'stroke-width="6"/><rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="20" fill="none" stroke="{INK}" '
                     f'stroke-width="2" stroke-dasharray="14 10"/>')


for _n in ("tbor1.png", "tbor2.png", "tbor3.png"):
    add(_n, _highlight)


@art("thand.png")
def _thand(w, h):
    # fingertip at (0.2 w, top): the anchor the tutorial places on the path of the slide
    return doc(w, h, f'<path d="M6,6 C6,0 20,0 20,6 L20,38 C20,32 32,32 32,38 L32,42 C32,36 44,36 44,42 L44,46 C44,40 56,40 56,46 '
                     f'L56,66 C56,78 46,82 36,82 L24,82 C14,82 6,74 4,64 L2,50 C1,44 6,42 9,46 L6,50Z" fill="#ffe0c2" stroke="{INK}" '
                     f'stroke-width="3.5" stroke-linejoin="round" transform="translate(7 1)"/>')


# ---- particle textures ----------------------------------------------------------------------------------------

@art("particle_star.png")
def _pstar(w, h):
    defs = rad("ps", [(0, "#ffffff", 1), (0.5, "#ffffff", 0.5), (1, "#ffffff", 0)])
    return doc(w, h, f'<circle cx="16" cy="16" r="16" fill="url(#ps)"/>{S.sparkle(16, 16, 15, "#ffffff")}', defs)


@art("particle_dot.png")
def _pdot(w, h):
    defs = rad("pd", [(0, "#ffffff", 1), (0.45, "#ffffff", 0.8), (1, "#ffffff", 0)])
    return doc(w, h, '<circle cx="16" cy="16" r="16" fill="url(#pd)"/>', defs)
