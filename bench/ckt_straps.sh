#!/usr/bin/env bash
# Extraction of rows whose placements touch: N x N inverters as rows of
# abutting inverters, each row tied to supply straps of the main cell
# (`ckt_compile --straps`), against klayout's netlist extraction of the same
# placements as GDSII, in paired interleaved runs (run on demand, not by ctest):
#   bash bench/ckt_straps.sh [N ...]           (default 200)
#   PAIRS=9 bash bench/ckt_straps.sh 100 200
#   KIND=shared bash bench/ckt_straps.sh 200
# KIND picks the drawing: straps (the default), chained (the rows' inverters
# chained output to gate, every other row mirrored, three straps, one
# through the rows' middle) or shared (the same with each mirrored row on
# its neighbours' rails).
# Each pair times, one after the other, our compile without the tracking
# script (tts=N), our compile with it (tts=Y, the default), each best of
# three, and klayout's extraction step (best of three, its reading left
# out). Printed: medians of each side, the median and the worst pair of
# each ratio, and the tracking script's share (tts=Y less tts=N) against
# klayout.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${BENCH_WORK:-/tmp/ckt_straps_bench}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200)
pairs="${PAIRS:-7}"
kind="${KIND:-straps}"

source "$root/bench/build_lib.sh"
bench_build ckt_compile gdsout_write 2>/dev/null

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ours() {  # n tts
  "$build/bin/ckt_compile" --best 3 "--$kind" --set "tts=$2" "$1" 2>/dev/null | awk -v k="$kind" '$1 == k {print $4}'
}

printf "%-14s %11s %9s %9s %9s %8s %8s %8s %8s %8s   (%s pairs: medians, worst pair)\n" "drawing" "transistors" \
  "tts=N s" "tts=Y s" "klayout s" "N/kl" "worst" "Y/kl" "worst" "(Y-N)/kl" "$pairs"
for n in "${sizes[@]}"; do
  dir="$work/$n"
  rm -rf "$work"
  "$build/bin/ckt_compile" --keep "$work" --best 1 "--$kind" "$n" >/dev/null 2>&1
  /usr/bin/python3 "$root/bench/ckt_compile_gds.py" "$dir" TOP
  (cd "$dir/gds" && "$build/bin/gdsout_write" TOP.tlc >/dev/null 2>&1)
  # Both sides' nets and transistors, the circuit files flattened.
  o=$(/usr/bin/python3 "$root/bench/ckt_cir_count.py" "$dir/TOP.cir" | awk '{print $3, $5}')
  kc=$(klayout -b -r "$root/bench/ckt_compile_klayout.py" -rd gds="$dir/gds/TOP.gds" -rd count=1 |
    awk '/klayout_flat/ {print $3, $5}')
  echo "$kind ${n}x${n}: nets, devices: ours $o, klayout's $kc$([ "$o" = "$kc" ] && echo " (equal)" || echo " DIFFER")"
  ns=() ys=() ks=() rn=() ry=() rs=() rc=()
  for i in $(seq "$pairs"); do
    e=$(ours "$n" N)
    y=$(ours "$n" Y)
    c=$(ours "$n" N)
    rc+=("$(echo "$c / $e" | bc -l)")
    k=$(klayout -b -r "$root/bench/ckt_compile_klayout.py" -rd gds="$dir/gds/TOP.gds" | awk '/klayout_extract_s/ {print $2}')
    ns+=("$e"); ys+=("$y"); ks+=("$k")
    # klayout's time is printed to a tenth of a millisecond: a pair it
    # rounded to nothing gives no ratio.
    if [ "$(echo "$k > 0" | bc -l)" = 1 ]; then
      rn+=("$(echo "$e / $k" | bc -l)"); ry+=("$(echo "$y / $k" | bc -l)"); rs+=("$(echo "($y - $e) / $k" | bc -l)")
    fi
  done
  printf "%-14s %11d %9.4f %9.4f %9.4f %8.2f %8.2f %8.2f %8.2f %8.2f\n" "$kind ${n}x${n}" $((2 * n * n)) \
    "$(printf "%s\n" "${ns[@]}" | median)" "$(printf "%s\n" "${ys[@]}" | median)" \
    "$(printf "%s\n" "${ks[@]}" | median)" \
    "$(printf "%s\n" "${rn[@]}" | median)" "$(printf "%s\n" "${rn[@]}" | sort -g | tail -1)" \
    "$(printf "%s\n" "${ry[@]}" | median)" "$(printf "%s\n" "${ry[@]}" | sort -g | tail -1)" \
    "$(printf "%s\n" "${rs[@]}" | median)"
  printf "%-14s control (tts=N against itself): median %.2f, worst %.2f; load %s\n" "$kind ${n}x${n}" \
    "$(printf "%s\n" "${rc[@]}" | median)" \
    "$(printf "%s\n" "${rc[@]}" | awk '{r = $1 < 1 ? 1 / $1 : $1; if (r > w) w = r} END {print w}')" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
done
