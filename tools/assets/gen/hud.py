"""Board screen: background, board, cells, marks, bubbles, HUD buttons, tool icons, the power bottle."""
import math

from . import shapes as S
from .registry import add, art
from .svg import INK, doc, fmt, lin, pts, rad

# ---- backgrounds ----------------------------------------------------------------------------------------------


@art("main_bg.png")
def _main_bg(w, h):
    # mostly-white veil over the random colour layer behind it, so the colour shows as a light tint
    dots = []
    for row in range(0, h // 64 + 2):
        for col in range(0, w // 64 + 2):
            x = col * 64 + (32 if row % 2 else 0)
            y = row * 64
            dots.append(f'<circle cx="{x}" cy="{y}" r="9" fill="#fff" opacity="0.5"/>')
    defs = lin("mb", [(0, "#ffffff", 0.82), (0.5, "#ffffff", 0.62), (1, "#ffffff", 0.72)])
    top = f'<rect x="0" y="0" width="{w}" height="120" fill="#ffffff" opacity="0.5"/>'
    return doc(w, h, f'<rect width="{w}" height="{h}" fill="url(#mb)"/>{"".join(dots)}{top}', defs)


@art("mask.png")
def _mask(w, h):
    # power overlay, drawn under the board: a glowing purple frame with sparkles round the screen edge
    defs = rad("pm", [(0, "#ffffff", 0), (0.62, "#ffffff", 0), (0.85, "#b86bff", 0.45), (1, "#7a2fd8", 0.8)], 0.5, 0.5, 0.72)
    sp = []
    for i in range(24):
        a = i * 2.39996
        x = (math.sin(a * 3.1) * 0.5 + 0.5) * w
        y = (i + 0.5) / 24 * h
        x = 30 + (x % 80) if i % 2 else w - 30 - (x % 80)
        sp.append(S.sparkle(x, y, 10 + (i % 3) * 5, "#fff6b0", 0.9))
    return doc(w, h, f'<rect width="{w}" height="{h}" fill="url(#pm)"/>{"".join(sp)}', defs)


@art("624.png")
def _board(w, h):
    defs = lin("bd", [(0, "#fff8ec"), (1, "#f3e6d2")])
    return doc(w, h, f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="26" fill="url(#bd)" stroke="{INK}" '
                     f'stroke-width="4"/><rect x="8" y="8" width="{w - 16}" height="{h - 16}" rx="21" fill="none" '
                     f'stroke="#fff" stroke-width="3" opacity="0.8"/>', defs)


@art("cell_normal.png")
def _cell(w, h):
    return doc(w, h, f'<rect x="5" y="5" width="94" height="94" rx="18" fill="#ffffff" opacity="0.85"/>'
                     f'<rect x="5" y="5" width="94" height="94" rx="18" fill="none" stroke="#e6d3b8" stroke-width="2.5"/>')


@art("cell_empty.png")
def _cell_empty(w, h):
    return doc(w, h, f'<rect x="6" y="6" width="92" height="92" rx="18" fill="#d9c7ab" opacity="0.45"/>'
                     f'<rect x="9" y="9" width="86" height="86" rx="16" fill="none" stroke="#a88f6c" stroke-width="3.5" '
                     f'stroke-dasharray="10 8" stroke-linecap="round"/>')


@art("bubble.png")
def _bubble(w, h):
    # unrotated, the robot that casts it stands below: the tail points down towards it
    defs = rad("bb", [(0, "#ffffff", 0.15), (0.8, "#bfeaff", 0.45), (1, "#5bb8e8", 0.7)], 0.45, 0.4, 0.6)
    b = (f'<path d="M40,92 L52,103 L64,92Z" fill="#bfeaff" stroke="#3f9fd8" stroke-width="3" stroke-linejoin="round"/>'
         f'<circle cx="52" cy="50" r="44" fill="url(#bb)" stroke="#3f9fd8" stroke-width="4"/>'
         f'<path d="M24,38 A32,32 0 0 1 46,18" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>'
         f'<circle cx="74" cy="70" r="5" fill="#fff" opacity="0.8"/>')
    return doc(w, h, b, defs)


@art("bubble_s.png")
def _bubble_s(w, h):
    # unrotated it points down, out of the robot towards the cell it covers
    return doc(w, h, f'<path d="M40,90 L52,103 L64,90Z" fill="#7ff3ff" stroke="#3f9fd8" stroke-width="3" stroke-linejoin="round"/>'
                     f'<circle cx="52" cy="92" r="3" fill="#fff"/>')


@art("bomb.png")
def _bomb_mark(w, h):
    # a thin ring round the item and a small crosshair badge in its top-right corner: the face stays visible
    cx, cy, r = 82, 22, 15
    b = (f'<circle cx="52" cy="52" r="46" fill="none" stroke="#e23b3b" stroke-width="3" stroke-dasharray="10 6" opacity="0.9"/>'
         f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffffff" stroke="#e23b3b" stroke-width="3.5"/>'
         f'<circle cx="{cx}" cy="{cy}" r="3.5" fill="#e23b3b"/>'
         + "".join(f'<line x1="{cx + 6 * dx}" y1="{cy + 6 * dy}" x2="{cx + (r + 3) * dx}" y2="{cy + (r + 3) * dy}" '
                   f'stroke="#e23b3b" stroke-width="3.5" stroke-linecap="round"/>'
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))))
    return doc(w, h, b)


