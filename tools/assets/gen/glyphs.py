"""Digit strips for the engine's character-map labels: one row of equal cells, first glyph at the left."""
from . import fonts, manifest
from .registry import add
from .svg import FAMILY, INK, doc, fmt

# fill, outline and a lighter top for each strip; shown over busy art, so every strip has an outline
STYLE = {
    "number_score.png": ("#ffffff", INK, "#fff6c8"),
    "number_moves.png": ("#ffffff", "#2f7d4a", "#c9ffd9"),
    "number_coin.png": ("#ffe27a", INK, "#fff6c8"),
    "number_ic.png": ("#ffffff", None, "#ffffff"),
    "number_green.png": ("#6fe08f", "#1f6b3a", "#d7ffe2"),
    "number_cb.png": ("#ffb347", INK, "#ffe3b3"),
    "number_cw.png": ("#ffffff", INK, "#ffffff"),
    "number_coinb.png": ("#ffd447", INK, "#fff6c8"),
    "number_dazhao.png": ("#ffffff", "#7a2fd8", "#f0dcff"),
}

SHOWN_AS = {":": "+", ";": "分"}

# strips whose cells are far taller than wide: their digits are drawn smaller rather than squeezed below this
# much of their own width (the results' per-row gold)
MIN_SQUEEZE = {"number_coinb.png": 0.75}


def _strip(entry):
    fill, outline, top = STYLE[entry.name]

    def draw(w, h):
        gw, gh = entry.glyph_width, entry.glyph_height
        sw = 0 if outline is None else max(2.0, gh / 14)
        out = []
        gid = "gs"
        defs = (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
                f'<stop offset="1" stop-color="{fill}"/></linearGradient>')
        f = fonts.font(True)
        for i, ch in enumerate(entry.chars):
            shown = SHOWN_AS.get(ch, ch)
            cjk = shown == "分"
            # as tall as the cell allows, then narrowed to fit its width; placed by its own advance and clipped
            # to its cell, so no glyph ever bleeds into its neighbour
            size = (gh - 2 * sw) / (0.95 if cjk else 0.76)
            adv = f.width(shown, size)
            sx = min(1.0, (gw - 2 * sw - 2) / adv)
            least = MIN_SQUEEZE.get(entry.name, 0)
            if sx < least:
                size *= sx / least
                adv = f.width(shown, size)
                sx = least
            x0 = gw * i + (gw - adv * sx) / 2
            base = gh / 2 + size * (0.36 if cjk else 0.365)
            st = ""
            if outline:
                st = (f' stroke="{outline}" stroke-width="{fmt(sw * 2 / sx)}" stroke-linejoin="round" '
                      f'paint-order="stroke"')
            defs += f'<clipPath id="c{i}"><rect x="{gw * i}" y="0" width="{gw}" height="{gh}"/></clipPath>'
            out.append(f'<g clip-path="url(#c{i})"><g transform="translate({fmt(x0)} {fmt(base)}) scale({fmt(sx)} 1)">'
                       f'<text x="0" y="0" font-family="{FAMILY}" font-weight="bold" font-size="{fmt(size)}" '
                       f'fill="url(#{gid})"{st}>{shown}</text></g></g>')
        return doc(w, h, "".join(out), defs)
    return draw


for _e in manifest.load():
    if _e.kind == "strip":
        add(_e.name, _strip(_e))
