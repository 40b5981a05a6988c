# What the layer-logic checks against klayout share: a drawing folder of
# cells written from Python lists, a run of llrun over it, its result cell,
# and klayout's answer for layers A and B combined as the run combines them.
import glob
import os
import subprocess
import sys

import pya

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "unit", "converters", "outside"))
import tlcflat  # noqa: E402

ORIENT = tlcflat.ORIENT


def place(o, x, y, p):
    a, b, c, d = ORIENT[o]
    return (a * p[0] + b * p[1] + x, c * p[0] + d * p[1] + y)


def shapes_extent(cell):
    xs, ys = [0], [0]
    for _, l, b, r, t in cell["boxes"]:
        xs += [l, r]
        ys += [b, t]
    for _, w, pts in cell["paths"]:
        for x, y in pts:
            xs += [x - abs(w), x + abs(w)]
            ys += [y - abs(w), y + abs(w)]
    return xs, ys


def write_drawing(folder, cells, order):
    """cells: name -> {boxes, paths, cells}; order: lowest rank first."""
    os.makedirs(folder)
    ext = {}
    for name in order:
        c = cells[name]
        xs, ys = shapes_extent(c)
        for sub, o, x, y in c["cells"]:
            l, b, r, t = ext[sub]
            for p in ((l, b), (r, b), (l, t), (r, t)):
                q = place(o, x, y, p)
                xs.append(q[0])
                ys.append(q[1])
        ext[name] = (min(xs), min(ys), max(xs), max(ys))
        with open(os.path.join(folder, name + ".tlc"), "w") as f:
            f.write('<?xml version="1.0"?>\n<TLC>\n')
            for b in c["boxes"]:
                f.write("<B>\n%d %d %d %d %d\n</B>\n" % b)
            for lyr, w, pts in c["paths"]:
                rows = [" ".join("%d %d" % p for p in pts[k:k + 8]) for k in range(0, len(pts), 8)]
                f.write("<P>\n%d %d %d\n%s\n</P>\n" % (lyr, w, len(pts), "\n".join(rows)))
            for sub, o, x, y in c["cells"]:
                f.write("<C>\n%s\n%d %d %d 0\n</C>\n" % (sub, o, x, y))
            f.write("</TLC>\n")
    with open(os.path.join(folder, "QUIL7.CRF"), "w") as f:
        f.write("%d\n" % len(order))
        for rank, name in enumerate(order, 1):
            c = cells[name]
            l, b, r, t = ext[name]
            f.write("%s\n%d %d %d %d %d %d %d %d %d\n" % (name, rank, l, b, r, t, len(c["boxes"]), len(c["paths"]),
                                                          sum(len(p[2]) for p in c["paths"]), len(c["cells"])))
    with open(os.path.join(folder, "QUIL7.USF"), "w") as f:
        f.write("scale=1000\nphysunit=um\n")


def run_llrun(llrun, folder, m, box, op, flags):
    """Layer 1 op layer 2 into layer 3 of cell RES over the boundary box
    (database units), map cells of m units; flags: nota notb notc lbt poly.
    The result cell (RES.tlc) read back, or the reason there is none."""
    l, b, r, t = box
    args = [llrun, folder, "cln=TOP", "tlc=RES", "res=%g" % (m / 1000.0), "bl=%g" % (l / 1000.0),
            "bb=%g" % (b / 1000.0), "br=%g" % (r / 1000.0), "bt=%g" % (t / 1000.0), "log=%d" % op,
            "layra=1", "layrb=2", "layrc=3"] + ["%s=%s" % kv for kv in sorted(flags.items())]
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    if run.returncode != 0:
        return None, "llrun: %s" % run.stdout.decode(errors="replace").strip()[-300:]
    found = [f for f in glob.glob(os.path.join(folder, "*")) if os.path.basename(f).lower() == "res.tlc"]
    if not found:
        return None, "no result cell"
    os.replace(found[0], os.path.join(folder, "RES.tlc"))
    return tlcflat.read_cell(folder, "RES"), None


def boolean(ra, rb, clip, op, flags):
    """What the run should make of layers A and B (merged Regions) inside
    the boundary clip: op 0 AND, 1 OR, 2 XOR, with the flags' inversions."""
    a = ra & clip
    b = clip.dup() if flags.get("lbt") == "Y" else rb & clip
    if flags.get("nota") == "Y":
        a = clip - a
    if flags.get("notb") == "Y":
        b = clip - b
    want = (a & b) if op == 0 else ((a | b) if op == 1 else (a ^ b))
    if flags.get("notc") == "Y":
        want = clip - want
    return want
