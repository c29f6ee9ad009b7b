"""Board items: the two chains, balls, robots, collection items. All drawn in a 104-point cell."""
import math

from . import shapes as S
from .registry import add, art
from .svg import INK, doc, fmt, lin, pts, rad

OUT = 4.5  # outline width


def body(path_d, colour, gid, extra=""):
    defs = lin(gid, [(0, S.shade(colour, 0.35)), (1, S.shade(colour, -0.12))])
    return defs, (f'<path d="{path_d}" fill="url(#{gid})" stroke="{INK}" stroke-width="{OUT}" '
                  f'stroke-linejoin="round"/>{extra}')


# ---- main chain: one shape per level, more corners as it grows ------------------------------------------------

MAIN = {
    # name: (colour, drawing kind)
    "a1": "#6cc3f0",
    "a2": "#7fd36e",
    "a3": "#ffd447",
    "a4": "#ff9f4a",
    "a5": "#ff6f6f",
    "a6": "#c98bf0",
    "a7": "#ff7eb6",
    "a8": "#ffc93c",
    "a9a": "#ffb347",
}


def main_shape(name, cx=52.0, cy=54.0):
    """Outline path of a main-chain item and the centre of its face."""
    if name == "a1":
        p = S.polygon(3, cx, cy + 6, 40, -90)
        return S.rounded(p, 12), (cx, cy + 12), 0.9
    if name == "a2":
        p = S.polygon(4, cx, cy, 47, -45)
        return S.rounded(p, 12), (cx, cy + 2), 1.0
    if name == "a3":
        p = S.polygon(5, cx, cy + 2, 45, -90)
        return S.rounded(p, 10), (cx, cy + 5), 1.0
    if name == "a4":
        p = S.polygon(6, cx, cy, 45, 0)
        return S.rounded(p, 9), (cx, cy + 2), 1.0
    if name == "a5":
        p = S.star(5, cx, cy + 3, 49, 25, -90)
        return S.rounded(p, 5), (cx, cy + 6), 0.8
    if name == "a7":
        # heart
        d = (f"M{cx},{cy + 40} C{cx - 8},{cy + 32} {cx - 46},{cy + 8} {cx - 46},{cy - 14} "
             f"C{cx - 46},{cy - 34} {cx - 26},{cy - 44} {cx - 12},{cy - 38} C{cx - 5},{cy - 35} {cx},{cy - 28} {cx},{cy - 24} "
             f"C{cx},{cy - 28} {cx + 5},{cy - 35} {cx + 12},{cy - 38} C{cx + 26},{cy - 44} {cx + 46},{cy - 34} {cx + 46},{cy - 14} "
             f"C{cx + 46},{cy + 8} {cx + 8},{cy + 32} {cx},{cy + 40}Z")
        return d, (cx, cy - 4), 1.0
    raise KeyError(name)


def flower(cx, cy, rot, colour, gid):
    defs = lin(gid, [(0, S.shade(colour, 0.35)), (1, S.shade(colour, -0.12))])
    out = []
    for i in range(6):
        a = math.radians(rot + 60 * i - 90)
        px, py = cx + 28 * math.cos(a), cy + 28 * math.sin(a)
        out.append(f'<circle cx="{fmt(px)}" cy="{fmt(py)}" r="19" fill="url(#{gid})" stroke="{INK}" stroke-width="{OUT}"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="27" fill="#ffe27a" stroke="{INK}" stroke-width="{OUT}"/>')
    return defs, "".join(out)


def crown(cx, cy):
    pts_ = [(cx - 42, cy + 28), (cx - 46, cy - 22), (cx - 24, cy - 2), (cx, cy - 38), (cx + 24, cy - 2),
            (cx + 46, cy - 22), (cx + 42, cy + 28)]
    return S.rounded(pts_, 6)


def sun(cx, cy, colour, gid, rot=0.0):
    defs = rad(gid, [(0, "#fff3b0"), (0.6, colour), (1, "#ff7a45")])
    rays = S.star(12, cx, cy, 50, 36, -90 + rot)
    out = (f'<path d="{S.rounded(rays, 3)}" fill="#ffd84d" stroke="{INK}" stroke-width="{OUT}" stroke-linejoin="round"/>'
           f'<circle cx="{cx}" cy="{cy}" r="31" fill="url(#{gid})" stroke="{INK}" stroke-width="{OUT}"/>')
    return defs, out


