# Wide paths with slanted legs and bends for the outside checks of the
# rasters (layer logic, rule checker): seeded random paths and klayout's
# region of a path's exact outline, drawn K times finer than the drawing.
import math

import pya

K = 16  # klayout units per drawing unit


def turn_of(a, p, b):
    """Turn at p in radians (0 straight on, pi straight back)."""
    t1 = math.atan2(p[1] - a[1], p[0] - a[0])
    t2 = math.atan2(b[1] - p[1], b[0] - p[0])
    d = abs(t2 - t1) % (2 * math.pi)
    return min(d, 2 * math.pi - d)


def reach(h, turn):
    """How far the inner side of a corner reaches back along each leg."""
    return h * math.tan(turn / 2)


def path_region(w, pts):
    h = abs(w) // 2
    ext = h * K if w < 0 else 0
    P = [(x * K, y * K) for x, y in pts]
    reg = pya.Region()
    if len(P) == 2:
        reg.insert(pya.Path([pya.Point(*q) for q in P], 2 * h * K, ext, ext).polygon())
        return reg
    mids = [((P[k][0] + P[k + 1][0]) // 2, (P[k][1] + P[k + 1][1]) // 2) for k in range(len(P) - 1)]
    for k in range(1, len(P) - 1):
        a = P[0] if k == 1 else mids[k - 1]
        b = P[-1] if k == len(P) - 2 else mids[k]
        reg.insert(pya.Path([pya.Point(*a), pya.Point(*P[k]), pya.Point(*b)], 2 * h * K,
                            ext if k == 1 else 0, ext if k == len(P) - 2 else 0).polygon())
    return reg


def rand_path(rng, layer, m, lo, hi):
    """A path 3 to 12 map cells wide, 2 to 4 vertices, every turn 5 to 175
    degrees either way, every half leg longer than its corners reach."""
    while True:
        h = rng.randint(3 * m, 12 * m) // 2
        n = rng.randint(2, 4)
        turns = [math.radians(rng.uniform(5, 90) if rng.random() < 0.5 else rng.uniform(95, 175)) *
                 rng.choice([-1, 1]) for _ in range(n - 2)]
        x, y = rng.uniform(lo[0], hi[0]), rng.uniform(lo[1], hi[1])
        ang = rng.uniform(0, 2 * math.pi)
        pts = [(int(round(x)), int(round(y)))]
        for k in range(n - 1):
            r = [reach(h, abs(t)) for t in turns[max(0, k - 1):k + 1]]
            leg = 2 * max(r + [0]) + 4 * h + rng.uniform(0, (hi[0] - lo[0]) / 3)
            x, y = x + leg * math.cos(ang), y + leg * math.sin(ang)
            pts.append((int(round(x)), int(round(y))))
            if k < len(turns):
                ang += turns[k]
        ok = len(set(pts)) == len(pts)
        for k in range(1, n - 1) if ok else ():
            t = turn_of(pts[k - 1], pts[k], pts[k + 1])
            legs = [math.dist(pts[k - 1], pts[k]), math.dist(pts[k], pts[k + 1])]
            # Not straight back, not near a square turn (mitre or cut would
            # hang on rounding), and the half legs long enough.
            ok = ok and t < math.radians(176) and abs(t - math.pi / 2) > 1e-3 and min(legs) / 2 > reach(h, t) + h
        if ok:
            return (layer, 2 * h * rng.choice([1, -1]), pts)


def leg_sides(w, pts):
    """The sides of each leg's own rectangle, as edges (K units). Whole-unit
    corners move each leg's sides on their own; where a path turns almost
    straight back its legs' inner sides cross far beyond the vertex at a
    small angle, and a shift of a fraction of a unit moves the tip of the gap
    between them by many units: those sides lie inside the path, so the
    merged outline does not show where the answer may differ."""
    h = abs(w) // 2
    ext = h * K if w < 0 else 0
    P = [pya.Point(x * K, y * K) for x, y in pts]
    e = pya.Edges()
    e.merged_semantics = False
    for k in range(len(P) - 1):
        e.insert(pya.Path([P[k], P[k + 1]], 2 * h * K, ext if k == 0 else 0,
                          ext if k == len(P) - 2 else 0).polygon())
    return e


def near_band(merged, paths, eps):
    """The region within eps (K units) of the merged outline or of any leg's
    sides: centres there are left out of a comparison."""
    band = merged.sized(eps) - merged.sized(-eps)
    for w, pts in paths:
        band += leg_sides(w, pts).extended(eps, eps, eps, eps, True)
    return band


def cells_of(region, centres):
    """The centres (tiny boxes) that touch region, as (x, y) points."""
    out = set()
    for p in centres.interacting(region).each():
        c = p.bbox().center()
        out.add((c.x, c.y))
    return out
