#!/usr/bin/env bash
# Width and spacing checks over the deep hierarchy of drc_chip_make.py, the
# checks alone in both tools: the native rule checker (optimised, cells read
# into memory first, drc_deep) and klayout's deep DRC on 8 threads
# (drc_deep_klayout.drc, timed after the layout is read). Paired rounds,
# the order within a round alternating; the medians and the worst pair.
# DRC_DEEP_BEFORE names a drc_deep of another tree to run in the same rounds;
# DRC_DEEP_CLEAN=1 draws the same hierarchy without its errors. "again" is
# this tree's program run a second time in each round (the control pair).
#   bash bench/drc_deep.sh [ROUNDS] [GX GY NR NB]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
gx="${2:-20}" gy="${3:-20}" nr="${4:-1440}" nb="${5:-360}"
. bench/drc_rounds_lib.sh
drc_deep_build
before="${DRC_DEEP_BEFORE:-}"
temp_work

clean=""
[[ -n "${DRC_DEEP_CLEAN:-}" ]] && clean=clean
/usr/bin/python3 bench/drc_chip_make.py "$work" "$gx" "$gy" "$nr" "$nb" $clean
echo "== ${gx} x ${gy} blocks of ${nb} kinds, ${nr} kinds of rows, $(ls "$work"/*.TLC | wc -l) cells${clean:+, no errors}"
figures="$work/figures"
: >"$figures"
ours() { # TOOL NAME
  drc_ours_round "$2" "$1"
  tail -n +2 "$work/QuilDrc.log" | grep -v 'Total Run Time' >"$work/$2.log"
}
theirs() { drc_klayout_round bench/drc_deep_klayout.drc "$work/deep.gds"; }
steps=('ours "$quil" quil')
[[ -n "$before" ]] && steps+=('ours "$before" before')
steps+=(theirs 'ours "$quil" again')
drc_rounds "$rounds" "${steps[@]}"
drc_logs_same
echo "areas logged: $(grep -c '^Area:' "$work/QuilDrc.log"), klayout markers: $(grep -c '<item>' "$work/markers.lyrdb" || true)"
drc_rounds_report "$figures" before quil again