@art("gross.png")
def _two_mark(w, h):
    # corner brackets and a small star: a different shape from the bomb's crosshair
    c = "#22a85a"
    br = []
    for sx, sy in ((0, 0), (1, 0), (0, 1), (1, 1)):
        x = 10 if sx == 0 else 94
        y = 10 if sy == 0 else 94
        dx = 18 if sx == 0 else -18
        dy = 18 if sy == 0 else -18
        br.append(f'<path d="M{x},{y + dy} L{x},{y} L{x + dx},{y}" fill="none" stroke="{c}" stroke-width="7" '
                  f'stroke-linecap="round" stroke-linejoin="round"/>')
    st = S.star(5, 52, 54, 16, 7)
    return doc(w, h, f'<rect x="10" y="10" width="84" height="84" rx="14" fill="{c}" opacity="0.12"/>{"".join(br)}'
                     f'<path d="{S.rounded(st, 2)}" fill="#b8f5cf" stroke="{c}" stroke-width="3"/>')


# ---- HUD plates -----------------------------------------------------------------------------------------------

def coin(cx, cy, r):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffc93c" stroke="{INK}" stroke-width="{fmt(max(2.5, r / 6))}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{fmt(r * 0.66)}" fill="none" stroke="#f0a818" stroke-width="{fmt(max(2, r / 7))}"/>'
            f'<path d="{S.rounded(S.star(5, cx, cy + r * 0.04, r * 0.42, r * 0.19), 1)}" fill="#fff3b0"/>')


@art("text_score.png")
def _score_plate(w, h):
    # language-neutral: a gold star on a ribbon marks the score below it
    st = S.star(5, 22, 19, 16, 7)
    return doc(w, h, f'<rect x="10" y="6" width="106" height="24" rx="12" fill="#ffffff" opacity="0.8" stroke="{INK}" stroke-width="3"/>'
                     f'<path d="{S.rounded(st, 2)}" fill="#ffd447" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
                     + "".join(f'<path d="{S.rounded(S.star(5, x, 18, 7, 3), 1)}" fill="#ffd447" stroke="{INK}" stroke-width="1.5"/>'
                               for x in (54, 74, 94)))


@art("moves.png")
def _moves_plate(w, h):
    # a round badge with arrows in four directions (moves are slides); the count is drawn to its right
    arrows = ""
    for a in (0, 90, 180, 270):
        arrows += (f'<g transform="rotate({a} 38 40)"><path d="M38,40 L38,18" stroke="#fff" stroke-width="6" stroke-linecap="round"/>'
                   f'<path d="M29,25 L38,14 L47,25" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round" '
                   f'stroke-linejoin="round"/></g>')
    # the pill behind the count is its own image (moves_pill.png), so it grows with the count
    return doc(w, h, f'<circle cx="38" cy="40" r="34" fill="#4fc27a" stroke="{INK}" stroke-width="4"/>{arrows}')


