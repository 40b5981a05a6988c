#!/usr/bin/env bash
# The plotter and layer logic under Wine against their native engines and
# klayout, in paired runs (after the win64 build):
#   QUILHPGL7  the 1,000,000-box flat cell, all ten layers (bench/render_make.py),
#              window fitted, a fixed scale; engine: plot_write; klayout: its
#              image export of the same cell and layers (plot_klayout.py)
#   QUILLL7    AND of two layers of N boxes (bench/ll_make.py, 250,000 a
#              layer by default) at map cells of 0.005 um: 900 areas;
#              engine: llrun; klayout: its flat Region AND (ll_klayout.py)
# Each program is driven as a user drives it (setup, Go, the closing message
# answered); its time runs from Go to the closing message. Start-up (started
# until its window stands, then closed) and drive (the robot's own time for
# posting a command and answering a message box, on the Ctrl+A box) are
# each the middle of three samples, once per program. Each
# pair is one run of the program, its engine and klayout, one right after
# the other; the medians of PAIRS pairs and the worst pair (the highest
# program / (engine + start-up)) are printed.
#   bash bench/utilwine_bench.sh [PAIRS] [LL_BOXES]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs="${1:-3}"
llboxes="${2:-250000}"
source "$root/bench/wine_bench_lib.sh"
engines utilwine plot_write llrun

# up EXE CLASS [ARGS...]: the program started (the plotter's start-up note
# answered) and its window standing; its process id in pid.
up() {
  local exe="$1" cls="$2"
  shift 2
  quil_start "$exe" "$@"
  pid=$QUIL_LAST_PID
  if [ "$exe" = QUILHPGL7.EXE ]; then
    robot_wait 60 wait-dialog "Initial Setup ..." >/dev/null || fail "$exe: no start-up note"
    robot press "Initial Setup ..." OK >/dev/null
  fi
  robot wait-class "$cls" 60000 >/dev/null || fail "$exe: no window"
}

# down CLASS: the window closed and the program gone.
down() {
  robot close "$1" >/dev/null
  wait_gone "$pid" 30 || fail "$1: still running"
}

# startup EXE CLASS [ARGS...]: seconds from start to the window, then closed.
startup() {
  local t0 s
  t0=$(now)
  up "$@"
  s=$(since "$t0")
  down "$2"
  echo "$s"
}

