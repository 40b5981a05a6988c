#!/usr/bin/env bash
# README.md's "Your own drawing" under Wine, as a newcomer follows it: its two
# command lines, read from the README and run as written (the README's home
# folder, ~ or \home\me, is this test's), the start-up steps that make an
# empty folder a drawing, the new cell it asks for, the layers defined in
# Cnfg and at once usable, and the editor started on a named cell file.
#   own_drawing.sh [README]
source "$(dirname "$0")/../harness.sh"
source "$QUIL_SOURCE/tests/e2e/editor/quil7_lib.sh"

readme="${1:-$QUIL_SOURCE/README.md}"
# The indented lines of the paragraph, one a line.
lines=$(awk '/^\*\*Your own drawing\.\*\*/ {on = 1; next} on && /^\*\*/ {exit} on && /^    [^ ]/ {sub(/^    /, ""); print}' "$readme")
[ "$(wc -l <<<"$lines")" = 2 ] || fail "README.md: \"Your own drawing\" gives not two command lines: $lines"
start_line=$(sed -n 1p <<<"$lines")
cell_line=$(sed -n 2p <<<"$lines")

home=$(work_folder readme_home)
winhome="Z:$(tr / '\\' <<<"$home")"
TRACE="$home/quil7.trace"

# run_line LINE: a README line run by bash as a user's shell runs it, with
# the README's $wine and $Q; the editor it starts becomes EDITOR_PID.
run_line() {
  local line="${1//'Z:\home\me'/"$winhome"}" sh n=0
  rm -f "$TRACE"
  HOME="$home" wine="$WINE" Q="$QUIL_BIN" QUIL7_TRACE="$TRACE" bash -c "$line" \
    >"$QUIL_E2E_STATE/own_drawing.out" 2>&1 </dev/null &
  sh=$!
  QUIL_PIDS="$QUIL_PIDS $sh"
  # The shell becomes the editor (bash runs a line's last command in its
  # own process) or runs it as its child: that one is ended by its id too.
  until EDITOR_PID=$(tr '\0' ' ' <"/proc/$sh/cmdline" 2>/dev/null | grep -q 'QUIL7\.EXE' && echo "$sh" ||
    pgrep -P "$sh" | head -n1) && [ -n "$EDITOR_PID" ]; do
    kill -0 "$sh" 2>/dev/null || fail "\"$1\" ended: $(cat "$QUIL_E2E_STATE/own_drawing.out")"
    [ $n -ge 300 ] && fail "\"$1\" started no editor"
    sleep 0.1
    n=$((n + 1))
  done
  QUIL_PIDS="$EDITOR_PID $QUIL_PIDS"
}

