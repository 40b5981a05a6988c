#!/usr/bin/env bash
# Layer logic over a hierarchy: AND of layers 1 and 2 of an N x N array of
# one 10 um cell (bench/ll_hier_make.py), map cells of 0.05 um, the whole
# array as boundary; the native engine (llrun, optimised, reading and writing
# included) against klayout's deep and flat AND of the same placements
# (built aside), in paired runs: each pair is one run of each, one
# right after the other. Prints every pair, the medians and the worst pair
# (the highest engine / klayout deep). With LLRUN_BEFORE naming another
# llrun, that one runs in each pair too and the result cells must be the
# same bytes (date and time aside).
#   bash bench/ll_hier.sh [N] [PAIRS]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
n="${1:-300}"
pairs="${2:-3}"
source "$root/bench/build_lib.sh"
bench_build llrun || exit 1
work="$build/llhier$n"
[ -f "$work/TOP.tlc" ] || /usr/bin/python3 "$root/bench/ll_hier_make.py" "$work" "$n" || exit 1
br=$((n * 10))
now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc -l; }
run() {  # LLRUN: seconds; the result left as RES.out
  local t0
  rm -f "$work"/[Rr]es.tlc "$work"/RES.tlc
  t0=$(now)
  "$1" "$work" cln=TOP tlc=RES res=0.05 bl=0 bb=0 br=$br bt=$br log=0 >/dev/null || { echo fail; return; }
  since "$t0"
  grep -v '^[0-9][0-9][/:][0-9][0-9][/:][0-9][0-9]$' "$work"/[Rr][Ee][Ss].tlc >"$work/RES.out"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
: >"$work/pairs.txt"
printf "%-6s %10s %10s %12s %12s\n" pair "quil s" "before s" "klayout deep" "klayout flat"
for ((p = 1; p <= pairs; p++)); do
  before=-
  if [ -n "${LLRUN_BEFORE:-}" ]; then
    before=$(run "$LLRUN_BEFORE")
    mv "$work/RES.out" "$work/RES.before"
  fi
  q=$(run "$build/bin/llrun")
  if [ -n "${LLRUN_BEFORE:-}" ] && ! cmp -s "$work/RES.out" "$work/RES.before"; then
    echo "RESULT CELLS DIFFER"
  fi
  kl=$(klayout -b -r "$root/bench/ll_hier_klayout.py" -rd n="$n" 2>/dev/null)
  deep=$(printf '%s\n' "$kl" | awk '/klayout_deep_s/ {print $2}')
  flat=$(printf '%s\n' "$kl" | awk '/klayout_flat_s/ {print $2}')
  printf "%-6s %10s %10s %12s %12s\n" "$p" "$q" "$before" "$deep" "$flat"
  echo "$q $before $deep $flat" >>"$work/pairs.txt"
done
printf "%-6s %10s %10s %12s %12s\n" median "$(awk '{print $1}' "$work/pairs.txt" | median)" \
  "$(awk '{print $2}' "$work/pairs.txt" | median)" "$(awk '{print $3}' "$work/pairs.txt" | median)" \
  "$(awk '{print $4}' "$work/pairs.txt" | median)"
awk 'BEGIN {w = 0} {r = $1 / $3; if (r > w) {w = r; l = $0}} END {printf "worst pair: quil / klayout deep %.2f (%s)\n", w, l}' \
  "$work/pairs.txt"
awk '{print $1 / $3}' "$work/pairs.txt" | median | xargs printf "median of quil / klayout deep: %.2f\n"
