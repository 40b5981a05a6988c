#!/usr/bin/env bash
# Whole runs of the GDSII and DXF programs and the flattener under Wine
# against their native engines and their own start-up (after the win64
# build):
#   gdsin         GDSIN7.EXE on a flat stream of 1,000,000 boxes (bench/gdsin_make.py)
#   gdsout        GDSOUT7.EXE on the 1,000,000-box flat cell (bench/render_make.py)
#   notes         GDSIN7 on a stream of 50,000 round-ended paths, each noted
#                 as its ends are made extended
#   gdsout-notes  GDSOUT7 on 50,000 lines of width 0 and 10,000 boxes in one
#                 cell (gds_make.py DIR lines), each line noted as it is
#                 made a path
#   dxfout-notes  DXFOUT7.EXE on 50,000 paths with extended ends and 10,000
#                 boxes (gds_make.py DIR extended), each path noted as its
#                 ends are made inline
#   smash         QUILFLAT7.EXE, smash of a 100 x 100 and a 300 x 300 array
#                 of a 100-box cell (bench/flatten_bench.cpp writes them)
# The notes works are what a run's progress list costs: a line in the list
# and the log for each note. Every work but smash is timed as
# cif_wine_bench.sh times CIFOUT7 and CIFIN7: paired and interleaved, each
# round runs the program of QUIL_BIN_BEFORE (when given) and this tree's
# (QUIL_BIN, default build/win64/bin), which first alternating from round
# to round, each followed by its engine (built optimised in build/bench);
# one robot, started with the program, drives a run (wait for the window,
# Go, answer the closing message, until the program has closed itself) and
# a start-up (wait for the window, close), so run / (engine + start-up) is
# the program's own; drive is what a message box costs the program and the
# robot (drive_of: the Ctrl+A box), which a run pays once for its closing
# message, and ratio+d = run / (engine + start-up + drive). Every run's
# output must be the engine's (cells and logs without their dates, the
# GDSII file without its time stamps, the DXF file whole); a notes run's
# log must hold its 50,000 notes. The output folder is there already (a
# first run into a new folder also asks the user to take note of it).
# Prints a line a run (go, box, end: the robot's milliseconds to the window,
# the closing message, the window gone), then per work the median and worst
# of the run and of both ratios, and of the rounds' after / before.
# The smash is driven step by step (its setup dialog by hand, untimed; from
# Go to the closing message, plus a start-up), one run a size.
#   bash bench/satwine_bench.sh [ROUNDS] [WORK...]   (3 rounds; all works by default)
set -u
rounds=3
case "${1:-}" in [0-9]*) rounds=$1; shift ;; esac
works=" ${*:-gdsin gdsout smash notes gdsout-notes dxfout-notes} "
want() { [[ "$works" == *" $1 "* ]]; }
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/wine_bench_lib.sh"
engines satwine gdsin_read gdsout_write dxfout_write flatten_bench

res="$work/results.txt"
: >"$res"
row() {  # work which engine startup drive run go box end
  printf "%-22s %-7s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %6s %6s %6s\n" "$1" "$2" "$3" "$4" "$5" "$6" \
    "$(echo "$6 / ($3 + $4)" | bc -l)" "$(echo "$6 / ($3 + $4 + $5)" | bc -l)" "$7" "$8" "$9" | tee -a "$res"
}

# A log without its header line (date and time) and CRs.
logbody() { tr -d '\r' <"$1" | tail -n +2; }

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
# The GDSII notes' drawing: an empty one that the stream is read into.
notes="$work/notes"
if want notes; then
  mkdir -p "$notes"
  printf "scale=1000\nphysunit=um\n" >"$notes/QUIL7.USF"
  printf "0\n" >"$notes/QUIL7.CRF"
  [ -f "$notes/Notes.gds" ] || python3 "$root/bench/gdsin_make.py" "$notes/Notes.gds" notes || exit 1
  {
    printf '*LDM built from Notes.gds\n*gdslayer,datatype,tlclayer\n'
    for l in 1 2 3 4; do printf '%d,0,%d\n' $l $l; done
  } >"$notes/Notes.ldm"
fi
# The writers' notes' drawings: one cell each (its layer map made by gds_make.py).
for k in lines extended; do
  want "$([ $k = lines ] && echo gdsout-notes || echo dxfout-notes)" || continue
  d="$work/$k"
  [ -f "$d/ready" ] && continue
  rm -rf "$d"
  python3 "$root/bench/gds_make.py" "$d" $k >/dev/null || exit 1
  printf "scale=1000\nphysunit=um\n" >"$d/QUIL7.USF"
  printf "1\n%s\n1 0 0 100000 80000 60000 0 0 0\n" "${k^^}" >"$d/QUIL7.CRF"
  touch "$d/ready"
done