@art("moves_pill.png")
def _moves_pill(w, h):
    # long enough for four digits; the board places its right end just past the count, its left end hides
    # behind the badge or beyond the window's edge
    return doc(w, h, f'<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" rx="{(h - 3) / 2}" fill="#ffffff" opacity="0.8" '
                     f'stroke="{INK}" stroke-width="3"/>')


@art("gold_bg.png")
def _gold_bg(w, h):
    return doc(w, h, f'<rect x="14" y="6" width="182" height="36" rx="18" fill="#ffffff" opacity="0.85" stroke="{INK}" stroke-width="3"/>'
                     + coin(28, 24, 21))


def round_button(w, h, pressed, colour, icon):
    dy = 3 if pressed else 0
    c = S.shade(colour, -0.18) if pressed else colour
    shadow = "" if pressed else f'<circle cx="{w / 2}" cy="{h / 2 + 3}" r="{w / 2 - 4}" fill="{INK}" opacity="0.35"/>'
    return doc(w, h, f'{shadow}<g transform="translate(0 {dy})"><circle cx="{w / 2}" cy="{h / 2 - 1}" r="{w / 2 - 5}" fill="{c}" '
                     f'stroke="{INK}" stroke-width="4"/>{S.gloss(w * 0.36, h * 0.3, w * 0.14, h * 0.07)}{icon}</g>')


def gear(cx, cy, r, fill="#fff"):
    teeth = S.star(8, cx, cy, r, r * 0.78, -90 + 11.25)
    return (f'<path d="{S.rounded(teeth, 2.5)}" fill="{fill}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{fmt(r * 0.35)}" fill="#6cc3f0" stroke="{INK}" stroke-width="3"/>')


for _p in (1, 2):
    add(f"button_setup_{_p}.png", lambda w, h, p=_p: round_button(w, h, p == 2, "#6cc3f0", gear(w / 2, h / 2 - 1, 22)))


# ---- tool buttons, icons, badge ------------------------------------------------------------------------------

TOOL_COLOUR = {"shuffle": "#6cc3f0", "two": "#7fd36e", "bomb": "#ff8a5c"}


