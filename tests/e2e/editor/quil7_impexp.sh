#!/usr/bin/env bash
# Import and Export from the tool strip (winemods=0) and from System Mode
# (Wine mode on): the dialogs' fields, the questions and the replace box's
# answers, the closing messages; System Mode's operations, its launcher row
# and Clone.
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/quil7_lib.sh"

case_name="${1:?case}"

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

# ended WORDS: waits until System Mode's item 1001 reads WORDS (" ... Done !"
# or "Aborted !").
ended() {
  local n=0 got
  until got=$(robot get-text "System Mode" 1001 | tr -d '\r') && [ "$got" = "$1" ]; do
    [ $n -ge 150 ] && fail "item 1001 reads \"$got\", not \"$1\": $(robot dialogs)"
    sleep 0.2
    n=$((n + 1))
  done
}

# refused DIALOG FIELD TEXT BUTTON: TEXT typed into the dialog's FIELD and
# BUTTON pressed must bring a message box, the dialog staying (the box is
# the dialog's caption lacking the field); the box's text into $said, the
# box closed.
refused() {
  robot -has "$2" set-text "$1" "$2" "$3" >/dev/null || fail "no field $2 in $1"
  robot -has "$2" press "$1" "$4" >/dev/null || fail "no $4 in $1"
  said=$(robot_wait 30 -lacks "$2" wait-dialog "$1") || fail "$1: \"$3\" was not refused: $(robot dialogs)"
  robot -lacks "$2" press "$1" OK >/dev/null
}

case "$case_name" in
tld | tld_sysmode)
  # tld: from the tool strip (winemods=0). tld_sysmode: from System Mode's
  # Import and Export buttons with Wine mode on, where the tool strip's
  # refuse.
  dir=$(sample_drawing "quil7_impexp_$case_name")
  out=$(work_folder "quil7_impexp_${case_name}_out")
  cells=$(head -n1 "$dir/QUIL7.CRF" | tr -d '\r')
  sysmode=0
  if [ "$case_name" = tld_sysmode ]; then
    sysmode=1
    sed -i 's/^winemods=.*/winemods=1/' "$dir/QUIL7.USF"
    grep -q '^winemods=1' "$dir/QUIL7.USF" || fail "fixture: winemods not set"
  fi
  # impexp ID NAME: the tool strip's button ID, or System Mode's NAME.
  impexp() {
    if [ $sysmode = 1 ]; then
      robot press "System Mode" "$2" >/dev/null || fail "no $2 button in System Mode"
    else
      robot command QUIL7 "$1" >/dev/null
    fi
  }
  editor_start "$dir"
  editor_ready
  trace_settle
  if [ $sysmode = 1 ]; then
    robot command QUIL7 13 >/dev/null
    robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  fi
  # Export the whole drawing as one TLD file.
  impexp 15 Export
  robot_wait 30 wait-dialog "Export" >/dev/null || fail "no Export dialog"
  robot set-text "Export" 1201 "$(winpath "$out")\\" >/dev/null || fail "no destination field"
  robot click "Export" TLD >/dev/null || fail "no TLD choice"
  [ "$(robot get-text "Export" 1206 | tr -d '\r')" = "Cellname" ] ||
    [ "$(robot get-text "Export" 1206 | head -n1 | tr -d '\r')" = "Cellname" ] || fail "label not for TLD"
  robot set-text "Export" 1207 "ALL" >/dev/null
  robot press "Export" OK >/dev/null
  # The progress window and the questions share the caption "Exporting ...":
  # the window is the one holding the operation's fields (1600-1602), a
  # message box one without them.
  robot_wait 60 -lacks 1600 wait-dialog "Exporting ..." | grep -q "Write Complete Drawing?" ||
    fail "no whole-drawing question"
  # The progress window stands beside the questions, titled and headed by
  # the operation.
  [ "$(robot -has 1600 get-text "Exporting ..." 1600)" = "Exporting ..." ] || fail "no progress window"
  robot -lacks 1600 press "Exporting ..." Yes >/dev/null
  said=$(robot_wait 60 -lacks 1600 wait-dialog "Exporting ...")
  echo "$said" | grep -q "Export is Complete ... $cells Cells" || fail "no completion: $said"
  [ "$(robot -has 1600 get-text "Exporting ..." 1602)" = "$cells" ] || fail "files generated not counted"
  [ "$(robot -has 1600 get-text "Exporting ..." 1601)" = " ... OK !" ] || fail "progress window not at its end"
  run_lists 1 >/dev/null
  robot -lacks 1600 press "Exporting ..." OK >/dev/null
  dialog_gone "Exporting ..." 30 || fail "progress window left open: $(robot dialogs)"
  [ -s "$out/ALL.tld" ] || fail "no TLD file"
  grep -q '^<R>' "$out/ALL.tld" || fail "no cell list in the TLD file"
  # Import it back: every cell exists, so the replace box asks; Yes to All
  # needs its confirmation.
  impexp 14 Import
  robot_wait 30 wait-dialog "Import" >/dev/null || fail "no Import dialog"
  robot set-text "Import" 1101 "$(winpath "$out")\\" >/dev/null
  robot click "Import" TLD >/dev/null
  robot set-text "Import" 1107 "ALL" >/dev/null
  robot press "Import" OK >/dev/null
  robot_wait 60 wait-dialog "Converting  ALL" >/dev/null || fail "no replace box"
  robot press "Converting  ALL" "Yes to All" >/dev/null
  robot_wait 30 wait-dialog "Warning ..." | grep -q "Remaining Drawing Cells will be Replaced" || fail "no confirmation"
  robot press "Warning ..." Yes >/dev/null
  said=$(robot_wait 60 -lacks 1600 wait-dialog "Importing ...")
  echo "$said" | grep -q "Import Complete ... $cells Cells + 0 Layers" || fail "no import completion: $said"
  [ "$(robot -has 1600 get-text "Importing ..." 1600)" = "Importing ..." ] || fail "no import progress window"
  robot -lacks 1600 press "Importing ..." OK >/dev/null
  dialog_gone "Importing ..." 30 || fail "import progress window left open: $(robot dialogs)"
  if [ $sysmode = 1 ]; then
    robot press "System Mode" Exit >/dev/null
    dialog_gone "System Mode" 30 || fail "System Mode left open"
  fi
  editor_close
  ;;
