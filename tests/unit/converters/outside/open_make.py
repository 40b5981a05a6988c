# Writes the figures whose last point is not their first, as the files of
# two formats hold them, into the folder given:
#   open_make.py FOLDER
# open.cif: the polygon the issue met (a square, then a box beside it) on
#   L1, and open staircases of 10, 1023, 1024, 1025 and 2049 points on L2
#   to L6 (DS 1 1 1; one unit a hundredth of a um).
# open.gds: the same staircases as BOUNDARY elements on layers 2 to 6, and
#   the square on layer 1 (database unit 1 nm, user unit 1 um).
# The staircases climb from (0, 0) up and right by 10 units in turns, then
# go down to the base beside the last step; each one stands 1,000,000
# units right of the one before, so that no two touch.
import os
import struct
import sys

COUNTS = [10, 1023, 1024, 1025, 2049]


def staircase(n, dx):
    pts = [(0, 0)]
    x = y = 0
    for i in range(n - 2):
        if i % 2 == 0:
            y += 10
        else:
            x += 10
        pts.append((x, y))
    pts.append((x + 10, 0))
    return [(px + dx, py) for px, py in pts]


FIGURES = [(1, [(0, 0), (100, 0), (100, 100), (0, 100)])] + [
    (k + 2, staircase(n, 1000000 * (k + 1))) for k, n in enumerate(COUNTS)]


def cif(path):
    with open(path, "w") as f:
        f.write("DS 1 1 1;\n9 TOP;\n")
        for layer, pts in FIGURES:
            f.write("L L%d;\nP %s;\n" % (layer, " ".join("%d %d" % p for p in pts)))
            if layer == 1:
                f.write("B 100 100 250 50;\n")
        f.write("DF;\nC 1;\nE\n")


def rec(rtype, dtype=0, data=b""):
    return struct.pack(">HBB", len(data) + 4, rtype, dtype) + data


def real8(v):
    # GDSII excess-64 base-16 real.
    if v == 0:
        return b"\0" * 8
    e = 64
    while v >= 1:
        v /= 16.0
        e += 1
    while v < 1.0 / 16:
        v *= 16.0
        e -= 1
    return bytes([e]) + int(round(v * (1 << 56))).to_bytes(7, "big")


def gds(path):
    date = struct.pack(">12h", 126, 1, 2, 3, 4, 5, 126, 1, 2, 3, 4, 5)
    out = rec(0x00, 2, struct.pack(">h", 600)) + rec(0x01, 2, date) + rec(0x02, 6, b"LIB\0")
    out += rec(0x03, 5, real8(1e-3) + real8(1e-9))
    out += rec(0x05, 2, date) + rec(0x06, 6, b"TOP\0")
    for layer, pts in FIGURES:
        xy = b"".join(struct.pack(">ii", x, y) for x, y in pts)
        out += rec(0x08) + rec(0x0D, 2, struct.pack(">h", layer)) + rec(0x0E, 2, struct.pack(">h", 0))
        out += rec(0x10, 3, xy) + rec(0x11)
    out += rec(0x07) + rec(0x04)
    with open(path, "wb") as f:
        f.write(out)


folder = sys.argv[1]
cif(os.path.join(folder, "open.cif"))
gds(os.path.join(folder, "open.gds"))
