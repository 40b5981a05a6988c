# Run by klayout in batch mode:
#   klayout -b -r xform_klayout.py -rd orig=ORIG.gds -rd edited=EDITED.gds -rd top=TOP -rd op=OP
# OP says what the editor did to the whole top cell, in micrometres:
#   rot:q,cx,cy    q quarter turns about (cx, cy)
#   flpx:c         x mirrored about the line x = c
#   flpy:c         y mirrored about the line y = c
#   sized:a        every shape grown by a (klayout's Region.sized)
# klayout makes the same from the original with its own transformation or
# sizing, flattens both and compares them layer by layer with a Boolean XOR.
# The editor turns and mirrors a text's place but not its orientation, so
# texts are compared by string and place. Prints PASS or the differences
# and exits non-zero.
import os
import sys

import pya

sys.path.insert(0, os.path.dirname(__file__))
from layer_xor import layers_differ, load, shapes, texts_differ, verdict  # noqa: E402

orig = load(orig)
edited = load(edited)
top_o = orig.cell(top)
kind, _, args = op.partition(":")
v = [float(a) for a in args.split(",")]
want_r, want_t = {}, []
if kind == "sized":
    r, _ = shapes(orig, top_o, orient=False)
    a = int(round(v[0] / orig.dbu))
    want_r = {k: reg.sized(a) for k, reg in r.items()}
else:
    if kind == "rot":
        q, cx, cy = int(v[0]), v[1], v[2]
        rt = pya.DTrans(q, False, pya.DVector(0, 0))
        c = pya.DPoint(cx, cy)
        t = pya.DTrans(q, False, c - rt * c)
    elif kind == "flpx":
        t = pya.DTrans(pya.DTrans.M90, pya.DVector(2 * v[0], 0))
    elif kind == "flpy":
        t = pya.DTrans(pya.DTrans.M0, pya.DVector(0, 2 * v[0]))
    else:
        raise SystemExit("unknown op " + op)
    want = orig.create_cell("EXPECTED_" + top)
    want.insert(pya.DCellInstArray(top_o.cell_index(), t))
    want_r, want_t = shapes(orig, want, orient=False)
got_r, got_t = shapes(edited, edited.cell(top), orient=False)
status = layers_differ(want_r, got_r)
if kind != "sized":
    status |= texts_differ(want_t, got_t)
verdict(op, got_r, got_t, status)
