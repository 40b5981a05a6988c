#!/usr/bin/env bash
# The cell and measuring commands in the editor, from their panel buttons
# and dialogs, on a cell built by lines from another program (WM_COPYDATA):
#   cells    Smsh of an instance placed at orientation 3, Sort, Udup, Ccel,
#            Copy to a new cell; each saved cell, read back with the
#            project's independent TLC reader, is what cell_expect.py
#            computes from the sample drawing's own files.
#   measure  Res over a wire 100 units long and 10 wide (sheet 20, end 5,
#            corner 1): pane 602 reads " dR=0   R=205"; a second press of
#            Res opens its dialog again; Cap of a 10 x 5 polygon's area.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../harness.sh"
source "$here/../editor/quil7_lib.sh"

case_name="${1:?case}"
dir=$(sample_drawing "quil7cell_$case_name")
# An empty cell NEWC of rank 3 is current.
newc_current "$dir"
sed -i 's/^objname=.*/objname=B/' "$dir/QUIL7.USF"
sed -i '/^res=/d' "$dir/QUIL7.USF"
echo "res=20 5 1 0.01 wire" >>"$dir/QUIL7.USF"

editor_start "$dir"
editor_ready
trace_wait '^load NEWC' 1 || fail "NEWC was not loaded: $(cat "$TRACE")"

# script LINES...: the lines run as a script through the CMD dialog (lines
# that would open a dialog from another program's line, Obj and Wdth).
script() {
  printf '%s\n' "$@" >"$dir/lines.txt"
  robot post QUIL7 1025 77 0 >/dev/null  # Cmd
  robot wait-dialog "Command Line" 10000 >/dev/null || fail "no CMD dialog"
  robot set-text "Command Line" 1325 lines.txt >/dev/null || fail "no script box: $(robot dialogs)"
  robot press "Command Line" "Run Script" >/dev/null || fail "no Run Script button"
  dialog_gone "Command Line" 10 || fail "CMD stays"
  sleep 0.5
  trace_settle || fail "the script kept running: $(tail -5 "$TRACE")"
}
started() { trace_wait "^start $1" "${2:-1}" || fail "$1 did not start: $(tail -5 "$TRACE")"; }
save() {
  robot click-id QUIL7 18 >/dev/null || fail "no Save button on the tool strip"
  robot wait-dialog "Save Cell" 10000 >/dev/null || fail "no SCELL dialog"
  robot press "Save Cell" OK >/dev/null
  dialog_gone "Save Cell" 10 || fail "SCELL stays"
  sleep 0.5
  mkdir -p "$dir/$1" && cp "$dir/NEWC.tlc" "$dir/$1/"
}
# pane_reads ID TEXT: waits until the pane shows the text.
pane_reads() {
  local n=0
  while [ "$(robot ctl-text QUIL7 "$1")" != "$2" ]; do
    [ $n -ge 50 ] && fail "pane $1 reads '$(robot ctl-text QUIL7 "$1")'"
    sleep 0.2
    n=$((n + 1))
  done
}
expect() { python3 "$here/cell_expect.py" "$dir" "$@" >&2 || fail "$1: the saved cell is not as expected"; }

