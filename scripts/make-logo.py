#!/usr/bin/env python3
"""Draws the vendor logo (resources/logo.bmp): a frost crystal over a cold-blue
disc, 90 x 93 pixels, 24-bit, uncompressed. Run once; the BMP is committed."""
import math
import struct
import sys

W, H = 90, 93
CX, CY = 45.0, 46.5


def colour_at(x, y):
    # Supersample 4 x 4 for smooth edges.
    acc = [0.0, 0.0, 0.0]
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            c = sample(px, py)
            for i in range(3):
                acc[i] += c[i]
    return tuple(int(round(v / 16)) for v in acc)


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return math.hypot(px - qx, py - qy)


SEGMENTS = []
for k in range(6):
    a = math.pi / 2 + k * math.pi / 3
    ux, uy = math.cos(a), -math.sin(a)
    SEGMENTS.append((CX, CY, CX + 36 * ux, CY + 36 * uy, 2.4))
    for r, l in ((16, 9), (26, 7)):
        bx, by = CX + r * ux, CY + r * uy
        for s in (-1, 1):
            b = a + s * math.pi / 3
            SEGMENTS.append((bx, by, bx + l * math.cos(b), by - l * math.sin(b), 1.8))


def sample(px, py):
    r = math.hypot(px - CX, py - CY)
    if r > 43.5:
        return (255, 255, 255)
    if r > 41.5:
        return (20, 70, 140)   # dark blue ring
    base = (214, 234, 250)     # pale ice
    for ax, ay, bx, by, w in SEGMENTS:
        if dist_to_segment(px, py, ax, ay, bx, by) <= w:
            return (24, 96, 176)
    if r < 5.5:
        return (24, 96, 176)
    return base


def main(path):
    row_size = (W * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(H - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(W):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        pixels += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/logo.bmp")
