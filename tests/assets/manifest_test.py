#!/usr/bin/env python3
"""Checks Resources/ against the asset manifest: every listed file exists and decodes with the listed size,
glyph strips have the width of their glyph count, particle descriptions parse and name existing textures, no
file is there that the manifest does not list, and every asset name written as a literal in the C++ sources
exists.

usage: manifest_test.py --resources DIR --sources REPO_ROOT
"""
import argparse
import os
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

ARGS = None


def load_manifest(repo):
    sys.path.insert(0, os.path.join(repo, "tools", "assets"))
    from gen import manifest  # the single list of asset files, shared with the generator
    return manifest.load()


def png_info(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    w, h, depth, colour = struct.unpack(">IIBB", data[16:26])
    return w, h, depth, colour


# MPEG-1/2 layer III bitrates (kbit/s) and sample rates, enough to walk the frames
_BITRATES = {3: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
             2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
             0: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}
_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def mp3_frames(data):
    """Number of consecutive valid layer III frames from the first sync, or 0."""
    i = 0
    if data[:3] == b"ID3":
        size = data[6:10]
        i = 10 + ((size[0] << 21) | (size[1] << 14) | (size[2] << 7) | size[3])
    frames = 0
    while i + 4 <= len(data):
        b1, b2, b3 = data[i + 1], data[i + 2], data[i + 3]
        if data[i] != 0xFF or (b1 & 0xE0) != 0xE0:
            break
        version = (b1 >> 3) & 3
        layer = (b1 >> 1) & 3
        br_idx = b2 >> 4
        sr_idx = (b2 >> 2) & 3
        if version == 1 or layer != 1 or br_idx in (0, 15) or sr_idx == 3:
            break
        bitrate = _BITRATES[version][br_idx] * 1000
        rate = _RATES[version][sr_idx]
        pad = (b2 >> 1) & 1
        length = (144 if version == 3 else 72) * bitrate // rate + pad
        i += length
        frames += 1
    return frames


class ManifestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.entries = load_manifest(ARGS.sources)
        cls.by_name = {e.name: e for e in cls.entries}
        cls.res = ARGS.resources

    def read(self, name):
        with open(os.path.join(self.res, name), "rb") as f:
            return f.read()

    def test_every_listed_file_exists(self):
        missing = [e.name for e in self.entries if not os.path.isfile(os.path.join(self.res, e.name))]
        self.assertEqual(missing, [])

    def test_images_decode_at_their_size(self):
        bad = []
        for e in self.entries:
            if e.kind not in ("png", "strip"):
                continue
            info = png_info(self.read(e.name))
            if info is None:
                bad.append(f"{e.name}: not a PNG")
            elif info[:2] != (e.width, e.height):
                bad.append(f"{e.name}: {info[0]}x{info[1]}, listed {e.width}x{e.height}")
            elif info[2] != 8 or info[3] not in (2, 6):
                bad.append(f"{e.name}: depth {info[2]} colour type {info[3]}")
        self.assertEqual(bad, [])

    def test_glyph_strips_are_one_row_of_their_glyphs(self):
        bad = []
        for e in self.entries:
            if e.kind != "strip":
                continue
            w, h = png_info(self.read(e.name))[:2]
            if w != e.glyph_width * len(e.chars) or h != e.glyph_height:
                bad.append(f"{e.name}: {w}x{h} for {len(e.chars)} glyphs of {e.glyph_width}x{e.glyph_height}")
        self.assertEqual(bad, [])
        # the layouts the labels rely on
        strips = {e.name: e for e in self.entries if e.kind == "strip"}
        self.assertEqual(strips["number_score.png"].chars, "0123456789:;")
        self.assertEqual(strips["number_moves.png"].chars, "0123456789:")
        self.assertEqual(strips["number_dazhao.png"].chars, "123")

    def test_sounds_are_mp3_frames(self):
        bad = [e.name for e in self.entries if e.kind == "mp3" and mp3_frames(self.read(e.name)) < 3]
        self.assertEqual(bad, [])
        names = {e.name for e in self.entries if e.kind == "mp3"}
        self.assertEqual(names, {f"{i}_sound.mp3" for i in range(1, 19)} | {"bgm.mp3"})

    def test_particle_descriptions_parse_and_name_existing_textures(self):
        used = set()
        for e in self.entries:
            if e.kind != "plist":
                continue
            root = ET.fromstring(self.read(e.name))
            self.assertEqual(root.tag, "emitter", e.name)
            tex = root.get("texture")
            self.assertIn(tex, self.by_name, f"{e.name} uses {tex}")
            used.add(tex)
            self.assertIn(root.get("blend", "normal"), ("normal", "additive"), e.name)
            for child in root:
                for v in ([child.text] if child.text and child.text.strip() else []) + list(child.attrib.values()):
                    float(v)  # every value is a number
        via_particles = {e.name for e in self.entries if e.via == "particles"}
        self.assertEqual(via_particles, used, "particle textures listed and used differ")

    def test_no_unlisted_files(self):
        extra = []
        for root, _, files in os.walk(self.res):
            for f in files:
                rel = os.path.relpath(os.path.join(root, f), self.res)
                if rel not in self.by_name:
                    extra.append(rel)
        self.assertEqual(sorted(extra), [])

    def test_language_pairs_are_complete(self):
        names = set(self.by_name)
        lonely = [n for n in names if n[:3] in ("en_", "cn_") and ("cn_" + n[3:] if n[:3] == "en_" else "en_" + n[3:]) not in names]
        self.assertEqual(sorted(lonely), [])

    def test_font_is_truetype(self):
        data = self.read("fonts/DejaVuSans.ttf")
        self.assertIn(data[:4], (b"\x00\x01\x00\x00", b"true"))

    def test_asset_literals_in_sources_exist(self):
        """String literals in the C++ sources that name an asset file must name a listed file (or both halves
        of a language pair). Names built at run time (formats, concatenated pieces) are the code's own tests'."""
        names = set(self.by_name)
        bad = []
        scanned = 0
        for top in ("Classes", "engine", "platform", "jni"):
            base = os.path.join(ARGS.sources, top)
            if not os.path.isdir(base):
                continue
            for root, _, files in os.walk(base):
                for f in sorted(files):
                    if not f.endswith((".cpp", ".h", ".hpp", ".cc")):
                        continue
                    path = os.path.join(root, f)
                    scanned += 1
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        text = fh.read()
                    for lit, line, joined in string_literals(text):
                        if not ASSET_NAME.fullmatch(lit) or joined or lit in NOT_ASSETS:
                            continue
                        if lit in names or ("en_" + lit in names and "cn_" + lit in names):
                            continue
                        bad.append(f"{os.path.relpath(path, ARGS.sources)}:{line}: {lit}")
        self.assertGreater(scanned, 0, "no C++ sources found under " + ARGS.sources)
        self.assertEqual(bad, [])


# a plain file name with an asset extension; formats (%i) and paths are built names, not literal ones
ASSET_NAME = re.compile(r"[A-Za-z0-9_]+\.(?:png|mp3|plist)")
# literals that look like asset names but are not files the game loads
NOT_ASSETS = {
    "emitter.plist",  # the document name the particle parser hands to libxml2
}


def string_literals(text):
    """(literal, line, joined) for every string literal outside comments; joined is true when the literal is
    glued to other text with + (a piece of a name built at run time)."""
    out = []
    i, n, line = 0, len(text), 1
    last_token = ""
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            last_token = "'"
        elif c == '"':
            if i > 0 and text[i - 1] == "R":  # raw strings are never asset names here; skip to the closing quote
                j = text.find(")" + text[i + 1:text.find("(", i)] + '"', i)
                j = n if j < 0 else j + 1
                line += text.count("\n", i, j)
                i = j + 1
                continue
            j = i + 1
            buf = []
            while j < n and text[j] != '"' and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n:
                    buf.append(text[j:j + 2])
                    j += 2
                else:
                    buf.append(text[j])
                    j += 1
            k = j + 1
            while k < n and text[k] in " \t":
                k += 1
            joined = last_token == "+" or (k < n and text[k] == "+")
            out.append(("".join(buf), line, joined))
            i = j + 1
            last_token = '"'
        else:
            if not c.isspace():
                last_token = c
            i += 1
    return out


class CheckerTest(unittest.TestCase):
    """The checks above are only as good as these readers: a few cases where a loose reader would pass bad data."""

    def test_literal_scanner(self):
        cases = [
            ('auto a = "a1.png";', [("a1.png", False)]),
            ('// "commented.png"\nauto b = "b1.png";', [("b1.png", False)]),
            ('/* "block.png" */ f("c.png");', [("c.png", False)]),
            ('name = base + "_1.png";', [("_1.png", True)]),
            ('name = "a5" + std::string("x");', [("a5", True), ("x", False)]),
            ('s = "say \\"hi\\".png";', [('say \\"hi\\".png', False)]),
            ("c = '\"'; d = \"d.png\";", [("d.png", False)]),
        ]
        for src, want in cases:
            got = [(lit, joined) for lit, _, joined in string_literals(src)]
            self.assertEqual(got, want, src)
        self.assertEqual([line for _, line, _ in string_literals('x\n"a.png"\n\n"b.png"')], [2, 4])

    def test_png_reader_rejects_other_data(self):
        self.assertIsNone(png_info(b"GIF89a" + bytes(40)))
        good = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 104, 52, 8, 6, 0, 0, 0)
        self.assertEqual(png_info(good), (104, 52, 8, 6))

    def test_mp3_reader_needs_a_chain_of_frames(self):
        # MPEG-1 layer III, 64 kbit/s, 44.1 kHz: 208-byte frames
        frame = bytes([0xFF, 0xFB, 0x50, 0x00]) + bytes(204)
        self.assertEqual(mp3_frames(frame * 5), 5)
        self.assertEqual(mp3_frames(b"ID3\x03\x00\x00\x00\x00\x00\x0a" + bytes(10) + frame * 2), 2)
        self.assertEqual(mp3_frames(b"RIFF" + bytes(400)), 0)
        self.assertEqual(mp3_frames(bytes([0xFF, 0xFB, 0xF0, 0x00]) + bytes(300)), 0)  # bad bitrate index


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--resources", required=True)
    ap.add_argument("--sources", required=True)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
