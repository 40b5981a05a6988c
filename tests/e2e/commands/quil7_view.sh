#!/usr/bin/env bash
# The view and setting commands in the editor, driven through the command
# panel's buttons and their dialogs as a user would:
#   dialogs  Dpth (Apply, then Last), Wdth and Tsiz (a refused value shows
#            the dialog again), Swin and Rwin through SWIN, Ctrl+Wgrd through
#            WDGRD, Ctrl+Mov through INCMOV's picture arrows; the settings
#            reach the setup file at the close.
#   grid     Grid, then Dgrd: the screen shows dots at the grid's pixels;
#            Sdrw's layer-by-layer screen is Draw's.
#   step     a box selected by lines, then Step through STEP (a count that
#            is no number keeps the dialog); Save writes the array.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../harness.sh"
source "$here/../editor/quil7_lib.sh"

case_name="${1:?case}"
dir=$(sample_drawing "quil7view_$case_name")
# Paths for the width readout; the step case adds a box.
[ "$case_name" = step ] || sed -i 's/^objname=.*/objname=P/' "$dir/QUIL7.USF"

editor_start "$dir"
editor_ready
trace_wait '^draw ' 1 || fail "nothing drawn: $(cat "$TRACE")"
trace_settle || fail "the editor kept writing its trace"

# ctrl_dialog ID CAPTION: the panel button ID pressed with Ctrl held opens
# the dialog CAPTION.
ctrl_dialog() {
  robot key-hold 0x11 8000 >/dev/null &
  local held=$!
  key_down 0x11 8 || fail "Ctrl never held"
  button "$1"
  robot_wait 30 wait-dialog "$2" >/dev/null || fail "Ctrl+$1 did not open $2"
  wait "$held"
}

# refused CAPTION ID TEXT WHY: a value typed and OK pressed is refused in a
# message saying WHY; the dialog stays with the typed text for the correction.
refused() {
  robot -has "$2" set-text "$1" "$2" "$3" >/dev/null || fail "no field $2 in $1"
  robot -has "$2" press "$1" OK >/dev/null
  said=$(robot_wait 30 -lacks "$2" wait-dialog "$1") || fail "$1 took '$3': $(robot dialogs)"
  echo "$said" | grep -qF "$4" || fail "$1 '$3': $said"
  robot -lacks "$2" press "$1" OK >/dev/null
  [ "$(robot -has "$2" get-text "$1" "$2")" = "$3" ] || fail "$1 lost the typed '$3'"
}

pane() { robot ctl-text QUIL7 "$1"; }

# last_draw: "cx cy width" of the last redraw.
last_draw() { grep '^draw ' "$TRACE" | tail -n1 | awk '{ print $2, $3, $4 }'; }

