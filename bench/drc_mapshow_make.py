#!/usr/bin/python3
"""Writes a rule-check case whose checks show and copy their maps into a
folder: a hierarchy of five levels of distinct cells on six layers with
geometry on every level, placed in all eight orientations, as TLC files with
their cell reference list for the rule checker and as GDSII (the same cells
and placements) for klayout, with ten checks each ending in "dspr,r,1" and
"hcpy" (every area with results is displayed and copied to a map file).

  layers   1 M1, 2 M2, 3 POLY, 4 VIA1, 5 CONT, 6 ACT
  level 1  LEAF0..LEAF5  1.8 um cells: M1 boxes on a 0.3 um pitch, CONT in
                         some, POLY lines between the columns, ACT boxes,
                         M2 lines with VIA1 where M2 crosses M1; clean
  level 2-4              KINDS, KINDS / 2 and KINDS / 4 distinct cells,
                         each placing a GRID x GRID block of the level
                         below at random in mixed orientations, 0.4 um
                         apart, with straps of its own (M1 along the
                         bottom gap, M2 up the middle, VIA1 where they
                         cross) and, at random above level 2 (more
                         often the higher the level), small faults of its
                         own in the bottom gap: the M1 strap narrow for
                         0.6 um, a narrow POLY box, an M2 or ACT box too
                         close, a CONT or VIA1 outside its metal
  level 5  TOP           the same over the last level's cells, every fault

  Checks: width and space of M1, M2 and POLY, ACT space (below 0.1 um),
  CONT outside M1, VIA1 outside M2, VIA1 outside M1.

  drc_mapshow_make.py FOLDER [GRID KINDS]"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drc_chip_make import UM, extents, orient, write_cells
from make_args import make_args

M1, M2, POLY, VIA1, CONT, ACT = 1, 2, 3, 4, 5, 6
GAP = 400
FAULT = {2: 0.0, 3: 0.2, 4: 0.5, 5: 1.0}  # chance of each kind of fault in a cell of the level

CHECKS = [("M1 width", "width", M1, 0), ("M1 space", "space", M1, 0), ("M2 width", "width", M2, 0),
          ("M2 space", "space", M2, 0), ("POLY width", "width", POLY, 0), ("POLY space", "space", POLY, 0),
          ("ACT space", "space", ACT, 0), ("CONT in M1", "out", CONT, M1), ("VIA1 in M2", "out", VIA1, M2),
          ("VIA1 in M1", "out", VIA1, M1)]


def leaf(k, rng):
    boxes = []
    for j in range(6):
        for i in range(6):
            w, h = rng.randint(150, 200), rng.randint(150, 200)
            x, y = i * 300, j * 300
            boxes.append((M1, x, y, x + w, y + h))
            if (i + j + k) % 3 == 0:
                boxes.append((CONT, x + 40, y + 40, x + 120, y + 120))
            if j % 2 == 0 and (i + k) % 2 == 0:  # under the M2 line of this row
                boxes.append((VIA1, x + 40, y + 50, x + 120, y + 130))
    for i in range(5):
        boxes.append((POLY, i * 300 + 215, 0, i * 300 + 335, 1700))
    for j in range(3):
        boxes.append((M2, 0, j * 600 + 40, 1700, j * 600 + 140))
    boxes.append((ACT, 0, 0, 700 + 100 * k, 400))
    boxes.append((ACT, 0, 900, 1700, 1300))
    return {"rank": 1, "boxes": boxes, "insts": []}


def level(rank, kids, grid, cells, rng):
    insts = []
    size = max(max(extents(cells, k)[2] - extents(cells, k)[0], extents(cells, k)[3] - extents(cells, k)[1])
               for k in kids)
    pitch = size + GAP
    for j in range(grid):
        for i in range(grid):
            kid = rng.choice(kids)
            o = rng.randrange(8)
            l, b, r, t = extents(cells, kid)
            xs = [orient(cx, cy, o)[0] for cx in (l, r) for cy in (b, t)]
            ys = [orient(cx, cy, o)[1] for cx in (l, r) for cy in (b, t)]
            insts.append((kid, o, i * pitch - min(xs), j * pitch - min(ys)))
    side = grid * pitch - GAP
    y0, x0 = pitch - GAP, side // 2
    f = FAULT[rank]

    def spot():  # where a fault goes in the bottom gap, clear of the M2 strap
        return rng.randrange(200, x0 - 1000)

    boxes = [(M2, x0 - 60, 0, x0 + 60, side),               # M2 strap up the middle
             (VIA1, x0 - 40, y0 + 160, x0 + 40, y0 + 240)]  # where it crosses the M1 strap
    if rng.random() < f:  # the M1 strap in the bottom gap, 0.08 um wide for 0.6 um
        x = spot()
        boxes += [(M1, 0, y0 + 150, x, y0 + 250), (M1, x, y0 + 150, x + 600, y0 + 230),
                  (M1, x + 600, y0 + 150, side, y0 + 250)]
    else:
        boxes.append((M1, 0, y0 + 150, side, y0 + 250))
    if rng.random() < f:
        boxes.append((M2, x0 + 120, y0 + 100, x0 + 240, y0 + 300))  # 0.06 um beside the strap
    if rng.random() < f:
        x = spot()
        boxes.append((VIA1, x, y0 + 300, x + 80, y0 + 380))  # over neither metal
    if rng.random() < f:
        x = spot()
        boxes.append((CONT, x, y0 + 200, x + 80, y0 + 280))  # poking out of the strap
    if rng.random() < f:
        x = spot()
        boxes.append((POLY, x, y0 + 100, x + 70, y0 + 300))  # narrow
    if rng.random() < f:
        x = spot()
        boxes += [(ACT, x, y0 + 150, x + 300, y0 + 250), (ACT, x + 360, y0 + 150, x + 700, y0 + 250)]
    return {"rank": rank, "boxes": boxes, "insts": insts}


def rules():
    out = []
    for (title, kind, a, b) in CHECKS:
        if kind == "width":
            ops = ["map,%d" % a, "push,%d" % a, "notr", "gagr", "testr"]
        elif kind == "space":
            ops = ["map,%d" % a, "push,%d" % a, "expr", "testr"]
        else:  # a outside b
            ops = ["map,%d" % a, "push,%d" % a, "jrc", "map,%d" % b, "push,%d" % b, "notr", "andrs", "testr"]
        ops += ["dspr,r,1", "hcpy"]
        out.append("title= %s\ndistance= 0.1\noperators= {\n %s\n}\n" % (title, "\n ".join(ops)))
    return "".join(out)


def main():
    out, grid, kinds = make_args("drc_mapshow_make.py FOLDER [GRID KINDS]", (str,), (4, 12))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(73)
    cells = {}
    kids = []
    for k in range(6):
        cells["LEAF%d" % k] = leaf(k, rng)
        kids.append("LEAF%d" % k)
    for lv in range(2, 6):
        n = 1 if lv == 5 else max(1, kinds >> (lv - 2))
        made = []
        for s in range(n):
            name = "TOP" if lv == 5 else "L%d_%d" % (lv, s)
            cells[name] = level(lv, kids, grid, cells, rng)
            made.append(name)
        kids = made
    write_cells(out, cells, "mapshow.gds")
    with open(os.path.join(out, "rules.drc"), "w") as f:
        f.write(rules())
    l, b, r, t = extents(cells, "TOP")
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=%d\nmsz=4\nwl=%g\nwb=%g\nwr=%g\nwt=%g\nenh=Y\nenp=N\ners=Y\n"
                "epx=Y\nhcl=1000000\n" % (len(CHECKS), l / UM - 1, b / UM - 1, r / UM + 1, t / UM + 1))


if __name__ == "__main__":
    main()
