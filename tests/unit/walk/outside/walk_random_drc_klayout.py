# The rule checker on seeded random hierarchies against klayout: the
# drawings of walk_random_draw.py (half of their paths bent, -rd bends=0
# none), a width and a space check of layer 1 over a window placed at random
# and with it the area grid, set against klayout's flat width and space
# checks of the flattened layer, area by area: every klayout marker well
# inside the window lies in the core (the area less its guard band) of an
# area the log lists for its check, and every listed core holds a marker.
# A third check shows layer 1 itself: its map files' pixels against
# klayout's layer sampled at the pixels' centres, as the layer-logic check
# does with its map cells.
#
#   klayout -b -r walk_random_drc_klayout.py -rd tool=DRCRUN [-rd seed=N] [-rd count=N]
# The seed is printed; WALK_RANDOM_SEED=N or -rd seed=N repeats a run,
# WALK_RANDOM_COUNT=N or -rd count=N sets the number of runs. The folders of
# failed drawings are kept and named.
import math
import os
import re
import shutil
import subprocess
import sys

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from walk_random_draw import differences, fresh, run_settings, window  # noqa: E402

# The rule checker's log read as the fixtures' cross-check reads it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e", "drc"))
from crosscheck import log_areas  # noqa: E402

tool, count, BENDS, rng = run_settings(globals(), os.environ.get("WALK_RANDOM_COUNT") or 4)

# The checks at D um on pixels of RES um (areas of 512 x 320 pixels, 5.12
# x 3.2 um, so that every window spans many and errors are few in each).
D, RES = 0.3, 0.01
# What the raster can explain: a pixel is set when its centre lies inside,
# so each side of a gap or a width moves by up to half a pixel along either
# axis, RES / sqrt(2) across a slanted side, RES * sqrt(2) for the two sides
# together; and a distance is counted in whole pixels, up to one more. A
# klayout marker below D - TOL must be found, a listed area needs one below
# D + TOL.
TOL = 2.5 * RES
RULES = """title= Width
distance= %g
resolution= %g
operators= {
  map,1
  push,1
  notr
  gagr
  testr
  dspr,r,1
  hcpy
}
title= Space
distance= %g
resolution= %g
operators= {
  map,1
  push,1
  expr
  testr
  dspr,g,1
  hcpy
}
title= Layer
distance= %g
resolution= %g
operators= {
  map,1
  push,1
  testr
  dspr,b,1
  hcpy
}
""" % (D, RES, D, RES, D, RES)


def marker_boxes(pairs):
    # In um, each edge pair's box.
    out = []
    for ep in pairs.each():
        b = ep.bbox()
        out.append((b.left / 1000.0, b.bottom / 1000.0, b.right / 1000.0, b.top / 1000.0))
    return out


def meets(a, b, grow=0.0):
    return a[0] - grow <= b[2] and a[2] + grow >= b[0] and a[1] - grow <= b[3] and a[3] + grow >= b[1]


def inside(a, b):
    return a[0] >= b[0] and a[2] <= b[2] and a[1] >= b[1] and a[3] <= b[3]


def pcx_blue(path):
    # A map file's area (database units) and, a row a picture row from the
    # top, its blue pixels (palette 1 or 9: plane 0 without 1 and 2) as a
    # string of 0 and 1; each row's four planes are run-length coded.
    data = open(path, "rb").read()
    n = data[66] | data[67] << 8
    w, h = (data[8] | data[9] << 8) + 1, (data[10] | data[11] << 8) + 1
    area = [int.from_bytes(data[80 + 4 * k:84 + 4 * k], "big", signed=True) for k in range(4)]
    rows, at = [], 128
    for _ in range(h):
        planes = []
        for _ in range(4):
            line = bytearray()
            while len(line) < n:
                c = data[at]
                at += 1
                if c >= 0xC0:
                    line += bytes([data[at]]) * (c & 0x3F)
                    at += 1
                else:
                    line.append(c)
            planes.append(int.from_bytes(line, "big"))
        blue = planes[0] & ~planes[1] & ~planes[2]
        rows.append(format(blue, "0%db" % (8 * n))[:w])
    return area, rows


