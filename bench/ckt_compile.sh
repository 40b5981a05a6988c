#!/usr/bin/env bash
# Benchmark of the circuit compile (run on demand, not by ctest):
#   bash bench/ckt_compile.sh [N ...]      (default 10 30 100)
# Builds the native engine optimised (build/bench), compiles N x N inverter
# arrays into their circuit and node list files, writes each array's GDSII
# file with our GDSII writer and times klayout's netlist extractor on it
# with the same layers and connections, side by side. Each array is also
# compiled with capacitors (modes 1 and 2) and with antenna rules against
# the plain compile, and its node list compared with a renamed copy.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${BENCH_WORK:-/tmp/ckt_compile_bench}"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 30 100)

source "$root/bench/build_lib.sh"
bench_build ckt_compile gdsout_write 2>/dev/null

"$build/bin/ckt_compile" --keep "$work" --outputs "${sizes[@]}" | tee "$work.engine.txt"
printf "\n%-16s %12s %12s %12s %10s\n" "drawing" "transistors" "engine s" "klayout s" "ratio"
for n in "${sizes[@]}"; do
  dir="$work/$n"
  /usr/bin/python3 "$root/bench/ckt_compile_gds.py" "$dir" TOP
  (cd "$dir/gds" && "$build/bin/gdsout_write" TOP.tlc >/dev/null 2>&1)
  k=$(klayout -b -r "$root/bench/ckt_compile_klayout.py" -rd gds="$dir/gds/TOP.gds" | awk '/klayout_extract_s/ {print $2}')
  e=$(awk -v n="array ${n}x${n}" '$0 ~ "^"n" " {print $4}' "$work.engine.txt")
  printf "%-16s %12d %12.3f %12.3f %10.2f\n" "array ${n}x${n}" $((2 * n * n)) "$e" "$k" "$(echo "$e / $k" | bc -l)"
done

# Paired runs against klayout (PAIRS=5 by default): each pair times our
# compile (best of three) and klayout's extraction one after the other, so a
# drift of the machine's speed hits both; the median ratio and the worst
# pair are reported. The flat 100 x 100 array, then N x N built as N rows
# of a row cell (the hierarchical form a user draws; 300 x 300 for the
# growth of the time per transistor).
pairs="${PAIRS:-5}"
# CKT_BENCH_SET=tts=N: the paired compiles without the tracking script.
set_flag=""
[ -n "${CKT_BENCH_SET:-}" ] && set_flag="--set $CKT_BENCH_SET"
paired() {  # kind n
  local kind="$1" n="$2" flag="$set_flag" dir
  [ "$kind" = rows ] && flag="--rows $set_flag"
  dir="$work/paired_${kind}"
  "$build/bin/ckt_compile" --keep "$dir" --best 1 $flag "$n" >/dev/null 2>&1
  /usr/bin/python3 "$root/bench/ckt_compile_gds.py" "$dir/$n" TOP
  (cd "$dir/$n/gds" && "$build/bin/gdsout_write" TOP.tlc >/dev/null 2>&1)
  local ratios=() es=() ks=()
  for i in $(seq "$pairs"); do
    local e k
    e=$("$build/bin/ckt_compile" --best 3 $flag "$n" 2>/dev/null | awk '/x'"$n"' / {print $4}')
    k=$(klayout -b -r "$root/bench/ckt_compile_klayout.py" -rd gds="$dir/$n/gds/TOP.gds" | awk '/klayout_extract_s/ {print $2}')
    es+=("$e"); ks+=("$k")
    # klayout's time is printed to a tenth of a millisecond: a pair it
    # rounded to nothing gives no ratio rather than a division by zero.
    if [ "$(echo "$k > 0" | bc -l)" = 1 ]; then ratios+=("$(echo "$e / $k" | bc -l)"); fi
  done
  local med worst emed kmed
  med=$(printf "%s\n" "${ratios[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  worst=$(printf "%s\n" "${ratios[@]}" | sort -g | tail -1)
  emed=$(printf "%s\n" "${es[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  kmed=$(printf "%s\n" "${ks[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf "%-16s %12d %12.4f %12.4f %10.2f %10.2f\n" "$kind ${n}x${n}" $((2 * n * n)) "$emed" "$kmed" "$med" "$worst"
}
printf "\n%-16s %12s %12s %12s %10s %10s   (%s paired runs, medians)\n" "drawing" "transistors" "engine s" "klayout s" "ratio" "worst" "$pairs"
paired array 100
for n in ${ROWS:-50 100 200 300}; do paired rows "$n"; done
