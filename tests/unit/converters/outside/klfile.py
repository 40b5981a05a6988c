# What the klayout checks of our files share (run inside klayout): a file
# read, its layers by number and datatype, the texts of a cell with its
# placements applied, and klayout's region of the shapes that
# tlcflat.flatten gives (polygons, and paths by klayout's own outlines).
import pya


def load(path, options=None):
    ly = pya.Layout()
    if options is None:
        ly.read(path)
    else:
        ly.read(path, options)
    return ly


def layer_map(ly):
    """{(layer, datatype): layer index} of a layout."""
    layers = {}
    for li in ly.layer_indexes():
        info = ly.get_info(li)
        layers[(info.layer, info.datatype)] = li
    return layers


def placed_texts(cell, li):
    """The texts of layer li in the cell and below it, placed: (string, x,
    y, orientation), sorted."""
    out = []
    it = cell.begin_shapes_rec(li)
    while not it.at_end():
        s = it.shape()
        if s.is_text():
            t = s.text.transformed(it.trans())
            out.append((t.string, t.x, t.y, str(t.trans.to_s())))
        it.next()
    return sorted(out)


def tlc_region(items):
    """The region of one layer's shapes as tlcflat.flatten lists them."""
    region = pya.Region()
    for it in items:
        pts = [pya.Point(x, y) for x, y in it[1]]
        if it[0] == "poly":
            region.insert(pya.Polygon(pts))
        else:
            region.insert(pya.Path(pts, it[2], it[3], it[3]).polygon())
    return region
