#!/usr/bin/env bash
# A help page's example typed under Wine as the page tells it, against what
# the page says of the result:
#   textgen  Textgen.htm: the standard A built into a new font by TFFBUILD7
#            in the Chars folder, the font added in Cnfg's Fonts, chosen
#            with Font, and the text A placed in the sample's TOP: the font
#            holds Font1's A, the editor reads that file and TOP keeps the A.
#   command  Command.htm's lines: each typed in Cmd as the page gives it,
#            and the F-key lines added in Cnfg's Fkeys (the example's Zoom and
#            Layr 7) run by F2 and F3; each does what the page says.
#   quilflat Quilflat.htm's example: TOP flattened with the page's text
#            layers, then smashed, by QUILFLAT7: the closing messages (the
#            byte counts of the files as the program writes them) are the
#            page's.
#   quilmx   Quilmx.htm's example routed by QUILMX7 with its Setup as the
#            page gives it: the spacing boxes the page counts, each answered
#            OK, the page's closing message and VIAEND's boxes at VDD's three
#            ends; again with Ignore Spacing Errors: no box.
#   nosetup  Utility.htm's "Go before Setup": Go in a drawing where the
#            program has no settings yet brings the page's boxes, in order,
#            writes nothing, and the program closed then ends with status 1.
#   quil3d   Utility.htm's Quil3D example: INV smashed by QUILFLAT7, Imported
#            in the editor's System Mode with the fields the page gives,
#            QUIL3D7 on the page's file name: the view is written.
#   help_pages.sh CASE [CKTNOD]   (quilmx: the extractor run that makes the
#                                  node list the page has QuilCkt write)
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../harness.sh"
source "$here/../editor/quil7_lib.sh"

