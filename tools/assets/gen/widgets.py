"""Panels, buttons and text images shared by the screens."""
from . import shapes as S
from .svg import INK, doc, fit, fmt, lin, text_box, text_lines

PANEL = "#fff8ec"
PANEL_EDGE = "#f1dfc4"


def panel(w, h, ribbon=None, ribbon_y=0, ribbon_h=0, colour="#ff9f4a", radius=36):
    """Cream panel with an optional coloured ribbon (top y and height in SVG coordinates) for the heading."""
    out = [f'<rect x="6" y="12" width="{w - 12}" height="{h - 16}" rx="{radius}" fill="{INK}" opacity="0.3"/>',
           f'<rect x="4" y="4" width="{w - 8}" height="{h - 14}" rx="{radius}" fill="url(#pnl)" stroke="{INK}" stroke-width="5"/>',
           f'<rect x="16" y="16" width="{w - 32}" height="{h - 38}" rx="{radius - 12}" fill="none" stroke="{PANEL_EDGE}" stroke-width="4"/>']
    if ribbon:
        out.append(f'<rect x="{ribbon}" y="{ribbon_y}" width="{w - 2 * ribbon}" height="{ribbon_h}" rx="{ribbon_h / 2}" '
                   f'fill="{colour}" stroke="{INK}" stroke-width="4.5"/>'
                   f'<rect x="{ribbon + 14}" y="{ribbon_y + 7}" width="{w - 2 * ribbon - 28}" height="{ribbon_h * 0.3:.1f}" '
                   f'rx="{ribbon_h * 0.15:.1f}" fill="#fff" opacity="0.3"/>')
    defs = lin("pnl", [(0, "#fffdf7"), (1, PANEL)])
    return defs, "".join(out)


def button(w, h, colour, pressed, icon=""):
    """Pill button; the pressed image is darker and sits lower, with no shadow under it."""
    dy = 5 if pressed else 0
    c = S.shade(colour, -0.22) if pressed else colour
    out = []
    if not pressed:
        out.append(f'<rect x="4" y="11" width="{w - 8}" height="{h - 14}" rx="{(h - 14) / 2}" fill="{INK}" opacity="0.35"/>')
    out.append(f'<rect x="4" y="{4 + dy}" width="{w - 8}" height="{h - 14}" rx="{(h - 14) / 2}" fill="url(#bt)" stroke="{INK}" '
               f'stroke-width="4.5"/>')
    out.append(f'<rect x="18" y="{10 + dy}" width="{w - 36}" height="{(h - 14) * 0.28:.1f}" rx="{(h - 14) * 0.14:.1f}" fill="#fff" '
               f'opacity="{0.22 if pressed else 0.4}"/>')
    if icon:
        out.append(f'<g transform="translate(0 {dy})">{icon}</g>')
    defs = lin("bt", [(0, S.shade(c, 0.25)), (1, c)])
    return doc(w, h, "".join(out), defs)


def round_btn(w, h, colour, pressed, icon):
    dy = 4 if pressed else 0
    c = S.shade(colour, -0.22) if pressed else colour
    r = min(w, h) / 2 - 6
    out = []
    if not pressed:
        out.append(f'<circle cx="{w / 2}" cy="{h / 2 + 2}" r="{r}" fill="{INK}" opacity="0.35"/>')
    out.append(f'<g transform="translate(0 {dy - 2})"><circle cx="{w / 2}" cy="{h / 2}" r="{r}" fill="url(#rb)" stroke="{INK}" '
               f'stroke-width="4.5"/>{S.gloss(w * 0.38, h * 0.3, r * 0.35, r * 0.16)}{icon}</g>')
    defs = lin("rb", [(0, S.shade(c, 0.25)), (1, c)])
    return doc(w, h, "".join(out), defs)


def caption(text, w, h, size=40, min_size=18):
    """Button caption: white bold with a dark outline, on one line."""
    return doc(w, h, text_box(text, 0, 0, w, h, size, min_size, fill="#ffffff", stroke=INK, stroke_width=5, max_lines=1))


def heading(text, w, h, size=52, fill="#ffffff"):
    return doc(w, h, text_box(text, 0, 0, w, h, size, 20, fill=fill, stroke=INK, stroke_width=7, max_lines=1))


def message(title, body, w, h, title_size=36, body_size=30, title_colour="#e0573b", min_body=23):
    """A heading line and a wrapped body, together sized to the box and centred in it; refuses text that would
    have to shrink below min_body to fit (unreadable on a phone)."""
    pad = 8
    for scale in [x / 100 for x in range(100, 44, -4)]:
        ts = round(title_size * scale)
        bs = round(body_size * scale)
        if bs < min_body:
            break
        try:
            ts_, tl = fit(title, w - 2 * pad, h, ts, ts, 1.2, True)
            if body:
                bs_, bl = fit(body, w - 2 * pad, h, bs, bs, 1.3, False)
            else:
                bl, bs_ = [], bs
        except Exception:
            continue
        gap = bs_ * 0.45 if body else 0
        total = len(tl) * ts_ * 1.2 + gap + len(bl) * bs_ * 1.3
        if total <= h - 2 * pad:
            top = (h - total) / 2
            out = text_lines(tl, ts_, w / 2, top + len(tl) * ts_ * 1.2 / 2, fill=title_colour, bold=True, line_height=1.2)
            if bl:
                by = top + len(tl) * ts_ * 1.2 + gap
                out += text_lines(bl, bs_, w / 2, by + len(bl) * bs_ * 1.3 / 2, fill=INK, bold=False, line_height=1.3)
            return doc(w, h, out)
    raise ValueError(f"message {title!r} does not fit {w}x{h}")


def arrow(cx, cy, size, direction, fill="#fff"):
    """Chunky arrow pointing right (direction 1) or left (-1)."""
    d = direction
    p = [(cx - d * size * 0.55, cy - size * 0.2), (cx, cy - size * 0.2), (cx, cy - size * 0.5), (cx + d * size * 0.6, cy),
         (cx, cy + size * 0.5), (cx, cy + size * 0.2), (cx - d * size * 0.55, cy + size * 0.2)]
    return f'<path d="{S.rounded(p, 3)}" fill="{fill}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'


def fmt_(v):
    return fmt(v)
