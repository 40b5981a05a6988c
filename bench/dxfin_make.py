#!/usr/bin/env python3
# A flat DXF drawing for the reader's benchmark under Wine: N shapes (307,000
# by default) in the ENTITIES section on four layers L1..L4, in turn a
# closed four-vertex POLYLINE, a LINE, a SOLID, a CIRCLE, an ARC and an open
# wide POLYLINE of three vertices, on a 2 um grid; and the settings file
# that maps layer Ln to TLC layer n (DxfIn.usf). With "notes" instead of N:
# 50,000 SOLIDs that lack their fourth corner (the reader notes each and
# skips it) and 10,000 closed four-vertex POLYLINEs.
#   dxfin_make.py FOLDER [N | notes]
import os
import sys

from make_args import make_args

# "notes" in place of N: the word is taken off before the count is read.
notes = sys.argv[2:3] == ["notes"]
if notes:
    del sys.argv[2]
folder, n = make_args("dxfin_make.py FOLDER [N | notes]", (str,), (307000,))
if notes:
    n = 60000
os.makedirs(folder, exist_ok=True)
side = 600


def vertex(layer, x, y):
    return "0\nVERTEX\n8\n%s\n10\n%.3f\n20\n%.3f\n" % (layer, x, y)


def shape(i):
    layer = "L%d" % (1 + i % 4)
    x, y = (i % side) * 2.0, (i // side) * 2.0
    k = i % 6
    if notes:
        k = 2 if i < 50000 else 0
    if k == 0:
        return ("0\nPOLYLINE\n8\n%s\n66\n1\n70\n1\n" % layer + vertex(layer, x, y) + vertex(layer, x + 1.2, y) +
                vertex(layer, x + 1.2, y + 0.8) + vertex(layer, x, y + 0.8) + "0\nSEQEND\n8\n%s\n" % layer)
    if k == 1:
        return "0\nLINE\n8\n%s\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n" % (layer, x, y, x + 1.5, y + 1.0)
    if k == 2 and notes:
        return ("0\nSOLID\n8\n%s\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n12\n%.3f\n22\n%.3f\n" %
                (layer, x, y, x + 1.0, y, x, y + 1.0))
    if k == 2:
        return ("0\nSOLID\n8\n%s\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n12\n%.3f\n22\n%.3f\n13\n%.3f\n23\n%.3f\n" %
                (layer, x, y, x + 1.0, y, x, y + 1.0, x + 1.0, y + 1.0))
    if k == 3:
        return "0\nCIRCLE\n8\n%s\n10\n%.3f\n20\n%.3f\n40\n0.6\n" % (layer, x + 0.8, y + 0.8)
    if k == 4:
        return "0\nARC\n8\n%s\n10\n%.3f\n20\n%.3f\n40\n0.7\n50\n0\n51\n135\n" % (layer, x + 0.8, y + 0.8)
    return ("0\nPOLYLINE\n8\n%s\n66\n1\n40\n0.1\n41\n0.1\n" % layer + vertex(layer, x, y) +
            vertex(layer, x + 1.0, y) + vertex(layer, x + 1.0, y + 1.5) + "0\nSEQEND\n8\n%s\n" % layer)


with open(os.path.join(folder, "FLAT.dxf"), "w", newline="\r\n") as f:
    f.write("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n")
    for l in range(1, 5):
        f.write("0\nLAYER\n2\nL%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n" % (l, l))
    f.write("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n")
    for start in range(0, n, 10000):
        f.write("".join(shape(i) for i in range(start, min(n, start + 10000))))
    f.write("0\nENDSEC\n0\nEOF\n")
with open(os.path.join(folder, "DxfIn.usf"), "w") as f:
    f.write("dfn=FLAT.dxf\npsu=um\nlsu=1000\n")
    for l in range(4):
        f.write("lnam%d=%d\nlnum%d=L%d\n" % (l, l + 1, l, l + 1))
with open(os.path.join(folder, "QUIL7.USF"), "w") as f:
    f.write("scale=1000\nphysunit=um\n")
with open(os.path.join(folder, "QUIL7.CRF"), "w") as f:
    f.write("0\n")
