# The polygon splitter against klayout on seeded random polygons of many
# points (stars, spirals, discs, wavy rings; the stars and spirals need
# slanted cuts), split for the writers' limit of 1024 points: every part
# fits the limit, and the parts together are the polygon. A cut's crossing
# with an edge is rarely a whole point, so a part may differ from the exact
# cut at each crossing by half the step of whole points along the cut line
# (sqrt(5)/2 at most): the union of the parts differs from the polygon
# (XOR) by at most half that times the length of each edge a cut crosses,
# and no part reaches further outside the polygon. The seed is printed and
# comes from RINGSPLIT_SEED or -rd seed=N when given.
#   klayout -b -r ringsplit_klayout.py -rd tool=PATH [-rd seed=N] [-rd count=N]
import math
import os
import subprocess
import sys
import tempfile

import pya

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e", "utilities"))
import seeded  # noqa: E402

rng, seed, count = seeded.start(globals(), "RINGSPLIT_SEED", 40)


def dedup(pts):
    out = []
    for p in pts:
        if not out or out[-1] != p:
            out.append(p)
    while len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def star(n, r0, r1, cx, cy):
    pts = []
    for k in range(2 * n):
        r = r1 if k % 2 == 0 else r0
        a = math.pi * k / n + 0.3
        pts.append((int(round(cx + r * math.cos(a))), int(round(cy + r * math.sin(a)))))
    return pts


def disc(n, r, cx, cy):
    return [(int(round(cx + r * math.cos(2 * math.pi * k / n))), int(round(cy + r * math.sin(2 * math.pi * k / n))))
            for k in range(n)]


def spiral(n, turns, r0, r1, w, cx, cy):
    """A wide spiral band: out along one side, back along the other."""
    out, back = [], []
    for k in range(n):
        t = turns * 2 * math.pi * k / (n - 1)
        r = r0 + (r1 - r0) * k / (n - 1)
        out.append((int(round(cx + r * math.cos(t))), int(round(cy + r * math.sin(t)))))
        back.append((int(round(cx + (r + w) * math.cos(t))), int(round(cy + (r + w) * math.sin(t)))))
    return out + back[::-1]


def wavy(n, r, amp, waves, cx, cy):
    pts = []
    for k in range(n):
        a = 2 * math.pi * k / n
        rr = r + amp * math.sin(waves * a)
        pts.append((int(round(cx + rr * math.cos(a))), int(round(cy + rr * math.sin(a)))))
    return pts


S = 8  # klayout units per unit
REACH = math.sqrt(5) / 2  # how far a crossing may lie from the exact one


def region(pts):
    return pya.Region(pya.Polygon([pya.Point(x * S, y * S) for x, y in pts]))


def xor_bound(ring, parts):
    """What whole crossing points may cost: a crossing point of a part
    that is no corner of the polygon moves its edge's crossing by at most
    REACH, which changes the union by at most the triangles over that edge,
    half its length times REACH; the edge is the longest one near it."""
    corners = set(ring)
    new = set(p for part in parts for p in part if p not in corners)
    edges = pya.Edges()
    for k in range(len(ring)):
        a, b = ring[k], ring[(k + 1) % len(ring)]
        edges.insert(pya.Edge(a[0] * S, a[1] * S, b[0] * S, b[1] * S))
    bound = 0.0
    for x, y in new:
        near = edges.interacting(pya.Region(pya.Box((x - 2) * S, (y - 2) * S, (x + 2) * S, (y + 2) * S)))
        longest = max((e.length() / S for e in near.each()), default=0.0)
        bound += 0.5 * longest * REACH
    return bound, len(new)


tmp = tempfile.mkdtemp(prefix="ringsplit")
cases = []
for k in range(count):
    kind = rng.choice(["star", "spiral", "disc", "wavy"])
    cx, cy = rng.randint(-100000, 100000), rng.randint(-100000, 100000)
    if kind == "star":
        ring = star(rng.randint(300, 1500), rng.randint(1000, 20000), rng.randint(30000, 200000), cx, cy)
    elif kind == "spiral":
        ring = spiral(rng.randint(600, 2000), rng.uniform(1.5, 5), rng.randint(2000, 10000), rng.randint(50000, 300000),
                      rng.randint(500, 3000), cx, cy)
    elif kind == "disc":
        ring = disc(rng.randint(1100, 4000), rng.randint(20000, 1000000), cx, cy)
    else:
        ring = wavy(rng.randint(1100, 4000), rng.randint(50000, 300000), rng.randint(1000, 40000), rng.randint(5, 60),
                    cx, cy)
    ring = dedup(ring)
    limit = 1024
    cases.append((kind, limit, ring))

src = os.path.join(tmp, "in.txt")
with open(src, "w") as f:
    for _kind, limit, ring in cases:
        f.write("%d %d %s\n" % (limit, len(ring), " ".join("%d %d" % p for p in ring)))
out = subprocess.run([tool, src], capture_output=True, text=True, timeout=300)  # noqa: F821 (given by -rd)
if out.returncode != 0:
    print("ringsplit_run failed: %s" % out.stderr)
    sys.exit(1)
results, cur = [], []
for line in out.stdout.splitlines():
    if line == "end":
        results.append(cur)
        cur = []
        continue
    v = [int(t) for t in line.split()]
    cur.append([(v[1 + 2 * i], v[2 + 2 * i]) for i in range(v[0])])

failed = 0
for k, ((kind, limit, ring), parts) in enumerate(zip(cases, results)):
    name = "%s %d of %d points, limit %d" % (kind, k, len(ring), limit)
    orig = region(ring)
    why = None
    union = pya.Region()
    for part in parts:
        if len(part) + 1 > limit:
            why = "a part of %d points (closed) over the limit" % len(part)
        union.insert(pya.Polygon([pya.Point(x * S, y * S) for x, y in part]))
    union.merge()
    xor = (union ^ orig).area() / (S * S)
    bound, crossings = xor_bound(ring, parts)
    outside = union - orig.sized(int(math.ceil(REACH * S)))
    if why is None and xor > bound:
        why = "union differs by %.1f (bound %.0f, %d crossing points)" % (xor, bound, crossings)
    if why is None and not outside.is_empty():
        why = "parts reach outside by more than %.2f: %s" % (REACH, outside.bbox())
    if why is None and len(ring) + 1 <= limit and (len(parts) != 1):
        why = "a polygon within the limit was split"
    if why:
        failed += 1
        print("FAIL %s: %s" % (name, why))
    else:
        print("ok   %s: %d parts, XOR %.1f (bound %.0f)" % (name, len(parts), xor, bound))

seeded.finish(tmp, len(cases), failed, seed)
