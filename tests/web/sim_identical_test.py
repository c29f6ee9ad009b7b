#!/usr/bin/env python3
"""The simulator built for wasm32 plays the same games as the native one: for each command line, the same
standard output and error, byte for byte, and the same exit status. Seeds past 32 bits and the refusals
cover what a 32-bit long would change. Usage: sim_identical_test.py NATIVE_SIM SIM_WASM RUNNER..."""

import subprocess
import sys
import unittest

NATIVE = WASM = None
RUNNER = []

COMMAND_LINES = [
    [],
    ["--games", "300"],
    ["--strategy", "random", "--games", "300", "--seed", "1766000000"],
    ["--games", "20", "--seed", "4294967301"],
    ["--strategy=random", "--games=25", "--seed=-7"],
    ["--games", "0"],
    ["--seed", "99999999999999999999"],
    ["--help"],
]


def run(command):
    done = subprocess.run(command, capture_output=True, timeout=240)
    return done.returncode, done.stdout, done.stderr


class SimulatorAsWasm(unittest.TestCase):

    def test_prints_what_the_native_simulator_prints(self):
        for args in COMMAND_LINES:
            with self.subTest(args=args):
                native = run([NATIVE] + args)
                self.assertTrue(native[1] + native[2], "the native simulator printed nothing")
                wasm = run(RUNNER + [WASM] + args)
                self.assertEqual(wasm[0], native[0], "exit status; wasm stderr: %r" % wasm[2][-2000:])
                self.assertEqual(wasm[2], native[2], "standard error")
                self.assertTrue(wasm[1] == native[1], "standard output differs:\n%s" % first_difference(
                    native[1], wasm[1]))

def first_difference(expected, actual):
    a, b = expected.decode(errors="replace").splitlines(), actual.decode(errors="replace").splitlines()
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return "line %d:\n native %s\n wasm   %s" % (i + 1, x, y)
    return "native has %d lines, wasm %d" % (len(a), len(b))


if __name__ == "__main__":
    NATIVE, WASM, RUNNER = sys.argv[1], sys.argv[2], sys.argv[3:]
    unittest.main(argv=[sys.argv[0]])
