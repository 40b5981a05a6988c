#!/usr/bin/env bash
# The extractor of this tree against the one of an earlier revision (default
# b7267ed), taken out with git archive and built optimised: both compile the
# benchmark's drawings (strapped rows of abutting inverters, chained and
# mirrored rows under three straps, apart and on each other's rails, rows
# standing apart, the flat array; each with and without the tracking
# script) and the circuit files, node lists, logs and tracking scripts
# must be byte for byte the same, dates, times and the run's length aside. Exit 1 on any
# difference. (The literal trace against the groups is compared on the
# fixtures by the unit tests, CktSeed.)
#   bash bench/ckt_identity.sh [REVISION]
set -euo pipefail
cd "$(dirname "$0")/.."
rev="${1:-b7267ed}"
. bench/build_lib.sh
bench_build ckt_compile
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/old-tree"
git archive "$rev" | tar -x -C "$work/old-tree"
# This tree's drawings in both (an older tree may lack the strapped rows).
cp tests/fixtures/circuit/ckt_fixture.h "$work/old-tree/tests/fixtures/circuit/ckt_fixture.h"
cp bench/ckt_compile.cpp "$work/old-tree/bench/ckt_compile.cpp"
# A tree from before the state chose the shipped engine itself left it to
# each front end: the old engine is run as it shipped, not its reference.
if ! grep -q "nodes.seed = 1" "$work/old-tree/circuit/ckt_state.cpp"; then
  sed -i 's/^  memset(&nodes, 0, sizeof nodes);$/&\n  nodes.useIndex = 1;\n  nodes.seed = 1;/' "$work/old-tree/circuit/ckt_state.cpp"
  grep -q "nodes.seed = 1" "$work/old-tree/circuit/ckt_state.cpp" || { echo "cannot choose the old engine"; exit 1; }
fi
cmake -S "$work/old-tree" -B "$work/old-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/old-build" --target ckt_compile -- -j3 >/dev/null

steady() { sed -E 's#[0-9]{2}/[0-9]{2}/[0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2}##g; s#Final Compile Time:.*##' "$1"; }
bad=0
for run in "--straps 3" "--straps 10" "--straps 50" "--straps 200" "--chained 5" "--chained 200" "--shared 5" \
  "--shared 200" "--rows 12" "--rows 200" "4" "30"; do
  for tts in Y N; do
    for side in old new; do
      if [ "$side" = old ]; then bin="$work/old-build/bin/ckt_compile"; else bin="$build/bin/ckt_compile"; fi
      rm -rf "$work/$side"
      # shellcheck disable=SC2086
      "$bin" --keep "$work/$side" --best 1 --set "tts=$tts" $run > "$work/$side.out" 2>&1
    done
    n="${run##* }"
    o="$work/old/$n" w="$work/new/$n"
    differ=0 files=0
    if ! diff <(cd "$o" && LC_ALL=C ls) <(cd "$w" && LC_ALL=C ls) >/dev/null; then
      echo "  the runs left different files"
      differ=1
    fi
    for f in "$o"/*.cir "$o"/*.nod "$o"/*.log "$o"/*_track.txt; do
      [ -e "$f" ] || continue
      files=$((files + 1))
      cmp -s <(steady "$f") <(steady "$w/$(basename "$f")") || { echo "  $(basename "$f") differs"; differ=1; }
    done
    echo "${run} tts=$tts: $files output files $([ $differ = 0 ] && echo identical || echo DIFFER)"
    [ $differ = 0 ] || bad=1
  done
done
exit $bad
