#!/usr/bin/python3
"""Writes a deep rule-check hierarchy into a folder: three distinct leaf cells
of layer-1 boxes (0.3 um pitch, one box too narrow and one pair too close
in each), then LEVELS levels of two distinct cells each, every one placing a
GRID x GRID block of the level below in mixed orientations, the placements
0.12 um apart (faults across cells), with a strap of its own crossing its
children (faults across levels). TOP is the first cell of the last level.
TLC files with the cell reference list for the rule checker, GDSII of the
same placements for klayout (gdspy's own transformations), the width and
spacing checks; with "maps" every area with results is displayed and copied
to a map file.

  drc_deep_make.py FOLDER LEVELS GRID [maps]"""
import os
import random

import gdspy
from make_args import make_args

UM = 1000
GAP = 120  # database units between neighbouring placements


def turn(o, x, y):
    return [(x, y), (-y, x), (-x, -y), (y, -x), (x, -y), (y, x), (-x, y), (-y, -x)][o]


class Cell:
    def __init__(self, name, rank):
        self.name, self.rank = name, rank
        self.boxes, self.insts = [], []  # boxes (l, b, r, t); placements (name, o, x, y)
        self.ext = None

    def tlc(self):
        lines = ['<?xml version="1.0"?>', "<TLC>"]
        for (name, o, x, y) in self.insts:
            lines += ["<C>", name, "%d %d %d 0" % (o, x, y), "</C>"]
        for (l, b, r, t) in self.boxes:
            lines += ["<B>", "1 %d %d %d %d" % (l, b, r, t), "</B>"]
        lines.append("</TLC>")
        return "\n".join(lines) + "\n"


def extents(cell, cells):
    if cell.ext:
        return cell.ext
    xs, ys = [], []
    for (l, b, r, t) in cell.boxes:
        xs += [l, r]
        ys += [b, t]
    for (name, o, x, y) in cell.insts:
        l, b, r, t = extents(cells[name], cells)
        for (cx, cy) in ((l, b), (r, t)):
            tx, ty = turn(o, cx, cy)
            xs.append(tx + x)
            ys.append(ty + y)
    cell.ext = (min(xs), min(ys), max(xs), max(ys))
    return cell.ext


def leaf(name, rng):
    c = Cell(name, 1)
    for k in range(36):
        i, j = k % 6, k // 6
        w, h = rng.randint(150, 200), rng.randint(150, 200)
        if k == rng.randint(0, 35):
            w = 80
        c.boxes.append((i * 300, j * 300, i * 300 + w, j * 300 + h))
    # a pair too close
    c.boxes.append((1800 - 60, 0, 1800 - 10, 1700))
    return c


def level(name, rank, kids, grid, cells, seed):
    c = Cell(name, rank)
    size = max(max(extents(cells[k], cells)[2] - extents(cells[k], cells)[0],
                   extents(cells[k], cells)[3] - extents(cells[k], cells)[1]) for k in kids)
    pitch = size + GAP
    n = 0
    for j in range(grid):
        for i in range(grid):
            kid = kids[(i + j + seed) % len(kids)]
            o = (n * 3 + seed) % 8
            n += 1
            l, b, r, t = extents(cells[kid], cells)
            xs = [turn(o, cx, cy)[0] for cx in (l, r) for cy in (b, t)]
            ys = [turn(o, cx, cy)[1] for cx in (l, r) for cy in (b, t)]
            c.insts.append((kid, o, i * pitch - min(xs), j * pitch - min(ys)))
    side = grid * pitch - GAP
    # a strap along the bottom gap row and one up the middle
    c.boxes.append((0, pitch - GAP + 20, side, pitch - 20))
    c.boxes.append((side // 2 - 40, 0, side // 2 + 40, side))
    return c


def main():
    out, levels, grid, maps = make_args("drc_deep_make.py FOLDER LEVELS GRID [maps]", (str, int, int), ("maps",))
    os.makedirs(out, exist_ok=True)
    rng = random.Random(11)
    cells = {}
    order = []
    kids = []
    for name in ("LEAFA", "LEAFB", "LEAFC"):
        cells[name] = leaf(name, rng)
        order.append(name)
        kids.append(name)
    for lv in range(1, levels + 1):
        names = ["L%dA" % lv, "L%dB" % lv] if lv < levels else ["TOP"]
        made = []
        for s, name in enumerate(names):
            cells[name] = level(name, lv + 1, kids, grid, cells, s + lv)
            order.append(name)
            made.append(name)
        kids = made
    for name in order:
        with open(os.path.join(out, name + ".TLC"), "w") as f:
            f.write(cells[name].tlc())
    with open(os.path.join(out, "QUIL7.CRF"), "w") as f:
        f.write("%d\n" % len(order))
        for name in order:
            c = cells[name]
            l, b, r, t = extents(c, cells)
            f.write("%s\n%d %d %d %d %d %d 0 0 %d\n" % (name, c.rank, l, b, r, t, len(c.boxes), len(c.insts)))
    with open(os.path.join(out, "QUIL7.USF"), "w") as f:
        f.write("scale=1000\nphysunit=um\n")
    show = " dspr,r,1\n hcpy\n" if maps else ""
    with open(os.path.join(out, "rules.drc"), "w") as f:
        f.write("title= Width\ndistance= 0.1\noperators= {\n map,1\n push,1\n notr\n gagr\n testr\n%s}\n"
                "title= Spacing\noperators= {\n map,1\n push,1\n expr\n testr\n%s}\n" % (show, show))
    l, b, r, t = extents(cells["TOP"], cells)
    with open(os.path.join(out, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=2\nmsz=4\nwl=%g\nwb=%g\nwr=%g\nwt=%g\nenh=%s\nenp=N\ners=Y\n"
                "epx=Y\nhcl=1000000\n" % (l / UM - 1, b / UM - 1, r / UM + 1, t / UM + 1, "Y" if maps else "N"))
    lib = gdspy.GdsLibrary(unit=1e-6, precision=1e-9)
    gcells = {}
    for name in order:
        g = gdspy.Cell(name, exclude_from_current=True)
        for (bl, bb, br, bt) in cells[name].boxes:
            g.add(gdspy.Rectangle((bl / UM, bb / UM), (br / UM, bt / UM), layer=1, datatype=0))
        for (kid, o, x, y) in cells[name].insts:
            # mirrored at the x axis first, then o & 3 quarter turns
            g.add(gdspy.CellReference(gcells[kid], (x / UM, y / UM), rotation=90 * (o & 3), x_reflection=o >= 4))
        gcells[name] = g
        lib.add(g)
    lib.write_gds(os.path.join(out, "deep.gds"))


if __name__ == "__main__":
    main()
