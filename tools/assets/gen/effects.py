"""Merge flashes, explosion, appearance glows and the combo banner."""
import math

from . import shapes as S
from .registry import add
from .svg import INK, doc, fmt, pts, rad


def _ease(t):
    return 1 - (1 - t) ** 2


# appearance glow for a freshly merged item: a soft halo ring with sparkles, shown for 1 s then faded
START_COLOURS = {"a4_start": "#ffb36b", "b3_start": "#b49bff", "b4_start": "#ff9fbf",
                 "a5_start": "#ff8f8f", "a6_start": "#d9a6ff", "a7_start": "#ff9fcb"}


def _start(name):
    c = START_COLOURS[name]

    def draw(w, h):
        defs = rad("sg", [(0, "#ffffff", 0), (0.55, "#ffffff", 0), (0.7, c, 0.85), (0.85, "#ffffff", 0.6), (1, "#ffffff", 0)])
        b = f'<circle cx="68" cy="68" r="66" fill="url(#sg)"/>'
        for i, a in enumerate(range(0, 360, 60)):
            r = 58 if i % 2 else 50
            b += S.sparkle(68 + r * math.cos(math.radians(a + 30)), 68 + r * math.sin(math.radians(a + 30)),
                           9 if i % 2 else 6, "#fff8c8")
        return doc(w, h, f'<g transform="scale({w / 136})">{b}</g>', defs)
    return draw


for _n in START_COLOURS:
    add(_n + ".png", _start(_n))


def _ring_flash(i, n, colour, kind):
    """Frame i of n of a burst centred in a 208 box: a ring that grows and thins, with flying bits."""
    t = (i - 1) / (n - 1)
    e = _ease(t)
    cx = cy = 104
    out = []
    ring_r = 30 + 62 * e
    width = 22 * (1 - t) + 3
    op = 1.0 - 0.75 * t
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{fmt(ring_r)}" fill="none" stroke="{colour}" stroke-width="{fmt(width)}" '
               f'opacity="{fmt(op)}"/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{fmt(ring_r)}" fill="none" stroke="#fff" stroke-width="{fmt(width * 0.35)}" '
               f'opacity="{fmt(op)}"/>')
    if i <= 2:
        out.append(f'<circle cx="{cx}" cy="{cy}" r="{fmt(46 - 10 * i)}" fill="#fff" opacity="{fmt(0.8 - 0.3 * i)}"/>')
    for k in range(8):
        a = math.radians(22.5 + 45 * k)
        d = 40 + 58 * e
        x, y = cx + d * math.cos(a), cy + d * math.sin(a)
        r = 11 * (1 - t) + 3
        if kind == "spark":
            out.append(S.sparkle(x, y, r * 1.4, "#fff8c8", op))
            out.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r * 0.35)}" fill="{colour}" opacity="{fmt(op)}"/>')
        elif kind == "diamond":
            p = [(x, y - r * 1.3), (x + r * 0.8, y), (x, y + r * 1.3), (x - r * 0.8, y)]
            p = S.rotate_pts(p, x, y, math.degrees(a) + 90)
            out.append(f'<polygon points="{pts(p)}" fill="{colour}" stroke="#fff" stroke-width="2" opacity="{fmt(op)}"/>')
        else:  # bubbles
            out.append(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r * 1.1)}" fill="#fff" fill-opacity="0.5" stroke="{colour}" '
                       f'stroke-width="3" opacity="{fmt(op)}"/>')
    return "".join(out)


def _flash(prefix, colour, kind):
    for i in range(1, 6):
        def draw(w, h, i=i):
            return doc(w, h, f'<g transform="scale({w / 208})">{_ring_flash(i, 5, colour, kind)}</g>')
        add(f"{prefix}{i}.png", draw)


_flash("g", "#4fd18b", "spark")     # main chain merges
_flash("r", "#ff5d8f", "diamond")   # second chain, robots
_flash("y", "#ffc93c", "bubble")    # the big ball