case_name="${1:?case}"
page_text() { sed -e 's/<[^>]*>//g' -e 's/&nbsp;/ /g' "$QUIL_SOURCE/help/pages/$1" | tr '\n' ' ' | tr -s ' '; }
page_says() { page_text "$1" | grep -qF -- "$2" || fail "$1 does not say \"$2\""; }
dialog() { robot_wait 30 wait-dialog "$1" >/dev/null || fail "no '$1' dialog: $(robot dialogs)"; }
press() {
  robot press "$1" "$2" >/dev/null || fail "no button '$2' in '$1'"
  wait_no_dialog "$1"
}
# A dialog whose caption begins with $1 (the Cnfg caption carries more).
dialog_named() {
  local c n
  for n in $(seq 1 50); do
    c=$(robot dialogs | sed -n "s/^dialog: \\($1.*\\)\$/\\1/p" | head -n1)
    [ -n "$c" ] && { echo "$c"; return 0; }
    sleep 0.2
  done
  return 1
}
# closing CAPTION [MS]: the text of the message box of that caption (its
# OK button tells it from a progress dialog of the same caption), blanks
# as one; 1 when none comes within MS (30 s).
closing() {
  local t
  t=$(robot -has 1 wait-dialog "$1" "${2:-30000}" 2>/dev/null) || return 1
  words <<<"$t"
}
# words: the static texts of a robot's dialog listing, on one line, blanks
# as one (a text's further lines carry no control prefix).
words() {
  awk '/^ *\[Static [0-9]*\] / {sub(/^ *\[Static [0-9]*\] /, ""); on = 1; print; next}
       /^ *\[|^dialog: / {on = 0; next} on' | tr '\n' ' ' | tr -s ' ' | sed 's/ $//'
}
# slot FILE CODE: the 128 bytes of a character's slot in a font file.
slot() { od -An -tx1 -v -j $((($2 - 32) * 128)) -N 128 "$1" | tr -d ' \n'; }

case "$case_name" in
textgen)
  line="TFFBUILD7.EXE MYFONT.TFF F1C065.TLC A"
  page_says Textgen.htm "in the Quil7\\Chars folder run $line"
  page_says Textgen.htm "answer OK to the new file, then add MYFONT.TFF to the font list in Cnfg, choose it with Font and place the text A in the sample's TOP"
  page_says Textgen.htm "in Cnfg press Fonts, type the file with its whole path (C:\\Quil7\\Chars\\MYFONT.TFF), Add and Save, then OK; Font offers it in its list"
  page_says Textgen.htm "the saved TOP holds the text A"
  root=$(work_folder help_textgen)
  chars="$root/Quil7/Chars"
  mkdir -p "$chars" && unzip -qq "$QUIL_BIN/../samples/Chars.zip" -d "$chars" || fail "no Chars drawing"
  cd "$chars" || fail "no Chars folder"
  # shellcheck disable=SC2086 # the page's line, word by word
  quil_start $line
  pid=$QUIL_LAST_PID
  robot_wait 120 wait-dialog "Warning ..." | grep -qF "Font File MYFONT.TFF is Missing ... New File will be Created" ||
    fail "no new-file question: $(robot dialogs)"
  press "Warning ..." OK
  robot_wait 120 wait-dialog TffBuild | grep -qF "Assigned to Character A (65)" || fail "no assigned message: $(robot dialogs)"
  press TffBuild OK
  wait_gone "$pid" 30 || fail "TFFBUILD7 still running after the batch line"
  [ "$(stat -c %s MYFONT.TFF)" = 12288 ] || fail "MYFONT.TFF is $(stat -c %s MYFONT.TFF) bytes"
  [ "$(slot MYFONT.TFF 65)" = "$(slot "$QUIL_SOURCE/editor/store/fonts/Font1.tff" 65)" ] ||
    fail "the A of MYFONT.TFF is not Font1's: $(slot MYFONT.TFF 65)"

  dir=$(sample_drawing help_textgen_drawing)
  font='Z:'"${chars//\//\\}"'\MYFONT.TFF'
  editor_start "$dir"
  editor_ready
  wait_title TOP || fail "title '$(robot title QUIL7)', not on TOP"
  button 111
  cnfg=$(dialog_named "Cnfg") || fail "no Cnfg dialog: $(robot dialogs)"
  robot press "$cnfg" Fonts >/dev/null || fail "no Fonts button in \"$cnfg\""
  dialog "Edit List"
  robot set-text "Edit List" 1229 "$font" >/dev/null || fail "no field in the font list"
  robot click "Edit List" Add >/dev/null || fail "no Add in the font list"
  press "Edit List" Save
  press "$cnfg" OK
  usf=$(tr -d '\r' <"$dir/QUIL7.USF")
  grep -qxF "font=$font" <<<"$usf" || fail "MYFONT.TFF not in the font list: $(grep '^font=' <<<"$usf")"

  button 124
  dialog "Font  (Select Text Font File)"
  # Offered in Font's list after the five standard fonts.
  robot list-lines "Font  (Select Text Font File)" 2012 | grep -qxF "$font" ||
    fail "Font does not offer MYFONT.TFF: $(robot list-lines "Font  (Select Text Font File)" 2012)"
  robot set-text "Font  (Select Text Font File)" 2012 "$font" >/dev/null || fail "no font field"
  press "Font  (Select Text Font File)" OK
  # Read whole: a short or missing file would have brought a warning.
  sleep 1
  robot dialog-text "Warning ..." >/dev/null 2>&1 && fail "Font warned: $(robot dialog-text "Warning ...")"

  button 155
  robot post QUIL7 1030 1000 1000 >/dev/null || fail "point not delivered"
  dialog "Text Characters"
  robot set-text "Text Characters" 155 A >/dev/null || fail "no text field"
  press "Text Characters" OK
  robot command QUIL7 18 >/dev/null
  dialog "Save Cell"
  press "Save Cell" OK
  wait_file "$dir/TOP.tlc" 30 'CDATA\[A\]\]' || fail "TOP.tlc holds no text A"
  grep -qxF "tffname=$font" <(tr -d '\r' <"$dir/QUIL7.USF") ||
    fail "Font did not keep MYFONT.TFF: $(grep tffname "$dir/QUIL7.USF")"
  editor_close
  ;;
