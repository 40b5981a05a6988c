#!/usr/bin/env bash
# The rule checker of this tree against the checker of an earlier revision
# (default 3a4bf7c, the last one before the hierarchy speed work), taken out
# with git archive and built optimised: both run on the same folders, and the
# closing messages and logs (run time aside) and every file the runs leave
# (map files, QuilDrc.usf) must be byte for byte the same. Folders: the flat
# fixture, the hierarchical fixture (three levels, all eight orientations)
# and the N x N array of bench/drc_hier_make.py (default 300) with a map file
# written for every area of both checks, the 8-level hierarchy of
# bench/drc_deep_make.py (several distinct cells a level) with a map file
# for every area with results, and a 4 x 4 block case of
# bench/drc_chip_make.py (four levels of distinct cells) with a map file for
# every area of both checks; and a 6 x 6 block case of the same as its checks
# stand (no map files: what TESTR answers is all the lists read); and, run by
# drc_deep (cells in memory, their layers known), a 3 x 3 block case of
# bench/drc_multi_make.py (eight checks on four layers) with a map file for
# every area with results; and a 3 x 3 block case of bench/drc_leaf_make.py
# (geometry in leaf cells alone, seven checks on four layers) read through
# the program's cell source with a map file for every area with results;
# and one quad of bench/drc_levels_make.py (geometry on every level in all
# eight orientations, ten checks on six layers, two of them enclosures)
# the same way; and, run by drc_deep, a 2 x 2 quad case of the same as its
# checks stand (no map files: the areas go to several lanes at once). Exit
# 1 on any difference.
#   bash bench/drc_identity.sh [REVISION] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
rev="${1:-3a4bf7c}"
n="${2:-300}"
. bench/build_lib.sh
release_build drcrun
temp_work
mkdir "$work/old-tree"
git archive "$rev" | tar -x -C "$work/old-tree"
cmake -S "$work/old-tree" -B "$work/old-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIL_SANITIZE=OFF \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc >/dev/null
cmake --build "$work/old-build" --target drcrun -- -j3 >/dev/null
# drc_deep, where the cells' layers are known to the walk, for the
# multi-layer case (an older tree without it leaves that case out).
cmake --build "$build" --target drc_deep >/dev/null
cmake --build "$work/old-build" --target drc_deep -- -j3 >/dev/null 2>&1 || true

fx=tests/fixtures/drc
mkdir "$work/flat" "$work/hier" "$work/array" "$work/chip" "$work/tested"
/usr/bin/python3 bench/drc_deep_make.py "$work/deep" 7 2 maps
/usr/bin/python3 bench/drc_chip_make.py "$work/chip" 4 4 64 16
/usr/bin/python3 bench/drc_chip_make.py "$work/tested" 6 6 96 24
/usr/bin/python3 "$fx/make_fixture.py" "$work/flat"
/usr/bin/python3 "$fx/make_hier.py" "$work/hier"
/usr/bin/python3 bench/drc_hier_make.py "$work/array" "$n"
/usr/bin/python3 bench/drc_multi_make.py "$work/multi" 3 3 60 12
/usr/bin/python3 bench/drc_leaf_make.py "$work/leaf" 3 3 60 12
/usr/bin/python3 bench/drc_levels_make.py "$work/levels" 1 1 40 8 4
# Its checks as they stand (nothing shown or written), run by drc_deep: the
# areas worked out on several lanes at once.
/usr/bin/python3 bench/drc_levels_make.py "$work/lanes" 2 2 80 16 8
# The array's and the chip case's checks show and copy their maps, with room
# for every area's file.
for case in array chip multi leaf levels; do
  sed -i -e 's/^ testr$/ testr\n dspr,r,1\n hcpy/' "$work/$case/rules.drc"
  sed -i -e 's/^enh=N$/enh=Y/' -e '$a hcl=100000' "$work/$case/QuilDrc.usf"
done

bad=0
cases="flat hier array deep chip tested leaf levels"
[ -x "$work/old-build/bin/drc_deep" ] && cases="$cases multi lanes"
for case in $cases; do
  cp -r "$work/$case" "$work/$case.old"
  mv "$work/$case" "$work/$case.new"
  for side in old new; do
    if [ "$side" = old ]; then bin="$work/old-build/bin"; else bin="$build/bin"; fi
    start=$(date +%s%N)
    if [ "$case" = multi ] || [ "$case" = lanes ]; then  # its log's first line holds the date and time of the run
      "$bin/drc_deep" "$work/$case.$side" | grep -v '^quil ' > "$work/$case.$side.messages" || true
      sed -i 1d "$work/$case.$side/QuilDrc.log"
    else
      "$bin/drcrun" "$work/$case.$side" --date 10-Dec-2026 --time 12:00:00 > "$work/$case.$side.messages" || true
    fi
    echo "$case, $side checker: $((($(date +%s%N) - start) / 1000000)) ms"
    grep -v 'Total Run Time:' "$work/$case.$side.messages" > "$work/$case.$side.messages.cut"
    grep -v '^Total Run Time:' "$work/$case.$side/QuilDrc.log" > "$work/$case.$side.log.cut"
  done
  o="$work/$case.old" w="$work/$case.new"
  files=0 differ=0
  cmp -s "$work/$case.old.messages.cut" "$work/$case.new.messages.cut" || { echo "  messages differ"; differ=$((differ + 1)); }
  cmp -s "$work/$case.old.log.cut" "$work/$case.new.log.cut" || { echo "  QuilDrc.log differs"; differ=$((differ + 1)); }
  if ! diff <(cd "$o" && LC_ALL=C ls) <(cd "$w" && LC_ALL=C ls) >/dev/null; then
    echo "  the runs left different files"
    differ=$((differ + 1))
  fi
  for f in "$o"/*; do
    name="$(basename "$f")"
    [ "$name" = QuilDrc.log ] && continue
    files=$((files + 1))
    cmp -s "$f" "$w/$name" && continue
    differ=$((differ + 1))
    if [ $differ -le 5 ]; then echo "  $name differs"; fi
  done
  echo "$case: log ($(wc -l < "$work/$case.new.log.cut") lines), messages and the $files other files of the" \
    "folder ($(ls "$o" | grep -c '\.pcx$') map files): $([ $differ = 0 ] && echo identical || echo "$differ DIFFER")"
  [ $differ = 0 ] || bad=1
done
exit $bad
