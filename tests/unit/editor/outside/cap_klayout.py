# Run by klayout in batch mode:
#   klayout -b -r cap_klayout.py -rd gds=CELL.gds -rd top=CELL -rd result="fringe F area A" -rd ca=CA -rd cf=CF
#           -rd check=fringe|area
# The editor's Cap over the cell's polygons: the fringe total must equal
# klayout's perimeter x Cf (micrometres); the area total (of rectilinear
# polygons) lie within one database-unit strip per horizontal edge above
# klayout's area x Ca.
import math
import sys

import pya

ly = pya.Layout()
ly.read(gds)
cell = ly.cell(top)
dbu = ly.dbu
words = result.split()
fringe, area = float(words[1]), float(words[3])
ca, cf = float(ca), float(cf)
perimeter = 0
units = 0
flat = 0
for li in ly.layer_indexes():
    for s in cell.shapes(li).each():
        if not (s.is_polygon() or s.is_box() or s.is_path()):
            continue
        p = s.polygon
        units += p.area()
        for e in p.each_edge():
            # Exact lengths: klayout's own perimeter rounds each edge.
            perimeter += math.hypot(e.dx(), e.dy())
            if e.dy() == 0:
                flat += abs(e.dx())
status = 0
want_f = perimeter * dbu * cf
if check == "fringe" and abs(fringe - want_f) > 1e-9 * max(1.0, want_f):
    print("FAIL: fringe %.12g, klayout's perimeter gives %.12g" % (fringe, want_f))
    status = 1
got_units = area / (dbu * dbu * ca)
if check == "area" and not (units - 1e-6 <= got_units <= units + flat + 1e-6):
    print("FAIL: area %.12g square units, klayout's %d, horizontal edges %d" % (got_units, units, flat))
    status = 1
print("PASS cap %s: fringe %.9g, area %.9g (klayout %d + up to %d)" % (check, fringe, got_units, units, flat)
      if status == 0 else "FAIL cap")
sys.exit(status)