def main_item(name, blink=0.0, look=(0.0, 0.0), tilt=0.0, spin=0.0, squash=1.0, mouth="smile"):
    colour = MAIN[name]
    gid = "g" + name
    cx, cy = 52.0, 54.0
    parts = [S.shadow(52, 96, 30, 5)]
    defs = ""
    fs = 1.0
    fc = (cx, cy)
    if name == "a6":
        defs, b = flower(cx, cy, spin, colour, gid)
        parts.append(b)
        fs = 0.85
        parts.append(S.gloss(40, 34, 9, 5))
    elif name == "a8":
        d = crown(cx, cy + 4)
        defs, b = body(d, colour, gid)
        parts.append(b)
        for gx, gc in ((-46, "#6cc3f0"), (0, "#ff6f6f"), (46, "#7fd36e")):
            gy = cy - 18 if gx else cy - 34
            parts.append(f'<circle cx="{cx + gx * 0.98}" cy="{gy - 2}" r="6" fill="{gc}" stroke="{INK}" stroke-width="3"/>')
        parts.append(f'<rect x="{cx - 40}" y="{cy + 20}" width="80" height="10" rx="4" fill="{S.shade(colour, -0.25)}" '
                     f'stroke="{INK}" stroke-width="3"/>')
        fc = (cx, cy + 4)
        fs = 0.9
    elif name == "a9a":
        defs, b = sun(cx, cy, colour, gid, spin)
        parts.append(b)
        fs = 0.95
    else:
        d, fc, fs = main_shape(name, cx, cy)
        defs, b = body(d, colour, gid)
        parts.append(b)
        parts.append(S.gloss(fc[0] - 14, fc[1] - 20, 10, 5.5))
    parts.append(S.face(fc[0], fc[1], fs, blink, look, mouth))
    inner = "".join(parts[1:])
    t = []
    if tilt:
        # tilting frames are drawn a little smaller so the turned tips stay inside the cell
        t.append(f"rotate({fmt(tilt)} 52 66) translate(52 60) scale({fmt(1 - abs(tilt) / 150)}) translate(-52 -60)")
    if squash != 1.0:
        t.append(f"translate(52 96) scale({fmt(2 - squash)} {fmt(squash)}) translate(-52 -96)")
    if t:
        inner = f'<g transform="{" ".join(t)}">{inner}</g>'
    return defs, parts[0] + inner


def _main(name, **kw):
    def draw(w, h):
        defs, b = main_item(name, **kw)
        return doc(w, h, f'<g transform="scale({w / 104} {h / 104})">{b}</g>', defs)
    return draw


for _n in MAIN:
    add(_n + ".png", _main(_n))

# idle animations: a5 and a7 blink (frames 1, 2) and wiggle (frames 3, 4); a6 turns its petals by one step each frame
add("a5_1.png", _main("a5", blink=0.55, squash=0.97))
add("a5_2.png", _main("a5", blink=1.0, squash=0.94))
add("a5_3.png", _main("a5", tilt=-6, look=(-0.7, 0)))
add("a5_4.png", _main("a5", tilt=-12, look=(-1, 0), mouth="open"))
add("a7_1.png", _main("a7", blink=0.55, squash=0.97))
add("a7_2.png", _main("a7", blink=1.0, squash=0.94))
add("a7_3.png", _main("a7", tilt=6, look=(0.7, 0)))
add("a7_4.png", _main("a7", tilt=12, look=(1, 0), mouth="open"))
for _i in range(1, 7):
    add(f"a6_{_i}.png", _main("a6", spin=60.0 * _i / 7, look=(0.35 * math.sin(_i * math.pi / 3.5), 0)))


# ---- second chain: cut gems, no faces ------------------------------------------------------------------------