cancelled)
  # No to the save question, then Cancel at Import's dialog, from the tool
  # strip and from System Mode, and No to ReSize's question: nothing was
  # read, so the edit stays in memory, marked unsaved, and closing still
  # asks for it.
  dir=$(sample_drawing quil7_impexp_cancelled)
  boxes=$(grep -c '^<B>$' "$dir/TOP.tlc")
  editor_start "$dir"
  editor_ready
  trace_settle
  robot copydata QUIL7 "add 0 0 1 1" >/dev/null || fail "add not delivered"
  trace_wait '^line key add 0 0 1 1$' 1 || fail "add did not run"
  unsaved() {
    local n=0
    until robot title QUIL7 | grep -q "(Not Saved)"; do
      [ $n -ge 50 ] && fail "$1: the edit lost its mark: $(robot title QUIL7)"
      sleep 0.2
      n=$((n + 1))
    done
  }
  unsaved "the add"
  loads=$(trace_count '^load ')
  # decline: the save question of a button answered No.
  decline() {
    robot_wait 30 wait-dialog "Confirm Save ..." >/dev/null || fail "$1 did not offer to save"
    robot press "Confirm Save ..." No >/dev/null
  }
  robot command QUIL7 14 >/dev/null
  decline Import
  robot_wait 30 wait-dialog "Import" >/dev/null || fail "no Import dialog"
  robot press "Import" Cancel >/dev/null
  dialog_gone "Import" 30 || fail "Import dialog left open"
  sleep 1
  [ "$(trace_count '^load ')" = "$loads" ] || fail "a cancelled Import loaded a cell: $(tail -n5 "$TRACE")"
  unsaved "the cancelled Import"
  robot command QUIL7 13 >/dev/null
  decline System
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  robot press "System Mode" Import >/dev/null
  robot_wait 30 wait-dialog "Import" >/dev/null || fail "no Import dialog in System Mode"
  robot press "Import" Cancel >/dev/null
  dialog_gone "Import" 30 || fail "Import dialog left open"
  ended "Aborted !"
  # ReSize declined at its question has changed nothing either.
  robot press "System Mode" ReSize >/dev/null
  robot_wait 30 -has 1502 wait-dialog ReSize >/dev/null || fail "no ReSize dialog"
  robot -has 1502 set-text ReSize 1502 NMOS >/dev/null
  robot -has 1502 press ReSize OK >/dev/null
  robot_wait 30 -lacks 1502 wait-dialog ReSize | grep -q "You Sure ?" || fail "ReSize did not ask"
  robot -lacks 1502 press ReSize No >/dev/null
  ended "Aborted !"
  robot press "System Mode" Exit >/dev/null
  dialog_gone "System Mode" 30 || fail "System Mode left open"
  sleep 1
  [ "$(trace_count '^load ')" = "$loads" ] || fail "System Mode with nothing run loaded a cell: $(tail -n5 "$TRACE")"
  unsaved "System Mode with nothing run"
  [ "$(grep -c '^<B>$' "$dir/TOP.tlc")" = "$boxes" ] || fail "the declined edit was written"
  robot close QUIL7 >/dev/null
  robot_wait 30 wait-dialog "Confirm Save ..." >/dev/null || fail "closing did not ask for the unsaved edit"
  robot press "Confirm Save ..." Yes >/dev/null
  wait_gone "$EDITOR_PID" 30 || fail "editor still running after the save"
  [ "$(grep -c '^<B>$' "$dir/TOP.tlc")" = $((boxes + 1)) ] || fail "the edit was lost: $(grep -c '^<B>$' "$dir/TOP.tlc") boxes"
  ;;
export_organize)
  # Export from the tool strip with "Always Organize before Exporting":
  # Organize loads every cell, so the editor reads its current cell (INV)
  # again; a save afterwards writes INV as it is, not the cell Organize
  # loaded last.
  dir=$(sample_drawing quil7_impexp_export_organize)
  out=$(work_folder quil7_impexp_export_organize_out)
  sed -i 's/^cellname=.*/cellname=INV/' "$dir/QUIL7.USF"
  # The drawing without dates and times: every cell file and the list.
  records() {
    local c
    for c in INV NMOS PMOS TOP; do
      echo "== $c"
      grep -v '^[0-9][0-9]/[0-9][0-9]/[0-9][0-9]$\|^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$' "$dir/$c.tlc"
    done
    echo "== list"
    tr -d '\r' <"$dir/QUIL7.CRF"
  }
  editor_start "$dir"
  editor_ready
  trace_settle
  trace_count '^load INV' | grep -q '^[1-9]' || fail "INV not loaded: $(grep '^load' "$TRACE")"
  robot command QUIL7 15 >/dev/null
  robot_wait 30 wait-dialog "Export" >/dev/null || fail "no Export dialog"
  robot set-text "Export" 1201 "$(winpath "$out")\\" >/dev/null
  robot set-text "Export" 1207 "INV" >/dev/null
  robot click "Export" "Always Organize before Exporting" >/dev/null || fail "no Always Organize box"
  robot press "Export" OK >/dev/null
  said=$(robot_wait 60 -lacks 1600 wait-dialog "Exporting ...")
  echo "$said" | grep -q "Export is Complete" || fail "export: $said"
  robot -lacks 1600 press "Exporting ..." OK >/dev/null
  dialog_gone "Exporting ..." 30 || fail "progress window left open"
  [ -s "$out/INV.tlc" ] || fail "INV not exported: $(ls "$out")"
  # Organize rewrote the files and the list; that is the drawing as the
  # editor must hold it.
  before=$(records)
  robot command QUIL7 18 >/dev/null
  robot_wait 30 wait-dialog "Save Cell" >/dev/null || fail "no Save Cell dialog"
  [ "$(robot get-text "Save Cell" 1411)" = INV ] || fail "Save Cell offers $(robot get-text "Save Cell" 1411)"
  robot press "Save Cell" OK >/dev/null
  dialog_gone "Save Cell" 30 || fail "Save Cell left open"
  for cap in "Error ..." "Warning ..."; do
    said=$(robot wait-dialog "$cap" 2000 2>/dev/null) && fail "the save said: $said"
  done
  [ "$(records)" = "$before" ] || fail "the save changed the drawing: $(diff <(echo "$before") <(records))"
  editor_close
  ;;
