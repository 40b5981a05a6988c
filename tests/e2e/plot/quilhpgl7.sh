#!/usr/bin/env bash
# QUILHPGL7.EXE under Wine, started as the editor starts it: the start-up
# note, Go refused until the Main Setup was done, a plot equal to the native
# engine's, Params asking for the Main Setup again, and Esc during a run;
# started without a drawing's files; the setup dialogs and what they save.
source "$(dirname "$0")/../harness.sh"

case_name="${1:?case}"
native="${2:?native plotter}"

# The nested fixture drawing with a plot layer table and a plot file name.
drawing() {
  local dir
  dir=$(work_folder "$1")
  cp -r "$QUIL_SOURCE/tests/fixtures/flatten/nested/." "$dir/"
  printf 'pfn=top.plt\nmsz=.001\npsc=2000\nl0=5\nl1=6\nl2=7\nl3=11\nf0=s\nf1=45\nd3=2\n' >"$dir/QuilHpgl.usf"
  echo "$dir"
}

start_plot() {
  quil_start QUILHPGL7.EXE "$@"
  pid=$QUIL_LAST_PID
  text=$(robot_wait 60 wait-dialog "Initial Setup ...") || fail "no start-up note: $(robot dialogs)"
  printf '%s\n' "$text" | grep -q "Please do Main Setup First ..." || fail "start-up note says: $text"
  robot press "Initial Setup ..." OK >/dev/null || fail "start-up note not answered"
  window_wait "$pid" QUILHPGL7.EXE 60 QuilHpgl7
}

go_refused() {
  robot command QuilHpgl7 16 >/dev/null || fail "Go not posted"
  text=$(robot_wait 60 wait-dialog "Setup Changed ...") || fail "Go was not refused: $(robot dialogs)"
  printf '%s\n' "$text" | grep -qF "??? ... Please do Main Setup Again" || fail "refusal says: $text"
  robot press "Setup Changed ..." OK >/dev/null
  dialog_gone "Setup Changed ..." 30 || fail "the refusal stays"
}

# setup_note WHY: the note asking for the Main Setup again, answered; WHY
# is the failure when it does not come.
setup_note() {
  robot_wait 60 wait-dialog "Setup Changed ..." >/dev/null || fail "$1"
  robot press "Setup Changed ..." OK >/dev/null
  dialog_gone "Setup Changed ..." 30 || fail "the note stays"
}

main_setup() {
  robot command QuilHpgl7 12 >/dev/null || fail "Setup not posted"
  robot_wait 60 wait-dialog "Main Setup" >/dev/null || fail "no Main Setup dialog"
  robot press "Main Setup" OK >/dev/null
  dialog_gone "Main Setup" 30 || fail "Main Setup stays"
}

case "$case_name" in
go)
  dir=$(drawing hpgl_go)
  ref=$(drawing hpgl_go_native)
  cd "$dir" || fail "no work folder"
  start_plot TOP 0 0 100 50
  [ "$(robot title QuilHpgl7)" = "QuilHpgl 7.0.91 beta2" ] || fail "title is '$(robot title QuilHpgl7)'"
  kids=$(robot children QuilHpgl7)
  for b in Help Run Setup Param Paper Layers Go; do
    printf '%s\n' "$kids" | grep -q "\] $b\$" || fail "tool bar lacks $b: $kids"
  done
  go_refused
  main_setup
  robot command QuilHpgl7 16 >/dev/null || fail "Go not posted"
  text=$(robot_wait 120 wait-dialog QuilHpgl) || fail "no closing message: $(robot dialogs)"
  printf '%s\n' "$text" | grep -q "File or Port:  top.plt" || fail "closing message: $text"
  printf '%s\n' "$text" | grep -q "Plot Finished ..." || fail "closing message: $text"
  robot press QuilHpgl OK >/dev/null
  dialog_gone QuilHpgl 30 || fail "the closing message stays"
  "$native" "$ref" TOP 0 0 100 50 2>/dev/null || fail "native plot failed"
  cmp -s top.plt "$ref/top.plt" || fail "plot differs from the native engine's: $(head -c 300 top.plt)"
  grep -q "SP1;" top.plt && grep -q "FT2;" top.plt || fail "plot lacks layers: $(head -c 300 top.plt)"
  # Params: the Main Setup is asked for again before the next Go.
  robot command QuilHpgl7 13 >/dev/null || fail "Params not posted"
  robot_wait 60 wait-dialog "Parameters Setup" >/dev/null || fail "no Parameters dialog"
  robot press "Parameters Setup" OK >/dev/null
  setup_note "Params did not ask for the Main Setup"
  go_refused
  robot close QuilHpgl7 >/dev/null
  wait_gone "$pid" 30 || fail "still running after WM_CLOSE"
  tr -d '\r' <QuilHpgl.usf >saved.txt
  grep -qx "cln=TOP" saved.txt || fail "settings not saved: $(head -3 saved.txt)"
  grep -qx "wtp=50." saved.txt || fail "window not saved: $(sed -n 4,7p saved.txt)"
  ;;