def _boss(i):
    """Collection item flash: golden rays turn and grow, then fade. The board removes the flash after five
    frames' time, so the whole burst plays in frames 1 to 5; 6 to 8 are a faint tail."""
    def draw(w, h):
        t = (i - 1) / 4
        grow = _ease(min(1.0, t * 1.5))
        fade = 1.0 if t < 0.5 else max(0.08, 1.0 - (t - 0.5) / 0.5 * 0.75)
        if i > 5:
            fade = 0.25 * (8.5 - i) / 3.5
        cx = cy = 156
        out = [f'<circle cx="{cx}" cy="{cy}" r="{fmt(40 + 100 * grow)}" fill="url(#bg)" opacity="{fmt(fade)}"/>']
        for k in range(12):
            a = k * 30 + i * 7
            r1 = 30 + 20 * grow
            r2 = 60 + 92 * grow
            a1, a2 = math.radians(a - 5), math.radians(a + 5)
            p = [(cx + r1 * math.cos(a1), cy + r1 * math.sin(a1)), (cx + r2 * math.cos(math.radians(a)), cy + r2 * math.sin(math.radians(a))),
                 (cx + r1 * math.cos(a2), cy + r1 * math.sin(a2))]
            out.append(f'<polygon points="{pts(p)}" fill="#ffd447" opacity="{fmt(0.85 * fade)}"/>')
        for k in range(6):
            a = math.radians(k * 60 + 30 + i * 11)
            d = 50 + 90 * grow
            out.append(S.sparkle(cx + d * math.cos(a), cy + d * math.sin(a), 16 * max(0.3, 1.2 - t), "#fff8c8", fade))
        defs = rad("bg", [(0, "#ffffff", 0.95), (0.5, "#ffe27a", 0.7), (1, "#ffe27a", 0)])
        return doc(w, h, f'<g transform="scale({w / 312})">{"".join(out)}</g>', defs)
    return draw


for _i in range(1, 9):
    add(f"boss_{_i}.png", _boss(_i))


def _bz(i):
    """Bomb explosion: flash, fireball, then smoke puffs drifting out."""
    def draw(w, h):
        t = (i - 1) / 5
        cx = cy = 104
        out = []
        if i == 1:
            out.append(S.sparkle(cx, cy, 70, "#fff6b0"))
            out.append(f'<circle cx="{cx}" cy="{cy}" r="34" fill="#fff" />')
        else:
            fire_r = 40 + 40 * t
            fop = max(0.0, 1.0 - t * 1.1)
            puffs = []
            for k in range(8):
                a = math.radians(k * 45 + 10)
                d = 30 + 62 * t
                r = 20 + 10 * math.sin(k * 1.7) + 8 * t
                puffs.append(f'<circle cx="{fmt(cx + d * math.cos(a))}" cy="{fmt(cy + d * math.sin(a))}" r="{fmt(r)}" '
                             f'fill="#b9b3c9" stroke="{INK}" stroke-width="3" opacity="{fmt(min(1.0, 0.4 + t) * (1.0 - 0.5 * t))}"/>')
            out.append("".join(puffs))
            out.append(f'<path d="{S.rounded(S.star(9, cx, cy, fire_r * 1.15, fire_r * 0.75, i * 13), 6)}" fill="#ff7a2e" '
                       f'stroke="{INK}" stroke-width="3" opacity="{fmt(fop)}"/>')
            out.append(f'<circle cx="{cx}" cy="{cy}" r="{fmt(fire_r * 0.62)}" fill="#ffd447" opacity="{fmt(fop)}"/>')
            out.append(f'<circle cx="{cx}" cy="{cy}" r="{fmt(fire_r * 0.3)}" fill="#fff" opacity="{fmt(fop)}"/>')
        return doc(w, h, f'<g transform="scale({w / 208})">{"".join(out)}</g>')
    return draw


for _i in range(1, 7):
    add(f"bz_{_i}.png", _bz(_i))


def _combo0(w, h):
    # backdrop of the cascade banner: a soft light behind the count and the stars
    defs = rad("cb", [(0, "#ffffff", 0.85), (0.6, "#fff6c8", 0.45), (1, "#fff6c8", 0)])
    return doc(w, h, '<ellipse cx="160" cy="128" rx="158" ry="126" fill="url(#cb)"/>', defs)


add("combo_0.png", _combo0)


def _combo(n):
    """Cascade banner: a ribbon holding one star per extra pass (1..5), warmer colours as it grows."""
    colours = ["#6cc3f0", "#7fd36e", "#ffc93c", "#ff9f4a", "#ff5d8f"]

    def draw(w, h):
        c = colours[n - 1]
        rib = (f'<path d="M14,30 L40,30 L40,78 L14,78 L26,54Z" fill="{S.shade(c, -0.25)}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
               f'<path d="M306,30 L280,30 L280,78 L306,78 L294,54Z" fill="{S.shade(c, -0.25)}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
               f'<rect x="34" y="16" width="252" height="60" rx="14" fill="{c}" stroke="{INK}" stroke-width="4.5"/>')
        gap = 46
        x0 = 160 - gap * (n - 1) / 2
        stars = ""
        for k in range(n):
            p = S.star(5, x0 + gap * k, 47, 21, 9.5)
            stars += f'<path d="{S.rounded(p, 2)}" fill="#fff6b0" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
        return doc(w, h, rib + stars)
    return draw


for _i in range(1, 6):
    add(f"combo_{_i}.png", _combo(_i))
