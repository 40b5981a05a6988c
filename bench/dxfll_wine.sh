#!/usr/bin/env bash
# Whole runs of DXFIN7.EXE and QUILLL7.EXE under Wine against their native
# engines (dxfin_read, llrun, optimised in build/bench) and the program's
# own start-up, in pairs (after the win64 build):
#   DXFIN7   a flat DXF drawing of N shapes (bench/dxfin_make.py, 307,000 by
#            default: closed and wide polylines, lines, solids, circles,
#            arcs on four layers), read into one cell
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
# and of run / (engine + start-up + drive). With QUIL_BIN_BEFORE naming
# another build's programs, each pair runs those too (which first
# alternating from pair to pair), their outputs held to the engine's alike.
#   bash bench/dxfll_wine.sh [PAIRS [SHAPES]]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-5}"
shapes="${2:-307000}"
source "$root/bench/wine_bench_lib.sh"
engines dxfllwine dxfin_read llrun

load() { cut -d' ' -f1 /proc/loadavg; }

dxf="$work/dxf$shapes"
if [ ! -f "$dxf/ready" ]; then
  rm -rf "$dxf"
  /usr/bin/python3 "$root/bench/dxfin_make.py" "$dxf" "$shapes" || exit 1
  cp "$dxf/DxfIn.usf" "$dxf/DxfIn.usf.bench"
  touch "$dxf/ready"
fi
ll="$work/ll100"
if [ ! -f "$ll/ready" ]; then
  rm -rf "$ll"
  /usr/bin/python3 "$root/bench/ll_hier_make.py" "$ll" 100 || exit 1
  printf 'cln=TOP\ntlc=RES\nres=0.005\nbl=0\nbb=0\nbr=1000\nbt=1000\nlog=0\n' >"$ll/QuilLL.usf.bench"
  touch "$ll/ready"
fi
dxfmap="map:L1=1 map:L2=2 map:L3=3 map:L4=4"

res="$work/results.txt"
: >"$res"
row() {  # work which engine startup drive run load
  local w b
  w=$(said_ms window)
  b=$(awk '$2 == "box" { print $1; exit }' "$BENCH_SAID")
  printf "%-8s %-7s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %6s %6s %6s %7.2f\n" "$1" "$2" "$3" "$4" "$5" "$6" \
    "$(echo "$6 / ($3 + $4)" | bc -l)" "$(echo "$6 / ($3 + $4 + $5)" | bc -l)" "$7" "$w" "$b" \
    "$(echo "($b - $w) / 1000 / $3" | bc -l)" | tee -a "$res"
}

cd "$dxf" || exit 1
cp DxfIn.usf.bench DxfIn.usf
up_once DXFIN7.EXE DxfIn7 >/dev/null  # Wine's first start in the prefix is slower than any after
dup=$(mid3 up_once DXFIN7.EXE DxfIn7)
ddr=$(drive_of DXFIN7.EXE DxfIn7)
cd "$ll" || exit 1
cp QuilLL.usf.bench QuilLL.usf
lup=$(mid3 up_once QUILLL7.EXE QuilLL7)
ldr=$(drive_of QUILLL7.EXE QuilLL7)

printf "%-8s %-7s %9s %9s %9s %9s %7s %7s %6s %6s %6s %7s\n" work prog "engine s" "start s" "drive s" "run s" ratio ratio+d load window box work/e
for ((p = 1; p <= pairs; p++)); do
  for which in $(round_builds "$p"); do
    bin=$(bin_of "$which")
    # DXFIN7: Layers, OK, Go; the cell into a folder that is there already.
    cd "$dxf" || exit 1
    cp DxfIn.usf.bench DxfIn.usf
    rm -rf Dxf_files && mkdir Dxf_files
    sync
    l=$(load)
    s=$(QUIL_BIN="$bin" go_once DXFIN7.EXE DxfIn7 "13/ok:Layer Map Setup/14" DxfIn Completed 1) || exit 1
    cells Dxf_files >"$work/wine.cells"
    rm -rf Dxf_files && mkdir Dxf_files
    sync
    t0=$(now)
    "$build/bin/dxfin_read" FLAT.dxf lsu=1000 $dxfmap >/dev/null 2>&1 || fail "dxfin_read failed"
    e=$(since "$t0")
    cmp -s <(cells Dxf_files) "$work/wine.cells" || fail "DXFIN7 $which: the cell differs from the engine's"
    row DXFIN7 $which "$e" "$dup" "$ddr" "$s" "$l"
    # QUILLL7: Go on the settings of its file.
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
echo "work/e = the program's part from its window to the closing message (robot's marks) / engine:"
for w in DXFIN7 QUILLL7; do
  for which in before after; do
    col() { awk -v w="$w" -v p="$which" -v c="$1" '$1 == w && $2 == p { print $c }' "$res"; }
    [ -n "$(col 1)" ] || continue
    printf "%-8s %-7s run %s   engine %s   ratio %s   ratio+d %s   work/e %s   load %s\n" "$w" "$which" \
      "$(col 6 | medworst)" "$(col 3 | medworst)" "$(col 7 | medworst)" "$(col 8 | medworst)" "$(col 12 | medworst)" \
      "$(col 9 | medworst)"
  done
done
