# The circuit extractor on seeded random drawings against klayout's netlist
# extraction. Each drawing has two transistor cells (NMOS, PMOS: poly
# across a gap in the active, contacts and metal on source and drain), a
# cell SUBA placing transistors, a cell SUBB placing SUBA and transistors
# and the main cell TOP placing all of them, every placement turned or
# mirrored at random, and in every cell but the transistors random boxes,
# wide paths (flush and extended ends, right-angle bends) and closed
# polygons on active, poly, metal 1 and metal 2, with contacts and vias on
# and beside them. Connector texts sit on metal 1 boxes of SUBA and SUBB,
# a node text on a metal 2 box of TOP.
#
# The drawing goes to the extractor (tool=ckt_random) and, as GDSII, to
# klayout, whose LayoutToNetlist connects the same layers as the trace
# table: each conductor layer in itself, active and poly through contacts
# to metal 1, metal 1 through vias to metal 2, contacts to vias. A
# transistor is what klayout's MOS3 extractor finds where poly crosses the
# channel of a transistor cell (a marker layer in the GDSII file only;
# poly crossing active elsewhere makes no device for either side, and the
# active is not cut). For every compiled cell, the cell flattened:
#   - nets: every conductor shape's node name in the cell's tracking
#     script (at its centre or segment midpoints) against klayout's net at
#     a point inside it: both must group the shapes alike;
#   - transistors: the cell's device lines against klayout's devices in
#     the cell's own transistor placements (gate and the pair of source and
#     drain, through the net correspondence), and the count through the
#     whole hierarchy (subcircuit lines counted by their cells' devices);
#   - subcircuit lines and definition lines: each pin against klayout's
#     metal-1 net at the connector.
# Coordinates keep every tracked point of a layer apart from those of
# the other layers (residues modulo 160 database units), so that a
# tracking line names the layer it belongs to.
#
#   klayout -b -r ckt_random_klayout.py -rd tool=PATH [-rd seed=N] [-rd count=N]
# The seed is printed; CKT_RANDOM_SEED=N or -rd seed=N repeats a run. The
# folders of failed drawings are kept and named.
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter, defaultdict

import pya

try:
    seed = int(seed)  # noqa: F821 (given by -rd)
except NameError:
    seed = int(os.environ.get("CKT_RANDOM_SEED") or int(time.time() * 1000) % 1000000007)
try:
    count = int(count)  # noqa: F821
except NameError:
    count = 8
print("seed %d (CKT_RANDOM_SEED=%d repeats this run)" % (seed, seed))
sys.stdout.flush()
rng = random.Random(seed)
work = tempfile.mkdtemp(prefix="cktrand")

G = 10  # database units of the grid
M = 16  # tracked points of a layer lie at +-RES[layer] modulo M grid units
RES = {2: 1, 5: 3, 7: 5, 9: 7}
CONDUCTORS = (2, 5, 7, 9)
MARKER = 20  # the transistors' channels, in the GDSII file only
CONNECTED = [(2, 6), (5, 6), (6, 7), (7, 8), (8, 9), (6, 8)]