command)
  dir=$(sample_drawing help_command)
  # Boxes; the layers and the size other than the lines will set.
  sed -i 's/^objname=.*/objname=B/; s/^bplayer=.*/bplayer=1/; s/^tlayer=.*/tlayer=10/; s/^twidth=.*/twidth=300/' "$dir/QUIL7.USF"
  editor_start "$dir"
  editor_ready
  wait_title TOP || fail "title '$(robot title QUIL7)', not on TOP"
  trace_settle || fail "the editor kept writing its trace"
  # view: centre and width of the last redraw, database units.
  view() { grep '^draw ' "$TRACE" | tail -n1 | awk '{print $2, $3, $4}'; }
  typed() {
    local draws
    draws=$(trace_count '^draw ')
    robot post QUIL7 1025 77 0 >/dev/null  # Cmd
    dialog "Command Line"
    robot set-text "Command Line" 109 "$1" >/dev/null || fail "no line box: $(robot dialogs)"
    press "Command Line" "Run Line"
    trace_wait "^line $1\$" 1 || fail "'$1' did not run: $(tail -5 "$TRACE")"
    [ "$2" = redraw ] && { trace_wait '^draw ' $((draws + 1)) || fail "no redraw after '$1'"; }
    robot dialog-text "Error ..." >/dev/null 2>&1 && fail "'$1': $(robot dialog-text "Error ...")"
    return 0
  }
  page_says Command.htm "Types a command line: a command name and its numbers, for example Zoom 0 0 10 10, Layr 7 or Add 0 0 2 2"
  page_says Command.htm "(a command line gives the number: Tlyr 11, held to 1..256)"
  page_says Command.htm "On a command line the size follows the name: Tsiz 0.6"
  # line | redraw or not | what it leaves: the view (centre x, y, width) or
  # the saved TOP's new box.
  while IFS='|' read -r line draws want; do
    typed "$line" "$draws"
    case "$want" in
    view*)
      # The centre is the window's; the width covers it (the area's shape
      # may widen it).
      read -r cx cy w < <(view)
      read -r _ wx wy ww <<<"$want"
      [ "$cx $cy" = "$wx $wy" ] && awk -v w="$w" -v m="$ww" 'BEGIN {exit !(w >= m)}' ||
        fail "'$line': view $cx,$cy width $w, not centred on $wx,$wy at least $ww wide"
      ;;
    box*)
      robot command QUIL7 18 >/dev/null
      dialog "Save Cell"
      press "Save Cell" OK
      wait_file "$dir/TOP.tlc" 30 "^${want#box }\$" || fail "'$line': TOP.tlc has no box ${want#box }"
      ;;
    esac
  done <<'LINES'
