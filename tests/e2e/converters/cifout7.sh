#!/usr/bin/env bash
# CIFOUT7.EXE under Wine: Go is refused before Setup and Layers; after them
# it writes the CIF file and reports its byte count, the bytes equal to the
# native engine's; a confirmed Cancel ends the run as aborted; a note a
# path, the list at the closing message holds every note the log holds.
#   cifout7.sh <case> <native cifout_write>
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/writer_lib.sh"

case_name="${1:?case}"
native="${2:?native writer}"
dir=$(work_folder "cifout7_$case_name")
cp "$QUIL_SOURCE"/tests/fixtures/converters/gdsout/* "$dir/"
cd "$dir" || fail "no work folder"
# The layer file is by default the CIF file itself.
for n in 1 2 3 4 5 6 7; do echo "(LAYER $n CIF= L$n);"; done >TOP.cif

gone() {
  local n=0
  while robot dialog-text "$1" >/dev/null 2>&1; do
    [ $n -ge 50 ] && fail "dialog '$1' stays open"
    sleep 0.1
    n=$((n + 1))
  done
}

case "$case_name" in
dialogs)
  start_window CIFOUT7.EXE CifOut7
  go_refused CifOut7
  [ -s TOP.cif ] && grep -q "DS#" TOP.cif && fail "a CIF file was written"
  setup_and_layers CifOut7 "met1   1"
  cp TOP.cif layers.cif
  robot command CifOut7 14 >/dev/null
  text=$(robot wait-dialog CifOut 60000) || fail "no closing message"
  echo "$text"
  # The status line shows at most once in 50 ms during the run, but its
  # last text always by the closing message: the last cell converted.
  last=$(sed -n 's/^(#[0-9]* \(.*\));\r\?$/\1/p' TOP.cif | tail -n 1)
  [ -n "$last" ] || fail "no cell list in the CIF file"
  robot dialogs | grep -qF "[Static 500] Converting $last ..." ||
    fail "status line at the end is not the last cell's: $(robot dialogs | grep 'Static 500')"
  size=$(stat -c %s TOP.cif)
  echo "$text" | grep -q "Completed ... $size Bytes in CIF File" || fail "closing message: $text (file $size)"
  robot press CifOut OK >/dev/null
  gone CifOut
  robot close CifOut7 >/dev/null
  wait_gone "$pid" 20 || fail "CifOut did not close"
  grep -q "TLC to CIF Conversion Log" CifOut.log || fail "log header missing"
  # The native engine on a copy: the same bytes after the dated first line.
  mkdir native && cp TOP.tlc SUB.tlc LEAF.tlc native/ && cp layers.cif native/TOP.cif
  (cd native && "$native" TOP.tlc >/dev/null 2>&1) || fail "native writer failed"
  cmp <(tail -n +2 TOP.cif) <(tail -n +2 native/TOP.cif) || fail "Wine and native CIF files differ"
  ;;
abort)
  wide_cell 10000
  cp TOP.cif WIDE.cif
  cancelled_run CIFOUT7.EXE CifOut7 CifOut WIDE.cif "Aborting Conversion ... OK?"
  grep -q "DS#" WIDE.cif && fail "an aborted run replaced the CIF file"
  ;;
notes)
  # A note for every flush path: the list is filled in batches, yet by the
  # closing message it holds every note, in the log's order.
  {
    sed -n '1,/<\/H>/p' TOP.tlc
    awk 'BEGIN { for (k = 0; k < 400; k++) printf "<P>\n1 20 2\n%d 0 %d 300\n</P>\n", k * 100, k * 100 }'
    printf '</TLC>\n'
  } >NOTES.tlc
  sed -i 's/^TOP$/NOTES/' NOTES.tlc
  for n in 1 2 3 4 5 6 7; do echo "(LAYER $n CIF= L$n);"; done >NOTES.cif
  start_window CIFOUT7.EXE CifOut7 NOTES.tlc
  robot command CifOut7 14 >/dev/null
  text=$(robot wait-dialog CifOut 60000) || fail "no closing message"
  echo "$text" | grep -q "Completed" || fail "closing message: $text"
  robot list-lines "Creating NOTES.cif" 1020 | grep "Path Ends Extended" >shown.txt || fail "no notes listed"
  run_lists 1 >/dev/null
  robot press CifOut OK >/dev/null
  gone CifOut
  robot close CifOut7 >/dev/null
  wait_gone "$pid" 20 || fail "CifOut did not close"
  tr -d '\r' <CifOut.log | grep "Path Ends Extended" >logged.txt
  [ "$(wc -l <logged.txt)" -eq 400 ] || fail "log holds $(wc -l <logged.txt) notes, not 400"
  cmp -s shown.txt logged.txt || fail "the list is not the log's notes: $(diff shown.txt logged.txt | head -5)"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "ok: $case_name"