export_unlisted)
  # TOP places GHOST, a cell the list does not hold. An Export (no
  # Organize) reads the list into the table and must give the drawing's own
  # table back whole: TOP, saved afterwards, still names GHOST.
  dir=$(sample_drawing quil7_impexp_export_unlisted)
  out=$(work_folder quil7_impexp_export_unlisted_out)
  sed -i 's#^</TLC>$#<C>\nGHOST\n0 100 100 0\n</C>\n</TLC>#' "$dir/TOP.tlc"
  grep -q '^GHOST$' "$dir/TOP.tlc" || fail "fixture: no GHOST placement"
  editor_start "$dir"
  editor_ready
  trace_settle
  robot command QUIL7 15 >/dev/null
  robot_wait 30 wait-dialog "Export" >/dev/null || fail "no Export dialog"
  robot set-text "Export" 1201 "$(winpath "$out")\\" >/dev/null
  robot set-text "Export" 1207 "NMOS" >/dev/null
  robot press "Export" OK >/dev/null
  said=$(robot_wait 60 -lacks 1600 wait-dialog "Exporting ...")
  echo "$said" | grep -q "Export is Complete" || fail "export: $said"
  robot -lacks 1600 press "Exporting ..." OK >/dev/null
  dialog_gone "Exporting ..." 30 || fail "progress window left open"
  robot command QUIL7 18 >/dev/null
  robot_wait 30 wait-dialog "Save Cell" >/dev/null || fail "no Save Cell dialog"
  robot press "Save Cell" OK >/dev/null
  dialog_gone "Save Cell" 30 || fail "Save Cell left open"
  said=$(robot wait-dialog "Error ..." 2000 2>/dev/null) && fail "the save said: $said"
  grep -q '^GHOST$' "$dir/TOP.tlc" || fail "the save lost the GHOST placement"
  editor_close
  ;;
system)
  # System Mode: Organize through its dialog (item 1001 then says done; the
  # list and the cell files read back with the independent reader), and a
  # launcher row whose program is missing.
  dir=$(sample_drawing quil7_system)
  before=$(work_folder quil7_system_before)
  cp -r "$dir/." "$before/"
  # Organize has work to do: the list out of order with its outlines and
  # counts lost, INV placing PMOS before NMOS, ordering by rank.
  printf '4\nTOP\n3 0 0 1 1 0 0 0 0\nINV\n2 0 0 1 1 0 0 0 0\nPMOS\n1 0 0 1 1 0 0 0 0\nNMOS\n1 0 0 1 1 0 0 0 0\n' \
    >"$dir/QUIL7.CRF"
  python3 - "$dir/INV.tlc" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
