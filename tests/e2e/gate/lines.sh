#!/usr/bin/env bash
# The run lists' paced fill under Wine (LINELISTCHECK.EXE): every line in
# its list, in order, the last in view, into line lists and list boxes,
# more lists than the fill's slots; a line list's answers to wild requests.
source "$(dirname "$0")/../harness.sh"
exe="$QUIL_BIN/LINELISTCHECK.EXE"
[ -f "$exe" ] || fail "no $exe"
out="$QUIL_E2E_STATE/linelist_check.out"
timeout 120 "$WINE" "$exe" >"$out" 2>&1 </dev/null
rc=$?
tr -d '\r' <"$out"
[ $rc = 0 ] || fail "a run list at fault (exit $rc)"
grep -q '^lists ok' "$out" || fail "no verdict"
