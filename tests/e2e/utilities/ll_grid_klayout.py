# The layer-logic engine against klayout's Booleans on drawings whose
# answer lies on the map grid: the known cases (a one-cell gap, 7-unit map
# cells from 1.001 um, wide paths that fold back over themselves) and a
# seeded random set of boxes, rectilinear polygons and paths in a placed
# cell of every orientation, over several areas, for every operation. Data
# on the grid must come back exactly; paths with slanted edges may differ
# only by pieces thinner than two map cells. The seed is printed and comes
# from LL_GRID_SEED or -rd seed=N when given.
#   klayout -b -r ll_grid_klayout.py -rd llrun=PATH [-rd seed=N] [-rd count=N]
import math
import os
import shutil
import sys
import tempfile

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import seeded  # noqa: E402
from llcheck import ORIENT, boolean, place, run_llrun, write_drawing  # noqa: E402

rng, seed, count = seeded.start(globals(), "LL_GRID_SEED", 40)
work = tempfile.mkdtemp(prefix="llgrid")


def path_polygon(w, pts):
    e = abs(w) // 2 if w < 0 else 0
    return pya.Path([pya.Point(*p) for p in pts], abs(w), e, e).polygon()


def layer_region(cells, name, layer, o=0, x=0, y=0):
    r = pya.Region()
    c = cells[name]
    for lyr, l, b, rr, t in c["boxes"]:
        if lyr == layer:
            p = [place(o, x, y, q) for q in ((l, b), (rr, b), (rr, t), (l, t))]
            r.insert(pya.Polygon([pya.Point(*q) for q in p]))
    for lyr, w, pts in c["paths"]:
        if lyr != layer:
            continue
        q = [place(o, x, y, p) for p in pts]
        if w == 0:
            r.insert(pya.Polygon([pya.Point(*p) for p in q[:-1]]))
        else:
            r.insert(path_polygon(w, q))
    for sub, so, sx, sy in c["cells"]:
        # Placement inside a placement: the sub cell's transform, then ours.
        a, b, cc, d = ORIENT[o]
        nx, ny = place(o, x, y, (sx, sy))
        mo = [k for k, v in ORIENT.items()
              if v == tuple(sum(ORIENT[o][i * 2 + j] * ORIENT[so][j * 2 + k2] for j in range(2))
                            for i in range(2) for k2 in range(2))][0]
        r.insert(layer_region(cells, sub, layer, mo, nx, ny))
    return r.merged()


def result_region(res):
    r = pya.Region()
    for lyr, l, b, rr, t in res["boxes"]:
        if lyr == 3:
            r.insert(pya.Box(l, b, rr, t))
    for lyr, _, pts in res["paths"]:
        if lyr == 3:
            r.insert(pya.Polygon([pya.Point(x, y) for x, y in pts[:-1]]))
    return r.merged()


def run_case(name, cells, order, m, box, op, flags, exact):
    """op: 0 AND, 1 OR, 2 XOR; flags: dict of nota notb notc lbt poly (Y/N)."""
    folder = os.path.join(work, name)
    write_drawing(folder, cells, order)
    res, why = run_llrun(llrun, folder, m, box, op, flags)  # noqa: F821 (llrun given by -rd)
    if why:
        return why
    got = result_region(res)
    clip = pya.Region(pya.Box(*box))
    want = boolean(layer_region(cells, order[-1], 1), layer_region(cells, order[-1], 2), clip, op, flags)
    diff = got ^ want
    if not exact:
        diff = diff.sized(-m)
    if not diff.is_empty():
        return "%d pieces differ, first %s (want area %d, got %d)" % (diff.count(), diff[0], want.area(), got.area())
    shutil.rmtree(folder)
    return None


failed = 0
done = 0


def check(name, *args):
    global failed, done
    why = run_case(name, *args)
    done += 1
    if why:
        failed += 1
        print("FAIL %s: %s" % (name, why))
    else:
        print("ok   %s" % name)


def flat(boxes=(), paths=()):
    return {"TOP": {"boxes": list(boxes), "paths": list(paths), "cells": []}}, ["TOP"]


# The known cases.
TRUE = {"lbt": "Y"}
check("gap of one map cell", *flat([(1, 0, 0, 1000, 100), (1, 0, 150, 1000, 300)]), 50, (0, 0, 1000, 300), 0,
      TRUE, True)
check("7 unit cells from 1.001 um", *flat([(1, 1001, 1001, 1701, 1701)]), 7, (1001, 1001, 2002, 2002), 0, TRUE,
      True)
check("path folding back, legs 300 apart", *flat(paths=[(1, 400, [(0, 0), (3000, 0), (3000, 300), (0, 300)])]),
      50, (-500, -500, 3500, 1000), 0, TRUE, True)
check("path turning 180 degrees", *flat(paths=[(1, 400, [(0, 0), (3000, 0), (1000, 0)])]), 50,
      (-500, -500, 3500, 1000), 0, TRUE, True)
