# What the utility programs' end-to-end scripts share, sourced after the
# harness: the fixture made for the program and its engine, message texts,
# result cells compared without their stamps, the Ctrl-A box and the
# program's end.

# fixture_pair NAME: two work folders made by $make_fixture, $dir for the
# program and $native for its engine.
fixture_pair() {
  dir=$(work_folder "$1")
  native=$(work_folder "$1_native")
  /usr/bin/python3 "$make_fixture" "$dir" || fail "fixture"
  /usr/bin/python3 "$make_fixture" "$native" || fail "fixture"
}

# Text of the message box captioned $1 (waits for it, $2 ms).
# Only a box holding the message text counts: a run's progress dialog takes
# the same caption and stands until the closing message is up.
box_text() {
  robot -has 1240 wait-dialog "$1" "${2:-30000}" | sed -n 's/^  \[Static [0-9]*\] //p'
}

# Dates and times aside, carriage returns dropped.
stamped() { tr -d '\r' <"$1" | sed -E -e 's#^[0-9]{2}[/:][0-9]{2}[/:][0-9]{2}$#<stamp>#'; }

# The closing message captioned $1 answered OK; it must go.
closing_ok() {
  robot press "$1" OK >/dev/null
  dialog_gone "$1" 30 || fail "the closing message stays"
}

# Ctrl-A in window $1 shows the allocation box holding $2; it is closed.
allocation_shows() {
  local a
  robot chars "$1" $'\x01' >/dev/null
  a=$(robot wait-dialog Allocation 20000 | tr '\n' ' ')
  printf '%s' "$a" | grep -q "$2" || fail "Ctrl-A: $a"
  robot press Allocation OK >/dev/null
  dialog_gone Allocation 30 || fail "Ctrl-A box stays"
}

# Window $1 closed; the program started as $pid must end within $2 s.
close_program() {
  robot close "$1" >/dev/null
  wait_gone "$pid" "${2:-20}" || fail "still running after WM_CLOSE"
}
