#!/usr/bin/env bash
# The shell's configuration dialogs from their panel buttons, on the sample
# drawing's TOP (a solid VIA box of layer 8 at 0,12000, the hatched METAL2
# rail of layer 9 past -4650,12000):
#   view REF   View, Clear All, VIA ticked: the via keeps its colour, the
#              rail is gone, the setup file's view text of rank 3 says 8
#   attr REF   Attr, the VIA box, "b": the via is drawn in palette colour 9
#   layr       Layr picks METAL2: the drawing layer is 9 (pane and setup),
#              and a box added then is saved on layer 9;
#              Grid turns its button's check with the grid flag
#   open       Open, Clear All, METAL2 ticked: a "get" over the whole cell
#              takes only the four METAL2 paths; the open text says 9
#   clyr       the via at 0,12000 taken by "get", Clyr picks METAL2: the
#              saved cell holds that box on layer 9
#   cnfg REF   Cnfg shows every text whole (build/native/e2e/quil7_cnfg.png);
#              its layer list: a line added and saved reaches the setup
#              file; COLORS refuses 300, then Apply recolours the via
#   help       F1 held on the View button: no layer table, the trace shows
#              the topic and Help, which finds no help program where the
#              editor runs; the same on System Mode's Organize
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/quil7_lib.sh"

case_name="${1:?case}"
REF="${2:-}"
dir=$(sample_drawing "quil7_shelldlg_$case_name")
editor_start "$dir"
editor_ready
trace_wait '^draw ' 1 || fail "nothing drawn: $(cat "$TRACE")"
trace_settle || fail "the editor kept writing its trace"

# redraw_after N: waits for a redraw beyond the N counted before.
redraw_after() { trace_wait '^draw ' $(($1 + 1)) || fail "no redraw: $(tail -n5 "$TRACE")"; }

# usf: the setup file without its line ends' carriage returns.
usf() { tr -d '\r' <"$dir/QUIL7.USF"; }

# blocks: the via's pixel and the brightest components around the rail's
# end, from a screenshot of the drawing as it stands.
blocks() {
  mouse_off
  local shot ox oy line cx cy width area togs
  ref_shot "quil7_shelldlg_$case_name"
  "$REF" "$dir" TOP "$cx" "$cy" "$width" "$area" "$togs" - "$shot.ppm" "$ox" "$oy" 0 12000 -4650 12000 |
    awk '$1 == "at" && $2 == 0 { print "via:", $8, $9, $10 } $1 == "at" && $2 != 0 { print "rail:", $12, $13, $14 }'
}

zoom_top() {
  zoom_to "-6.5,-5.5 26.5,15.75"
  trace_settle || fail "the editor kept writing its trace"
}

case "$case_name" in
view)
  zoom_top
  before=$(blocks)
  note "before: $before"
  echo "$before" | grep -q '^via: 255 0 255$' || fail "via before View: $before"
  echo "$before" | grep -q '^rail: 255 255 ' || fail "rail before View: $before"
  n=$(trace_count '^draw ')
  button 161
  robot_wait 60 wait-dialog "Layer Table" >/dev/null || fail "no LYRTABLE from View"
  robot get-text "Layer Table" 2014 | grep -qx "View Table 1" || fail "title: $(robot get-text "Layer Table" 2014)"
  robot click "Layer Table" "Clear All" >/dev/null || fail "no Clear All"
  robot click "Layer Table" "VIA      8" >/dev/null || fail "no VIA box: $(robot buttons "Layer Table")"
  robot buttons "Layer Table" | grep -q "Cancel.*disabled" || fail "Cancel is not disabled: $(robot buttons "Layer Table")"
  robot press "Layer Table" OK >/dev/null
  dialog_gone "Layer Table" 30 || fail "LYRTABLE stayed"
  redraw_after "$n"
  trace_settle || fail "the editor kept writing its trace"
  after=$(blocks)
  note "after: $after"
  echo "$after" | grep -q '^via: 255 0 255$' || fail "via after View: $after"
  echo "$after" | grep -q '^rail: 0 0 0$' || fail "rail after View: $after"
  usf | grep -q '^viewstr3=8 *$' || fail "view text: $(usf | grep '^viewstr3=')"
  usf | grep -q '^openstr3=1-14 *$' || fail "open text changed: $(usf | grep '^openstr3=')"
  ;;
