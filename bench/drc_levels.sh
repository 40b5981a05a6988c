#!/usr/bin/env bash
# Ten checks on six layers over the hierarchy of drc_levels_make.py (geometry
# on every one of its five levels, placed in all eight orientations: width
# and space of M1, M2 and POLY, space of DIFF, CONT enclosed by M1, VIA1
# enclosed by M2, VIA1 outside M1), the checks alone in both tools: the
# native rule checker (optimised, cells read into memory first, drc_deep)
# and klayout's deep DRC on 8 threads (drc_levels_klayout.drc, timed after
# the layout is read and before its markers are written). Paired rounds, the
# order within a round alternating; the medians and the worst pair, with the
# machine's load at each round. "again" is the same program run a second
# time in each round: the control pair, one program against itself.
# DRC_LEVELS_BEFORE names a drc_deep of another tree to run in the same
# rounds; its log must be ours. Then every klayout marker must lie in the
# core of an area ours logs for that check, and every logged area's core
# must hold one. DRC_LEVELS_CLEAN=1 places none of the errors.
#   bash bench/drc_levels.sh [ROUNDS] [GX GY NR NB NQ]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-5}"
gx="${2:-6}" gy="${3:-6}" nr="${4:-400}" nb="${5:-60}" nq="${6:-24}"
checks="1=m1w 2=m1s 3=m2w 4=m2s 5=pw 6=ps 7=ds 8=ce 9=ve 10=vo"
. bench/drc_rounds_lib.sh
drc_deep_build
before="${DRC_LEVELS_BEFORE:-}"
temp_work

clean=()
[ -n "${DRC_LEVELS_CLEAN:-}" ] && clean=(clean)
/usr/bin/python3 bench/drc_levels_make.py "$work" "$gx" "$gy" "$nr" "$nb" "$nq" "${clean[@]}"
echo "== ${gx} x ${gy} quads of ${nq} kinds, ${nb} kinds of block, ${nr} kinds of row, $(ls "$work"/*.TLC | wc -l) cells," \
  "$(grep -c '^<B>' "$work"/*.TLC | awk -F: '{s += $2} END {print s}') boxes in the cells"
figures="$work/figures"
: >"$figures"
ours() { # TOOL NAME
  drc_ours_round "$2" "$1"
  tail -n +2 "$work/QuilDrc.log" | grep -v 'Total Run Time' >"$work/$2.log"
}
theirs() { drc_klayout_round bench/drc_levels_klayout.drc "$work/levels.gds"; }
steps=('ours "$quil" quil' theirs)
[[ -n "$before" ]] && steps+=('ours "$before" before')
steps+=('ours "$quil" again')
load_fields=1-3 drc_rounds "$rounds" "${steps[@]}"
drc_logs_same
drc_crosscheck 0.07 $checks
drc_rounds_report "$figures" quil again before
/usr/bin/python3 - "$figures" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, secs = line.split()
    runs.setdefault(name, []).append(float(secs))
for a, b in (("quil", "again"), ("quil", "before")):
    if a in runs and b in runs:
        r = [x / y for x, y in zip(runs[a], runs[b])]
        print("%s / %s paired: median %.2f, range %.2f-%.2f" % (a, b, statistics.median(r), min(r), max(r)))
PY
