# klayout's rendering of the redraw benchmark's cells, built here with the
# same boxes as render_make.py. Given -rd cell=FLAT or ARR and
# -rd views="l,b,r,t;l,b,r,t..." (micrometres), prints one line
# "klayout <cell> <view> <seconds>" per image of 1200 x 900 pixels, three of
# each view. With -rd gds=PATH it only writes the cell as GDSII there; with
# -rd load=PATH it reads that file and saves one image at fit (the start-up
# comparison: the whole process is timed outside).
import time

import pya as db

lay = db


def build(name):
    ly = db.Layout()
    ly.dbu = 0.001
    layers = [ly.layer(n, 0) for n in range(1, 11)]

    def boxes(c, n):
        for j in range(n):
            for i in range(n):
                x, y = i * 100, j * 100
                c.shapes(layers[(i + j) % 10]).insert(db.Box(x, y, x + 80, y + 80))

    if name == "FLAT":
        top = ly.create_cell("FLAT")
        boxes(top, 1000)
    else:
        c100 = ly.create_cell("C100")
        boxes(c100, 10)
        top = ly.create_cell("ARR")
        top.insert(db.CellInstArray(c100.cell_index(), db.Trans(), db.Vector(1100, 0), db.Vector(0, 1100), 100, 100))
    return ly


def show(ly):
    view = lay.LayoutView()
    view.show_layout(ly, False)
    view.max_hier()
    view.clear_layers()
    for n in range(10, 0, -1):
        lp = lay.LayerPropertiesNode()
        lp.source = "%d/0@1" % n
        view.insert_layer(view.begin_layers(), lp)
    return view


g = globals()
if "gds" in g:
    build(cell).write(gds)  # noqa: F821 (given with -rd)
elif "load" in g:
    ly = db.Layout()
    ly.read(load)  # noqa: F821
    view = show(ly)
    view.zoom_fit()
    view.save_image("/tmp/render_klayout_start.png", 1200, 900)
else:
    ly = build(cell)  # noqa: F821
    view = show(ly)
    for v in views.split(";"):  # noqa: F821
        l, b, r, t = (float(s) for s in v.split(","))
        for k in range(3):
            view.zoom_box(db.DBox(l, b, r, t))
            t0 = time.time()
            view.save_image("/tmp/render_klayout_%s.png" % cell, 1200, 900)  # noqa: F821
            print("klayout %s %s %.4f" % (cell, v, time.time() - t0))
