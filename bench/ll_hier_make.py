#!/usr/bin/python3
# The layer-logic hierarchy benchmark's drawing: LEAF, a 10 um cell with
# boxes on layers 1 and 2 and a wide path on layer 1, placed N x N times at
# a 10 um pitch in TOP (bench/ll_hier_klayout.py builds the same).
#   ll_hier_make.py FOLDER N
import os

from make_args import make_args

folder, n = make_args("ll_hier_make.py FOLDER N", (str, int))
os.makedirs(folder, exist_ok=True)
P = 10000
boxes = [(1, 1000, 1000, 6000, 4000), (1, 2000, 5000, 9000, 9000), (2, 3000, 2000, 8000, 7000),
         (2, 500, 8000, 2500, 9500)]
path = (1, 400, [(500, 500), (9500, 500), (9500, 9500)])
with open(os.path.join(folder, "LEAF.tlc"), "w") as f:
    f.write('<?xml version="1.0"?>\n<TLC>\n')
    for b in boxes:
        f.write("<B>\n%d %d %d %d %d\n</B>\n" % b)
    lyr, w, pts = path
    f.write("<P>\n%d %d %d\n%s\n</P>\n" % (lyr, w, len(pts), " ".join("%d %d" % p for p in pts)))
    f.write("</TLC>\n")
with open(os.path.join(folder, "TOP.tlc"), "w") as f:
    f.write('<?xml version="1.0"?>\n<TLC>\n')
    rows = []
    for j in range(n):
        for i in range(n):
            rows.append("<C>\nLEAF\n0 %d %d 0\n</C>\n" % (i * P, j * P))
    f.write("".join(rows))
    f.write("</TLC>\n")
with open(os.path.join(folder, "QUIL7.CRF"), "w") as f:
    f.write("2\nLEAF\n1 0 0 %d %d %d 1 3 0\nTOP\n2 0 0 %d %d 0 0 0 %d\n" % (P, P, len(boxes), n * P, n * P, n * n))
with open(os.path.join(folder, "QUIL7.USF"), "w") as f:
    f.write("scale=1000\nphysunit=um\n")
