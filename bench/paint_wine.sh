#!/usr/bin/env bash
# The editor's paints of drawings with many distinct cells over several
# levels, where each placed cell's reach is learnt from its file the first
# time a paint meets it: launch to the first complete redraw at fit (the
# LOGO pause of 1000 ms included) and that redraw's own time from the
# trace, then the redraws after zooming into a 64 um view, out to fit and
# into another 64 um view. Drawings: drc_levels_make.py's five levels
# (LEVELS="GX GY NR NB NQ", default its rule-check sizes, 493 cells) and
# drc_chip_make.py's four (CHIP="GX GY NR NB", default 8 x 8 blocks:
# drc_deep.sh's 20 x 20 takes longer than the robot waits under load).
# QUIL_BIN_BEFORE names another build's program folder, timed in the same
# rounds as "before"; PAINT_OTHERS="LABEL=FOLDER ..." more builds, each
# under its label. "again" is this build a second time in each round, the
# control pair. The order within a round alternates; medians and worst of each
# figure, with the machine's load at each round.
#   bash bench/paint_wine.sh [ROUNDS]     (after the win64 build)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
source "$root/bench/wine_bench_lib.sh"
source "$root/tests/e2e/editor/quil7_lib.sh"
work="$QUIL_E2E_STATE/paint_bench"
mkdir -p "$work"

# make NAME SCRIPT ARGS...: a drawing folder with the sample's setup opening TOP.
make() {
  local name="$1" script="$2"
  shift 2
  local dir="$work/$name"
  if [ ! -f "$dir/TOP.TLC" ]; then
    /usr/bin/python3 "$root/bench/$script" "$dir" "$@" >/dev/null || exit 1
  fi
  # The view of TOP's rank at fit: the editor keeps the last view there at
  # its close, so every run starts from this copy.
  local rank r t
  read -r rank r t < <(awk 'f{print $1, $4, $5; exit} /^TOP$/{f=1}' "$dir/QUIL7.CRF")
  sed -e "s/^cellname=.*/cellname=TOP/" -e "s/^winw$rank=.*/winw$rank=$((r * 13 / 10))/" \
    -e "s/^winx$rank=.*/winx$rank=$((r / 2))/" -e "s/^winy$rank=.*/winy$rank=$((t / 2))/" \
    "$root/samples/demo/QUIL7.USF" >"$dir/QUIL7.USF.fit"
}
# shellcheck disable=SC2086
make levels drc_levels_make.py ${LEVELS:-6 6 400 60 24}
# shellcheck disable=SC2086
make chip drc_chip_make.py ${CHIP:-8 8 1440 360}

ms() { echo $(($(date +%s%N) / 1000000)); }
last_draw_ms() { grep '^draw ' "$TRACE" | tail -n1 | sed 's/.* ms //'; }
last_draw_cells() { grep '^draw ' "$TRACE" | tail -n1 | sed 's/.* cells \([0-9]*\) .*/\1/'; }

# run LABEL BIN DRAWING ZOOMLINE...: one start; one figures line.
run() {
  local label="$1" bin="$2" name="$3"
  shift 3
  local t0 n line first
  export QUIL_BIN="$bin"
  cp "$work/$name/QUIL7.USF.fit" "$work/$name/QUIL7.USF"
  t0=$(ms)
  editor_start "$work/$name"
  n=0
  until awk '/^load /{l=1} l && /^draw /{f=1; exit} END{exit !f}' "$TRACE" 2>/dev/null; do
    [ $n -ge 12000 ] && fail "$label $name: no first draw"
    sleep 0.01
    n=$((n + 1))
  done
  line="$name $label launch $(($(ms) - t0))"
  first=$(awk '/^load /{l=1} l && /^draw /{print; exit}' "$TRACE")
  line="$line first ${first##* ms } cells $(sed 's/.* cells \([0-9]*\) .*/\1/' <<<"$first")"
  editor_ready
  robot cursor-pos 0 0 >/dev/null
  local k=0 draws
  for zoom in "$@"; do
    k=$((k + 1))
    draws=$(trace_count '^draw ')
    robot copydata QUIL7 "$zoom" >/dev/null || fail "zoom not delivered"
    trace_wait '^draw ' $((draws + 1)) 1200 || fail "$label $name: no redraw after $zoom"
    line="$line z$k $(last_draw_ms) cells $(last_draw_cells)"
  done
  editor_close
  echo "$line"
  echo "$line" >>"$work/figures"
}

# The views: a 64 um view inside a quad, fit, a 64 um view elsewhere.
views() {
  local dir="$work/$1" r t
  read -r r t < <(awk 'f{print $4 / 1000, $5 / 1000; exit} /^TOP$/{f=1}' "$dir/QUIL7.CRF")
  awk -v r="$r" -v t="$t" 'BEGIN {
    printf "zoom %g,%g %g,%g\n", r * 0.30, t * 0.30, r * 0.30 + 64, t * 0.30 + 64
    printf "zoom -10,-10 %g,%g\n", r + 10, t + 10
    printf "zoom %g,%g %g,%g\n", r * 0.62, t * 0.55, r * 0.62 + 64, t * 0.55 + 64 }'
}

: >"$work/figures"
after="$after_bin"
others=()
[ -n "$before_bin" ] && others+=("before=$before_bin")
# shellcheck disable=SC2206
others+=(${PAINT_OTHERS:-})
# the others, in the order given or reversed
others_run() {
  local name="$1" rev="$2" o
  shift 2
  local list=("${others[@]}")
  if [ "$rev" = 1 ]; then
    list=()
    for o in "${others[@]}"; do list=("$o" "${list[@]}"); done
  fi
  for o in "${list[@]}"; do run "${o%%=*}" "${o#*=}" "$name" "$@"; done
}
for name in levels chip; do
  mapfile -t zooms < <(views "$name")
  run warm-up "$after" "$name" "${zooms[@]}" >/dev/null
  others_run "$name" 0 "${zooms[@]}" >/dev/null
  : >"$work/figures"
  for ((i = 1; i <= rounds; ++i)); do
    echo "-- $name round $i (load $(cut -d' ' -f1-3 /proc/loadavg))"
    if ((i % 2)); then
      run after "$after" "$name" "${zooms[@]}"
      others_run "$name" 0 "${zooms[@]}"
      run again "$after" "$name" "${zooms[@]}"
    else
      run again "$after" "$name" "${zooms[@]}"
      others_run "$name" 1 "${zooms[@]}"
      run after "$after" "$name" "${zooms[@]}"
    fi
  done
  /usr/bin/python3 - "$work/figures" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    w = line.split()
    name, label = w[0], w[1]
    f = {}
    i = 2
    while i + 1 < len(w):
        if w[i] != "cells":
            f[w[i]] = float(w[i + 1])
        i += 2
    runs.setdefault((name, label), []).append(f)
for (name, label), fs in runs.items():
    out = []
    for key in fs[0]:
        v = [f[key] for f in fs]
        out.append("%s %.0f (worst %.0f)" % (key, statistics.median(v), max(v)))
    print("%s %s median of %d: %s" % (name, label, len(fs), ", ".join(out)))
PY
done
