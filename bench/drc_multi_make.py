#!/usr/bin/python3
"""Writes a rule-check case of several layers into a folder: a chip-like
hierarchy of four levels whose geometry sits mostly in leaf cells, as TLC
files with their cell reference list for the rule checker and as GDSII (the
same cells and placements) for klayout, with eight checks.

  layers   1 M1, 2 M2, 3 POLY, 4 VIA
  level 1  LEAF0..LEAF5   standard cells 3 um high: M1 columns of boxes
                          0.15-0.2 um on a 0.3 um pitch over an M1 rail,
                          POLY gates 0.12 um wide between them; LEAF3 has
                          an M1 spacing error, LEAF5 an M1 width error,
                          LEAF2 a POLY spacing error
  level 2  ROW0..         NR distinct rows of about 120 um of abutting
                          leaves, every other leaf at random mirrored
                          (drc_chip_make.py's)
  level 3  BLK0..         NB distinct logic blocks of 20 rows, and RTE0..
                          NB / 4 distinct routing blocks of M2 buses only
                          (0.2 um wires on a 0.5 um pitch, random gaps)
  level 4  TOP            GX x GY blocks at random (a quarter of them
                          routing), in a grid with 2 um channels holding
                          vertical M1 straps under M2 straps, tied by VIA
                          every 5 um; one M2 strap too close to another,
                          one VIA beside the straps (in neither metal)

  Checks: M1 width, M1 space, M2 width, M2 space, POLY width, POLY space
  (all below 0.1 um), VIA not in M1, VIA not in M2 (written to end at once
  where an area holds no VIA, before the metal is mapped).

  drc_multi_make.py FOLDER GX GY [NR NB]"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drc_chip_make import BLOCK_ROWS, CHANNEL, LEAF_COLS, PITCH, ROW_H, UM, extents, rows_and_blocks, write_cells
from drc_chip_make import leaf_boxes as chip_leaf_boxes
from make_args import make_args

M1, M2, POLY, VIA = 1, 2, 3, 4


def leaf_boxes(k, cols, rng):
    """drc_chip_make.py's leaf on M1, with POLY gates in the columns' gaps."""
    boxes = [(M1,) + b for b in chip_leaf_boxes(k, cols, rng, False)]
    for i in range(cols - 1):  # gates in the columns' gaps
        x = i * PITCH + 205
        if k == 2 and i == 1:
            x -= 100  # 0.08 um from the gate before: too close
        boxes.append((POLY, x, 300, x + 120, 2700))
    return boxes


CHECKS = [("M1 width", M1, "width"), ("M1 space", M1, "space"), ("M2 width", M2, "width"), ("M2 space", M2, "space"),
          ("POLY width", POLY, "width"), ("POLY space", POLY, "space"), ("VIA in M1", M1, "via"),
          ("VIA in M2", M2, "via")]


def rules(checks=CHECKS):
    out = []
    for (title, layer, kind) in checks:
        if kind == "width":
            ops = ["map,%d" % layer, "push,%d" % layer, "notr", "gagr", "testr"]
        elif kind == "space":
            ops = ["map,%d" % layer, "push,%d" % layer, "expr", "testr"]
        else:  # the vias outside the layer
            ops = ["map,%d" % VIA, "push,%d" % VIA, "jrc", "map,%d" % layer, "push,%d" % layer, "notr", "andrs",
                   "testr"]
        out.append("title= %s\ndistance= 0.1\noperators= {\n %s\n}\n" % (title, "\n ".join(ops)))
    return "".join(out)


def write_case(out, cells, gds, checks=CHECKS):
    """The cells (write_cells), the rule file of the checks and the settings
    running them all over the main cell TOP's extent."""
    write_cells(out, cells, gds)
    with open(os.path.join(out, "rules.drc"), "w") as f:
        f.write(rules(checks))
    l, b, r, t = extents(cells, "TOP")
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=%d\nmsz=4\nwl=%g\nwb=%g\nwr=%g\nwt=%g\nenh=N\nenp=N\ners=Y\nepx=Y\n"
                % (len(checks), l / UM, b / UM, r / UM, t / UM))


def main():
    out, gx, gy, nr, nb = make_args("drc_multi_make.py FOLDER GX GY [NR NB]", (str, int, int), (400, 100))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(13)
    cells = {}  # name -> {rank, boxes [(layer,l,b,r,t)], insts [(cell,o,x,y)]}
    for k, cols in enumerate(LEAF_COLS):
        cells["LEAF%d" % k] = {"rank": 1, "boxes": leaf_boxes(k, cols, rng), "insts": []}
    rows_and_blocks(cells, nr, nb, rng)
    bw = max(extents(cells, "BLK%d" % b)[2] for b in range(nb))
    bh = BLOCK_ROWS * ROW_H
    nrte = max(1, nb // 4)
    for b in range(nrte):  # buses: horizontal M2 wires with gaps
        boxes = []
        for y in range(0, bh - 200, 500):
            x = 0
            while x < bw - UM:
                ln = rng.randint(5 * UM, 40 * UM)
                ln = bw - x if bw - x - ln < UM else ln  # no sliver at the block's edge
                boxes.append((M2, x, y, x + ln, y + 200))
                x += ln + rng.randint(300, 2 * UM)
        cells["RTE%d" % b] = {"rank": 3, "boxes": boxes, "insts": []}
    px, py = bw + CHANNEL, bh + CHANNEL
    insts, boxes = [], []
    for j in range(gy):
        for i in range(gx):
            if rng.random() < 0.25:
                insts.append(("RTE%d" % rng.randrange(nrte), 0, i * px, j * py))
                continue
            blk = "BLK%d" % rng.randrange(nb)
            if rng.random() < 0.3:
                insts.append((blk, 6, i * px + extents(cells, blk)[2], j * py))
            else:
                insts.append((blk, 0, i * px, j * py))
    top = gy * py - CHANNEL
    for i in range(gx - 1):  # straps in the vertical channels, tied by vias
        x = i * px + bw + 750
        boxes.append((M1, x, 0, x + 500, top))
        boxes.append((M2, x, 0, x + 500, top))
        for y in range(1000, top - 500, 5 * UM):
            boxes.append((VIA, x + 200, y, x + 300, y + 100))
    if gx > 1:  # a short M2 strap too close to the first one, a via in neither metal
        x = bw + 750 + 500 + 80
        boxes.append((M2, x, 0, x + 400, 5 * UM))
        boxes.append((VIA, bw + 200, 8 * UM, bw + 300, 8 * UM + 100))
    cells["TOP"] = {"rank": 4, "boxes": boxes, "insts": insts}

    write_case(out, cells, "multi.gds")


if __name__ == "__main__":
    main()
