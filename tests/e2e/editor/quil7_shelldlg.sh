#!/usr/bin/env bash
# The shell's configuration dialogs from their panel buttons, on the sample
# drawing's TOP (a solid VIA box of layer 8 at 0,12000, the hatched METAL2
# rail of layer 9 past -4650,12000):
#   view REF   View, Clear All, VIA ticked: the via keeps its colour, the
#              rail is gone, the setup file's view text of rank 3 says 8
#   attr REF   Attr, the VIA box, "b": the via is drawn in palette colour 9
#   layr       Layr picks METAL2: the drawing layer is 9 (pane and setup)
#   help       F1 held on the View button: no layer table, the trace shows
#              the topic and Help
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/quil7_lib.sh"

case_name="${1:?case}"
REF="${2:-}"
dir=$(sample_drawing "quil7_shelldlg_$case_name")
editor_start "$dir"
robot_wait 60 wait-class QUIL7 >/dev/null || fail "editor window did not appear"
editor_ready
trace_wait '^draw ' 1 || fail "nothing drawn: $(cat "$TRACE")"
trace_settle || fail "the editor kept writing its trace"

button() { robot click-id QUIL7 "$1" >/dev/null || fail "no button $1: $(robot tree QUIL7)"; }

# redraw_after N: waits for a redraw beyond the N counted before.
redraw_after() { trace_wait '^draw ' $(($1 + 1)) || fail "no redraw: $(tail -n5 "$TRACE")"; }

# usf: the setup file without its line ends' carriage returns.
usf() { tr -d '\r' <"$dir/QUIL7.USF"; }

# blocks: the via's pixel and the brightest components around the rail's
# end, from a screenshot of the drawing as it stands.
blocks() {
  robot cursor-pos 0 0 >/dev/null
  robot mouse QUIL7 3 3 >/dev/null
  sleep 1
  local shot="$QUIL_E2E_STATE/quil7_shelldlg_$case_name"
  screenshot "$shot.png"
  convert "$shot.png" "$shot.ppm" || fail "no ppm"
  local ox oy line cx cy width area togs
  read -r ox oy < <(robot origin QUIL7)
  line=$(grep '^draw ' "$TRACE" | tail -n1)
  read -r _ cx cy width _ area _ togs _ < <(echo "$line")
  "$REF" "$dir" TOP "$cx" "$cy" "$width" "$area" "$togs" - "$shot.ppm" "$ox" "$oy" 0 12000 -4650 12000 |
    awk '$1 == "at" && $2 == 0 { print "via:", $8, $9, $10 } $1 == "at" && $2 != 0 { print "rail:", $12, $13, $14 }'
}

zoom_top() {
  local n
  n=$(trace_count '^draw ')
  robot copydata QUIL7 "zoom -6.5,-5.5 26.5,15.75" >/dev/null || fail "zoom not delivered"
  redraw_after "$n"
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
  n=0
  until robot ctl-text QUIL7 603 | grep -q 'Layr= METAL2 (9)'; do
    [ $n -ge 50 ] && fail "pane 603: '$(robot ctl-text QUIL7 603)'"
    sleep 0.2
    n=$((n + 1))
  done
  editor_close
  usf | grep -q '^bplayer=9$' || fail "setup: $(usf | grep '^bplayer=')"
  exit 0
  ;;
help)
  robot key-hold 0x70 4000 >/dev/null &
  hold=$!
  sleep 1
  button 161
  trace_wait '^help topic 161 View$' 1 || fail "no topic: $(tail -n5 "$TRACE")"
  trace_wait '^help View$' 1 || fail "Help did not get the topic: $(tail -n5 "$TRACE")"
  wait "$hold"
  robot wait-dialog "Layer Table" 2000 >/dev/null 2>&1 && fail "View ran under F1"
  # The topic goes with that one Help: the Help button alone has none.
  button 10
  trace_wait '^help$' 1 || fail "plain Help: $(tail -n5 "$TRACE")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
editor_close
