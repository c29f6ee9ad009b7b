"""The nine collection treasures, each with its own silhouette, drawn in a 200-point box."""
import math

from . import shapes as S
from .registry import add, art
from .svg import INK, doc, fmt, lin, rad

W = 6  # outline at 200-point scale


def treasure(k):
    """SVG defs and body of treasure k (1..9) centred in 0..200."""
    if k == 1:  # moon lantern
        defs = lin("t1", [(0, "#ffb36b"), (1, "#f0603c")])
        b = (f'<rect x="84" y="20" width="32" height="18" rx="5" fill="#ffc93c" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M100,8 L100,20" stroke="{INK}" stroke-width="{W}" stroke-linecap="round"/>'
             f'<ellipse cx="100" cy="100" rx="66" ry="62" fill="url(#t1)" stroke="{INK}" stroke-width="{W}"/>'
             + "".join(f'<path d="M100,38 Q{100 + dx},100 100,162" fill="none" stroke="{INK}" stroke-width="3" opacity="0.5"/>'
                       for dx in (-70, -35, 35, 70))
             + f'<path d="M118,72 A30,30 0 1 0 118,128 A24,24 0 1 1 118,72Z" fill="#fff3b0" stroke="{INK}" stroke-width="4"/>'
             f'<rect x="84" y="160" width="32" height="16" rx="5" fill="#ffc93c" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M92,176 L88,196 M100,176 L100,198 M108,176 L112,196" stroke="#ff6f6f" stroke-width="5" stroke-linecap="round"/>')
    elif k == 2:  # golden trophy
        defs = lin("t2", [(0, "#fff0a0"), (1, "#f0a818")])
        b = (f'<path d="M58,52 C20,52 22,108 70,110" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round"/>'
             f'<path d="M142,52 C180,52 178,108 130,110" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round"/>'
             f'<path d="M58,52 C20,52 22,108 70,110" fill="none" stroke="#ffd447" stroke-width="6" stroke-linecap="round"/>'
             f'<path d="M142,52 C180,52 178,108 130,110" fill="none" stroke="#ffd447" stroke-width="6" stroke-linecap="round"/>'
             f'<path d="M50,30 L150,30 L146,80 C142,118 120,132 100,134 C80,132 58,118 54,80Z" fill="url(#t2)" stroke="{INK}" '
             f'stroke-width="{W}" stroke-linejoin="round"/>'
             f'<rect x="88" y="132" width="24" height="26" fill="#f0a818" stroke="{INK}" stroke-width="{W}"/>'
             f'<rect x="60" y="156" width="80" height="24" rx="6" fill="#a0643c" stroke="{INK}" stroke-width="{W}"/>'
             + S.sparkle(100, 76, 20, "#fff"))
    elif k == 3:  # star compass
        defs = rad("t3", [(0, "#ffffff"), (1, "#bfe6ff")])
        needle = S.star(4, 100, 104, 60, 14, -90)
        b = (f'<circle cx="100" cy="104" r="78" fill="#7a5cff" stroke="{INK}" stroke-width="{W}"/>'
             f'<circle cx="100" cy="104" r="62" fill="url(#t3)" stroke="{INK}" stroke-width="4"/>'
             f'<circle cx="100" cy="20" r="12" fill="none" stroke="{INK}" stroke-width="{W}"/>'
             + "".join(f'<circle cx="{fmt(100 + 52 * math.cos(math.radians(a)))}" cy="{fmt(104 + 52 * math.sin(math.radians(a)))}" '
                       f'r="3" fill="{INK}"/>' for a in range(0, 360, 30))
             + f'<path d="{S.poly_path(needle)}" fill="#ff6f6f" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
             f'<path d="M100,44 L114,104 L100,104Z M100,164 L86,104 L100,104Z" fill="#fff" opacity="0.6"/>'
             f'<circle cx="100" cy="104" r="8" fill="#ffd447" stroke="{INK}" stroke-width="3"/>')
    elif k == 4:  # crystal ball
        defs = rad("t4", [(0, "#f3e6ff"), (0.6, "#b98cff"), (1, "#6a3fd8")], 0.4, 0.35, 0.7)
        b = (f'<path d="M52,186 L64,150 L136,150 L148,186Z" fill="#a0643c" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
             f'<circle cx="100" cy="88" r="70" fill="url(#t4)" stroke="{INK}" stroke-width="{W}"/>'
             + S.sparkle(100, 90, 26, "#fff") + S.sparkle(132, 60, 12, "#fff") + S.sparkle(72, 120, 9, "#fff")
             + S.gloss(70, 52, 18, 9, -35))
    elif k == 5:  # treasure chest
        defs = lin("t5", [(0, "#d79256"), (1, "#9b5a2c")])
        b = (f'<path d="M30,88 C30,36 170,36 170,88Z" fill="url(#t5)" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
             f'<rect x="30" y="88" width="140" height="84" rx="8" fill="url(#t5)" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M64,48 L64,172 M136,48 L136,172" stroke="#ffc93c" stroke-width="12"/>'
             f'<path d="M64,48 L64,172 M136,48 L136,172" stroke="{INK}" stroke-width="3" opacity="0.4"/>'
             f'<rect x="86" y="78" width="28" height="34" rx="6" fill="#ffd447" stroke="{INK}" stroke-width="5"/>'
             f'<circle cx="100" cy="92" r="5" fill="{INK}"/><path d="M100,94 L100,104" stroke="{INK}" stroke-width="4"/>'
             + S.sparkle(40, 40, 14, "#ffd447") + S.sparkle(168, 32, 10, "#ffd447"))
    elif k == 6:  # hourglass
        defs = lin("t6", [(0, "#eaf6ff"), (1, "#bfe0ff")])
        b = (f'<rect x="40" y="14" width="120" height="20" rx="6" fill="#a0643c" stroke="{INK}" stroke-width="{W}"/>'
             f'<rect x="40" y="166" width="120" height="20" rx="6" fill="#a0643c" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M56,34 C56,80 92,86 92,100 C92,114 56,120 56,166 L144,166 C144,120 108,114 108,100 C108,86 144,80 144,34Z" '
             f'fill="url(#t6)" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
             f'<path d="M72,62 L128,62 C122,80 104,86 100,96 C96,86 78,80 72,62Z" fill="#ffd447"/>'
             f'<path d="M100,100 L100,140" stroke="#ffd447" stroke-width="4"/>'
             f'<path d="M64,164 C70,140 130,140 136,164Z" fill="#ffd447"/>'
             f'<path d="M56,34 C56,80 92,86 92,100 C92,114 56,120 56,166 L144,166 C144,120 108,114 108,100 C108,86 144,80 144,34Z" '
             f'fill="none" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
             + S.gloss(70, 54, 6, 14, 0))
    elif k == 7:  # magic key: a round bow with a heart in it
        defs = lin("t7", [(0, "#fff0a0"), (1, "#f0a818")], 0, 0, 1, 1)
        heart = ("M58,116 C50,110 36,102 36,90 C36,82 43,78 49,79 C53,80 56,83 58,86 "
                 "C60,83 63,80 67,79 C73,78 80,82 80,90 C80,102 66,110 58,116Z")
        b = (f'<g transform="translate(8 -6) rotate(-35 104 100)">'
             f'<rect x="84" y="90" width="98" height="22" rx="8" fill="url(#t7)" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M146,110 L146,138 L160,138 L160,110 M166,110 L166,130 L180,130 L180,110" fill="#f0a818" stroke="{INK}" '
             f'stroke-width="5" stroke-linejoin="round"/>'
             f'<circle cx="58" cy="100" r="40" fill="url(#t7)" stroke="{INK}" stroke-width="{W}"/>'
             f'<circle cx="58" cy="100" r="26" fill="#fff6d8" stroke="{INK}" stroke-width="4"/>'
             f'<path d="{heart}" transform="translate(0 -4)" fill="#ff7eb6" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/></g>'
             + S.sparkle(150, 44, 16, "#ffd447") + S.sparkle(40, 160, 10, "#ffd447"))
    elif k == 8:  # lucky bell
        defs = lin("t8", [(0, "#fff0a0"), (1, "#f0a818")])
        b = (f'<path d="M100,18 L100,34" stroke="{INK}" stroke-width="{W}" stroke-linecap="round"/>'
             f'<circle cx="100" cy="16" r="9" fill="#ff6f6f" stroke="{INK}" stroke-width="4"/>'
             f'<path d="M100,34 C60,34 52,70 52,104 C52,134 40,142 30,152 L170,152 C160,142 148,134 148,104 C148,70 140,34 100,34Z" '
             f'fill="url(#t8)" stroke="{INK}" stroke-width="{W}" stroke-linejoin="round"/>'
             f'<circle cx="100" cy="164" r="15" fill="#ffd447" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M55,116 L145,116" stroke="{INK}" stroke-width="16"/><path d="M57,116 L143,116" stroke="#ff6f6f" stroke-width="9"/>'
             + S.gloss(78, 64, 8, 18, 15))
    elif k == 9:  # little rocket
        defs = lin("t9", [(0, "#ffffff"), (1, "#d8e2ee")], 0, 0, 1, 0)
        b = (f'<path d="M100,190 C86,170 88,156 100,146 C112,156 114,170 100,190Z" fill="#ffd447" stroke="{INK}" stroke-width="4"/>'
             f'<path d="M62,150 L50,178 L86,160Z M138,150 L150,178 L114,160Z" fill="#ff6f6f" stroke="{INK}" stroke-width="{W}" '
             f'stroke-linejoin="round"/>'
             f'<path d="M100,12 C136,40 142,100 128,160 L72,160 C58,100 64,40 100,12Z" fill="url(#t9)" stroke="{INK}" '
             f'stroke-width="{W}" stroke-linejoin="round"/>'
             f'<path d="M100,12 C112,22 120,34 124,48 L76,48 C80,34 88,22 100,12Z" fill="#ff6f6f" stroke="{INK}" stroke-width="4"/>'
             f'<circle cx="100" cy="90" r="20" fill="#6cc3f0" stroke="{INK}" stroke-width="{W}"/>'
             f'<path d="M88,84 Q92,76 100,76" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round"/>'
             f'<path d="M100,146 L100,160" stroke="{INK}" stroke-width="4"/>')
    return defs, b