# drive EXE CLASS [ARGS...]: seconds the robot takes for what a timed run
# asks of it beyond the program's work (a command posted, a message box seen,
# read and answered), measured on the program's Ctrl+A box; then closed.
drive() {
  local t0 s
  up "$@"
  t0=$(now)
  robot chars "$2" $'\x01' >/dev/null
  robot wait-dialog Allocation 20000 >/dev/null || fail "$1: no Ctrl+A box"
  robot press Allocation OK >/dev/null
  s=$(since "$t0")
  down "$2"
  echo "$s"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Drawings.
plot="$work/plot"
[ -f "$plot/FLAT.tlc" ] || python3 "$root/bench/render_make.py" "$root/samples/demo" "$plot" || exit 1
{
  printf 'cln=FLAT\npfn=FLAT10.plt\nmsz=.001\npsc=2000\n'
  for ((i = 0; i < 10; i++)); do printf 'l%d=%d\np%d=1\n' $i $((i + 1)) $i; done
} >"$plot/QuilHpgl.usf.bench"
ll="$work/ll"
if [ ! -f "$ll/TOP.tlc" ]; then
  read -r _ ext < <(python3 "$root/bench/ll_make.py" "$ll" "$llboxes") || exit 1
  printf '%s\n' "$ext" >"$ll/ext"
  cp "$root/samples/demo/QUIL7.USF" "$ll/QUIL7.USF"
fi
ext=$(cat "$ll/ext" 2>/dev/null || awk 'NR == 3 {print $4}' "$ll/QUIL7.CRF")
br=$(awk -v e="$ext" 'BEGIN { printf "%.3f", e / 1000 }')

cd "$plot" || exit 1
cp QuilHpgl.usf.bench QuilHpgl.usf
startup QUILHPGL7.EXE QuilHpgl7 FLAT 0 0 99.98 99.98 >/dev/null  # Wine's first start is slower than any after
hup=$(for k in 1 2 3; do cp QuilHpgl.usf.bench QuilHpgl.usf; startup QUILHPGL7.EXE QuilHpgl7 FLAT 0 0 99.98 99.98; done | median)
hdr=$(for k in 1 2 3; do cp QuilHpgl.usf.bench QuilHpgl.usf; drive QUILHPGL7.EXE QuilHpgl7 FLAT 0 0 99.98 99.98; done | median)
cd "$ll" || exit 1
lup=$(for k in 1 2 3; do startup QUILLL7.EXE QuilLL7; done | median)
ldr=$(for k in 1 2 3; do drive QUILLL7.EXE QuilLL7; done | median)

: >"$work/hpgl.txt"
: >"$work/ll.txt"
for ((p = 1; p <= pairs; p++)); do
  # QUILHPGL7.
  cd "$plot" || exit 1
  cp QuilHpgl.usf.bench QuilHpgl.usf
  rm -f FLAT10.plt
  up QUILHPGL7.EXE QuilHpgl7 FLAT 0 0 99.98 99.98
  robot command QuilHpgl7 12 >/dev/null
  robot_wait 60 wait-dialog "Main Setup" >/dev/null || fail "no Main Setup dialog"
  robot press "Main Setup" OK >/dev/null
  dialog_gone "Main Setup" 30 || fail "Main Setup stays"
  wine=$(timed_go QuilHpgl7 16 QuilHpgl "Plot Finished") || exit 1
  down QuilHpgl7
  mv FLAT10.plt wine.plt
  cp QuilHpgl.usf.bench QuilHpgl.usf
  engine=$("$build/bin/plot_write" "$plot" FLAT 0 0 99.98 99.98 2>&1 | awk '/^seconds/ {print $2}')
  same=same
  cmp -s wine.plt FLAT10.plt || same=DIFFERENT
  kl=$(klayout -b -r "$root/bench/plot_klayout.py" -rd cell=FLAT -rd layers=10 2>/dev/null |
    awk '/klayout_image_s/ {print $2}')
  echo "$wine ${engine:-0} $hup ${kl:-0} $same $hdr" >>"$work/hpgl.txt"
  # QUILLL7.
  cd "$ll" || exit 1
  rm -f Res.tlc RES.tlc Quilll.log
  up QUILLL7.EXE QuilLL7
  robot command QuilLL7 12 >/dev/null
  robot_wait 60 wait-dialog "Process Setup" >/dev/null || fail "no setup dialog"
  for f in "100 TOP" "101 RES" "105 0.005" "108 0" "109 0" "110 $br" "111 $br"; do
    set -- $f
    robot set-text "Process Setup" "$1" "$2" >/dev/null || fail "field $1"
  done
  robot click "Process Setup" AND >/dev/null
  robot press "Process Setup" OK >/dev/null
  dialog_gone "Process Setup" 60 || fail "the setup dialog stays"
  wine=$(timed_go QuilLL7 13 QuilLL "Completed") || exit 1
  down QuilLL7
  res=$(ls | grep -i '^res\.tlc$')
  mv "$res" wine.tlc
  t0=$(now)
  "$build/bin/llrun" "$ll" cln=TOP tlc=RES res=0.005 bl=0 bb=0 br="$br" bt="$br" log=0 >/dev/null ||
    fail "llrun failed"
  engine=$(since "$t0")
  res=$(ls | grep -i '^res\.tlc$')
  same=same
  cmp -s <(grep -v '^[0-9][0-9][/:]' wine.tlc | tr -d '\r') <(grep -v '^[0-9][0-9][/:]' "$res" | tr -d '\r') ||
    same=DIFFERENT
  kl=$(klayout -b -r "$root/bench/ll_klayout.py" -rd n="$llboxes" 2>/dev/null | awk '/klayout AND/ {print $3}')
  echo "$wine $engine $lup ${kl:-0} $same $ldr" >>"$work/ll.txt"
done

report() {  # name file
  printf "%-34s" "$1"
  awk '{print $1}' "$2" | median | xargs printf " %8.3f"
  awk '{print $2}' "$2" | median | xargs printf " %8.3f"
  awk 'NR == 1 {print $3}' "$2" | xargs printf " %8.3f"
  awk 'NR == 1 {print $6}' "$2" | xargs printf " %8.3f"
  awk '{print $4}' "$2" | median | xargs printf " %8.3f"
  awk '{print $1 / ($2 + $3)}' "$2" | median | xargs printf " %7.2f"
  awk '{print $1 / ($2 + $3 + $6)}' "$2" | median | xargs printf " %7.2f"
  awk 'BEGIN {w = 0} {r = $1 / ($2 + $3); if (r > w) {w = r; l = $1 " " $2 " " $4}} END {printf " %7.2f  (%s)", w, l}' "$2"
  grep -q DIFFERENT "$2" && printf "  OUTPUTS DIFFER"
  echo
}
printf "\n%-34s %8s %8s %8s %8s %8s %7s %7s %7s\n" "work (median of $pairs pairs)" "wine s" "engine s" "start s" \
  "drive s" "klayout" "ratio" "ratio+d" "worst"
report "QUILHPGL7 1M boxes, 10 layers" "$work/hpgl.txt"
report "QUILLL7 AND, ${llboxes} boxes a layer" "$work/ll.txt"
echo "ratio: program under Wine / (engine + start-up); ratio+d: / (engine + start-up + drive);"
echo "worst: the highest ratio of a pair (wine, engine, klayout of that pair)"
