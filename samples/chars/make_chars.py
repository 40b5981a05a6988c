#!/usr/bin/env python3
"""Makes the character drawings the font builder starts from: one cell a
character of each standard font, its polygons as paths of width 0 on the
16 x 16 grid, so that TffBuild installs it back into the same slot as it
is. Cell F<font>C<code> (F1C065 is the A of Font1.tff); the folder is a
drawing of its own with its cell reference list.

    make_chars.py <output folder> <Font1.tff> ... <Font5.tff>
"""
import os
import sys

SLOT = 128


def polygons(slot):
    """The polygons of one character slot, as lists of (x, y)."""
    out, cur = [], []
    for b in slot:
        if b != 0xFF:
            cur.append((b >> 4, b & 15))
        elif cur:
            out.append(cur)
            cur = []
        else:
            break
    return out


def cell_text(name, polys):
    xs = [x for p in polys for x, _ in p]
    ys = [y for p in polys for _, y in p]
    ext = (min(xs), min(ys), max(xs), max(ys))
    nv = sum(len(p) for p in polys)
    lines = ['<?xml version="1.0"?>', "<TLC>", "<L>", "1", "CHAR 1", "</L>", "<H>", name, "7.0.91", "7.0.91",
             "1", "unit", "12/10/26", "12:00:00", "1 %d %d %d %d" % ext, "0 %d %d 0" % (len(polys), nv), "</H>"]
    for p in polys:
        lines += ["<P>", "1 0 %d" % len(p), " ".join("%d %d" % v for v in p), "</P>"]
    lines.append("</TLC>")
    return "\n".join(lines) + "\n", ext, len(polys), nv


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    crf = []
    for path in sys.argv[2:]:
        font = os.path.basename(path)
        digit = font[4:5]
        data = open(path, "rb").read()
        if len(data) != 96 * SLOT:
            sys.exit(f"make_chars: {font} is not a font file")
        for i in range(96):
            polys = polygons(data[i * SLOT:(i + 1) * SLOT])
            if not polys:
                continue
            name = "F%sC%03d" % (digit, 32 + i)
            text, ext, npaths, nv = cell_text(name, polys)
            with open(os.path.join(out, name + ".TLC"), "w") as f:
                f.write(text)
            crf.append((name, "1 %d %d %d %d 0 %d %d 0" % (ext + (npaths, nv))))
    with open(os.path.join(out, "QUIL7.CRF"), "w") as f:
        f.write("%d\n" % len(crf))
        for name, data in crf:
            f.write(name + "\n" + data + "\n")


main()
