#!/usr/bin/env python3
"""Writes a manual page from a program's own --help, so the two never say different things: the usage lines
become the synopsis, the option list the options, and each later block of the help a section of its own.
Only what --help does not say (the name line, the description, files, see also) is written here.

usage: manpage.py NAME PROGRAM METAINFO OUT.gz
The version and the date are the newest release of the AppStream metainfo (METAINFO).
"""
import gzip
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

DATA_DIR = "$XDG_DATA_HOME/slidemerge"
UNSET = "(~/.local/share/slidemerge when XDG_DATA_HOME is not set)"

# What each page adds to its program's --help. "sections" names the blocks of the help after the first
# (blank lines part them); a help with more or fewer blocks is refused, so a new block gets a heading here.
PAGES = {
    "slidemerge": {
        "section": 6,
        "summary": "a tile-merging puzzle on a 6 by 6 board",
        "description": [
            "On a board of 6 by 6 cells with one empty cell, slide a line of items into the empty cell; three "
            "or more equal items that touch merge into the next level of their chain. Moves are limited, "
            "robots drop in and block cells with bubbles, and tools, a power-up meter, a results panel with "
            "gold and a collection of nine pictures keep each game different.",
            "Without options the game opens in a window (mouse, touch screen or keyboard; F1 lists the keys). "
            "It needs a display; without one it says so and exits with status 1. Headless, it runs a script "
            "of commands on a virtual clock and prints one JSON line for each, for tests and scripted play.",
        ],
        "sections": ["SCRIPT COMMANDS"],
        "files": [
            (DATA_DIR, "The data directory " + UNSET + " holds the settings (enciphered), the game in "
             "progress, the device identity, the window size, the volumes, the log and the recorded sessions "
             "(replays/)."),
            ("/usr/share/slidemerge/Resources", "The game's images, sounds and fonts; installed under another "
             "prefix, PREFIX/share/slidemerge/Resources. The game finds them from its own directory, so an "
             "installed tree can be moved."),
        ],
        "see_also": ["slidemerge-sim(1)", "slidemerge-store(1)"],
    },
    "slidemerge-sim": {
        "section": 1,
        "summary": "play whole games of Slidemerge with its rules alone",
        "description": [
            "Plays whole games on the rule model, without the game's screens, with a simple player, and "
            "prints one JSON line a game and a summary; or reads a session the game recorded and prints its "
            "moves, the score and the moves left after each.",
        ],
        "sections": [],
        "files": [],
        "see_also": ["slidemerge(6)", "slidemerge-store(1)"],
    },
    "slidemerge-store": {
        "section": 1,
        "summary": "read and write the stored settings of Slidemerge",
        "description": [
            "Turns the settings the game stores in its data directory into readable XML and back, and runs "
            "the settings cipher on standard input. Results go to standard output, messages to standard "
            "error; the status is 0 on success, 1 when the work failed and 2 for a wrong command line.",
        ],
        "sections": [],
        "options": "COMMANDS AND OPTIONS",
        "files": [
            (DATA_DIR + "/settings.txt", "The stored settings " + UNSET + "; device-id beside them is "
             "the identity they are enciphered for."),
        ],
        "see_also": ["slidemerge(6)", "slidemerge-sim(1)"],
    },
}

OPTION = re.compile(r"^ {1,3}(\S.*?)(?: {2,}(\S.*))?$")


def esc(text):
    """Roff text: backslashes and minus signs escaped, no line taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def term(text):
    """An option or command with its arguments: the name bold, each argument italic, the rest as it is."""
    words = text.split(" ")
    out = ["\\fB" + esc(words[0]) + "\\fR"]
    for w in words[1:]:
        out.append("\\fI" + esc(w) + "\\fR" if re.fullmatch(r"[A-Z][A-Z0-9.,_]*|[A-Z]+\.\.\.", w) else esc(w))
    return " ".join(out)


def is_usage(line, name):
    return re.match(r"^(?:usage:)?\s*" + re.escape(name) + r"(?:\s|$)", line, re.IGNORECASE) is not None


def blocks(help_text):
    out, cur = [], []
    for line in help_text.rstrip("\n").split("\n"):
        if line.strip():
            cur.append(line.rstrip())
        elif cur:
            out.append(cur)
            cur = []
    if cur:
        out.append(cur)
    return out


def body(lines, name):
    """Roff for one block of help: text lines become filled paragraphs, lines of the form '  TERM  what it
    does' (and their deeper indented continuations) tagged paragraphs, other indented lines literal lines."""
    out = []
    mode = None  # "text", "item" or "literal"

    def switch(new, *requests):
        nonlocal mode
        if mode == "literal" and new != "literal":
            out.append(".fi")
        if new != mode:
            out.extend(requests)
        mode = new

    for line in lines:
        if is_usage(line, name):
            continue
        indent = len(line) - len(line.lstrip(" "))
        m = OPTION.match(line)
        if indent == 0:
            switch("text", ".PP")
            out.append(esc(line))
        elif indent > 3 and mode == "item":
            out.append(esc(line.strip()))
        elif m and m.group(2):
            switch("item")
            out += [".TP", term(m.group(1)), esc(m.group(2))]
        else:
            switch("literal", ".PP", ".nf")
            out.append(esc(line.strip()))
    switch(None)
    return out


def synopsis(help_text, name):
    out = [".SH SYNOPSIS", ".nf"]
    for line in help_text.split("\n"):
        if is_usage(line, name):
            text = re.sub(r"^(?:usage:)?\s*", "", line, flags=re.IGNORECASE)
            rest = text[len(name):]
            out.append("\\fB" + esc(name) + "\\fR" + esc(rest))
    out.append(".fi")
    if len(out) == 3:
        raise ValueError(f"the help of {name} has no usage line")
    return out


def newest_release(metainfo):
    root = ET.parse(metainfo).getroot()
    release = root.find("releases/release")
    return release.get("version"), release.get("date")


def page(name, help_text, version, date):
    p = PAGES[name]
    parts = blocks(help_text)
    if len(parts) != 1 + len(p["sections"]):
        raise ValueError(f"the help of {name} has {len(parts)} blocks; the page heads {1 + len(p['sections'])}")
    roff = [f'.TH {esc(name).upper()} {p["section"]} "{date}" "Slidemerge {version}" '
            f'"{"Games" if p["section"] == 6 else "User Commands"}"',
            ".nh", ".ad l", ".SH NAME", f"{esc(name)} \\- {esc(p['summary'])}"]
    roff += synopsis(help_text, name)
    roff += [".SH DESCRIPTION"]
    for para in p["description"]:
        roff += [".PP", esc(para)]
    roff += [f".SH {p.get('options', 'OPTIONS')}"] + body(parts[0], name)
    for heading, lines in zip(p["sections"], parts[1:]):
        roff += [f".SH {heading}"] + body(lines, name)
    if p["files"]:
        roff.append(".SH FILES")
        for what, text in p["files"]:
            roff += [".TP", "\\fI" + esc(what) + "\\fR", esc(text)]
    roff += [".SH SEE ALSO", ", ".join(f"\\fB{esc(s[:s.index('(')])}\\fR{s[s.index('('):]}" for s in p["see_also"])]
    return "\n".join(roff) + "\n"


def main():
    name, program, metainfo, out = sys.argv[1:5]
    done = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0 or not done.stdout:
        sys.exit(f"{program} --help failed ({done.returncode}): {done.stderr}")
    version, date = newest_release(metainfo)
    text = page(name, done.stdout, version, date)
    # no name and no time in the header: the same help gives the same bytes
    with open(out, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as gz:
            gz.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
