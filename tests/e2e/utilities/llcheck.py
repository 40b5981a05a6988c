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
from tlcflat import write_drawing  # noqa: E402,F401 (the checks take it from here)

ORIENT = tlcflat.ORIENT


def place(o, x, y, p):
    a, b, c, d = ORIENT[o]
    return (a * p[0] + b * p[1] + x, c * p[0] + d * p[1] + y)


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
