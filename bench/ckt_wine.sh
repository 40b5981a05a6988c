#!/usr/bin/env bash
# QUILCKT7.EXE's whole compile under Wine against its native engine and its
# own start-up (after the win64 build), on a 100 x 100 inverter array with a
# connector text at every connector place of the main cell
# (`ckt_compile --connectors 100`) and the connector texts listed (cct=Y)
# and logged (ccl=Y): each connector text of every cell compiled is a line
# of the progress list and of the log, 30,006 a run (the list keeps its
# first 20,001, as every program's does), what a run's list costs.
# The engine is ckt_compile's compile (optimised, build/bench; its seconds
# are the compile's alone, the drawing made before them), its outputs kept
# as the reference: the program's circuit file, node list and log must be
# the same (dates, times and the compile time aside). As the program does,
# the engine compiles once in a process of its own (ckt_compile --cold on a
# copy of the drawing), its memory touched for the first time, as every
# other program's engine here runs once in a process of its own. The same
# compile warm (after one in the same process, its memory reused: the
# compile alone) is timed beside it and the ratio to it printed too.
# Paired and interleaved as cif_wine_bench.sh: each round runs the program
# of QUIL_BIN_BEFORE (when given) and this tree's (QUIL_BIN, default
# build/win64/bin), which first alternating from round to round, each
# followed by the engine; one robot, started with the program, drives a run
# (wait for the window, Go, answer the closing message, close it, until the
# program is gone), another a start-up; drive is what a message box costs
# (drive_of). Prints a line a run, then the median and worst of the run and
# of run / (engine + start-up), run / (engine + start-up + drive), and of
# the rounds' after / before.
#   bash bench/ckt_wine.sh [ROUNDS]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-3}"
source "$root/bench/wine_bench_lib.sh"
engines cktwine ckt_compile

n=100
sets=(--set cct=Y --set ccl=Y)
# The compile's own seconds (ckt_compile makes the drawing afresh, untimed).
warm() { "$build/bin/ckt_compile" --best 1 --connectors "${sets[@]}" "$@" $n 2>/dev/null | awk -v n="${n}x$n" '$2 == n { print $4 }'; }
engine() { "$build/bin/ckt_compile" --cold "$work/cold" "${sets[@]}" 2>/dev/null | awk '$1 == "cold" && $4 == 0 { print $2 }'; }

# Line ends, dates, times and the compile time differ from run to run.
masked() {
  tr -d '\r' <"$1" | sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{2}#MM/DD/YY#g; s#[0-9]{2}:[0-9]{2}:[0-9]{2}#HH:MM:SS#g;
    s#Final Compile Time: [0-9]+ hr [0-9]+ min [0-9]+ sec#Final Compile Time: T#'
}
outputs() {  # the compile's three files of the current folder, masked
  local f
  for f in TOP.cir TOP.nod quilckt.log; do
    echo "== $f"
    masked "$(ls | grep -i "^$f\$")"
  done
}

# The same files as written, line ends and all, with the tracking scripts:
# the builds' runs must leave the same bytes (dates and times aside).
raw() {
  local f g
  for f in TOP.cir TOP.nod quilckt.log top_track.txt inv_track.txt; do
    echo "== $f"
    g=$(ls | grep -i "^$f\$") || continue
    sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{2}#MM/DD/YY#g; s#[0-9]{2}:[0-9]{2}:[0-9]{2}#HH:MM:SS#g;
      s#Final Compile Time: [0-9]+ hr [0-9]+ min [0-9]+ sec#Final Compile Time: T#' "$g"
  done
}

rm -rf "$work/keep" "$work"/raw.*
warm --keep "$work/keep" >/dev/null
d="$work/keep/$n"
[ -f "$d/TOP.cir" ] || fail "ckt_compile made no drawing"
rm -rf "$work/cold"
cp -r "$d" "$work/cold"
(cd "$d" && outputs) >"$work/native.out"
[ "$(grep -c '^Connector Text' "$d/quilckt.log")" = 30006 ] || fail "not 30,006 connector lines in the engine's log"
[ -n "$(engine)" ] || fail "the engine's one compile failed"
cmp -s <(cd "$work/cold" && outputs) "$work/native.out" || fail "the engine's one compile and the warm one differ"
# The program's settings: the engine's (bench/ckt_compile.cpp) and the lists.
printf '%s\n' cfn=TOP "con0_0=2 5" con1_0=7 con2_0=9 ins0=6 ins1=8 nnl=10 col=11 dvl=12 pml=13 paf=bench.paf cnl=N \
  ald=Y cct=Y ccl=Y >"$d/QuilCkt.usf.bench"
cd "$d" || exit 1
clear() { rm -f TOP.cir TOP.nod [Qq]uil[Cc]kt.log inv_track.txt top_track.txt; cp QuilCkt.usf.bench QuilCkt.usf; }

res="$work/results.txt"
: >"$res"
: >"$work/warm.txt"
row() {  # which engine startup drive run go box end
  printf "QUILCKT7 %-7s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %6s %6s %6s\n" "$1" "$2" "$3" "$4" "$5" \
    "$(echo "$5 / ($2 + $3)" | bc -l)" "$(echo "$5 / ($2 + $3 + $4)" | bc -l)" "$6" "$7" "$8" | tee -a "$res"
}

clear
up_once QUILCKT7.EXE QuilCkt7 >/dev/null  # Wine's first start in the prefix is slower than any after
up=$(mid3 up_once QUILCKT7.EXE QuilCkt7)
dr=$(drive_of QUILCKT7.EXE QuilCkt7)
printf "%-8s %-7s %9s %9s %9s %9s %7s %7s %6s %6s %6s\n" work prog "engine s" "start s" "drive s" "run s" ratio ratio+d go box end
for r in $(seq "$rounds"); do
  for which in $(round_builds "$r"); do
    bin="$after_bin"
    [ $which = before ] && bin="$before_bin"
    clear
    sync  # the last run's files on disk first: their write-back would fall in this one
    s=$(QUIL_BIN="$bin" go_once QUILCKT7.EXE QuilCkt7 19 QuilCkt "Finished" 1) || exit 1
    cmp -s <(outputs) "$work/native.out" || fail "QUILCKT7 $which: the outputs differ from the engine's"
    raw >"$work/raw.$which"
    sync
    e=$(engine)
    [ -n "$e" ] || fail "the engine's one compile failed"
    echo "$which $(warm) $s" >>"$work/warm.txt"
    row $which "$e" "$up" "$dr" "$s" "$(said_ms window)" "$(awk '$2 == "box" { b = $1 } END { print b }' "$BENCH_SAID")" \
      "$(said_ms gone)"
  done
done

if [ -f "$work/raw.before" ]; then
  cmp -s "$work/raw.before" "$work/raw.after" || fail "QUILCKT7: the builds' files differ byte for byte"
  echo "The builds' circuit file, node list, log and tracking scripts: the same bytes ($(grep -c $'\r$' "$work/raw.after") lines end in CR LF of $(wc -l <"$work/raw.after"))"
fi

echo
echo "QUILCKT7, ${n}x$n inverters, 30,006 connector lines: run s, ratio = run / (engine + start-up),"
echo "ratio+d = run / (engine + start-up + drive), after / before paired:"
summary "$res" 8 QUILCKT7
echo "The compile warm: s $(awk '{ print $2 }' "$work/warm.txt" | medworst); this tree's ratio = run / (warm + start-up) $(awk -v u="$up" '$1 == "after" { print $3 / ($2 + u) }' "$work/warm.txt" | medworst)"
