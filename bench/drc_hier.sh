#!/usr/bin/env bash
# Width and spacing checks over an N x N array (default 300; 1000 for the
# large case) of a 100-box cell held in real TLC files: the native rule
# checker reading its cells through its own cell reading (optimised, no
# pauses), and klayout's deep DRC on 8 threads on the same placements as
# GDSII, side by side in one run, time and peak memory.
#   bash bench/drc_hier.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
n="${1:-300}"
. bench/build_lib.sh
release_build drcrun
temp_work

/usr/bin/python3 bench/drc_hier_make.py "$work" "$n"
echo "== native rule checker, ${n} x ${n} array"
DRCRUN_FIGURES=1 /usr/bin/time -f "quil wall_seconds=%e peak_rss_kb=%M" "$build/bin/drcrun" "$work" >/dev/null
echo "areas logged: $(grep -c '^Area:' "$work/QuilDrc.log")"
echo "== klayout deep DRC, 8 threads"
/usr/bin/time -f "klayout wall_seconds=%e peak_rss_kb=%M" \
  klayout -b -r bench/drc_hier_klayout.drc -rd input="$work/array.gds" -rd output="$work/markers.lyrdb" >/dev/null