a144 = math.radians(144)
check("path turning 144 degrees",
      *flat(paths=[(1, 400, [(0, 0), (2000, 0), (round(2000 + 2000 * math.cos(a144)), round(2000 * math.sin(a144)))])]),
      10, (-1000, -1000, 3000, 2000), 0, TRUE, False)
zig = [(20 * k, 0 if k % 2 == 0 else 3000) for k in range(1040)]
check("zig-zag path of 1040 vertices", *flat(paths=[(1, 200, zig)]), 10, (-500, -500, 21500, 3500), 0, TRUE,
      False)

# The random set: grid data in a placed cell of every orientation and in the
# main cell, map cells of 5 units, areas of 5120 units, so a boundary of
# about 12000 units spans three areas each way.
M = 5


def g(lo, hi):
    return M * rng.randint(lo // M, hi // M)


def rand_box(layer, span):
    l, b = g(-span, span), g(-span, span)
    return (layer, l, b, l + g(M, span // 3), b + g(M, span // 3))


def rand_rect_polygon(layer, span):
    reg = pya.Region()
    x, y = g(-span, span), g(-span, span)
    for _ in range(rng.randint(2, 4)):
        w, h = g(M, span // 4), g(M, span // 4)
        reg.insert(pya.Box(x, y, x + w, y + h))
        x += rng.choice([-1, 1]) * g(0, w)
        y += rng.choice([-1, 1]) * g(0, h)
    for p in reg.merged().each():
        if p.holes() == 0:
            pts = [(q.x, q.y) for q in p.each_point_hull()]
            return (layer, 0, pts + [pts[0]])
    return None


# Segments are never shorter than the width: klayout's outline of a path
# leaves out part of what lies within half the width of a shorter segment.
def rand_manhattan_path(layer, span):
    h = g(M, 60)
    w = 2 * h * rng.choice([1, -1])
    x, y = g(-span, span), g(-span, span)
    pts = [(x, y)]
    horiz = rng.random() < 0.5
    for _ in range(rng.randint(1, 6)):
        px, py = pts[-2] if len(pts) > 1 else pts[-1]
        leg = abs(x - px) + abs(y - py)
        if rng.random() < 0.25 and leg >= 2 * abs(w):  # fold back along the last leg
            back = g(abs(w), leg)
            x, y = x + (px - x) * back // leg, y + (py - y) * back // leg
        else:
            step = rng.choice([-1, 1]) * (abs(w) + g(M, span // 3))
            if horiz:
                x += step
            else:
                y += step
            horiz = not horiz
        pts.append((x, y))
    return (layer, w, pts)


def rand_slanted_path(layer, span):
    w = 2 * rng.randint(10, 150)
    x, y = rng.randint(-span, span), rng.randint(-span, span)
    pts = [(x, y)]
    ang = rng.uniform(0, 2 * math.pi)
    for _ in range(rng.randint(1, 5)):
        ang += math.radians(rng.uniform(-150, 150))
        d = rng.randint(max(300, 2 * w), span // 2)
        x, y = x + int(round(d * math.cos(ang))), y + int(round(d * math.sin(ang)))
        pts.append((x, y))
    return (layer, w * rng.choice([1, -1]), pts)


for k in range(count):
    slanted = k % 4 == 3
    leaf = {"boxes": [], "paths": [], "cells": []}
    top = {"boxes": [], "paths": [], "cells": []}
    for c, span in ((leaf, 1500), (top, 5000)):
        for layer in (1, 2):
            for _ in range(rng.randint(1, 5)):
                c["boxes"].append(rand_box(layer, span))
            for _ in range(rng.randint(0, 2)):
                p = rand_rect_polygon(layer, span)
                if p:
                    c["paths"].append(p)
            for _ in range(rng.randint(0, 3)):
                p = rand_slanted_path(layer, span) if slanted else rand_manhattan_path(layer, span)
                if p:
                    c["paths"].append(p)
    for o in range(8):
        if rng.random() < 0.6:
            top["cells"].append(("LEAF", o, g(-4000, 4000), g(-4000, 4000)))
    cells = {"LEAF": leaf, "TOP": top}
    op = rng.randint(0, 2)
    flags = {key: "Y" if rng.random() < 0.25 else "N" for key in ("nota", "notb", "notc", "lbt", "poly")}
    if slanted:
        flags["poly"] = "N"  # the staircases of slanted edges would reach the polygons' vertex limit
    box = (g(-6500, -5000), g(-6500, -5000), g(5000, 6500), g(5000, 6500))
    check("random %d op %d %s%s" % (k, op, " ".join(kk for kk, v in sorted(flags.items()) if v == "Y"),
                                    " slanted" if slanted else ""),
          cells, ["LEAF", "TOP"], M, box, op, flags, not slanted)

seeded.finish(work, done, failed, seed)