case "$case_name" in
cells)
  script "obj INV" "add 1 2 3" "obj b" "add 20 20 21 21" "add 21 20 20 21" "add 30 30 30 31"
  key "cget -10 -10 20 20"
  button 150  # Smsh
  robot wait-dialog "Smash" 10000 >/dev/null || fail "no SMSH dialog"
  robot press "Smash" OK >/dev/null
  dialog_gone "Smash" 10 || fail "SMSH stays"
  started Smsh
  save smashed
  expect smashed
  button 152  # Sort
  started Sort
  button 160  # Udup
  started Udup
  save unduped
  expect unduped
  # The NMOS placed by INV becomes a PMOS.
  key "cget -1.5 -1.5 3.5 5.5"
  button 106  # Ccel
  robot wait-dialog "Change Cell" 10000 >/dev/null || fail "no CCEL dialog"
  robot set-text "Change Cell" 106 PMOS >/dev/null || fail "Change Cell field 106 not set"
  robot press "Change Cell" OK >/dev/null
  dialog_gone "Change Cell" 10 || fail "CCEL stays"
  save changed
  expect changed
  # Everything copied to a new cell, one unit to the right.
  key "aget -100 -100 100 100"
  button 112  # Copy
  robot wait-dialog "Copy Cell" 10000 >/dev/null || fail "no COPY dialog"
  robot set-text "Copy Cell" 2022 CPY1 >/dev/null || fail "Copy Cell field 2022 not set"
  robot set-text "Copy Cell" 2023 abc >/dev/null || fail "Copy Cell field 2023 not set"
  robot press "Copy Cell" OK >/dev/null
  # Refused by name over the dialog, which stays.
  said=$(robot_wait 30 -lacks 2023 wait-dialog "Copy Cell") || fail "a non-numeric offset was not said"
  echo "$said" | grep -qF 'X Offset is Not a Number: "abc"' || fail "Copy Cell said: $said"
  robot -lacks 2023 press "Copy Cell" OK >/dev/null
  robot -has 2023 dialog-text "Copy Cell" >/dev/null 2>&1 || fail "a non-numeric offset closed COPY"
  robot -has 2023 set-text "Copy Cell" 2023 1 >/dev/null || fail "Copy Cell field 2023 not set"
  robot press "Copy Cell" OK >/dev/null
  robot wait-dialog "Copy" 10000 >/dev/null || fail "Copy said nothing: $(robot dialogs)"
  robot dialog-text "Copy" | grep -q "Copied" || fail "Copy did not say Copied: $(robot dialog-text "Copy")"
  robot press "Copy" OK >/dev/null
  dialog_gone "Copy" 10 || fail "the Copy box stays"
  wait_file "$dir/CPY1.tlc" 10 CPY1 || fail "no CPY1.tlc"
  expect copied
  ;;
measure)
  script "obj p" "wdth 0.01" "add 0 0" "add 0.1 0" "aput"
  key "get -1 -1 1 1"
  button 145  # Res
  robot wait-dialog "Resistance" 10000 >/dev/null || fail "no RES dialog"
  robot press "Resistance" Continue >/dev/null
  dialog_gone "Resistance" 10 || fail "RES stays"
  pane_reads 602 " dR=0   R=205"
  button 145  # the second press asks again
  robot wait-dialog "Resistance" 10000 >/dev/null || fail "a second Res press did not open RES"
  robot press "Resistance" Cancel >/dev/null
  dialog_gone "Resistance" 10 || fail "RES stays"
  script "aput" "wdth 0" "add 0 0.1" "add 0.01 0.1" "add 0.01 0.105" "add 0 0.105" "add 0 0.1" "aput"
  key "aput"
  key "get -0.001 0.099 0.011 0.106"
  button 105  # Cap
  robot wait-dialog "Capacitance" 10000 >/dev/null || fail "no CAP dialog"
  robot set-text "Capacitance" 1296 2e6 >/dev/null || fail "Capacitance field 1296 not set"
  robot set-text "Capacitance" 2029 aF >/dev/null || fail "Capacitance field 2029 not set"
  robot press "Capacitance" Continue >/dev/null
  dialog_gone "Capacitance" 10 || fail "CAP stays"
  # 50 square units at 1000 units a micrometre: 5e-5 um^2 x 2e6 = 100.
  pane_reads 602 " dC=100   C=100 aF"
  key "aput"
  save measured  # the wires stay; closing asks nothing
  ;;
