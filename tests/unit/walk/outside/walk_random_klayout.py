# Layer logic on seeded random hierarchies against klayout: leaf cells of
# slanted wide paths (single segments with extended or flush ends, half of
# them with a bend short of a right angle) placed turned and mirrored at
# random in a middle cell and the main cell, the cell list's extents as the
# editor writes them (vertices widened by half the width, so that the
# outlines' corners reach beyond them), and the window and with it the area
# grid placed at random. Layer 1 as it is (A OR nothing, tool=walk_ll_run)
# against klayout's flattened layer 1: every map cell whose centre lies in
# the XOR of the two and at least two units from every placed outline is a
# difference.
#
#   klayout -b -r walk_random_klayout.py -rd tool=PATH [-rd seed=N] [-rd count=N]
# The seed is printed; WALK_RANDOM_SEED=N or -rd seed=N repeats a run. The
# folders of failed drawings are kept and named.
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

import pya

tool = globals().get("tool")
seed = int(globals().get("seed") or os.environ.get("WALK_RANDOM_SEED") or random.randrange(1 << 30))
count = int(globals().get("count") or 30)
# -rd bends=0 leaves the bends out.
BENDS = int(globals().get("bends") or 1)
print("seed", seed)
rng = random.Random(seed)

MATRIX = [(1, 0, 0, 1), (0, -1, 1, 0), (-1, 0, 0, -1), (0, 1, -1, 0),
          (1, 0, 0, -1), (0, 1, 1, 0), (-1, 0, 0, 1), (0, -1, -1, 0)]


def turn(o, x, y):
    a, b, c, d = MATRIX[o]
    return a * x + b * y, c * x + d * y


def random_path():
    w = 2 * rng.randrange(100, 900)
    ext = rng.random() < 0.5
    x0, y0 = rng.randrange(-3000, 3000), rng.randrange(-3000, 3000)
    # Segments well longer than the width: where one is shorter the
    # outline's corner rules differ from klayout's own, which is not the
    # walk's concern here.
    a0 = rng.uniform(0, 2 * math.pi)
    n = rng.uniform(1.5 * w, 1.5 * w + 2500)
    dx, dy = int(n * math.cos(a0)), int(n * math.sin(a0))
    pts = [(x0, y0), (x0 + dx, y0 + dy)]
    if BENDS and rng.random() < 0.5:
        # a bend of 20 to 80 degrees either way: a mitre corner (past 90
        # degrees the outline is bevelled, which klayout's paths are not)
        a = math.radians(rng.uniform(20, 80)) * rng.choice((-1, 1))
        k = rng.uniform(1.0, 1.5)
        ex, ey = dx * math.cos(a) - dy * math.sin(a), dx * math.sin(a) + dy * math.cos(a)
        pts.append((pts[1][0] + int(ex * k), pts[1][1] + int(ey * k)))
    return (-w if ext else w), pts


def listed(cell, cells):
    # As the editor measures a cell: vertices widened by half the width,
    # boxes, and the listed extents of what it places.
    l = b = 10 ** 12
    r = t = -10 ** 12
    for w, pts in cell["paths"]:
        h = abs(w) // 2
        for x, y in pts:
            l, b, r, t = min(l, x - h), min(b, y - h), max(r, x + h), max(t, y + h)
    for name, o, x, y in cell["places"]:
        cl, cb, cr, ct = listed(cells[name], cells)
        x0, y0 = turn(o, cl, cb)
        x1, y1 = turn(o, cr, ct)
        l, b = min(l, min(x0, x1) + x), min(b, min(y0, y1) + y)
        r, t = max(r, max(x0, x1) + x), max(t, max(y0, y1) + y)
    return l, b, r, t


def drawing():
    cells = {}
    for name in ("LEAFA", "LEAFB"):
        cells[name] = {"rank": 1, "paths": [random_path() for _ in range(rng.randrange(2, 5))], "places": []}
    cells["MID"] = {"rank": 2, "paths": [random_path()],
                    "places": [(rng.choice(("LEAFA", "LEAFB")), rng.randrange(8), rng.randrange(-6000, 6000),
                                rng.randrange(-6000, 6000)) for _ in range(rng.randrange(2, 6))]}
    cells["TOP"] = {"rank": 3, "paths": [],
                    "places": [(rng.choice(("LEAFA", "LEAFB", "MID")), rng.randrange(8),
                                rng.randrange(-9000, 9000), rng.randrange(-9000, 9000))
                               for _ in range(rng.randrange(4, 9))]}
    return cells