recs = re.findall(r"<C>\n[^<]*</C>\n", text)
assert len(recs) == 2, recs
text = text.replace(recs[0] + recs[1], recs[1] + recs[0])
open(sys.argv[1], "w").write(text)
PY
  grep -A1 '^<C>' "$dir/INV.tlc" | grep -v '^<C>\|^--' | head -n1 | grep -q PMOS || fail "fixture: INV not reversed"
  sed -i 's/^alphasort=.*/alphasort=0/' "$dir/QUIL7.USF"
  grep -q '^alphasort=0' "$dir/QUIL7.USF" || fail "fixture: alphasort not set"
  # The editor runs from a folder of its own that lacks QUILMX7.EXE, so the
  # launcher row has a program to miss now that every satellite is built.
  bin=$(work_folder quil7_system_bin)
  cp "$QUIL_BIN"/QUIL7.EXE "$QUIL_BIN"/ROBOT.EXE "$QUIL_BIN"/*.tff "$bin"/
  QUIL_BIN="$bin"
  editor_start "$dir"
  editor_ready
  trace_settle
  touch -d '2001-01-01' "$dir/QUIL7.CRF"
  robot command QUIL7 13 >/dev/null
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  robot press "System Mode" Organize >/dev/null
  robot_wait 30 wait-dialog "Organize" >/dev/null || fail "no Organize dialog"
  robot press "Organize" Yes >/dev/null
  ended " ... Done !"
  [ "$(stat -c %Y "$dir/QUIL7.CRF")" != "$(date -d 2001-01-01 +%s)" ] || fail "QUIL7.CRF not written"
  head -n1 "$dir/QUIL7.CRF" | grep -q '^[1-9]' || fail "QUIL7.CRF lost its cells"
  python3 "$QUIL_SOURCE/tests/e2e/editor/sysmode_check.py" "$before" "$dir" organized >&2 ||
    fail "organized: the drawing is not as expected"
  # No QUILMX7.EXE beside the editor: the row says so and System Mode stays.
  robot press "System Mode" QuilMx >/dev/null
  robot_wait 30 wait-dialog "Error ..." | grep -q "QUILMX7.EXE is Missing" || fail "no missing-program message"
  robot press "Error ..." OK >/dev/null
  robot press "System Mode" Exit >/dev/null
  sleep 0.5
  editor_close
  ;;
sysmode)
  # Each System Mode operation through its dialogs and questions; item 1001
  # says how it ended, and the cell list and files are read back with the
  # independent reader against a copy of the drawing taken before.
  dir=$(sample_drawing quil7_sysmode)
  before=$(work_folder quil7_sysmode_before)
  check() {
    python3 "$QUIL_SOURCE/tests/e2e/editor/sysmode_check.py" "$before" "$dir" "$1" >&2 ||
      fail "$1: the drawing is not as expected"
  }
  snapshot() { rm -rf "$before" && cp -r "$dir" "$before"; }
  # ask OP NAME SECOND: the operation's name dialog, filled and taken.
  ask() {
    robot press "System Mode" "$1" >/dev/null || fail "no $1 button"
    robot_wait 30 -has 1502 wait-dialog "$1" >/dev/null || fail "no $1 dialog"
    robot -has 1502 set-text "$1" 1502 "$2" >/dev/null || fail "no name field in $1"
    robot -has 1502 set-text "$1" 1504 "$3" >/dev/null || fail "no second field in $1"
    robot -has 1502 press "$1" OK >/dev/null
  }
  # answer CAPTION TEXT BUTTON: a message box saying TEXT, answered.
  answer() {
    local said
    said=$(robot_wait 30 -lacks 1502 wait-dialog "$1") || fail "no \"$2\" from $1: $(robot dialogs)"
    echo "$said" | grep -qF -- "$2" || fail "$1 said: $said"
    robot -lacks 1502 press "$1" "$3" >/dev/null || fail "no $3 in $1"
  }
  editor_start "$dir"
  editor_ready
  trace_settle
  robot command QUIL7 13 >/dev/null
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"

  # Scale: the SCALE dialog, then the note of the largest size in item 1000.
  cap="Scale  (Set Drawing Scale)"
  robot press "System Mode" Scale >/dev/null
  robot_wait 30 wait-dialog "$cap" >/dev/null || fail "no SCALE dialog"
  robot set-text "$cap" 1020 "nm" >/dev/null
  # What is not a positive whole number is refused by name: the dialog
  # stays, the setup keeps its scale.
  for bad in 1OO 0 abc -5 2.5; do
    robot -has 1021 set-text "$cap" 1021 "$bad" >/dev/null
    robot -has 1021 press "$cap" OK >/dev/null
    said=$(robot_wait 30 -lacks 1021 wait-dialog "$cap") || fail "scale \"$bad\" refused without a word"
    echo "$said" | grep -qF "QUIL TLC Units/Phys Unit " || fail "scale \"$bad\": $said"
    robot -lacks 1021 press "$cap" OK >/dev/null
    robot -has 1021 dialog-text "$cap" >/dev/null 2>&1 || fail "scale \"$bad\" taken: $(robot get-text "System Mode" 1001)"
  done
  [ -z "$(robot get-text "System Mode" 1001)" ] || fail "a refused scale said $(robot get-text "System Mode" 1001)"
  tr -d '\r' <"$dir/QUIL7.USF" | grep -qx 'scale=1000' || fail "a refused scale reached QUIL7.USF"
  robot -has 1021 set-text "$cap" 1021 "500" >/dev/null
  robot -has 1021 press "$cap" OK >/dev/null
  ended " ... Done !"
  note=$(robot get-text "System Mode" 1000)
  echo "$note" | head -n1 | grep -qxF "Max. Size will be +/-1073741.82 nm." || fail "scale note: $note"
  echo "$note" | grep -qF "IMPORTANT: If Scale is changed use Organize to rewrite" || fail "scale note: $note"
  usf=$(tr -d '\r' <"$dir/QUIL7.USF")
  echo "$usf" | grep -qx 'scale=500' && echo "$usf" | grep -qx 'physunit=nm' ||
    fail "QUIL7.USF: $(echo "$usf" | grep '^scale=\|^physunit=')"

  # Show: the cell named in lower case; SHOWLIST lists the cells INV
  # places, and a double click on one shows that cell next.
  robot press "System Mode" Show >/dev/null
  robot_wait 30 wait-dialog "Show" >/dev/null || fail "no SHOW dialog"
  robot set-text "Show" 1019 "inv" >/dev/null
  robot press "Show" OK >/dev/null
  list="Double Click on Lesser Cellname to Show Cell"
  robot_wait 30 wait-dialog "$list" >/dev/null || fail "no SHOWLIST window"
  lines=$(robot list-lines "$list" 1006) || fail "SHOWLIST unreadable: $lines"
  echo "$lines" | head -n1 | grep -q "INV" || fail "SHOWLIST not of INV: $lines"
  for c in NMOS PMOS; do
    echo "$lines" | grep -q " $c\$" || fail "SHOWLIST lacks $c: $lines"
  done
  at=$(echo "$lines" | grep -n " NMOS\$" | head -n1 | cut -d: -f1)
  robot list-pick "$list" 1006 $((at - 1)) | grep -q "NMOS\$" || fail "NMOS not picked"
  n=0
  until robot list-lines "$list" 1006 | head -n1 | grep -q "NMOS"; do
    [ $n -ge 50 ] && fail "the picked cell not shown: $(robot list-lines "$list" 1006)"
    sleep 0.2
    n=$((n + 1))
  done
  robot press "$list" Cancel >/dev/null
  ended " ... Done !"

  # ReName PMOS to PFET (typed in lower case): the list, INV's placements
  # and the new file follow; the old file stays.
  snapshot
  ask ReName pmos pfet
  ended " ... Done !"
  check renamed

  # ReSize NMOS by 2 after "You Sure ?".
  snapshot
  ask ReSize nmos 2
  answer ReSize "You Sure ?" Yes
  ended " ... Done !"
  check resized

  # ReLayer of every cell, layer 2 moved onto 9, after the warning; TOP's
  # layer 9 is not empty and No skips it. The layers start at 0, which is
  # no layer: the dialog says so and stays; Delete needs no To Layer.
  snapshot
  robot press "System Mode" ReLayer >/dev/null
  robot_wait 30 -has 1506 wait-dialog ReLayer >/dev/null || fail "no RELAYR dialog"
  [ "$(robot -has 1506 get-text ReLayer 1506)/$(robot -has 1506 get-text ReLayer 1507)" = "0/0" ] ||
    fail "layers do not start at 0"
  robot -has 1506 set-text ReLayer 1502 "*" >/dev/null
  # A layer that is no whole number is named (strtol took "1e3" and "7.9"
  # as layers 1 and 7).
  for bad in "1e3|is Not a Number" "7.9|must be a Whole Number from 1 to 256" "0x10|is Not a Number" \
    "|is Empty"; do
    robot -has 1506 set-text ReLayer 1506 "${bad%|*}" >/dev/null
    robot -has 1506 press ReLayer OK >/dev/null
    answer ReLayer "Layer ${bad#*|}" OK
  done
  robot -has 1506 set-text ReLayer 1506 2 >/dev/null
  robot -has 1506 press ReLayer OK >/dev/null
  answer ReLayer "To Layer must be a Whole Number from 1 to 256: \"0\"" OK
  robot -has 1506 click ReLayer Delete >/dev/null || fail "no Delete choice"
  [ "$(robot -has 1506 state ReLayer 1507)" = "disabled shown" ] || fail "To Layer open for Delete"
  robot -has 1506 click ReLayer Move >/dev/null || fail "no Move choice"
  [ "$(robot -has 1506 state ReLayer 1507)" = "enabled shown" ] || fail "To Layer shut for Move"
  robot -has 1506 set-text ReLayer 1507 9 >/dev/null
  robot -has 1506 press ReLayer OK >/dev/null
  answer "Warning ..." "You should ALWAYS use Export to make a TLD backup file" Yes
  answer ReLayer "Layer 9 in TOP is Not Empty" No
  ended " ... Done !"
  check relayered

  # ReRank NMOS to 5: the cells above it rise past it; the progress text
  # went to item 1000.
  snapshot
  ask ReRank nmos 5
  answer ReRank "Cell Collection will be ReRanked" Yes
  ended " ... Done !"
  check raised
  robot get-text "System Mode" 1000 | head -n1 | grep -qxF "Organizing ..." ||
    fail "item 1000: $(robot get-text "System Mode" 1000)"
  # ReRank "*" takes no rank; without one every rank falls back to its least.
  ask ReRank "*" 3
  answer ReRank "No Rank should be Entered" OK
  ended "Aborted !"
  ask ReRank "*" ""
  answer ReRank "Cell Collection will be ReRanked" Yes
  ended " ... Done !"
  check ranked

  # Remove NMOS, which INV places: both questions answered Yes.
  snapshot
  ask Remove nmos ""
  answer Remove "NMOS will be Removed from the Cell Collection" Yes
  answer Remove "Cell is Used in INV" Yes
  ended " ... Done !"
  check removed

  robot press "System Mode" Exit >/dev/null
  dialog_gone "System Mode" 30 || fail "System Mode stayed open"
  editor_close
  ;;
launcher)
  # Each launcher row of System Mode: a stand-in that records its command
  # line under each program file name, the design rule checker and the
  # GDSII writer themselves (then stand-ins under their names for their
  # lines), and QUILMX7.EXE missing. The editor runs from \Quil7 of a drive
  # of its own, where the Help button looks for the help program: Help
  # plain and with an F1 topic, then without the help program, then in Wine
  # mode.
  dir=$(sample_drawing quil7_launcher)
  drv=$(work_folder quil7_launcher_drive)
  bin="$drv/Quil7"
  mkdir -p "$bin"
  trap 'quil_end_all; drive_unlink' EXIT
  trap 'exit 1' TERM INT
  drive_link "$drv"
  letter=$DRIVE
  cp "$QUIL_BIN"/QUIL7.EXE "$QUIL_BIN"/ROBOT.EXE "$QUIL_BIN"/*.tff "$QUIL_BIN"/GDSOUT7.EXE "$QUIL_BIN"/QUILDRC7.EXE "$bin"/
  stubs="GDSIN7 CIFIN7 CIFOUT7 DXFIN7 DXFOUT7 QUILCKT7 QUILFLAT7 QUILCODE7 QUILLL7 QUILHPGL7 QUIL3D7 TFFBUILD7 HELPRUN7"
  stub="$QUIL_BIN/HHSTUB.EXE"
  for s in $stubs; do cp "$stub" "$bin/$s.EXE"; done
  QUIL_BIN="$bin"
  winbin="$letter:\\Quil7\\"
  # The editor from its drive, so that the drive is the program drive.
  start_from_drive() { QUIL_BIN="$letter:/Quil7" editor_start "$dir"; }
  start_from_drive
  editor_ready
  trace_settle
  num='-\?[0-9][0-9.e+-]*'
  lines=0
  # next_line WHAT: waits for the next recorded command line, into GOT.
  next_line() {
    lines=$((lines + 1))
    local n=0
    until [ "$(wc -l <"$bin/hh_args.txt" 2>/dev/null || echo 0)" -ge $lines ]; do
      [ $n -ge 300 ] && fail "$1 not started"
      sleep 0.1
      n=$((n + 1))
    done
    GOT=$(sed -n "${lines}p" "$bin/hh_args.txt" | tr -d '\r')
  }
  # press_row LABEL: opens System Mode and presses the row's button.
  press_row() {
    robot command QUIL7 13 >/dev/null
    robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog for $1"
    robot press "System Mode" "$1" >/dev/null || fail "no $1 button"
  }
  # A started program closes System Mode.
  closed() { dialog_gone "System Mode" 30 || fail "System Mode stayed open after $1"; }
  # row_line LABEL FILE: presses the row and puts the argument its program
  # was given into ARG, after checking the program path and one blank
  # before it.
  row_line() {
    press_row "$1"
    local got want prefix
    next_line "$2.EXE by $1"
    got=$GOT
    want="$winbin$2.EXE "
    # The program path is the editor's folder (its letters' case as Wine
    # gives it) and the file name, then one blank and the argument.
    prefix="${got:0:${#want}}"
    [ "${prefix,,}" = "${want,,}" ] || fail "$1: \"$got\", not \"$want...\""
    closed "$1"
    ARG="${got:${#want}}"
  }
  hpgl=""
  for row in GdsIn:GDSIN7:0 CifIn:CIFIN7:0 CifOut:CIFOUT7:0 DxfIn:DXFIN7:0 DxfOut:DXFOUT7:0 QuilCkt:QUILCKT7:0 \
    QuilFlat:QUILFLAT7:0 QuilCode:QUILCODE7:0 QuilLL:QUILLL7:0 QuilHpgl:QUILHPGL7:2 Quil3D:QUIL3D7:0 \
    TffBuild:TFFBUILD7:0; do
    label=${row%%:*}
    rest=${row#*:}
    file=${rest%%:*}
    kind=${rest#*:}
    row_line "$label" "$file"
    arg=$ARG
    if [ "$kind" = 0 ]; then
      [ -z "$arg" ] || fail "$label: an argument \"$arg\""
    else
      # The current cell and the view window's left, bottom, right, top.
      echo "$arg" | grep -qx "[A-Z][A-Z0-9_]* $num $num $num $num" || fail "$label: \"$arg\""
      hpgl=$arg
    fi
  done
  # The real programs: their windows come.
  for row in GdsOut:GdsOut7 QuilDrc:QuilDrc7; do
    press_row "${row%%:*}"
    robot_wait 60 wait-class "${row#*:}" >/dev/null || fail "${row#*:} did not start"
    closed "${row%%:*}"
    robot close "${row#*:}" >/dev/null
    robot gone-class "${row#*:}" 30000 >/dev/null || fail "${row#*:} did not close"
  done
  # Their lines, through stand-ins under their names: the writer gets none,
  # the checker the plotter's cell and the centre and width of the same
  # view (the window's corners are the centre's, rounded to the database
  # unit).
  cp "$stub" "$bin/GDSOUT7.EXE"
  cp "$stub" "$bin/QUILDRC7.EXE"
  row_line GdsOut GDSOUT7
  arg=$ARG
  [ -z "$arg" ] || fail "GdsOut: an argument \"$arg\""
  row_line QuilDrc QUILDRC7
  arg=$ARG
  echo "$arg" | grep -qx "[A-Z][A-Z0-9_]* $num $num $num" || fail "QuilDrc: \"$arg\""
  scale=$(tr -d '\r' <"$dir/QUIL7.USF" | sed -n 's/^scale=//p' | head -n1)
  awk -v d="$arg" -v p="$hpgl" -v s="${scale:-1}" 'BEGIN {
    split(d, a, " "); split(p, b, " ")
    tol = 3 / s
    dx = a[2] - (b[2] + b[4]) / 2; dy = a[3] - (b[3] + b[5]) / 2; dw = a[4] - (b[4] - b[2])
    if (a[1] != b[1] || dx > tol || -dx > tol || dy > tol || -dy > tol || dw > tol || -dw > tol) exit 1
  }' || fail "QuilDrc \"$arg\" is not the view of QuilHpgl \"$hpgl\""
  # QUILMX7.EXE is missing: the message names it and System Mode stays.
  press_row QuilMx
  said=$(robot_wait 30 wait-dialog "Error ...")
  echo "${said,,}" | grep -qF "${winbin,,}quilmx7.exe is missing" || fail "no missing-program message: $said"
  robot press "Error ..." OK >/dev/null
  robot dialog-text "System Mode" >/dev/null || fail "System Mode closed after a missing program"
  # F1 held on System Mode's Organize: its topic goes to the help program,
  # Organize does not run and System Mode stays.
  robot key-hold 0x70 8000 >/dev/null &
  hold=$!
  key_down 0x70 8 || fail "F1 never held"
  robot press "System Mode" Organize >/dev/null
  next_line "HELPRUN7.EXE by F1 on Organize"
  got=$GOT
  wait "$hold"
  want="${winbin}Helprun7.exe ${letter}:\\Quil7\\Help\\Quilhelp.chm::/Command.htm#Organize"
  [ "${got,,}" = "${want,,}" ] || fail "F1 help: \"$got\", not \"$want\""
  [ -z "$(robot get-text "System Mode" 1001)" ] || fail "Organize ran: $(robot get-text "System Mode" 1001)"
  robot dialog-text "System Mode" >/dev/null || fail "System Mode closed by Help"
  robot press "System Mode" Exit >/dev/null
  dialog_gone "System Mode" 30 || fail "System Mode stayed open"
  # The Help button: the topic went with that one Help.
  robot command QUIL7 10 >/dev/null
  next_line "HELPRUN7.EXE by Help"
  got=$GOT
  want="${winbin}Helprun7.exe ${letter}:\\Quil7\\Help\\Quilhelp.chm"
  [ "${got,,}" = "${want,,}" ] || fail "Help: \"$got\", not \"$want\""
  # Without the help program.
  rm -f "$bin/HELPRUN7.EXE"
  robot command QUIL7 10 >/dev/null
  said=$(robot_wait 30 wait-dialog "Error ...")
  echo "$said" | grep -qF "Can't Find Help" || fail "no help-missing message: $said"
  # Why it did not start is kept in the record.
  grep -qi "^start failed [1-9][0-9]* .*helprun7" "$TRACE" || fail "no start failure recorded: $(tail -n 4 "$TRACE")"
  robot press "Error ..." OK >/dev/null
  [ "$(wc -l <"$bin/hh_args.txt")" -eq $lines ] || fail "a program started twice: $(cat "$bin/hh_args.txt")"
  editor_close
  # Wine mode: Help names the help page to read with a browser instead.
  sed -i 's/^winemods=.*/winemods=1/' "$dir/QUIL7.USF"
  grep -q '^winemods=1' "$dir/QUIL7.USF" || fail "fixture: winemods not set"
  cp "$stub" "$bin/HELPRUN7.EXE"
  start_from_drive
  editor_ready
  trace_settle
  robot command QUIL7 10 >/dev/null
  said=$(robot_wait 30 wait-dialog "Error ...")
  want="Use a Browser to read ${letter}:\\Quil7\\Help\\Quilhelp\\Quilhelp.htm when on Wine"
  echo "${said,,}" | grep -qF "${want,,}" || fail "no Wine-mode help message: $said"
  robot press "Error ..." OK >/dev/null
  [ "$(wc -l <"$bin/hh_args.txt")" -eq $lines ] || fail "help started in Wine mode: $(cat "$bin/hh_args.txt")"
  editor_close
  ;;
