#!/usr/bin/env bash
# Whole runs of three satellites under Wine against their native engines and
# their own start-up, in one run (after the win64 build):
#   GDSIN7.EXE   a flat stream of 1,000,000 boxes (bench/gdsin_make.py)
#   GDSOUT7.EXE  the 1,000,000-box flat cell (bench/render_make.py)
#   QUILFLAT7    smash of a 100 x 100 and a 300 x 300 array of a 100-box
#                cell (bench/flatten_bench.cpp writes the drawings)
#   GDSIN7 notes a stream of 50,000 round-ended paths, each noted as its
#                ends are made extended: what a run's progress list costs
# Each program is driven as a user drives it: started, Go, its closing
# message answered, gone; its output folder is there already (a first run
# into a new folder also asks the user to take note of it). Start-up:
# started, its window up, closed, gone, after one start that warms Wine.
# Drive: the robot's own time for what the run asks of it beyond the
# start-up (press Go, read and answer the closing message), measured on the
# program's Ctrl+A message box. Start-up and drive are each the middle of
# three samples. The engines are built optimised in
# build/bench. Prints one line a work: engine, start-up, drive, program,
# program / (engine + start-up) and program / (engine + start-up + drive).
#   bash bench/satwine_bench.sh [WORK...]   (gdsin gdsout smash notes; all by default)
set -u
works=" ${*:-gdsin gdsout smash notes} "
want() { [[ "$works" == *" $1 "* ]]; }
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/wine_bench_lib.sh"
engines satwine gdsin_read gdsout_write flatten_bench

row() {  # name engine startup drive program
  printf "%-22s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f\n" "$1" "$2" "$3" "$4" "$5" "$(echo "$5 / ($2 + $3)" | bc -l)" \
    "$(echo "$5 / ($2 + $3 + $4)" | bc -l)"
}

