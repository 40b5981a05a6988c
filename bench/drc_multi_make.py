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

import gdspy

UM = 1000
PITCH = 300
ROW_H = 3000
LEAF_COLS = [6, 8, 10, 12, 9, 7]
ROW_W = 120 * UM
BLOCK_ROWS = 20
CHANNEL = 2 * UM
M1, M2, POLY, VIA = 1, 2, 3, 4


def leaf_boxes(k, cols, rng):
    w = cols * PITCH
    boxes = [(M1, 0, 0, w, 150)]  # the rail, meeting the neighbours' rails
    for j in range(1, 10):
        i = 0
        while i < cols:
            span = 1 if rng.random() < 0.8 or i + 1 >= cols else 2
            bw, bh = rng.randint(150, 200), rng.randint(150, 200)
            if k == 5 and (i, j) == (3, 4):
                bw = 80
            if k == 3 and (i, j) == (2, 6):
                bw = PITCH - 80
            boxes.append((M1, i * PITCH, j * PITCH, (i + span - 1) * PITCH + bw, j * PITCH + bh))
            i += span
    for i in range(cols - 1):  # gates in the columns' gaps
        x = i * PITCH + 205
        if k == 2 and i == 1:
            x -= 100  # 0.08 um from the gate before: too close
        boxes.append((POLY, x, 300, x + 120, 2700))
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


CHECKS = [("M1 width", M1, "width"), ("M1 space", M1, "space"), ("M2 width", M2, "width"), ("M2 space", M2, "space"),
          ("POLY width", POLY, "width"), ("POLY space", POLY, "space"), ("VIA in M1", M1, "via"),
          ("VIA in M2", M2, "via")]


def rules():
    out = []
    for (title, layer, kind) in CHECKS:
        if kind == "width":
            ops = ["map,%d" % layer, "push,%d" % layer, "notr", "gagr", "testr"]
        elif kind == "space":
            ops = ["map,%d" % layer, "push,%d" % layer, "expr", "testr"]
        else:  # the vias outside the layer
            ops = ["map,%d" % VIA, "push,%d" % VIA, "jrc", "map,%d" % layer, "push,%d" % layer, "notr", "andrs",
                   "testr"]
        out.append("title= %s\ndistance= 0.1\noperators= {\n %s\n}\n" % (title, "\n ".join(ops)))
    return "".join(out)


def main():
    out, gx, gy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    nr = int(sys.argv[4]) if len(sys.argv) > 4 else 400
    nb = int(sys.argv[5]) if len(sys.argv) > 5 else 100
    os.makedirs(out, exist_ok=True)
    rng = random.Random(13)
    cells = {}  # name -> {rank, boxes [(layer,l,b,r,t)], insts [(cell,o,x,y)]}
    for k, cols in enumerate(LEAF_COLS):
        cells["LEAF%d" % k] = {"rank": 1, "boxes": leaf_boxes(k, cols, rng), "insts": []}
    for r in range(nr):
        insts, x, n = [], 0, 0
        while x < ROW_W:
            k = rng.choice([0, 0, 1, 1, 2, 3, 4, 4, 5] if r % 3 == 0 else [0, 1, 1, 2, 4, 4])
            w = LEAF_COLS[k] * PITCH
            if n % 2 and rng.random() < 0.5:
                insts.append(("LEAF%d" % k, 6, x + w, 0))  # mirrored left to right
            else:
                insts.append(("LEAF%d" % k, 0, x, 0))
            x += w
            n += 1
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
    with open(os.path.join(out, "rules.drc"), "w") as f:
        f.write(rules())
    l, b, r, t = extents(cells, "TOP")
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=%d\nmsz=4\nwl=%g\nwb=%g\nwr=%g\nwt=%g\nenh=N\nenp=N\ners=Y\nepx=Y\n"
                % (len(CHECKS), l / UM, b / UM, r / UM, t / UM))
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
    lib.write_gds(os.path.join(out, "multi.gds"))


if __name__ == "__main__":
    main()
