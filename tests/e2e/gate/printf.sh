#!/usr/bin/env bash
# The programs' printf family under Wine (PRINTFCHECK.EXE): the text of
# snprintf, and the stream written when its buffer is full, not every line.
source "$(dirname "$0")/../harness.sh"
dir="$QUIL_E2E_STATE/printf_check"
mkdir -p "$dir"
run_check PRINTFCHECK.EXE "printf ok" "printf family at fault" "Z:${dir//\//\\}"
