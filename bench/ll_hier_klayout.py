# klayout's AND of layers 1 and 2 of the layer-logic hierarchy benchmark's
# drawing (bench/ll_hier_make.py), built here: LEAF as there, placed N x N
# times at a 10 um pitch, one placement each as in the TLC cell (not timed); then the AND deep
# (hierarchical) and flat, each timed: prints "klayout_deep_s S" and
# "klayout_flat_s S".
#   klayout -b -r ll_hier_klayout.py -rd n=N
import time

import pya

n = int(n)  # noqa: F821 (given with -rd)
P = 10000
ly = pya.Layout()
ly.dbu = 0.001
l1, l2 = ly.layer(1, 0), ly.layer(2, 0)
leaf = ly.create_cell("LEAF")
for lyr, l, b, r, t in ((l1, 1000, 1000, 6000, 4000), (l1, 2000, 5000, 9000, 9000), (l2, 3000, 2000, 8000, 7000),
                        (l2, 500, 8000, 2500, 9500)):
    leaf.shapes(lyr).insert(pya.Box(l, b, r, t))
leaf.shapes(l1).insert(pya.Path([pya.Point(500, 500), pya.Point(9500, 500), pya.Point(9500, 9500)], 400))
top = ly.create_cell("TOP")
for j in range(n):  # one placement each, as the TLC cell holds them
    for i in range(n):
        top.insert(pya.CellInstArray(leaf.cell_index(), pya.Trans(pya.Vector(i * P, j * P))))
t = time.time()
dss = pya.DeepShapeStore()
r = pya.Region(top.begin_shapes_rec(l1), dss) & pya.Region(top.begin_shapes_rec(l2), dss)
r.count()
print("klayout_deep_s %.3f" % (time.time() - t), flush=True)
t = time.time()
r = pya.Region(top.begin_shapes_rec(l1)) & pya.Region(top.begin_shapes_rec(l2))
r.count()
print("klayout_flat_s %.3f" % (time.time() - t), flush=True)