abort)
  dir=$(drawing hpgl_abort)
  cd "$dir" || fail "no work folder"
  # BIG places a small cell 5000 times: ten million objects a layer pass
  # from two small files (an array reads its cell once a pass), so that the
  # run lasts. One box of the cell is on a plotted layer: the plot grows from
  # the first instance on.
  python3 - <<'PY'
head = '<?xml version="1.0"?>\n<TLC>\n<H>\n%s\n7.0.91\n7.0.91\n1000\num\n12/10/26\n13:00:00\n'
with open("BUSY.tlc", "w") as f:
    f.write(head % "BUSY" + "1 0 0 29900 23900\n2000 0 0 0\n</H>\n")
    for i in range(2000):
        x, y = (i % 50) * 600, (i // 50) * 600
        f.write("<B>\n%d %d %d %d %d\n</B>\n" % (5 if i == 0 else 40, x, y, x + 500, y + 500))
    f.write("</TLC>\n")
with open("BIG.tlc", "w") as f:
    f.write(head % "BIG" + "2 0 0 1499900 2399900\n0 0 0 5000\n</H>\n")
    for i in range(5000):
        f.write("<C>\nBUSY\n0 %d %d 0\n</C>\n" % ((i % 50) * 30000, (i // 50) * 24000))
    f.write("</TLC>\n")
lines = open("QUIL7.CRF").read().split("\n")
count = int(lines[0]) + 2
rest = [l for l in lines[1:] if l.strip()]
open("QUIL7.CRF", "w").write("%d\n%s\nBUSY\n1 0 0 29900 23900 2000 0 0 0\nBIG\n2 0 0 1499900 2399900 0 0 0 5000\n"
                             % (count, "\n".join(rest)))
PY
  # Sixteen layer passes.
  { printf 'pfn=big.plt\ncln=BIG\nwlf=0\nwbt=0\nwrt=1500\nwtp=2400\nl0=5\n'
    for i in $(seq 1 15); do printf 'l%d=%d\n' "$i" $((i + 20)); done; } >QuilHpgl.usf
  start_plot
  main_setup
  robot command QuilHpgl7 16 >/dev/null || fail "Go not posted"
  wait_written big.plt 60 || fail "the run wrote nothing"
  # Esc is seen by the poll after an object ("Pause ...") or, when the
  # progress dialog gets the key first, as its Cancel (its own question):
  # either asks before the run stops.
  start=$SECONDS
  while :; do
    if robot wait-dialog "Pause ..." 500 >/dev/null; then
      robot press "Pause ..." Yes >/dev/null || fail "Yes not pressed"
      break
    fi
    if text=$(robot dialog-text QuilHpgl 2>/dev/null); then
      printf '%s\n' "$text" | grep -qF "Aborting Plot ... OK ?" || fail "the run finished before Esc was seen: $text"
      robot press QuilHpgl Yes >/dev/null || fail "Yes not pressed"
      break
    fi
    [ $((SECONDS - start)) -ge 120 ] && fail "no abort question: $(robot dialogs)"
    robot esc-hold 1500 >/dev/null
  done
  # The closing message has the question's caption: wait for its words.
  start=$SECONDS
  until text=$(robot dialog-text QuilHpgl 2>/dev/null) && printf '%s\n' "$text" | grep -qE "Aborted|Finished"; do
    [ $((SECONDS - start)) -ge 120 ] && fail "no closing message: $(robot dialogs)"
    sleep 0.2
  done
  printf '%s\n' "$text" | grep -q "Aborted ... Plot may be Incomplete" || fail "closing message: $text"
  robot press QuilHpgl OK >/dev/null
  # A plot file is whole or not at all: the aborted plot is not put in
  # place (there was none before) and no scratch file stays.
  [ ! -e big.plt ] || fail "an aborted plot took the plot file's place: $(head -c 100 big.plt)"
  [ -z "$(gate_scratch .)" ] || fail "scratch left: $(gate_scratch .)"
  robot close QuilHpgl7 >/dev/null
  wait_gone "$pid" 30 || fail "still running after WM_CLOSE"
  ;;
missing)
  # No main setup, no cell list, and a cell list short of its count: the
  # first two stop the start with their error (no settings written), the
  # third warns in the plotter's words and goes on with the valid cells.
  for what in setup crf count; do
    case $what in
    setup) dir=$(work_folder hpgl_nosetup) ;;
    crf) dir=$(work_folder hpgl_nocrf); printf 'scale=1000\nphysunit=um\n' >"$dir/QUIL7.USF" ;;
    count)
      dir=$(drawing hpgl_count)
      sed -i '1s/.*/6/' "$dir/QUIL7.CRF"
      ;;
    esac
    cd "$dir" || fail "no work folder"
    rm -f QuilHpgl.usf
    quil_start QUILHPGL7.EXE
    pid=$QUIL_LAST_PID
    if [ $what = count ]; then
      text=$(robot_wait 60 wait-dialog "Warning ...") || fail "no warning of the short list: $(robot dialogs)"
      printf '%s\n' "$text" | grep -qF "QUIL7.CRF File Error ... Keeping Valid Cells" || fail "warning says: $text"
      robot press "Warning ..." OK >/dev/null
      text=$(robot_wait 60 wait-dialog "Initial Setup ...") || fail "no start-up note after the warning"
      robot press "Initial Setup ..." OK >/dev/null
      # The four valid cells are all there: List shows them.
      robot command QuilHpgl7 12 >/dev/null
      robot_wait 60 wait-dialog "Main Setup" >/dev/null || fail "no Main Setup dialog"
      robot press "Main Setup" List >/dev/null
      robot_wait 60 wait-dialog "Cell Collection" >/dev/null || fail "no cell list"
      n=$(robot list-lines "Cell Collection" 1000 | grep -c .)
      [ "$n" = 4 ] || fail "cell list holds $n cells: $(robot list-lines "Cell Collection" 1000)"
      robot press "Cell Collection" Cancel >/dev/null
      dialog_gone "Cell Collection" 30 || fail "the cell list stays"
      robot press "Main Setup" Cancel >/dev/null
      dialog_gone "Main Setup" 30 || fail "Main Setup stays"
    else
      text=$(robot_wait 60 wait-dialog "Error ...") || fail "no error box without $what: $(robot dialogs)"
      if [ $what = setup ]; then want="The Main Setup File is Missing"
      else want="The Cell Reference File is Missing and is not a Drawing Folder"; fi
      printf '%s\n' "$text" | grep -qF "$want" || fail "error box says: $text"
      robot press "Error ..." OK >/dev/null
      window_wait "$pid" QUILHPGL7.EXE 60 QuilHpgl7
      robot dialog-text "Initial Setup ..." >/dev/null 2>&1 && fail "start-up note after a failed start"
    fi
    robot close QuilHpgl7 >/dev/null
    wait_gone "$pid" 30 || fail "still running after WM_CLOSE"
    if [ $what = count ]; then
      [ -f QuilHpgl.usf ] || fail "settings not saved after the warning"
    else
      [ -z "$(ls | grep -i '^quilhpgl\.usf$')" ] || fail "settings written after a failed start"
    fi
  done
  ;;