def sized(k, size, x, y):
    defs, b = treasure(k)
    s = size / 200
    return defs, f'<g transform="translate({fmt(x)} {fmt(y)}) scale({fmt(s)})">{b}</g>'


def _board(k):
    def draw(w, h):
        # on the board a collection item sits on a golden disc, so it reads as "done" and never groups
        defs, b = sized(k, 82, 11, 9)
        disc = (f'<circle cx="52" cy="52" r="47" fill="url(#cg)" stroke="{INK}" stroke-width="3.5"/>')
        defs += rad("cg", [(0, "#fffbe6"), (0.8, "#ffe9a8"), (1, "#ffd36b")])
        return doc(w, h, f'<g transform="scale({w / 104})">{disc}{b}</g>', defs)
    return draw


def _grid(k):
    def draw(w, h):
        defs, b = sized(k, 132, 18, 16)
        frame = (f'<rect x="5" y="5" width="158" height="158" rx="26" fill="url(#gg)" stroke="{INK}" stroke-width="5"/>')
        defs += rad("gg", [(0, "#ffffff"), (1, "#ffe7b3")])
        return doc(w, h, f'<g transform="scale({w / 168})">{frame}{b}</g>', defs)
    return draw


def _large(k):
    def draw(w, h):
        # the picture stands 72 points right of the window centre, so the treasure is drawn left of the
        # image centre and lands in the middle of the screen
        defs, b = sized(k, 272, 4, 34)
        # glow and rays fade out before the nearest image edge (140 points away), so no straight cut shows
        glow = '<circle cx="140" cy="170" r="138" fill="url(#lg)"/>'
        defs += rad("lg", [(0, "#fff6c8", 1), (0.6, "#ffe08a", 0.55), (1, "#ffe08a", 0)])
        defs += ('<radialGradient id="rf" gradientUnits="userSpaceOnUse" cx="140" cy="170" r="138">'
                 '<stop offset="0.3" stop-color="#ffffff" stop-opacity="0.6"/>'
                 '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>')
        rays = "".join(
            f'<path d="M140,170 L{fmt(140 + 150 * math.cos(math.radians(a - 6)))},{fmt(170 + 150 * math.sin(math.radians(a - 6)))} '
            f'L{fmt(140 + 150 * math.cos(math.radians(a + 6)))},{fmt(170 + 150 * math.sin(math.radians(a + 6)))}Z" fill="url(#rf)"/>'
            for a in range(0, 360, 30))
        num = (f'<circle cx="364" cy="62" r="38" fill="#ffd447" stroke="{INK}" stroke-width="5"/>'
               f'<text x="364" y="80" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" font-size="48" '
               f'fill="{INK}">{k}</text>')
        sp = S.sparkle(330, 200, 18, "#ffd447") + S.sparkle(380, 270, 12, "#ffd447") + S.sparkle(300, 300, 9, "#ffd447")
        clip = '<clipPath id="lc"><rect width="424" height="340"/></clipPath>'
        return doc(w, h, f'<g clip-path="url(#lc)">{glow}{rays}</g>{b}{sp}{num}', defs + clip)
    return draw


for _k in range(1, 10):
    add(f"gallerys{_k}.png", _board(_k))
    add(f"gallery{_k}.png", _grid(_k))
    add(f"galleryb{_k}.png", _large(_k))


@art("x.png")
def _x(w, h):
    # the results row for collection items made in the game: a golden chest of treasures
    defs, b = sized(5, 84, 10, 14)
    defs2, b2 = sized(2, 44, 56, 0)
    return doc(w, h, f'<g transform="scale({w / 104})">{b2}{b}{S.sparkle(18, 18, 8, "#ffd447")}</g>', defs + defs2)
