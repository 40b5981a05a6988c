#!/usr/bin/env bash
# The clipboard print of QUIL7.EXE under Wine at map width 2048: the flat
# cell of 1,000,000 boxes and the 100 x 100 array (render_make.py), layer
# sort None and Ascending, with the setup's small-object cut and with every
# box drawn (drawres= and celldrawres= 1000000), each at fit. The screen is 2560 wide so
# that 2048 is not cut. Each line is the editor's trace of one print: from
# the map's making to the bitmap on the clipboard, with the parts outside
# the drawing; the next line the wall-clock time from the robot's press of
# Start Print to that trace line (polled every 10 ms).
#   print_wine.sh            (after the win64 build)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
export QUIL_BIN="${QUIL_BIN:-$root/build/win64/bin}" QUIL_SOURCE="$root"
export QUIL_E2E_STATE="${QUIL_E2E_STATE:-$root/build/bench/print_e2e}" QUIL_PREFIX="${QUIL_PREFIX:-$root/build/win64/wineprefix}"
mkdir -p "$QUIL_E2E_STATE"
exec 3>"$QUIL_E2E_STATE/display"
setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp >"$QUIL_E2E_STATE/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
n=0
until [ -s "$QUIL_E2E_STATE/display" ]; do
  [ $n -ge 100 ] && { echo "Xvfb did not start" >&2; kill "$xvfb"; exit 1; }
  sleep 0.1
  n=$((n + 1))
done
export DISPLAY=":$(head -n1 "$QUIL_E2E_STATE/display")"
bash "$root/tests/e2e/session.sh" start >/dev/null || { kill "$xvfb"; exit 1; }
source "$root/tests/e2e/harness.sh"
source "$root/tests/e2e/editor/quil7_lib.sh"
trap 'quil_end_all; bash "$root/tests/e2e/session.sh" stop >/dev/null; kill "$xvfb"' EXIT
dir="$QUIL_E2E_STATE/print_bench"
[ -f "$dir/FLAT.tlc" ] || /usr/bin/python3 "$root/bench/render_make.py" "$root/samples/demo" "$dir" || exit 1
DLG="Print  (Print Screen)"

run_cell() {
  local cell="$1" res="$2" zoom="$3" sort k
  sed -i -e "s/^cellname=.*/cellname=$cell/" -e "s/^drawres=.*/drawres=$res/" \
    -e "s/^celldrawres=.*/celldrawres=$res/" "$dir/QUIL7.USF"
  editor_start "$dir"
  robot wait-class QUIL7 60000 >/dev/null || fail "no editor window"
  editor_ready
  trace_wait "^load $cell" 1 || fail "$cell not loaded"
  local n=0
  until [ "$(trace_count '^draw ')" -ge 1 ]; do
    [ $n -ge 1200 ] && fail "no first draw"
    sleep 0.1
    n=$((n + 1))
  done
  trace_settle || fail "the editor kept writing its trace"
  sleep 2
  # The cell at fit, as klayout's image shows it.
  local draws
  draws=$(trace_count '^draw ')
  n=0
  until robot copydata QUIL7 "$zoom" >/dev/null; do
    [ $n -ge 10 ] && fail "zoom not delivered"
    sleep 1
    n=$((n + 1))
  done
  trace_wait '^draw ' $((draws + 1)) 1200 || fail "no redraw after $zoom"
  k=0
  for sort in None Ascending; do
    robot command QUIL7 12 >/dev/null
    robot_wait 60 wait-dialog "$DLG" >/dev/null || fail "no HCPY"
    [ $k = 0 ] && robot click "$DLG" ClipBoard >/dev/null
    robot set-text "$DLG" 1607 2048 >/dev/null
    robot click "$DLG" "$sort" >/dev/null
    local t0 t1
    t0=$(date +%s.%N)
    robot press "$DLG" "Start Print" >/dev/null
    k=$((k + 1))
    n=0
    until [ "$(trace_count '^print clipboard: ')" -ge $k ]; do
      [ $n -ge 60000 ] && fail "no clipboard print"
      sleep 0.01
      n=$((n + 1))
    done
    t1=$(date +%s.%N)
    echo "$cell drawres=$res $sort: $(grep '^print clipboard: ' "$TRACE" | tail -n1)"
    printf '  from the press of Start Print, the robot start included: %.2f s\n' "$(echo "$t1 - $t0" | bc -l)"
  done
  editor_close
}

for res in 1000 1000000; do
  run_cell FLAT $res "zoom -5,-5 105,105"
  run_cell ARR $res "zoom -5,-5 115,115"
done
