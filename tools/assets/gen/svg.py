"""Small SVG building helpers and a text layout that wraps and sizes text to a box, refusing text that cannot fit."""
from . import fonts

FAMILY = "DejaVu Sans, Noto Sans CJK SC"
INK = "#3b3552"  # outline and text colour shared by all art


class TextDoesNotFit(Exception):
    pass


def doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<defs>{defs}</defs>{body}</svg>')


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def lin(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' if len(st) == 2 else
                f'<stop offset="{o}" stop-color="{c}" stop-opacity="{st[2]}"/>'
                for st in stops for o, c in [st[:2]])
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def rad(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{st[0]}" stop-color="{st[1]}"' +
                (f' stop-opacity="{st[2]}"' if len(st) > 2 else "") + "/>" for st in stops)
    f = ""
    if fx is not None:
        f = f' fx="{fx}" fy="{fy}"'
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}"{f}>{s}</radialGradient>'


# ---- text layout -------------------------------------------------------------------------------------------

_CLOSING = set("，。！？、：；）」』》…,.!?:;)%")
_OPENING = set("（「『《(")


def _tokens(text):
    """Break opportunities: after spaces in Latin text, between CJK characters, never before closing marks, never
    inside a word the text marks with braces ("{卡住了}": a Chinese word the line must not cut)."""
    toks = []
    cur = ""
    glued = False
    for ch in text:
        if ch == "{":
            if cur and (fonts.is_cjk(cur[-1]) or cur[-1] == " ") and cur[-1] not in _OPENING:
                toks.append(cur)
                cur = ""
            glued = True
        elif ch == "}":
            glued = False
        elif glued:
            cur += ch
        elif ch == " ":
            cur += ch
            toks.append(cur)
            cur = ""
        elif fonts.is_cjk(ch) and ch not in _CLOSING:
            if cur and cur[-1] not in _OPENING:
                toks.append(cur)
                cur = ""
            cur += ch
        elif ch in _CLOSING and cur == "" and toks:
            toks[-1] += ch
        else:
            if cur and fonts.is_cjk(cur[-1]) and cur[-1] not in _OPENING and ch not in _CLOSING:
                toks.append(cur)
                cur = ""
            cur += ch
    if cur:
        toks.append(cur)
    return toks


def wrap(text, size, width, bold=True):
    f = fonts.font(bold)
    lines = []
    for para in text.split("\n"):
        line = ""
        for tok in _tokens(para):
            trial = line + tok
            if line and f.width(trial.rstrip(), size) > width:
                lines.append(line.rstrip())
                line = tok.lstrip()
            else:
                line = trial
        lines.append(line.rstrip())
    return lines


def _balance(text, size, width, bold, lines):
    """Narrows the wrap width while the line count stays the same, so no line is left with a lone word."""
    if len(lines) < 2:
        return lines
    best = lines
    w = width
    while w > width * 0.5:
        w -= 4
        trial = wrap(text, size, w, bold)
        if len(trial) != len(lines):
            break
        best = trial
    return best


def fit(text, width, height, max_size, min_size, line_height=1.25, bold=True, max_lines=None):
    """Largest font size whose wrapped lines fit the box; raises TextDoesNotFit below min_size."""
    size = max_size
    f = fonts.font(bold)
    while size >= min_size:
        lines = wrap(text, size, width, bold)
        ok = all(f.width(l, size) <= width for l in lines)
        ok = ok and len(lines) * size * line_height <= height
        if max_lines is not None:
            ok = ok and len(lines) <= max_lines
        if ok:
            return size, _balance(text, size, width, bold, lines)
        size -= 1
    raise TextDoesNotFit(f"{text!r} does not fit {width}x{height} at {min_size}px")


def text_lines(lines, size, cx, cy, fill=INK, bold=True, line_height=1.25, anchor="middle", stroke=None,
               stroke_width=0, x=None, opacity=1.0):
    """Lines centred vertically on cy; horizontally centred on cx (or started at x with anchor start)."""
    n = len(lines)
    total = n * size * line_height
    top = cy - total / 2
    weight = "bold" if bold else "normal"
    st = ""
    if stroke:
        st = (f' stroke="{stroke}" stroke-width="{fmt(stroke_width)}" stroke-linejoin="round" '
              f'paint-order="stroke"')
    out = []
    px = cx if x is None else x
    for i, l in enumerate(lines):
        base = top + size * line_height * (i + 0.5) + size * 0.36
        out.append(f'<text x="{fmt(px)}" y="{fmt(base)}" font-family="{FAMILY}" font-size="{fmt(size)}" '
                   f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}"{st} opacity="{opacity}">'
                   f'{esc(l)}</text>')
    return "".join(out)


def text_box(text, x, y, w, h, max_size, min_size, fill=INK, bold=True, line_height=1.25, stroke=None,
             stroke_width=0, anchor="middle", max_lines=None):
    """Text wrapped and sized into the box (x, y top-left, w x h)."""
    pad = stroke_width
    size, lines = fit(text, w - 2 * pad, h - 2 * pad, max_size, min_size, line_height, bold, max_lines)
    if anchor == "middle":
        return text_lines(lines, size, x + w / 2, y + h / 2, fill, bold, line_height, "middle", stroke,
                          stroke_width)
    return text_lines(lines, size, 0, y + h / 2, fill, bold, line_height, "start", stroke, stroke_width,
                      x=x + pad)


def text_size(text, size, bold=True):
    return fonts.font(bold).width(text, size)
