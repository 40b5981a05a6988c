#!/usr/bin/env bash
# The output gate under Wine (issue 37): each program that was at fault,
# given through its own settings file an output named after a file of the
# drawing (or one its run reads) in a hostile spelling, refuses it with its
# message for a file it can't write, the robot answering every box; no
# "Completed"/"Finished" is claimed, every file of the drawing is
# byte-identical afterwards, and no scratch file is left.
#   gate.sh <case>
source "$(dirname "$0")/../harness.sh"
source "$(dirname "$0")/../converters/writer_lib.sh"

case_name="${1:?case}"

# run_to_end SECONDS CAPTION...: answers the boxes of these captions (OK;
# No to a question whether to stop, Cancel when ANSWER=Cancel) and keeps
# their texts in BOXES, until a closing message (Completed, Finished,
# Aborted) has been answered.
BOXES=""
run_to_end() {
  local limit="$1" start=$SECONDS cap all text buttons
  shift
  while [ $((SECONDS - start)) -lt "$limit" ]; do
    all=$(robot dialogs)
    cap=$(first_box "$all" "$@")
    if [ -z "$cap" ]; then
      sleep 0.2
      continue
    fi
    text=$(robot dialog-text "$cap" 2>/dev/null | tr '\n' ' ')
    if [ -z "$text" ]; then
      sleep 0.2
      continue
    fi
    BOXES+="$cap: $text"$'\n'
    if printf '%s' "$text" | grep -qE "Completed|Finished|Aborted"; then run_lists >/dev/null; fi
    buttons=$(robot buttons "$cap" 2>/dev/null)
    if [ "${ANSWER:-}" = Cancel ] && printf '%s\n' "$buttons" | grep -q '^2 Cancel enabled shown'; then
      robot press "$cap" Cancel >/dev/null
    elif printf '%s\n' "$buttons" | grep -q '^7 No enabled shown'; then
      robot press "$cap" No >/dev/null
    else
      robot press "$cap" OK >/dev/null
    fi
    dialog_gone "$cap" 30 || fail "box '$cap' stays: $text"
    if printf '%s' "$text" | grep -qE "Completed|Finished|Aborted"; then return 0; fi
  done
  return 1
}

said() { printf '%s' "$BOXES" | grep -qF -- "$1"; }

# remember [REGEX]: the files of the drawing as they are (but those whose
# names match REGEX: the program's own settings file, which it writes as it
# closes, and outputs it may make elsewhere); unchanged checks they still are.
remember() {
  local own="${1:-^$}"
  for f in *; do
    [ -f "$f" ] || continue
    printf '%s\n' "$f" | grep -qiE "$own" && continue
    case "$f" in '~q7w'*) continue ;; esac
    md5sum -- "$f"
  done >"$QUIL_E2E_STATE/gate_$case_name.md5"
}
unchanged() {
  md5sum -c --quiet "$QUIL_E2E_STATE/gate_$case_name.md5" || fail "$1: a file of the drawing changed"
  [ -z "$(gate_scratch .)" ] || fail "$1: scratch left: $(gate_scratch .)"
}

# ended_with STATUS WHAT: the program (pid), gone, ended with that status: 1
# after a run that did not end with its files in place, so that a script
# running it learns the work was not done.
ended_with() {
  local rc
  rc=$(exit_status "$pid")
  [ "$rc" = "$1" ] || fail "$2: ended with status $rc, not $1"
}

# refused WHAT REFUSAL: the run refused its output with that message and
# claimed nothing; the program ended with status 1.
refused() {
  ended_with 1 "$1"
  said "$2" || fail "$1: no refusal '$2': $BOXES"
  said "Completed" && fail "$1: completed: $BOXES"
  said "Finished" && fail "$1: finished: $BOXES"
  unchanged "$1"
}

