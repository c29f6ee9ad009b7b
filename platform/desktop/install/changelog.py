#!/usr/bin/env python3
"""Writes the package's Debian changelog from the metainfo's releases, newest first, so the software centres
and dpkg tell the same history.

usage: changelog.py METAINFO MAINTAINER OUT.gz
"""
import datetime
import gzip
import sys
import textwrap
import xml.etree.ElementTree as ET


def entries(metainfo, maintainer):
    out = []
    for release in ET.parse(metainfo).getroot().findall("releases/release"):
        version, date = release.get("version"), release.get("date")
        day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        notes = [" ".join((p.text or "").split()) for p in release.findall("description/p")] or [f"Release {version}."]
        lines = [f"slidemerge ({version}) unstable; urgency=medium", ""]
        for note in notes:
            lines += textwrap.wrap(note, 76, initial_indent="  * ", subsequent_indent="    ")
        lines += ["", f" -- {maintainer}  {day.strftime('%a, %d %b %Y %H:%M:%S %z')}"]
        out.append("\n".join(lines) + "\n")
    return "\n".join(out)


def main():
    metainfo, maintainer, out = sys.argv[1:4]
    text = entries(metainfo, maintainer)
    with open(out, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as gz:
            gz.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