Zoom 0 0 10 10|redraw|view 5000 5000 10000
Layr 7|none|-
Add 0 0 2 2|redraw|box 7 0 0 2000 2000
Tlyr 11|none|-
Tsiz 0.6|none|-
LINES
  # Cnfg, Fkeys: the example's line as the first F-key line, Layr 7 as the
  # second.
  page_says Command.htm "Example: add the line Zoom -6 -5 6 13 as the first F-key line; F2 then shows the first INV of TOP whole"
  button 111
  cnfg=$(dialog_named "Cnfg") || fail "no Cnfg dialog: $(robot dialogs)"
  robot press "$cnfg" Fkeys >/dev/null || fail "no Fkeys button in \"$cnfg\""
  dialog "Edit List"
  for line in "Zoom -6 -5 6 13" "Layr 7"; do
    robot set-text "Edit List" 1229 "$line" >/dev/null || fail "no field in the F-key list"
    robot click "Edit List" Add >/dev/null || fail "no Add in the F-key list"
  done
  press "Edit List" Save
  press "$cnfg" OK
  # Cnfg wrote the settings the typed lines made.
  usf=$(tr -d '\r' <"$dir/QUIL7.USF")
  for want in bplayer=7 tlayer=11 twidth=600; do
    grep -qx "$want" <<<"$usf" || fail "QUIL7.USF has no $want: $(grep "^${want%=*}=" <<<"$usf")"
  done
  # The same Layr line from a key takes no number: the layer table opens.
  page_says Command.htm "Typed in Cmd or in a script, Layr 7 takes layer 7; as an F-key line (or a line from another program) the number is not read and the layer table opens"
  robot key QUIL7 0x72 >/dev/null  # F3
  trace_wait "^line key Layr 7\$" 1 || fail "F3 ran no line: $(tail -5 "$TRACE")"
  table=$(dialog_named "Layer Table") || fail "'Layr 7' from a key opened no layer table: $(robot dialogs)"
  press "$table" Cancel
  draws=$(trace_count '^draw ')
  robot key QUIL7 0x71 >/dev/null  # F2
  trace_wait "^line key Zoom -6 -5 6 13\$" 1 || fail "F2 ran no line: $(tail -5 "$TRACE")"
  trace_wait '^draw ' $((draws + 1)) || fail "no redraw after F2"
  # INV spans -5.75..5.75 by -4.75..12.8: the view is centred on the
  # line's window and shows all of INV across and up.
  read -r cx cy w area < <(grep '^draw ' "$TRACE" | tail -n1 | awk '{print $2, $3, $4, $6}')
  note "F2's view: $cx,$cy width $w, area $area"
  [ "$cx $cy" = "0 4000" ] && awk -v w="$w" -v a="$area" 'BEGIN {
      split(a, p, ","); h = w * (p[4] - p[2]) / (p[3] - p[1])
      exit !(w >= 11500 && h >= 17550) }' ||
    fail "F2's view: centre $cx,$cy width $w on the area $area does not show INV whole"
  editor_close
  ;;
quilflat)
  # The page's Setup: cell TOP, Flatten, the four text layers; then Smash.
  page_says Quilflat.htm "In the sample, Setup with cell TOP, Flatten, and the text layers as QuilCkt uses them (Real Node 11, Connector 12, Device 13, Parameter 14), then Go: \""
  flat_msg=$(page_text Quilflat.htm | sed -n 's/.*Parameter 14), then Go: "\([^"]*\)".*/\1/p')
  page_says Quilflat.htm "With Smash, and Path of Cell Files emptied (the Flatten left .\Flat_files\ in it), Go says \""
  smash_msg=$(page_text Quilflat.htm | sed -n 's/.*in it), Go says "\([^"]*\)".*/\1/p')
  [ -n "$flat_msg" ] && [ -n "$smash_msg" ] || fail "Quilflat.htm quotes no closing messages"
  dir=$(sample_drawing help_quilflat)
  cd "$dir" || fail "no drawing"
  start_window QUILFLAT7.EXE QuilFlat7
  while IFS='|' read -r kind msg fills; do
    robot command QuilFlat7 12 >/dev/null
    dialog "Process Setup"
    while IFS='=' read -r label value; do
      robot fill "Process Setup" "$label" "$value" >/dev/null || fail "no field \"$label\""
    done < <(tr ';' '\n' <<<"$fills")
    robot click "Process Setup" "$kind" >/dev/null || fail "no $kind"
    press "Process Setup" OK
    robot command QuilFlat7 13 >/dev/null
    # A note of the output folder made on the way is answered; the run goes on.
    while said=$(closing QuilFlat) && [[ "$said" == "Folder "*" was Created" ]]; do
      robot -has 1 press QuilFlat OK >/dev/null || fail "OK on \"$said\" not pressed"
    done
    [ -n "$said" ] || fail "$kind: no closing message: $(robot dialogs)"
    [[ "$said" == *"$msg"* ]] || fail "$kind: QUILFLAT7 says \"$said\", the page \"$msg\""
    robot -has 1 press QuilFlat OK >/dev/null || fail "OK on the closing message not pressed"
    # The count is the size of the file written.
    file=Flat_files/Top_flat.tlc
    [ "$kind" = Smash ] && file=Smsh_files/Top_smsh.tlc
    bytes=$(sed -n 's/.*Completed ... \([0-9]*\) Bytes.*/\1/p' <<<"$said")
    [ "$(stat -c %s "$file" 2>/dev/null)" = "$bytes" ] || fail "$kind: $file has $(stat -c %s "$file" 2>/dev/null) bytes, not $bytes"
    note "$kind: $said"
  done <<LINES
