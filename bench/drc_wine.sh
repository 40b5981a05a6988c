#!/usr/bin/env bash
# QUILDRC7.EXE's whole run under Wine against its native engine (drcrun,
# optimised) and its own start-up, on three drawings:
#   array  the 300 x 300 array of a 100-box cell (bench/drc_hier_make.py)
#   deep   an 8-level hierarchy of distinct cells (bench/drc_deep_make.py 7 2)
#   maps   a 5-level hierarchy of 28 distinct cells on six layers with
#          geometry on every level (bench/drc_mapshow_make.py), ten checks
#          each displaying and copying every area with results to a map
#          file (dspr and hcpy): 440 map files a run
#   deepmaps a 6-level hierarchy of the deep kind (drc_deep_make.py 5 3) with
#          dspr and hcpy added to both checks: 456 map files a run
#   leaf   4 x 4 blocks of the leaf-cell hierarchy of bench/drc_leaf_make.py
#          (1,749 cells, geometry in leaf cells alone, seven checks on four
#          layers)
#   multi  4 x 4 blocks of bench/drc_multi_make.py (routing blocks of M2
#          alone, straps and vias in the main cell, eight checks)
# and klayout's deep DRC of the same GDSII beside each (whole process).
# Paired and interleaved: each round runs the program of QUIL_BIN_BEFORE
# (when given) and this tree's (QUIL_BIN, default build/win64/bin), which
# first alternating from round to round, each followed by the engine, then
# klayout. Every run's log (date, time and run time aside)
# and map files are compared with the native engine's: a difference fails.
# One robot, started with the program, drives each run (wait for the
# window, Go, answer the closing message, close, until the window is gone)
# and each start-up (wait for the window, close): both hold its one fixed
# cost, so run / (engine + start-up) is the program's own. Start-up is the
# middle of three samples; robot is the cost of a robot call alone (shown,
# not counted). The run is timed from the start until the process is gone;
# go, box and end are the robot's milliseconds from its start to the
# window, to the closing message, to the window gone. Prints a line a run,
# then per drawing and program the median and the worst of the run and of
# run / (engine + start-up), and of the rounds' after / before.
#   [DRC_WINE_NO_KLAYOUT=1] bash bench/drc_wine.sh [ROUNDS] [DRAWINGS...]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-3}"
shift || true
drawings="${*:-array deep maps}"
work="$root/build/bench/drcwine"
mkdir -p "$work"
source "$root/bench/build_lib.sh"
release_build drcrun || exit 1
source "$root/bench/wine_bench_lib.sh"

# The log without its date, time and run time, and the map files' sums.
outputs() {
  tr -d '\r' <"$1/QuilDrc.log" | grep -v -e '^\*\*\* QUIL Design Rule Check' -e '^Total Run Time:'
  (cd "$1" && LC_ALL=C md5sum $(LC_ALL=C ls -- *_*_*.pcx 2>/dev/null) 2>/dev/null)
}

# program NAME: one whole run in the drawing's folder, timed from the start
# to the program's end; its outputs must be the native engine's. Prints the
# run's seconds and the robot's marks (window, closing message, gone; ms).
program() {
  local s
  rm -f -- *_*_*.pcx QuilDrc.log
  cp QuilDrc.usf.start QuilDrc.usf
  s=$(go_once QUILDRC7.EXE QuilDrc7 14 QuilDrc "DRC Completed" 1) || exit 1
  outputs . >"$work/out.$1.txt"
  cmp -s "$work/out.$1.txt" "$work/out.native.txt" || fail "$1: log or map files differ from the engine's"
  echo "$s $(said_ms window) $(awk '$2 == "box" { b = $1 } END { print b }' "$BENCH_SAID") $(said_ms gone)"
}