def layer_differences(folder, ref, band, guard):
    # The layer as the checker drew it (check 3 shows every pixel of it in
    # the core of every area it meets) against klayout's, sampled at the
    # pixels' centres, less the band round the outlines, two pixels in from
    # the core's edges (where the picture draws the guard band's line); map
    # pixel (j, i) is picture pixel (16 + j, 328 - i).
    p, g, bad = int(round(RES * 1000)), int(round(guard * 1000)), []
    for name in sorted(os.listdir(folder)):
        if not name.startswith("TOP_3_"):
            continue
        (l, b, r, t), rows = pcx_blue(os.path.join(folder, name))
        core = pya.Region(pya.Box(l + g + 2 * p, b + g + 2 * p, r - g - 2 * p, t - g - 2 * p))
        got = pya.Region()
        for i in range((t - b) // p):
            for run in re.finditer("1+", rows[328 - i][16:16 + (r - l) // p]):
                got.insert(pya.Box(l + run.start() * p, b + i * p, l + run.end() * p, b + (i + 1) * p))
        got.merge()
        bad += ["layer pixel at %d,%d in %s differs" % (x, y, name)
                for (x, y) in differences(ref, got, band, core, l, b, p)]
    return bad


def compare(areas, guard, ref, win, seen):
    found = []
    strict_d, loose_d = int(round((D - TOL) * 1000)), int(round((D + TOL) * 1000))
    # What may be listed: a raster leaves no corner out, so a width gauged
    # across a convex corner near its tip and a space across a notch count
    # whatever the corner's angle (Euclidean, no angle left out); and the
    # checker sees the layer cut where its areas end, where a slanted side
    # meets the cut in a sharp corner.
    cut = ref & pya.Region(pya.Box(*[int(round(v * 1000)) for v in seen]))
    # What must be found: widths and spaces between sides within 45 degrees
    # of facing each other (a corner near a right angle is no error to a
    # raster, whose gauges along the axes pass it full length).
    checks = {1: ("width", ref.width_check(strict_d, False, pya.Region.Projection, 45),
                  cut.width_check(loose_d, False, pya.Region.Euclidian, 180)),
              2: ("space", ref.space_check(strict_d, False, pya.Region.Projection, 45),
                  cut.space_check(loose_d, False, pya.Region.Euclidian, 180))}
    # A marker is the checker's to find when both of its sides lie in the
    # window, more than the distance from its edges (what lies beyond them
    # is no part of the check).
    m = D + TOL
    well = (win[0] + m, win[1] + m, win[2] - m, win[3] - m)
    for check, (name, strict, loose) in checks.items():
        cores = [(l + guard, b + guard, r - guard, t - guard) for (l, b, r, t) in areas.get(check, [])]
        for mk in marker_boxes(strict):
            if inside(mk, well) and not any(meets(mk, c) for c in cores):
                found.append("klayout %s marker %s lies in no listed area" % (name, mk))
        near = marker_boxes(loose)
        for c in cores:
            if not any(meets(mk, c, TOL) for mk in near):
                found.append("listed %s area core %s holds no klayout marker" % (name, c))
    return found


failed = 0
for run in range(count):
    cells, folder, ref, band = fresh(rng, BENDS, "walkdrc")
    bbox = ref.bbox()
    wl, wb, wr, wt = window(rng, cells, bbox)
    win = (wl / 1000.0, wb / 1000.0, wr / 1000.0, wt / 1000.0)
    with open(os.path.join(folder, "rules.drc"), "w") as f:
        f.write(RULES)
    with open(os.path.join(folder, "QuilDrc.usf"), "w") as f:
        f.write("cln=TOP\nckf=rules.drc\ncsn=1\ncfn=3\nmsz=1\nwl=%g\nwb=%g\nwr=%g\nwt=%g\n"
                "enh=Y\nenp=N\ners=Y\nepx=Y\nhcl=50\n" % win)
    p = subprocess.run([tool, folder], capture_output=True, text=True, timeout=120)
    what = "window %g %g %g %g" % win
    if p.returncode != 0 or "DRC Completed" not in p.stdout:
        print("FAIL run %d: %s exit %d %s; kept in %s" % (run, what, p.returncode, p.stdout[-400:], folder))
        failed += 1
        continue
    log = os.path.join(folder, "QuilDrc.log")
    # The areas' guard band (the distance and four pixels) and the part of
    # the drawing they cover: from the window's lower left corner less the
    # band, a step (an area less twice the band) at a time for as long as
    # an area begins inside the window.
    mw, mh = [int(v) for v in re.search(r"Map= (\d+)x(\d+)", open(log).read()).groups()]
    guard = D + 4 * RES
    sx, sy = mw * RES - 2 * guard, mh * RES - 2 * guard
    nx = math.ceil((win[2] - win[0] + guard) / sx - 1e-9)
    ny = math.ceil((win[3] - win[1] + guard) / sy - 1e-9)
    seen = (win[0] - guard, win[1] - guard, win[0] - guard + (nx - 1) * sx + mw * RES,
            win[1] - guard + (ny - 1) * sy + mh * RES)
    found = compare(log_areas(log), guard, ref, win, seen) + layer_differences(folder, ref, band, guard)
    if found:
        failed += 1
        print("FAIL run %d: %s; %d findings, kept in %s" % (run, what, len(found), folder))
        for f in found[:4]:
            print("  " + f)
    else:
        shutil.rmtree(folder)
print("%d of %d runs differ" % (failed, count))
sys.exit(1 if failed else 0)
