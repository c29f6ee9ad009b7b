"""Trees of C++ sources as the layout checkers read them, and small made-up ones to check the checkers on."""

import os
import tempfile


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
