#!/usr/bin/env python3
# Makes the benchmark drawings of the GDSII writer in a folder:
#   gds_make.py DIR flat   -> FLAT.tlc, 1,000,000 boxes in one cell
#   gds_make.py DIR array  -> ARRAY.tlc: 100 rows of 100 instances of a 4-box unit
#   gds_make.py DIR cells  -> CELLS.tlc: 8 distinct cells of 100,000 boxes placed once each
#   gds_make.py DIR one    -> ONE.tlc: one box (what a program's run costs beyond its work)
#   gds_make.py DIR notes  -> NOTES.tlc: 50,000 flush paths and 10,000 boxes in one cell (a writer
#                             that pulls flush ends in notes each path: a run of 50,000 notes)
#   gds_make.py DIR lines  -> LINES.tlc: the same with the paths of width 0 (the GDSII writer notes
#                             each two-vertex line it makes a path)
#   gds_make.py DIR extended -> EXTENDED.tlc: the same with extended ends (the DXF writer notes
#                             each path as it makes its ends inline)
import os

from make_args import make_args

folder, kind = make_args("gds_make.py DIR flat|array|cells|one|notes", (str, str))
os.makedirs(folder, exist_ok=True)


def header(name, rank):
    return ('<?xml version="1.0"?>\n<TLC>\n<H>\n%s\n7.0.91\n7.0.91\n1000\num\n12/10/26\n10:00:00\n'
            '%d 0 0 100 100\n0 0 0 0\n</H>\n' % (name, rank))


def write(name, rank, body):
    with open(os.path.join(folder, name + ".tlc"), "w") as f:
        f.write(header(name, rank))
        f.write(body)
        f.write("</TLC>\n")


if kind == "flat":
    parts = []
    for i in range(1000000):
        x, y = (i % 1000) * 200, (i // 1000) * 200
        parts.append("<B>\n%d %d %d %d %d\n</B>\n" % (1 + i % 4, x, y, x + 100, y + 150))
    write("FLAT", 1, "".join(parts))
    main = "FLAT"
elif kind == "cells":
    for c in range(8):
        parts = []
        for i in range(100000):
            x, y = (i % 500) * 200, (i // 500) * 200
            parts.append("<B>\n%d %d %d %d %d\n</B>\n" % (1 + (i + c) % 4, x, y, x + 100 + c, y + 150))
        write("PART%d" % c, 1, "".join(parts))
    write("CELLS", 2, "".join("<C>\nPART%d\n0 %d 0 0\n</C>\n" % (c, 100000 * c) for c in range(8)))
    main = "CELLS"
elif kind in ("notes", "lines", "extended"):
    width = {"notes": 20, "lines": 0, "extended": -20}[kind]
    parts = []
    for i in range(50000):
        x, y = (i % 250) * 400, (i // 250) * 400
        parts.append("<P>\n%d %d 2\n%d %d %d %d\n</P>\n" % (1 + i % 4, width, x, y, x + 300, y))
    for i in range(10000):
        x, y = (i % 100) * 1000, (i // 100) * 1000 + 200
        parts.append("<B>\n%d %d %d %d %d\n</B>\n" % (1 + i % 4, x, y, x + 100, y + 150))
    main = kind.upper()
    write(main, 1, "".join(parts))
elif kind == "one":
    write("ONE", 1, "<B>\n1 0 0 100 150\n</B>\n")
    main = "ONE"
else:
    write("UNIT", 1, "".join("<B>\n%d 0 0 %d %d\n</B>\n" % (l, 50 + 10 * l, 80) for l in range(1, 5)))
    write("ROW", 2, "".join("<C>\nUNIT\n%d %d 0 0\n</C>\n" % (i % 8, 200 * i) for i in range(100)))
    write("ARRAY", 3, "".join("<C>\nROW\n0 0 %d 0\n</C>\n" % (300 * j) for j in range(100)))
    main = "ARRAY"
with open(os.path.join(folder, main + ".ldm"), "w") as f:
    f.write("*LDM built from %s.tlc\n*gdslayer,datatype,tlclayer\n" % main)
    for l in range(1, 5):
        f.write("%d,0,%d\n" % (l, l))
print(main)