def tool_frame(w, h, colour, state):
    """state: normal, pressed (shuffle) or armed (two, bomb)."""
    pressed = state == "pressed"
    armed = state == "armed"
    dy = 3 if pressed else 0
    fill = S.shade(colour, -0.2) if pressed else (S.shade(colour, 0.55) if armed else S.shade(colour, 0.35))
    out = []
    if not pressed:
        out.append(f'<rect x="6" y="9" width="{w - 12}" height="{h - 12}" rx="20" fill="{INK}" opacity="0.35"/>')
    if armed:
        # armed: a thick golden ring and corner ticks, visible without relying on colour
        out.append(f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="24" fill="#ffd447" stroke="{INK}" stroke-width="3"/>')
    out.append(f'<rect x="8" y="{6 + dy}" width="{w - 16}" height="{h - 16}" rx="18" fill="{fill}" stroke="{INK}" stroke-width="4"/>')
    if armed:
        for x, y, a in ((14, 12, 0), (w - 14, 12, 90), (w - 14, h - 14, 180), (14, h - 14, 270)):
            out.append(f'<path d="M{x},{y + 12} L{x},{y} L{x + 12},{y}" transform="rotate({a} {x} {y})" fill="none" '
                       f'stroke="{INK}" stroke-width="4" stroke-linecap="round"/>')
    return doc(w, h, "".join(out))


for _t, _c in TOOL_COLOUR.items():
    add(f"item_{_t}_1.png", lambda w, h, c=_c: tool_frame(w, h, c, "normal"))
    add(f"item_{_t}_2.png", lambda w, h, c=_c, t=_t: tool_frame(w, h, c, "pressed" if t == "shuffle" else "armed"))


def bomb_icon(cx, cy, r, grey=False):
    body = "#9aa0ad" if grey else "#3b3552"
    fuse = "#c9c2a8" if grey else "#d8a25a"
    spark = "" if grey else S.sparkle(cx + r * 0.95, cy - r * 1.05, r * 0.42, "#ffd447")
    return (f'<path d="M{fmt(cx + r * 0.45)},{fmt(cy - r * 0.7)} Q{fmt(cx + r * 0.7)},{fmt(cy - r * 1.2)} {fmt(cx + r * 0.95)},{fmt(cy - r * 1.0)}" '
            f'fill="none" stroke="{fuse}" stroke-width="{fmt(r * 0.16)}" stroke-linecap="round"/>'
            f'<rect x="{fmt(cx + r * 0.18)}" y="{fmt(cy - r * 0.92)}" width="{fmt(r * 0.5)}" height="{fmt(r * 0.4)}" rx="{fmt(r * 0.1)}" '
            f'transform="rotate(40 {fmt(cx + r * 0.43)} {fmt(cy - r * 0.72)})" fill="{body}" stroke="{INK}" stroke-width="{fmt(r * 0.08)}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{fmt(r * 0.82)}" fill="{body}" stroke="{INK}" stroke-width="{fmt(r * 0.1)}"/>'
            + S.gloss(cx - r * 0.3, cy - r * 0.3, r * 0.24, r * 0.13) + spark)


def star_icon(cx, cy, r, grey=False):
    fill = "#c3c7cf" if grey else "#ffd447"
    p = S.star(5, cx, cy + r * 0.06, r, r * 0.48)
    two = (f'<text x="{fmt(cx)}" y="{fmt(cy + r * 0.36)}" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
           f'font-size="{fmt(r * 0.9)}" fill="{"#7b808a" if grey else "#e07b00"}">2</text>')
    return (f'<path d="{S.rounded(p, r * 0.1)}" fill="{fill}" stroke="{INK}" stroke-width="{fmt(r * 0.1)}" stroke-linejoin="round"/>'
            + two)


def shuffle_icon(cx, cy, r, grey=False):
    c1 = "#a5acb8" if grey else "#3d8bff"
    c2 = "#c3c7cf" if grey else "#ff6f6f"
    out = []
    for a, c in ((0, c1), (180, c2)):
        out.append(f'<g transform="rotate({a} {cx} {cy})">'
                   f'<path d="M{fmt(cx - r * 0.75)},{fmt(cy - r * 0.05)} A{fmt(r * 0.75)},{fmt(r * 0.75)} 0 0 1 {fmt(cx + r * 0.6)},{fmt(cy - r * 0.45)}" '
                   f'fill="none" stroke="{INK}" stroke-width="{fmt(r * 0.36)}" stroke-linecap="round"/>'
                   f'<path d="M{fmt(cx - r * 0.75)},{fmt(cy - r * 0.05)} A{fmt(r * 0.75)},{fmt(r * 0.75)} 0 0 1 {fmt(cx + r * 0.6)},{fmt(cy - r * 0.45)}" '
                   f'fill="none" stroke="{c}" stroke-width="{fmt(r * 0.2)}" stroke-linecap="round"/>'
                   f'<path d="M{fmt(cx + r * 0.92)},{fmt(cy - r * 0.85)} L{fmt(cx + r * 0.75)},{fmt(cy - r * 0.15)} L{fmt(cx + r * 0.15)},{fmt(cy - r * 0.4)}Z" '
                   f'fill="{c}" stroke="{INK}" stroke-width="{fmt(r * 0.08)}" stroke-linejoin="round"/></g>')
    return "".join(out)


ICON = {"shuffle": shuffle_icon, "two": star_icon, "bomb": bomb_icon}


def _tool_icon(t, grey):
    def draw(w, h):
        body = ICON[t](w / 2, h / 2 + 2, w * 0.4, grey)
        if grey:
            # none left: greyed and faded, with a small empty-circle sign
            body = (f'<g opacity="0.75">{body}</g><circle cx="{w - 14}" cy="{h - 14}" r="11" fill="#fff" stroke="#7b808a" '
                    f'stroke-width="3"/><line x1="{w - 21}" y1="{h - 7}" x2="{w - 7}" y2="{h - 21}" stroke="#7b808a" stroke-width="3"/>')
        return doc(w, h, body)
    return draw


for _t in ICON:
    add(f"item_{_t}_icon1.png", _tool_icon(_t, False))
    add(f"item_{_t}_icon2.png", _tool_icon(_t, True))


@art("icbg.png")
def _icbg(w, h):
    return doc(w, h, f'<circle cx="22" cy="26" r="19" fill="#ff4f6d" stroke="#fff" stroke-width="3.5"/>'
                     f'<circle cx="22" cy="26" r="21" fill="none" stroke="{INK}" stroke-width="1.5"/>')


@art("item_bombb.png")
def _bombb(w, h):
    return doc(w, h, bomb_icon(w / 2 - 6, h / 2 + 10, w * 0.4))


@art("item_starb.png")
def _starb(w, h):
    return doc(w, h, star_icon(w / 2, h / 2, w * 0.44) + S.sparkle(w - 18, 20, 12, "#ffd447") + S.sparkle(18, h - 24, 9, "#ffd447"))


# ---- the power bottle: glass (button, drawn below), liquid (cut to the meter), glow when full ----------------

def flask_path(inset=0.0):
    i = inset
    return (f"M{42 + i},{18 + i} L{70 - i},{18 + i} L{70 - i},{46 + i} "
            f"C{96 - i},{56} {104 - i},{76} {104 - i},{92} "
            f"C{104 - i},{116 - i * 0.5} {84},{132 - i} 56,{132 - i} "
            f"C{28},{132 - i} {8 + i},{116 - i * 0.5} {8 + i},{92} "
            f"C{8 + i},{76} {16 + i},{56} {42 + i},{46 + i}Z")


@art("bottle_mask.png")
def _bottle_mask(w, h):
    return doc(w, h, f'<path d="{flask_path()}" fill="#eef7ff" fill-opacity="0.9" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
                     f'<rect x="36" y="4" width="40" height="18" rx="6" fill="#c98a55" stroke="{INK}" stroke-width="4"/>'
                     f'<path d="M22,84 C24,70 32,62 40,58" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"/>')


@art("bottle_base.png")
def _bottle_base(w, h):
    defs = lin("lq", [(0, "#ff9bf0"), (0.5, "#c45cff"), (1, "#7a2fd8")])
    bub = "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="#fff" opacity="0.55"/>'
                  for x, y, r in ((40, 100, 5), (66, 86, 4), (54, 116, 3.5), (72, 110, 6), (50, 60, 3.5), (60, 34, 3)))
    return doc(w, h, f'<path d="{flask_path(5.5)}" fill="url(#lq)"/>{bub}'
                     f'<path d="M22,84 C24,70 32,62 40,58" fill="none" stroke="#fff" stroke-width="5" stroke-linecap="round" opacity="0.7"/>',
               defs)


@art("fever_mask.png")
def _fever(w, h):
    defs = rad("fv", [(0, "#fff6b0", 0), (0.6, "#fff6b0", 0.15), (0.85, "#ffd447", 0.7), (1, "#ffd447", 0)], 0.5, 0.55, 0.55)
    return doc(w, h, f'<ellipse cx="56" cy="74" rx="56" ry="64" fill="url(#fv)"/>'
                     f'<path d="{flask_path()}" fill="none" stroke="#ffd447" stroke-width="5" stroke-linejoin="round"/>'
                     + S.sparkle(14, 30, 10, "#fff6b0") + S.sparkle(100, 24, 12, "#fff6b0") + S.sparkle(98, 120, 8, "#fff6b0"))
