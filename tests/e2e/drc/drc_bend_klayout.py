# The rule checker's raster of slanted, bent wide paths against klayout's
# region of their exact outlines, sampled at the pixels' centres: a pixel
# must be set exactly when its centre lies inside klayout's paths (flush or
# extended ends, mitred up to a turn of 90 degrees and cut square beyond;
# the paths of bends.py, each a union of simple three-point paths). Centres
# within one unit of an outline or of a leg's side are left out: there the
# answer depends on the whole-unit corners of the pieces. Seeded random
# sets; the seed is printed and comes from DRC_BEND_SEED or -rd seed=N when
# given.
#   klayout -b -r drc_bend_klayout.py -rd drcpaths=PATH [-rd seed=N] [-rd count=N]
import os
import subprocess
import sys
import tempfile

import pya

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "utilities"))
import bends  # noqa: E402
from bends import K, cells_of  # noqa: E402
import seeded  # noqa: E402

EPS = 1  # drawing units

rng, seed, count = seeded.start(globals(), "DRC_BEND_SEED", 30)
work = tempfile.mkdtemp(prefix="drcbend")


def run_case(name, m, L0, B0, ncol, nrow, paths):
    src = os.path.join(work, name.replace(" ", "_") + ".txt")
    with open(src, "w") as f:
        f.write("%d %d %d %d %d\n" % (L0, B0, m, ncol, nrow))
        for _lyr, w, pts in paths:
            f.write("%d %d %s\n" % (w, len(pts), " ".join("%d %d" % p for p in pts)))
    out = subprocess.run([drcpaths, src], capture_output=True, text=True, timeout=120)  # noqa: F821
    if out.returncode != 0:
        return "drcpaths failed (%d): %s" % (out.returncode, out.stderr.strip())
    lines = out.stdout.split()
    got = set()
    for k, line in enumerate(lines):
        r = nrow - 1 - k
        for c, ch in enumerate(line):
            if ch == "1":
                got.add(((2 * (L0 + c * m) + m) * K // 2, (2 * (B0 + r * m) + m) * K // 2))
    reg = pya.Region()
    for _lyr, w, pts in paths:
        reg.insert(bends.path_region(w, pts))
    reg.merge()
    centres = pya.Region()
    for r in range(nrow):
        for c in range(ncol):
            x, y = (2 * (L0 + c * m) + m) * K // 2, (2 * (B0 + r * m) + m) * K // 2
            centres.insert(pya.Box(x - 1, y - 1, x + 1, y + 1))
    band = bends.near_band(reg, [(w, pts) for _lyr, w, pts in paths], EPS * K)
    near = cells_of(band, centres)
    inside = cells_of(reg, centres)
    wrong = sorted(((x / K, y / K), "set" if (x, y) in got else "empty") for x, y in (got ^ inside) - near)
    if wrong:
        return "%d pixels differ (of %d, %d near an outline left out), first: %s" % (
            len(wrong), ncol * nrow, len(near), ", ".join("centre %s %s" % w for w in wrong[:4]))
    os.remove(src)
    return None


failed = 0
for k in range(count):
    m = rng.choice([1, 2, 5, 7, 10])
    ncol, nrow = rng.randint(120, 500), rng.randint(120, 320)
    L0, B0 = rng.randint(-4000, 1000), rng.randint(-4000, 1000)
    lo = (L0 - 20 * m, B0 - 20 * m)
    hi = (L0 + ncol * m // 2, B0 + nrow * m // 2)
    paths = [bends.rand_path(rng, 1, m, lo, hi) for _ in range(rng.randint(1, 4))]
    name = "bends %d m %d" % (k, m)
    why = run_case(name, m, L0, B0, ncol, nrow, paths)
    if why:
        failed += 1
        print("FAIL %s: %s" % (name, why))
    else:
        print("ok   %s" % name)

seeded.finish(work, count, failed, seed)