labels)
  # The texts of the cell and measuring dialogs and their buttons: each
  # dialog read through the robot, then cancelled.
  script "obj INV" "add 1 2 3"
  key "aget -100 -100 100 100"
  # has CAPTION TEXT: the dialog shows the text in one of its controls.
  has() {
    robot_wait 30 wait-dialog "$1" >/dev/null || fail "no '$1' dialog: $(robot dialogs)"
    robot dialog-text "$1" | grep -qF -- "$2" || fail "'$1' lacks '$2': $(robot dialog-text "$1")"
  }
  cancel() {
    robot press "$1" Cancel >/dev/null
    dialog_gone "$1" 10 || fail "'$1' stays"
  }
  button 150  # Smsh
  has "Smash" "Active  Cells will Smash to Boxes, Paths, Text and Lower Cells"
  has "Smash" "Active Boxes, Poly and Text Smash as Checked"
  cancel "Smash"
  button 106  # Ccel
  has "Change Cell" "Change to Cell"
  cancel "Change Cell"
  button 112  # Copy
  has "Copy Cell" "Cellname"
  has "Copy Cell" "Old Cellname Appends to that Cell"
  has "Copy Cell" "New Cellname Creates a New Cell"
  cancel "Copy Cell"
  button 111  # Cnfg
  has "Cnfg  (Drawing Configuration)" "Undup Before Saving Cell"
  cancel "Cnfg  (Drawing Configuration)"
  # RES: the labels, and the row buttons show the short form of the row,
  # stopping at row 1.
  button 145  # Res
  has "Resistance" "Manual R (ohms/sq)"
  has "Resistance" "Auto R Param No."
  robot get-text "Resistance" 1233 | grep -q '^SheetRes=20' || fail "RES row: $(robot get-text "Resistance" 1233)"
  robot press "Resistance" ">" >/dev/null
  [ "$(robot get-text "Resistance" 2032)" = 2 ] || fail "> left row $(robot get-text "Resistance" 2032)"
  robot get-text "Resistance" 1233 | grep -q '^R/sq=' || fail "> shows: $(robot get-text "Resistance" 1233)"
  for _ in 1 2 3; do robot press "Resistance" "<" >/dev/null; done
  [ "$(robot get-text "Resistance" 2032)" = 1 ] || fail "< went below row 1: $(robot get-text "Resistance" 2032)"
  robot get-text "Resistance" 1233 | grep -q '^R/sq=20' || fail "< shows: $(robot get-text "Resistance" 1233)"
  cancel "Resistance"
  # CAP: the labels; the value of the kind chosen is the one enabled.
  button 105  # Cap
  has "Capacitance" "Area C/sq phys unit"
  has "Capacitance" "Fringe C/phys unit"
  has "Capacitance" "C units"
  # values AREA FRINGE: the states of the two value fields.
  values() {
    local id want
    for id in 1296 1239; do
      [ "$id" = 1296 ] && want=$1 || want=$2
      [ "$(robot state "Capacitance" $id)" = "$want shown" ] || fail "field $id: $(robot state "Capacitance" $id)"
    done
  }
  values enabled disabled
  robot click "Capacitance" Fringe >/dev/null || fail "no Fringe button"
  sleep 0.3
  values disabled enabled
  cancel "Capacitance"
  # SHOWLIST: the back button names the cell it goes back to.
  key "aput"
  button 115  # Show
  if robot wait-dialog "Confirm Save ..." 5000 >/dev/null 2>&1; then
    robot press "Confirm Save ..." Yes >/dev/null
  fi
  list="Double Click on Lesser Cellname to Show Cell"
  robot_wait 30 wait-dialog "$list" >/dev/null || fail "no SHOWLIST: $(robot dialogs)"
  [ "$(robot get-text "$list" 2039)" = " <--" ] || fail "back button at the top: '$(robot get-text "$list" 2039)'"
  row=$(robot list-lines "$list" 1006 | grep -n ' INV$' | head -n1 | cut -d: -f1)
  [ -n "$row" ] || fail "INV is not listed: $(robot list-lines "$list" 1006)"
  robot list-pick "$list" 1006 $((row - 1)) >/dev/null || fail "INV not picked"
  # back_reads TEXT: waits until the back button reads the text.
  back_reads() {
    local n=0
    while [ "$(robot get-text "$list" 2039)" != "$1" ]; do
      [ $n -ge 50 ] && fail "back button reads '$(robot get-text "$list" 2039)', not '$1'"
      sleep 0.2
      n=$((n + 1))
    done
  }
  back_reads "NEWC <--"  # showing INV
  robot press "$list" "NEWC <--" >/dev/null
  back_reads " <--"
  cancel "$list"
  exit 0
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
editor_close
