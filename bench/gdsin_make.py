#!/usr/bin/env python3
# Writes the GDSII inputs of the reader benchmark:
#   gdsin_make.py <out.gds> flat   1,000,000 boxes in one structure (64 MB)
#   gdsin_make.py <out.gds> srefs  10,000 SREFs of 100 cells of 10 boxes
#   gdsin_make.py <out.gds> notes  50,000 round-ended paths in one structure (the
#                                  reader notes each as it makes its ends extended)
import os
import struct
import sys

from make_args import make_args

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from gds_records import boundary, library, real8, record, structure  # noqa: E402

DATE = (126, 1, 1, 0, 0, 0)


def rec(out, rt, dt, data=b""):
    out.append(record(rt, dt, data))


def begin(out, s):
    out.append(structure(s.encode(), DATE))


def box(out, layer, l, b, r, t):
    out.append(boundary(layer, [(l, b), (r, b), (r, t), (l, t), (l, b)]))


path, kind = make_args("gdsin_make.py OUT.gds flat|srefs|notes", (str, str))
out = [library(b"BENCH", DATE)]
with open(path, "wb") as f:
    if kind == "flat":
        f.write(b"".join(out))
        out = []
        begin(out, "FLAT")
        for i in range(1000000):
            x, y = (i % 1000) * 2000, (i // 1000) * 2000
            box(out, 1 + i % 8, x, y, x + 1000 + i % 7, y + 1000)
            if len(out) > 50000:
                f.write(b"".join(out))
                out = []
    elif kind == "notes":
        begin(out, "NOTES")
        for i in range(50000):
            x, y = (i % 250) * 400, (i // 250) * 400
            rec(out, 0x09, 0)
            rec(out, 0x0D, 2, struct.pack(">h", 1 + i % 4))
            rec(out, 0x0E, 2, struct.pack(">h", 0))
            rec(out, 0x21, 2, struct.pack(">h", 1))
            rec(out, 0x0F, 3, struct.pack(">i", 20))
            rec(out, 0x10, 3, struct.pack(">4i", x, y, x + 300, y))
            rec(out, 0x11, 0)
    else:
        for c in range(100):
            begin(out, "C%d" % c)
            for k in range(10):
                box(out, 1 + k % 4, k * 100, c * 10, k * 100 + 50, c * 10 + 50)
            rec(out, 0x07, 0)
        begin(out, "TOP")
        for i in range(10000):
            rec(out, 0x0A, 0)
            rec(out, 0x12, 6, ("C%d" % (i % 100)).encode())
            rec(out, 0x1A, 1, struct.pack(">H", 0x8000 if i % 2 else 0))
            rec(out, 0x1C, 5, real8(90.0 * (i % 4)))
            rec(out, 0x10, 3, struct.pack(">2i", (i % 100) * 5000, (i // 100) * 5000))
            rec(out, 0x11, 0)
    rec(out, 0x07, 0)
    rec(out, 0x04, 0)
    f.write(b"".join(out))