attr)
  zoom_top
  n=$(trace_count '^draw ')
  button 104
  robot_wait 60 wait-dialog "Attr  (Layer Attributes)" >/dev/null || fail "no ATTR from Attr"
  robot click "Attr  (Layer Attributes)" "VIA      8" >/dev/null || fail "no VIA box"
  robot click "Attr  (Layer Attributes)" "b" >/dev/null || fail "no b button"
  trace_wait '^attr layer 8 colour 9 fill 13 dash 0$' 1 || fail "b did not colour layer 8: $(tail -n3 "$TRACE")"
  robot press "Attr  (Layer Attributes)" OK >/dev/null
  dialog_gone "Attr  (Layer Attributes)" 30 || fail "ATTR stayed"
  redraw_after "$n"
  trace_settle || fail "the editor kept writing its trace"
  # Palette colour 9 of the sample: 16719904 = red 32, green 32, blue 255.
  after=$(blocks)
  echo "$after" | grep -q '^via: 32 32 255$' || fail "via after Attr: $after"
  usf | grep -q '^attr8=9 13 0$' || fail "setup: $(usf | grep '^attr8=')"
  ;;
layr)
  button 131
  robot_wait 60 wait-dialog "Layer Table" >/dev/null || fail "no LYRTABLE from Layr"
  robot get-text "Layer Table" 2014 | grep -qx "Layer Table 1" || fail "title: $(robot get-text "Layer Table" 2014)"
  robot buttons "Layer Table" | grep -q "Clear All.*disabled" || fail "Clear All not disabled when picking"
  robot click "Layer Table" "METAL2   9" >/dev/null || fail "no METAL2 box"
  robot press "Layer Table" OK >/dev/null
  dialog_gone "Layer Table" 30 || fail "LYRTABLE stayed"
  wait_pane 603 'Layr= METAL2 (9)' || fail "pane 603: '$(robot ctl-text QUIL7 603)'"
  # A box added now is drawn on METAL2: the saved cell, read back by the
  # project's independent TLC reader, holds it on layer 9.
  robot copydata QUIL7 "add 40 40 41 41" >/dev/null || fail "add not delivered"
  trace_wait '^line key add 40 40 41 41$' 1 || fail "add did not run: $(tail -n5 "$TRACE")"
  robot command QUIL7 18 >/dev/null
  robot_wait 60 wait-dialog "Save Cell" >/dev/null || fail "no Save Cell dialog"
  robot press "Save Cell" OK >/dev/null
  dialog_gone "Save Cell" 30 || fail "Save Cell stayed"
  wait_file "$dir/TOP.tlc" 30 ' 40000 40000 41000 41000' || fail "the box was not saved"
  got=$(python3 - "$QUIL_SOURCE/tests/unit/converters/outside" "$dir" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import tlcflat
print(" ".join(str(b[0]) for b in tlcflat.read_cell(sys.argv[2], "TOP")["boxes"] if b[1:] == (40000, 40000, 41000, 41000)))
EOF
)
  [ "$got" = 9 ] || fail "the added box's layers: '$got', want 9"
  # The Grid button's check follows the grid display flag.
  g=$(robot ctl-check QUIL7 128)
  button 128
  n=0
  until [ "$(robot ctl-check QUIL7 128)" = "$((1 - g))" ]; do
    [ $n -ge 50 ] && fail "Grid button check stays $g"
    sleep 0.2
    n=$((n + 1))
  done
  editor_close
  usf | grep -q '^bplayer=9$' || fail "setup: $(usf | grep '^bplayer=')"
  exit 0
  ;;