clone)
  # Clone (winemods=0) into a new folder with every setup and a desktop
  # shortcut, then once more into the same folder, cancelled.
  dir=$(sample_drawing quil7_clone)
  out=$(work_folder quil7_clone_out)
  title="Quil Clone Test"
  link="$WINEPREFIX/drive_c/users/$(whoami)/Desktop/$title.lnk"
  rm -f "$link"
  trap 'rm -f "$link"; quil_end_all' EXIT
  editor_start "$dir"
  editor_ready
  trace_settle
  cap="Clone  (Clone New Drawing from Current Drawing)"
  robot command QUIL7 13 >/dev/null
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  robot press "System Mode" Clone >/dev/null
  robot_wait 30 wait-dialog "$cap" >/dev/null || fail "no CLONE dialog"
  robot set-text "$cap" 1701 "$(winpath "$out")\\New" >/dev/null
  robot click "$cap" "Clone All Setups" >/dev/null || fail "no Clone All Setups box"
  robot click "$cap" "Create Desktop Icon" >/dev/null || fail "no Create Desktop Icon box"
  robot press "$cap" OK >/dev/null
  robot_wait 30 wait-dialog "Clone" | grep -q "No Icon Title" || fail "an icon without a title taken"
  robot press "Clone" OK >/dev/null
  robot set-text "$cap" 1706 "$title" >/dev/null
  robot press "$cap" OK >/dev/null
  ended " ... Done !"
  new=$(find "$out" -maxdepth 1 -iname new)
  [ -d "$new" ] || fail "no clone folder: $(ls "$out")"
  [ "$(tr -d '\r' <"$new/QUIL7.CRF")" = "0" ] || fail "clone list: $(cat "$new/QUIL7.CRF")"
  grep -q '^quilrunning=0' "$new/QUIL7.USF" || fail "the copy's quilrunning= not 0"
  grep -q '^quilrunning=1' "$dir/QUIL7.USF" || fail "the drawing's own quilrunning= cleared"
  [ -f "$new/QuilCkt.usf" ] || fail "not every setup copied: $(ls "$new")"
  [ -z "$(find "$new" -iname '*.tlc')" ] || fail "cells copied"
  [ -f "$link" ] || fail "no shortcut on the desktop: $(ls "$(dirname "$link")")"
  said=$(lnkinfo "$link" | tr -d '\r') || fail "lnkinfo can't read the shortcut"
  for want in 'Quil7\Quil7.exe' "QUIL Drawing" "$(winpath "$out")\\New"; do
    echo "$said" | grep -qiF -- "$want" || fail "shortcut lacks \"$want\": $said"
  done
  # The same folder again: it exists, and Cancel keeps it as it is.
  before=$(cat "$new/QUIL7.USF")
  robot press "System Mode" Clone >/dev/null
  robot_wait 30 wait-dialog "$cap" >/dev/null || fail "no CLONE dialog again"
  robot set-text "$cap" 1701 "$(winpath "$out")\\New" >/dev/null
  robot press "$cap" OK >/dev/null
  robot_wait 30 wait-dialog "Clone ?" | grep -q "Folder Exists" || fail "no Folder Exists question"
  robot press "Clone ?" Cancel >/dev/null
  ended "Aborted !"
  [ "$(cat "$new/QUIL7.USF")" = "$before" ] || fail "Cancel replaced the setup"
  robot press "System Mode" Exit >/dev/null
  editor_close
  ;;
