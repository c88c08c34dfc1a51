#!/usr/bin/env python3
"""What a forger who knows the seal's algorithm does after changing a report:
puts the placeholder back where the seal stands and seals the file again.
Written apart from the program's own code, from the algorithm alone.
Usage: reseal.py SEED_A SEED_B FILE"""
import struct
import sys
import zlib


def crc(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def main():
    seed_a, seed_b, path = sys.argv[1].encode(), sys.argv[2].encode(), sys.argv[3]
    data = bytearray(open(path, "rb").read())
    zero = data.find(b"\0")
    at = data.find(b"/Validata", 0, zero if zero >= 0 else len(data))
    if at < 0:
        sys.exit("no seal")
    data[at:at + 28] = b"/Keywords (%08X%08X)" % (crc(seed_a), crc(seed_b))
    c1 = crc(bytes(data))
    c3 = crc(struct.pack("<I", crc(struct.pack("<I", c1))))
    data[at:at + 28] = b"/Validata (%08X%08X)" % (c1, c3)
    open(path, "wb").write(data)


main()
