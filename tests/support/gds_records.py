# GDSII streams written record by record, for the inputs the readers must
# take as they stand (names byte for byte, open figures, large flat cells).
import struct


def record(rtype, dtype=0, data=b""):
    """One record: its length, type and data type, then the data, padded
    with a NUL to an even length."""
    if len(data) % 2:
        data += b"\0"
    return struct.pack(">HBB", len(data) + 4, rtype, dtype) + data


def real8(v):
    """An eight-byte real: excess-64 base-16 exponent, 56-bit mantissa."""
    if v == 0:
        return b"\0" * 8
    e = 64
    while v >= 1:
        v /= 16.0
        e += 1
    while v < 1.0 / 16:
        v *= 16.0
        e -= 1
    return bytes([e]) + int(round(v * (1 << 56))).to_bytes(7, "big")


def stamp(date):
    """A BGNLIB or BGNSTR time stamp: the six numbers of date (year since
    1900, month, day, hour, minute, second) as last changed and as last read."""
    return struct.pack(">12h", *(tuple(date) * 2))


def library(name, date):
    """HEADER, BGNLIB, LIBNAME (bytes) and UNITS: user unit 1 um, database
    unit 1 nm."""
    return (record(0x00, 2, struct.pack(">h", 600)) + record(0x01, 2, stamp(date)) + record(0x02, 6, name) +
            record(0x03, 5, real8(1e-3) + real8(1e-9)))


def structure(name, date):
    """BGNSTR and STRNAME (bytes)."""
    return record(0x05, 2, stamp(date)) + record(0x06, 6, name)


def boundary(layer, pts):
    """A BOUNDARY on the layer, datatype 0, of the points as given (a closed
    one repeats its first)."""
    xy = b"".join(struct.pack(">ii", x, y) for x, y in pts)
    return (record(0x08) + record(0x0D, 2, struct.pack(">h", layer)) + record(0x0E, 2, struct.pack(">h", 0)) +
            record(0x10, 3, xy) + record(0x11))