case "$case_name" in
dialogs)
  # Dpth: top 5 and bottom 3 give a single level 5; Last brings back 0-24.
  button 121
  robot_wait 30 wait-dialog "Depth" >/dev/null || fail "no DPTH dialog"
  robot set-text "Depth" 1274 5 >/dev/null || fail "Depth field 1274 not set"
  robot set-text "Depth" 1277 3 >/dev/null || fail "Depth field 1277 not set"
  robot press "Depth" Apply >/dev/null
  wait_no_dialog "Depth"
  sleep 0.5
  case "$(pane 604)" in " Depth(5-5) "*) ;; *) fail "pane 604 after Dpth: '$(pane 604)'" ;; esac
  button 121
  robot_wait 30 wait-dialog "Depth" >/dev/null || fail "no DPTH dialog the second time"
  [ "$(robot get-text "Depth" 1274)" = 5 ] || fail "DPTH does not show the top level"
  robot press "Depth" Last >/dev/null
  wait_no_dialog "Depth"
  sleep 0.5
  case "$(pane 604)" in " Depth(0-24) "*) ;; *) fail "pane 604 after Last: '$(pane 604)'" ;; esac

  # Wdth: 0.0031 is an odd width of 3 units, refused; 0.5 Extended.
  button 163
  robot_wait 30 wait-dialog "Path Width" >/dev/null || fail "no WDTH dialog"
  refused "Path Width" 163 0.0031 'Width must be 0 or Even, 2 to 1048576 Drawing Units: "0.0031"'
  robot set-text "Path Width" 163 0.5 >/dev/null || fail "Path Width field 163 not set"
  robot click "Path Width" Extended >/dev/null || fail "no Extended button"
  robot press "Path Width" OK >/dev/null
  wait_no_dialog "Path Width"
  sleep 0.5
  case "$(pane 603)" in *"Wdth=-0.5um"*) ;; *) fail "pane 603 after Wdth: '$(pane 603)'" ;; esac

  # Tsiz: below 15 units is refused; 0.31 is kept as 0.315 (15s).
  button 159
  robot_wait 30 wait-dialog "Text Size" >/dev/null || fail "no TSIZ dialog"
  refused "Text Size" 159 0.001 'Size must be 15 to'
  robot set-text "Text Size" 159 0.31 >/dev/null || fail "Text Size field 159 not set"
  robot press "Text Size" OK >/dev/null
  wait_no_dialog "Text Size"

  # Swin into slot 3, another view, Rwin from slot 3.
  zoom_to "0,0 10,10"
  kept=$(last_draw)
  button 154
  robot_wait 30 wait-dialog "Saved Windows" >/dev/null || fail "no SWIN dialog"
  [ "$(robot get-text "Saved Windows" 1335)" = Swin ] || fail "SWIN does not say Swin"
  robot press "Saved Windows" 3 >/dev/null
  wait_no_dialog "Saved Windows"
  draws=$(trace_count '^draw ')
  robot copydata QUIL7 "xpnd" >/dev/null || fail "xpnd not delivered"
  trace_wait '^draw ' $((draws + 1)) || fail "no redraw after xpnd"
  [ "$(last_draw)" != "$kept" ] || fail "xpnd did not change the view"
  draws=$(trace_count '^draw ')
  button 148
  robot_wait 30 wait-dialog "Saved Windows" >/dev/null || fail "no SWIN dialog for Rwin"
  [ "$(robot get-text "Saved Windows" 1335)" = Rwin ] || fail "SWIN does not say Rwin"
  robot press "Saved Windows" 3 >/dev/null
  wait_no_dialog "Saved Windows"
  trace_wait '^draw ' $((draws + 1)) || fail "no redraw after Rwin"
  [ "$(last_draw)" = "$kept" ] || fail "Rwin gave '$(last_draw)', saved '$kept'"

  # Wgrd with Ctrl held opens WDGRD; its value becomes the working grid.
  ctrl_dialog 165 "Custom Grid"
  # A typo is named over the dialog, which keeps the typed text.
  robot set-text "Custom Grid" 2006 "1,5" >/dev/null || fail "Custom Grid field 2006 not set"
  robot press "Custom Grid" OK >/dev/null
  said=$(robot_wait 30 -lacks 2006 wait-dialog "Custom Grid") || fail "a grid of \"1,5\" was not refused"
  echo "$said" | grep -qF 'Grid is Not a Number: "1,5"' || fail "Custom Grid said: $said"
  robot -lacks 2006 press "Custom Grid" OK >/dev/null
  [ "$(robot -has 2006 get-text "Custom Grid" 2006)" = "1,5" ] || fail "the typed grid was lost"
  robot -has 2006 set-text "Custom Grid" 2006 0.25 >/dev/null || fail "Custom Grid field 2006 not set"
  robot -has 2006 press "Custom Grid" OK >/dev/null
  wait_no_dialog "Custom Grid"
  sleep 0.5
  case "$(pane 603)" in " Wgrd=0.25um "*) ;; *) fail "pane 603 after Ctrl+Wgrd: '$(pane 603)'" ;; esac
  # Without Ctrl: the next preset (the custom grid is index 0).
  button 165
  sleep 0.5
  case "$(pane 603)" in " Wgrd=0.005um "*) ;; *) fail "pane 603 after Wgrd: '$(pane 603)'" ;; esac

  # Mov with Ctrl held opens INCMOV: four picture arrows, each a step of
  # one database unit; Cancel moves nothing.
  ctrl_dialog 133 "Incremental Move"
  for id in 1407 1409 1410 1414; do
    [ "$(robot image "Incremental Move" $id)" = picture ] || fail "INCMOV $id has no picture"
  done
  for id in 1407 1407 1407 1409 1410; do robot box-click "Incremental Move" $id >/dev/null; done
  screenshot "$QUIL_E2E_STATE/quil7_incmov.png"
  [ "$(robot get-text "Incremental Move" 1415 | tr '\r\n' '  ' | tr -s ' ')" = "dx= 0.002 dy= 0.001 " ] ||
    fail "INCMOV shows '$(robot get-text "Incremental Move" 1415)'"
  robot press "Incremental Move" Cancel >/dev/null
  wait_no_dialog "Incremental Move"

  editor_close
  # The setup file as text lines (it is written with CR LF).
  usf="$QUIL_E2E_STATE/quil7view_dialogs.usf"
  tr -d '\r' <"$dir/QUIL7.USF" >"$usf"
  grep -qx 'pwidth=-500' "$usf" || fail "pwidth: $(grep '^pwidth=' "$usf")"
  grep -qx 'twidth=315' "$usf" || fail "twidth: $(grep '^twidth=' "$usf")"
  grep -qx 'topdepth=0' "$usf" && grep -qx 'botdepth=24' "$usf" || fail "depth: $(grep 'depth=' "$usf")"
  grep -qx 'lasttopdepth=5' "$usf" || fail "last depth: $(grep 'depth=' "$usf")"
  w3=$(echo "$kept" | awk '{ printf "%.9g", $3 }')
  grep -qx "savewinw3=$w3" "$usf" || fail "slot 3 (width $w3): $(grep '^savewin.3=' "$usf")"
  ;;
