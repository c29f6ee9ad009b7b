#!/usr/bin/env python3
"""The engine's libraries built for wasm32 (scripts/build-wasm-libs) against the machine's: every picture of
the game decodes to the same pixels, the labels' fonts draw the same text (English and Chinese, one line and
wrapped, in the sizes the screens use), and libxml2 reads and writes a settings-like document the same way.
Usage: engine_libraries_test.py NATIVE_PROBE PROBE_WASM RESOURCES node|chromium RUNNER..."""

import glob
import os
import subprocess
import sys
import unittest

NATIVE = WASM = RESOURCES = WHERE = None
RUNNER = []

FONTS = ["fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"]
TEXTS = [(0, 24, "Gold: 1,250  Moves: 150"), (1, 40, "AVATAR WAVE Ty."), (0, 30, "A line\nand the next one"),
         (2, 28, "金币不足，是否购买？"), (2, 44, "继续 Continue 150")]
DOCUMENT = ('<?xml version="1.0" encoding="UTF-8"?>\n<userDefaultRoot><gold>200</gold>'
            '<name>player \u00e9\u4e2d</name><g1_saved>1,2,3,-1</g1_saved></userDefaultRoot>')


class EngineLibrariesAsWasm(unittest.TestCase):

    def test_pictures_text_and_documents_come_out_the_same(self):
        pictures = sorted(glob.glob(os.path.join(RESOURCES, "**", "*.png"), recursive=True))
        self.assertGreater(len(pictures), 100, "the game's pictures are not in " + RESOURCES)
        fonts = [f if os.path.isabs(f) else os.path.join(RESOURCES, f) for f in FONTS]
        args = []
        for p in pictures:
            args += ["--png", p]
        for font, size, text in TEXTS:
            args += ["--text", fonts[font], str(size), text]
        args += ["--xml", DOCUMENT]
        readable = []
        if WHERE == "chromium":
            for f in pictures + fonts:
                readable += ["--file", f]
        native = subprocess.run([NATIVE] + args, capture_output=True, timeout=240)
        wasm = subprocess.run(RUNNER + readable + [WASM] + args, capture_output=True, timeout=240)
        self.assertEqual(native.returncode, 0, native.stderr.decode(errors="replace"))
        self.assertEqual(wasm.returncode, 0, wasm.stderr.decode(errors="replace")[-2000:])
        expected, actual = native.stdout.decode().splitlines(), wasm.stdout.decode().splitlines()
        self.assertEqual(len(actual), len(expected))
        self.assertNotIn("failed", native.stdout.decode())
        for e, a in zip(expected, actual):
            self.assertEqual(a, e)


if __name__ == "__main__":
    NATIVE, WASM, RESOURCES, WHERE, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
    unittest.main(argv=[sys.argv[0]])
