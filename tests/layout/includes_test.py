#!/usr/bin/env python3
"""The include graph of Classes/: no circle among its units, and none of the edges that must never come back.

A unit is a header with its sources: X.h with X.cpp and every X_aspect.cpp that has no header of its own.
Reads every #include of a file of Classes/ (rules/ included) and fails naming the include lines that close
a circle or make a forbidden edge.

    includes_test.py CLASSES_DIR     check the tree
    includes_test.py --self-test     check the checker on small made-up trees
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from source_tree import checker_main, made_up_tree, sources  # noqa: E402

# Quoted or angled: a file of Classes/ named either way is an edge; anything else (the engine, the standard
# library) does not resolve and is left out.
INCLUDE = re.compile(r'^\s*#\s*include\s+["<]([^">]+)[">]')

# The screens' roles. The board is every HelloWorldScene unit.
SERVICES = {"Codec", "HostCalls", "HostInbox", "LogicalWindow", "ServicesLog", "Vantor_android",
            "VantorUserDefault_android", "Immortal", "Tags", "PopupInfo", "GameManager", "Localized",
            "AlertTypes", "Navigator"}
POPUPS = {"AlertLayer", "MenuLayer", "GalleryLayer", "HelpLayer", "newbeeLayer"}
RESULTS = {"GameOver"}
TITLE = {"ModeSelect"}
# Who may know the screens by name to change scenes: the navigator's implementation and the app.
KNOWS_THE_SCREENS = {"SceneNavigator", "AppDelegate"}


def is_board(unit):
    return unit == "HelloWorldScene" or unit.startswith("HelloWorldScene_")


def forbidden(source, target):
    """Why an edge source -> target must not exist, or None."""
    if source.startswith("rules/") and not target.startswith("rules/"):
        return "the rule model builds on nothing of the game"
    if source in SERVICES and not target.startswith("rules/") and target not in SERVICES:
        return "a service includes a screen"
    if source in POPUPS and (is_board(target) or target in TITLE):
        return "a pop-up includes the board or the title"
    if source in RESULTS and is_board(target):
        return "the results include the board"
    if source not in KNOWS_THE_SCREENS and not is_board(source) and (is_board(target) or target in TITLE):
        if source not in TITLE:
            return "a screen includes another screen to change scenes (scene changes go through the navigator)"
    if source in TITLE and is_board(target):
        return "the title includes the board (scene changes go through the navigator)"
    if is_board(source) and target in TITLE:
        return "the board includes the title (scene changes go through the navigator)"
    return None


def read_tree(root):
    """{relative path: [(line number, included text)]} of every .h and .cpp under root."""
    files = {}
    for rel, path in sources(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            files[rel] = [(n, m.group(1)) for n, line in enumerate(f, 1) if (m := INCLUDE.match(line))]
    return files


def unit_of(rel, headers):
    """The unit a file belongs to: its own header's, else the longest header name it extends by "_"."""
    stem = rel.rsplit(".", 1)[0]
    if stem in headers:
        return stem
    best = None
    for h in headers:
        if stem.startswith(h + "_") and (best is None or len(h) > len(best)):
            best = h
    return best or stem


def resolve(rel, text, files):
    """The file of Classes/ an include names (beside the includer, then from Classes/), or None."""
    here = rel.rsplit("/", 1)[0] + "/" if "/" in rel else ""
    for candidate in (here + text, text):
        if candidate in files:
            return candidate
    return None


def graph(files):
    headers = {rel[:-2] for rel in files if rel.endswith(".h")}
    edges = {}  # (source unit, target unit) -> [(file, line, text)]
    units = set()
    for rel, includes in files.items():
        source = unit_of(rel, headers)
        units.add(source)
        for line, text in includes:
            target_file = resolve(rel, text, files)
            if target_file is None:
                continue
            target = unit_of(target_file, headers)
            if target != source:
                edges.setdefault((source, target), []).append((rel, line, text))
    return units, edges


