#!/usr/bin/env bash
# The canvas that paints boxes straight into a bitmap's memory gives the
# same pixels as GDI painting them, under Wine (BOXFILLCHECK.EXE).
source "$(dirname "$0")/../harness.sh"
exe="$QUIL_BIN/BOXFILLCHECK.EXE"
[ -f "$exe" ] || fail "no $exe"
out="$QUIL_E2E_STATE/boxfill_check.out"
timeout 120 "$WINE" "$exe" >"$out" 2>&1 </dev/null
rc=$?
tr -d '\r' <"$out"
[ $rc = 0 ] || fail "the two paintings differ (exit $rc)"
grep -q '^identical ' "$out" || fail "no verdict"