clone_link)
  # Issue 37, fault 7: Clone onto the running drawing through a symbolic
  # link to its folder is refused like every other spelling of it; the
  # drawing's setup keeps quilrunning=1 and its cell list stays.
  dir=$(sample_drawing quil7_clone_link)
  out=$(work_folder quil7_clone_link_out)
  ln -s "$dir" "$out/Alias"
  editor_start "$dir"
  editor_ready
  trace_settle
  cap="Clone  (Clone New Drawing from Current Drawing)"
  robot command QUIL7 13 >/dev/null
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  before=$(cd "$dir" && md5sum QUIL7.USF QUIL7.CRF)
  cp "$dir/QUIL7.USF" "$out/usf.before"
  for target in "$(winpath "$out")\\Alias" "$(winpath "$out")\\ALIAS\\"; do
    robot press "System Mode" Clone >/dev/null
    robot_wait 30 wait-dialog "$cap" >/dev/null || fail "no CLONE dialog"
    robot set-text "$cap" 1701 "$target" >/dev/null
    robot click "$cap" "Clone All Setups" >/dev/null || fail "no Clone All Setups box"
    robot press "$cap" OK >/dev/null
    said=$(robot_wait 30 wait-dialog "Clone ?") || fail "$target: not refused: $(robot dialogs)"
    echo "$said" | grep -q "DO NOT Clone to the Current Drawing Folder" || fail "$target: $said"
    robot press "Clone ?" OK >/dev/null
    dialog_gone "Clone ?" 30 || fail "the refusal stays"
    [ "$(cd "$dir" && md5sum QUIL7.USF QUIL7.CRF)" = "$before" ] ||
      fail "$target: the drawing's files changed: $(diff "$out/usf.before" "$dir/QUIL7.USF" | head -5)"
    grep -q '^quilrunning=1' "$dir/QUIL7.USF" || fail "$target: the drawing's own quilrunning= cleared"
  done
  robot press "System Mode" Exit >/dev/null
  editor_close
  ;;
