"""Geometry shared by the art: rounded polygons, stars, faces."""
import math

from .svg import INK, fmt, pts


def polygon(n, cx, cy, r, rot=-90.0):
    return [(cx + r * math.cos(math.radians(rot + 360.0 * i / n)), cy + r * math.sin(math.radians(rot + 360.0 * i / n)))
            for i in range(n)]


def star(n, cx, cy, r_out, r_in, rot=-90.0):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded(points, radius):
    """Closed path through the points with each corner rounded by a quadratic curve."""
    n = len(points)
    d = []
    for i in range(n):
        p0 = points[i - 1]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1 = math.hypot(*v1)
        l2 = math.hypot(*v2)
        r = min(radius, l1 / 2.2, l2 / 2.2)
        a = (p1[0] + v1[0] / l1 * r, p1[1] + v1[1] / l1 * r)
        b = (p1[0] + v2[0] / l2 * r, p1[1] + v2[1] / l2 * r)
        d.append(("M" if i == 0 else "L") + f"{fmt(a[0])},{fmt(a[1])}")
        d.append(f"Q{fmt(p1[0])},{fmt(p1[1])} {fmt(b[0])},{fmt(b[1])}")
    return "".join(d) + "Z"


def poly_path(points):
    return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in points) + "Z"


def rotate_pts(points, cx, cy, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def face(cx, cy, scale=1.0, blink=0.0, look=(0.0, 0.0), mouth="smile", cheeks=True):
    """Cute face: blink 0 open .. 1 closed; look shifts the pupils (-1..1)."""
    s = scale
    ex = 11 * s
    out = []
    for sx in (-1, 1):
        x = cx + sx * ex + look[0] * 3 * s
        y = cy - 3 * s + look[1] * 3 * s
        if blink >= 0.95:
            out.append(f'<path d="M{fmt(x - 5 * s)},{fmt(y)} Q{fmt(x)},{fmt(y + 4 * s)} {fmt(x + 5 * s)},{fmt(y)}" '
                       f'fill="none" stroke="{INK}" stroke-width="{fmt(2.6 * s)}" stroke-linecap="round"/>')
        else:
            ry = 6.2 * s * (1 - blink)
            out.append(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(4.8 * s)}" ry="{fmt(max(ry, 1.2))}" fill="{INK}"/>')
            if blink < 0.5:
                out.append(f'<circle cx="{fmt(x + 1.6 * s)}" cy="{fmt(y - 2.2 * s)}" r="{fmt(1.7 * s)}" fill="#fff"/>')
    my = cy + 8 * s
    if mouth == "smile":
        out.append(f'<path d="M{fmt(cx - 6 * s)},{fmt(my)} Q{fmt(cx)},{fmt(my + 6 * s)} {fmt(cx + 6 * s)},{fmt(my)}" '
                   f'fill="none" stroke="{INK}" stroke-width="{fmt(2.6 * s)}" stroke-linecap="round"/>')
    elif mouth == "open":
        out.append(f'<path d="M{fmt(cx - 6 * s)},{fmt(my - 1 * s)} Q{fmt(cx)},{fmt(my + 10 * s)} {fmt(cx + 6 * s)},{fmt(my - 1 * s)} Z" '
                   f'fill="#e8587a" stroke="{INK}" stroke-width="{fmt(2.2 * s)}" stroke-linejoin="round"/>')
    elif mouth == "o":
        out.append(f'<ellipse cx="{fmt(cx)}" cy="{fmt(my + 1.5 * s)}" rx="{fmt(3 * s)}" ry="{fmt(3.6 * s)}" fill="{INK}"/>')
    if cheeks:
        for sx in (-1, 1):
            out.append(f'<ellipse cx="{fmt(cx + sx * 19 * s)}" cy="{fmt(cy + 5 * s)}" rx="{fmt(4.5 * s)}" '
                       f'ry="{fmt(3 * s)}" fill="#ff6b8a" opacity="0.35"/>')
    return "".join(out)


def shadow(cx, cy, rx, ry=6):
    return f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="{INK}" opacity="0.16"/>'


def gloss(cx, cy, rx, ry, rot=-25):
    return (f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="#fff" opacity="0.45" '
            f'transform="rotate({rot} {fmt(cx)} {fmt(cy)})"/>')


def sparkle(cx, cy, r, fill="#fff", opacity=1.0):
    p = star(4, cx, cy, r, r * 0.28, rot=-90)
    return f'<polygon points="{pts(p)}" fill="{fill}" opacity="{opacity}"/>'


def shade(hex_colour, f):
    """Lighter (f > 0) or darker (f < 0) variant of a colour."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if f >= 0:
        r, g, b = (int(c + (255 - c) * f) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + f)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"
