# The hierarchical rule-check fixture as GDSII for klayout: every TLC cell is
# read on its own (tlcflat.read_cell, not our store) and its placements are
# kept as klayout instances with klayout's own transformations, so neither
# the orientations nor the flattening go through our code. Texts are left
# out: the rule checker never maps them.
#   klayout -b -r hier_gds.py -rd drawing=DIR -rd lib=DIR -rd top=CELL -rd output=OUT.gds
# DIR holds the cells as NAME.tlc; lib is tlcflat.py's folder.
import sys

import pya

sys.path.insert(0, lib)
import tlcflat  # noqa: E402

layout = pya.Layout()
layout.dbu = 0.001  # scale 1000: one database unit is 1 nm
made = {}


def make(name):
    if name in made:
        return made[name]
    c = tlcflat.read_cell(drawing, name)
    cell = layout.create_cell(name)
    made[name] = cell
    for lyr, l, b, r, t in c["boxes"]:
        cell.shapes(layout.layer(lyr, 0)).insert(pya.Box(l, b, r, t))
    for lyr, w, pts in c["paths"]:
        e = tlcflat.element(w, pts, 1, 0)
        if e is None:
            raise SystemExit("%s: a path record the fixture should not hold" % name)
        p = [pya.Point(x, y) for x, y in e[1]]
        shape = pya.Polygon(p) if e[0] == "poly" else pya.Path(p, e[2], e[3], e[3])
        cell.shapes(layout.layer(lyr, 0)).insert(shape)
    for sub, o, x, y in c["cells"]:
        # Code r + 4m: mirrored at the x axis first, then r quarter turns, as klayout's Trans takes it.
        cell.insert(pya.CellInstArray(make(sub).cell_index(), pya.Trans(o & 3, o >= 4, x, y)))
    return cell


make(top.upper())
layout.write(output)