Flatten|$flat_msg|Cell to Flatten/Smash=TOP;Real Node Text Layer=11;Connector Text Layer=12;Device Text Layer=13;Parameter Text Layer=14
Smash|$smash_msg|Cell to Flatten/Smash=TOP;Path of Cell Files=
LINES
  [ -f Flat_files/Top_flat.tlc ] && [ -f Smsh_files/Top_smsh.tlc ] || fail "no result files: $(ls -R)"
  robot close QuilFlat7 >/dev/null
  wait_gone "$pid" 30 || fail "QUILFLAT7 still running"
  ;;
quilmx)
  page_says Quilmx.htm "Route TOPBARE with node list TOPBARE.nod, connector end VIAEND, node buses on METAL2 (9), connector buses on METAL1 (7), node text 11, connector text 12, device text 13, into TOPMX.tlc, with Smash Cell ticked"
  page_says Quilmx.htm "press OK on each, or tick Ignore Spacing Errors in Setup before Go and they do not come"
  count=$(page_text Quilmx.htm | sed -n 's/.*Go first shows \([0-9]*\) "Possible Connector Bus Spacing Error at X= ..." boxes.*/\1/p')
  want=$(page_text Quilmx.htm | sed -n 's/.*The run ends with "\([^"]*\)".*/\1/p')
  [ -n "$count" ] && [ -n "$want" ] || fail "Quilmx.htm counts no spacing boxes or quotes no closing message"
  dir=$(sample_drawing help_quilmx)
  cd "$dir" || fail "no drawing"
  # What the page has done in the editor and QuilCkt first (device texts
  # X1..X3, TOPBARE, VIAEND, the node list) is made here: the router's run
  # is what is tried.
  /usr/bin/python3 "$QUIL_SOURCE/tests/fixtures/quilmx/help_example.py" . || fail "fixture"
  mapfile -t ck < <(grep -v '^$\|^cfn=' QuilCkt.usf | tr -d '\r')
  "${2:?cktnod}" . TOP "${ck[@]}" >ckt.txt 2>&1 || fail "compile of TOP: $(tail -3 ckt.txt)"
  sed 's/^\[TOP\]/[TOPBARE]/' TOP.nod >TOPBARE.nod
  { echo $(($(head -1 QUIL7.CRF | tr -d '\r') + 2)); tail -n +2 QUIL7.CRF | tr -d '\r' | grep -v '^[[:space:]]*$'
    printf '%s\n' TOPBARE "3 -5750 -4750 30210 15000 0 7 14 3" VIAEND "1 -750 -750 750 750 3 0 0 0"; } >crf.new
  mv crf.new QUIL7.CRF
  start_window QUILMX7.EXE QuilMx7
  for ignore in no yes; do
    robot command QuilMx7 12 >/dev/null
    dialog "QuilMx Setup"
    while IFS='=' read -r label value; do
      robot fill "QuilMx Setup" "$label" "$value" >/dev/null || fail "no field \"$label\""
    done <<'FIELDS'
