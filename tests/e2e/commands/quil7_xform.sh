#!/usr/bin/env bash
# The transform commands and Info, Font and Cnfg in the editor, from the
# command panel's buttons and their dialogs:
#   xform  a script builds a cell; a line selects part of it; then Rot,
#          Flp, ReSz, OvSz, Snap, Csiz and Cwth, each through its button,
#          its points and its dialog; every saved cell, read back by the
#          project's independent TLC reader, is what the test computes from
#          the cell saved before it.
#   info   Info's boxes (Cancel ends them), Font with Font2.tff redraws the
#          texts (the drawing area's pixels change at the text only),
#          Cnfg with aspect 3 stores 2 in QUIL7.USF.
# The second argument is display_ref (screenshots compared, world points
# put on pixels).
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../harness.sh"
source "$here/../editor/quil7_lib.sh"

case_name="${1:?case}"
REF="${2:?display_ref}"
dir=$(sample_drawing "quil7xform_$case_name")
# An empty cell NEWC of rank 3 is the drawing's current cell.
newc_current "$dir"
printf '%s\n' "aput" "obj b" "layr 1" "add 0 0 2 1" "add 10 0 12 4" "obj p" "layr 2" "wdth 0.5" "add 0 5" \
  "add 3 5" "add 3 8" "aput" "tlyr 3" "tsiz 0.3" "text 1 6 AB" "aput" "obj b" >"$dir/start.txt"
cp "$QUIL_SOURCE/editor/store/fonts/Font2.tff" "$dir/Font2.tff"

editor_start "$dir"
editor_ready
trace_wait '^load NEWC' 1 || fail "NEWC was not loaded: $(cat "$TRACE")"

run_script() {
  robot post QUIL7 1025 77 0 >/dev/null  # Cmd
  robot_wait 30 wait-dialog "Command Line" >/dev/null || fail "no CMD dialog"
  robot set-text "Command Line" 1325 "$1" >/dev/null || fail "no script box: $(robot dialogs)"
  robot press "Command Line" "Run Script" >/dev/null || fail "no Run Script button"
  wait_no_dialog "Command Line"
}
key() {
  robot copydata QUIL7 "$1" >/dev/null || fail "line '$1' not delivered"
  trace_wait "^line key $1\$" 1 || fail "line '$1' did not run: $(tail -5 "$TRACE")"
}
# point X Y: a point in database units, as a click gives it.
point() { robot post QUIL7 1030 "$1" "$2" >/dev/null || fail "point $1,$2 not delivered"; }
dialog() { robot_wait 30 wait-dialog "$1" >/dev/null || fail "no '$1' dialog: $(robot dialogs)"; }
# set_text CAPTION ID TEXT: a field typed into (a loaded machine can take a
# while to fill a large dialog).
set_text() {
  local k
  for k in 1 2 3; do
    robot set-text "$1" "$2" "$3" >/dev/null && return 0
  done
  fail "no field $2 in '$1': $(robot dialogs)"
}
press() {
  robot press "$1" "$2" >/dev/null || fail "no button '$2' in '$1'"
  wait_no_dialog "$1"
}
tool_save() {
  robot click-id QUIL7 18 >/dev/null || fail "no Save button on the tool strip"
  dialog "Save Cell"
  press "Save Cell" OK
  sleep 0.5
}

run_script start.txt
trace_wait '^start Obj' 2 || fail "the start script did not run: $(tail -5 "$TRACE")"
tool_save

case "$case_name" in
xform)
  key "fget -1 -1 4 9"
  # before: the cell as saved now; check STAGES: saved again, it must be
  # what the stages make of it.
  before() { rm -rf "$dir/before" && mkdir -p "$dir/before" && cp "$dir/NEWC.tlc" "$dir/before/"; }
  check() {
    tool_save
    python3 "$here/xform_expect.py" "$dir/before" "$dir" NEWC "$1" >&2 || fail "the cell after $1 is not as expected"
  }
  before
  button 147 && point 0 0
  dialog Rotate
  set_text Rotate 147 90
  set_text Rotate 2106 0
  press Rotate "Rotate or Step Rotated"
  button 123 && point 0 -10000 && point 0 10000
  dialog Flip
  [ "$(robot get-text Flip 1271)" = "Flipping X Around Longer Cursor Y Axis" ] || fail "FLP: $(robot get-text Flip 1271)"
  press Flip OK
  button 146
  dialog Resize
  set_text Resize 146 abc  # no number: named, the dialog stays
  robot -has 146 press Resize OK >/dev/null
  said=$(robot_wait 30 -lacks 146 wait-dialog Resize) || fail "abc taken as a multiplier"
  echo "$said" | grep -qF 'Multiplier is Not a Number: "abc"' || fail "Resize said: $said"
  robot -lacks 146 press Resize OK >/dev/null
  robot -has 146 set-text Resize 146 2 >/dev/null || fail "no field 146 in Resize"
  press Resize OK
  check rot,flp,resz
  before
  button 138
  dialog Oversize
  set_text Oversize 138 0.5
  press Oversize OK
  button 151
  dialog Snap
  set_text Snap 151 1
  press Snap OK
  check ovsz,snap
  before
  button 116
  dialog "Csiz  (Change Text Size)"
  set_text "Csiz  (Change Text Size)" 159 0.6
  press "Csiz  (Change Text Size)" OK
  button 118
  dialog "Cwth  (Change Path Width)"
  set_text "Cwth  (Change Path Width)" 163 1
  robot click "Cwth  (Change Path Width)" Extended >/dev/null || fail "no Extended button"
  press "Cwth  (Change Path Width)" OK
  check csiz,cwth
  ;;