open)
  button 135
  robot_wait 60 wait-dialog "Layer Table" >/dev/null || fail "no LYRTABLE from Open"
  robot get-text "Layer Table" 2014 | grep -qx "Open Table 1" || fail "title: $(robot get-text "Layer Table" 2014)"
  robot click "Layer Table" "Clear All" >/dev/null || fail "no Clear All"
  robot click "Layer Table" "METAL2   9" >/dev/null || fail "no METAL2 box"
  robot press "Layer Table" OK >/dev/null
  dialog_gone "Layer Table" 30 || fail "LYRTABLE stayed"
  usf | grep -q '^openstr3=9 *$' || fail "open text: $(usf | grep '^openstr3=')"
  usf | grep -q '^viewstr3=1-14 *$' || fail "view text changed: $(usf | grep '^viewstr3=')"
  robot copydata QUIL7 "get -10 -10 35 20" >/dev/null || fail "get not delivered"
  trace_wait '^line key get -10 -10 35 20$' 1 || fail "get did not run: $(tail -n5 "$TRACE")"
  wait_pane 602 '^ Active: 0 Cells  0 Boxes  4 Paths  0 Text ' || fail "pane 602 after get: '$(robot ctl-text QUIL7 602)'"
  ;;
clyr)
  robot copydata QUIL7 "get -0.6 11.4 0.6 12.6" >/dev/null || fail "get not delivered"
  trace_wait '^line key get -0.6 11.4 0.6 12.6$' 1 || fail "get did not run: $(tail -n5 "$TRACE")"
  button 108
  robot_wait 60 wait-dialog "Layer Table" >/dev/null || fail "no LYRTABLE from Clyr"
  robot click "Layer Table" "METAL2   9" >/dev/null || fail "no METAL2 box"
  robot press "Layer Table" OK >/dev/null
  dialog_gone "Layer Table" 30 || fail "LYRTABLE stayed"
  sleep 1
  robot command QUIL7 18 >/dev/null
  robot_wait 60 wait-dialog "Save Cell" >/dev/null || fail "no Save Cell dialog"
  robot press "Save Cell" OK >/dev/null
  dialog_gone "Save Cell" 30 || fail "Save Cell stayed"
  wait_file "$dir/TOP.tlc" 30 '^9 -500 11500 500 12500' || fail "the via did not move: $(grep -A1 '<B>' "$dir/TOP.tlc" | head -4)"
  [ "$(awk '/<B>/{getline; print $1}' "$dir/TOP.tlc" | grep -c '^8$')" = 9 ] || fail "other boxes moved too"
  ;;
