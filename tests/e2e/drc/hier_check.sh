#!/usr/bin/env bash
# The rule checker on a hierarchical drawing (three levels, all eight
# orientations, placements meeting across cells and levels, lists long
# enough to be indexed): exactly the expected log, and map files whose
# contents, taken together, have the expected check sum.
#   hier_check.sh DRCRUN
set -euo pipefail
drcrun="$1"
fx="${QUIL_SOURCE:?}/tests/fixtures/drc"
source "$QUIL_SOURCE/tests/e2e/drc/drc_check_lib.sh"

fixture_run make_hier.py
[ "$(grep -vc -e '^$' -e 'DRC Completed' -e 'Total Run Time:' "$work/messages.txt")" = 0 ] ||
  fail "messages beside the closing one: $(cat "$work/messages.txt")"

grep -v '^Total Run Time:' "$work/QuilDrc.log" > "$work/log.txt"
diff -u "$fx/expected_hier.log" "$work/log.txt" || fail "log differs"
sum="$(cd "$work" && LC_ALL=C md5sum $(LC_ALL=C ls TOP_*.pcx) | md5sum | cut -d' ' -f1)"
[ "$sum" = "$(cat "$fx/expected_hier_pcx.md5")" ] || fail "map files differ"
echo "1 passed, 0 failed"
