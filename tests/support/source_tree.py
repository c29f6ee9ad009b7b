"""Trees of C++ sources as the layout checkers read them, and small made-up ones to check the checkers on."""

import os
import sys
import tempfile
import unittest


def sources(root):
    """(path relative to root with "/", path) of every .h and .cpp under root, each folder's in name order."""
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def made_up_tree(files):
    """A fresh temporary folder holding {relative path: text}."""
    root = tempfile.mkdtemp()
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return root


def checker_main(usage, check):
    """A layout checker's command line: --self-test runs the test cases of the script; a folder, `check` on it,
    which prints what it finds and returns how many problems it found; the exit status says whether any."""
    if sys.argv[1:] == ["--self-test"]:
        unittest.main(module="__main__", argv=[sys.argv[0]])
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        sys.exit("usage: " + usage)
    found = check(sys.argv[1])
    print("%d passed, %d failed" % (0 if found else 1, 1 if found else 0))
    sys.exit(1 if found else 0)
