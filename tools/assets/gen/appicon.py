"""The desktop icon: the crown of the main chain on a rounded tile, drawn in a 104-point square. Small sizes
drop the details a few pixels cannot carry (face, gems, gloss) and draw the outlines thicker, so the shape
still reads at 16 pixels."""
from . import items
from . import shapes as S
from .svg import INK, doc, fmt, lin

SIZES = (16, 32, 48, 64, 128, 256, 512)
NAME = "slidemerge"


def _tile(outline):
    return (f'<rect x="6" y="6" width="92" height="92" rx="22" fill="url(#tile)" stroke="{INK}" '
            f'stroke-width="{fmt(outline)}"/>')


def _plain_crown(outline, gems):
    """The crown's outline and band alone, for sizes where a face would be a smudge."""
    colour = items.MAIN["a8"]
    cx, cy = 52.0, 58.0
    defs, body = items.body(items.crown(cx, cy), colour, "crown")
    body = body.replace(f'stroke-width="{items.OUT}"', f'stroke-width="{fmt(outline)}"')
    band = (f'<rect x="{fmt(cx - 40)}" y="{fmt(cy + 18)}" width="80" height="12" rx="4" '
            f'fill="{S.shade(colour, -0.25)}" stroke="{INK}" stroke-width="{fmt(outline * 0.75)}"/>')
    tips = ""
    if gems:
        for gx, gy, gc in ((-45, cy - 24, "#6cc3f0"), (0, cy - 40, "#ff6f6f"), (45, cy - 24, "#7fd36e")):
            tips += (f'<circle cx="{fmt(cx + gx)}" cy="{fmt(gy)}" r="8" fill="{gc}" stroke="{INK}" '
                     f'stroke-width="{fmt(outline * 0.6)}"/>')
    return defs, body + band + tips


def svg(size):
    """The icon for a square of `size` pixels; None gives the scalable drawing (every detail)."""
    px = 104 / size if size else 0  # one pixel in drawing units
    defs = lin("tile", [(0, "#fff6d8"), (1, "#ffd99a")])
    if size and size <= 32:
        outline = max(4.5, (1.0 if size <= 16 else 1.3) * px)
        cdefs, crown = _plain_crown(outline, gems=size > 16)
        body = _tile(outline) + f'<g transform="translate(52 54) scale(0.9) translate(-52 -54)">{crown}</g>'
    else:
        cdefs, crown = items.main_item("a8")
        body = _tile(4.5) + f'<g transform="translate(52 54) scale(0.86) translate(-52 -54)">{crown}</g>'
    w = size or 256
    return doc(w, w, f'<g transform="scale({fmt(w / 104)})">{body}</g>', defs + cdefs)
