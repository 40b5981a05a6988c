# Run by klayout in batch mode:
#   klayout -b -r open_area.py -rd src=FILE -rd tlc=CELL.tlc -rd scale=UNITS_PER_UM
# klayout reads the CIF or GDSII file as its format has it, and its area on
# each layer (merged, in um^2) must equal the area of what our reader wrote
# on the layer of that number into the cell file: boxes and closed
# polygons (width 0, the last point the first). A figure of width 0 left
# open is a line in a cell file, with no ground: it fails the check.
# Prints PASS or the differences and exits non-zero.
import sys

import pya


def tlc_regions(path):
    regions, lines, i = {}, [l.strip() for l in open(path)], 0
    while i < len(lines):
        tag = lines[i]
        if tag == "<B>":
            lyr, l, b, r, t = [int(v) for v in lines[i + 1].split()]
            regions.setdefault(lyr, pya.Region()).insert(pya.Box(l, b, r, t))
            i += 2
        elif tag == "<P>":
            lyr, w, n = [int(v) for v in lines[i + 1].split()]
            nums, i = [], i + 2
            while len(nums) < 2 * n:
                nums += [int(v) for v in lines[i].split()]
                i += 1
            pts = [(nums[2 * k], nums[2 * k + 1]) for k in range(n)]
            if w == 0 and n > 2 and pts[0] == pts[-1]:
                regions.setdefault(lyr, pya.Region()).insert(pya.Polygon([pya.Point(x, y) for x, y in pts]))
            else:
                regions.setdefault(lyr, pya.Region())
        else:
            i += 1
    return regions


ly = pya.Layout()
ly.read(src)  # noqa: F821
top = ly.top_cell()
ours = tlc_regions(tlc)  # noqa: F821
unit = 1.0 / float(scale)  # noqa: F821
errors, checked = [], 0
for li in ly.layer_indexes():
    info = ly.get_info(li)
    number = info.layer if info.layer >= 0 else int(info.name.lstrip("L"))
    r = pya.Region(top.begin_shapes_rec(li))
    r.merge()
    want = r.area() * ly.dbu * ly.dbu
    mine = ours.get(number, pya.Region())
    mine.merge()
    got = mine.area() * unit * unit
    if abs(want - got) > 1e-9 * max(1.0, want):
        errors.append("layer %d: klayout %.6f um2, ours %.6f um2" % (number, want, got))
    checked += 1
if checked == 0:
    errors.append("no layers read")
if errors:
    print("FAIL (%s): %s" % (src, "\n".join(errors)))  # noqa: F821
    sys.exit(1)
print("PASS: %s, %d layers of the same area" % (src, checked))  # noqa: F821