numbers)
  # Typed numbers: every label of Spiral and System Mode shows whole (the
  # utility warning and Segs/Turn were cut off); Spiral's Segs/Turn,
  # ReRank's New Rank and Import's Missing Cell Layer refuse what is no
  # whole number by the field's name (the label the template gives it) and
  # change nothing. Before, Spiral dropped the field and atoi took "1e3" as
  # rank 1 and "7.9" as layer 7.
  dir=$(sample_drawing quil7_numbers)
  rc="$QUIL_SOURCE/editor/win/sysdlg.rc"
  # The label the template puts before edit field $1.
  label_of() { awk -v id="$1" '/LTEXT/ { l = $0 } $1 == "EDITTEXT" && $2 == id "," { print l; exit }' "$rc" | cut -d'"' -f2; }
  layer_label=$(label_of 1109)
  [ -n "$layer_label" ] || fail "no label before the Import layer field in $rc"
  crf=$(md5sum <"$dir/QUIL7.CRF")
  editor_start "$dir"
  editor_ready
  trace_settle
  # Arc with no vertex chosen: the Spiral dialog, its labels whole, a field
  # that is no number named.
  button 103
  robot_wait 30 -has 1302 wait-dialog Spiral >/dev/null || fail "no Spiral dialog from Arc: $(robot dialogs)"
  clipped=$(robot -has 1302 clipped Spiral) || fail "Spiral clips its texts: $clipped"
  refused Spiral 1302 "1,5" OK
  echo "$said" | grep -qF 'Segs/Turn is Not a Number: "1,5"' || fail "Spiral said: $said"
  robot -has 1302 press Spiral Cancel >/dev/null
  dialog_gone Spiral 30 || fail "Spiral stays: $(robot dialogs)"
  robot command QUIL7 13 >/dev/null
  robot_wait 30 wait-dialog "System Mode" >/dev/null || fail "no System Mode dialog"
  clipped=$(robot clipped "System Mode") || fail "System Mode clips its texts: $clipped"
  for bad in 1e3 2.9 +5; do
    robot press "System Mode" ReRank >/dev/null || fail "no ReRank button"
    robot_wait 30 -has 1502 wait-dialog ReRank >/dev/null || fail "no ReRank dialog"
    robot -has 1502 set-text ReRank 1502 NMOS >/dev/null
    refused ReRank 1504 "$bad" OK
    echo "$said" | grep -qF "New Rank " && echo "$said" | grep -qF "\"$bad\"" || fail "rank \"$bad\": $said"
  done
  robot press "System Mode" Import >/dev/null || fail "no Import button"
  robot_wait 30 -has 1109 wait-dialog Import >/dev/null || fail "no Import dialog"
  refused Import 1109 7.9 OK
  echo "$said" | grep -qF "$layer_label must be a Whole Number from 1 to 256: \"7.9\"" || fail "Import said: $said"
  robot -has 1109 press Import Cancel >/dev/null
  dialog_gone Import 30 || fail "Import stays: $(robot dialogs)"
  [ "$(md5sum <"$dir/QUIL7.CRF")" = "$crf" ] || fail "a refused number changed the cell list"
  tr -d '\r' <"$dir/QUIL7.USF" | grep -q '^mctlayer=7$' && fail "layer 7.9 reached the setup"
  robot press "System Mode" Exit >/dev/null
  editor_close
  ;;
