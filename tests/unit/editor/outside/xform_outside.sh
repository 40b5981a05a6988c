#!/usr/bin/env bash
# Outside check of the editor's Rot, Flp and OvSz: a fixture cell of boxes,
# wide paths of both end styles, polygons, texts and instances in all eight
# orientations is turned or mirrored whole by the command engine and saved;
# the existing GDSII writer writes the original and the edited cell, and
# klayout's own transformation of the original must XOR empty against it.
# OvSz grows a cell of boxes and rectilinear counterclockwise polygons,
# which must equal klayout's Region.sized of the same shapes.
#   xform_outside.sh <move_edit program> <gdsout_write program> <source folder>
set -u
here="$(cd "$(dirname "$0")" && pwd)"
checker=xform_klayout.py
. "$here/edit_check.sh"

mkdir "$work/original" && cp "$fixture"/* "$work/original/"
gds "$work/original"
check rot90 original "rot:1,3,-2" "$all" "rot 3 -2 90"
check rot180 original "rot:2,3,-2" "$all" "rot 3 -2 180"
check rot270 original "rot:3,-1.5,4" "$all" "rot -1.5 4 -90"
check flpx original "flpx:3" "$all" "flp 3 -10 3 10"
check flpy original "flpy:2" "$all" "flp -10 2 10 2"

# The OvSz fixture: the cell emptied, then boxes and counterclockwise
# rectilinear polygons (a square, an L, a U) on two layers.
mkdir "$work/boxes" && cp "$fixture"/* "$work/boxes/"
(cd "$work/boxes" && "$edit" TOP "$all" "del" "aput" "obj b" "layr 1" "add 0 0 4 2" "add 10 10 11 15" "add -8 -8 -6 -3" \
  "layr 3" "add 20 0 22 2" "obj p" "wdth 0" "layr 1" \
  "add 30 0" "add 34 0" "add 34 4" "add 30 4" "add 30 0" "aput" \
  "add 40 0" "add 46 0" "add 46 2" "add 42 2" "add 42 6" "add 40 6" "add 40 0" "aput" \
  "layr 3" "add 50 0" "add 56 0" "add 56 6" "add 54 6" "add 54 2" "add 52 2" "add 52 6" "add 50 6" "add 50 0" \
  "aput" "obj b") || { echo "FAIL: the OvSz fixture was not made"; exit 1; }
gds "$work/boxes"
check ovsz boxes "sized:0.5" "$all" "ovsz 0.5"
check ovszodd boxes "sized:0.25" "$all" "ovsz 0.25"
exit $status
