# Run by klayout in batch mode:
#   klayout -b -r gds_same.py -rd a=A.gds -rd b=B.gds -rd top=TOP
# Flattens the top cell of both files (both written by the same GDSII
# writer) and compares them layer by layer with a Boolean XOR of the merged
# shapes, and their texts by string, place and orientation. Prints PASS or
# the differences and exits non-zero.
import os
import sys

import pya

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "converters", "outside"))
from klfile import layer_map, load, placed_texts  # noqa: E402


def region(cell, li):
    r = pya.Region(cell.begin_shapes_rec(li))
    r.merge()
    return r


A = load(a)  # noqa: F821
B = load(b)  # noqa: F821
ta, tb = A.cell(top), B.cell(top)  # noqa: F821
if ta is None or tb is None:
    print("FAIL: no top cell")
    sys.exit(1)
keys = {}
for tag, ly in enumerate((A, B)):
    for key, li in layer_map(ly).items():
        keys.setdefault(key, [None, None])[tag] = li
errors = []
for key, (la, lb) in sorted(keys.items()):
    ra = region(ta, la) if la is not None else pya.Region()
    rb = region(tb, lb) if lb is not None else pya.Region()
    # Degenerate shapes (a box of no width) stay in a merged region as
    # edges of no area: only area tells geometry apart.
    if (ra ^ rb).area() != 0:
        errors.append("layer %d/%d: XOR area %d" % (key[0], key[1], (ra ^ rb).area()))
    xa = placed_texts(ta, la) if la is not None else []
    xb = placed_texts(tb, lb) if lb is not None else []
    if xa != xb:
        errors.append("layer %d/%d: texts differ" % key)
if errors:
    print("FAIL: " + "; ".join(errors))
    sys.exit(1)
print("PASS: %d layers" % len(keys))