# The boxes the editor shows in an empty folder, in turn, as the README
# names them (a caption, or the question's text): each must be named, in
# this order.
para=$(awk '/^\*\*Your own drawing\.\*\*/ {on = 1} on && /^    / {exit} on' "$readme" | tr '\n' ' ' | tr -s ' ')
rest=$para
for named in "QUIL 7 Startup" "Make it into an EMPTY Drawing Folder ?" "New Drawing Folder" "Empty Drawing" \
  "Load Cell" "New Cell Rank"; do
  [[ "$rest" == *"\"$named\""* ]] || fail "README.md's own drawing does not name \"$named\" where the editor shows it: $para"
  rest=${rest#*"\"$named\""}
done

note "$start_line"
run_line "$start_line"
# An empty folder: "QUIL 7 Startup", OK, Yes to the question, OK, OK to the
# note of an empty drawing.
robot_wait 180 wait-dialog "QUIL 7 Startup" >/dev/null || fail "no \"QUIL 7 Startup\" in the empty folder"
robot press "QUIL 7 Startup" OK >/dev/null
robot_wait 60 wait-dialog "Drawing Folder ?" | grep -qF "Make it into an EMPTY Drawing Folder ?" ||
  fail "no question to make the folder a drawing: $(robot dialogs)"
robot press "Drawing Folder ?" Yes >/dev/null
robot_wait 60 wait-dialog "New Drawing Folder" >/dev/null || fail "no note of the new drawing"
robot press "New Drawing Folder" OK >/dev/null
robot_wait 60 wait-dialog "Empty Drawing" >/dev/null || fail "no \"Empty Drawing\" note: $(robot dialogs)"
robot dialogs | grep -qx "dialog: Load Cell" && fail "\"Load Cell\" asks before \"Empty Drawing\" is answered"
robot press "Empty Drawing" OK >/dev/null
editor_ready
[ "$(tr -d '\r' <"$home/chip/QUIL7.CRF")" = 0 ] || fail "~/chip is no empty drawing: $(ls "$home/chip")"

# The editor asks for a cell to load at once: a cell name, its rank.
robot_wait 60 wait-dialog "Load Cell" >/dev/null || fail "no cell asked for in the new drawing: $(robot dialogs)"
robot set-text "Load Cell" 1004 TOP >/dev/null
robot press "Load Cell" OK >/dev/null
robot_wait 30 wait-dialog "New Cell Rank" >/dev/null || fail "no rank asked for the new cell"
robot set-text "New Cell Rank" 1005 1 >/dev/null
robot press "New Cell Rank" OK >/dev/null
wait_no_dialog "New Cell Rank"
wait_title TOP || fail "title '$(robot title QUIL7)', not on TOP"

# Cnfg, Layers, the name and number and Add, Save, OK.
button 111
cnfg=$(cnfg_dialog) || fail "no Cnfg dialog: $(robot dialogs)"
robot press "$cnfg" Layers >/dev/null || fail "no Layers button in \"$cnfg\""
robot_wait 30 wait-dialog "Edit List" >/dev/null || fail "no layer list after Layers"
robot set-text "Edit List" 1229 "METAL1 7" >/dev/null
robot click "Edit List" Add >/dev/null || fail "no Add in the layer list"
robot press "Edit List" Save >/dev/null || fail "no Save in the layer list"
wait_no_dialog "Edit List"
robot press "$cnfg" OK >/dev/null
wait_no_dialog "$cnfg"
tr -d '\r' <"$home/chip/QUIL7.USF" | grep -qx 'layer=METAL1 7' ||
  fail "METAL1 7 not defined: $(grep '^layer=' "$home/chip/QUIL7.USF")"

# At once: METAL1 is in Layr's table, and a box drawn on it is picked by
# Get and saved.
button 131
robot_wait 30 wait-dialog "Layer Table" >/dev/null || fail "no layer table from Layr"
robot click "Layer Table" "METAL1   7" >/dev/null || fail "METAL1 not in Layr's table: $(robot dialog-text "Layer Table")"
robot press "Layer Table" OK >/dev/null
wait_no_dialog "Layer Table"
for l in "add 0 0 1 1" "get -1 -1 2 2"; do key "$l"; done
wait_pane 602 '^ Active: 0 Cells  1 Boxes' || fail "the box on METAL1 is not picked: '$(robot ctl-text QUIL7 602)'"
robot command QUIL7 18 >/dev/null
robot_wait 30 wait-dialog "Save Cell" >/dev/null || fail "no Save Cell dialog"
robot press "Save Cell" OK >/dev/null
wait_no_dialog "Save Cell"
wait_file "$home/chip/TOP.tlc" 30 '^7 0 0 1000 1000' || fail "TOP.tlc holds no box on layer 7: $(cat "$home/chip/TOP.tlc")"
editor_close

# The cell file named from another folder: the editor opens its folder and cell.
note "$cell_line"
cd "$QUIL_E2E_STATE" || fail "no state folder"
run_line "$cell_line"
editor_ready
grep -q "^ready .*chip" "$TRACE" || fail "not in the cell's folder: $(grep '^ready' "$TRACE")"
wait_title TOP || fail "title '$(robot title QUIL7)', not on TOP"
editor_close
note "ok: README's own drawing, as written"