# finish CLASS [CAPTION]: closes the program, answering OK to boxes of
# CAPTION (notes its settings bring up again as they are written).
finish() {
  robot close "$1" >/dev/null
  local start=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    if [ -n "${2:-}" ] && robot dialog-text "$2" >/dev/null 2>&1; then robot press "$2" OK >/dev/null; fi
    [ $((SECONDS - start)) -ge 30 ] && fail "$1 still running after WM_CLOSE: $(robot dialogs)"
    sleep 0.2
  done
}

# ckt_refused NAME: the extractor, with the settings of sample.usf and its
# compile log named NAME, refuses the log and changes nothing.
ckt_refused() {
  { cat sample.usf; printf 'wr2=%s\n' "$1"; } >QuilCkt.usf
  remember '^quilckt\.usf$'
  start_window QUILCKT7.EXE QuilCkt7
  go_to_end QuilCkt7 19 QuilCkt "$1"
  finish QuilCkt7
  refused "$1" "Unable to Write Log File"
}

# gdsout_folder NAME: a work folder with the GDS writer's fixture, made the
# current folder.
gdsout_folder() {
  dir=$(work_folder "$1")
  cp "$QUIL_SOURCE"/tests/fixtures/converters/gdsout/* "$dir/"
  cd "$dir" || fail "no work folder"
}

extras() {
  printf '10,0,1\n' >TOP.ldm
  printf 'title= Width\ndistance= 0.1\noperators= {\n map,1\n push,1\n}\n' >rules.drc
}

# dialog_ok CLASS ID CAPTION [FIELD TEXT]...: opens a setup dialog by its
# command, sets its fields and leaves it with OK.
dialog_ok() {
  local cls="$1" id="$2" cap="$3"
  shift 3
  robot command "$cls" "$id" >/dev/null
  robot_wait 60 wait-dialog "$cap" >/dev/null || fail "no $cap dialog"
  while [ $# -ge 2 ]; do
    robot set-text "$cap" "$1" "$2" >/dev/null || fail "$cap: field $1 not set"
    shift 2
  done
  robot press "$cap" OK >/dev/null
  dialog_gone "$cap" 30 || fail "the $cap dialog stays"
}

# go_to_end CLASS ID CAPTION WHAT: posts Go and answers every box until the
# closing message.
go_to_end() {
  robot command "$1" "$2" >/dev/null || fail "$4: Go not posted"
  BOXES=""
  run_to_end 120 "Error ..." "Warning ..." "$3" || fail "$4: no closing message: $BOXES $(robot dialogs)"
}

case "$case_name" in
quilflat7)
  # Fault 1: the flattener's log named after the cell list and a cell.
  dir=$(sample_drawing gate_flat)
  cd "$dir" || fail "no work folder"
  extras
  for t in 'QUIL7.CRF' 'inv.tlc.' '.\Top.TLC'; do
    printf 'mcn=TOP\nwr2=%s\nflt=Y\n' "$t" >Quilflat.usf
    remember '^quilflat\.usf$|^flat_files$' 
    start_window QUILFLAT7.EXE QuilFlat7
    dialog_ok QuilFlat7 12 "Process Setup"
    go_to_end QuilFlat7 13 QuilFlat "$t"
    finish QuilFlat7
    refused "$t" "Unable to Write Log File"
  done
  ;;
quilckt7)
  # Fault 1: the compile log named after the cell list or a cell.
  dir=$(sample_drawing gate_ckt)
  cd "$dir" || fail "no work folder"
  cp QuilCkt.usf sample.usf
  for t in 'QUIL7.CRF' 'inv.tlc' 'Models.hdr.'; do
    ckt_refused "$t"
  done
  ;;
quilckt7_cancel)
  # Fault 5: Cancel at "Header File is Missing" leaves the earlier circuit
  # and node list files whole.
  dir=$(sample_drawing gate_ckt_cancel)
  cd "$dir" || fail "no work folder"
  cp QuilCkt.usf sample.usf
  { cat sample.usf; printf 'wnf=Y\n'; } >QuilCkt.usf
  start_window QUILCKT7.EXE QuilCkt7
  go_to_end QuilCkt7 19 QuilCkt "the first compile"
  said "Finished" || fail "the first compile did not finish: $BOXES"
  finish QuilCkt7
  ended_with 0 "the first compile"
  [ -s TOP.cir ] && [ -s TOP.nod ] || fail "no circuit or node list: $(ls)"
  { cat sample.usf; printf 'wnf=Y\nhfn=nosuch.hdr\n'; } >QuilCkt.usf
  remember '^quilckt\.(usf|log)$'
  start_window QUILCKT7.EXE QuilCkt7
  ANSWER=Cancel go_to_end QuilCkt7 19 QuilCkt "Cancel"
  said "Header File is Missing" || fail "no question: $BOXES"
  said "Aborted" || fail "not aborted: $BOXES"
  finish QuilCkt7
  ended_with 1 "Cancel"
  # The log of the stopped run may be written (whole); the rest is as it was.
  unchanged "Cancel"
  ;;
quildrc7)
  # Fault 2: the rule checker's log named with a trailing dot after the cell
  # list, a cell and the rule file.
  dir=$(work_folder gate_drc)
  /usr/bin/python3 "$QUIL_SOURCE/tests/fixtures/drc/make_fixture.py" "$dir" || fail "fixture"
  cd "$dir" || fail "no work folder"
  cp QuilDrc.usf fixture.usf
  rules=$(sed -n 's/^ckf=//p' fixture.usf | tr -d '\r')
  [ -n "$rules" ] || rules=$(ls | grep -i '\.drc$' | head -1)
  for t in 'QUIL7.CRF.' 'TOP.TLC.' "$rules." "$rules "; do
    { grep -v '^wr2=' fixture.usf; printf 'wr2=%s\n' "$t"; } >QuilDrc.usf
    remember '^quildrc\.usf$' 
    start_window QUILDRC7.EXE QuilDrc7 TOP 100 50 250
    go_to_end QuilDrc7 14 QuilDrc "$t"
    finish QuilDrc7
    refused "$t" "Unable to Write Log File"
  done
  ;;
quilhpgl7)
  # Fault 3: the layer map (in any spelling) is no plot file.
  dir=$(sample_drawing gate_hpgl)
  cd "$dir" || fail "no work folder"
  extras
  for t in 'TOP.ldm' 'top.LDM.' '.\Top.LDM'; do
    printf 'cln=TOP\npfn=%s\nwrt=100\nwtp=50\nl0=1\np0=1\n' "$t" >QuilHpgl.usf
    remember '^quilhpgl\.usf$|^plotfile\.plt$' 
    quil_start QUILHPGL7.EXE TOP 0 0 100 50
    pid=$QUIL_LAST_PID
    # The settings are read first: the plot file's name is refused at once.
    BOXES=""
    start=$SECONDS
    until robot dialog-text "Initial Setup ..." >/dev/null 2>&1; do
      if text=$(robot dialog-text QuilHpgl 2>/dev/null); then
        BOXES+="QuilHpgl: $(printf '%s' "$text" | tr '\n' ' ')"$'\n'
        robot press QuilHpgl OK >/dev/null
        sleep 0.3  # the note may come again (each time the settings are applied)
      fi
      [ $((SECONDS - start)) -ge 60 ] && fail "no start-up note: $(robot dialogs)"
      sleep 0.2
    done
    robot press "Initial Setup ..." OK >/dev/null
    window_wait "$pid" QUILHPGL7.EXE 60 QuilHpgl7
    robot command QuilHpgl7 12 >/dev/null
    robot_wait 60 wait-dialog "Main Setup" >/dev/null || fail "no Main Setup dialog"
    robot press "Main Setup" OK >/dev/null
    # The settings applied again: the note again, over the dialog.
    start=$SECONDS
    while robot dialog-text "Main Setup" >/dev/null 2>&1; do
      if text=$(robot dialog-text QuilHpgl 2>/dev/null); then
        BOXES+="QuilHpgl: $(printf '%s' "$text" | tr '\n' ' ')"$'\n'
        robot press QuilHpgl OK >/dev/null
      fi
      [ $((SECONDS - start)) -ge 60 ] && fail "Main Setup stays: $(robot dialogs)"
      sleep 0.3
    done
    robot command QuilHpgl7 16 >/dev/null || fail "Go not posted"
    run_to_end 120 "Error ..." "Warning ..." QuilHpgl || fail "$t: no closing message: $BOXES $(robot dialogs)"
    finish QuilHpgl7 QuilHpgl
    # Refused by the gate's rule for drawing files, or before it by the
    # plotter's own check of the name (a trailing dot): either way Plotfile.plt.
    said "is a Drawing File ... Using Plotfile.plt" || said 'Illegal Character "."' || fail "$t: not refused: $BOXES"
    said "File or Port:  Plotfile.plt" || fail "$t: plotted elsewhere: $BOXES"
    ended_with 0 "$t: plotted to Plotfile.plt"
    unchanged "$t"
  done
  ;;
gdsout7)
  # Fault 1: GDSOUT7's log named after the very cell it converts.
  gdsout_folder gate_gdsout
  for t in 'TOP.tlc' 'top.TLC.' 'QUIL7.CRF'; do
    printf 'wr2=%s\n' "$t" >GdsOut.usf
    remember '^gdsout\.usf$|^gdswrite\.txt$' 
    start_window GDSOUT7.EXE GdsOut7 TOP.tlc
    go_to_end GdsOut7 15 GdsOut "$t"
    wait_gone "$pid" 30 || finish GdsOut7
    refused "$t" "Unable to Write Log File"
  done
  ;;
cifout7 | dxfout7)
  # Fault 1: the converters' logs named after the cell list.
  dir=$(work_folder "gate_$case_name")
  cp "$QUIL_SOURCE"/tests/fixtures/converters/gdsout/* "$dir/"
  cd "$dir" || fail "no work folder"
  [ -f QUIL7.CRF ] || printf '1\nTOP\n1 0 0 1 1 0 0 0 0\n' >QUIL7.CRF
  if [ "$case_name" = cifout7 ]; then exe=CIFOUT7.EXE cls=CifOut7 cap=CifOut usf=CifOut.usf; else
    exe=DXFOUT7.EXE cls=DxfOut7 cap=DxfOut usf=DxfOut.usf; fi
  for t in 'QUIL7.CRF' 'Top.tlc.'; do
    printf 'tfn=TOP.tlc\nwr2=%s\n' "$t" >"$usf"
    [ "$case_name" = cifout7 ] && printf '(LAYER 1 CIF= L1);\n' >TOP.cif
    remember "^$usf\$"
    start_window "$exe" "$cls"
    setup_and_layers "$cls" "Layer"
    go_to_end "$cls" 14 "$cap" "$t"
    finish "$cls"
    refused "$t" "Unable to Write Log File"
  done
  ;;
cifin7 | dxfin7)
  # Fault 1: the reading converters' logs named after the cell list and a
  # cell of the drawing they convert into.
  dir=$(sample_drawing "gate_$case_name")
  cd "$dir" || fail "no work folder"
  if [ "$case_name" = cifin7 ]; then
    exe=CIFIN7.EXE cls=CifIn7 cap=CifIn usf=CifIn.usf in=CHIP.cif go=13
    printf '(LAYER 1 CIF= CMF);\nDS 1 1 1;\n9 CHIP;\nLCMF;\nB 20 20 10 10;\nDF;\nE\n' >CHIP.cif
  else
    exe=DXFIN7.EXE cls=DxfIn7 cap=DxfIn usf=DxfIn.usf in=CHIP.dxf go=14
    g() { printf '%s\r\n%s\r\n' "$1" "$2"; }
    { g 0 SECTION; g 2 TABLES; g 0 TABLE; g 2 LAYER; g 70 1; g 0 LAYER; g 2 M1; g 70 0; g 62 7; g 6 CONTINUOUS
      g 0 ENDTAB; g 0 ENDSEC; g 0 SECTION; g 2 ENTITIES; g 0 LINE; g 8 M1; g 10 0; g 20 0; g 30 0; g 11 1
      g 21 1; g 31 0; g 0 ENDSEC; g 0 EOF; } >CHIP.dxf
  fi
  for t in 'QUIL7.CRF' 'Inv.tlc.'; do
    printf 'wr2=%s\n' "$t" >"$usf"
    remember "^$usf\$|_files\$"
    start_window "$exe" "$cls"
    dialog_ok "$cls" 12 "Conversion Setup" 100 "$in"
    [ "$case_name" = dxfin7 ] && dialog_ok "$cls" 13 "Layer Map Setup" 250 1
    go_to_end "$cls" "$go" "$cap" "$t"
    finish "$cls"
    refused "$t" "Unable to Write Log File"
  done
  ;;
quilckt7_devices)
  # The compile log named as a device or as a stream of a file: under Wine
  # the device looked like a file whose final rename failed, and the run
  # claimed "Finished" with no log anywhere; a stream made a file of that
  # literal name. Each is refused with the log's message.
  dir=$(sample_drawing gate_ckt_devices)
  cd "$dir" || fail "no work folder"
  cp QuilCkt.usf sample.usf
  for t in 'CON' 'LPT1' 'con.txt' 'Nul .log' 'TOP.tlc:alt' 'TOP.tlc::$DATA' 'models.hdr:alt'; do
    before=$(ls -A | sort)
    ckt_refused "$t"
    made=$(comm -13 <(printf '%s\n' "$before") <(ls -A | sort) | grep -viE '^quilckt\.usf$' || true)
    [ -z "$made" ] || fail "$t: made $made"
  done
  ;;
quilckt7_link)
  # A file the run reads, reached through another drive letter: y: mapped to
  # another folder that holds a hard link to the drawing's models.hdr (Wine
  # gives the two paths different volume numbers for one file index).
  dir=$(sample_drawing gate_ckt_link)
  other=$(work_folder gate_ckt_link_other)
  ln "$dir/models.hdr" "$other/link.hdr" || fail "no hard link"
  drive_link "$other"
  trap 'drive_unlink; quil_end_all' EXIT
  cd "$dir" || fail "no work folder"
  cp QuilCkt.usf sample.usf
  grep -qi '^hfn=models.hdr' sample.usf || printf 'hfn=models.hdr\n' >>sample.usf
  for t in "$DRIVE:\\link.hdr" "$DRIVE:\\LINK.HDR." "$DRIVE:link.hdr"; do
    ckt_refused "$t"
    [ "$(stat -c %i "$other/link.hdr")" = "$(stat -c %i models.hdr)" ] || fail "$t: the link was replaced"
    cmp -s "$other/link.hdr" "$QUIL_SOURCE/samples/demo/models.hdr" || fail "$t: models.hdr changed"
    [ -z "$(gate_scratch "$other")" ] || fail "$t: scratch left: $(gate_scratch "$other")"
  done
  drive_unlink
  ;;
tffbuild7)
  # The font file named as a cell longer than a font: the cell was cut to
  # 12,288 bytes and given glyph bytes. A font file is never a drawing's file.
  dir=$(sample_drawing gate_tff)
  cd "$dir" || fail "no work folder"
  cp "$QUIL_SOURCE/tests/fixtures/accessories/CHARA.TLC" . || fail "no character fixture"
  cp TOP.tlc BIG.tlc
  while [ "$(stat -c %s BIG.tlc)" -le 12288 ]; do printf '<B>\n1 0 0 10 10\n</B>\n' >>BIG.tlc; done
  for t in 'BIG.tlc' 'big.TLC.' '.\BIG.TLC'; do
    remember
    quil_start TFFBUILD7.EXE "$t" CHARA.TLC A
    pid=$QUIL_LAST_PID
    BOXES=""
    start_t=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
      cap=$(first_box "$(robot dialogs)" "Error ..." "Warning ..." TffBuild)
      if [ -n "$cap" ] && text=$(robot dialog-text "$cap" 2>/dev/null) && [ -n "$text" ]; then
        BOXES+="$cap: $(printf '%s' "$text" | tr '\n' ' ')"$'\n'
        robot press "$cap" OK >/dev/null
        dialog_gone "$cap" 30 || fail "box '$cap' stays"
      fi
      [ $((SECONDS - start_t)) -ge 90 ] && fail "$t: TFFBUILD7 still running: $BOXES $(robot dialogs)"
      sleep 0.2
    done
    ended_with 1 "$t"
    said "Assigned to Character" && fail "$t: assigned: $BOXES"
    said "Unable to Write" || fail "$t: no refusal: $BOXES"
    unchanged "$t"
  done
  ;;
gdsout7_stale)
  # Scratch files left by killed runs (GDSOUT7 killed mid-write) stay
  # forever: the next run that writes in the folder removes them.
  gdsout_folder gate_stale
  for n in 0badf00d 12345678 cafecafe; do head -c 100000 /dev/zero >"~q7w$n.\$q7"; done
  printf 'wr2=GdsOut.log\n' >GdsOut.usf
  start_window GDSOUT7.EXE GdsOut7 TOP.tlc
  go_to_end GdsOut7 15 GdsOut "stale"
  wait_gone "$pid" 30 || finish GdsOut7
  said "Completed" || fail "the run did not complete: $BOXES"
  [ -z "$(gate_scratch .)" ] || fail "scratch left: $(gate_scratch .)"
  ;;
links)
  # Removals of what a program made never go through a link (issue 71):
  # links made here into the drawing folder, of the gate's scratch shape, to
  # a file of the folder, to one outside it, and a second name (hard link)
  # of a cell; a plain leftover beside them. The run removes the leftover
  # alone: every other file, in the folder and outside, keeps its md5.
  outside=$(work_folder gate_links_outside)
  printf 'kept outside the drawing\n' >"$outside/KEEP.tlc"
  gdsout_folder gate_links
  cp TOP.tlc KEEP.tlc
  make_links() {
    rm -f '~q7w11111111.$q7' '~q7w22222222.$q7' '~q7w33333333.$q7'
    ln -s KEEP.tlc '~q7w11111111.$q7'
    ln -s "$outside/KEEP.tlc" '~q7w22222222.$q7'
    ln LEAF.tlc '~q7w33333333.$q7'
    printf 'left by a killed run\n' >'~q7w55555555.$q7'
  }
  # md5_all FILE [REGEX]: the md5 of every file of the folder (through its
  # links) and outside, but the outputs matching REGEX; md5_same checks.
  md5_all() {
    for f in *; do
      [ -e "$f" ] || continue
      printf '%s\n' "$f" | grep -qiE "${2:-^$}|^~q7w55555555" && continue
      md5sum -- "$f"
    done >"$1"
    md5sum -- "$outside"/* >>"$1"
  }
  md5_same() {
    md5sum -c --quiet "$1" || fail "$2: a file changed or is gone"
    [ -L '~q7w11111111.$q7' ] && [ -L '~q7w22222222.$q7' ] || fail "$2: a link is gone"
    [ "$(stat -c %h LEAF.tlc)" = 2 ] || fail "$2: the second name of LEAF.tlc is gone"
  }
  printf 'wr2=GdsOut.log\n' >GdsOut.usf
  make_links
  md5_all "$QUIL_E2E_STATE/links_before.md5" '^gdsout\.(usf|log)$|^gdswrite\.txt$|\.gds$'
  start_window GDSOUT7.EXE GdsOut7 TOP.tlc
  go_to_end GdsOut7 15 GdsOut "links"
  wait_gone "$pid" 30 || finish GdsOut7
  said "Completed" || fail "GDSOUT7 did not complete: $BOXES"
  md5_same "$QUIL_E2E_STATE/links_before.md5" GDSOUT7
  [ -e '~q7w55555555.$q7' ] && fail "GDSOUT7: the plain leftover stays"
  # An earlier output marked read-only: refused as Windows refuses it.
  chmod a-w GdsOut.log
  md5_all "$QUIL_E2E_STATE/links_ro.md5" '^gdsout\.usf$|^gdswrite\.txt$|\.gds$'
  start_window GDSOUT7.EXE GdsOut7 TOP.tlc
  go_to_end GdsOut7 15 GdsOut "read-only log"
  wait_gone "$pid" 30 || finish GdsOut7
  ended_with 1 "read-only log"
  said "Unable to Write Log File" || fail "read-only log: no refusal: $BOXES"
  said "Completed" && fail "read-only log: completed: $BOXES"
  md5_same "$QUIL_E2E_STATE/links_ro.md5" "read-only log"
  chmod u+w GdsOut.log
  rm -f '~q7w'*
  # Names of the gate's scratch shape (the next run would sweep them) and
  # the devices COM and LPT with a superscript digit (Windows code page).
  for t in '~q7wlog.$q7' $'COM\xb9.log' $'lpt\xb3.txt'; do
    printf 'wr2=%s\n' "$t" >GdsOut.usf
    remember '^gdsout\.usf$|^gdswrite\.txt$|\.gds$'
    start_window GDSOUT7.EXE GdsOut7 TOP.tlc
    go_to_end GdsOut7 15 GdsOut "$t"
    wait_gone "$pid" 30 || finish GdsOut7
    refused "$t" "Unable to Write Log File"
  done
  # The rule checker erasing its old maps: a map of its name that is a link
  # to a map kept in another folder stays, and so does that map.
  dir=$(work_folder gate_links_drc)
  /usr/bin/python3 "$QUIL_SOURCE/tests/fixtures/drc/make_fixture.py" "$dir" || fail "fixture"
  cd "$dir" || fail "no work folder"
  grep -q '^epx=Y' QuilDrc.usf || fail "the fixture does not erase old maps"
  start_window QUILDRC7.EXE QuilDrc7 TOP 100 50 250
  go_to_end QuilDrc7 14 QuilDrc "maps"
  finish QuilDrc7
  map=$(ls TOP_*.pcx 2>/dev/null | head -1)
  [ -n "$map" ] || fail "the first run made no map"
  mv "$map" "$outside/KEPT.pcx"
  ln -s "$outside/KEPT.pcx" TOP_1_9.pcx
  printf 'keep\n' >KEEP.tlc
  printf 'leaf\n' >LEAF.tlc
  make_links
  md5_all "$QUIL_E2E_STATE/links_drc.md5" '^quildrc\.(usf|log)$|^top_.*\.pcx$'
  start_window QUILDRC7.EXE QuilDrc7 TOP 100 50 250
  go_to_end QuilDrc7 14 QuilDrc "erasing old maps"
  finish QuilDrc7
  said "DRC Completed" || fail "the second run did not complete: $BOXES"
  md5sum -c --quiet "$QUIL_E2E_STATE/links_drc.md5" || fail "QUILDRC7: a file changed or is gone"
  [ -L TOP_1_9.pcx ] || fail "QUILDRC7: the link to the kept map is gone"
  [ -L '~q7w22222222.$q7' ] || fail "QUILDRC7: a link is gone"
  [ -e '~q7w55555555.$q7' ] && fail "QUILDRC7: the plain leftover stays"
  ;;
two_logs)
  # Two rule checks in one drawing folder appending to one log (issue 71):
  # the first held at its question about the map file limit while its part
  # of the log is being written, the second run from start to end in a
  # second window meanwhile, then the first goes on. The log holds both
  # runs' entries.
  dir=$(work_folder gate_two_logs)
  /usr/bin/python3 "$QUIL_SOURCE/tests/fixtures/drc/make_fixture.py" "$dir" || fail "fixture"
  cd "$dir" || fail "no work folder"
  rm -f QuilDrc.log
  sed -i 's/^ers=Y/ers=N/; s/^epx=Y/epx=N/; s/^hcl=50/hcl=1/' QuilDrc.usf
  grep -q '^hcl=1' QuilDrc.usf && grep -q '^ers=N' QuilDrc.usf || fail "settings not made: $(cat QuilDrc.usf)"
  title="QuilDrc 7.0.91 beta2"
  windows() { xwininfo -root -tree 2>/dev/null | grep -cF "\"$title\"" || true; }
  start_window QUILDRC7.EXE QuilDrc7 TOP 100 50 250
  first=$pid
  robot command QuilDrc7 14 >/dev/null || fail "first Go not posted"
  robot_wait 120 wait-dialog "Warning ..." >/dev/null || fail "the first run asked nothing: $(robot dialogs)"
  robot dialog-text "Warning ..." | grep -q "exceed Limit" || fail "another question: $(robot dialogs)"
  [ -n "$(gate_scratch .)" ] || fail "the first run's log is not being written"
  # The second run asks nothing.
  sed -i 's/^hcl=1$/hcl=50/' QuilDrc.usf
  quil_start QUILDRC7.EXE TOP 100 50 250
  second=$QUIL_LAST_PID
  start=$SECONDS
  until [ "$(windows)" -ge 2 ]; do
    [ $((SECONDS - start)) -ge 120 ] && fail "no second window"
    sleep 0.2
  done
  robot command QuilDrc7 14 >/dev/null || fail "second Go not posted"
  robot_wait 120 wait-dialog QuilDrc >/dev/null || fail "the second run did not end: $(robot dialogs)"
  robot dialog-text QuilDrc | grep -q "DRC Completed" || fail "the second run: $(robot dialog-text QuilDrc)"
  robot press QuilDrc OK >/dev/null
  dialog_gone QuilDrc 30 || fail "the second run's closing message stays"
  robot dialog-text "Warning ..." >/dev/null 2>&1 || fail "the first run no longer waits"
  # It asks again at each map beyond the limit: Yes each time.
  start=$SECONDS
  until robot dialog-text QuilDrc >/dev/null 2>&1; do
    if robot dialog-text "Warning ..." >/dev/null 2>&1; then
      robot press "Warning ..." Yes >/dev/null  # the next one may be up at once
    fi
    [ $((SECONDS - start)) -ge 120 ] && fail "the first run did not end: $(robot dialogs) $(robot dialog-text "Error ..." 2>/dev/null)"
    sleep 0.2
  done
  robot dialog-text QuilDrc | grep -q "DRC Completed" || fail "the first run: $(robot dialog-text QuilDrc)"
  robot press QuilDrc OK >/dev/null
  dialog_gone QuilDrc 30 || fail "the first run's closing message stays"
  n=$(grep -c '^\*\*\* QUIL Design Rule Check Map Log' QuilDrc.log)
  [ "$n" = 2 ] || fail "the log holds $n entries, not 2"
  for p in "$first" "$second"; do kill "$p" 2>/dev/null; done
  [ -z "$(gate_scratch .)" ] || fail "scratch left: $(gate_scratch .)"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "$case_name: refused, nothing of the drawing changed"
