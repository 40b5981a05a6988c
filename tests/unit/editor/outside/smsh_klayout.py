# Run by klayout in batch mode:
#   klayout -b -r smsh_klayout.py -rd orig=ORIG.gds -rd edited=EDITED.gds -rd top=TOP
# The editor smashed every instance of the top cell one level. klayout
# flattens the original's top cell by one level itself; the two top cells'
# own shapes must XOR empty layer by layer, their texts agree by string,
# place and orientation, and their instances be the same list of (cell,
# transformation). Prints PASS or the differences and exits non-zero.
import sys

import pya


def load(path):
    ly = pya.Layout()
    ly.read(path)
    return ly


def own(ly, cell):
    regions, texts = {}, []
    for li in ly.layer_indexes():
        info = ly.get_info(li)
        key = (info.layer, info.datatype)
        regions[key] = regions.get(key, pya.Region()) + pya.Region(cell.shapes(li))
        for s in cell.shapes(li).each():
            if s.is_text():
                t = s.text
                texts.append((key, t.string, t.x, t.y, t.trans.rot, t.trans.is_mirror()))
    return regions, sorted(texts)


def instances(ly, cell):
    out = []
    for inst in cell.each_inst():
        for t in ([inst.trans] if inst.size() == 1 else []):
            out.append((ly.cell(inst.cell_index).name, t.disp.x, t.disp.y, t.rot, t.is_mirror()))
    return sorted(out)


orig = load(orig)
edited = load(edited)
want_cell = orig.cell(top)
want_cell.flatten(1, False)
want_r, want_t = own(orig, want_cell)
got_r, got_t = own(edited, edited.cell(top))
status = 0


def split(r):
    # Shapes without area do not cancel in an XOR: compared by their extents.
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
if want_t != got_t:
    print("FAIL: texts differ\n  want %s\n  got  %s" % (want_t[:6], got_t[:6]))
    status = 1
wi, gi = instances(orig, want_cell), instances(edited, edited.cell(top))
if wi != gi:
    print("FAIL: instances differ\n  want %s\n  got  %s" % (wi[:8], gi[:8]))
    status = 1
if not gi or sum(r.count() for r in got_r.values()) == 0:
    print("FAIL: nothing was smashed")
    status = 1
print("PASS smsh: %d shapes, %d texts, %d instances" % (sum(r.count() for r in got_r.values()), len(got_t), len(gi))
      if status == 0 else "FAIL smsh")
sys.exit(status)
