#!/usr/bin/env python3
# The cell the xform case of quil7_xform.sh should have saved after some
# transforms, computed from the cell saved before them, and compared with
# what it did save. Both are read with the project's independent TLC reader.
#   xform_expect.py <before folder> <saved folder> <cell> <stage>[,<stage>...]
# The selection is the same at every stage: every box but the fixed one at
# 10000 0 12000 4000, the one path and the one text.
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../unit/converters/outside"))
import tlcflat  # noqa: E402

FIXED = (1, 10000, 0, 12000, 4000)


def rnd(v):
    # nearest, halves away from zero
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def ctrunc_half(v):
    # C's integer v / 2 (toward zero)
    return int(v / 2)


def box(b, f):
    lyr, l, bo, r, t = b
    x1, y1 = f(l, bo)
    x2, y2 = f(r, t)
    return (lyr, min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))


def stage_rot(c):  # Rot 90 about (0, 0)
    f = lambda x, y: (-y, x)
    return map_all(c, f)


def stage_flp(c):  # Flp about x = 0
    f = lambda x, y: (-x, y)
    return map_all(c, f)


def map_all(c, f):
    out = dict(c)
    out["boxes"] = [b if b == FIXED else box(b, f) for b in c["boxes"]]
    out["paths"] = [(l, w, [f(x, y) for x, y in pts]) for l, w, pts in c["paths"]]
    out["texts"] = [(l, s, o) + f(x, y) + (t,) for l, s, o, x, y, t in c["texts"]]
    return out


def stage_resz(c):  # ReSz 2 about each object's centre
    out = dict(c)
    boxes = []
    for b in c["boxes"]:
        if b == FIXED:
            boxes.append(b)
            continue
        lyr, l, bo, r, t = b
        cx, cy = ctrunc_half(l + r), ctrunc_half(bo + t)
        boxes.append((lyr, cx + rnd((l - cx) * 2), cy + rnd((bo - cy) * 2), cx + rnd((r - cx) * 2),
                      cy + rnd((t - cy) * 2)))
    out["boxes"] = boxes
    paths = []
    for l, w, pts in c["paths"]:
        segs = len(pts) - 1
        sx = sum(ctrunc_half(pts[i][0]) + ctrunc_half(pts[i + 1][0]) for i in range(segs))
        sy = sum(ctrunc_half(pts[i][1]) + ctrunc_half(pts[i + 1][1]) for i in range(segs))
        cx, cy = int(sx / segs), int(sy / segs)
        paths.append((l, w, [(cx + rnd((x - cx) * 2), cy + rnd((y - cy) * 2)) for x, y in pts]))
    out["paths"] = paths
    return out


def stage_ovsz(c):  # OvSz 0.5 (500 units): whole boxes out, widths + 1000
    out = dict(c)
    out["boxes"] = [b if b == FIXED else (b[0], b[1] - 500, b[2] - 500, b[3] + 500, b[4] + 500) for b in c["boxes"]]
    out["paths"] = [(l, w + 1000 if w > 0 else w - 1000, pts) for l, w, pts in c["paths"]]
    return out


def snap(v):
    q = abs(v) // 1000 + (1 if abs(v) % 1000 * 2 >= 1000 else 0)
    return q * 1000 * (1 if v >= 0 else -1)


def stage_snap(c):  # Snap 1 (1000 units)
    f = lambda x, y: (snap(x), snap(y))
    return map_all(c, f)


def stage_csiz(c):  # Csiz 0.6
    out = dict(c)
    out["texts"] = [(l, 600, o, x, y, t) for l, s, o, x, y, t in c["texts"]]
    return out


def stage_cwth(c):  # Cwth 1 Extended: -1000, ends pulled in by 500
    out = dict(c)
    paths = []
    for l, w, pts in c["paths"]:
        h = (0 - (-1000)) // 2 if w > 0 else 0
        pts = list(pts)
        new = list(pts)
        for end, nb in ((0, 1), (len(pts) - 1, len(pts) - 2)):
            (x, y), (bx, by) = pts[end], pts[nb]
            phi = math.atan2(by - y, bx - x)
            away = lambda v: int(v + 0.999) if v > 0 else int(v - 0.999)
            new[end] = (x + away(h * math.cos(phi)), y + away(h * math.sin(phi)))
        paths.append((l, -1000, new))
    out["paths"] = paths
    return out


STAGES = {"rot": stage_rot, "flp": stage_flp, "resz": stage_resz, "ovsz": stage_ovsz, "snap": stage_snap,
          "csiz": stage_csiz, "cwth": stage_cwth}

before_dir, saved_dir, cell, stage = sys.argv[1:5]
want = tlcflat.read_cell(before_dir, cell)
for name in stage.split(","):
    want = STAGES[name](want)
got = tlcflat.read_cell(saved_dir, cell)
keys = ("boxes", "paths", "texts")
w = {k: sorted(want[k]) for k in keys}
g = {k: sorted(got[k]) for k in keys}
if w != g:
    print("FAIL %s\n  want %s\n  got  %s" % (stage, w, g))
    sys.exit(1)
print("PASS %s" % stage)
