#!/usr/bin/env bash
# Eight checks on four layers over the hierarchy of drc_multi_make.py (width
# and space of M1, M2 and POLY, VIA outside M1 and outside M2), the checks
# alone in both tools: the native rule checker (optimised, cells read into
# memory first, drc_deep) and klayout's deep DRC on 8 threads
# (drc_multi_klayout.drc, timed after the layout is read and before its
# markers are written). Paired rounds, the order within a round alternating;
# the medians and the worst pair. "older" is the same build with the cells'
# layers unknown to the walk (every placement entered, an area's key its
# top-level placements), run in the same rounds; its log must be ours.
# Then every klayout marker must lie in the core of an area ours logs for
# that check, and every logged area's core must hold one.
# DRC_MULTI_DRAWING=leaf runs drc_leaf_make.py's drawing instead (geometry
# in leaf cells alone, default 10 x 10 blocks of 300 kinds, 1440 kinds of
# row: 1,749 cells; seven checks, drc_leaf_klayout.drc); with
# DRC_MULTI_CLEAN=1 its leaves with errors are placed nowhere.
#   [DRC_MULTI_DRAWING=leaf] bash bench/drc_multi.sh [ROUNDS] [GX GY NR NB]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
kind="${DRC_MULTI_DRAWING:-multi}"
if [ "$kind" = leaf ]; then
  gx="${2:-10}" gy="${3:-10}" nr="${4:-1440}" nb="${5:-300}"
  checks="1=m1w 2=m1s 3=m2w 4=m2s 5=pw 6=ps 7=v1"
  clean=()
  [ -n "${DRC_MULTI_CLEAN:-}" ] && clean=(clean)
else
  gx="${2:-8}" gy="${3:-8}" nr="${4:-400}" nb="${5:-100}"
  checks="1=m1w 2=m1s 3=m2w 4=m2s 5=pw 6=ps 7=v1 8=v2"
  clean=()
fi
. bench/drc_rounds_lib.sh
drc_deep_build
temp_work

/usr/bin/python3 "bench/drc_${kind}_make.py" "$work" "$gx" "$gy" "$nr" "$nb" "${clean[@]}"
echo "== ${gx} x ${gy} blocks, ${nb} logic kinds, ${nr} kinds of rows, $(ls "$work"/*.TLC | wc -l) cells," \
  "$(grep -c '^<B>' "$work"/*.TLC | awk -F: '{s += $2} END {print s}') boxes in the cells"
figures="$work/figures"
: >"$figures"
ours() { # NAME [ENV...]
  local name="$1"
  shift
  drc_ours_round "$name" env "$@" "$quil"
  tail -n +2 "$work/QuilDrc.log" | grep -v 'Total Run Time' >"$work/$name.log"
}
theirs() { drc_klayout_round "bench/drc_${kind}_klayout.drc" "$work/$kind.gds"; }
drc_rounds "$rounds" "ours quil" "ours older DRC_DEEP_NO_LAYERS=1" theirs
cmp -s "$work/quil.log" "$work/older.log" && echo "logs: ours and older identical" ||
  { echo "logs: ours and older DIFFER"; exit 1; }
drc_crosscheck 0.14 $checks
drc_rounds_report "$figures" older quil