cnfg)
  zoom_top
  button 111
  cnfg=$(cnfg_dialog) || fail "no CNFG from Cnfg: $(robot ctl-text QUIL7 600) / $(robot dialogs)"
  robot ctl-text QUIL7 600 | grep -q "not available" && fail "Cnfg: $(robot ctl-text QUIL7 600)"
  # Every label and box text shows whole in the dialog's own font.
  screenshot "$QUIL_E2E_STATE/quil7_cnfg.png"
  clipped=$(robot clipped "$cnfg") || fail "CNFG clips its texts: $clipped"
  robot press "$cnfg" "Layers" >/dev/null || fail "no Layers button in '$cnfg': $(robot dialogs | head -n 5)"
  robot_wait 60 wait-dialog "Edit List" >/dev/null || fail "no EDLIST from Layers"
  robot get-text "Edit List" 1228 | grep -qx "Layers" || fail "heading: $(robot get-text "Edit List" 1228)"
  robot set-text "Edit List" 1229 "  NEWLYR 20" >/dev/null
  robot click "Edit List" "Add" >/dev/null || fail "no Add"
  robot press "Edit List" Save >/dev/null
  dialog_gone "Edit List" 30 || fail "EDLIST stayed: $(robot dialogs)"
  robot press "$cnfg" "Colors" >/dev/null || fail "no Colors button"
  robot_wait 60 wait-dialog "Color Definitions" >/dev/null || fail "no COLORS"
  # Magenta (palette 13, the via's colour) is row 11: fields 1530..1532.
  [ "$(robot get-text "Color Definitions" 1530)" = 255 ] || fail "magenta red: $(robot get-text "Color Definitions" 1530)"
  n=$(trace_count '^draw ')
  robot set-text "Color Definitions" 1530 300 >/dev/null
  robot press "Color Definitions" Apply >/dev/null
  # Refused by the field's row and column, over the dialog.
  said=$(robot_wait 30 -lacks 1530 wait-dialog "Color Definitions") || fail "300 was not refused"
  echo "$said" | grep -qF 'Magenta R must be a Whole Number from 0 to 255: "300"' || fail "COLORS said: $said"
  robot -lacks 1530 press "Color Definitions" OK >/dev/null
  [ "$(trace_count '^colors applied')" = 0 ] || fail "300 was applied"
  for f in "1530 0" "1531 255" "1532 0"; do
    set -- $f
    robot set-text "Color Definitions" "$1" "$2" >/dev/null
  done
  robot press "Color Definitions" Apply >/dev/null
  trace_wait '^colors applied' 1 || fail "Apply did not store"
  redraw_after "$n"
  trace_settle || fail "the editor kept writing its trace"
  after=$(blocks)
  note "after: $after"
  echo "$after" | grep -q '^via: 0 255 0$' || fail "via after Apply: $after"
  robot press "Color Definitions" OK >/dev/null
  dialog_gone "Color Definitions" 30 || fail "COLORS stayed"
  robot press "$cnfg" OK >/dev/null
  dialog_gone "$cnfg" 30 || fail "CNFG stayed"
  sleep 1
  usf | grep -q '^layer=NEWLYR 20$' || fail "layer list: $(usf | grep '^layer=' | tail -n2)"
  [ "$(usf | grep -c '^layer=')" = 15 ] || fail "layer lines: $(usf | grep -c '^layer=')"
  usf | grep -q '^scnrgb13=65280$' || fail "colour: $(usf | grep '^scnrgb13=')"
  ;;
help)
  # The help program is looked for in \Quil7 of the editor's drive only.
  no_help() {
    robot_wait 30 wait-dialog "Error ..." | grep -qF "Can't Find Help" || fail "no help-missing message"
    robot press "Error ..." OK >/dev/null
    dialog_gone "Error ..." 30 || fail "the message stayed"
  }
  robot key-hold 0x70 8000 >/dev/null &
  hold=$!
  key_down 0x70 8 || fail "F1 never held"
  button 161
  trace_wait '^help topic 161 View$' 1 || fail "no topic: $(tail -n5 "$TRACE")"
  trace_wait '^help View$' 1 || fail "Help did not get the topic: $(tail -n5 "$TRACE")"
  no_help
  wait "$hold"
  robot wait-dialog "Layer Table" 2000 >/dev/null 2>&1 && fail "View ran under F1"
  # The topic goes with that one Help: the Help button alone has none.
  button 10
  trace_wait '^help$' 1 || fail "plain Help: $(tail -n5 "$TRACE")"
  no_help
  # System Mode's buttons: Organize under F1 only posts its topic.
  robot command QUIL7 13 >/dev/null
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  robot key-hold 0x70 8000 >/dev/null &
  hold=$!
  key_down 0x70 8 || fail "F1 never held"
  robot press "System Mode" Organize >/dev/null
  trace_wait '^help topic 208 Organize$' 1 || fail "no Organize topic: $(tail -n5 "$TRACE")"
  trace_wait '^help Organize$' 1 || fail "Help did not get Organize: $(tail -n5 "$TRACE")"
  no_help
  wait "$hold"
  [ -z "$(robot get-text "System Mode" 1001 | tr -d '\r')" ] || fail "Organize ran: $(robot get-text "System Mode" 1001)"
  robot press "System Mode" Exit >/dev/null
  dialog_gone "System Mode" 30 || fail "System Mode stayed"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
editor_close