# Drawings.
plot="$work/flat"
mkdir -p "$plot"
if want gdsin || want gdsout; then
[ -f "$plot/FLAT.tlc" ] || python3 "$root/bench/render_make.py" "$root/samples/demo" "$plot" || exit 1
[ -f "$plot/Bench.gds" ] || python3 "$root/bench/gdsin_make.py" "$plot/Bench.gds" flat || exit 1
# Its layers mapped beforehand, so that no run stops to ask.
{
  printf '*LDM built from Bench.gds\n*gdslayer,datatype,tlclayer\n'
  for l in 1 2 3 4 5 6 7 8; do printf '%d,0,%d\n' $l $l; done
} >"$plot/Bench.ldm"
{
  printf '*LDM built from FLAT.tlc\n*gdslayer,datatype,tlclayer\n'
  for l in 1 2 3 4 5 6 7 8 9 10; do printf '%d,0,%d\n' $l $l; done
} >"$plot/FLAT.ldm"
fi
want smash && for n in 100 300; do
  d="$work/smash$n"
  rm -rf "$d"
  mkdir -p "$d"
  "$build/bin/flatten_bench" "$d" $n >"$work/flatten$n.txt" || exit 1
  cp "$root/samples/demo/QUIL7.USF" "$d/QUIL7.USF"
  rm -rf "$d"/*_files "$d"/*[Ss][Mm][Ss][Hh]*
done
# The notes' drawing: an empty one that the stream is read into.
notes="$work/notes"
mkdir -p "$notes"
printf "scale=1000\nphysunit=um\n" >"$notes/QUIL7.USF"
printf "0\n" >"$notes/QUIL7.CRF"
[ -f "$notes/Notes.gds" ] || python3 "$root/bench/gdsin_make.py" "$notes/Notes.gds" notes || exit 1

cd "$notes" || exit 1
startup GDSIN7.EXE GdsIn7 >/dev/null  # Wine's first start in the prefix is slower than any after
printf "\n%-22s %9s %9s %9s %9s %7s %7s\n" "work" "engine s" "start s" "drive s" "wine s" "ratio" "ratio+d"

# whole_run EXE CLASS ARG GO CAPTION TEXT: seconds from the start with ARG
# until the program, Go (command GO) pressed and its closing message (of
# CAPTION, holding TEXT) answered, has closed itself.
whole_run() {
  local t0 pid
  t0=$(now)
  quil_start "$1" "$3"
  pid=$QUIL_LAST_PID
  robot wait-class "$2" 60000 >/dev/null || fail "$1: no window"
  robot command "$2" "$4" >/dev/null
  answer_until "$5" "$6" || fail "$1: no closing message"
  gone "$pid" || fail "$1: still running"
  since "$t0"
}

# gdsin_work NAME WHAT RUNS: GDSIN7 on NAME.gds of the current folder, its
# cells into NAME_files (there already), against gdsin_read, RUNS runs.
gdsin_work() {
  local engine up dr t0 pid r
  rm -rf "$1_files"
  t0=$(now)
  "$build/bin/gdsin_read" "$1.gds" cbb=Y >/dev/null 2>&1
  engine=$(since "$t0")
  up=$(mid3 startup GDSIN7.EXE GdsIn7)
  dr=$(mid3 drive GDSIN7.EXE GdsIn7 Allocation 3)
  for r in $(seq "$3"); do
    rm -rf "$1_files" && mkdir "$1_files"
    sync  # the last run's files on disk first
    row "GDSIN7 $2" "$engine" "$up" "$dr" "$(whole_run GDSIN7.EXE GdsIn7 "$1.gds" 15 GdsIn Completed)"
  done
}

# GDSIN7: the flat stream.
if want gdsin; then
  cd "$plot" || exit 1
  gdsin_work Bench "1M-box stream" 1
fi

# GDSOUT7: the flat cell.
if want gdsout; then
cd "$plot" || exit 1
t0=$(now)
"$build/bin/gdsout_write" FLAT.tlc >/dev/null 2>&1
engine=$(since "$t0")
up=$(mid3 startup GDSOUT7.EXE GdsOut7)
dr=$(mid3 drive GDSOUT7.EXE GdsOut7 Allocation 3)
row "GDSOUT7 1M-box cell" "$engine" "$up" "$dr" "$(whole_run GDSOUT7.EXE GdsOut7 FLAT.tlc 15 GdsOut "Bytes in GDS File")"
fi

# QUILFLAT7: smash of the arrays (engine time as flatten_bench measured it).
want smash && for n in 100 300; do
  cd "$work/smash$n" || exit 1
  engine=$(awk '/^time/ {print $2}' "$work/flatten$n.txt")
  up=$(mid3 startup QUILFLAT7.EXE QuilFlat7)
  dr=$(mid3 drive QUILFLAT7.EXE QuilFlat7 Allocation 4)
  # The folder the smash writes into is the setup's, which the program's
  # first start filled in (in Flatten mode, so not Smsh_files).
  out=$(sed -n 's/^ffp=//p' QuilFlat.usf 2>/dev/null | tr -d '\r' | tr '\\' /)
  out=${out#./}
  mkdir -p "${out:-Smsh_files}"
  quil_start QUILFLAT7.EXE
  pid=$QUIL_LAST_PID
  robot wait-class QuilFlat7 60000 >/dev/null || fail "QUILFLAT7: no window"
  robot command QuilFlat7 12 >/dev/null
  robot_wait 120 wait-dialog "Process Setup" >/dev/null || fail "no setup dialog"
  robot set-text "Process Setup" 100 ARRAY >/dev/null
  robot click "Process Setup" Smash >/dev/null
  robot press "Process Setup" OK >/dev/null
  dialog_gone "Process Setup" 60 || fail "setup dialog stays"
  t0=$(now)  # the setup by hand is not timed: start-up plus the run from Go
  robot command QuilFlat7 13 >/dev/null
  answer_until QuilFlat "Completed" || fail "QUILFLAT7: no closing message"
  s=$(echo "$up + $(since "$t0")" | bc -l)
  robot close QuilFlat7 >/dev/null
  wait_gone "$pid" 30 || fail "QUILFLAT7: still running"
  row "QUILFLAT7 smash ${n}x$n" "$engine" "$up" "$dr" "$s"
done

# GDSIN7: 50,000 notes, one a round-ended path, each in the log.
if want notes; then
  cd "$notes" || exit 1
  {
    printf '*LDM built from Notes.gds\n*gdslayer,datatype,tlclayer\n'
    for l in 1 2 3 4; do printf '%d,0,%d\n' $l $l; done
  } >Notes.ldm
  gdsin_work Notes "50,000 notes" 3
  [ "$(tr -d '\r' <Notes_files/GdsIn.log | grep -c 'Round Path End Type')" = 50000 ] || fail "GDSIN7: not 50,000 notes in its log"
fi
