# klayout's anchor for the print benchmark (batch mode):
#   klayout -b -r print_klayout.py
# The flat cell of 1,000,000 boxes of 80 at a pitch of 100 on layers 1..10
# and the 100 x 100 array of a 100-box cell, built in memory (not timed),
# then LayoutView.save_image at 2048 x 2048 at fit, best of three.
import os
import tempfile
import time

import pya


def flat(layout, top, layers):
    for j in range(1000):
        for i in range(1000):
            top.shapes(layers[(i + j) % 10]).insert(pya.Box(i * 100, j * 100, i * 100 + 80, j * 100 + 80))


def array(layout, top, layers):
    c = layout.create_cell("C100")
    for j in range(10):
        for i in range(10):
            c.shapes(layers[(i + j) % 10]).insert(pya.Box(i * 100, j * 100, i * 100 + 80, j * 100 + 80))
    top.insert(pya.CellInstArray(c.cell_index(), pya.Trans(), pya.Vector(1100, 0), pya.Vector(0, 1100), 100, 100))


out = os.path.join(tempfile.mkdtemp(), "print.png")
for name, make in (("flat 1M boxes", flat), ("array 100 x 100", array)):
    layout = pya.Layout()
    layout.dbu = 0.001
    top = layout.create_cell("TOP")
    layers = [layout.layer(n, 0) for n in range(1, 11)]
    t0 = time.time()
    make(layout, top, layers)
    t_make = time.time() - t0
    view = pya.LayoutView()
    view.show_layout(layout, False)
    view.max_hier()
    view.zoom_fit()
    best = 1e9
    for k in range(3):
        t0 = time.time()
        view.save_image(out, 2048, 2048)
        best = min(best, time.time() - t0)
    print("klayout %-16s save_image 2048 x 2048 %.3f s (built in %.1f s, not counted)" % (name, best, t_make))