def circles(units, edges):
    """Strongly connected groups of more than one unit (Tarjan, iterative)."""
    out = {u: sorted(t for (s, t) in edges if s == u) for u in units}
    index, low, on, stack, groups, counter = {}, {}, set(), [], [], [0]
    for start in sorted(units):
        if start in index:
            continue
        work = [(start, iter(out[start]))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on.add(child)
                    work.append((child, iter(out.get(child, []))))
                    advanced = True
                    break
                if child in on:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    top = stack.pop()
                    on.discard(top)
                    group.append(top)
                    if top == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def problems(root):
    files = read_tree(root)
    units, edges = graph(files)
    found = []
    for group in circles(units, edges):
        members = set(group)
        found.append("circle of %d units: %s; closed by:" % (len(group), ", ".join(group)))
        for (s, t), where in sorted(edges.items()):
            if s in members and t in members:
                found.extend('  %s:%d: #include "%s"' % w for w in where)
    for (s, t), where in sorted(edges.items()):
        why = forbidden(s, t)
        if why:
            found.extend('%s:%d: #include "%s": %s' % (w + (why,)) for w in where)
    return found


class Checker(unittest.TestCase):
    def test_a_circle_is_named_by_the_lines_that_close_it(self):
        root = made_up_tree({
            "A.h": "", "A.cpp": '#include "A.h"\n#include "B.h"\n#include <vector>\n',
            "B.h": "", "B.cpp": '#include "B.h"\n\n#include <A.h>\n',
            "C.h": '#include "A.h"\n',
        })
        found = problems(root)
        self.assertEqual(found[0], "circle of 2 units: A, B; closed by:")
        self.assertIn('  A.cpp:2: #include "B.h"', found)
        self.assertIn('  B.cpp:3: #include "A.h"', found)
        self.assertEqual(len(found), 3, found)

    def test_a_source_without_a_header_joins_the_longest_header_it_extends(self):
        files = {
            "HelloWorldScene.h": "", "HelloWorldScene_view.h": "",
            "HelloWorldScene.cpp": '#include "HelloWorldScene_view.h"\n',
            "HelloWorldScene_view_effects.cpp": '#include "HelloWorldScene_view.h"\n',
        }
        self.assertEqual(problems(made_up_tree(files)), [])
        # The view's aspect reaching back up closes a circle of the view's unit, not of its own.
        files["HelloWorldScene_view_effects.cpp"] += '#include "HelloWorldScene.h"\n'
        found = problems(made_up_tree(files))
        self.assertEqual(found[0], "circle of 2 units: HelloWorldScene, HelloWorldScene_view; closed by:")
        self.assertIn('  HelloWorldScene_view_effects.cpp:2: #include "HelloWorldScene.h"', found)

    def test_forbidden_edges(self):
        cases = [
            ("GameManager.cpp", "AlertLayer.h", "a service includes a screen"),
            ("AlertLayer.cpp", "HelloWorldScene.h", "a pop-up includes the board or the title"),
            ("MenuLayer.cpp", "ModeSelect.h", "a pop-up includes the board or the title"),
            ("GameOver.cpp", "HelloWorldScene_input.h", "the results include the board"),
            ("ModeSelect.cpp", "HelloWorldScene.h", "the title includes the board"),
            ("HelloWorldScene.cpp", "ModeSelect.h", "the board includes the title"),
            ("rules/Board.cpp", "GameManager.h", "the rule model builds on nothing of the game"),
        ]
        for source, target, why in cases:
            with self.subTest(source=source, target=target):
                files = {source: '#include "%s"\n' % target, target: ""}
                files.setdefault(source.rsplit(".", 1)[0] + ".h", "")
                found = problems(made_up_tree(files))
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith('%s:1: #include "%s": %s' % (source, target, why)), found)

    def test_allowed_edges(self):
        files = {
            "SceneNavigator.cpp": '#include "ModeSelect.h"\n#include "HelloWorldScene.h"\n',
            "HelloWorldScene.cpp": '#include "GameOver.h"\n#include "MenuLayer.h"\n#include "rules/Board.h"\n',
            "ModeSelect.cpp": '#include "MenuLayer.h"\n#include "Navigator.h"\n',
            "GameManager.cpp": '#include "Navigator.h"\n#include "rules/Board.h"\n',
            "rules/Board.cpp": '#include "rules/Board.h"\n#include "Grid.h"\n',
        }
        for name in ("SceneNavigator", "ModeSelect", "HelloWorldScene", "GameOver", "MenuLayer", "Navigator",
                     "GameManager", "rules/Board", "rules/Grid"):
            files.setdefault(name + ".h", "")
        self.assertEqual(problems(made_up_tree(files)), [])


def check(root):
    found = problems(root)
    for line in found:
        print(line)
    print("includes of %d files of Classes/ read" % len(read_tree(root)))
    return len(found)


if __name__ == "__main__":
    checker_main("includes_test.py CLASSES_DIR | --self-test", check)
