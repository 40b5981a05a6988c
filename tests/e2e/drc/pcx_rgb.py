#!/usr/bin/python3
"""A map file's top ROWS rows, WIDTH pixels each, as raw 8-bit RGB on
standard output: the colours its header's palette gives each pixel.

  pcx_rgb.py FILE WIDTH ROWS"""
import sys


def main():
    path, width, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    bpl = data[66] | data[67] << 8
    palette = data[16:64]
    pos, out = 128, bytearray()
    for _ in range(rows):
        line = bytearray()
        while len(line) < 4 * bpl:
            c = data[pos]
            pos += 1
            if c >= 0xC0:
                line += bytes([data[pos]]) * (c & 0x3F)
                pos += 1
            else:
                line.append(c)
        for x in range(width):
            i = sum(((line[b * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << b for b in range(4))
            out += palette[3 * i:3 * i + 3]
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main()
