#!/usr/bin/env bash
# Whole runs of CIFOUT7.EXE and CIFIN7.EXE under Wine against their native
# engines (cifout_write, cifin_read, optimised) and the program's own
# start-up, on four drawings (bench/gds_make.py): FLAT, 1,000,000 boxes in
# one cell; ARRAY, 100 rows of 100 placements of a 4-box cell; CELLS, eight
# distinct cells of 100,000 boxes each placed once; ONE, a single box (a
# run with next to no work: what its windows and files cost); NOTES, 50,000
# flush paths and 10,000 boxes in one cell (CIFOUT7 notes each path as it
# pulls its ends in: what a run's progress list costs). CIFIN7
# reads the CIF that the native writer makes of the same drawing.
# Paired and interleaved: each round runs the program of QUIL_BIN_BEFORE
# (when given) and this tree's (QUIL_BIN, default build/win64/bin), which
# first alternating from round to round, each followed by its engine.
# Every run's output must be the engine's (the CIF file's first line, its
# date, aside; the cells' date and time lines aside): a difference fails.
# One robot, started with the program, drives each run (wait for the
# window, Go, answer the closing message, until the program has closed
# itself) and each start-up (wait for the window, close): both hold its one
# fixed cost, so run / (engine + start-up) is the program's own. Start-up
# is the middle of three samples. Drive is what a message box costs the
# program and the robot (made, painted, read, answered, gone: the Ctrl+A
# box's run less a start-up, the robot's own times from the window to its
# going, the middle of three), which the run pays once
# for its closing message; ratio+d is run / (engine + start-up + drive),
# the run with the start-up and the drive taken off, as the satellites'
# other Wine benchmarks count it. go, box and end are the robot's
# milliseconds from its start to the window, to the closing message, to the
# window gone. Prints a line a run, then per work the median and worst of
# the run, of both ratios, and of the rounds' after / before.
#   bash bench/cif_wine_bench.sh [ROUNDS [KIND...]]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-3}"
[ $# -gt 0 ] && shift
kinds="${*:-flat array cells one notes}"
source "$root/bench/wine_bench_lib.sh"
engines cifwine cifout_write cifin_read


# run EXE CLASS GO ARG: one whole run, start to end: seconds and the robot's
# marks (window, closing message, gone; ms).
run() {
  local s
  s=$(go_once "$1" "$2" "$3" "${2%7}" Completed 0 "$4") || exit 1
  echo "$s $(said_ms window) $(awk '$2 == "box" { b = $1 } END { print b }' "$BENCH_SAID") $(said_ms gone)"
}

layers() { for n in $(seq 1 8); do echo "(LAYER $n CIF= L$n);"; done; }

make_drawing() {  # KIND -> folder with the cells, the cell list and the CIF in in/
  local d="$work/$1" main
  [ -f "$d/ready" ] && return 0
  rm -rf "$d"
  main=$(/usr/bin/python3 "$root/bench/gds_make.py" "$d" "$1") || exit 1
  printf "scale=1000\nphysunit=um\n" >"$d/QUIL7.USF"
  if [ "$1" = flat ]; then
    printf "1\nFLAT\n1 0 0 100 100 1000000 0 0 0\n" >"$d/QUIL7.CRF"
  elif [ "$1" = one ]; then
    printf "1\nONE\n1 0 0 100 150 1 0 0 0\n" >"$d/QUIL7.CRF"
  elif [ "$1" = notes ]; then
    printf "1\nNOTES\n1 0 0 100000 80000 60000 0 0 0\n" >"$d/QUIL7.CRF"
  elif [ "$1" = cells ]; then
    { echo 9; for c in 0 1 2 3 4 5 6 7; do printf "PART%d\n1 0 0 99900 39950 100000 0 0 0\n" $c; done
      printf "CELLS\n2 0 0 799900 39950 0 0 0 8\n"; } >"$d/QUIL7.CRF"
  else
    printf "3\nUNIT\n1 0 0 90 80 4 0 0 0\nROW\n2 0 0 19890 80 0 0 0 100\nARRAY\n3 0 0 19890 29780 0 0 0 100\n" >"$d/QUIL7.CRF"
  fi
  (cd "$d" && layers >"$main.cif" && "$build/bin/cifout_write" "$main.tlc" >/dev/null 2>&1) || exit 1
  mkdir -p "$d/in"
  cp "$d/$main.cif" "$d/in/CHIP.cif"
  layers >"$d/layers.cif"
  echo "$main" >"$d/ready"
}

res="$work/results.txt"
: >"$res"
row() {  # work which engine startup drive run go box end
  printf "%-16s %-7s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %6s %6s %6s\n" "$1" "$2" "$3" "$4" "$5" "$6" \
    "$(echo "$6 / ($3 + $4)" | bc -l)" "$(echo "$6 / ($3 + $4 + $5)" | bc -l)" "$7" "$8" "$9" | tee -a "$res"
}

for k in $kinds; do make_drawing "$k"; done
cd "$work/${kinds%% *}" || exit 1
up_once CIFOUT7.EXE CifOut7 >/dev/null  # Wine's first start in the prefix is slower than any after
printf "%-16s %-7s %9s %9s %9s %9s %7s %7s %6s %6s %6s\n" work prog "engine s" "start s" "drive s" "run s" ratio ratio+d go box end
for k in $kinds; do
  d="$work/$k"
  main=$(cat "$d/ready")
  # CIFOUT7: the writer, into the folder's CIF (its layer table first).
  cd "$d" || exit 1
  up=$(mid3 up_once CIFOUT7.EXE CifOut7)
  dr=$(drive_of CIFOUT7.EXE CifOut7)
  cp "$d/layers.cif" "$main.cif"
  "$build/bin/cifout_write" "$main.tlc" >/dev/null 2>&1
  tail -n +2 "$main.cif" >"$work/native.cif"
  for r in $(seq "$rounds"); do
    for which in $(round_builds "$r"); do
      bin=$(bin_of "$which")
      cp "$d/layers.cif" "$main.cif"
      QUIL_BIN="$bin"
      sync  # the last run's files on disk first: their write-back would fall in this one
      out=$(run CIFOUT7.EXE CifOut7 14 "$main.tlc") || exit 1
      set -- $out
      QUIL_BIN="$after_bin"
      cmp -s <(tail -n +2 "$main.cif") "$work/native.cif" || fail "CIFOUT7 $which: the CIF differs from the engine's"
      cp "$d/layers.cif" "$main.cif"
      sync
      t0=$(now)
      "$build/bin/cifout_write" "$main.tlc" >/dev/null 2>&1
      row "CIFOUT7 $k" $which "$(since "$t0")" "$up" "$dr" "$@"
    done
  done
  # CIFIN7: the CIF back into cells, in a folder of their own.
  cd "$d/in" || exit 1
  cp "$d/QUIL7.USF" QUIL7.USF
  printf "0\n" >QUIL7.CRF
  up=$(mid3 up_once CIFIN7.EXE CifIn7)
  dr=$(drive_of CIFIN7.EXE CifIn7)
  rm -rf Cif_files && mkdir Cif_files
  "$build/bin/cifin_read" CHIP.cif >/dev/null 2>&1
  cells Cif_files >"$work/native.cells"
  for r in $(seq "$rounds"); do
    for which in $(round_builds "$r"); do
      bin=$(bin_of "$which")
      rm -rf Cif_files && mkdir Cif_files  # there already: no message about a new folder
      QUIL_BIN="$bin"
      sync
      out=$(run CIFIN7.EXE CifIn7 13 CHIP.cif) || exit 1
      set -- $out
      QUIL_BIN="$after_bin"
      cmp -s <(cells Cif_files) "$work/native.cells" || fail "CIFIN7 $which: the cells differ from the engine's"
      rm -rf Cif_files && mkdir Cif_files
      sync
      t0=$(now)
      "$build/bin/cifin_read" CHIP.cif >/dev/null 2>&1
      row "CIFIN7 $k" $which "$(since "$t0")" "$up" "$dr" "$@"
    done
  done
done

echo
echo "run s, ratio = run / (engine + start-up), ratio+d = run / (engine + start-up + drive), after / before paired:"
summary "$res" 16 "CIFOUT7 flat" "CIFOUT7 array" "CIFOUT7 cells" "CIFOUT7 one" "CIFOUT7 notes" "CIFIN7 flat" \
  "CIFIN7 array" "CIFIN7 cells" "CIFIN7 one" "CIFIN7 notes"