Name of Original Cell=TOPBARE
Connected Cell File Name=TOPMX.tlc
Node List File Name=TOPBARE.nod
Connector End  File Name=VIAEND
Node Bus Layer=9
Connector Bus Layer=7
Node Text=11
Connector Text=12
Device Text=13
FIELDS
    # Smash Cell ticked once (the setting stays), Ignore Spacing Errors
    # for the second run.
    [ "$ignore" = no ] && { robot click "QuilMx Setup" "Smash Cell" >/dev/null || fail "no Smash Cell"; }
    [ "$ignore" = yes ] && { robot click "QuilMx Setup" "Ignore Spacing Errors" >/dev/null || fail "no Ignore Spacing Errors"; }
    press "QuilMx Setup" OK
    robot command QuilMx7 14 >/dev/null
    n=0 start=$SECONDS
    # Every spacing box answered OK as it comes, up to the closing message.
    until said=$(closing QuilMx 0); do
      if text=$(robot dialog-text "Warning ..." 2>/dev/null); then
        text=$(words <<<"$text")
        [[ "$text" == "Possible Connector Bus Spacing Error at X= "* ]] || fail "the router warns: $text"
        robot press "Warning ..." OK >/dev/null || fail "OK on the spacing box not pressed"
        n=$((n + 1))
        continue
      fi
      robot dialog-text "Error ..." >/dev/null 2>&1 && fail "the router: $(robot dialog-text "Error ..." | tr '\n' ' ')"
      [ $((SECONDS - start)) -ge 120 ] && fail "no closing message: $(robot dialogs)"
      sleep 0.2
    done
    expect=$count
    [ "$ignore" = yes ] && expect=0
    [ "$n" = "$expect" ] || fail "Ignore Spacing Errors $ignore: $n spacing boxes, the page says $expect"
    [[ "$(tr -s ' ' <<<"$said")" == *"$(tr -s ' ' <<<"$want")"* ]] || fail "QUILMX7 says \"$said\", the page \"$want\""
    press QuilMx OK
    note "Ignore Spacing Errors $ignore: $n spacing boxes; $said"
  done
  # VDD's ends, VIAEND's boxes on METAL1, VIA and METAL2 where its three
  # connector buses meet its node bus at Y= 24.
  page_says Quilmx.htm "to its node bus on METAL2 at Y= 24"
  ends=$(awk '/^<B>/ {getline; print}' Topmx.tlc | tr -d '\r' | awk '$5 == 24750 || $5 == 24500' | sort | tr '\n' ';')
  [ "$ends" = "7 15250 23250 16750 24750;7 27250 23250 28750 24750;7 3250 23250 4750 24750;8 15500 23500 16500 24500;8 27500 23500 28500 24500;8 3500 23500 4500 24500;9 15250 23250 16750 24750;9 27250 23250 28750 24750;9 3250 23250 4750 24750;" ] ||
    fail "VDD's ends: $ends"
  robot close QuilMx7 >/dev/null
  wait_gone "$pid" 30 || fail "QUILMX7 still running"
  ;;