def on_residue(layer, lo, hi, step=M):
    """A value = RES[layer] modulo step in [lo, hi]."""
    a = RES[layer]
    k0 = -((a - lo) // step)
    k1 = (hi - a) // step
    return a + step * rng.randint(k0, k1)


class Cell:
    def __init__(self, name, rank):
        self.name, self.rank = name, rank
        self.shapes = []  # (kind, layer, data) in grid units
        self.texts = []  # (layer, x, y, text)
        self.insts = []  # (cell name, orient, x, y)
        self.connectors = []  # (x, y) of connector k + 1 on metal 1


def transistor(name):
    """Source -13..15, gate (poly) 15..23, drain 23..43 along x; active
    -3..5 along y, poly -7..13. Connectors 1 drain, 2 gate, 3 source and
    4 bulk (on the source), each kept to its layer: a pin takes the node
    of whatever its layer holds at the pin, and other layers may cross
    there."""
    c = Cell(name, 1)
    c.shapes += [("box", 2, (-13, -3, 15, 5)), ("box", 2, (23, -3, 43, 5)), ("box", 5, (15, -7, 23, 13)),
                 ("box", 6, (-1, -1, 3, 3)), ("box", 6, (31, -1, 35, 3)),
                 ("box", 7, (-1, -1, 11, 11)), ("box", 7, (31, -1, 43, 11))]
    c.texts += [(11, 33, 1, "1;2"), (11, 19, 11, "2;5"), (11, 1, 1, "3;2"), (11, 1, 1, "4;2")]
    c.gate = (15, -3, 23, 5)
    return c


def rand_box(layer, lo, hi):
    cx, cy = on_residue(layer, lo, hi), on_residue(layer, lo, hi)
    hx, hy = rng.randint(1, 14), rng.randint(1, 14)
    return ("box", layer, (cx - hx, cy - hy, cx + hx, cy + hy))


def rand_path(layer, lo, hi):
    """Right-angle path, vertices at RES modulo 2M so that segment
    midpoints fall on the residue; even width (negative: extended ends)."""
    x, y = on_residue(layer, lo, hi, 2 * M), on_residue(layer, lo, hi, 2 * M)
    pts = [(x, y)]
    horiz = rng.random() < 0.5
    for _ in range(rng.randint(1, 3)):
        d = 2 * M * rng.choice([-3, -2, -1, 1, 2, 3])
        if horiz:
            x = x + d if lo <= x + d <= hi else x - d
        else:
            y = y + d if lo <= y + d <= hi else y - d
        pts.append((x, y))
        horiz = not horiz
    w = 2 * rng.randint(1, 5) * (-1 if rng.random() < 0.3 else 1)
    return ("path", layer, (w, pts))


def rand_polygon(layer, lo, hi):
    """An L-shaped closed polygon (width 0), starting at a random corner in
    either direction; its first edge's midpoint is on the residue."""
    xs = sorted(rng.sample(range(0, 5), 3))
    ys = sorted(rng.sample(range(0, 5), 3))
    top = max(lo + 2 * M, hi - 4 * 2 * M)
    bx, by = on_residue(layer, lo, top, 2 * M), on_residue(layer, lo, top, 2 * M)
    X = [bx + 2 * M * v for v in xs]
    Y = [by + 2 * M * v for v in ys]
    ring = [(X[0], Y[0]), (X[2], Y[0]), (X[2], Y[1]), (X[1], Y[1]), (X[1], Y[2]), (X[0], Y[2])]
    if rng.random() < 0.5:
        ring.reverse()
    k = rng.randrange(len(ring))
    ring = ring[k:] + ring[:k]
    return ("poly", layer, (ring + [ring[0]], (X[0] + X[1]) / 2.0, (Y[0] + Y[1]) / 2.0))


def fill(cell, lo, hi, n):
    """Random conductors, contacts and vias; a contact or via sits on or
    beside a conductor box more often than not."""
    boxes = []
    for _ in range(n):
        layer = rng.choice(CONDUCTORS)
        r = rng.random()
        if r < 0.55:
            s = rand_box(layer, lo, hi)
            boxes.append(s)
        elif r < 0.9:
            s = rand_path(layer, lo, hi)
        else:
            s = rand_polygon(layer, lo, hi)
        cell.shapes.append(s)
    for _ in range(n // 2):
        layer = rng.choice((6, 8))
        if boxes and rng.random() < 0.7:
            l, b, r, t = rng.choice(boxes)[2]
            cx, cy = rng.randint(l - 2, r + 2), rng.randint(b - 2, t + 2)
        else:
            cx, cy = rng.randint(lo, hi), rng.randint(lo, hi)
        h = rng.randint(1, 3)
        cell.shapes.append(("box", layer, (cx - h, cy - h, cx + h, cy + h)))
    return boxes


def place(cell, name, lo, hi):
    """A placement at a multiple of 2M, any orientation."""
    o = rng.randrange(8)
    x = 2 * M * rng.randint(lo // (2 * M), hi // (2 * M))
    y = 2 * M * rng.randint(lo // (2 * M), hi // (2 * M))
    cell.insts.append((name, o, x, y))
    if name in ("NMOS", "PMOS"):
        cell.texts.append((12, x, y, "M"))  # device text at the origin


def connectors(cell, lo, hi, k):
    for i in range(k):
        cx, cy = on_residue(7, lo, hi), on_residue(7, lo, hi)
        h = rng.randint(2, 8)
        cell.shapes.append(("box", 7, (cx - h, cy - h, cx + h, cy + h)))
        cell.texts.append((11, cx, cy, "%d;7" % (i + 1)))
        cell.connectors.append((cx, cy))


def make_drawing():
    cells = {"NMOS": transistor("NMOS"), "PMOS": transistor("PMOS")}
    a = Cell("SUBA", 2)
    fill(a, 0, 160, rng.randint(6, 14))
    connectors(a, 0, 160, rng.randint(1, 3))
    for _ in range(rng.randint(1, 3)):
        place(a, rng.choice(("NMOS", "PMOS")), 0, 160)
    b = Cell("SUBB", 3)
    fill(b, 0, 260, rng.randint(6, 14))
    connectors(b, 0, 260, rng.randint(1, 3))
    for _ in range(rng.randint(1, 2)):
        place(b, "SUBA", -96, 260)
    for _ in range(rng.randint(1, 2)):
        place(b, rng.choice(("NMOS", "PMOS")), 0, 260)
    t = Cell("TOP", 4)
    boxes = fill(t, 0, 480, rng.randint(15, 30))
    # One node named by text, on metal 2 (no pin can lie at a metal-2
    # centre: a text on a pin would name the pin and not the metal).
    named = [bx for bx in boxes if bx[1] == 9]
    if named:
        x0, y0, x1, y1 = rng.choice(named)[2]
        t.texts.append((10, (x0 + x1) // 2, (y0 + y1) // 2, "NAMED;9"))
    for _ in range(rng.randint(1, 3)):
        place(t, "SUBA", -96, 480)
    for _ in range(rng.randint(1, 2)):
        place(t, "SUBB", -192, 480)
    for _ in range(rng.randint(1, 4)):
        place(t, rng.choice(("NMOS", "PMOS")), 0, 480)
    cells.update({"SUBA": a, "SUBB": b, "TOP": t})
    return cells


ORDER = ("NMOS", "PMOS", "SUBA", "SUBB", "TOP")


def build_layout(cells):
    ly = pya.Layout()
    ly.dbu = 0.001
    lid = {n: ly.layer(n, 0) for n in CONDUCTORS + (6, 8, MARKER)}
    kc = {name: ly.create_cell(name) for name in ORDER}
    for name in ORDER:
        c, k = cells[name], kc[name]
        for i, (kind, layer, data) in enumerate(c.shapes):
            if kind == "box":
                shape = pya.Box(*[v * G for v in data])
            elif kind == "path":
                w, pts = data
                e = abs(w) * G // 2 if w < 0 else 0
                shape = pya.Path([pya.Point(x * G, y * G) for x, y in pts], abs(w) * G, e, e)
            else:
                shape = pya.Polygon([pya.Point(x * G, y * G) for x, y in data[0][:-1]])
            k.shapes(lid[layer]).insert(shape, ly.properties_id([[1, i]]))  # the shape's index
        if hasattr(c, "gate"):
            k.shapes(lid[MARKER]).insert(pya.Box(*[v * G for v in c.gate]))
        for (sub, o, x, y) in c.insts:
            k.insert(pya.CellInstArray(kc[sub].cell_index(), pya.Trans(o % 4, o >= 4, x * G, y * G)))
    return ly, lid, kc


def write_description(cells, ly, kc, path):
    with open(path, "w") as f:
        for name in ORDER:
            c, bb = cells[name], kc[name].bbox()
            f.write("cell %s %d %d %d %d %d\n" % (name, c.rank, bb.left, bb.bottom, bb.right, bb.top))
            for (sub, o, x, y) in c.insts:
                f.write("inst %s %d %d %d\n" % (sub, o, x * G, y * G))
            for kind, layer, data in c.shapes:
                if kind == "box":
                    f.write("box %d %s\n" % (layer, " ".join(str(v * G) for v in data)))
                else:
                    w, pts = (data[0], data[1]) if kind == "path" else (0, data[0])
                    f.write("path %d %d %s\n" % (layer, w * G, " ".join("%d %d" % (x * G, y * G) for x, y in pts)))
            for layer, x, y, text in c.texts:
                f.write("text %d %d %d %s\n" % (layer, x * G, y * G, text))


def bad_channels(ly, lid, kc, name):
    """Channels of the cell flattened that do not lie between two active
    shapes of their own and no other (klayout's device needs two separate
    diffusions beside the gate; the extractor knows no channel), as a
    region."""
    top = kc[name]
    act = pya.Region(top.begin_shapes_rec(lid[2])).merged()
    marks = pya.Region(top.begin_shapes_rec(lid[MARKER]))
    marks.merged_semantics = False  # each channel on its own
    boxes = [m.bbox() for m in marks.each()]  # channels are rectangles
    bad = pya.Region()
    for m in marks.each():
        mr = pya.Region(m)
        if (not (act & mr).is_empty() or act.interacting(mr).count() != 2
                or sum(1 for o in boxes if o.touches(m.bbox())) != 1):
            bad.insert(m)
    return bad


def clean_channels(cells):
    """Takes away, cell by cell from the bottom, what spoils a channel: the
    cell's own active shapes on or beside one, its transistors with such a
    channel, and at last a placement of a lower cell over one."""
    for _ in range(30):
        ly, lid, kc = build_layout(cells)
        spoiled = False
        for name in ("SUBA", "SUBB", "TOP"):
            bad = bad_channels(ly, lid, kc, name)
            if bad.is_empty():
                continue
            spoiled = True
            c = cells[name]
            keep = []
            for i, sh in enumerate(c.shapes):
                r = pya.Region()
                if sh[1] == 2:
                    for s2 in kc[name].shapes(lid[2]).each():
                        if ly.properties(s2.prop_id)[0][1] == i:
                            r.insert(s2.polygon)
                if r.is_empty() or r.interacting(bad).is_empty():
                    keep.append(sh)
            removed = len(keep) != len(c.shapes)
            c.shapes = keep
            insts = []
            for (sub, o, x, y) in c.insts:
                box = pya.Region(kc[sub].bbox().transformed(pya.Trans(o % 4, o >= 4, x * G, y * G)))
                if sub in ("NMOS", "PMOS"):
                    ch = pya.Region(pya.Box(*[v * G for v in cells[sub].gate]).transformed(
                        pya.Trans(o % 4, o >= 4, x * G, y * G)))
                    if not ch.interacting(bad).is_empty():
                        removed = True
                        continue
                elif not removed and not box.interacting(bad).is_empty():
                    removed = True
                    continue
                insts.append((sub, o, x, y))
            c.insts = insts
            c.texts = [t for t in c.texts if t[0] != 12 or any(
                (x, y) == (t[1], t[2]) for (sub, o, x, y) in insts if sub in ("NMOS", "PMOS"))]
            break
        if not spoiled:
            return ly, lid, kc
    return None


def read_track(path):
    """Tracking script lines: {(x, y) in dbu: set of names}."""
    names = defaultdict(set)
    with open(path) as f:
        for line in f:
            if not line.startswith("text "):
                continue
            x, y = float(line[5:15]), float(line[15:25])
            names[(int(round(x * 1000)), int(round(y * 1000)))].add(line[26:].rstrip("\r\n"))
    return names


def spice_blocks(path):
    """{cell: (ports, device lines, subcircuit lines)} from the circuit
    file; a device line is (nodes), a subcircuit line (cell, nodes)."""
    blocks, cur = {}, None
    text = open(path).read().replace("\n+", " ")
    for line in text.split("\n"):
        tok = line.split()
        if not tok:
            continue
        if tok[0] == ".SUBCKT":
            cur = blocks.setdefault(tok[1], (tok[2:], [], []))
        elif tok[0] == "*" and len(tok) >= 2 and tok[1] == "TOP" and line.startswith("* TOP"):
            cur = blocks.setdefault("TOP", (tok[2:], [], []))
        elif tok[0] == ".ENDS":
            cur = None
        elif cur is not None and not tok[0].startswith("*") and not tok[0].startswith("."):
            for model in ("NMOD", "PMOD"):
                if model in tok:
                    cur[1].append(tok[1:tok.index(model)])
                    break
            else:
                cur[2].append((tok[-1], tok[1:-1]))
    return blocks


def flat_count(blocks, cell, memo):
    if cell not in memo:
        ports, devs, subs = blocks.get(cell, ([], [], []))
        memo[cell] = len(devs) + sum(flat_count(blocks, s, memo) for s, _ in subs)
    return memo[cell]


def tr_point(t, x, y):
    """Grid point (x, y) of a cell (halves allowed) in database units of
    the cell that t places it in."""
    p = t * pya.Point(int(round(x * G)), int(round(y * G)))
    return (p.x, p.y)


def check_cell(cells, ly, lid, kc, folder, name, blocks):
    """Problems of the compiled cell name (a list of texts)."""
    probs = []
    track = os.path.join(folder, name + "_track.txt")
    if not os.path.exists(track):
        track = os.path.join(folder, name.lower() + "_track.txt")
    ours = read_track(track)
    # klayout's nets of the cell flattened, read back from the GDSII file.
    gds = os.path.join(folder, "%s.gds" % name)
    ly.write(gds, pya.SaveLayoutOptions())
    fl = pya.Layout()
    fl.read(gds)
    ftop = fl.cell(name)
    ftop.flatten(True)
    l2n = pya.LayoutToNetlist(pya.RecursiveShapeIterator(fl, ftop, []))
    reg = {n: l2n.make_layer(fl.layer(n, 0), "l%d" % n) for n in CONDUCTORS + (6, 8, MARKER)}
    gate = reg[5] & reg[MARKER]
    l2n.register(gate, "gate")
    l2n.extract_devices(pya.DeviceExtractorMOS3Transistor("MOS"), {"SD": reg[2], "G": gate, "P": reg[5]})
    for n in CONDUCTORS + (6, 8):
        l2n.connect(reg[n])
    for a, b in CONNECTED:
        l2n.connect(reg[a], reg[b])
    l2n.extract_netlist()
    circuit = l2n.netlist().circuit_by_name(name)

    def net_at(layer, x, y):
        n = l2n.probe_net(reg[layer], pya.DPoint(x * 0.001, y * 0.001))
        return n.cluster_id if n else None

    # Every conductor shape of the cell flattened, in its own cell's order.
    to_k, to_o = defaultdict(set), defaultdict(set)
    where = {}
    for layer in CONDUCTORS:
        si = kc[name].begin_shapes_rec(lid[layer])
        while not si.at_end():
            sh, t, owner = si.shape(), si.trans(), ly.cell(si.cell_index()).name
            si.next()
            kind, _, data = cells[owner].shapes[ly.properties(sh.prop_id)[0][1]]
            if kind == "box":
                l, b, r, tt = data
                inside = tr_point(t, (l + r) / 2.0, (b + tt) / 2.0)
                marks = [inside]
            elif kind == "path":
                pts = data[1]
                marks = [tr_point(t, (pts[i][0] + pts[i + 1][0]) / 2.0, (pts[i][1] + pts[i + 1][1]) / 2.0)
                         for i in range(len(pts) - 1)]
                inside = marks[0]
            else:
                ring, ix, iy = data
                marks = [tr_point(t, (ring[0][0] + ring[1][0]) / 2.0, (ring[0][1] + ring[1][1]) / 2.0)]
                inside = tr_point(t, ix, iy)
            label = "%s %s layer %d in %s" % (kind, data if kind == "box" else "", layer, owner)
            got = set()
            for m in marks:
                if m not in ours:
                    probs.append("no tracking line at %s for %s" % (m, label))
                got |= ours.get(m, set())
            if len(got) != 1:
                if len(got) > 1:
                    probs.append("names %s at one %s" % (sorted(got), label))
                continue
            o = got.pop()
            k = net_at(layer, *inside)
            if k is None:
                probs.append("klayout has no net inside %s" % label)
                continue
            to_k[o].add(k)
            to_o[k].add(o)
            where.setdefault(o, label)
    for o, ks in to_k.items():
        if len(ks) > 1:
            probs.append("node %s is %d nets for klayout (e.g. %s)" % (o, len(ks), where[o]))
    for k, os_ in to_o.items():
        if len(os_) > 1:
            probs.append("klayout's net joins nodes %s" % sorted(os_))
    name_of = {k: next(iter(v)) for k, v in to_o.items() if len(v) == 1}

    def our_name(layer, x, y):
        return name_of.get(net_at(layer, x, y), "(no net)")

    ports, devs, subs = blocks.get(name, ([], [], []))
    # Transistors placed in this cell: gate and the source-drain pair.
    cell = cells[name]
    gates = set()
    for (sub, o, x, y) in cell.insts:
        if sub in ("NMOS", "PMOS"):
            gx, gy = tr_point(pya.Trans(o % 4, o >= 4, x * G, y * G), 19, 1)
            gates.add((round(gx), round(gy)))
    want, allk = Counter(), 0
    for d in circuit.each_device() if circuit else []:
        allk += 1
        p = d.trans.disp  # the gate's centre, in micrometres
        if (round(p.x * 1000), round(p.y * 1000)) not in gates:
            continue
        term = {t.name: name_of.get(d.net_for_terminal(t.id()).cluster_id, "(no net)")
                for t in d.device_class().terminal_definitions()}
        want[(term["G"], tuple(sorted((term["S"], term["D"]))))] += 1
    got = Counter((dv[1], tuple(sorted((dv[0], dv[2])))) for dv in devs if len(dv) == 4)
    if any(len(dv) != 4 for dv in devs):
        probs.append("device lines without four nodes: %s" % [dv for dv in devs if len(dv) != 4])
    if want != got:
        probs.append("transistors of %s: klayout %s, ours %s" % (name, dict(want), dict(got)))
    n_ours = flat_count(blocks, name, {})
    if allk != n_ours:
        probs.append("%d transistors in %s for klayout, %d in our netlist" % (allk, name, n_ours))
    # Subcircuit lines: pins at the placed connectors.
    want = Counter()
    for (sub, o, x, y) in cell.insts:
        if sub in ("SUBA", "SUBB"):
            t = pya.Trans(o % 4, o >= 4, x * G, y * G)
            want[(sub, tuple(our_name(7, *tr_point(t, cx, cy)) for cx, cy in cells[sub].connectors))] += 1
    got = Counter((s, tuple(n)) for s, n in subs)
    if want != got:
        probs.append("subcircuit lines of %s: klayout %s, ours %s" % (name, dict(want), dict(got)))
    if name != "TOP":
        want = [our_name(7, cx * G, cy * G) for cx, cy in cell.connectors]
        if want != ports:
            probs.append("ports of %s: klayout %s, ours %s" % (name, want, ports))
    return probs


def run_drawing(k):
    for attempt in range(10):
        cells = make_drawing()
        built = clean_channels(cells)
        if built and all(any(i[0] in ("NMOS", "PMOS") for i in cells[n].insts) for n in ("SUBA", "SUBB", "TOP")):
            break
    else:
        return "no drawing with clean channels in 10 attempts"
    ly, lid, kc = built
    folder = os.path.join(work, "drawing%d" % k)
    os.makedirs(folder)
    desc = os.path.join(folder, "drawing.txt")
    write_description(cells, ly, kc, desc)
    ly.write(os.path.join(folder, "drawing.gds"))
    out = subprocess.run([tool, desc, folder], capture_output=True, text=True, timeout=120)  # noqa: F821
    if out.returncode != 0:
        return "ckt_random failed (%d): %s %s" % (out.returncode, out.stdout.strip(), out.stderr.strip()[-2000:])
    blocks = spice_blocks(os.path.join(folder, "TOP.cir"))
    probs = []
    # The cells compiled: those TOP reaches (cleaning may have taken away
    # every placement of one).
    reached, todo = set(), ["TOP"]
    while todo:
        n = todo.pop()
        if n not in reached:
            reached.add(n)
            todo += [i[0] for i in cells[n].insts]
    for name in ("SUBA", "SUBB", "TOP"):
        if name in reached:
            probs += check_cell(cells, ly, lid, kc, folder, name, blocks)
    if probs:
        return "%d problems, first: %s (drawing kept in %s)" % (len(probs), "; ".join(probs[:6]), folder)
    shutil.rmtree(folder)
    return None


failed = 0
for k in range(count):
    why = run_drawing(k)
    if why:
        failed += 1
        print("FAIL drawing %d: %s" % (k, why))
    else:
        print("ok   drawing %d" % k)
    sys.stdout.flush()
print("%d of %d drawings agree (seed %d)" % (count - failed, count, seed))
if failed == 0:
    shutil.rmtree(work, ignore_errors=True)
sys.exit(1 if failed else 0)