grid)
  # The grid off to start with; the view from the rule checker's zoom.
  zoom_to "-6.5,-5.5 26.5,15.75"
  mouse_off
  read -r ox oy < <(robot origin QUIL7)
  read -r _ _ _ width _ area _ < <(grep '^draw ' "$TRACE" | tail -n1)
  IFS=, read -r left top right bottom <<<"$area"
  shots="$QUIL_E2E_STATE/quil7view_grid"
  screenshot "$shots.0.png"
  # TOP has rank 3: display grid 4 of the setup, 1000 units.
  [ "$(robot ctl-check QUIL7 128)" = 0 ] || fail "the Grid button is checked before Grid"
  button 128
  sleep 1
  screenshot "$shots.1.png"
  [ "$(robot ctl-check QUIL7 128)" = 1 ] || fail "the Grid button does not show the grid: $(robot ctl-check QUIL7 128)"
  button 120  # Dgrd: the next preset, 2500 units
  sleep 1
  screenshot "$shots.2.png"
  for i in 0 1 2; do convert "$shots.$i.png" "$shots.$i.ppm" || fail "no ppm"; done
  pitch() { awk -v p="$1" -v w="$width" -v l="$left" -v r="$right" 'BEGIN { printf "%.4f", p * (r - l) / w }'; }
  python3 "$here/griddots.py" "$shots.0.ppm" "$shots.1.ppm" "$ox" "$oy" "$left" "$top" "$right" "$bottom" \
    "$(pitch 1000)" >&2 || fail "no dots of the 1 um grid after Grid"
  python3 "$here/griddots.py" "$shots.1.ppm" "$shots.2.ppm" "$ox" "$oy" "$left" "$top" "$right" "$bottom" \
    "$(pitch 2500)" >&2 || fail "no dots of the 2.5 um grid after Dgrd"
  case "$(pane 603)" in *"Dgrd=2.5um"*) ;; *) fail "pane 603 after Dgrd: '$(pane 603)'" ;; esac
  # Sdrw draws the view set layer by layer, then the grid: what Draw shows,
  # but for where layers of different instances overlap (drawn in another
  # order). A pass that erased the passes before it would lose most of it.
  draws=$(trace_count '^draw ')
  robot command QUIL7 31 >/dev/null
  trace_wait '^draw ' $((draws + 1)) || fail "no redraw after Draw"
  sleep 1
  screenshot "$shots.3.png"
  draws=$(trace_count '^draw ')
  button 149
  trace_wait '^draw ' $((draws + 14)) || fail "Sdrw did not draw the 14 layers: $(tail -n3 "$TRACE")"
  sleep 1
  screenshot "$shots.4.png"
  for i in 3 4; do convert "$shots.$i.png" "$shots.$i.ppm" || fail "no ppm"; done
  python3 "$here/samearea.py" "$shots.3.ppm" "$shots.4.ppm" "$ox" "$oy" "$left" "$top" "$right" "$bottom" 0.002 >&2 ||
    fail "Sdrw's screen differs from Draw's"
  editor_close
  ;;
