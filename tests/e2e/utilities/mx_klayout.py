# The matrix router on seeded random drawings, its routed cells' nets worked
# out by klayout's netlist extractor. Each drawing places a device cell a few
# times, turned and close together; the device's pads are as wide as the
# buses and the connector end (a via: the two bus layers and the cut
# between them) is wider. The node list joins the pins into a few nodes and
# leaves some on none; the settings are drawn too (either direction, either
# step, paths or boxes, compaction, Extend with Step, smashed ends, tracks
# inside or outside the cells). The routed cell, flattened on its own, is
# extracted with layers 49 and 51 joined through 52; every pin is probed on
# its pad. Checked: no net holds pins of two nodes (or of a node and a pin on
# none); the pins of a node that the log does not name as left out are one
# net; a run that left anything out does not end as complete, and one that
# ends as complete left nothing out.
#   klayout -b -r mx_klayout.py -rd mxrun=PATH [-rd seed=N] [-rd count=N]
# The seed is printed; OUTSIDE_SEED=N (or -rd seed=N) repeats a run; the
# drawings of failed cases are kept.
import os
import re
import subprocess
import sys
import tempfile

import pya

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "unit", "converters", "outside"))
import tlcflat  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import seeded  # noqa: E402

U = 1000  # database units per um
NBL, CBL, VIA = 49, 51, 52

rng, seed, count = seeded.start(globals(), "OUTSIDE_SEED", 60, "router random drawings, seed")
work = tempfile.mkdtemp(prefix="mxklayout")


def box(lyr, l, b, r, t):
    return "<B>\n%d %d %d %d %d\n</B>\n" % (lyr, min(l, r), min(b, t), max(l, r), max(b, t))


def text(lyr, x, y, s):
    return "<T>\n%d %d 2 0\n%d %d\n<![CDATA[%s]]>\n</T>\n" % (lyr, U, x, y, s)


def extent(o, x, y, l, b, r, t):
    pts = [tlcflat.apply(tlcflat.ORIENT[o], (x, y), p) for p in ((l, b), (r, b), (l, t), (r, t))]
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))


