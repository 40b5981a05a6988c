#!/usr/bin/env bash
# The program examples of README.md, read from the README itself and run
# under Wine exactly as written, in the README's order, on one fresh copy of
# the sample drawing (the later ones read what the earlier ones wrote): each
# runs to its closing message with no error or warning box on the way,
# pressing the buttons the README names after "then", closing by itself
# where the README says so, and leaving the files the README says it writes.
# A program run from its window alone gets its Setup filled as the README
# gives it, field by field under the labels the dialog shows, then Go, up
# to the closing message the README quotes. So the README and the programs
# can't drift apart unseen.
#   readme.sh [README]     (the repository's README.md when none is given)
source "$(dirname "$0")/../harness.sh"

readme="${1:-$QUIL_SOURCE/README.md}"
examples=$(/usr/bin/python3 "$QUIL_SOURCE/tests/e2e/readme/readme_examples.py" "$readme") ||
  fail "README.md: $examples"
drawing=$(sample_drawing readme)

# What the README's words stand for in each program: its window class, the
# caption of its messages and the command ids of Setup, Layers and Go ("-":
# none; "console": no window at all), and where a progress dialog shares
# the caption of its messages, the id of a control only the message boxes
# hold (1: their OK).
programs="
QUILFLAT7.EXE QuilFlat7 QuilFlat 12 -  13
QUILLL7.EXE   QuilLL7   QuilLL   12 -  13
QUIL3D7.EXE   QUIL3D7   Quil3D   12 -  13 1
GDSOUT7.EXE   GdsOut7   GdsOut   12 13 15
GDSIN7.EXE    GdsIn7    GdsIn    12 -  15
CIFOUT7.EXE   CifOut7   CifOut   12 13 14
CIFIN7.EXE    CifIn7    CifIn    12 -  13
DXFOUT7.EXE   DxfOut7   DxfOut   12 13 14
DXFIN7.EXE    DxfIn7    DxfIn    12 13 14
QUILCKT7.EXE  QuilCkt7  QuilCkt  -  -  -
QUILDRC7.EXE  QuilDrc7  QuilDrc  12 -  14
QUILHPGL7.EXE QuilHpgl7 QuilHpgl 12 15 16
QUILCODE7.EXE QuilCode7 QuilCode 12 -  13
TFFBUILD7.EXE -         TffBuild -  -  -
GDSIREAD7.EXE console   -        -  -  -
"
program() { awk -v e="$1" '$1 == e { $1 = ""; print; found = 1 } END { exit !found }' <<<"$programs"; }
# The caption of the Setup dialog a program opens.
setup_dialog() {
  case "$1" in
  QUIL3D7.EXE) echo "Quil3D Setup" ;;
  *) echo "Process Setup" ;;
  esac
}

# Every program the test knows has its example in the README (a draft
# given to try runs its own rows only).
[ -n "${1:-}" ] || for exe in $(awk 'NF {print $1}' <<<"$programs"); do
  grep -q "^$exe"$'\x1f' <<<"$examples" || fail "README.md gives no example of $exe that this test can run"
done

# The captions of the dialog boxes up now that have an OK button, one a line.
ok_boxes() {
  robot dialogs | awk '/^dialog: /{c=substr($0, 9)} /\[Button 1\] OK$/{print c}'
}

# Fails on a box that says something went wrong: an error box, and a
# warning box too unless the README's next step answers one (no_fault
# errors).
no_fault() {
  local all c boxes=("Error ..." "Warning ...")
  [ "${1:-}" = errors ] && boxes=("Error ...")
  all=$(robot dialogs)
  for c in "${boxes[@]}"; do
    if printf '%s\n' "$all" | grep -qxF "dialog: $c"; then
      fail "$ex: \"$c\" says: $(robot dialog-text "$c" | tr '\n' ' ')"
    fi
  done
}

# OK on the box the README's step answers (a question, a note, a dialog).
press_step_ok() {
  local start=$SECONDS c
  while :; do
    no_fault errors
    c=$(ok_boxes | head -n1)
    if [ -n "$c" ]; then
      robot press "$c" OK >/dev/null || fail "$ex: OK on \"$c\" not pressed"
      dialog_gone "$c" 60 || fail "$ex: \"$c\" stays after OK"
      return
    fi
    [ $((SECONDS - start)) -ge 120 ] && fail "$ex: no box to answer OK: $(robot dialogs)"
    sleep 0.3
  done
}

# Waits until the program's box that said TEXT is gone (another box of the
# same caption may follow at once).
box_answered() {
  local start=$SECONDS now
  # shellcheck disable=SC2086
  while now=$(robot $box dialog-text "$caption" 2>/dev/null); do
    [ "$(printf '%s' "$now" | tr '\n' ' ')" = "$1" ] || return 0
    [ $((SECONDS - start)) -ge 60 ] && return 1
    sleep 0.2
  done
  return 0
}

n=0
# fill_setup EXE FIELDS: the Setup dialog filled as the README says (FIELDS
# as readme_examples.py gives them), then OK.
fill_setup() {
  local dlg item label values
  dlg=$(setup_dialog "$1")
  robot_wait 120 wait-dialog "$dlg" >/dev/null || fail "$ex: no \"$dlg\" after Setup"
  while IFS= read -r -d $'\x1e' item; do
    if [[ "$item" == *$'\x1d'* ]]; then
      label=${item%%$'\x1d'*}
      read -r -a values <<<"${item#*$'\x1d'}"
      robot fill "$dlg" "$label" "${values[@]}" >/dev/null ||
        fail "$ex: no field \"$label\" for ${values[*]} in \"$dlg\": $(robot dialog-text "$dlg" | tr '\n' ' ')"
    else
      robot click "$dlg" "$item" >/dev/null || fail "$ex: no button $item in \"$dlg\""
    fi
  done <<<"$2"$'\x1e'
  robot press "$dlg" OK >/dev/null || fail "$ex: no OK in \"$dlg\""
  # Go posted while the dialog stands would run before its OK is taken.
  dialog_gone "$dlg" 60 || fail "$ex: \"$dlg\" stays after OK: $(robot dialogs)"
}