step)
  robot copydata QUIL7 "add 100 100 101 101" >/dev/null || fail "add not delivered"
  robot copydata QUIL7 "get 99.5 99.5 101.5 101.5" >/dev/null || fail "get not delivered"
  trace_wait '^line key get 99.5 99.5 101.5 101.5$' 1 || fail "lines did not run: $(tail -n5 "$TRACE")"
  button 153
  robot_wait 30 wait-dialog "Step" >/dev/null || fail "no STEP dialog"
  robot set-text "Step" 2025 x >/dev/null || fail "no Nx field"
  robot press "Step" OK >/dev/null
  # Refused by name over the dialog, which stays.
  said=$(robot_wait 30 -lacks 2025 wait-dialog "Step") || fail "a count that is no number was not said"
  echo "$said" | grep -qF 'Nx is Not a Number: "x"' || fail "Step said: $said"
  robot -lacks 2025 press "Step" OK >/dev/null
  robot -has 2025 dialog-text "Step" >/dev/null 2>&1 || fail "STEP closed on a count that is no number"
  robot set-text "Step" 2025 3 >/dev/null || fail "Step field 2025 not set"
  robot set-text "Step" 2029 2 >/dev/null || fail "Step field 2029 not set"
  robot set-text "Step" 2027 2 >/dev/null || fail "Step field 2027 not set"
  robot set-text "Step" 2030 3 >/dev/null || fail "Step field 2030 not set"
  robot press "Step" OK >/dev/null
  wait_no_dialog "Step"
  robot command QUIL7 18 >/dev/null
  robot_wait 30 wait-dialog "Save Cell" >/dev/null || fail "no SCELL dialog"
  robot press "Save Cell" OK >/dev/null
  wait_no_dialog "Save Cell"
  sleep 1
  tlc=$(tr -d '\r' <"$dir/TOP.tlc")
  for i in 0 1 2; do
    for j in 0 1; do
      x=$((100000 + 2000 * i)) y=$((100000 + 3000 * j))
      echo "$tlc" | grep -A1 '^<B>$' | grep -q " $x $y $((x + 1000)) $((y + 1000))$" ||
        fail "no box at $x,$y: $(echo "$tlc" | grep -A1 '^<B>$' | grep ' 10[0-9]000 ')"
    done
  done
  [ "$(echo "$tlc" | grep -A1 '^<B>$' | grep -c ' 10[0-9]000 10[0-9]000 ')" = 6 ] || fail "not six boxes"
  editor_close
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
exit 0
