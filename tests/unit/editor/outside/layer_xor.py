# What the editor's klayout checks share: a cell's shapes gathered layer by
# layer (flattened, or its own alone) with its texts, and the comparison of
# two such gatherings: a Boolean XOR a layer, shapes without area by their
# extents, texts by string, place and (when kept) orientation. Each
# difference is printed as a FAIL line.
import os
import sys

import pya

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "converters", "outside"))
from klfile import load  # noqa: E402,F401 (the editor's checks take it from here)


def shapes(ly, cell, flat=True, orient=True):
    regions, texts = {}, []
    for li in ly.layer_indexes():
        info = ly.get_info(li)
        key = (info.layer, info.datatype)
        if flat:
            region = pya.Region(cell.begin_shapes_rec(li))
            placed = []
            it = cell.begin_shapes_rec(li)
            while not it.at_end():
                s = it.shape()
                if s.is_text():
                    placed.append(s.text.transformed(it.trans()))
                it.next()
        else:
            region = pya.Region(cell.shapes(li))
            placed = [s.text for s in cell.shapes(li).each() if s.is_text()]
        regions[key] = regions.get(key, pya.Region()) + region
        for t in placed:
            texts.append((key, t.string, t.x, t.y) + ((t.trans.rot, t.trans.is_mirror()) if orient else ()))
    return regions, sorted(texts)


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


def layers_differ(want_r, got_r):
    status = 0
    for key in sorted(set(want_r) | set(got_r)):
        a, fa = split(want_r.get(key, pya.Region()))
        b, fb = split(got_r.get(key, pya.Region()))
        x = a ^ b
        if not x.is_empty():
            print("FAIL: layer %d/%d differs in %d polygon(s), first %s" % (key[0], key[1], x.count(), x[0]))
            status = 1
        if fa != fb:
            print("FAIL: layer %d/%d: shapes without area differ: %s / %s"
                  % (key[0], key[1], sorted(fa)[:3], sorted(fb)[:3]))
            status = 1
    return status


def texts_differ(want_t, got_t):
    if want_t == got_t:
        return 0
    print("FAIL: texts differ\n  want %s\n  got  %s" % (want_t[:6], got_t[:6]))
    return 1


def verdict(op, got_r, got_t, status):
    """Prints PASS or FAIL for OP and exits with the status; an edited cell
    with no shapes at all fails, since an empty pair XORs empty too."""
    nshapes = sum(r.count() for r in got_r.values())
    if nshapes == 0:
        print("FAIL: the edited cell is empty")
        status = 1
    print("PASS %s: %d polygons, %d texts" % (op, nshapes, len(got_t)) if status == 0 else "FAIL %s" % op)
    sys.exit(status)