while IFS=$'\x1f' read -r exe args steps folder outputs closes fields message; do
  ex="$exe${args:+ $args}${fields:+ (Setup: $(tr '\036\035' ',=' <<<"$fields"))}"
  row=$(program "$exe") || fail "README.md names $exe, which this test does not know"
  read -r class caption setup layers go box <<<"$row"
  box=${box:+-has $box}
  if [ -n "$folder" ]; then
    # A folder the build makes: a copy of it, so the run leaves it as it was.
    src="$(dirname "$QUIL_BIN")/${folder#build/win64/}"
    [ -d "$src" ] || fail "$ex: README names the folder $folder, which the build did not make"
    dir=$(work_folder "readme_$(basename "$folder")")
    cp -r "$src/." "$dir/"
  else
    dir=$drawing
  fi
  cd "$dir" || fail "no folder $dir"
  note "$ex${steps:+ (then $steps)}"
  # Quil3D reads its cell file in the drawing folder, registered or not: the
  # README's example reads one no Import has brought in, and says so.
  if [ "$exe" = QUIL3D7.EXE ]; then
    f=$(tr '\036' '\n' <<<"$fields" | sed -n 's/^TLC File Name\x1d//p')
    [ -n "$(find . -maxdepth 1 -iname "$f")" ] || fail "$ex: $f is not in the drawing folder"
    ! tr -d '\r' <QUIL7.CRF | grep -qix "${f%.*}" || fail "$ex: ${f%.*} is registered: the example would not show Quil3D reads it unregistered"
    grep '^| `QUIL3D7.EXE`' "$readme" | grep -qF "read with no Import" ||
      fail "README.md: the QUIL3D7 row does not say its example's file is read with no Import"
  fi
  # shellcheck disable=SC2086 # the README's arguments, split as a shell splits them
  if [ "$class" = console ]; then
    timeout 120 "$WINE" "$QUIL_BIN/$exe" $args </dev/null >"$QUIL_E2E_STATE/readme.out" 2>&1 &
    pid=$!
    QUIL_PIDS="$QUIL_PIDS $pid"
    wait "$pid" || fail "$ex: exit status $?: $(tr -d '\r' <"$QUIL_E2E_STATE/readme.out")"
  else
    quil_start "$exe" $args
    pid=$QUIL_LAST_PID
    for step in $steps; do
      case "$step" in
      OK) press_step_ok ;;
      *)
        id=${setup}
        [ "$step" = Layers ] && id=$layers
        [ "$step" = Go ] && id=$go
        [ "$id" != - ] || fail "$ex: README presses $step, which the program has not"
        window_wait "$pid" "$exe" 180 "$class"
        no_fault
        robot command "$class" "$id" >/dev/null || fail "$ex: $step not posted"
        [ "$step" = Setup ] && [ -n "$fields" ] && fill_setup "$exe" "$fields"
        ;;
      esac
    done
    # Up to the closing message; notes on the way (a folder made) are
    # answered and the run goes on.
    start=$SECONDS done=""
    while [ -z "$done" ]; do
      no_fault
      # shellcheck disable=SC2086 # the option and its id, or nothing
      if text=$(robot $box dialog-text "$caption" 2>/dev/null); then
        text=$(printf '%s' "$text" | tr '\n' ' ')
        case "$text" in
        *"???"* | *"Can't"* | *Aborted* | *Again*) fail "$ex: \"$caption\" says: $text" ;;
        esac
        # A question (no OK to press) is one the README does not answer.
        # shellcheck disable=SC2086
        robot $box press "$caption" OK >/dev/null || fail "$ex: \"$caption\" asks: $text"
        box_answered "$text" || fail "$ex: \"$caption\" stays after OK: $text"
        if [ -n "$message" ]; then
          case "$text" in
          *"$message"*) done="$text" ;;
          *Completed* | *Finished* | *Created*) fail "$ex: \"$caption\" says \"$text\", not \"$message\" as the README" ;;
          esac
        else
          case "$text" in *Completed* | *Finished* | *Encoded* | *Assigned*) done="$text" ;; esac
        fi
        continue
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        [ "$closes" = 1 ] || fail "$ex: ended without a closing message"
        done="ended"
        break
      fi
      [ $((SECONDS - start)) -ge 300 ] && fail "$ex: no closing message: $(robot dialogs)"
      sleep 0.3
    done
    if [ "$closes" = 1 ] || [ "$class" = - ]; then
      wait_gone "$pid" 60 || fail "$ex: does not close by itself as the README says"
    else
      robot close "$class" >/dev/null
      wait_gone "$pid" 60 || fail "$ex: still running 60 s after WM_CLOSE"
    fi
    note "  $done"
  fi
  # A file, or a path below the folder with Windows' separators, in any case.
  for f in $outputs; do
    [ -n "$(find . -ipath "./${f//\\//}" -type f)" ] || fail "$ex: no $f written: $(find . -type f -newer "$QUIL_SOURCE/README.md" 2>/dev/null)"
  done
  n=$((n + 1))
done <<<"$examples"
note "ok: $n README examples"
