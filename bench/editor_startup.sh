#!/usr/bin/env bash
# Start-up time of the editor under Wine: from launch to the first complete
# redraw of the cell it opens (the first trace "draw" line after the "load"
# line), for the sample drawing and for the flat cell of 1,000,000 boxes of
# render_make.py. The LOGO pause of 1000 ms is part of the design and
# included. Each run also prints when each start-up step's trace line was
# seen (polled every 10 ms), so the time between them shows where it goes.
# In the same run klayout is timed whole, process start to exit, starting,
# reading the same flat cell as GDSII and saving its first image at fit.
#   bash bench/editor_startup.sh [RUNS]     (needs the win64 build)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-3}
export QUIL_SOURCE="$top" QUIL_BIN="${QUIL_BIN:-$top/build/win64/bin}"
export QUIL_E2E_STATE="$top/build/bench/state" QUIL_PREFIX="$top/build/win64/wineprefix"
bash "$top/tests/e2e/session.sh" start >/dev/null
trap 'bash "$top/tests/e2e/session.sh" stop >/dev/null' EXIT
source "$top/tests/e2e/harness.sh"
source "$top/tests/e2e/editor/quil7_lib.sh"

flat="$QUIL_E2E_STATE/render_bench"
[ -f "$flat/FLAT.tlc" ] || /usr/bin/python3 "$top/bench/render_make.py" "$top/samples/demo" "$flat" || exit 1
sed -i "s/^cellname=.*/cellname=FLAT/" "$flat/QUIL7.USF"

ms() { echo $(( $(date +%s%N) / 1000000 )); }

# run LABEL FOLDER: one start; prints the step times after launch.
run() {
  local label="$1" dir="$2" t0 now seen="" steps="" n step line
  t0=$(ms)
  editor_start "$dir"
  for ((n = 0; n < 12000; n++)); do
    now=$(( $(ms) - t0 ))
    for step in folder loaded measured shown ready load draw; do
      case " $seen " in *" $step "*) continue ;; esac
      if [ "$step" = draw ]; then
        # The redraw of the opened cell: a draw line after the load line.
        line=$(awk '/^load /{l=1} l && /^draw /{print; exit}' "$TRACE" 2>/dev/null)
      else
        line=$(grep -m1 "^$step " "$TRACE" 2>/dev/null)
      fi
      [ -n "$line" ] || continue
      seen="$seen $step"
      steps="$steps $step $now"
    done
    case " $seen " in *" draw "*) break ;; esac
    sleep 0.01
  done
  case " $seen " in *" draw "*) ;; *) fail "$label: no redraw after the load" ;; esac
  local inside drawms
  inside=$(sed -n 's/^loop \([0-9]*\) ms$/\1/p' "$TRACE")
  drawms=$(awk '/^load /{l=1} l && /^draw /{print $NF; exit}' "$TRACE")
  echo "$label: first complete redraw $now ms after launch (steps seen at:$steps ms;" \
    "WinMain to loop $inside ms, the redraw itself $drawms ms)"
  editor_close
}

sample=$(sample_drawing bench_startup)
# Run 0 warms Wine's libraries and the file cache.
for i in $(seq 0 "$runs"); do
  if [ "$i" -eq 0 ]; then
    run warm-up "$sample" >/dev/null
    continue
  fi
  run "sample, run $i" "$sample"
  run "flat 1M, run $i" "$flat"
done

if command -v klayout >/dev/null; then
  gds="$flat/FLAT.gds"
  [ -f "$gds" ] || klayout -b -rd cell=FLAT -rd gds="$gds" -r "$top/bench/render_klayout.py" >/dev/null
  for i in $(seq 0 "$runs"); do
    t0=$(ms)
    klayout -zz -rd load="$gds" -r "$top/bench/render_klayout.py" >/dev/null 2>&1
    t1=$(ms)
    [ "$i" -gt 0 ] && echo "klayout flat 1M, run $i: start, load and first image $((t1 - t0)) ms"
  done
fi
