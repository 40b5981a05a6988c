"""Writes a GDSII stream whose structures carry the names given as arguments
(each with one box on layer 1), and a main structure TOP placing them all.
The names are written byte for byte, so control characters, path
characters and the empty name reach the reader as they stand."""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from gds_records import boundary, library, record, structure  # noqa: E402


def main():
    out, names = sys.argv[1], [n.encode("latin-1") for n in sys.argv[2:]]
    date = (126, 12, 10, 13, 0, 0)
    s = library(b"NAMES", date)
    for n in names:
        s += structure(n, date) + boundary(1, [(0, 0), (1000, 0), (1000, 1000), (0, 1000), (0, 0)])
        s += record(0x07, 0x00)
    s += structure(b"TOP", date)
    for i, n in enumerate(names):
        s += record(0x0A, 0x00) + record(0x12, 0x06, n) + record(0x10, 0x03, struct.pack(">2i", i * 2000, 0))
        s += record(0x11, 0x00)
    s += record(0x07, 0x00) + record(0x04, 0x00)
    with open(out, "wb") as f:
        f.write(s)


if __name__ == "__main__":
    main()
