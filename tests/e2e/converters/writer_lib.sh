# What the writers' end-to-end scripts share, sourced after the
# harness: Go refused before Setup and Layers, the two dialogs filled, and a
# run cancelled midway.

# Go in window $1 refused with the Setup-and-Layers message.
go_refused() {
  robot command "$1" 14 >/dev/null || fail "Go not posted"
  robot_wait 120 wait-dialog "Error ..." >/dev/null || fail "Go was not refused"
  robot dialog-text "Error ..." | grep -q "??? ... Please do Setup first and then Layers" || fail "wrong refusal"
  robot press "Error ..." OK >/dev/null
  dialog_gone "Error ..." 60 || fail "the refusal stays after OK"
}

# SETUP in window $1 given TOP.tlc and OK; LAYERS shows a box matching $2
# and is left with OK.
setup_and_layers() {
  local layers
  robot command "$1" 12 >/dev/null
  robot wait-dialog "Conversion Setup" 30000 >/dev/null || fail "no SETUP dialog"
  robot set-text "Conversion Setup" 100 TOP.tlc >/dev/null || fail "file name not set"
  robot press "Conversion Setup" OK >/dev/null
  dialog_gone "Conversion Setup" 60 || fail "SETUP stays"
  robot command "$1" 13 >/dev/null
  layers=$(robot wait-dialog "Layer Table 1" 30000) || fail "no LAYERS dialog"
  echo "$layers" | grep -q "$2" || fail "layer table: $layers"
  robot press "Layer Table 1" OK >/dev/null
  dialog_gone "Layer Table 1" 60 || fail "LAYERS stays"
}

# WIDE.tlc: a main cell of 300 leaf cells that keeps a run going long
# enough for a Cancel to land mid-run.
#   $1: boxes added to each leaf (the writer's work must outlast the Cancel:
#   short pauses inside a run no longer wait, even on a loaded machine).
wide_cell() {
  local boxes
  boxes=$(awk -v n="${1:-0}" 'BEGIN { for (k = 0; k < n; k++) printf "<B>\n1 %d 0 %d 5\n</B>\n", k * 10, k * 10 + 5 }')
  for i in $(seq 1 300); do
    sed "s/^LEAF\$/L$i/; /^<\/TLC>/d" LEAF.tlc >"L$i.tlc"
    printf '%s\n</TLC>\n' "$boxes" >>"L$i.tlc"
  done
  {
    sed -n '1,/<\/H>/p' TOP.tlc | sed 's/^TOP$/WIDE/'
    for i in $(seq 1 300); do printf '<C>\nL%d\n0 %d 0 0\n</C>\n' "$i" $((i * 100)); done
    printf '</TLC>\n'
  } >WIDE.tlc
}

# go_then_cancel CLASS GO_ID DIALOG: Go posted to window CLASS and Cancel
# pressed in the progress dialog DIALOG while the run goes on. The robot
# that presses is started first and waits for the dialog: started after Go,
# its own start under Wine (seconds on a loaded machine) could outlast the
# run, and the Cancel would come too late.
go_then_cancel() {
  local said="$QUIL_E2E_STATE/cancel_press.$$" press_pid
  robot press "$3" Cancel 50000 >"$said" &
  press_pid=$!
  robot command "$1" "$2" >/dev/null || fail "Go not posted"
  wait "$press_pid" || fail "no progress dialog: $(cat "$said")"
  rm -f "$said"
}

# Program $1 (window class $2, messages captioned $3) started on WIDE.tlc,
# Go, Cancel in its progress dialog "Creating $4", the question matching $5
# answered Yes: the run ends as aborted and the program closes.
cancelled_run() {
  local q n text pid
  start_window "$1" "$2" WIDE.tlc
  go_then_cancel "$2" 14 "Creating $4"
  q=$(robot_wait 60 wait-dialog "$3") || fail "no abort question"
  echo "$q" | grep -q "$5" || fail "question: $q"
  robot press "$3" Yes >/dev/null
  n=0
  while robot dialog-text "$3" 2>/dev/null | grep -q "Aborting"; do
    n=$((n + 1)); [ $n -lt 50 ] || fail "question stays"; sleep 0.1
  done
  text=$(robot wait-dialog "$3" 30000) || fail "no closing message"
  echo "$text" | grep -q "Aborted ... Files may be Incomplete" || fail "closing message: $text"
  robot press "$3" OK >/dev/null
  wait_gone "$pid" 20 || fail "$3 did not close after its command-line run"
}
