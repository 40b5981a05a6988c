#!/usr/bin/python3
"""Writes the hierarchical rule-check case into a folder: CELL100, 100 boxes
0.15 to 0.2 um on a 0.3 um pitch (one too narrow, one too close), placed
N x N times at a 3 um pitch in ARRAY, as TLC files with their cell reference
list for the rule checker and as GDSII (the same placements) for klayout.

  drc_hier_make.py FOLDER N"""
import os
import random

import gdspy
from make_args import make_args

UM = 1000


def main():
    out, n = make_args("drc_hier_make.py FOLDER N", (str, int))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(7)
    boxes = []
    for k in range(100):
        i, j = k % 10, k // 10
        w, h = rng.randint(150, 200), rng.randint(150, 200)
        if k == 37:
            w = 80
        if k == 58:
            w = 300 - 80
        boxes.append((i * 300, j * 300, i * 300 + w, j * 300 + h))
    with open(os.path.join(out, "CELL100.TLC"), "w") as f:
        f.write('<?xml version="1.0"?>\n<TLC>\n')
        for (l, b, r, t) in boxes:
            f.write("<B>\n1 %d %d %d %d\n</B>\n" % (l, b, r, t))
        f.write("</TLC>\n")
    with open(os.path.join(out, "ARRAY.TLC"), "w") as f:
        f.write('<?xml version="1.0"?>\n<TLC>\n')
        for y in range(n):
            for x in range(n):
                f.write("<C>\nCELL100\n0 %d %d 0\n</C>\n" % (x * 3000, y * 3000))
        f.write("</TLC>\n")
    cl, cb = min(b[0] for b in boxes), min(b[1] for b in boxes)
    cr, ct = max(b[2] for b in boxes), max(b[3] for b in boxes)
    with open(os.path.join(out, "QUIL7.CRF"), "w") as f:
        f.write("2\nCELL100\n1 %d %d %d %d 100 0 0 0\n" % (cl, cb, cr, ct))
        f.write("ARRAY\n2 %d %d %d %d 0 0 0 %d\n" % (cl, cb, (n - 1) * 3000 + cr, (n - 1) * 3000 + ct, n * n))
    with open(os.path.join(out, "QUIL7.USF"), "w") as f:
        f.write("scale=1000\nphysunit=um\n")
    with open(os.path.join(out, "rules.drc"), "w") as f:
        f.write("title= Width\ndistance= 0.1\noperators= {\n map,1\n push,1\n notr\n gagr\n testr\n}\n"
                "title= Spacing\noperators= {\n map,1\n push,1\n expr\n testr\n}\n")
    side = n * 3
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=ARRAY\nckf=rules.drc\ncsn=1\ncfn=2\nmsz=4\nwl=0\nwb=0\nwr=%d\nwt=%d\nenh=N\nenp=N\ners=Y\nepx=Y\n"
                % (side, side))
    lib = gdspy.GdsLibrary(unit=1e-6, precision=1e-9)
    cell = gdspy.Cell("CELL100", exclude_from_current=True)
    for (l, b, r, t) in boxes:
        cell.add(gdspy.Rectangle((l / UM, b / UM), (r / UM, t / UM), layer=1, datatype=0))
    top = gdspy.Cell("ARRAY", exclude_from_current=True)
    top.add(gdspy.CellArray(cell, n, n, (3.0, 3.0)))
    lib.add(cell)
    lib.add(top)
    lib.write_gds(os.path.join(out, "array.gds"))


if __name__ == "__main__":
    main()
