#!/usr/bin/env python3
"""The rules version moves with the rules' output. The simulator's fixed games (expected/, which the
sim_games tests hold the rules to, byte for byte) are digested; rules_versions.txt lists every rules
version with the digest of its games. The current digest must be the last line's, under the version
Classes/rules/RulesVersion.h names: games that changed need a new version, or old replays would play
under rules they were not made with.
Usage: rules_version_test.py SOURCE_DIR"""

import hashlib
import os
import re
import sys


def digest(expected):
    h = hashlib.sha256()
    for name in sorted(os.listdir(expected)):
        if name.endswith(".jsonl"):
            h.update(name.encode() + b"\0")
            with open(os.path.join(expected, name), "rb") as f:
                h.update(f.read())
    return h.hexdigest()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    src = sys.argv[1]
    header = open(os.path.join(src, "Classes/rules/RulesVersion.h")).read()
    m = re.search(r"kRulesVersion\s*=\s*(\d+)", header)
    if not m:
        print("FAIL Classes/rules/RulesVersion.h names no kRulesVersion")
        return 1
    version = int(m.group(1))
    table = []
    for line in open(os.path.join(src, "tests/sim/rules_versions.txt")):
        line = line.split("#", 1)[0].split()
        if line:
            table.append((int(line[0]), line[1]))
    now = digest(os.path.join(src, "tests/sim/expected"))
    failures = []
    versions = [v for v, _ in table]
    if versions != sorted(set(versions)):
        failures.append("rules_versions.txt: the versions do not rise line by line: %s" % versions)
    if len({d for _, d in table}) != len(table):
        failures.append("rules_versions.txt: one digest under two versions")
    if not table or table[-1] != (version, now):
        known = dict((d, v) for v, d in table)
        if now in known and known[now] != version:
            failures.append("the rules' games are those of rules version %d, but rules::kRulesVersion is %d" %
                            (known[now], version))
        else:
            failures.append("the rules' games changed (digest %s) while rules::kRulesVersion stays %d: raise "
                            "kRulesVersion in Classes/rules/RulesVersion.h to %d and add the line \"%d %s\" to "
                            "tests/sim/rules_versions.txt" % (now, version, (versions[-1] if versions else 0) + 1,
                                                              (versions[-1] if versions else 0) + 1, now))
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
