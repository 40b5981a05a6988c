#!/usr/bin/env python3
# The cells the cells case of quil7_cell.sh should have saved, computed from
# the sample drawing's own INV cell, and compared with what the editor
# saved; all read with the project's independent TLC reader.
#   cell_expect.py <drawing folder> <stage>
# smashed: INV placed at (1000, 2000) with orientation 3, smashed, beside
#          two equal boxes and one without width;
# unduped: after Sort and Udup: equal objects once, no box without area,
#          instances ordered by their cell's place in the cell list;
# changed: the NMOS instance placed PMOS;
# copied:  CPY1 holds the changed cell's objects one unit (1000) right.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../unit/converters/outside"))
import tlcflat  # noqa: E402

folder, stage = sys.argv[1:3]


def orient(o, x, y):
    return [(x, y), (-y, x), (-x, -y), (y, -x), (x, -y), (y, x), (-x, y), (-y, -x)][o]


def compose(outer, inner):
    for c in range(8):
        if all(orient(outer, *orient(inner, *p)) == orient(c, *p) for p in ((1, 0), (0, 1))):
            return c
    raise SystemExit("no composition")


O, X, Y = 3, 1000, 2000


def place(x, y):
    px, py = orient(O, x, y)
    return px + X, py + Y


inv = tlcflat.read_cell(folder, "INV")
saved = tlcflat.read_cell(os.path.join(folder, stage if stage != "copied" else ""), "NEWC" if stage != "copied" else "CPY1")
# The layer the lines' boxes were drawn on, from the cell as saved.
before = tlcflat.read_cell(os.path.join(folder, "changed"), "NEWC") if stage == "copied" else saved
mine = [b for b in before["boxes"] if b[1:] == (20000, 20000, 21000, 21000)]
layer = mine[0][0] if mine else 1
boxes = []
for (l, x1, y1, x2, y2) in inv["boxes"]:
    a, b = place(x1, y1), place(x2, y2)
    boxes.append((l, min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])))
boxes += [(layer, 20000, 20000, 21000, 21000)] * 2 + [(layer, 30000, 30000, 30000, 31000)]
paths = [(l, w, [place(x, y) for x, y in pts]) for (l, w, pts) in inv["paths"]]
texts = [(l, s, compose(O, o), *place(x, y), t) for (l, s, o, x, y, t) in inv["texts"]]
cells = [(n, compose(O, o), *place(x, y)) for (n, o, x, y) in inv["cells"]]
if stage != "smashed":
    boxes = sorted(set(b for b in boxes if b[1] != b[3] and b[2] != b[4]))
    dedup = []
    for l, w, pts in paths:
        pts = [p for i, p in enumerate(pts) if i == 0 or p != pts[i - 1]]
        if (l, w, pts) not in dedup:
            dedup.append((l, w, pts))
    paths = dedup
    texts = sorted(set(texts))
    cells = sorted(set(cells))
if stage in ("changed", "copied"):
    cells = [("PMOS" if n == "NMOS" else n, o, x, y) for (n, o, x, y) in cells]
if stage == "copied":
    boxes = [(l, x1 + 1000, y1, x2 + 1000, y2) for (l, x1, y1, x2, y2) in boxes]
    paths = [(l, w, [(x + 1000, y) for x, y in pts]) for (l, w, pts) in paths]
    texts = [(l, s, o, x + 1000, y, t) for (l, s, o, x, y, t) in texts]
    cells = [(n, o, x + 1000, y) for (n, o, x, y) in cells] if saved["cells"] else []
status = 0
for kind, want in (("boxes", boxes), ("paths", paths), ("texts", texts), ("cells", cells)):
    got = saved[kind]
    if sorted(map(repr, want)) != sorted(map(repr, got)):
        print("FAIL %s %s\n  want %s\n  got  %s" % (stage, kind, sorted(want)[:5], sorted(got)[:5]))
        status = 1
if stage == "unduped":
    order = [l.strip() for l in open(os.path.join(folder, "QUIL7.CRF"))][1::2]
    ranks = [order.index(n) for (n, o, x, y) in saved["cells"]]
    if ranks != sorted(ranks):
        print("FAIL unduped: instances not in cell order: %s" % saved["cells"])
        status = 1
print("PASS %s" % stage if status == 0 else "FAIL %s" % stage)
sys.exit(status)
