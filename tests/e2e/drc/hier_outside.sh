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
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

/usr/bin/python3 "$src/tests/fixtures/drc/make_hier.py" "$work"
"$drcrun" "$work" --date 10-Dec-2026 --time 12:00:00 > "$work/messages.txt" || fail "the run did not complete: $(cat "$work/messages.txt")"
grep -q 'DRC Completed' "$work/messages.txt" || fail "no closing message: $(cat "$work/messages.txt")"

# The outside reader looks for NAME.tlc.
mkdir "$work/outside"
for f in "$work"/*.TLC; do cp "$f" "$work/outside/$(basename "$f" .TLC).tlc"; done
klayout -b -r "$src/tests/e2e/drc/hier_gds.py" -rd drawing="$work/outside" -rd lib="$src/tests/unit/converters/outside" \
  -rd top=TOP -rd output="$work/hier.gds" > "$work/klayout.txt" 2>&1 || fail "klayout: $(cat "$work/klayout.txt")"
klayout -b -r "$src/tests/e2e/drc/width_space.drc" -rd input="$work/hier.gds" -rd output="$work/markers.lyrdb" \
  > "$work/klayout.txt" 2>&1 || fail "klayout: $(cat "$work/klayout.txt")"
/usr/bin/python3 "$src/tests/e2e/drc/crosscheck.py" "$work/QuilDrc.log" "$work/markers.lyrdb" 1.4 1=width 2=space \
  || fail "klayout and the rule checker disagree"
echo "1 passed, 0 failed"
