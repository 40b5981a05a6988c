#!/usr/bin/env bash
# Full redraws of QUIL7.EXE under Wine with GDI: a flat cell of 1,000,000
# boxes at fit, 30 um and 0.3 um across, and a 100 x 100 array of a 100-box
# cell at fit, 100 boxes and 30 um across. The editor's trace gives each
# redraw's time; klayout renders the same views of the same cells
# (render_klayout.py) in the same run.
#   render_wine.sh            (after the win64 build; prints one line a view)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
export QUIL_BIN="${QUIL_BIN:-$root/build/win64/bin}" QUIL_SOURCE="$root"
export QUIL_E2E_STATE="${QUIL_E2E_STATE:-$root/build/bench/e2e}" QUIL_PREFIX="${QUIL_PREFIX:-$root/build/win64/wineprefix}"
bash "$root/tests/e2e/session.sh" start >/dev/null || exit 1
source "$root/tests/e2e/harness.sh"
source "$root/tests/e2e/editor/quil7_lib.sh"
dir="$QUIL_E2E_STATE/render_bench"
[ -f "$dir/FLAT.tlc" ] || /usr/bin/python3 "$root/bench/render_make.py" "$root/samples/demo" "$dir" || exit 1

# view CELL LABEL ZOOMLINE: one redraw after the zoom line, three times.
run_cell() {
  local cell="$1"
  shift
  sed -i "s/^cellname=.*/cellname=$cell/" "$dir/QUIL7.USF"
  local t0 t1
  t0=$(date +%s.%N)
  editor_start "$dir"
  # The first complete redraw is the first draw line after the load (a
  # repaint may draw the empty window before it). Nothing else is asked of
  # Wine meanwhile: the drawing gives no start-up hint to answer.
  local n=0
  until awk '/^load /{l=1} l && /^draw /{f=1; exit} END{exit !f}' "$TRACE" 2>/dev/null; do
    [ $n -ge 12000 ] && fail "no first draw"
    sleep 0.01
    n=$((n + 1))
  done
  t1=$(date +%s.%N)
  grep -q "^load $cell" "$TRACE" || fail "$cell not loaded"
  editor_ready
  echo "$cell start, load and first draw: $(echo "$t1 - $t0" | bc -l) s"
  robot cursor-pos 0 0 >/dev/null
  while [ $# -ge 2 ]; do
    local label="$1" line="$2"
    shift 2
    for k in 1 2 3; do
      local draws
      draws=$(trace_count '^draw ')
      robot copydata QUIL7 "$line" >/dev/null || fail "zoom not delivered"
      trace_wait '^draw ' $((draws + 1)) 1200 || fail "no redraw after $line"
      grep '^draw ' "$TRACE" | tail -n1 | sed "s/^draw [^ ]* [^ ]* [^ ]* area [^ ]* togs [^ ]* /$cell $label: /"
    done
  done
  screenshot "$QUIL_E2E_STATE/render_bench_$cell.png"
  editor_close
}

run_cell FLAT fit "zoom -5,-5 105,105" "100 across" "zoom 45,45 55,55" "30 um" "zoom 35,35 65,65" \
  "0.3 um" "zoom 50,50 50.3,50.3"
run_cell ARR fit "zoom -5,-5 115,115" "100 across" "zoom 50,50 61,61" "30 um" "zoom 40,40 70,70"
bash "$root/tests/e2e/session.sh" stop >/dev/null
if command -v klayout >/dev/null; then
  klayout -b -rd cell=FLAT -rd views="-5,-5,105,105;45,45,55,55;35,35,65,65;50,50,50.3,50.3" \
    -r "$root/bench/render_klayout.py" | grep '^klayout'
  klayout -b -rd cell=ARR -rd views="-5,-5,115,115;50,50,61,61;40,40,70,70" \
    -r "$root/bench/render_klayout.py" | grep '^klayout'
fi
