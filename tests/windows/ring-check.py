#!/usr/bin/env python3
"""Compares two screen pictures (xwd -root) at the busy window's place: the
middle of the disc is white, its corner is see-through (not the window's cream),
and the ring turned between the two pictures.

    ring-check.py FIRST.xwd SECOND.xwd X Y     (the window's top-left corner)
"""
import struct
import sys

SIZE = 76
CREAM = (255, 251, 240)
WHITE = (255, 255, 255)


def region(path, left, top):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, bits_per_pixel, bytes_per_line, colours = fields[0], fields[11], fields[12], fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"{path}: {bits_per_pixel} bits per pixel, expected 24 or 32")
    step = bits_per_pixel // 8
    start = header_size + colours * 12
    pixels = {}
    for y in range(SIZE):
        row = start + (top + y) * bytes_per_line + left * step
        for x in range(SIZE):
            b, g, r = data[row + step * x: row + step * x + 3]
            pixels[x, y] = (r, g, b)
    return pixels


def main():
    left, top = int(sys.argv[3]), int(sys.argv[4])
    first, second = region(sys.argv[1], left, top), region(sys.argv[2], left, top)
    white_middle = first[38, 38] == WHITE
    see_through = first[1, 1] != CREAM
    turning = first != second
    print(f"white middle {white_middle}, see-through corner {see_through}, turning {turning}")
    sys.exit(0 if white_middle and see_through and turning else 1)


main()
