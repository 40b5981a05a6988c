#!/usr/bin/env bash
# The programs' printf family under Wine (PRINTFCHECK.EXE): the text of
# snprintf, and the stream written when its buffer is full, not every line.
source "$(dirname "$0")/../harness.sh"
exe="$QUIL_BIN/PRINTFCHECK.EXE"
[ -f "$exe" ] || fail "no $exe"
dir="$QUIL_E2E_STATE/printf_check"
mkdir -p "$dir"
out="$QUIL_E2E_STATE/printf_check.out"
timeout 60 "$WINE" "$exe" "Z:${dir//\//\\}" >"$out" 2>&1 </dev/null
rc=$?
tr -d '\r' <"$out"
[ $rc = 0 ] || fail "printf family at fault (exit $rc)"
grep -q '^printf ok' "$out" || fail "no verdict"
