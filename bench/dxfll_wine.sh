#!/usr/bin/env bash
# Whole runs of DXFIN7.EXE and QUILLL7.EXE under Wine against their native
# engines (dxfin_read, llrun, optimised in build/bench) and the program's
# own start-up, in pairs (after the win64 build):
#   DXFIN7   a flat DXF drawing of N shapes (bench/dxfin_make.py, 307,000 by
#            default: closed and wide polylines, lines, solids, circles,
#            arcs on four layers), read into one cell
#   DXFIN7 notes  50,000 SOLIDs short of a corner and 10,000 closed
#            polylines (dxfin_make.py FOLDER notes): the reader notes each
#            such SOLID in its list and log, what a run's progress list costs
#   QUILLL7  AND of layers 1 and 2 of a 100 x 100 array of a 10 um cell
#            (bench/ll_hier_make.py) at map cells of 0.005 um over the whole
#            array
# One robot, started with the program, drives each run as a user does (for
# DXFIN7: Layers, the Layer Map Setup's OK, Go; for QUILLL7 Go, its setup in
# its settings file), answers the closing message and closes the window;
# the run is from the start until the program is gone. Start-up (window up,
# closed, gone) and drive (what a message box costs program and robot, on
# the Ctrl+A box) are each the middle of three. Each pair is one run of the
# program and one of its engine, right after it; outputs must be the
# engine's (dates and times aside). Prints a line a pair with the load
# average and the robot's marks (ms from its start: the window, the
# closing message; work/e is the time between them over the engine's, a
# figure the start-up's swings under load leave alone), then per work the median and worst of run / (engine + start-up)
# and of run / (engine + start-up + drive), and for DXFIN7 of run / (engine + start-up + drive + steps), where steps
# is what Layers and the Layer Map Setup's OK cost (steps_of), a part of the run the engine has no counterpart for. With QUIL_BIN_BEFORE naming
# another build's programs, each pair runs those too (which first
# alternating from pair to pair), their outputs held to the engine's alike.
# WORK: dxfin, notes (DXFIN7 on the notes' drawing), ll; all by default.
#   bash bench/dxfll_wine.sh [PAIRS [SHAPES [WORK...]]]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-5}"
shapes="${2:-307000}"
[ $# -gt 2 ] && shift 2 || set --
works=" ${*:-dxfin notes ll} "
want() { [[ "$works" == *" $1 "* ]]; }
source "$root/bench/wine_bench_lib.sh"
engines dxfllwine dxfin_read llrun

load() { cut -d' ' -f1 /proc/loadavg; }

dxfset() {  # FOLDER WHAT: the DXF drawing and its settings, made once
  [ -f "$1/ready" ] && return 0
  rm -rf "$1"
  /usr/bin/python3 "$root/bench/dxfin_make.py" "$1" "$2" || exit 1
  cp "$1/DxfIn.usf" "$1/DxfIn.usf.bench"
  touch "$1/ready"
}
dxf="$work/dxf$shapes"
want dxfin && dxfset "$dxf" "$shapes"
dxfnotes="$work/dxfnotes"
want notes && dxfset "$dxfnotes" notes
ll="$work/ll100"
if want ll && [ ! -f "$ll/ready" ]; then
  rm -rf "$ll"
  /usr/bin/python3 "$root/bench/ll_hier_make.py" "$ll" 100 || exit 1
  printf 'cln=TOP\ntlc=RES\nres=0.005\nbl=0\nbb=0\nbr=1000\nbt=1000\nlog=0\n' >"$ll/QuilLL.usf.bench"
  touch "$ll/ready"
fi
dxfmap="map:L1=1 map:L2=2 map:L3=3 map:L4=4"

res="$work/results.txt"
: >"$res"
row() {  # work which engine startup drive run load [steps]
  local w b st="${8:-0}"
  w=$(said_ms window)
  b=$(awk '$2 == "box" { print $1; exit }' "$BENCH_SAID")
  printf "%-8s %-7s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %6s %6s %6s %7.2f %7.2f\n" "$1" "$2" "$3" "$4" "$5" "$6" \
    "$(echo "$6 / ($3 + $4)" | bc -l)" "$(echo "$6 / ($3 + $4 + $5)" | bc -l)" "$7" "$w" "$b" \
    "$(echo "($b - $w) / 1000 / $3" | bc -l)" "$(echo "$6 / ($3 + $4 + $5 + $st)" | bc -l)" | tee -a "$res"
}

warm=1
for d in dxf dxfnotes; do
  want $([ $d = dxf ] && echo dxfin || echo notes) || continue
  cd "${!d}" || exit 1
  cp DxfIn.usf.bench DxfIn.usf
  [ $warm = 1 ] && up_once DXFIN7.EXE DxfIn7 >/dev/null  # Wine's first start in the prefix is slower than any after
  warm=0
  eval "${d}_up=\$(mid3 up_once DXFIN7.EXE DxfIn7)"
  eval "${d}_dr=\$(drive_of DXFIN7.EXE DxfIn7)"
  cp DxfIn.usf.bench DxfIn.usf
  eval "${d}_st=\$(steps_of DXFIN7.EXE DxfIn7 '13/ok:Layer Map Setup')"
done
if want ll; then
  cd "$ll" || exit 1
  cp QuilLL.usf.bench QuilLL.usf
  lup=$(mid3 up_once QUILLL7.EXE QuilLL7)
  ldr=$(drive_of QUILLL7.EXE QuilLL7)
fi

# dxfin_pair WORK DIR UP DRIVE STEPS: one run of DXFIN7 (of $bin) on DIR's
# drawing, then the engine's; the cell and log must be the engine's.
dxfin_pair() {
  local s l e
  cd "$2" || exit 1
  # Layers, OK, Go; the cell into a folder that is there already.
  cp DxfIn.usf.bench DxfIn.usf
  rm -rf Dxf_files DxfIn.log && mkdir Dxf_files
  sync
  l=$(load)
  s=$(QUIL_BIN="$bin" go_once DXFIN7.EXE DxfIn7 "13/ok:Layer Map Setup/14" DxfIn "TLC Files Made" 1) || exit 1
  { cells Dxf_files; tr -d '\r' <DxfIn.log | tail -n +2; } >"$work/wine.cells"
  if [ "$1" = DXFIN7-notes ]; then
    [ "$(grep -c 'Not Enough Points in Solid' DxfIn.log)" = 50000 ] || fail "DXFIN7 $which: not 50,000 notes in its log"
  fi
  rm -rf Dxf_files DxfIn.log && mkdir Dxf_files
  sync
  t0=$(now)
  # On the notes' drawing the engine ends "Incomplete", as the program does.
  "$build/bin/dxfin_read" FLAT.dxf lsu=1000 $dxfmap >/dev/null 2>&1 || [ "$1" = DXFIN7-notes ] || fail "dxfin_read failed"
  e=$(since "$t0")
  cmp -s <(cells Dxf_files; tr -d '\r' <DxfIn.log | tail -n +2) "$work/wine.cells" ||
    fail "$1 $which: the cell or log differs from the engine's"
  row "$1" $which "$e" "$3" "$4" "$s" "$l" "$5"
}

printf "%-8s %-7s %9s %9s %9s %9s %7s %7s %6s %6s %6s %7s %7s\n" work prog "engine s" "start s" "drive s" "run s" ratio ratio+d load window box work/e ratio+s
for ((p = 1; p <= pairs; p++)); do
  for which in $(round_builds "$p"); do
    bin=$(bin_of "$which")
    want dxfin && dxfin_pair DXFIN7 "$dxf" "$dxf_up" "$dxf_dr" "$dxf_st"
    want notes && dxfin_pair DXFIN7-notes "$dxfnotes" "$dxfnotes_up" "$dxfnotes_dr" "$dxfnotes_st"
    # QUILLL7: Go on the settings of its file.
    want ll || continue
    cd "$ll" || exit 1
    cp QuilLL.usf.bench QuilLL.usf
    rm -f [Rr][Ee][Ss].tlc Quilll.log
    sync
    l=$(load)
    s=$(QUIL_BIN="$bin" go_once QUILLL7.EXE QuilLL7 13 QuilLL Completed 1) || exit 1
    undated "$(ls | grep -i '^res\.tlc$')" >"$work/wine.res"
    rm -f [Rr][Ee][Ss].tlc
    sync
    t0=$(now)
    "$build/bin/llrun" "$ll" cln=TOP tlc=RES res=0.005 bl=0 bb=0 br=1000 bt=1000 log=0 >/dev/null ||
      fail "llrun failed"
    e=$(since "$t0")
    cmp -s <(undated "$(ls | grep -i '^res\.tlc$')") "$work/wine.res" || fail "QUILLL7 $which: the result cell differs from the engine's"
    row QUILLL7 $which "$e" "$lup" "$ldr" "$s" "$l"
  done
done

echo
echo "ratio = run / (engine + start-up), ratio+d = run / (engine + start-up + drive),"
echo "ratio+s = run / (engine + start-up + drive + steps): DXFIN7's steps are Layers and the Layer Map"
echo "Setup's OK, which read the file's layers and open a dialog of a row per layer whatever the notes,"
echo "work/e = the program's part from its window to the closing message (robot's marks) / engine:"
for w in DXFIN7 DXFIN7-notes QUILLL7; do
  for which in before after; do
    col() { awk -v w="$w" -v p="$which" -v c="$1" '$1 == w && $2 == p { print $c }' "$res"; }
    [ -n "$(col 1)" ] || continue
    printf "%-8s %-7s run %s   engine %s   ratio %s   ratio+d %s   ratio+s %s   work/e %s   load %s\n" "$w" "$which" \
      "$(col 6 | medworst)" "$(col 3 | medworst)" "$(col 7 | medworst)" "$(col 8 | medworst)" "$(col 13 | medworst)" \
      "$(col 12 | medworst)" "$(col 9 | medworst)"
  done
done