fields)
  # The command dialogs' number fields, found from the templates (their
  # labels as the check of the templates lists them): a typed non-number is
  # refused by the field's label and why, the dialog staying; a good number
  # is taken and the dialog closes. Before, Depth kept "1,5" silently and
  # Text Size, Path Width and Snap asked again with the typed text lost.
  dir=$(sample_drawing quil7_fields)
  fields=$(python3 "$QUIL_SOURCE/tests/unit/editor/field_check.py" --list "$QUIL_SOURCE") || fail "no field list"
  label_of() { awk -F'\t' -v d="$1" -v id="$2" '$1 == d && $2 == id { sub(/[ =:]+$/, "", $3); print $3; exit }' <<<"$fields"; }
  editor_start "$dir"
  editor_ready
  trace_settle
  # command | template | caption | OK button | field | typed texts refused (;) | why of each (;) | good
  while IFS='|' read -r cmd tmpl caption ok id bads whys good; do
    label=$(label_of "$tmpl" "$id")
    [ -n "$label" ] || fail "$tmpl $id is no number field of the templates"
    # The line runs its dialog inside the delivery: it returns once the
    # dialog is closed.
    robot copydata QUIL7 "$cmd" >/dev/null 2>&1 &
    sender=$!
    robot_wait 30 -has "$id" wait-dialog "$caption" >/dev/null || fail "no $caption dialog: $(robot dialogs)"
    IFS=';' read -ra badl <<<"$bads"
    IFS=';' read -ra whyl <<<"$whys"
    for i in "${!badl[@]}"; do
      bad=${badl[$i]}
      [ "$bad" = "<empty>" ] && bad=""
      refused "$caption" "$id" "$bad" "$ok"
      echo "$said" | grep -qF "$label ${whyl[$i]}" || fail "$caption \"$bad\": $said"
      [ "$(robot -has "$id" get-text "$caption" "$id")" = "$bad" ] || fail "$caption lost the typed \"$bad\""
    done
    if [ -z "$good" ]; then
      # Snap would change the drawing: its good number is left to Cancel.
      robot -has "$id" press "$caption" Cancel >/dev/null
      good="(cancelled)"
    else
      robot -has "$id" set-text "$caption" "$id" "$good" >/dev/null
      robot -has "$id" press "$caption" "$ok" >/dev/null
    fi
    dialog_gone "$caption" 30 || fail "$caption did not take \"$good\": $(robot dialogs)"
    wait "$sender" || fail "$cmd not delivered"
  done <<'ROWS'
Dpth|DPTH|Depth|Apply|1274|1,5;0x10;2.5;<empty>|is Not a Number;is Not a Number;must be a Whole Number;is Empty|0
Tsiz|TSIZ|Text Size|OK|159|1e309;inf;abc|is Not a Number;is Not a Number;is Not a Number|2
Wdth|WDTH|Path Width|OK|163|nan;1,5;0x10|is Not a Number;is Not a Number;is Not a Number|2
Snap|SNAP|Snap|OK|151|1e309;<empty>|is Not a Number;is Empty|
ROWS
  editor_close
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "ok: $case_name"
