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
import sys

import pya


def load(path):
    ly = pya.Layout()
    ly.read(path)
    return ly


def shapes(ly, cell):
    regions, texts = {}, []
    for li in ly.layer_indexes():
        info = ly.get_info(li)
        key = (info.layer, info.datatype)
        regions[key] = regions.get(key, pya.Region()) + pya.Region(cell.begin_shapes_rec(li))
        it = cell.begin_shapes_rec(li)
        while not it.at_end():
            s = it.shape()
            if s.is_text():
                t = s.text.transformed(it.trans())
                texts.append((key, t.string, t.x, t.y))
            it.next()
    return regions, sorted(texts)


orig = load(orig)
edited = load(edited)
top_o = orig.cell(top)
kind, _, args = op.partition(":")
v = [float(a) for a in args.split(",")]
want_r, want_t = {}, []
if kind == "sized":
    r, _ = shapes(orig, top_o)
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
    want_r, want_t = shapes(orig, want)
got_r, got_t = shapes(edited, edited.cell(top))
status = 0


def split(r):
    # Shapes without area (a box of zero width) do not cancel in an XOR:
    # they are compared by their extents.
    area, flat = pya.Region(), set()
    for p in r.each():
        if p.area() == 0:
            flat.add(str(p.bbox()))
        else:
            area.insert(p)
    return area.merged(), flat


for key in sorted(set(want_r) | set(got_r)):
    a, fa = split(want_r.get(key, pya.Region()))
    b, fb = split(got_r.get(key, pya.Region()))
    x = a ^ b
    if not x.is_empty():
        print("FAIL: layer %d/%d differs in %d polygon(s), first %s" % (key[0], key[1], x.count(), x[0]))
        status = 1
    if fa != fb:
        print("FAIL: layer %d/%d: shapes without area differ: %s / %s" % (key[0], key[1], sorted(fa)[:3], sorted(fb)[:3]))
        status = 1
if kind != "sized" and want_t != got_t:
    print("FAIL: texts differ\n  want %s\n  got  %s" % (want_t[:6], got_t[:6]))
    status = 1
nshapes = sum(r.count() for r in got_r.values())
if nshapes == 0:
    print("FAIL: the edited cell is empty")
    status = 1
print("PASS %s: %d polygons, %d texts" % (op, nshapes, len(got_t)) if status == 0 else "FAIL %s" % op)
sys.exit(status)