make_drawing() {
  local d="$work/$1"
  [ -f "$d/QuilDrc.usf.start" ] && return 0
  rm -rf "$d"
  case "$1" in
  array) /usr/bin/python3 "$root/bench/drc_hier_make.py" "$d" 300 && mv "$d/array.gds" "$d/in.gds" ;;
  deep) /usr/bin/python3 "$root/bench/drc_deep_make.py" "$d" 7 2 && mv "$d/deep.gds" "$d/in.gds" ;;
  maps) /usr/bin/python3 "$root/bench/drc_mapshow_make.py" "$d" && mv "$d/mapshow.gds" "$d/in.gds" ;;
  deepmaps) /usr/bin/python3 "$root/bench/drc_deep_make.py" "$d" 5 3 maps && mv "$d/deep.gds" "$d/in.gds" ;;
  leaf) /usr/bin/python3 "$root/bench/drc_leaf_make.py" "$d" 4 4 && mv "$d/leaf.gds" "$d/in.gds" ;;
  multi) /usr/bin/python3 "$root/bench/drc_multi_make.py" "$d" 4 4 && mv "$d/multi.gds" "$d/in.gds" ;;
  esac || exit 1
  # The program closes once its run is over: the command line asks for one run.
  cp "$d/QuilDrc.usf" "$d/QuilDrc.usf.start"
}

for d in $drawings; do make_drawing "$d"; done
cd "$work/$(echo $drawings | cut -d' ' -f1)" || exit 1
up_once QUILDRC7.EXE QuilDrc7 >/dev/null  # Wine's first start in the prefix is slower than any after
res="$work/results.txt"
: >"$res"
printf "%-6s %-7s %9s %9s %9s %9s %7s %6s %6s %6s\n" drawing prog "engine s" "start s" "robot s" "run s" ratio go box end
for d in $drawings; do
  cd "$work/$d" || exit 1
  cp QuilDrc.usf.start QuilDrc.usf
  rm -f -- *_*_*.pcx QuilDrc.log
  "$build/bin/drcrun" . >/dev/null || exit 1
  outputs . >"$work/out.native.txt"
  up=$(mid3 up_once QUILDRC7.EXE QuilDrc7)
  dr=$(mid3 robot_cost)
  for r in $(seq "$rounds"); do
    for which in $(round_builds "$r"); do
      bin=$(bin_of "$which")
      QUIL_BIN="$bin"
      out=$(program "$which") || exit 1
      set -- $out
      s=$1
      QUIL_BIN="$after_bin"
      cp QuilDrc.usf.start QuilDrc.usf
      rm -f -- *_*_*.pcx QuilDrc.log
      t0=$(now)
      "$build/bin/drcrun" . >/dev/null
      e=$(since "$t0")
      printf "%-6s %-7s %9.3f %9.3f %9.3f %9.3f %7.2f %6s %6s %6s\n" "$d" "$which" "$e" "$up" "$dr" "$s" \
        "$(echo "$s / ($e + $up)" | bc -l)" "$2" "$3" "$4" | tee -a "$res"
    done
    [ -n "${DRC_WINE_NO_KLAYOUT:-}" ] && continue  # set: quicker rounds, the program and its engine alone
    t0=$(now)
    deck=drc_hier_klayout.drc
    [ "$d" = leaf ] || [ "$d" = multi ] && deck="drc_${d}_klayout.drc"
    [ "$d" = maps ] && deck=drc_mapshow_klayout.drc
    klayout -b -r "$root/bench/$deck" -rd input="$work/$d/in.gds" \
      -rd output="$work/$d/markers.lyrdb" >/dev/null 2>&1
    printf "%-6s %-7s %9s %9s %9s %9.3f\n" "$d" klayout - - - "$(since "$t0")" | tee -a "$res"
    # The first Wine program after klayout's run took 0.5-0.7 s longer
    # (its window came 0.2-0.3 s late): a start of its own, not timed,
    # takes that.
    up_once QUILDRC7.EXE QuilDrc7 >/dev/null
  done
done
echo
echo "run s, ratio = run / (engine + start-up), after / before paired:"
for d in $drawings; do
  for which in before after klayout; do
    grep -q "^$d *$which " "$res" || continue
    printf "%-6s %-7s run %s" "$d" "$which" "$(awk -v d="$d" -v w="$which" '$1 == d && $2 == w { print $6 }' "$res" | medworst)"
    [ "$which" = klayout ] || printf "   ratio %s" \
      "$(awk -v d="$d" -v w="$which" '$1 == d && $2 == w { print $7 }' "$res" | medworst)"
    echo
  done
  pairs=$(awk -v d="$d" '$1 == d && $2 == "before" { b[++nb] = $6 } $1 == d && $2 == "after" { a[++na] = $6 }
    END { for (i = 1; i <= na && i <= nb; i++) print a[i] / b[i] }' "$res")
  [ -n "$pairs" ] && printf "%-6s after / before, paired: %s\n" "$d" "$(echo "$pairs" | medworst)"
done
