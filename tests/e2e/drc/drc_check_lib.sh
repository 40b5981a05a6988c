# What the rule checker's native checks of the fixture drawings share,
# sourced after the caller has set drcrun: a work folder removed at the end,
# the failure line, the checker's run over a fixture and klayout's flat DRC
# of the same shapes set against it.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# fixture_run MAKER: the drawing that tests/fixtures/drc/MAKER writes, made
# in $work and checked by drcrun at a fixed date and time (what it says in
# $work/messages.txt); fails when the run does not complete.
fixture_run() {
  /usr/bin/python3 "$QUIL_SOURCE/tests/fixtures/drc/$1" "$work"
  "$drcrun" "$work" --date 10-Dec-2026 --time 12:00:00 >"$work/messages.txt" ||
    fail "the run did not complete: $(cat "$work/messages.txt")"
  grep -q 'DRC Completed' "$work/messages.txt" || fail "no closing message: $(cat "$work/messages.txt")"
}

# klayout_agrees GDS: klayout's flat width and space DRC of the same shapes
# (GDS) finds errors in the areas the checker's log names, and only there.
klayout_agrees() {
  klayout -b -r "$QUIL_SOURCE/tests/e2e/drc/width_space.drc" -rd input="$1" -rd output="$work/markers.lyrdb" \
    >"$work/klayout.txt" 2>&1 || fail "klayout: $(cat "$work/klayout.txt")"
  /usr/bin/python3 "$QUIL_SOURCE/tests/e2e/drc/crosscheck.py" "$work/QuilDrc.log" "$work/markers.lyrdb" 1.4 1=width \
    2=space || fail "klayout and the rule checker disagree"
}
