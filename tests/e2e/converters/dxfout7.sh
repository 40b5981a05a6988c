#!/usr/bin/env bash
# DXFOUT7.EXE under Wine: Go is refused before Setup and Layers; after them
# it writes the DXF file and reports its byte count, the bytes equal to the
# native engine's; a confirmed Cancel ends the run as aborted.
#   dxfout7.sh <case> <native dxfout_write>
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/writer_lib.sh"

case_name="${1:?case}"
native="${2:?native writer}"
dir=$(work_folder "dxfout7_$case_name")
cp "$QUIL_SOURCE"/tests/fixtures/converters/gdsout/* "$dir/"
cd "$dir" || fail "no work folder"

# The closing message of a run, every geometry question on the way answered
# OK (the native writer answers alike); prints it.
closing() {
  local start=$SECONDS q text
  while [ $((SECONDS - start)) -lt 120 ]; do
    if q=$(robot dialog-text "Warning ..." 2>/dev/null); then
      echo "$q" | grep -q "or Cancel Conversion?" || fail "question: $q"
      # The next question may follow at once under the same caption.
      robot press "Warning ..." OK >/dev/null
      sleep 0.3
      continue
    fi
    if text=$(robot dialog-text DxfOut 2>/dev/null) && echo "$text" | grep -q -E "Completed|Aborted"; then
      printf '%s\n' "$text"
      return 0
    fi
    sleep 0.3
  done
  return 1
}

case "$case_name" in
dialogs)
  start_window DXFOUT7.EXE DxfOut7
  go_refused DxfOut7
  [ -e TOP.dxf ] && fail "a DXF file was written"
  setup_and_layers DxfOut7 "met1     1"
  robot command DxfOut7 14 >/dev/null
  text=$(closing) || fail "no closing message"
  echo "$text"
  size=$(stat -c %s TOP.dxf)
  echo "$text" | grep -q "Completed ... $size Bytes in DXF File" || fail "closing message: $text (file $size)"
  robot press DxfOut OK >/dev/null
  dialog_gone DxfOut 60 || fail "the closing message stays"
  robot close DxfOut7 >/dev/null
  wait_gone "$pid" 20 || fail "DxfOut did not close"
  grep -q "TLC to DXF Conversion Log" DxfOut.log || fail "log header missing"
  grep -q "^ftr=1-7" DxfOut.usf || fail "the layer table's choice is not kept: $(grep ftr= DxfOut.usf)"
  # The native engine on a copy, with the filter the LAYERS dialog made.
  mkdir native && cp TOP.tlc SUB.tlc LEAF.tlc native/
  (cd native && "$native" TOP.tlc ftr=1-7 >/dev/null 2>&1) || fail "native writer failed"
  cmp TOP.dxf native/TOP.dxf || fail "Wine and native DXF files differ"
  ;;
abort)
  wide_cell 10000
  echo old >WIDE.dxf
  cancelled_run DXFOUT7.EXE DxfOut7 DxfOut WIDE.dxf "Aborting Conversion ... OK ?"
  [ "$(cat WIDE.dxf)" = old ] || fail "an aborted run replaced the DXF file"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "ok: $case_name"
