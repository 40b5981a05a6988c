# Layer logic on slanted, bent wide paths (and boxes) against klayout's
# Booleans of the paths' exact outlines, sampled at the map cells' centres:
# a map cell of the result must be set exactly when its centre lies inside
# klayout's answer. Seeded random drawings; the seed is printed and comes
# from LL_BEND_SEED or -rd seed=N when given.
#
# The outlines are klayout's own paths (flush or extended ends, mitred up to
# a turn of 90 degrees and cut square beyond), drawn 16 times finer than the
# drawing so that they are exact to a sixteenth of a unit. A path of several
# vertices is taken as the union of the three-point paths from the middle of
# one leg round a vertex to the middle of the next: each is then a simple
# polygon, as every half leg is kept longer than its corner's inner side
# reaches back. Centres that lie within one unit of an input shape's outline
# are left out: there the answer depends on how a side through the centre
# is taken and on the whole-unit corners of the drawing's outlines.
#   klayout -b -r ll_bend_klayout.py -rd llrun=PATH [-rd seed=N] [-rd count=N]
import os
import shutil
import sys
import tempfile

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bends  # noqa: E402
from bends import K, cells_of, near_band, path_region  # noqa: E402
import seeded  # noqa: E402
from llcheck import boolean, run_llrun, write_drawing  # noqa: E402

EPS = 1  # drawing units

rng, seed, count = seeded.start(globals(), "LL_BEND_SEED", 30)
work = tempfile.mkdtemp(prefix="llbend")


def rand_path(layer, m, lo, hi):
    return bends.rand_path(rng, layer, m, lo, hi)


def rand_box(layer, lo, hi, size):
    l, b = rng.randint(lo[0], hi[0]), rng.randint(lo[1], hi[1])
    return (layer, l, b, l + rng.randint(1, size), b + rng.randint(1, size))


def run_case(name, m, L0, B0, ncol, nrow, boxes, paths, op, flags):
    folder = os.path.join(work, name.replace(" ", "_"))
    write_drawing(folder, {"TOP": {"boxes": boxes, "paths": paths, "cells": []}}, ["TOP"])
    RL, TL = L0 + ncol * m, B0 + nrow * m
    res, why = run_llrun(llrun, folder, m, (L0, B0, RL, TL), op, flags)  # noqa: F821 (llrun given by -rd)
    if why:
        return why
    got = set()
    for lyr, l, b, r, t in res["boxes"]:
        if lyr == 3:
            for y in range(b, t, m):
                for x in range(l, r, m):
                    got.add(((2 * x + m) * K // 2, (2 * y + m) * K // 2))

    def layer(n):
        reg = pya.Region()
        for lyr, l, b, r, t in boxes:
            if lyr == n:
                reg.insert(pya.Box(l * K, b * K, r * K, t * K))
        for lyr, w, pts in paths:
            if lyr == n:
                reg.insert(path_region(w, pts))
        return reg.merged()

    ra, rb = layer(1), layer(2)
    want = boolean(ra, rb, pya.Region(pya.Box(L0 * K, B0 * K, RL * K, TL * K)), op, flags)
    centres = pya.Region()
    for r in range(nrow):
        for c in range(ncol):
            x, y = (2 * (L0 + c * m) + m) * K // 2, (2 * (B0 + r * m) + m) * K // 2
            centres.insert(pya.Box(x - 1, y - 1, x + 1, y + 1))
    band = pya.Region()
    for n, reg in ((1, ra), (2, rb)):
        band += near_band(reg, [(w, pts) for lyr, w, pts in paths if lyr == n], EPS * K)
    near = cells_of(band, centres)
    inside = cells_of(want, centres)
    wrong = sorted(((x / K, y / K), "set" if (x, y) in got else "empty")
                   for x, y in (got ^ inside) - near)
    if wrong:
        return "%d cells differ (of %d, %d near an outline left out), first: %s" % (
            len(wrong), ncol * nrow, len(near), ", ".join("centre %s %s" % w for w in wrong[:4]))
    shutil.rmtree(folder)
    return None


failed = 0
for k in range(count):
    m = rng.choice([5, 7, 10, 20])
    ncol, nrow = rng.randint(120, 320), rng.randint(120, 320)
    L0, B0 = rng.randint(-4000, 1000), rng.randint(-4000, 1000)
    lo = (L0 - 20 * m, B0 - 20 * m)
    hi = (L0 + ncol * m // 2, B0 + nrow * m // 2)
    paths, boxes = [], []
    for lyr in (1, 2):
        paths += [rand_path(lyr, m, lo, hi) for _ in range(rng.randint(1, 3))]
        boxes += [rand_box(lyr, lo, (L0 + ncol * m, B0 + nrow * m), 40 * m) for _ in range(rng.randint(0, 2))]
    op = rng.randint(0, 2)
    flags = {key: "Y" if rng.random() < 0.2 else "N" for key in ("nota", "notb", "notc", "lbt")}
    name = "bends %d op %d m %d %s" % (k, op, m, " ".join(kk for kk, v in sorted(flags.items()) if v == "Y"))
    why = run_case(name.strip(), m, L0, B0, ncol, nrow, boxes, paths, op, flags)
    if why:
        failed += 1
        print("FAIL %s: %s" % (name, why))
    else:
        print("ok   %s" % name)

seeded.finish(work, count, failed, seed)
