#!/usr/bin/env python3
"""Makes a Windows bitmap (.bmp, 24 bits) of the SVG icon on a plain background,
for the installer's pages: the icon drawn by rsvg-convert at SIZE pixels, at X,Y
on a WIDTH x HEIGHT canvas of COLOR.

    make-bitmap.py ICON.svg WIDTH HEIGHT SIZE X Y COLOR OUTPUT.bmp
"""
import re
import struct
import subprocess
import sys
import zlib


def canvas_svg(icon: str, width: int, height: int, size: int, x: int, y: int, color: str) -> bytes:
    """The icon as a nested <svg> placed on a filled canvas."""
    inner = re.sub(r"<\?xml[^>]*\?>", "", icon)
    inner = re.sub(r'(<svg\b[^>]*?)\s(?:width|height)="[^"]*"', r"\1", inner, count=1)
    inner = re.sub(r'(<svg\b[^>]*?)\s(?:width|height)="[^"]*"', r"\1", inner, count=1)
    inner = inner.replace("<svg ", f'<svg x="{x}" y="{y}" width="{size}" height="{size}" ', 1)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">'
            f'<rect width="{width}" height="{height}" fill="{color}"/>{inner}</svg>').encode()


def png_rows(png: bytes):
    """The rows of a non-interlaced 8-bit RGB or RGBA PNG, as rsvg-convert writes it, and
    the bytes per pixel."""
    pos, data, width, height, bpp = 8, b"", 0, 0, 4
    while pos < len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace:
                sys.exit("make-bitmap: rsvg-convert wrote an unexpected PNG")
            bpp = 3 if color == 2 else 4
        elif kind == b"IDAT":
            data += body
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(data), width * bpp, [], bytearray(width * bpp)
    for r in range(height):
        kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up, corner = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows, bpp


def main() -> None:
    svg, width, height, size, x, y, color, output = sys.argv[1:9]
    with open(svg, encoding="utf-8") as f:
        drawing = canvas_svg(f.read(), int(width), int(height), int(size), int(x), int(y), color)
    png = subprocess.run(["rsvg-convert"], input=drawing, check=True, capture_output=True).stdout
    w, h, rows, bpp = png_rows(png)
    pad = (4 - w * 3 % 4) % 4
    pixels = b"".join(bytes(b for i in range(0, w * bpp, bpp) for b in (row[i + 2], row[i + 1], row[i]))
                      + b"\0" * pad for row in reversed(rows))  # bottom-up, BGR
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(output, "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main()