# Each work: where it runs, its program (EXE CLASS GO CAPTION TEXT ARG), and
# four steps: clear (the output made ready for a run), engine (the native
# run), out (the output as compared, on standard output) and check (what a
# run must hold besides).
gdsin_clear() { rm -rf "${1}_files" && mkdir "${1}_files"; }
# The program's settings (boundaries stay boundaries): the earlier script gave
# the engine cbb=Y, boxes, against the program's polygons.
gdsin_engine() { "$build/bin/gdsin_read" "$1.gds" >/dev/null 2>&1; }
gdsin_out() {
  local f
  for f in $(cd "${1}_files" && LC_ALL=C ls | grep -v -i '\.log$'); do
    echo "== $f"
    undated "${1}_files/$f"
  done
  echo "== log"
  logbody "${1}_files/GdsIn.log"
}
writer_clear() { rm -f "$1.$2" "$3"; }
gdsout_clear() { writer_clear "$1" gds GdsOut.log; }
gdsout_engine() { "$build/bin/gdsout_write" "$1.tlc" >/dev/null 2>&1; }
gdsout_out() {
  # The stream's records with the time stamps of BGNLIB and BGNSTR zeroed.
  python3 - "$1.gds" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
p = 0
while p + 4 <= len(data):
    n = (data[p] << 8) | data[p + 1]
    if n < 4:
        break
    if data[p + 2] in (0x01, 0x05):
        data[p + 4:p + n] = bytes(n - 4)
    p += n
sys.stdout.buffer.write(bytes(data))
EOF
  echo "== log"
  logbody GdsOut.log
}
dxfout_clear() { writer_clear "$1" dxf DxfOut.log; }
dxfout_engine() { "$build/bin/dxfout_write" "$1.tlc" >/dev/null 2>&1; }
dxfout_out() {
  cat "$1.dxf"
  echo "== log"
  logbody DxfOut.log
}
notes_check() {  # LOG TEXT
  [ "$(tr -d '\r' <"$1" | grep -c "$2")" = 50000 ] || fail "not 50,000 notes ($2) in $1"
}

# paired WORK DIR NAME STEPS EXE CLASS GO CAPTION TEXT [NOTELOG NOTE]: the
# work's rounds (see above) on NAME in DIR.
paired() {
  local w="$1" d="$2" name="$3" steps="$4" exe="$5" cls="$6" go="$7" cap="$8" text="$9" arg log="${10:-}" note="${11:-}"
  local up dr r which bin out t0
  cd "$d" || exit 1
  arg="$name.gds"
  [ "$steps" = gdsin ] || arg="$name.tlc"
  up=$(mid3 up_once "$exe" "$cls")
  dr=$(drive_of "$exe" "$cls")
  "${steps}_clear" "$name"
  "${steps}_engine" "$name" || fail "$w: the engine failed"
  "${steps}_out" "$name" >"$work/native.out"
  [ -z "$log" ] || notes_check "$log" "$note"
  for r in $(seq "$rounds"); do
    for which in $(round_builds "$r"); do
      bin="$after_bin"
      [ $which = before ] && bin="$before_bin"
      "${steps}_clear" "$name"
      QUIL_BIN="$bin"
      sync  # the last run's files on disk first: their write-back would fall in this one
      out=$(go_once "$exe" "$cls" "$go" "$cap" "$text" 0 "$arg") || exit 1
      QUIL_BIN="$after_bin"
      set -- "$out" "$(said_ms window)" "$(awk '$2 == "box" { b = $1 } END { print b }' "$BENCH_SAID")" "$(said_ms gone)"
      cmp -s <("${steps}_out" "$name") "$work/native.out" || fail "$w $which: the output differs from the engine's"
      [ -z "$log" ] || notes_check "$log" "$note"
      "${steps}_clear" "$name"
      sync
      t0=$(now)
      "${steps}_engine" "$name"
      row "$w" $which "$(since "$t0")" "$up" "$dr" "$@"
    done
  done
}

cd "$work" || exit 1
up_once GDSIN7.EXE GdsIn7 >/dev/null  # Wine's first start in the prefix is slower than any after
printf "%-22s %-7s %9s %9s %9s %9s %7s %7s %6s %6s %6s\n" work prog "engine s" "start s" "drive s" "run s" ratio \
  ratio+d go box end

want gdsin && paired "GDSIN7 1M boxes" "$plot" Bench gdsin GDSIN7.EXE GdsIn7 15 GdsIn Completed
want notes && paired "GDSIN7 notes" "$notes" Notes gdsin GDSIN7.EXE GdsIn7 15 GdsIn Completed \
  Notes_files/GdsIn.log 'Round Path End Type'
want gdsout && paired "GDSOUT7 1M boxes" "$plot" FLAT gdsout GDSOUT7.EXE GdsOut7 15 GdsOut "Bytes in GDS File"
want gdsout-notes && paired "GDSOUT7 notes" "$work/lines" LINES gdsout GDSOUT7.EXE GdsOut7 15 GdsOut \
  "Bytes in GDS File" GdsOut.log 'Poly Line Segment Changed to Path'
want dxfout-notes && paired "DXFOUT7 notes" "$work/extended" EXTENDED dxfout DXFOUT7.EXE DxfOut7 14 DxfOut \
  "Bytes in DXF File" DxfOut.log 'Path Ends Changed to Inline'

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
  row "QUILFLAT7 smash ${n}x$n" after "$engine" "$up" "$dr" "$s" - - -
done

echo
echo "run s, ratio = run / (engine + start-up), ratio+d = run / (engine + start-up + drive), after / before paired:"
summary "$res" 22 "GDSIN7 1M boxes" "GDSIN7 notes" "GDSOUT7 1M boxes" "GDSOUT7 notes" "DXFOUT7 notes"
