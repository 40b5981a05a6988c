# The XY records of a GDSII file as written: the stream is walked record by
# record (a count that disagreed with the points written would throw the
# walk off), every boundary and path keeps no repeated point, a boundary
# ends on its first point, and klayout and gdspy read as many points as
# the records hold (a boundary's closing point aside). The drawing's
# figures with repeated points and repeated closing points must arrive so.
# Run under klayout (-rd gds=FILE) it reads with klayout, under the system
# python (argument FILE) with gdspy.
#   klayout -b -r gds_xy.py -rd gds=FILE.gds;  /usr/bin/python3 gds_xy.py FILE.gds
import struct
import sys

try:
    import pya
    reader = "klayout"
    path = gds  # noqa: F821 (given by -rd)
except ImportError:
    import gdspy
    reader = "gdspy"
    path = sys.argv[1]
data = open(path, "rb").read()
pos, kind, counts, bad = 0, None, [], []
while pos < len(data):
    if pos + 4 > len(data):
        bad.append("record header cut short at %d" % pos)
        break
    length, rtype = struct.unpack(">HH", data[pos:pos + 4])
    if length < 4 or pos + length > len(data):
        bad.append("record of length %d at %d runs past the file" % (length, pos))
        break
    body = data[pos + 4:pos + length]
    rec = rtype >> 8
    if rec in (0x08, 0x09):  # BOUNDARY, PATH
        kind = "boundary" if rec == 0x08 else "path"
    elif rec == 0x10 and kind:  # XY
        if (length - 4) % 8:
            bad.append("XY record of %d bytes" % (length - 4))
        v = struct.unpack(">%di" % ((length - 4) // 4), body)
        pts = list(zip(v[0::2], v[1::2]))
        # (A crushed box, written as it is and reported, has no area.)
        crushed = kind == "boundary" and len(pts) == 5 and len(set(x for x, _ in pts)) * len(set(y for _, y in pts)) < 4
        if not crushed and any(pts[i] == pts[i + 1] for i in range(len(pts) - 1)):
            bad.append("%s with a repeated point: %s" % (kind, pts))
        if kind == "boundary" and pts[0] != pts[-1]:
            bad.append("boundary not closed: %s" % pts)
        counts.append((kind, len(pts) - (1 if kind == "boundary" else 0)))
    elif rec == 0x11:  # ENDEL
        kind = None
    elif rec == 0x04:  # ENDLIB
        pos += length
        break
    pos += length
if pos != len(data) and any(data[pos:]):
    bad.append("%d bytes after ENDLIB" % (len(data) - pos))


def klayout_counts():
    ly = pya.Layout()
    ly.read(path)
    out = []
    for cell in ly.each_cell():
        for li in ly.layer_indexes():
            for s in cell.shapes(li).each():
                if s.is_polygon() or s.is_box():
                    out.append(("boundary", s.polygon.num_points() if s.is_polygon() else 4))
                elif s.is_path():
                    out.append(("path", s.path.num_points()))
    return sorted(out)


def gdspy_counts():
    lib = gdspy.GdsLibrary(infile=path)
    out = []
    cells = lib.cells if isinstance(getattr(lib, "cells", None), dict) else lib.cell_dict
    for cell in cells.values():
        for poly in cell.polygons:
            if isinstance(poly, gdspy.FlexPath):
                continue
            out.extend(("boundary", len(p)) for p in poly.polygons)
        for p in cell.paths:
            out.append(("path", len(p.points)))
    return sorted(out)


want = sorted(counts)
got = klayout_counts() if reader == "klayout" else gdspy_counts()
if got != want:
    bad.append("%s reads other point counts: %s, written %s" % (reader, got, want))
for b in bad:
    print("FAIL %s" % b)
print("%s: %d figures, %s" % (reader, len(want), "ok" if not bad else "%d faults" % len(bad)))
sys.exit(1 if bad else 0)
