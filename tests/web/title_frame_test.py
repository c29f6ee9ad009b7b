#!/usr/bin/env python3
"""The title screen as the game built for wasm32 draws it (headless backend, in a chromium page) against the
native build's picture of the same frame: the same size, and at most 1% of the pixels more than 8 levels
apart in any channel, the tolerance the GL ES agreement test holds the renderers to. The page reads the
game's resources and fonts only.
Usage: title_frame_test.py NATIVE_FRAME FRAME_WASM RESOURCES SCRATCH CHROMIUM_RUNNER..."""

import os
import subprocess
import sys
import unittest

NATIVE = WASM = RESOURCES = SCRATCH = None
RUNNER = []
FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"]


def rgba(png):
    """The picture's size and RGBA bytes, as ImageMagick reads it."""
    size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, check=True, text=True)
    w, h = map(int, size.stdout.split())
    raw = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    return w, h, raw


class TitleAsWasm(unittest.TestCase):

    def test_the_title_looks_as_the_native_build_draws_it(self):
        for language in ["en", "zh-cn"]:
            with self.subTest(language=language):
                self.compare(language)

    def compare(self, language):
        os.makedirs(SCRATCH, exist_ok=True)
        native_png = os.path.join(SCRATCH, "native-%s.png" % language)
        wasm_png = os.path.join(SCRATCH, "wasm-%s.png" % language)
        done = subprocess.run([NATIVE, native_png, language], capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        readable = []
        for base, _, names in os.walk(RESOURCES):
            for name in names:
                readable += ["--file", os.path.join(base, name)]
        for font in FONTS:
            readable += ["--file", font]
        done = subprocess.run(RUNNER + readable + [WASM, "-", language], capture_output=True, timeout=240)
        with open(wasm_png, "wb") as f:
            f.write(done.stdout)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace")[-3000:])
        w, h, expected = rgba(native_png)
        self.assertEqual((w, h), (640, 1136))
        self.assertEqual(rgba(wasm_png)[:2], (w, h))
        actual = rgba(wasm_png)[2]
        differing = largest = 0
        for i in range(0, len(expected), 4):
            d = max(abs(expected[i + c] - actual[i + c]) for c in range(4))
            largest = max(largest, d)
            differing += d > 8
        print("%s: %d of %d pixels differ by more than 8 levels; largest difference %d"
              % (language, differing, w * h, largest))
        self.assertLessEqual(differing, w * h // 100)
        colours = len(set(expected[i:i + 4] for i in range(0, len(expected), 4 * 97)))
        self.assertGreater(colours, 50, "the native title drew next to nothing")


if __name__ == "__main__":
    NATIVE, WASM, RESOURCES, SCRATCH = sys.argv[1:5]
    RUNNER = sys.argv[5:]
    unittest.main(argv=[sys.argv[0]])
