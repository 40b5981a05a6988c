#!/usr/bin/env python3
# What each System Mode operation of quil7_impexp.sh's sysmode case should
# have left in the drawing, checked against a copy of the drawing taken
# before it: the cell files read with the project's independent TLC reader,
# the cell list read here from QUIL7.CRF.
#   sysmode_check.py <before folder> <drawing folder> <stage>
# renamed:   PMOS is PFET in the list and in INV's placements; PFET.tlc holds
#            PMOS's objects; PMOS.tlc stays on disk
# resized:   NMOS's boxes, texts (sizes to a multiple of 15) and outline
#            doubled
# relayered: layer 2 of every cell moved onto 9, except TOP (its layer 9 was
#            not empty and the question was answered No)
# raised:    NMOS of rank 5, the cells above it raised past it
# ranked:    every rank back to its least: NMOS and PFET 1, INV 2, TOP 3
# removed:   NMOS gone from the list and from INV's placements; its file kept
# organized: (before is the drawing as it was before its list and INV's
#            placements were disturbed) every cell's rank is the least its
#            placements allow, in the list and in its file's header; the
#            list by rank, then name; outlines and counts as before; every
#            file holds its objects as before and its placements in list order
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../unit/converters/outside"))
import tlcflat  # noqa: E402

before, after, stage = sys.argv[1:4]
bad = []


def crf(folder):
    """name -> (rank, l, b, r, t, nb, np, nv, nc), in list order."""
    lines = [l.strip() for l in open(os.path.join(folder, "QUIL7.CRF"))]
    n = int(lines[0])
    out = {}
    for k in range(n):
        v = [int(x) for x in lines[2 + 2 * k].split()]
        out[lines[1 + 2 * k]] = tuple(v)
    if len(lines) < 1 + 2 * n:
        bad.append("QUIL7.CRF ends early")
    return out


def cell(folder, name):
    try:
        return tlcflat.read_cell(folder, name)
    except OSError as e:
        bad.append("%s: %s" % (name, e))
        return {"boxes": [], "paths": [], "texts": [], "cells": []}


def same(what, got, want):
    if sorted(got) != sorted(want):
        bad.append("%s: %s, not %s" % (what, sorted(got), sorted(want)))


def header_rank(folder, name):
    """The rank in the header record of a cell's file: the first number of
    the line after the time (name, two versions, scale, unit, date, time)."""
    try:
        lines = [l.strip() for l in open(os.path.join(folder, name + ".tlc"))]
        i = lines.index("<H>")
        return int(lines[i + 8].split()[0]) & 0x1F
    except (OSError, ValueError, IndexError):
        return None


old, new = crf(before), crf(after)
ranks = {k: v[0] & 0x1F for k, v in new.items()}

if stage == "renamed":
    if "PMOS" in new or "PFET" not in new:
        bad.append("list: %s" % list(new))
    a, b = cell(before, "PMOS"), cell(after, "PFET")
    for kind in ("boxes", "paths", "texts"):
        same("PFET " + kind, b[kind], a[kind])
    inv = cell(after, "INV")
    same("INV placements", inv["cells"], [c if c[0] != "PMOS" else ("PFET",) + c[1:] for c in cell(before, "INV")["cells"]])
    if not os.path.exists(os.path.join(after, "PMOS.tlc")):
        bad.append("PMOS.tlc was deleted")
elif stage == "resized":
    a, b = cell(before, "NMOS"), cell(after, "NMOS")
    same("NMOS boxes", b["boxes"], [(l, 2 * x1, 2 * y1, 2 * x2, 2 * y2) for l, x1, y1, x2, y2 in a["boxes"]])
    # A text's size stays a multiple of 15 units: 400 doubled is 795.
    size = lambda v: max(15, min(9830400, int(v / 15.0 + 0.5) * 15))  # noqa: E731
    same("NMOS texts", b["texts"], [(l, size(2 * s), o, 2 * x, 2 * y, t) for l, s, o, x, y, t in a["texts"]])
    same("NMOS outline", [new["NMOS"][1:5]], [tuple(2 * v for v in old["NMOS"][1:5])])
    same("INV untouched", cell(after, "INV")["boxes"], cell(before, "INV")["boxes"])
elif stage == "relayered":
    for name in new:
        a, b = cell(before, name), cell(after, name)
        if name == "TOP":
            for kind in ("boxes", "paths", "texts"):
                same("TOP (skipped) " + kind, b[kind], a[kind])
            continue
        move = lambda l: 9 if l == 2 else l  # noqa: E731
        same(name + " boxes", b["boxes"], [(move(x[0]),) + x[1:] for x in a["boxes"]])
        same(name + " paths", b["paths"], [(move(x[0]),) + x[1:] for x in a["paths"]])
        same(name + " texts", b["texts"], [(move(x[0]),) + x[1:] for x in a["texts"]])
        same(name + " placements", b["cells"], a["cells"])
elif stage in ("raised", "ranked"):
    want = {"NMOS": 5, "PFET": 1, "INV": 6, "TOP": 7} if stage == "raised" else {"NMOS": 1, "PFET": 1, "INV": 2, "TOP": 3}
    same("ranks", ranks.items(), want.items())
    for name, r in want.items():
        if header_rank(after, name) != r:
            bad.append("%s.tlc header rank %s, not %d" % (name, header_rank(after, name), r))
elif stage == "removed":
    if "NMOS" in new or sorted(new) != ["INV", "PFET", "TOP"]:
        bad.append("list: %s" % list(new))
    same("INV placements", cell(after, "INV")["cells"], [c for c in cell(before, "INV")["cells"] if c[0] != "NMOS"])
    same("INV boxes", cell(after, "INV")["boxes"], cell(before, "INV")["boxes"])
    if not os.path.exists(os.path.join(after, "NMOS.tlc")):
        bad.append("NMOS.tlc was deleted")
elif stage == "organized":
    cells = {name: cell(after, name) for name in new}
    least = {}

    def rank_of(name, seen=()):
        if name not in least:
            if name in seen or name not in cells:
                bad.append("%s: placed in a loop or not listed" % name)
                return 0
            subs = [rank_of(c[0], seen + (name,)) for c in cells[name]["cells"]]
            least[name] = 1 + max(subs, default=0)
        return least[name]

    for name in new:
        rank_of(name)
    same("list", new, old)
    same("ranks", ranks.items(), least.items())
    order = list(new)
    if order != sorted(order, key=lambda n: (least.get(n, 0), n)):
        bad.append("list order %s" % order)
    for name in new:
        a, b = cell(before, name), cells[name]
        if header_rank(after, name) != least.get(name):
            bad.append("%s.tlc header rank %s, not %s" % (name, header_rank(after, name), least.get(name)))
        for kind in ("boxes", "paths", "texts", "cells"):
            same(name + " " + kind, b[kind], a[kind])
        at = [order.index(c[0]) if c[0] in order else -1 for c in b["cells"]]
        if at != sorted(at):
            bad.append("%s placements not in list order: %s" % (name, [c[0] for c in b["cells"]]))
        want = old.get(name, ())
        got = new[name]
        if got[1:5] != want[1:5]:
            bad.append("%s outline %s, not %s" % (name, got[1:5], want[1:5]))
        counts = (len(b["boxes"]), len(b["paths"]) + len(b["texts"]), len(b["cells"]))
        if (got[5], got[6], got[8]) != counts:
            bad.append("%s counts %s, not %s" % (name, (got[5], got[6], got[8]), counts))
else:
    bad.append("unknown stage " + stage)

for b in bad:
    print(stage + ": " + b)
sys.exit(1 if bad else 0)