info)
  key "fget -1 -1 4 9"
  button 129
  dialog Info
  case "$(robot dialog-text Info)" in *"Box  #1   Layr= "*"(1)   X=0   Y=0"*) ;; *) fail "first Info: $(robot dialog-text Info)" ;; esac
  # The next object's box takes the same caption at once.
  said=$(robot press Info OK) || fail "no OK on Info: $said"
  n=0
  while robot dialog-text Info 2>/dev/null | grep -q "Box  #1"; do
    [ $n -ge 50 ] && fail "Info did not go on after OK"
    sleep 0.2
    n=$((n + 1))
  done
  dialog Info
  case "$(robot dialog-text Info)" in *"Path/Text  #1   Layr= "*"(2)   Wdth/Size=0.5   X=0   Y=5"*) ;;
    *) fail "second Info: $(robot dialog-text Info)" ;; esac
  press Info Cancel  # and no third box comes
  sleep 1
  robot dialog-text Info >/dev/null 2>&1 && fail "Info went on after Cancel"

  # The drawing area before and after Font2.tff: the text "AB" (at 1,6,
  # 0.3 high) is drawn anew, the boxes and the path stay as they were.
  zoom_to "-0.5,-0.5 12.5,8.5"
  trace_settle || fail "the editor kept writing its trace"
  mouse_off
  shots="$QUIL_E2E_STATE/quil7xform_font"
  screenshot "$shots.1.png"
  draws=$(trace_count '^draw ')
  button 124
  dialog "Font  (Select Text Font File)"
  set_text "Font  (Select Text Font File)" 2012 Font2.tff
  press "Font  (Select Text Font File)" OK
  trace_wait '^draw ' $((draws + 1)) || fail "Font did not redraw"
  trace_settle || fail "the editor kept writing its trace"
  mouse_off
  screenshot "$shots.2.png"
  for i in 1 2; do convert "$shots.$i.png" "$shots.$i.ppm" || fail "no ppm"; done
  read -r ox oy < <(robot origin QUIL7)
  read -r _ cx cy width _ area _ togs _ < <(grep '^draw ' "$TRACE" | tail -n1)
  diff=$("$REF" diff "$shots.1.ppm" "$shots.2.ppm" "$area" "$ox" "$oy") || fail "no diff of the screenshots"
  note "Font: $diff"
  read -r _ changed _ dl dt dr db < <(head -n1 <<<"$diff")
  [ "$changed" -gt 20 ] || fail "Font2.tff changed no text on the screen: $diff"
  # The text's neighbourhood in client pixels (world 0.6..2.6 by 5.5..7.0
  # um): clear of the boxes (y up to 4) and of the path (y up to 5.25, x
  # from 2.75).
  zone=$("$REF" "$dir" NEWC "$cx" "$cy" "$width" "$area" "$togs" - "$shots.2.ppm" "$ox" "$oy" 600 7000 2600 5500 |
    awk '$1 == "at" { printf "%s %s ", $5, $6 }')
  read -r zl zt zr zb <<<"$zone"
  [ -n "$zb" ] || fail "no pixels of the text's zone: $zone"
  note "the text's zone: $zl,$zt..$zr,$zb"
  [ "$dl" -ge "$zl" ] && [ "$dr" -le "$zr" ] && [ "$dt" -ge "$zt" ] && [ "$db" -le "$zb" ] ||
    fail "Font2.tff changed pixels outside the text ($dl,$dt..$dr,$db; the text's zone $zl,$zt..$zr,$zb)"

  button 111
  dialog "Cnfg  (Drawing Configuration)"
  set_text "Cnfg  (Drawing Configuration)" 1338 3
  press "Cnfg  (Drawing Configuration)" OK
  sleep 0.5
  usf=$(tr -d '\r' <"$dir/QUIL7.USF")
  grep -qx 'aspect=2' <<<"$usf" || fail "QUIL7.USF: $(grep aspect <<<"$usf")"
  grep -qx 'tffname=Font2.tff' <<<"$usf" || fail "QUIL7.USF: $(grep tffname <<<"$usf")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
editor_close
