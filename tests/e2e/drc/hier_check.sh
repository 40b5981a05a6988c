#!/usr/bin/env bash
# The rule checker on a hierarchical drawing (three levels, all eight
# orientations, placements meeting across cells and levels, lists long
# enough to be indexed): exactly the expected log, and map files whose
# contents, taken together, have the expected check sum.
#   hier_check.sh DRCRUN
set -euo pipefail
drcrun="$1"
fx="${QUIL_SOURCE:?}/tests/fixtures/drc"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

/usr/bin/python3 "$fx/make_hier.py" "$work"
"$drcrun" "$work" --date 10-Dec-2026 --time 12:00:00 > "$work/messages.txt" || fail "the run did not complete: $(cat "$work/messages.txt")"
grep -q 'DRC Completed' "$work/messages.txt" || fail "no closing message: $(cat "$work/messages.txt")"
[ "$(grep -vc -e '^$' -e 'DRC Completed' -e 'Total Run Time:' "$work/messages.txt")" = 0 ] ||
  fail "messages beside the closing one: $(cat "$work/messages.txt")"

grep -v '^Total Run Time:' "$work/QuilDrc.log" > "$work/log.txt"
diff -u "$fx/expected_hier.log" "$work/log.txt" || fail "log differs"
sum="$(cd "$work" && LC_ALL=C md5sum $(LC_ALL=C ls TOP_*.pcx) | md5sum | cut -d' ' -f1)"
[ "$sum" = "$(cat "$fx/expected_hier_pcx.md5")" ] || fail "map files differ"
echo "1 passed, 0 failed"