nosetup)
  page_says Utility.htm "Go before Setup: what each program does."
  # The page's name of a program, the program, its window class, Go's id
  # and the settings file a drawing may carry for it (the sample does for
  # some), taken away: a drawing it has not run in.
  while read -r name exe class go usf; do
    # The page's item naming the program: "NAME, NAME and NAME: "box",
    # then "box"".
    item=$(sed -n 's/^<li>\(.*\)<\/li>$/\1/p' "$QUIL_SOURCE/help/pages/Utility.htm" |
      awk -v n="$name" '{ i = index($0, ": "); if (!i) next; names = substr($0, 1, i - 1)
        gsub(/ and /, ", ", names); k = split(names, a, ", ")
        for (j = 1; j <= k; j++) if (a[j] == n) { print substr($0, i + 2); exit } }')
    [[ "$item" == '"'* ]] || fail "Utility.htm says nothing of $name's Go before Setup"
    item=${item#\"}
    item=${item%\"*}
    dir=$(sample_drawing "help_nosetup_$name")
    rm -f "$dir/$usf"
    cd "$dir" || fail "no drawing"
    start_window "$exe" "$class"
    if [ "$name" = QuilHpgl ]; then
      page_says Utility.htm "QuilHpgl asks for its Main Setup at every start: \"Please do Main Setup First ...\" stands before its window until OK."
      robot_wait 60 wait-dialog "Initial Setup ..." | grep -qF "Please do Main Setup First ..." || fail "QuilHpgl: no start note: $(robot dialogs)"
      robot press "Initial Setup ..." OK >/dev/null
    fi
    robot command "$class" "$go" >/dev/null
    rest=$item start=$SECONDS
    while [ -n "$rest" ]; do
      want=${rest%%\", then \"*}
      [ "$want" = "$rest" ] && rest="" || rest=${rest#*\", then \"}
      # The box comes as an error or under the program's own caption.
      said=""
      until [ -n "$said" ]; do
        for cap in "Error ..." "$name" "Setup Changed ..."; do
          said=$(robot -has 1 dialog-text "$cap" 2>/dev/null | words) && [ -n "$said" ] && break
        done
        [ $((SECONDS - start)) -ge 60 ] && fail "$name: no box \"$want\" after Go: $(robot dialogs)"
        [ -n "$said" ] || sleep 0.2
      done
      [ "$said" = "$(tr -s ' ' <<<"$want")" ] || fail "$name: Go before Setup says \"$said\", the page \"$want\""
      robot -has 1 press "$cap" OK >/dev/null || fail "$name: OK on \"$said\" not pressed"
    done
    note "$name: $item"
    robot close "$class" >/dev/null
    wait_gone "$pid" 30 || fail "$exe still running"
    page_says Utility.htm "a program closed after it ends with status 1 (a run refused)"
    rc=$(exit_status "$pid")
    [ "$rc" = 1 ] || fail "$name: closed after a refused Go, ended with status $rc"
    if ls -d Flat_files Smsh_files TOP.gds TOP.cif TOP.dxf TOP.uue 2>/dev/null | grep -q .; then fail "$name wrote: $(ls)"; fi
  done <<'PROGRAMS'
GdsOut GDSOUT7.EXE GdsOut7 15 GdsOut.usf
CifOut CIFOUT7.EXE CifOut7 14 CifOut.usf
DxfOut DXFOUT7.EXE DxfOut7 14 DxfOut.usf
GdsIn GDSIN7.EXE GdsIn7 15 GdsIn.usf
CifIn CIFIN7.EXE CifIn7 13 CifIn.usf
QuilCode QUILCODE7.EXE QuilCode7 13 QuilCode.usf
DxfIn DXFIN7.EXE DxfIn7 14 DxfIn.usf
QuilFlat QUILFLAT7.EXE QuilFlat7 13 QuilFlat.usf
QuilCkt QUILCKT7.EXE QuilCkt7 19 QuilCkt.usf
QuilDrc QUILDRC7.EXE QuilDrc7 14 QuilDrc.usf
QuilLL QUILLL7.EXE QuilLL7 13 QuilLL.usf
QuilMx QUILMX7.EXE QuilMx7 14 QuilMx.usf
Quil3D QUIL3D7.EXE QUIL3D7 13 Quil3D.usf
QuilHpgl QUILHPGL7.EXE QuilHpgl7 16 QuilHpgl.usf
PROGRAMS
  ;;
quil3d)
  page_says Utility.htm "Example: smash INV with QuilFlat (Go writes Smsh_files\Inv_smsh.tlc), Import it with Source Path Smsh_files\, TLC and Filename or Wildcard Inv_smsh; then Quil3D with TLC File Name Inv_smsh.tlc and the layers 2 (ACTIVE), 5 (POLY), 6 (CONTACT), 7 (METAL1): Go writes INV_SMSH_3D"
  page_says Command.htm "a name with .tlc or a folder in it is refused with \"Reserved or Incorrect Cellname\""
  dir=$(sample_drawing help_quil3d)
  cd "$dir" || fail "no drawing"
  start_window QUILFLAT7.EXE QuilFlat7
  robot command QuilFlat7 12 >/dev/null
  dialog "Process Setup"
  robot fill "Process Setup" "Cell to Flatten/Smash" INV >/dev/null || fail "no cell field"
  robot click "Process Setup" Smash >/dev/null || fail "no Smash"
  press "Process Setup" OK
  robot command QuilFlat7 13 >/dev/null
  while said=$(closing QuilFlat) && [[ "$said" == "Folder "*" was Created" ]]; do
    robot -has 1 press QuilFlat OK >/dev/null || fail "OK on \"$said\" not pressed"
  done
  [[ "$said" == "Completed ..."* ]] || fail "the smash of INV: \"$said\""
  robot -has 1 press QuilFlat OK >/dev/null
  robot close QuilFlat7 >/dev/null
  wait_gone "$pid" 30 || fail "QUILFLAT7 still running"
  [ -f 'Smsh_files/Inv_smsh.tlc' ] || fail "no Smsh_files\\Inv_smsh.tlc: $(ls -R)"

  # Import in System Mode: the file's name as a file is refused, the
  # cell's name taken.
  editor_start "$dir"
  editor_ready
  robot command QUIL7 13 >/dev/null
  dialog "System Mode"
  for name in Inv_smsh.tlc Inv_smsh; do
    robot press "System Mode" Import >/dev/null || fail "no Import in System Mode"
    dialog Import
    robot set-text Import 1101 'Smsh_files\' >/dev/null || fail "no Source Path"
    robot click Import TLC >/dev/null || fail "no TLC"
    robot fill Import "Filename or Wildcard" "$name" >/dev/null || fail "no field \"Filename or Wildcard\""
    press Import OK
    # Every box of the import answered OK until its window is gone.
    said="" start=$SECONDS
    while robot dialog-text "Importing ..." >/dev/null 2>&1; do
      if box=$(robot -lacks 1600 dialog-text "Importing ..." 2>/dev/null | words) && [ -n "$box" ]; then
        said="$said${said:+ | }$box"
        robot -lacks 1600 press "Importing ..." OK >/dev/null
      fi
      [ $((SECONDS - start)) -ge 60 ] && fail "the import's window stays: $(robot dialogs | grep -v '^  \[Button')"
      sleep 0.2
    done
    case "$name" in
    *.tlc) [[ "$said" == "Reserved or Incorrect Cellname"* ]] || fail "Import of $name: \"$said\"" ;;
    *) [[ "$said" == *"Import Complete ... 1 Cells"* ]] || fail "Import of $name: \"$said\"" ;;
    esac
    note "Import $name: $said"
  done
  robot press "System Mode" Exit >/dev/null
  dialog_gone "System Mode" 30 || fail "System Mode stays"
  editor_close
  tr -d '\r' <QUIL7.CRF | grep -qx INV_SMSH || fail "INV_SMSH not in the cell list: $(cat QUIL7.CRF)"

  start_window QUIL3D7.EXE QUIL3D7
  robot command QUIL3D7 12 >/dev/null
  dialog "Quil3D Setup"
  robot fill "Quil3D Setup" "TLC File Name" Inv_smsh.tlc >/dev/null || fail "no TLC File Name"
  robot fill "Quil3D Setup" "Layer List" 2 5 6 7 >/dev/null || fail "no Layer List"
  press "Quil3D Setup" OK
  robot command QUIL3D7 13 >/dev/null
  said=$(closing Quil3D 60000) || fail "no closing message: $(robot dialogs)"
  [[ "$said" == "Inv_smsh_3D.tlc Created"* ]] || fail "QUIL3D7 says \"$said\""
  robot -has 1 press Quil3D OK >/dev/null
  robot close QUIL3D7 >/dev/null
  wait_gone "$pid" 30 || fail "QUIL3D7 still running"
  [ "$(awk '/^<H>/ {getline; print}' "$(ls | grep -ix 'inv_smsh_3d\.tlc')" | tr -d '\r')" = INV_SMSH_3D ] ||
    fail "no INV_SMSH_3D written: $(ls)"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
