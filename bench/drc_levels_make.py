#!/usr/bin/python3
"""Writes a rule-check case with geometry on every level of a five-level
hierarchy of distinct cells, placed in all eight orientations, as TLC files
with their cell reference list for the rule checker and as GDSII (the same
cells and placements) for klayout, with ten checks.

  layers   1 M1, 2 M2, 3 POLY, 4 VIA1, 5 CONT, 6 DIFF
  level 1  LEAF0..LEAF7   standard cells 3 um high: an M1 rail, M1 boxes
                          0.24-0.28 um on a 0.4 um grid (CONT squares of
                          0.08 um inside some, 0.08 um from their edges),
                          POLY gates 0.12 um wide between the columns, two
                          DIFF strips, two M2 wires 0.3 um wide along the
                          cell (broken at random) with VIA1 squares of
                          0.1 um inside both metals. LEAF6 and LEAF7 carry
                          errors (M1, M2, POLY and DIFF space, M1 width,
                          CONT and VIA1 enclosure, a VIA1 out of M1) and
                          are placed in one row in twenty
  level 2  ROW0..         NR distinct rows of about 40 um of abutting
                          leaves, every other leaf at random mirrored; of
                          their own M1 ties on the rail with CONT and an
                          M2 wire along the row (ROW0: the wire broken
                          0.08 um apart)
  level 3  BLK0..         NB distinct blocks of 20 rows at random (every
                          second one mirrored top to bottom) beside a
                          margin of their own: M1 and M2 straps tied by
                          VIA1, a POLY bar (BLK0: a second bar too close)
  level 4  QUAD0..        NQ distinct quads of 2 x 2 blocks at random, each
                          in one of the eight orientations, with straps of
                          their own in the channels (QUAD0: an M1 box too
                          close to its strap)
  level 5  TOP            GX x GY quads at random in the eight
                          orientations, with straps and vias of its own in
                          the channels (an M2 strap too close, a VIA1 and
                          a CONT too near their metal's edge)

  Checks: width and space of M1, M2 and POLY and space of DIFF (below
  0.1 um), CONT enclosed by M1 and VIA1 enclosed by M2 (by 0.05 um), VIA1
  outside M1.

  drc_levels_make.py FOLDER GX GY [NR NB NQ [clean]]"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drc_chip_make import UM, extents, leaf_row, orient, write_cells
from make_args import make_args

M1, M2, POLY, VIA1, CONT, DIFF = 1, 2, 3, 4, 5, 6
PITCH = 400
ROW_H = 3000
ROW_W = 40 * UM
BLOCK_ROWS = 20
MARGIN = 2 * UM     # a block's own strip left of its rows
SLOT = 66 * UM      # a quad's place for one block, whatever its orientation
QPITCH = 70 * UM    # a quad's places
TPITCH = 144 * UM   # the main cell's places for quads
COLS = [6, 8, 10, 12, 9, 7, 8, 10]


def leaf_boxes(k, cols, rng, clean):
    w = cols * PITCH
    err = k >= 6 and not clean
    boxes = [(M1, 0, 0, w, 200)]  # the rail, meeting the neighbours' rails
    boxes += [(DIFF, 60, 450, w - 60, 1050)]
    if err and k == 7:  # the upper strip broken 0.08 um apart
        boxes += [(DIFF, 60, 1750, w // 2, 2350), (DIFF, w // 2 + 80, 1750, w - 60, 2350)]
    else:
        boxes += [(DIFF, 60, 1750, w - 60, 2350)]
    wire2_top = 2570 if err and k == 6 else 2650  # VIA1s 0.02 um from its top edge
    wires = []
    for (b, t) in ((1150, 1450), (2350, wire2_top)):
        x = 100
        while x < w - 700:
            ln = rng.randint(600, 2400)
            ln = w - 100 - x if w - 100 - x - ln < 600 else ln
            wires.append((M2, x, b, x + ln, t))
            x += ln + (80 if err and k == 6 and b == 1150 else rng.randint(200, 400))
    boxes += wires
    m1 = {}
    for j in range(1, 7):
        for i in range(cols):
            bw, bh = rng.randint(240, 280), rng.randint(240, 280)
            if err and k == 6 and (i, j) == (2, 4):
                bw = PITCH + 60 - 80 - 60  # 0.08 um from the next column
            if err and k == 7 and (i, j) == (3, 2):
                bw = 80  # too narrow
            l, b = i * PITCH + 60, j * PITCH
            m1[i, j] = (l, b, l + bw, b + bh)
            boxes.append((M1, l, b, l + bw, b + bh))
    for i in range(cols - 1):  # gates between the columns
        x = i * PITCH + 340
        if err and k == 6 and i == 1:
            x -= 200  # 0.08 um from the gate before
        boxes.append((POLY, x, 350, x + 120, 2650))
    for (i, j), (l, b, r, t) in sorted(m1.items()):
        if j in (3, 6):  # under the wires: VIA1 where a wire holds it with room
            wb = 1150 if j == 3 else 2350
            vb = wb + 100
            if err and k == 7 and (i, j) == (2, 3):  # reaching out of its M1 box
                if any(x0 <= r - 120 and r + 120 <= x1 for (_, x0, y0, x1, _) in wires if y0 == wb):
                    boxes.append((VIA1, r - 50, vb, r + 50, vb + 100))
                continue
            if r - l < 200:
                continue
            if any(x0 <= l + 10 and l + 250 <= x1 for (_, x0, y0, x1, _) in wires if y0 == wb) and rng.random() < 0.5:
                boxes.append((VIA1, l + 80, vb, l + 180, vb + 100))
        elif err and k == 6 and (i, j) == (1, 1):
            boxes.append((CONT, l + 20, b + 80, l + 100, b + 160))  # 0.02 um from its box's edge
        elif r - l >= 240 and rng.random() < 0.33:
            boxes.append((CONT, l + 80, b + 80, l + 160, b + 160))
    return boxes


def place(cells, name, o, x, y):
    """A placement of name in orientation o whose extent's lower left corner
    lands on (x, y)."""
    l, b, r, t = extents(cells, name)
    xs, ys = zip(*(orient(px, py, o) for px in (l, r) for py in (b, t)))
    return (name, o, x - min(xs), y - min(ys))


def straps(boxes, x, b, t, tie):
    """Vertical M1 and M2 straps 0.6 um wide from b to t at x, tied by a
    VIA1 every `tie`."""
    boxes += [(M1, x, b, x + 600, t), (M2, x, b, x + 600, t)]
    for y in range(b + 1000, t - 1000, tie):
        boxes.append((VIA1, x + 250, y, x + 350, y + 100))


def main():
    out, gx, gy, nr, nb, nq, clean = make_args("drc_levels_make.py FOLDER GX GY [NR NB NQ [clean]]",
                                               (str, int, int), (400, 60, 24, "clean"))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(23)
    cells = {}  # name -> {rank, boxes [(layer,l,b,r,t)], insts [(cell,o,x,y)]}
    for k, cols in enumerate(COLS):
        cells["LEAF%d" % k] = {"rank": 1, "boxes": leaf_boxes(k, cols, rng, clean), "insts": []}
    for r in range(nr):
        kinds = [0, 1, 2, 3, 4, 5, 6, 7] if r % 20 == 0 and not clean else [0, 1, 2, 3, 4, 5]
        insts, x = leaf_row(rng, kinds, COLS, PITCH, ROW_W)
        if r == 0 and not clean:  # broken 0.08 um apart
            boxes = [(M2, 200, 650, x // 2, 950), (M2, x // 2 + 80, 650, x - 200, 950)]
        else:
            boxes = [(M2, 200, 650, x - 200, 950)]
        for tx in range(500, x - 1000, 8 * UM):
            boxes.append((M1, tx, 0, tx + 600, 200))
            boxes += [(CONT, tx + 100, 60, tx + 180, 140), (CONT, tx + 400, 60, tx + 480, 140)]
        cells["ROW%d" % r] = {"rank": 2, "boxes": boxes, "insts": insts}
    bh = BLOCK_ROWS * ROW_H
    for b in range(nb):
        insts = []
        for j in range(BLOCK_ROWS):
            row = "ROW%d" % rng.randrange(nr)
            if j % 2:
                insts.append((row, 4, MARGIN, (j + 1) * ROW_H))  # mirrored top to bottom
            else:
                insts.append((row, 0, MARGIN, j * ROW_H))
        boxes = [(POLY, 1300, 1000, 1420, bh - 1000)]
        if b == 0 and not clean:
            boxes.append((POLY, 1500, 1000, 1620, 10 * UM))  # 0.08 um from the bar
        straps(boxes, 300, 0, bh, 3 * UM)
        cells["BLK%d" % b] = {"rank": 3, "boxes": boxes, "insts": insts}
    for q in range(nq):
        insts = [place(cells, "BLK%d" % rng.randrange(nb), rng.randrange(8), i * QPITCH, j * QPITCH)
                 for j in range(2) for i in range(2)]
        qe = QPITCH + SLOT
        boxes = [(M2, 0, SLOT + 1500, qe, SLOT + 2100)]  # across the middle channel
        straps(boxes, SLOT + 1000, 0, qe, 5 * UM)
        if q == 0 and not clean:
            boxes.append((M1, SLOT + 1000 + 600 + 80, 2 * UM, SLOT + 2900, 6 * UM))
        cells["QUAD%d" % q] = {"rank": 4, "boxes": boxes, "insts": insts}
    insts, boxes = [], []
    for j in range(gy):
        for i in range(gx):
            insts.append(place(cells, "QUAD%d" % rng.randrange(nq), rng.randrange(8), i * TPITCH, j * TPITCH))
    qe = QPITCH + SLOT
    top = gy * TPITCH
    for i in range(gx):  # straps in the channels, tied by vias
        straps(boxes, i * TPITCH + qe + 2 * UM, 0, top, 5 * UM)
    for j in range(gy):
        boxes.append((M2, 0, j * TPITCH + qe + 3 * UM, gx * TPITCH, j * TPITCH + qe + 3 * UM + 600))
    if not clean:
        x = qe + 2 * UM
        boxes.append((M2, x + 680, 0, x + 1200, 5 * UM))  # 0.08 um from the strap
        boxes += [(M1, x - 2000, 20 * UM, x - 1000, 21 * UM), (CONT, x - 1980, 20 * UM + 300, x - 1900, 20 * UM + 380)]
        boxes.append((VIA1, x + 20, 30 * UM, x + 120, 30 * UM + 100))  # 0.02 um from the straps' edge
    cells["TOP"] = {"rank": 5, "boxes": boxes, "insts": insts}

    write_cells(out, cells, "levels.gds")
    checks = [("M1 width", M1, "width"), ("M1 space", M1, "space"), ("M2 width", M2, "width"),
              ("M2 space", M2, "space"), ("POLY width", POLY, "width"), ("POLY space", POLY, "space"),
              ("DIFF space", DIFF, "space"), ("CONT in M1", (CONT, M1), "enclosed"),
              ("VIA1 in M2", (VIA1, M2), "enclosed"), ("VIA1 out of M1", (VIA1, M1), "outside")]
    with open(os.path.join(out, "rules.drc"), "w") as f:
        for (title, layer, kind) in checks:
            dist = "0.1"
            if kind == "width":
                ops = ["map,%d" % layer, "push,%d" % layer, "notr", "gagr", "testr"]
            elif kind == "space":
                ops = ["map,%d" % layer, "push,%d" % layer, "expr", "testr"]
            elif kind == "enclosed":  # the inner layer's runs nearer than the distance to the outside of the outer
                inner, outer = layer
                dist = "0.05"
                ops = ["map,%d" % inner, "push,%d" % inner, "jrc", "map,%d" % outer, "push,%d" % outer, "notr",
                       "gagrs", "testr"]
            else:
                inner, outer = layer
                ops = ["map,%d" % inner, "push,%d" % inner, "jrc", "map,%d" % outer, "push,%d" % outer, "notr",
                       "andrs", "testr"]
            f.write("title= %s\ndistance= %s\noperators= {\n %s\n}\n" % (title, dist, "\n ".join(ops)))
    l, b, r, t = extents(cells, "TOP")
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=%d\nmsz=4\nwl=%g\nwb=%g\nwr=%g\nwt=%g\nenh=N\nenp=N\ners=Y\nepx=Y\n"
                % (len(checks), l / UM, b / UM, r / UM, t / UM))


if __name__ == "__main__":
    main()
