#!/usr/bin/env python3
"""The JNI library holds the game and nothing of the desktop: none of the desktop's classes may appear in its
symbol table (all symbols, not only the exported ones). And it exports its entry points only: the load entry
and the Java natives are its whole dynamic interface. Usage: jni_symbols_test.py NM LIBRARY"""

import re
import subprocess
import sys

# Keyboard play, the focus ring, the in-window dialogs, the script runner with its board commands, the
# desktop host and what the desktop product adds around the game.
DESKTOP = ["KeyboardPlay", "BoardKeyboard", "FocusRing", "FrameOutline", "DesktopDialog", "DesktopDialogs",
           "BoardScriptCommands", "ScriptRunner", "DesktopHost", "DesktopProduct", "RedeemCodes"]
# Present in every good build: an unreadable or stripped table must not pass for a clean one.
EXPECTED = ["JNI_OnLoad", "Java_com_vantor_Layer_comment", "GameManager::sharedGameManager()"]
# What a JVM looks up in the library by name.
ENTRY_POINT = re.compile(r"^(JNI_OnLoad|JNI_OnUnload|Java_[A-Za-z0-9_]+)$")
# Every native of the host's Java classes: each must stay exported.
EXPORTED = ["JNI_OnLoad", "Java_com_vantor_Layer_redeemcoin", "Java_com_vantor_Layer_comment"] + [
    "Java_org_slidemerge_engine_GameRenderer_" + name
    for name in ["nativeInit", "nativeRender", "nativeStep", "nativeTouchesBegin", "nativeTouchesMove",
                 "nativeTouchesEnd", "nativeTouchesCancel", "nativeKeyDown", "nativeOnPause", "nativeOnResume",
                 "nativeIsEndRequested", "nativeState", "nativeShutdown"]]


def exported_symbols(nm, library):
    """The defined dynamic symbols' names, or None (after saying why) when nm cannot read them."""
    done = subprocess.run([nm, "-D", "--defined-only", library], capture_output=True, text=True)
    if done.returncode != 0:
        print("%s -D failed (%d): %s" % (nm, done.returncode, done.stderr.strip()))
        return None
    names = []
    for line in done.stdout.splitlines():
        fields = line.split()
        if len(fields) >= 3:
            names.append(fields[2])
    return names


def check_exports(nm, library):
    names = exported_symbols(nm, library)
    if names is None:
        return False
    missing = [name for name in EXPORTED if name not in names]
    if missing:
        print("%s does not export %s" % (library, missing))
        return False
    others = [name for name in names if not ENTRY_POINT.match(name)]
    if others:
        print("%s exports %d symbols besides its entry points, e.g.:" % (library, len(others)))
        print("\n".join(others[:20]))
        return False
    print("%d exported symbols, all entry points" % len(names))
    return True


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    nm, library = sys.argv[1], sys.argv[2]
    done = subprocess.run([nm, "-C", library], capture_output=True, text=True)
    if done.returncode != 0:
        print("%s failed (%d): %s" % (nm, done.returncode, done.stderr.strip()))
        return 1
    symbols = done.stdout.splitlines()
    missing = [name for name in EXPECTED if not any(name in s for s in symbols)]
    if missing:
        print("the symbol table of %s lacks %s: not readable as a built game" % (library, missing))
        return 1
    pattern = re.compile(r"(?<![A-Za-z0-9_])(%s)(?![A-Za-z0-9_])" % "|".join(DESKTOP))
    found = [s for s in symbols if pattern.search(s)]
    if found:
        print("%d desktop symbols in %s, e.g.:" % (len(found), library))
        print("\n".join(found[:20]))
        return 1
    print("%d symbols, none of the desktop's" % len(symbols))
    return 0 if check_exports(nm, library) else 1


if __name__ == "__main__":
    sys.exit(main())
