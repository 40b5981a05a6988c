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
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from gds_records import boundary, library, record, structure  # noqa: E402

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


def gds(path):
    date = (126, 1, 2, 3, 4, 5)
    out = library(b"LIB", date) + structure(b"TOP", date)
    for layer, pts in FIGURES:
        out += boundary(layer, pts)
    out += record(0x07) + record(0x04)
    with open(path, "wb") as f:
        f.write(out)


folder = sys.argv[1]
cif(os.path.join(folder, "open.cif"))
gds(os.path.join(folder, "open.gds"))
