# Run by klayout in batch mode:
#   klayout -b -r move_klayout.py -rd orig=ORIG.gds -rd edited=EDITED.gds -rd top=TOP -rd op=OP
# OP says what the editor did to the whole of the top cell, in micrometres:
#   mov:dx,dy   cpy:dx,dy   orig:x,y   step:nx,ny,dx,dy,seq
# klayout makes the same thing from the original with its own instances
# (a transform, a second placement, an array), flattens both and compares
# them layer by layer with a Boolean XOR and the texts by string, place and
# orientation. Prints PASS or the differences and exits non-zero.
import os
import sys

import pya

sys.path.insert(0, os.path.dirname(__file__))
from layer_xor import layers_differ, load, shapes, texts_differ, verdict  # noqa: E402


def placements(op):
    kind, _, args = op.partition(":")
    v = [float(a) for a in args.split(",")]
    if kind == "mov":
        return [(v[0], v[1])], False
    if kind == "cpy":
        return [(0, 0), (v[0], v[1])], False
    if kind == "orig":
        return [(-v[0], -v[1])], False
    if kind == "step":
        nx, ny, dx, dy = int(v[0]), int(v[1]), v[2], v[3]
        return [(i * dx, j * dy) for i in range(nx) for j in range(ny)], True
    raise SystemExit("unknown op " + op)


orig = load(orig)
edited = load(edited)
dbu = orig.dbu
top_o = orig.cell(top)
want = orig.create_cell("EXPECTED_" + top)
moves, array = placements(op)
if array:
    kind, _, args = op.partition(":")
    v = [float(a) for a in args.split(",")]
    want.insert(pya.DCellInstArray(top_o.cell_index(), pya.DTrans(), pya.DVector(v[2], 0), pya.DVector(0, v[3]),
                                   int(v[0]), int(v[1])))
else:
    for dx, dy in moves:
        want.insert(pya.DCellInstArray(top_o.cell_index(), pya.DTrans(dx, dy)))
# Copies that lie on each other are one area: merge before comparing.
want_r, want_t = shapes(orig, want)
got_r, got_t = shapes(edited, edited.cell(top))
status = 0
if abs(edited.dbu - dbu) > 1e-12:
    print("FAIL: database units differ: %g %g" % (dbu, edited.dbu))
    status = 1
status |= layers_differ(want_r, got_r)
status |= texts_differ(want_t, got_t)
verdict(op, got_r, got_t, status)