def make(folder):
    """A random drawing; returns (settings, pins {name: (x, y)}, nodes {name: [pins]})."""
    os.makedirs(folder)
    w = rng.choice([1, 2])  # bus width, um
    pad = w * U // 2
    endh = pad + rng.choice([500, 1000, 1500])
    size = 20 * U
    npins = rng.randint(2, 4)
    conn = []
    while len(conn) < npins:
        p = (rng.randint(2, 18) * U, rng.randint(2, 18) * U)
        if all(max(abs(p[0] - q[0]), abs(p[1] - q[1])) > 2 * pad + U for q in conn):
            conn.append(p)
    dev = box(1, 0, 0, size, size)
    for n, (x, y) in enumerate(conn):
        dev += box(CBL, x - pad, y - pad, x + pad, y + pad) + text(5, x, y, "%d" % (n + 1))
    end = "".join(box(lyr, -endh, -endh, endh, endh) for lyr in (NBL, CBL, VIA))
    places = []
    want = rng.randint(2, 5)
    for _ in range(200):
        if len(places) == want:
            break
        o = rng.randint(0, 7)
        x, y = rng.randint(-10, 60) * U, rng.randint(-10, 60) * U
        e = extent(o, x, y, 0, 0, size, size)
        if all(e[0] > f[2] + U or f[0] > e[2] + U or e[1] > f[3] + U or f[1] > e[3] + U for _, _, _, f in places):
            places.append((o, x, y, e))
    orig = ""
    pins = {}
    for i, (o, x, y, e) in enumerate(places):
        name = "D%d" % (i + 1)
        orig += "<C>\nDEV\n%d %d %d 0\n</C>\n" % (o, x, y) + text(6, (e[0] + e[2]) // 2, (e[1] + e[3]) // 2, name)
        for n, p in enumerate(conn):
            pins["%s.%d" % (name, n + 1)] = tlcflat.apply(tlcflat.ORIENT[o], (x, y), p)
    ext = (min(p[3][0] for p in places), min(p[3][1] for p in places), max(p[3][2] for p in places),
           max(p[3][3] for p in places))
    names = list(pins)
    rng.shuffle(names)
    m = rng.randint(1, 4)
    nodes = {}
    for p in names:
        k = rng.randint(0, m)
        if k:  # 0: the pin is on no node
            nodes.setdefault("N%d" % k, []).append(p)
    nod = "[ORIG]\n"
    for k, (node, members) in enumerate(sorted(nodes.items())):
        nod += "%s:%d\n %s \n" % (node, (k + 1) if rng.random() < 0.7 else 0, "  ".join(members))
    with open(os.path.join(folder, "ORIG.nod"), "w") as f:
        f.write(nod + "::\n")
    cells = [("DEV", 1, dev, (0, 0, size, size)), ("END", 1, end, (-endh, -endh, endh, endh)), ("ORIG", 2, orig, ext)]
    with open(os.path.join(folder, "QUIL7.CRF"), "w") as f:
        f.write("%d\n" % len(cells))
        for name, rank, body, (l, b, r, t) in cells:
            f.write("%s\n%d %d %d %d %d %d %d 0 %d\n" % (name, rank, l, b, r, t, body.count("<B>"), body.count("<T>"),
                                                        body.count("<C>")))
            with open(os.path.join(folder, name + ".tlc"), "w") as c:
                c.write('<?xml version="1.0"?>\n<TLC>\n' + body + "</TLC>\n")
    with open(os.path.join(folder, "QUIL7.USF"), "w") as f:
        f.write("scale=1000\nphysunit=um\n")

    def yn(p):
        return "Y" if rng.random() < p else "N"

    hor, pos, boxes, crt, exb = yn(0.5), yn(0.5), yn(0.4), yn(0.4), yn(0.3)
    settings = ["cln=ORIG", "cfn=ROUTED", "nfn=ORIG.nod", "cec=END", "wr2=mx.log", "nbl=%d" % NBL, "cbl=%d" % CBL,
                "nbw=%d" % w, "cbw=%d" % w, "nbs=%d" % rng.randint(2, 6), "cbs=%d" % rng.randint(2, 6),
                "ctl=5", "dtl=6", "ntl=4", "bxy=%d" % rng.randint(-20, 80), "igs=%s" % yn(0.5),
                "hor=" + hor, "vrt=" + ("N" if hor == "Y" else "Y"), "pos=" + pos, "neg=" + ("N" if pos == "Y" else "Y"),
                "box=" + boxes, "path=" + ("N" if boxes == "Y" else "Y"), "crt=" + crt, "clf=" + ("N" if crt == "Y" else "Y"),
                "npk=" + yn(0.4), "exb=" + exb, "stp=" + yn(0.5), "sce=" + yn(0.4)]
    return settings, pins, nodes


def flat_shapes(folder, name, m=(1, 0, 0, 1), t=(0, 0), out=None):
    """Boxes and paths of a cell and of everything it places, as klayout shapes per layer."""
    out = {} if out is None else out
    cell = tlcflat.read_cell(folder, name)
    for lyr, l, b, r, tt in cell["boxes"]:
        out.setdefault(lyr, []).append(pya.Box(pya.Point(*tlcflat.apply(m, t, (l, b))),
                                               pya.Point(*tlcflat.apply(m, t, (r, tt)))))
    for lyr, w, pts in cell["paths"]:
        q = [pya.Point(*tlcflat.apply(m, t, p)) for p in pts]
        if w == 0:
            out.setdefault(lyr, []).append(pya.Polygon(q))
        else:  # ends flush with the points, or half the width past them for a negative width
            ext = abs(w) // 2 if w < 0 else 0
            out.setdefault(lyr, []).append(pya.Path(q, abs(w), ext, ext))
    for sub, o, x, y in cell["cells"]:
        flat_shapes(folder, sub, tlcflat.mul(m, tlcflat.ORIENT[o]), tlcflat.apply(m, t, (x, y)), out)
    return out


def nets_of(folder, pins):
    """The net of each pin (None where no shape of layer 51 lies under it)."""
    ly = pya.Layout()
    ly.dbu = 1.0 / U
    top = ly.create_cell("ROUTED")
    for lyr, shapes in flat_shapes(folder, "ROUTED").items():
        li = ly.layer(lyr, 0)
        for s in shapes:
            top.shapes(li).insert(s)
    l2n = pya.LayoutToNetlist(pya.RecursiveShapeIterator(ly, top, []))
    metal = {n: l2n.make_layer(ly.layer(n, 0), "l%d" % n) for n in (NBL, CBL, VIA)}
    for r in metal.values():
        l2n.connect(r)
    l2n.connect(metal[NBL], metal[VIA])
    l2n.connect(metal[VIA], metal[CBL])
    l2n.extract_netlist()
    got = {}
    for name, (x, y) in pins.items():
        net = l2n.probe_net(metal[CBL], pya.Point(x, y))
        got[name] = net.cluster_id if net is not None else None
    return got


def check(k):
    folder = os.path.join(work, "case%d" % k)
    settings, pins, nodes = make(folder)
    what = "case %d (%s)" % (k, " ".join(s for s in settings[5:]))
    run = subprocess.run([mxrun, folder] + settings, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,  # noqa: F821
                         timeout=120, universal_newlines=True)
    files = {f.lower(): f for f in os.listdir(folder)}
    if "routed.tlc" not in files:
        return ["%s: no routed cell: %s" % (what, run.stdout.strip())], 0
    if "mx.log" not in files:
        return ["%s: no log: %s" % (what, run.stdout.strip())], 0
    os.rename(os.path.join(folder, files["routed.tlc"]), os.path.join(folder, "ROUTED.tlc"))
    with open(os.path.join(folder, files["mx.log"])) as f:
        log = f.read()
    faults = []
    left = set()
    for node in re.findall(r"^Node Bus of Node (\S+) at ", log, re.M):
        left.update(nodes.get(node, []))
    for node, x, y in re.findall(r"^Connector Bus of Node (\S+) at X= (\S+) Y= (\S+) ", log, re.M):
        at = (int(round(float(x) * U)), int(round(float(y) * U)))
        named = [p for p in nodes.get(node, []) if pins[p] == at]
        if not named:
            faults.append("%s: the log names a connector bus at no pin of %s: X= %s Y= %s" % (what, node, x, y))
        left.update(named)
    out = log.count("Would Cross")
    complete = "Routed.tlc Completed" in run.stdout
    if out and (complete or run.returncode == 0):
        faults.append("%s: %d items left out, yet the run ends as complete (exit %d)" % (what, out, run.returncode))
    if not out and not complete and "Items Left Out" not in run.stdout:
        faults.append("%s: the run did not complete: %s" % (what, run.stdout.strip()))
    net = nets_of(folder, pins)
    holds = {}
    for p, n in net.items():
        if n is not None:
            holds.setdefault(n, set()).add(next((node for node, m in nodes.items() if p in m), "pin " + p))
    for n, owners in holds.items():
        if len(owners) > 1:
            faults.append("%s: one net joins %s" % (what, ", ".join(sorted(owners))))
    for node, members in nodes.items():
        wired = [p for p in members if p not in left]
        if any(net[p] is None for p in wired) or len({net[p] for p in wired}) > 1:
            faults.append("%s: node %s is not one net: %s" % (what, node, {p: net[p] for p in wired}))
    return faults, out


failed = 0
left_out = 0
for k in range(count):
    faults, out = check(k)
    left_out += out
    if faults:
        failed += 1
        for f in faults:
            print("FAIL: " + f)
seeded.finish(work, count, failed, seed, ", %d items left out and named" % left_out)
