"""SVG to PNG through rsvg-convert, then a PNG rewrite that keeps only the image data, so output is byte-stable."""
import os
import struct
import subprocess
import tempfile
import zlib

KEEP = {b"IHDR", b"PLTE", b"tRNS", b"IDAT", b"IEND"}


def _chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def clean_png(data):
    """Drops ancillary chunks (time, text, background) and recompresses the image data at a fixed level."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    i = 8
    out = [data[:8]]
    idat = b""
    while i < len(data):
        (n,) = struct.unpack(">I", data[i:i + 4])
        tag = data[i + 4:i + 8]
        body = data[i + 8:i + 8 + n]
        i += 12 + n
        if tag == b"IDAT":
            idat += body
            continue
        if tag == b"IEND":
            out.append(_chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9)))
        if tag in KEEP:
            out.append(_chunk(tag, body))
    return b"".join(out)


def png_size(data):
    return struct.unpack(">II", data[16:24])


def render(svg_text, width, height):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        dst = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", dst, src], check=True,
                       stderr=subprocess.PIPE)
        data = open(dst, "rb").read()
    data = clean_png(data)
    got = png_size(data)
    if got != (width, height):
        raise RuntimeError(f"rendered {got}, wanted {(width, height)}")
    return data