def write(folder, cells):
    crf = "%d\n" % len(cells)
    for name, c in cells.items():
        l, b, r, t = listed(c, cells)
        crf += "%s\n%d %d %d %d %d 0 %d 0 %d\n" % (name, c["rank"], l, b, r, t, len(c["paths"]), len(c["places"]))
        body = ""
        for p in c["places"]:
            body += "<C>\n%s\n%d %d %d 0\n</C>\n" % p
        for w, pts in c["paths"]:
            body += "<P>\n1 %d %d\n%s\n</P>\n" % (w, len(pts), " ".join("%d %d" % q for q in pts))
        with open(os.path.join(folder, name + ".tlc"), "w") as f:
            f.write("<?xml version=\"1.0\"?>\n<TLC>\n<H>\n%s\n7.0.91\n7.0.91\n1000\num\n01/01/26\n00:00:00\n"
                    "%d %d %d %d %d\n0 %d 0 %d\n</H>\n%s</TLC>\n"
                    % (name, c["rank"], l, b, r, t, len(c["paths"]), len(c["places"]), body))
    with open(os.path.join(folder, "QUIL7.CRF"), "w") as f:
        f.write(crf)
    with open(os.path.join(folder, "QUIL7.USF"), "w") as f:
        f.write("scale=1000\nphysunit=um\n")


def layout(cells):
    ly = pya.Layout()
    ly.dbu = 0.001
    li = ly.layer(1, 0)
    made = {name: ly.create_cell(name) for name in cells}
    for name, c in cells.items():
        for w, pts in c["paths"]:
            e = abs(w) // 2 if w < 0 else 0
            made[name].shapes(li).insert(pya.Path([pya.Point(x, y) for x, y in pts], abs(w), e, e))
        for child, o, x, y in c["places"]:
            made[name].insert(pya.CellInstArray(made[child].cell_index(), pya.Trans(o & 3, o >= 4, x, y)))
    region = pya.Region(made["TOP"].begin_shapes_rec(li))
    # The band where a map cell's centre may fall either way: two units
    # either side of every placed outline, not only of their union. Both
    # sides round an outline's corners to whole units, so a side lies within
    # 0.71 of the true one on each and within 1.42 of the other's; 2 covers
    # that. Where two placements abut or leave a gap under a unit, their
    # union has no outline there, yet the rounding decides which centres
    # on the seam are covered.
    each = pya.Region(made["TOP"].begin_shapes_rec(li))
    each.merged_semantics = False
    edges = each.edges()
    edges.merged_semantics = False
    band = edges.extended(2, 2, 2, 2, False)
    region.merge()
    return ly, region, band


def differences(ref, got, band, window, x0, y0, m):
    # Where the two differ, less the band round the outlines: a map cell
    # whose centre lies there is set on one side only.
    d = ((ref ^ got) - band) & window
    bad = []
    for poly in d.each():
        bb = poly.bbox()
        for j in range((bb.bottom - y0) // m, (bb.top - y0) // m + 1):
            for i in range((bb.left - x0) // m, (bb.right - x0) // m + 1):
                c = pya.Point(x0 + i * m + m // 2, y0 + j * m + m // 2)
                if poly.inside(c):
                    bad.append((c.x, c.y))
    return bad


failed = 0
for run in range(count):
    cells = drawing()
    folder = tempfile.mkdtemp(prefix="walkrand")
    write(folder, cells)
    ly, ref, band = layout(cells)
    m = rng.choice((10, 16, 24))
    bbox = ref.bbox()
    # A window over part of the drawing, its edges (and the area seams
    # 1024 map cells apart) anywhere, through placements as often as not.
    w, h = bbox.width(), bbox.height()
    bl = rng.randrange(bbox.left - 500, bbox.left + w // 3)
    bb_ = rng.randrange(bbox.bottom - 500, bbox.bottom + h // 3)
    br = rng.randrange(bbox.right - w // 3, bbox.right + 500)
    bt = rng.randrange(bbox.top - h // 3, bbox.top + 500)
    if br - bl < 4 * m or bt - bb_ < 4 * m:
        br, bt = bl + 4000, bb_ + 4000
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
