# Layer logic on seeded random hierarchies against klayout: the drawings of
# walk_random_draw.py (half of their paths bent, -rd bends=0 none), the
# window and with it the area grid placed at random. Layer 1 as it is (A OR nothing, tool=walk_ll_run)
# against klayout's flattened layer 1: every map cell whose centre lies in
# the XOR of the two and at least two units from every placed outline is a
# difference.
#
#   klayout -b -r walk_random_klayout.py -rd tool=PATH [-rd seed=N] [-rd count=N]
# The seed is printed; WALK_RANDOM_SEED=N or -rd seed=N repeats a run. The
# folders of failed drawings are kept and named.
import os
import shutil
import subprocess
import sys

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walk_random_draw import differences, fresh, run_settings, window  # noqa: E402

tool, count, BENDS, rng = run_settings(globals(), 30)

failed = 0
for run in range(count):
    cells, folder, ref, band = fresh(rng, BENDS, "walkrand")
    m = rng.choice((10, 16, 24))
    bbox = ref.bbox()
    bl, bb_, br, bt = window(rng, cells, bbox)
    # whole map cells: the grid starts at the window's corner
    br = bl + (br - bl) // m * m
    bt = bb_ + (bt - bb_) // m * m
    args = [tool, folder, "%g" % (bl / 1000.0), "%g" % (bb_ / 1000.0), "%g" % (br / 1000.0), "%g" % (bt / 1000.0),
            "%g" % (m / 1000.0)]
    p = subprocess.run(args, capture_output=True, text=True, timeout=120)
    lines = p.stdout.split("\n")
    if p.returncode != 0 or "END" not in lines:
        print("FAIL run %d: %s exit %d %s" % (run, " ".join(args), p.returncode, p.stderr[-400:]))
        failed += 1
        continue
    got = pya.Region()
    for line in lines:
        v = line.split()
        if len(v) == 4:
            got.insert(pya.Box(*[int(a) for a in v]))
    got.merge()
    bad = differences(ref, got, band, pya.Region(pya.Box(bl, bb_, br, bt)), bl, bb_, m)
    if bad:
        failed += 1
        print("FAIL run %d: %d map cells differ, first %s; kept in %s (%s)" % (run, len(bad), bad[:3], folder,
                                                                               " ".join(args[2:])))
    else:
        shutil.rmtree(folder)
print("%d of %d runs differ" % (failed, count))
sys.exit(1 if failed else 0)
