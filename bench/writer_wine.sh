#!/usr/bin/env bash
# The whole time of a TLC writer under Wine on a drawing folder, driven like
# a user: started with the main cell, Go, the closing message answered.
#   writer_wine.sh <program> <window class> <Go command> <format> <drawing folder> <main cell>
# prints the closing message's byte count and "wine_s <seconds>".
set -u
program=$1 class=$2 go=$3 format=$4
source "$(dirname "$0")/wine_start.sh"
cd "$5" || exit 1
t0=$(date +%s.%N)
quil_start "$program" "$6.tlc"
pid=$QUIL_LAST_PID
robot wait-class "${class}7" 60000 >/dev/null || fail "no window"
robot command "${class}7" "$go" >/dev/null
robot wait-dialog "$class" 600000 >/dev/null || fail "no closing message"
text=$(robot dialog-text "$class")
robot press "$class" OK >/dev/null
wait_gone "$pid" 60 || fail "still running"
t1=$(date +%s.%N)
echo "$text" | grep "Bytes in $format File" | sed 's/^ *\[Static [0-9]*\] *//'
echo "wine_s $(echo "$t1 - $t0" | bc -l)"
bash "$root/tests/e2e/session.sh" stop >/dev/null
