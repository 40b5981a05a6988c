#!/usr/bin/env bash
# paint_bench (optimised, no sanitizers) on the two drawings of
# paint_wine.sh: drc_levels_make.py's five levels at its rule-check sizes
# and drc_chip_make.py's four at 8 x 8 blocks, their files named .tlc as the
# editor writes them. PAINT_BENCH_BEFORE names another tree's paint_bench
# to run on the same drawings.
#   bash bench/paint_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/build_lib.sh
release_build paint_bench
temp_work
/usr/bin/python3 bench/drc_levels_make.py "$work/levels" 6 6 400 60 24 >/dev/null
/usr/bin/python3 bench/drc_chip_make.py "$work/chip" 8 8 1440 360 >/dev/null
for d in levels chip; do
  for f in "$work/$d"/*.TLC; do mv "$f" "${f%.TLC}.tlc"; done
  echo "== $d: $(ls "$work/$d"/*.tlc | wc -l) cells (load $(cut -d' ' -f1-3 /proc/loadavg))"
  "$build/bin/paint_bench" "$work/$d"
  if [[ -n "${PAINT_BENCH_BEFORE:-}" ]]; then
    echo "-- before"
    "$PAINT_BENCH_BEFORE" "$work/$d"
  fi
done
