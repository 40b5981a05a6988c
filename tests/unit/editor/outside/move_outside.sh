#!/usr/bin/env bash
# Outside check of the editor's Mov, Cpy, Orig and Step: a fixture cell of
# boxes, wide paths of both end styles, polygons, texts and instances in all
# eight orientations is edited whole by the command engine and saved; the
# existing GDSII writer writes the original and the edited cell; klayout
# builds the same result from the original with its own transform, second
# placement and array, and the two must XOR empty.
#   move_outside.sh <move_edit program> <gdsout_write program> <source folder>
set -u
here="$(cd "$(dirname "$0")" && pwd)"
checker=move_klayout.py
. "$here/edit_check.sh"

mkdir "$work/original" && cp "$fixture"/* "$work/original/"
gds "$work/original"

check mov original "mov:3.5,-2.25" "$all" "mov 0 0 3.5 -2.25"
check cpy original "cpy:31,7" "$all" "cpy 1 1 32 8"
check origin original "orig:1.5,-2.25" "orig 1.5 -2.25"
check step original "step:7,5,40,-30" "$all" "step 7 5 40 -30"
check stepseq original "step:7,5,40,-30" "$all" "step 7 5 40 -30 1"
exit $status
