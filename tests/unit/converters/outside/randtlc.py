# A random cell hierarchy for the outside checks of the converters:
#   randtlc.py <seed> <folder>
# writes TOP.tlc and its cells (scale 100: a database unit is 10 nm) with
# boxes, rectilinear and slanted polygons, flush paths with right-angle
# bends, texts (blanks, quotes and ';' among them) on layers 1-4, and
# placements in all eight orientations up to four levels deep. Every
# coordinate and width is even, so that no conversion has a half unit to
# round: what other tools read must match the drawing exactly.
import random
import sys

TEXTS = ["IN", "OUT", "VDD A", "it's", 'say "hi"', "a;b", "back\\slash", "(x)", "n_12", "two  blanks",
         "L" + " long text" * 5]


def even(rng, lo, hi):
    return 2 * rng.randint(lo // 2, hi // 2)


def box(rng):
    x, y = even(rng, -2000, 2000), even(rng, -2000, 2000)
    return (x, y, x + even(rng, 2, 600), y + even(rng, 2, 600))


def bars(rng):
    """A rectilinear polygon: bars of random heights on a common base."""
    x, y = even(rng, -2000, 2000), even(rng, -2000, 2000)
    n = rng.randint(1, 12)
    xs = [x]
    for _ in range(n):
        xs.append(xs[-1] + even(rng, 2, 200))
    hs = [even(rng, 2, 400) for _ in range(n)]
    pts = [(xs[0], y)]
    for i in range(n):
        pts.append((xs[i], y + hs[i]))
        pts.append((xs[i + 1], y + hs[i]))
    pts.append((xs[-1], y))
    clean = []
    for p in pts:
        if clean and clean[-1] == p:
            continue
        if len(clean) >= 2 and (clean[-2][0] == clean[-1][0] == p[0] or clean[-2][1] == clean[-1][1] == p[1]):
            clean[-1] = p  # a vertex on a straight edge is left out
        else:
            clean.append(p)
    return clean + [clean[0]]


def slanted(rng):
    """A triangle or an octagon with 45-degree corners."""
    x, y = even(rng, -2000, 2000), even(rng, -2000, 2000)
    if rng.random() < 0.5:
        return [(x, y), (x + even(rng, 20, 400), y), (x + even(rng, 0, 400), y + even(rng, 20, 400)), (x, y)]
    a, c = even(rng, 10, 100), even(rng, 10, 200)
    pts = [(x + a, y), (x + a + c, y), (x + 2 * a + c, y + a), (x + 2 * a + c, y + a + c), (x + a + c, y + 2 * a + c),
           (x + a, y + 2 * a + c), (x, y + a + c), (x, y + a)]
    return pts + [pts[0]]


def path(rng):
    """A flush-ended path of right-angle bends, every segment longer than its width."""
    w = even(rng, 2, 40)
    x, y = even(rng, -2000, 2000), even(rng, -2000, 2000)
    pts = [(x, y)]
    horiz = rng.random() < 0.5
    for _ in range(rng.randint(1, 5)):
        d = even(rng, 2 * w, 400) * rng.choice((-1, 1))
        x, y = (x + d, y) if horiz else (x, y + d)
        pts.append((x, y))
        horiz = not horiz
    return w, pts


def cell_text(name, rank, recs, counts, layers):
    head = "<?xml version=\"1.0\"?>\n<TLC>\n"
    if layers:
        head += "<L>\n4\nm1 1\nm2 2\npo 3\nnd 4\n</L>\n"
    return (head + "<H>\n%s\n7.0.91\n7.0.91\n100\num\n12/10/26\n10:00:00\n%d 0 0 100 100\n%d %d %d %d\n</H>\n"
            % ((name, rank) + counts) + "".join(recs) + "</TLC>\n")


def make(seed, folder):
    rng = random.Random(seed)
    depth = rng.randint(2, 4)
    levels = [["C%d_%d" % (lv, k) for k in range(rng.randint(1, 3))] for lv in range(1, depth)]
    levels.append(["TOP"])
    for lv, names in enumerate(levels):
        for name in names:
            recs = []
            nb = np_ = nv = nc = 0
            for _ in range(rng.randint(1, 4)):
                l, b, r, t = box(rng)
                recs.append("<B>\n%d %d %d %d %d\n</B>\n" % (rng.randint(1, 4), l, b, r, t))
                nb += 1
            shapes = [(0, bars(rng)) for _ in range(rng.randint(0, 3))]
            shapes += [(0, slanted(rng)) for _ in range(rng.randint(0, 2))]
            shapes += [path(rng) for _ in range(rng.randint(0, 3))]
            for w, pts in shapes:
                # Cell file lines are short: eight points a line.
                flat = "\n".join(" ".join("%d %d" % p for p in pts[k:k + 8]) for k in range(0, len(pts), 8))
                recs.append("<P>\n%d %d %d\n%s\n</P>\n" % (rng.randint(1, 4), w, len(pts), flat))
                np_ += 1
                nv += len(pts)
            for _ in range(rng.randint(0, 3)):
                s = rng.choice(TEXTS)
                tnv = (len(s) - 1) // 8 + 2
                recs.append("<T>\n%d 105 %d 0\n%d %d\n<![CDATA[%s]]>\n</T>\n"
                            % (rng.randint(1, 4), tnv, even(rng, -2000, 2000), even(rng, -2000, 2000), s))
                np_ += 1
                nv += tnv
            if lv > 0:
                for _ in range(rng.randint(1, 3)):
                    sub = rng.choice([n for below in levels[:lv] for n in below])
                    recs.append("<C>\n%s\n%d %d %d 0\n</C>\n"
                                % (sub, rng.randint(0, 7), even(rng, -6000, 6000), even(rng, -6000, 6000)))
                    nc += 1
            with open("%s/%s.tlc" % (folder, name), "w") as f:
                f.write(cell_text(name, lv + 1, recs, (nb, np_, nv, nc), name == "TOP"))


if __name__ == "__main__":
    make(int(sys.argv[1]), sys.argv[2])
