#!/usr/bin/python3
"""Writes a deep rule-check case into a folder: a chip-like hierarchy of four
levels, as TLC files with their cell reference list for the rule checker and
as GDSII (the same cells and placements) for klayout.

  level 1  LEAF0..LEAF5   standard cells 3 um high, 6 to 12 columns of boxes
                          0.15-0.2 um on a 0.3 um pitch over a rail at the
                          bottom (0.15 um); LEAF3 has a spacing error (0.08),
                          LEAF5 a width error (0.08)
  level 2  ROW0..         NR distinct rows (default 1440) of about 120 um of
                          abutting leaves, random kinds, every other leaf at
                          random mirrored left to right
  level 3  BLK0..         NB distinct blocks (default 360) of 20 rows at a
                          3 um pitch picked at random, every second one
                          mirrored top to bottom so that rails meet
  level 4  TOP            GX x GY blocks at random, some mirrored, in a grid
                          with 2 um channels holding vertical straps of the
                          main cell's own (0.5 um), two of them too close

  With "clean" the leaves and straps have no error (the same drawing else).

  drc_chip_make.py FOLDER GX GY [NR NB [clean]]"""
import os
import random

import gdspy
from make_args import make_args

UM = 1000
PITCH = 300
ROW_H = 3000
LEAF_COLS = [6, 8, 10, 12, 9, 7]
ROW_W = 120 * UM
BLOCK_ROWS = 20
CHANNEL = 2 * UM


def leaf_boxes(k, cols, rng, clean):
    w = cols * PITCH
    boxes = [(0, 0, w, 150)]  # the rail, meeting the neighbours' rails
    for j in range(1, 10):
        i = 0
        while i < cols:
            span = 1 if rng.random() < 0.8 or i + 1 >= cols else 2
            bw, bh = rng.randint(150, 200), rng.randint(150, 200)
            if k == 5 and (i, j) == (3, 4) and not clean:
                bw = 80
            if k == 3 and (i, j) == (2, 6) and not clean:
                bw = PITCH - 80
            boxes.append((i * PITCH, j * PITCH, (i + span - 1) * PITCH + bw, j * PITCH + bh))
            i += span
    return boxes


def orient(x, y, o):
    """Code o = r + 4m: m negates y first, then r quarter turns."""
    if o & 4:
        y = -y
    for _ in range(o & 3):
        x, y = -y, x
    return x, y


def extents(cells, name):
    c = cells[name]
    if "ext" in c:
        return c["ext"]
    xs, ys = [], []
    for (_, l, b, r, t) in c["boxes"]:
        xs += [l, r]
        ys += [b, t]
    for (sub, o, x, y) in c["insts"]:
        sl, sb, sr, st = extents(cells, sub)
        for (px, py) in ((sl, sb), (sr, st)):
            qx, qy = orient(px, py, o)
            xs.append(qx + x)
            ys.append(qy + y)
    c["ext"] = (min(xs), min(ys), max(xs), max(ys))
    return c["ext"]


def leaf_kinds(r):
    """The leaves row r picks from: those with errors in every third row."""
    return [0, 0, 1, 1, 2, 2, 3, 4, 4, 5] if r % 3 == 0 else [0, 1, 1, 2, 2, 4, 4]


def leaf_row(rng, kinds, cols, pitch, row_w):
    """A row of abutting leaves LEAFk of random kinds k from kinds (cols[k]
    columns of pitch wide), every other one at random mirrored left to
    right, until it is row_w long or more: its placements and its length."""
    insts, x, n = [], 0, 0
    while x < row_w:
        k = rng.choice(kinds)
        w = cols[k] * pitch
        if n % 2 and rng.random() < 0.5:
            insts.append(("LEAF%d" % k, 6, x + w, 0))  # mirrored left to right
        else:
            insts.append(("LEAF%d" % k, 0, x, 0))
        x += w
        n += 1
    return insts, x


def rows_and_blocks(cells, nr, nb, rng, kinds=leaf_kinds, cols=LEAF_COLS):
    """NR rows of about ROW_W of abutting leaves of random kinds (kinds(r),
    leaf_row), then NB blocks of BLOCK_ROWS rows picked at random (every
    second one mirrored top to bottom)."""
    for r in range(nr):
        insts, _ = leaf_row(rng, kinds(r), cols, PITCH, ROW_W)
        cells["ROW%d" % r] = {"rank": 2, "boxes": [], "insts": insts}
    for b in range(nb):
        insts = []
        for j in range(BLOCK_ROWS):
            row = "ROW%d" % rng.randrange(nr)
            if j % 2:
                insts.append((row, 4, 0, (j + 1) * ROW_H))  # mirrored top to bottom
            else:
                insts.append((row, 0, 0, j * ROW_H))
        cells["BLK%d" % b] = {"rank": 3, "boxes": [], "insts": insts}


