#!/usr/bin/env bash
# The whole test run: install what is missing, build the four presets, run
# the native unit tests, the end-to-end tests under Wine and the fuzz corpus
# replays. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The builds and the Wine prefix take a few gigabytes: a run that fails for
# want of space says so here rather than only through a test's cascade.
space() { echo "== free space ($1)"; df -h . /tmp 2>/dev/null | awk 'NR == 1 || !seen[$1]++'; }
space start

jobs=$(nproc 2>/dev/null || echo 2)
for preset in win64 win32 native fuzz; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "== unit tests"
ctest --preset native -L unit -j "$jobs"
echo "== checks against outside tools"
ctest --preset native -L outside -j "$jobs"
echo "== fuzz corpus replay"
ctest --preset fuzz -L fuzz -j "$jobs" --no-tests=ignore
space "before the end-to-end tests"
echo "== end-to-end tests under Wine"
rm -f build/native/e2e/starts.log
ctest --preset native -L e2e
if [ -s build/native/e2e/starts.log ]; then
  echo "== programs that ended before their window and were started again"
  cat build/native/e2e/starts.log
fi
echo "== the main job"
bash scripts/check-main.sh
echo "== all tests passed"
