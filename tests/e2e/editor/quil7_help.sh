#!/usr/bin/env bash
# F1 on the tool strip the whole way to the help viewer: the editor runs
# from \Quil7 of a drive of its own with the real help launcher and the
# compiled help installed in \Quil7\Help; the viewer is the tests' stand-in
# in the Windows folder, which records the command line it gets. Each button
# pressed with F1 held starts the viewer on the command help page at the
# button's topic, that page and anchor are in the help file named, and the
# button's own action does not run.
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/quil7_lib.sh"

chm="$QUIL_BIN/../help/Quilhelp.chm"
[ -f "$chm" ] || fail "Quilhelp.chm not built"
dir=$(sample_drawing quil7_f1_help)
drv=$(work_folder quil7_f1_help_drive)
bin="$drv/Quil7"
mkdir -p "$bin/Help"
cp "$QUIL_BIN"/QUIL7.EXE "$QUIL_BIN"/HELPRUN7.EXE "$QUIL_BIN"/ROBOT.EXE "$QUIL_BIN"/*.tff "$bin"/
cp "$chm" "$bin/Help/Quilhelp.chm"
trap 'quil_end_all; hh_restore; drive_unlink' EXIT
trap 'exit 1' TERM INT
drive_link "$drv"
hh_stub
QUIL_BIN="$DRIVE:/Quil7" editor_start "$dir"
QUIL_BIN="$bin"
editor_ready
trace_settle

# The pages of the help file as a reader outside the system finds them.
pages=$(work_folder quil7_f1_help_pages)
extract_chmLib "$bin/Help/Quilhelp.chm" "$pages" >/dev/null || fail "the help file does not open"
command_page=$(find "$pages" -maxdepth 1 -iname command.htm)
[ -n "$command_page" ] || fail "no Command.htm in the help file"

# Tool-strip buttons and the topics their ids have in the editor's table.
lines=0
for button in 26:Fit 22:Pan 18:Save 21:List 17:Undo 14:Import_Export 13:Sys 20:Recall; do
  id=${button%%:*}
  topic=${button#*:}
  robot key-hold 0x70 4000 >/dev/null &
  hold=$!
  key_down 0x70 8 || fail "F1 never held"
  button "$id"
  lines=$((lines + 1))
  n=0
  until [ "$(wc -l <"$windir/hh_args.txt" 2>/dev/null || echo 0)" -ge $lines ]; do
    [ $n -ge 300 ] && fail "no viewer started by F1 on button $id: $(robot dialogs); the editor's record ends: $(tail -n 4 "$TRACE")"
    sleep 0.1
    n=$((n + 1))
  done
  wait "$hold"
  got=$(sed -n "${lines}p" "$windir/hh_args.txt" | tr -d '\r')
  want="C:\\windows\\HH.EXE $DRIVE:\\Quil7\\Help\\Quilhelp.chm::/Command.htm#$topic"
  [ "${got,,}" = "${want,,}" ] || fail "F1 on button $id: \"$got\", not \"$want\""
  grep -q "name=\"$topic\"" "$command_page" || fail "Command.htm has no anchor $topic"
  # Help instead of the command: no dialog of Save, List or System Mode.
  for cap in "Save Cell" "List" "Load Cell" "System Mode" "Error ..."; do
    robot dialog-text "$cap" >/dev/null 2>&1 && fail "button $id ran under F1: $cap"
  done
done
editor_close
echo "PASS: F1 help"
