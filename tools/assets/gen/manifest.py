"""Reads manifest.txt, the one list of every file under Resources/."""
import os
from dataclasses import dataclass

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MANIFEST = os.path.join(HERE, "manifest.txt")


@dataclass(frozen=True)
class Entry:
    kind: str  # png, strip, mp3, plist, ttf
    name: str
    width: int = 0  # image size in pixels (for a strip: the whole strip)
    height: int = 0
    glyph_width: int = 0
    glyph_height: int = 0
    chars: str = ""
    via: str = ""  # set when no code names the file (e.g. a particle texture)
    section: str = ""  # the heading comment the entry stands under


def load(path=MANIFEST):
    entries = []
    seen = set()
    section = ""
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            if raw.startswith("# ") and lineno > 3:
                section = raw[2:].strip()
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            kind, name = parts[0], parts[1]
            rest = parts[2:]
            via = ""
            for p in list(rest):
                if p.startswith("via="):
                    via = p[4:]
                    rest.remove(p)
            if name in seen:
                raise ValueError(f"{path}:{lineno}: {name} listed twice")
            seen.add(name)
            if kind == "png":
                w, h = (int(v) for v in rest[0].split("x"))
                entries.append(Entry(kind, name, w, h, via=via, section=section))
            elif kind == "strip":
                gw, gh = (int(v) for v in rest[0].split("x"))
                chars = rest[1]
                entries.append(Entry(kind, name, gw * len(chars), gh, gw, gh, chars, via, section))
            elif kind in ("mp3", "plist", "ttf"):
                entries.append(Entry(kind, name, via=via, section=section))
            else:
                raise ValueError(f"{path}:{lineno}: unknown kind {kind}")
    return entries


def images(entries):
    return [e for e in entries if e.kind in ("png", "strip")]