def gem(name):
    cx, cy = 52.0, 52.0
    facets = ""
    if name == "b1":  # round brilliant seen from above: an octagon
        colour = "#5fe0c0"
        outer = S.polygon(8, cx, cy, 40, -90 + 22.5)
        inner = S.polygon(8, cx, cy, 20, -90 + 22.5)
        d = S.rounded(outer, 4)
        f = [f'M{fmt(a[0])},{fmt(a[1])} L{fmt(b[0])},{fmt(b[1])}' for a, b in zip(outer, inner)]
        facets = " ".join(f) + " " + S.poly_path(inner)
    elif name == "b2":  # teardrop
        colour = "#5e9dff"
        d = (f"M{cx},{cy - 44} C{cx + 12},{cy - 24} {cx + 36},{cy - 2} {cx + 36},{cy + 16} "
             f"A36,32 0 0 1 {cx - 36},{cy + 16} C{cx - 36},{cy - 2} {cx - 12},{cy - 24} {cx},{cy - 44}Z")
        facets = (f"M{cx},{cy - 44} L{cx},{cy + 46} M{cx - 34},{cy + 12} L{cx},{cy + 2} L{cx + 34},{cy + 12} "
                  f"M{cx - 18},{cy - 14} L{cx},{cy + 2} L{cx + 18},{cy - 14}")
    elif name == "b3":  # tall rhombus
        colour = "#9d7bf5"
        p = [(cx, cy - 46), (cx + 34, cy), (cx, cy + 46), (cx - 34, cy)]
        d = S.rounded(p, 5)
        facets = (f"M{cx - 34},{cy} L{cx + 34},{cy} M{cx},{cy - 46} L{cx - 12},{cy} L{cx},{cy + 46} L{cx + 12},{cy} Z")
    elif name == "b4":  # brilliant cut from the side
        colour = "#ff7fa6"
        p = [(cx - 26, cy - 32), (cx + 26, cy - 32), (cx + 46, cy - 10), (cx, cy + 42), (cx - 46, cy - 10)]
        d = S.rounded(p, 4)
        facets = (f"M{cx - 46},{cy - 10} L{cx + 46},{cy - 10} M{cx - 26},{cy - 32} L{cx - 14},{cy - 10} L{cx},{cy - 32} "
                  f"L{cx + 14},{cy - 10} L{cx + 26},{cy - 32} M{cx - 14},{cy - 10} L{cx},{cy + 42} L{cx + 14},{cy - 10}")
    elif name == "b5":  # four-pointed shining star
        colour = "#ffcf3a"
        p = S.star(4, cx, cy, 50, 18, -90)
        d = S.rounded(p, 3)
        facets = " ".join(f"M{cx},{cy} L{fmt(x)},{fmt(y)}" for x, y in p)
    gid = "g" + name
    defs = lin(gid, [(0, S.shade(colour, 0.5)), (0.55, colour), (1, S.shade(colour, -0.2))], 0, 0, 1, 1)
    body_ = (f'<path d="{d}" fill="url(#{gid})" stroke="{INK}" stroke-width="{OUT}" stroke-linejoin="round"/>'
             f'<path d="{facets}" fill="none" stroke="#fff" stroke-opacity="0.7" stroke-width="2.2" stroke-linejoin="round"/>'
             f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="{OUT}" stroke-linejoin="round"/>')
    shine = S.sparkle(cx - 16, cy - 18, 9)
    if name == "b5":
        shine = S.sparkle(cx + 26, cy - 28, 9) + S.sparkle(cx - 28, cy + 26, 7)
    return defs, S.shadow(52, 97, 26, 4.5) + body_ + shine


def _gem(name):
    def draw(w, h):
        defs, b = gem(name)
        return doc(w, h, f'<g transform="scale({w / 104} {h / 104})">{b}</g>', defs)
    return draw


for _n in ("b1", "b2", "b3", "b4", "b5"):
    add(_n + ".png", _gem(_n))


# ---- balls -----------------------------------------------------------------------------------------------------

def beach_ball(cx, cy, r, big=False):
    cols = ["#ff5a5a", "#ffffff", "#3d8bff", "#ffffff", "#ffd447", "#ffffff"]
    out = [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#fff"/>']
    for i, c in enumerate(cols):
        a0 = math.radians(-90 + 60 * i)
        a1 = math.radians(-90 + 60 * (i + 1))
        # lens-shaped segments meeting at the poles
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        out.append(f'<path d="M{cx},{cy} L{fmt(x0)},{fmt(y0)} A{r},{r} 0 0 1 {fmt(x1)},{fmt(y1)} Z" fill="{c}"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{r * 0.22:.2f}" fill="#fff" stroke="{INK}" stroke-width="2.5"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#ballshade)" stroke="{INK}" stroke-width="{OUT}"/>')
    out.append(S.gloss(cx - r * 0.4, cy - r * 0.45, r * 0.25, r * 0.13))
    defs = rad("ballshade", [(0, "#fff", 0), (0.75, "#000", 0), (1, "#000", 0.18)], 0.42, 0.4, 0.62)
    if big:
        out.append(S.sparkle(cx + r * 0.95, cy - r * 0.9, 10, "#ffd447"))
        out.append(S.sparkle(cx - r * 0.95, cy + r * 0.7, 7, "#ffd447"))
    return defs, "".join(out)


@art("c.png")
def _c(w, h):
    defs, b = beach_ball(52, 52, 34)
    return doc(w, h, f'<g transform="scale({w / 104})">{S.shadow(52, 95, 24, 4.5)}{b}</g>', defs)


@art("cc.png")
def _cc(w, h):
    defs, b = beach_ball(52, 50, 44, big=True)
    ring = (f'<ellipse cx="52" cy="58" rx="50" ry="12" fill="none" stroke="{INK}" stroke-width="9"/>'
            f'<ellipse cx="52" cy="58" rx="50" ry="12" fill="none" stroke="#ffd447" stroke-width="4.5"/>')
    return doc(w, h, f'<g transform="scale({w / 104})">{S.shadow(52, 98, 30, 4.5)}{b}{ring}</g>', defs)


# ---- robots: a wobbling base with a face screen; the face image says where the robot looks ------------------

@art("dbase.png")
def _dbase(w, h):
    b = (f'<line x1="52" y1="18" x2="52" y2="6" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
         f'<circle cx="52" cy="7" r="6" fill="#ff6f6f" stroke="{INK}" stroke-width="3"/>'
         f'<rect x="10" y="42" width="10" height="22" rx="4" fill="#8597ad" stroke="{INK}" stroke-width="3.5"/>'
         f'<rect x="84" y="42" width="10" height="22" rx="4" fill="#8597ad" stroke="{INK}" stroke-width="3.5"/>'
         f'<rect x="30" y="84" width="14" height="14" rx="4" fill="#6d7f96" stroke="{INK}" stroke-width="3.5"/>'
         f'<rect x="60" y="84" width="14" height="14" rx="4" fill="#6d7f96" stroke="{INK}" stroke-width="3.5"/>'
         f'<rect x="17" y="17" width="70" height="70" rx="18" fill="url(#steel)" stroke="{INK}" stroke-width="{OUT}"/>'
         f'<rect x="25" y="32" width="54" height="36" rx="11" fill="#2c3650" stroke="{INK}" stroke-width="3"/>'
         f'<circle cx="25" cy="78" r="2.6" fill="{INK}" opacity="0.6"/><circle cx="79" cy="78" r="2.6" fill="{INK}" opacity="0.6"/>'
         + S.gloss(32, 24, 9, 4, -10))
    defs = lin("steel", [(0, "#d6e0ec"), (1, "#93a5bb")])
    return doc(w, h, f'<g transform="scale({w / 104})">{b}</g>', defs)


def robot_face(direction):
    """Eyes on the screen (screen spans 25..79 x 32..68). direction: None asleep, or (dx, dy)."""
    if direction is None:
        eyes = "".join(f'<path d="M{x - 8},50 Q{x},56 {x + 8},50" fill="none" stroke="#7ff3ff" stroke-width="3.5" '
                       f'stroke-linecap="round"/>' for x in (41, 63))
        zs = (f'<text x="78" y="26" font-family="DejaVu Sans" font-weight="bold" font-size="15" fill="{INK}">z</text>'
              f'<text x="88" y="16" font-family="DejaVu Sans" font-weight="bold" font-size="11" fill="{INK}">z</text>')
        return eyes + zs
    dx, dy = direction
    out = []
    for x in (41, 63):
        out.append(f'<circle cx="{x}" cy="50" r="9.5" fill="#7ff3ff"/>')
        out.append(f'<circle cx="{x + dx * 4.5}" cy="{50 + dy * 4.5}" r="4.6" fill="#1b2238"/>')
    # a chevron on the forehead points the same way, so the facing reads without colour
    cx, cy = 52, 25
    if direction == (0, -1):
        p = [(cx - 7, cy + 3), (cx, cy - 4), (cx + 7, cy + 3)]
    elif direction == (0, 1):
        p = [(cx - 7, cy - 3), (cx, cy + 4), (cx + 7, cy - 3)]
    elif direction == (1, 0):
        p = [(cx - 3, cy - 6), (cx + 4, cy), (cx - 3, cy + 6)]
    else:
        p = [(cx + 3, cy - 6), (cx - 4, cy), (cx + 3, cy + 6)]
    out.append(f'<polyline points="{pts(p)}" fill="none" stroke="#ffd447" stroke-width="4" stroke-linecap="round" '
               f'stroke-linejoin="round"/>')
    return "".join(out)


def _face(direction):
    def draw(w, h):
        return doc(w, h, f'<g transform="scale({w / 104})">{robot_face(direction)}</g>')
    return draw


add("d.png", _face(None))
add("d1.png", _face((0, -1)))
add("d2.png", _face((1, 0)))
add("d3.png", _face((0, 1)))
add("d4.png", _face((-1, 0)))


def dd_body():
    hexa = S.rounded(S.polygon(6, 52, 56, 44, 0), 10)
    b = (f'<line x1="34" y1="22" x2="26" y2="6" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
         f'<line x1="70" y1="22" x2="78" y2="6" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
         f'<circle cx="26" cy="7" r="5.5" fill="#7ff3ff" stroke="{INK}" stroke-width="3"/>'
         f'<circle cx="78" cy="7" r="5.5" fill="#7ff3ff" stroke="{INK}" stroke-width="3"/>'
         f'<path d="{hexa}" fill="url(#ddg)" stroke="{INK}" stroke-width="{OUT}" stroke-linejoin="round"/>'
         f'<rect x="24" y="38" width="56" height="30" rx="10" fill="#2c3650" stroke="{INK}" stroke-width="3"/>'
         f'<rect x="31" y="46" width="16" height="14" rx="4" fill="#7ff3ff"/><rect x="57" y="46" width="16" height="14" rx="4" fill="#7ff3ff"/>'
         f'<rect x="38" y="76" width="28" height="6" rx="3" fill="{INK}" opacity="0.55"/>'
         + S.gloss(30, 30, 9, 4, -20) + S.shadow(52, 99, 28, 4))
    defs = lin("ddg", [(0, "#ffd0a0"), (1, "#f08a3c")])
    return f"<defs>{defs}</defs>{b}"


@art("dd.png")
def _dd(w, h):
    return doc(w, h, f'<g transform="scale({w / 104})">{dd_body()}</g>')


def ddd_body():
    c = crown(52, 18)
    b = (f'<rect x="16" y="30" width="72" height="64" rx="20" fill="url(#dddg)" stroke="{INK}" stroke-width="{OUT}"/>'
         f'<g transform="translate(52 18) scale(0.5) translate(-52 -18)"><path d="{c}" fill="#ffc93c" stroke="{INK}" '
         f'stroke-width="7" stroke-linejoin="round"/></g>'
         f'<rect x="25" y="44" width="54" height="32" rx="11" fill="#2c3650" stroke="{INK}" stroke-width="3"/>'
         + "".join(S.sparkle(x, 60, 9, "#ffe27a") for x in (40, 64))
         + f'<path d="M40,84 Q52,90 64,84" fill="none" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
         + S.gloss(30, 40, 9, 4, -20))
    defs = lin("dddg", [(0, "#e7c6ff"), (1, "#9b5de5")])
    return f"<defs>{defs}</defs>{b}"


@art("ddd.png")
def _ddd(w, h):
    return doc(w, h, f'<g transform="scale({w / 104})">{ddd_body()}</g>')


# ---- blank and fallback cells -------------------------------------------------------------------------------

@art("e.png", "_n.png")
def _blank(w, h):
    return doc(w, h, "")


@art("icon.png")
def _icon(w, h):
    b = (f'<rect x="10" y="10" width="84" height="84" rx="22" fill="url(#ig)" stroke="{INK}" stroke-width="{OUT}"/>'
         f'<path d="{S.rounded(S.polygon(4, 40, 44, 18, -45), 5)}" fill="#7fd36e" stroke="{INK}" stroke-width="3"/>'
         f'<path d="{S.rounded(S.polygon(3, 66, 46, 16, -90), 4)}" fill="#6cc3f0" stroke="{INK}" stroke-width="3"/>'
         f'<path d="M30,72 L74,72" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
         f'<path d="M66,64 L76,72 L66,80" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')
    defs = lin("ig", [(0, "#fff6d8"), (1, "#ffd99a")])
    return doc(w, h, f'<g transform="scale({w / 104})">{b}</g>', defs)
