#!/usr/bin/env bash
# The rule checker on the hierarchical fixture (three levels, all eight
# orientations) against klayout's flat DRC, area by area: the checker's width
# and spacing areas against klayout's width and space markers of the same
# placements, read from the TLC files by an outside reader and placed by
# klayout itself.
#   hier_outside.sh DRCRUN
set -euo pipefail
drcrun="$1"
src="${QUIL_SOURCE:?}"
source "$src/tests/e2e/drc/drc_check_lib.sh"

fixture_run make_hier.py

# The outside reader looks for NAME.tlc.
mkdir "$work/outside"
for f in "$work"/*.TLC; do cp "$f" "$work/outside/$(basename "$f" .TLC).tlc"; done
klayout -b -r "$src/tests/e2e/drc/hier_gds.py" -rd drawing="$work/outside" -rd lib="$src/tests/unit/converters/outside" \
  -rd top=TOP -rd output="$work/hier.gds" > "$work/klayout.txt" 2>&1 || fail "klayout: $(cat "$work/klayout.txt")"
klayout_agrees "$work/hier.gds"
echo "1 passed, 0 failed"