setup)
  # Paper, Layers and the Main Setup's List, Fit to Cell and Max Scale, with
  # what each leaves in QuilHpgl.usf.
  dir=$(drawing hpgl_setup)
  cd "$dir" || fail "no work folder"
  start_plot
  robot command QuilHpgl7 14 >/dev/null || fail "Paper not posted"
  robot_wait 60 wait-dialog "Paper Setup" >/dev/null || fail "no Paper dialog"
  robot set-text "Paper Setup" 1095 a4 || fail "paper size field"
  robot click "Paper Setup" Center >/dev/null || fail "no Center origin"
  robot press "Paper Setup" "Fit to Paper" >/dev/null
  sleep 0.5
  area=$(for id in 1101 1100 1103 1102; do robot get-text "Paper Setup" $id; done | tr '\n' ' ')
  [ "$area" = "-5.35 -3.6 5.35 3.6 " ] || fail "Fit to Paper gave the area $area"
  robot press "Paper Setup" OK >/dev/null
  setup_note "Paper did not ask for the Main Setup"
  robot command QuilHpgl7 15 >/dev/null || fail "Layers not posted"
  robot_wait 60 wait-dialog "Layers Setup" >/dev/null || fail "no Layers dialog"
  robot set-text "Layers Setup" 2000 300 && robot set-text "Layers Setup" 2100 12 &&
    robot set-text "Layers Setup" 2215 9 && robot set-text "Layers Setup" 2300 45.5 || fail "layer fields"
  robot press "Layers Setup" OK >/dev/null
  # The Main Setup is still owed after Paper: Layers says so again.
  setup_note "Layers did not repeat the note"

  robot command QuilHpgl7 12 >/dev/null || fail "Setup not posted"
  robot_wait 60 wait-dialog "Main Setup" >/dev/null || fail "no Main Setup dialog"
  robot press "Main Setup" List >/dev/null
  robot_wait 60 wait-dialog "Cell Collection" >/dev/null || fail "no cell list"
  at=$(robot list-lines "Cell Collection" 1000 | grep -n '^ *MID ' | cut -d: -f1)
  [ -n "$at" ] || fail "MID not listed: $(robot list-lines "Cell Collection" 1000)"
  robot list-pick "Cell Collection" 1000 $((at - 1)) >/dev/null || fail "MID not picked"
  dialog_gone "Cell Collection" 30 || fail "the cell list stays"
  [ "$(robot get-text "Main Setup" 100)" = MID ] || fail "cell field: $(robot get-text "Main Setup" 100)"
  # MID spans 0 0 800 520 database units at 1000 a micrometre.
  robot press "Main Setup" "Fit to Cell" >/dev/null
  sleep 0.5
  win=$(for id in 113 114 115 116; do robot get-text "Main Setup" $id; done | tr '\n' ' ')
  [ "$win" = "0. 0. 0.8 0.52 " ] || fail "Fit to Cell gave the window $win"
  # A4 with the Center origin: 10.7 x 7.2 inches; the width limits it:
  # 10.7 in = 271780 um over 0.8 um.
  robot press "Main Setup" "Max Scale" >/dev/null
  sleep 0.5
  [ "$(robot get-text "Main Setup" 108)" = "339725." ] || fail "Max Scale gave $(robot get-text "Main Setup" 108)"
  # A window without area is refused and the scale stays.
  robot set-text "Main Setup" 115 0 || fail "window field"
  robot press "Main Setup" "Max Scale" >/dev/null
  text=$(robot_wait 60 wait-dialog "Error ...") || fail "Max Scale took a null window"
  printf '%s\n' "$text" | grep -qF "Null Draw Window ... Window Must Have Area!" || fail "refusal says: $text"
  robot press "Error ..." OK >/dev/null
  dialog_gone "Error ..." 30 || fail "the refusal stays"
  [ "$(robot get-text "Main Setup" 108)" = "339725." ] || fail "refused Max Scale set $(robot get-text "Main Setup" 108)"
  robot set-text "Main Setup" 115 0.8 || fail "window field"
  robot press "Main Setup" OK >/dev/null
  dialog_gone "Main Setup" 30 || fail "Main Setup stays"
  robot close QuilHpgl7 >/dev/null
  wait_gone "$pid" 30 || fail "still running after WM_CLOSE"
  tr -d '\r' <QuilHpgl.usf >saved.txt
  for want in cln=MID wlf=0. wbt=0. wrt=0.8 wtp=0.52 psc=339725. psz=A4 org=C plm=-5.35 pbm=-3.6 prm=5.35 \
    ptm=3.6 l0=256 p0=8 d15=6 f0=46.; do
    grep -qxF "$want" saved.txt || fail "settings lack $want: $(tr '\n' ' ' <saved.txt | head -c 600)"
  done
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "$case_name passed"
