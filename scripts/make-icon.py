#!/usr/bin/env python3
"""Makes the Windows program icon (.ico) from the SVG icon: each size drawn by
rsvg-convert as a PNG, the PNGs stored in one icon file as Windows Vista and
later read them.

    make-icon.py ICON.svg OUTPUT.ico
"""
import struct
import subprocess
import sys

SIZES = (16, 24, 32, 48, 64, 256)


def main() -> None:
    svg, output = sys.argv[1], sys.argv[2]
    images = [
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg],
                       check=True, capture_output=True).stdout
        for size in SIZES
    ]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, png in zip(SIZES, images):
        side = 0 if size == 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(output, "wb") as out:
        out.write(header + entries + b"".join(images))


if __name__ == "__main__":
    main()