def top_blocks(cells, gx, gy, nb, px, py, rng):
    """The main cell's placements: a block at random in each place of a GX x
    GY grid of pitch PX, PY, some mirrored left to right."""
    insts = []
    for j in range(gy):
        for i in range(gx):
            blk = "BLK%d" % rng.randrange(nb)
            if rng.random() < 0.3:
                insts.append((blk, 6, i * px + extents(cells, blk)[2], j * py))
            else:
                insts.append((blk, 0, i * px, j * py))
    return insts


def write_cells(out, cells, gds):
    """The cells as TLC files with the cell reference list and the drawing's
    settings, and as GDSII (file gds) of the same placements."""
    order = sorted(cells, key=lambda n: (cells[n]["rank"], n))
    for name in order:
        c = cells[name]
        with open(os.path.join(out, name + ".TLC"), "w") as f:
            f.write('<?xml version="1.0"?>\n<TLC>\n')
            for (layer, l, b, r, t) in c["boxes"]:
                f.write("<B>\n%d %d %d %d %d\n</B>\n" % (layer, l, b, r, t))
            for (sub, o, x, y) in c["insts"]:
                f.write("<C>\n%s\n%d %d %d 0\n</C>\n" % (sub, o, x, y))
            f.write("</TLC>\n")
    with open(os.path.join(out, "QUIL7.CRF"), "w") as f:
        f.write("%d\n" % len(order))
        for name in order:
            c = cells[name]
            l, b, r, t = extents(cells, name)
            f.write("%s\n%d %d %d %d %d %d 0 0 %d\n" % (name, c["rank"], l, b, r, t, len(c["boxes"]), len(c["insts"])))
    with open(os.path.join(out, "QUIL7.USF"), "w") as f:
        f.write("scale=1000\nphysunit=um\n")
    lib = gdspy.GdsLibrary(unit=1e-6, precision=1e-9)
    made = {}
    for name in order:
        c = cells[name]
        g = gdspy.Cell(name, exclude_from_current=True)
        for (layer, l, b, r, t) in c["boxes"]:
            g.add(gdspy.Rectangle((l / UM, b / UM), (r / UM, t / UM), layer=layer, datatype=0))
        for (sub, o, x, y) in c["insts"]:
            g.add(gdspy.CellReference(made[sub], (x / UM, y / UM), rotation=90 * (o & 3) if o & 3 else None,
                                      x_reflection=bool(o & 4)))
        made[name] = g
        lib.add(g)
    lib.write_gds(os.path.join(out, gds))


def main():
    out, gx, gy, nr, nb, clean = make_args("drc_chip_make.py FOLDER GX GY [NR NB [clean]]", (str, int, int),
                                           (1440, 360, "clean"))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(11)
    cells = {}  # name -> {rank, boxes [(layer,l,b,r,t)], insts [(cell,o,x,y)]}
    for k, cols in enumerate(LEAF_COLS):
        cells["LEAF%d" % k] = {"rank": 1, "boxes": [(1,) + b for b in leaf_boxes(k, cols, rng, clean)], "insts": []}
    rows_and_blocks(cells, nr, nb, rng)
    bw = max(extents(cells, "BLK%d" % b)[2] for b in range(nb))
    bh = BLOCK_ROWS * ROW_H
    px, py = bw + CHANNEL, bh + CHANNEL
    insts, boxes = top_blocks(cells, gx, gy, nb, px, py, rng), []
    for i in range(gx - 1):  # straps in the vertical channels
        x = i * px + bw + 750
        boxes.append((1, x, 0, x + 500, gy * py - CHANNEL))
    if gx > 1 and not clean:  # a short strap too close to the first one
        x = bw + 750 + 500 + 80
        boxes.append((1, x, 0, x + 500, 5 * UM))
    cells["TOP"] = {"rank": 4, "boxes": boxes, "insts": insts}

    write_cells(out, cells, "deep.gds")
    with open(os.path.join(out, "rules.drc"), "w") as f:
        f.write("title= Width\ndistance= 0.1\noperators= {\n map,1\n push,1\n notr\n gagr\n testr\n}\n"
                "title= Spacing\noperators= {\n map,1\n push,1\n expr\n testr\n}\n")
    l, b, r, t = extents(cells, "TOP")
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=2\nmsz=4\nwl=%g\nwb=%g\nwr=%g\nwt=%g\nenh=N\nenp=N\ners=Y\nepx=Y\n"
                % (l / UM, b / UM, r / UM, t / UM))


if __name__ == "__main__":
    main()
