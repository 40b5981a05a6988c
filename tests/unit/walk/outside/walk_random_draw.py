# The random drawings of the cell walk's klayout checks: leaf cells of
# slanted wide paths (single segments with extended or flush ends, with
# bends half of them bent short of a right angle) placed turned and
# mirrored at random in a middle cell and the main cell, written as a
# drawing folder whose cell list gives the extents as the editor writes them
# (vertices widened by half the width, so that the outlines' corners reach
# beyond them), and the same drawing as a klayout layout.
import math
import os
import random
import tempfile

import pya

MATRIX = [(1, 0, 0, 1), (0, -1, 1, 0), (-1, 0, 0, -1), (0, 1, -1, 0),
          (1, 0, 0, -1), (0, 1, 1, 0), (-1, 0, 0, 1), (0, -1, -1, 0)]


def turn(o, x, y):
    a, b, c, d = MATRIX[o]
    return a * x + b * y, c * x + d * y


def random_path(rng, bends):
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
    if bends and rng.random() < 0.5:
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


def drawing(rng, bends):
    cells = {}
    for name in ("LEAFA", "LEAFB"):
        cells[name] = {"rank": 1, "paths": [random_path(rng, bends) for _ in range(rng.randrange(2, 5))], "places": []}
    cells["MID"] = {"rank": 2, "paths": [random_path(rng, bends)],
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


def placed_boxes(cells, name="TOP", o=0, x=0, y=0):
    # The listed extents of every placement below a cell, in its units.
    out = []
    for child, co, cx, cy in cells[name]["places"]:
        px, py = turn(o, cx, cy)
        a, b, c, d = MATRIX[o]
        e, f, g, h = MATRIX[co]
        # the child's orientation seen from the top: o after co
        m = (a * e + b * g, a * f + b * h, c * e + d * g, c * f + d * h)
        oo = MATRIX.index(m)
        l, bb, r, t = listed(cells[child], cells)
        x0, y0 = turn(oo, l, bb)
        x1, y1 = turn(oo, r, t)
        out.append((min(x0, x1) + px + x, min(y0, y1) + py + y, max(x0, x1) + px + x, max(y0, y1) + py + y))
        out += placed_boxes(cells, child, oo, px + x, py + y)
    return out


def window(rng, cells, bbox):
    # A window over part of the drawing, its edges (and with them the area
    # seams) anywhere, through placements as often as not; and half of them
    # just beyond a placement's listed extents, where only the corners of
    # its outlines reach (what a walk trusting the list would lose).
    w, h = bbox.width(), bbox.height()
    edge = [rng.randrange(bbox.left - 500, bbox.left + w // 3), rng.randrange(bbox.bottom - 500, bbox.bottom + h // 3),
            rng.randrange(bbox.right - w // 3, bbox.right + 500), rng.randrange(bbox.top - h // 3, bbox.top + 500)]
    boxes = placed_boxes(cells)
    for k in range(4):
        if boxes and rng.random() < 0.5:
            b = rng.choice(boxes)
            beyond = rng.randrange(0, 500)
            e = list(edge)
            e[k] = b[(k + 2) % 4] + beyond if k < 2 else b[k - 2] - beyond
            if e[2] - e[0] >= 2000 and e[3] - e[1] >= 2000:
                edge = e
    return edge


def run_settings(given, count):
    """What klayout's -rd values (given: the script's globals) ask of the
    runs: the tool, the number of drawings (count when none is given),
    whether paths bend (-rd bends=0: none), and the random source of the
    seed given (-rd seed, else WALK_RANDOM_SEED, else a new one), printed."""
    seed = int(given.get("seed") or os.environ.get("WALK_RANDOM_SEED") or random.randrange(1 << 30))
    print("seed", seed)
    return given.get("tool"), int(given.get("count") or count), int(given.get("bends") or 1), random.Random(seed)


def fresh(rng, bends, prefix):
    """A random drawing written into a new folder: its cells, the folder,
    and klayout's layer 1 of it flattened with the band round its outlines
    (as layout gives them)."""
    cells = drawing(rng, bends)
    folder = tempfile.mkdtemp(prefix=prefix)
    write(folder, cells)
    _, ref, band = layout(cells)
    return cells, folder, ref, band


def differences(ref, got, band, clip, x0, y0, m):
    """Where two layers differ within clip, less the band round the
    outlines: the centres (x, y) of the cells of the grid of m from (x0, y0)
    that lie there, set on one side only."""
    d = ((ref ^ got) - band) & clip
    bad = []
    for poly in d.each():
        bb = poly.bbox()
        for j in range((bb.bottom - y0) // m, (bb.top - y0) // m + 1):
            for i in range((bb.left - x0) // m, (bb.right - x0) // m + 1):
                c = pya.Point(x0 + i * m + m // 2, y0 + j * m + m // 2)
                if poly.inside(c):
                    bad.append((c.x, c.y))
    return bad
