#!/usr/bin/python3
"""Writes a rule-check case whose geometry lies in leaf cells alone: four
levels of distinct cells, as TLC files with their cell reference list for
the rule checker and as GDSII (the same cells and placements) for klayout,
with seven checks.

  layers   1 M1, 2 M2, 3 POLY, 4 VIA
  level 1  LEAF0..LEAF7   standard cells 3 um high: M1 columns of boxes
                          0.15-0.2 um on a 0.3 um pitch over an M1 rail,
                          POLY gates 0.12 um wide between them, two M2
                          wires 0.2 um wide along the cell (some broken),
                          VIA 0.1 um squares inside M1 boxes. LEAF6 and
                          LEAF7 carry the errors (M1 space and width, POLY
                          space, M2 space, a VIA reaching out of its M1 box)
                          and are placed in one row in twenty (in none
                          with "clean")
  level 2  ROW0..         NR distinct rows of about 120 um of abutting
                          leaves, every other leaf at random mirrored
  level 3  BLK0..         NB distinct blocks of 20 rows, every second one
                          mirrored top to bottom
  level 4  TOP            GX x GY blocks at random (some mirrored) in a
                          grid with 2 um channels; nothing of its own

  Checks: M1 width, M1 space, M2 width, M2 space, POLY width, POLY space
  (all below 0.1 um), VIA not in M1.

  drc_leaf_make.py FOLDER GX GY [NR NB [clean]]"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from drc_chip_make import BLOCK_ROWS, CHANNEL, PITCH, ROW_H, extents, rows_and_blocks, top_blocks
from drc_multi_make import write_case
from make_args import make_args

M1, M2, POLY, VIA = 1, 2, 3, 4
COLS = [6, 8, 10, 12, 9, 7, 8, 10]


def leaf_boxes(k, cols, rng):
    w = cols * PITCH
    boxes = [(M1, 0, 0, w, 150)]  # the rail, meeting the neighbours' rails
    m1 = []
    for j in range(1, 10):
        i = 0
        while i < cols:
            span = 1 if rng.random() < 0.8 or i + 1 >= cols else 2
            bw, bh = rng.randint(150, 200), rng.randint(150, 200)
            if k == 6 and (i, j) == (2, 6):
                bw = PITCH - 80  # too close to the next column
            m1.append((i * PITCH, j * PITCH, (i + span - 1) * PITCH + bw, j * PITCH + bh))
            i += span
    if k == 7:  # one box too narrow
        l, b, r, t = m1[4]
        m1[4] = (l, b, l + 80, t)
    boxes += [(M1,) + b for b in m1]
    for i in range(cols - 1):  # gates in the columns' gaps
        x = i * PITCH + 205
        if k == 6 and i == 1:
            x -= 100  # 0.08 um from the gate before: too close
        boxes.append((POLY, x, 300, x + 120, 2700))
    for y in (1050, 2250):  # wires along the cell, ending 0.1 um inside it
        x = 100
        while x < w - 400:
            ln = rng.randint(600, 2400)
            ln = w - 100 - x if w - 100 - x - ln < 400 else ln
            boxes.append((M2, x, y, x + ln, y + 200))
            x += ln + (80 if k == 6 and y == 1050 else rng.randint(200, 400))
    for n, (l, b, r, t) in enumerate(m1):  # vias inside M1 boxes, one in three
        if k == 7 and n == 8:  # reaching out of its box
            boxes.append((VIA, r - 50, b + 30, r + 50, b + 130))
        elif rng.random() < 0.33 and r - l >= 150 and t - b >= 150:
            boxes.append((VIA, l + 30, b + 30, l + 130, b + 130))
    return boxes


CHECKS = [("M1 width", M1, "width"), ("M1 space", M1, "space"), ("M2 width", M2, "width"), ("M2 space", M2, "space"),
          ("POLY width", POLY, "width"), ("POLY space", POLY, "space"), ("VIA in M1", M1, "via")]


def main():
    out, gx, gy, nr, nb, clean = make_args("drc_leaf_make.py FOLDER GX GY [NR NB [clean]]", (str, int, int),
                                           (1440, 300, "clean"))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(17)
    cells = {}  # name -> {rank, boxes [(layer,l,b,r,t)], insts [(cell,o,x,y)]}
    for k, cols in enumerate(COLS):
        cells["LEAF%d" % k] = {"rank": 1, "boxes": leaf_boxes(k, cols, rng), "insts": []}
    # The leaves with errors in one row in twenty.
    kinds = lambda r: [0, 1, 2, 3, 4, 5, 6, 7] if r % 20 == 0 and not clean else [0, 1, 2, 3, 4, 5]
    rows_and_blocks(cells, nr, nb, rng, kinds, COLS)
    bw = max(extents(cells, "BLK%d" % b)[2] for b in range(nb))
    bh = BLOCK_ROWS * ROW_H
    insts = top_blocks(cells, gx, gy, nb, bw + CHANNEL, bh + CHANNEL, rng)
    cells["TOP"] = {"rank": 4, "boxes": [], "insts": insts}

    write_case(out, cells, "leaf.gds", CHECKS)

if __name__ == "__main__":
    main()
