"""Advance widths read straight from the fonts, so text can be laid out and checked to fit before rendering."""
import struct

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# Characters the Latin font lacks are drawn by Noto Sans CJK, whose ideographs and full-width signs are 1 em.
CJK_ADVANCE = 1.0


class Font:
    def __init__(self, path):
        data = open(path, "rb").read()
        num_tables = struct.unpack(">H", data[4:6])[0]
        tables = {}
        for i in range(num_tables):
            tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
            tables[tag.decode()] = (off, length)
        head = tables["head"][0]
        self.units = struct.unpack(">H", data[head + 18: head + 20])[0]
        hhea = tables["hhea"][0]
        num_hmetrics = struct.unpack(">H", data[hhea + 34: hhea + 36])[0]
        hmtx = tables["hmtx"][0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i: hmtx + 4 * i + 2])[0] for i in range(num_hmetrics)]
        self.cmap = self._read_cmap(data, tables["cmap"][0])

    @staticmethod
    def _read_cmap(data, base):
        n = struct.unpack(">H", data[base + 2: base + 4])[0]
        best = None
        for i in range(n):
            pid, eid, off = struct.unpack(">HHI", data[base + 4 + 8 * i: base + 12 + 8 * i])
            fmt = struct.unpack(">H", data[base + off: base + off + 2])[0]
            if pid == 3 and eid in (1, 10) and fmt == 4 and best is None:
                best = base + off
        cmap = {}
        t = best
        seg2 = struct.unpack(">H", data[t + 6: t + 8])[0]
        ends = t + 14
        starts = ends + seg2 + 2
        deltas = starts + seg2
        ranges = deltas + seg2
        for s in range(seg2 // 2):
            end = struct.unpack(">H", data[ends + 2 * s: ends + 2 * s + 2])[0]
            start = struct.unpack(">H", data[starts + 2 * s: starts + 2 * s + 2])[0]
            delta = struct.unpack(">h", data[deltas + 2 * s: deltas + 2 * s + 2])[0]
            roff = struct.unpack(">H", data[ranges + 2 * s: ranges + 2 * s + 2])[0]
            for c in range(start, end + 1):
                if c == 0xFFFF:
                    continue
                if roff == 0:
                    g = (c + delta) & 0xFFFF
                else:
                    a = ranges + 2 * s + roff + 2 * (c - start)
                    g = struct.unpack(">H", data[a: a + 2])[0]
                    if g:
                        g = (g + delta) & 0xFFFF
                if g:
                    cmap[c] = g
        return cmap

    def width(self, text, size):
        """Width in pixels of one line at the given font size (no kerning: a slight over-estimate)."""
        total = 0.0
        for ch in text:
            g = self.cmap.get(ord(ch))
            if g is None:
                total += CJK_ADVANCE
            else:
                adv = self.advances[min(g, len(self.advances) - 1)]
                total += adv / self.units
        return total * size


_cache = {}


def font(bold=True):
    path = DEJAVU_BOLD if bold else DEJAVU
    if path not in _cache:
        _cache[path] = Font(path)
    return _cache[path]


def is_cjk(ch):
    return ord(ch) >= 0x2E80
