#!/usr/bin/env python3
"""Stored keys are written by the rule model (Classes/rules/) and the game manager's sound switches only.

Any other file of Classes/ that calls a settings setter (set...ForKey) fails the check, with its line; the
settings store itself defines them.

    stored_keys_test.py CLASSES_DIR     check the tree
    stored_keys_test.py --self-test     check the checker on a small made-up tree
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from source_tree import checker_main, made_up_tree, sources  # noqa: E402

SETTER = re.compile(r"\bset(Bool|Integer|String|Float|Double)ForKey\s*\(")
# Who may write: the rule model, the game manager (its music and sound switches), and the store, which
# defines the setters.
ALLOWED_FILES = {"GameManager.cpp", "VantorUserDefault_android.cpp", "VantorUserDefault_android.h"}


def writers(root):
    found = []
    for rel, path in sources(root):
        if rel.startswith("rules/") or rel in ALLOWED_FILES:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = line.split("//", 1)[0]
                if SETTER.search(code):
                    found.append("%s:%d: %s" % (rel, number, line.strip()))
    return sorted(found)


class Checker(unittest.TestCase):
    def test_writers_outside_the_rules_and_the_switches_are_named(self):
        root = made_up_tree({
            "rules/Profile.cpp": 'settings.setIntegerForKey("gold", 200);\n',
            "GameManager.cpp": 'settings->setBoolForKey("soundOn", true);\n',
            "AlertLayer.cpp": '// setBoolForKey in a comment is fine\nstore->setBoolForKey("newbee", true);\n',
            "GameOver.cpp": 'int gold = store().getIntegerForKey("gold", 0);\n',
        })
        self.assertEqual(writers(root), ['AlertLayer.cpp:2: store->setBoolForKey("newbee", true);'])


def check(root):
    found = writers(root)
    for line in found:
        print(line + ": a stored key written outside the rule model")
    return len(found)


if __name__ == "__main__":
    checker_main("stored_keys_test.py CLASSES_DIR | --self-test", check)
