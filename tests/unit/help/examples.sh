#!/usr/bin/env bash
# A help page's example run on the sample drawing as the page tells it, by
# the program's own engine; the result must be the one the page states (the
# closing message is taken from the page itself).
#   examples.sh CASE SOURCE BIN      CASE: quilll, quilmx, quilflat, quildrc,
#                                          quil3d, tutor_drc
set -u
case_name="$1"
src="$2"
bin="$3"
pages="$src/help/pages"
tutor="$src/help/tutor"
work="$(mktemp -d /tmp/helpexample.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $case_name: $*"; exit 1; }
cp -r "$src/samples/demo" "$work/d" || fail "no sample"
cd "$work/d" || fail "no folder"

# page_says PAGE TEXT: the page's text, tags and line ends gone, holds TEXT.
page_says() {
  local page="$pages/$1"
  [ -f "$page" ] || page="$tutor/$1"
  sed -e 's/<[^>]*>//g' -e 's/&nbsp;/ /g' "$page" | tr '\n' ' ' | tr -s ' ' | grep -qF -- "$2" ||
    fail "$1 does not say \"$2\""
}
# ran_says OUTPUT TEXT: the run's closing message holds TEXT (blanks as one).
ran_says() { tr '\n' ' ' <"$1" | tr -s ' ' | grep -qF -- "$2" || fail "the run did not say \"$2\": $(cat "$1")"; }
# page_count PAGE LEAD FILE: the byte count the page quotes after LEAD
# ("Completed ... N Bytes") is the size of FILE as the Windows program writes
# it, a carriage return before each line end, and the engine's run said
# FILE's size here.
page_count() {
  local said bytes lines
  said=$(sed -e 's/<[^>]*>//g' "$pages/$1" | tr '\n' ' ' | tr -s ' ' | grep -o -- "$2[0-9]* Bytes" | head -n1 | tr -dc 0-9)
  [ -n "$said" ] || fail "$1 quotes no byte count after $2"
  bytes=$(stat -c %s "$3") lines=$(wc -l <"$3")
  ran_says run.txt "Completed ... $bytes Bytes in TLC File"
  [ "$said" = $((bytes + lines)) ] ||
    fail "$1 says $said bytes; $3 is $bytes bytes in $lines lines here, $((bytes + lines)) with Windows line ends"
}
# boxes FILE: "layer l b r t" of every box of a TLC file, one a line.
boxes() { awk '/^<B>/ {getline; print}' "$1"; }
# counts FILE: boxes, paths (texts apart), texts and placements.
counts() {
  awk '/^<B>/ {b++} /^<P>/ {p++} /^<T>/ {t++} /^<C>/ {c++}
       END {printf "%d %d %d %d\n", b, p, t, c}' "$1"
}
# The extractor's settings of the sample, one argument each.
ckt_settings() { grep -v '^$\|^cfn=' QuilCkt.usf | tr -d '\r'; }
# crf_add NAME LINE: a cell entry added to the cell reference list.
crf_add() {
  { echo $(($(head -1 QUIL7.CRF | tr -d '\r') + 1)); tail -n +2 QUIL7.CRF | grep -v '^[[:space:]]*$'; printf '%s\n%s\n' "$1" "$2"; } >crf.new
  mv crf.new QUIL7.CRF
}
# nets NODFILE BLOCK: the block's nodes as "name: pins" lines, sorted.
nets() {
  awk -v blk="[$2]" '$0 == blk {on = 1; next} on && $0 == "::" {on = 0}
    on && /:/ && $0 !~ /^ / {split($0, a, ":"); n = a[1]; next}
    on && /^ / {for (i = 1; i <= NF; i++) print n, $i}' "$1" | tr -d '\r' | sort
}

case "$case_name" in
quilll)
  msg="Completed ... 1 Boxes 0 Poly 0 Vertices"
  page_says Quilll.htm "$msg"
  page_says Quilll.htm "Map Resolution 0.05, boundary -6 -5 6 13"
  page_says Quilll.htm "one box on layer 13 from (-0.5, -1.5) to (0.5, 1.5)"
  "$bin/llrun" . cln=INV tlc=GATES layra=5 layrb=4 layrc=13 res=0.05 bl=-6 bb=-5 br=6 bt=13 log=0 >run.txt 2>&1 ||
    fail "llrun: $(cat run.txt)"
  ran_says run.txt "$msg"
  # On the page's grid no edge of INV is rounded: a rounded edge stops the
  # program with a question the page does not answer.
  ! grep -q "^question: .*Rounding" run.txt || fail "the run asks: $(grep -m1 '^question:' run.txt)"
  [ "$(boxes Gates.tlc)" = "13 -500 -1500 500 1500" ] || fail "GATES: $(boxes Gates.tlc)"
  page_says Quilll.htm "(-0.5, 5.5) to (0.5, 10.5)"
  "$bin/llrun" . cln=INV tlc=GATES layra=5 layrb=3 layrc=13 res=0.05 bl=-6 bb=-5 br=6 bt=13 log=0 >run.txt 2>&1
  [ "$(boxes Gates.tlc)" = "13 -500 5500 500 10500" ] || fail "GATES with PSEL: $(boxes Gates.tlc)"
  page_says Quilll.htm "POLY AND ACTIVE gives no box in this sample"
  "$bin/llrun" . cln=INV tlc=GATES layra=5 layrb=2 layrc=13 res=0.05 bl=-6 bb=-5 br=6 bt=13 log=0 >run.txt 2>&1
  ran_says run.txt "Completed ... 0 Boxes"
  ;;
quil3d)
  # Smash INV, Import the smash, Quil3D on that file with ACTIVE, POLY,
  # CONTACT and METAL1, Import the view.
  page_says Utility.htm "smash INV with QuilFlat (Go writes Smsh_files\Inv_smsh.tlc), Import it with Source Path Smsh_files\, TLC and Filename or Wildcard Inv_smsh; then Quil3D with TLC File Name Inv_smsh.tlc"
  page_says Utility.htm "and the layers 2 (ACTIVE), 5 (POLY), 6 (CONTACT), 7 (METAL1): Go writes INV_SMSH_3D; Import it and Fit"
  "$bin/flat_run" . mcn=INV flt=N >run.txt 2>&1 || fail "smash of INV: $(cat run.txt)"
  # Windows finds a cell file in any case; the engine run here on Linux
  # needs the case it asks for.
  mv Smsh_files/Inv_smsh.tlc Smsh_files/INV_SMSH.tlc || fail "no Smsh_files\Inv_smsh.tlc: $(ls Smsh_files)"
  "$bin/impexp_run" import Smsh_files/ ./ INV_SMSH tlc >run.txt 2>&1 || fail "Import of the smash: $(cat run.txt)"
  "$bin/q3drun" . 'sfn=Inv_smsh.tlc' l0=2 l1=5 l2=6 l3=7 >run.txt 2>&1 || fail "Quil3D: $(cat run.txt)"
  ran_says run.txt "Inv_smsh_3D.tlc Created"
  view=$(ls | grep -ix 'inv_smsh_3d\.tlc') || fail "no INV_SMSH_3D cell file: $(ls)"
  [ "$(awk '/^<H>/ {getline; print}' "$view")" = INV_SMSH_3D ] || fail "header of $view: $(grep -A1 '<H>' "$view")"
  # The legend names the four layers, each on its own layer.
  legend=$(awk '/^<T>/ {getline; l = $1; getline; getline; print l ":" $0}' "$view" | sed 's/<!\[CDATA\[\(.*\)\]\]>/\1/' | sort -n | tr '\n' ' ')
  [ "$legend" = "2:2 5:5 6:6 7:7 " ] || fail "legend (layer:text): $legend"
  [ "$view" = INV_SMSH_3D.tlc ] || mv "$view" INV_SMSH_3D.tlc
  "$bin/impexp_run" import ./ ./ INV_SMSH_3D tlc >run.txt 2>&1 || fail "Import of the view: $(cat run.txt)"
  grep -qx INV_SMSH_3D QUIL7.CRF || fail "INV_SMSH_3D not in the drawing: $(cat QUIL7.CRF)"
  ;;
tutor_drc)
  # Load TOP, Fit, QuilDrc from System Mode: the editor hands over TOP and
  # Fit's view, its centre and 1.1 times its wider side; Go with the
  # sample's rule file.
  page_says Tutorhelp.htm "Load TOP, Fit, then System and QuilDrc: the editor hands over the cell and the view"
  page_says Tutorhelp.htm "(TOP_2_1.pcx: check 2, METAL1 spacing, and the first map file that check wrote)"
  read -r l b r t < <(awk '/^<H>/ {for (i = 0; i < 8; i++) getline; print $2, $3, $4, $5}' TOP.tlc)
  view=$(awk -v l="$l" -v b="$b" -v r="$r" -v t="$t" 'BEGIN {printf "%.9g %.9g %.9g", (l + r) / 2000, (b + t) / 2000, 1.1 * (r - l) / 1000}')
  # shellcheck disable=SC2086 # the view's three numbers
  "$bin/drcrun" . TOP $view >run.txt 2>&1 || fail "drcrun TOP $view: $(cat run.txt)"
  ran_says run.txt "DRC Completed"
  awk '/^Check / {c = $2} /Map File:/ {print c, $NF}' QuilDrc.log | tr -d '\r' | grep -qx "2: TOP_2_1.pcx" ||
    fail "log of TOP $view: $(cat QuilDrc.log)"
  [ -f TOP_2_1.pcx ] || fail "no TOP_2_1.pcx: $(ls)"
  ;;
quilflat)
  page_says Quilflat.htm "rank 2: 19 boxes, 25 paths, 14 texts and 6 placements"
  "$bin/flat_run" . mcn=TOP nly=11 cly=12 dly=13 ply=14 >run.txt 2>&1 || fail "flat_run: $(cat run.txt)"
  flat=Flat_files/Top_flat.tlc
  page_count Quilflat.htm "then Go: \"Completed ... " $flat
  [ "$(ls Flat_files | tr '\n' ' ')" = "Nmos.tlc Pmos.tlc Top_flat.tlc " ] || fail "Flat_files: $(ls Flat_files)"
  [ "$(counts $flat)" = "19 25 14 6" ] || fail "Top_flat counts: $(counts $flat)"
  texts=$(awk '/^<T>/ {getline; getline; getline; print}' $flat | sed 's/.*CDATA\[\(.*\)\]\].*/\1/' | sort | tr '\n' ' ')
  [ "$texts" = "IN INV INV INV M_1 M_2 M_3 M_4 M_5 M_6 OUT TOP VDD VSS " ] || fail "Top_flat texts: $texts"
  # Compiled, the flat cell is the same circuit as TOP: six transistors on
  # the same nodes (TOP's subcircuit pins resolved to the INV's transistors).
  cp $flat TOP_FLAT.tlc
  crf_add TOP_FLAT "2 -5750 -4750 30210 15000 19 39 100 6"
  mapfile -t ck < <(ckt_settings)
  "$bin/cktnod" . TOP_FLAT "${ck[@]}" >ckt.txt 2>&1 || fail "compile of TOP_FLAT: $(tail -3 ckt.txt)"
  got=$(nets TOP_FLAT.nod TOP_FLAT | awk '{print $1}' | uniq -c | awk '{print $2 ":" $1}' | tr '\n' ' ')
  [ "$got" = "IN:2 OUT:2 VDD:6 VSS:6 vn1:4 vn2:4 " ] || fail "TOP_FLAT nodes (name:pins): $got"
  page_says Quilflat.htm "all 38 are kept"
  rm -rf Flat_files
  "$bin/flat_run" . mcn=TOP >run.txt 2>&1 || fail "flat_run with the default layers: $(cat run.txt)"
  [ "$(counts Flat_files/Top_flat.tlc | cut -d' ' -f3)" = 38 ] || fail "default layers: $(counts Flat_files/Top_flat.tlc)"
  page_says Quilflat.htm "holds 67 boxes, 28 paths and 68 texts"
  "$bin/flat_run" . mcn=TOP flt=N >run.txt 2>&1 || fail "smash: $(cat run.txt)"
  page_count Quilflat.htm "Go says \"Completed ... " Smsh_files/Top_smsh.tlc
  [ "$(counts Smsh_files/Top_smsh.tlc)" = "67 28 68 0" ] || fail "Top_smsh counts: $(counts Smsh_files/Top_smsh.tlc)"
  # Smash may write into the drawing folder; Flatten may not.
  "$bin/flat_run" . mcn=TOP flt=N 'ffp=.\' >run.txt 2>&1 || fail "smash into the drawing folder: $(cat run.txt)"
  [ -f Top_smsh.tlc ] || fail "no Top_smsh.tlc in the drawing folder"
  "$bin/flat_run" . mcn=TOP 'ffp=.\' >run.txt 2>&1 && fail "flatten into the drawing folder ran"
  ran_says run.txt "Cell Files will be written to the Drawing Folder ... Can't Continue"
  ;;
quildrc)
  msg="DRC Completed ... 1 Total Maps"
  page_says Quildrc.htm "$msg"
  page_says Quildrc.htm "TOP_2_1.pcx"
  "$bin/drcrun" . >run.txt 2>&1 || fail "drcrun: $(cat run.txt)"
  ran_says run.txt "$msg"
  [ "$(ls | grep -i '\.pcx$')" = TOP_2_1.pcx ] || fail "map files: $(ls | grep -i '\.pcx$')"
  # The log names the file under check 2, METAL1 spacing.
  awk '/^Check / {c = $2} /Map File:/ {print c, $NF}' QuilDrc.log | tr -d '\r' | grep -qx "2: TOP_2_1.pcx" ||
    fail "log: $(cat QuilDrc.log)"
  ;;
quilmx)
  page_says Quilmx.htm "1 Node Buses 3 Connector Buses 0 Connector Ends 1 Node Labels 14 Items Left Out"
  page_says Quilmx.htm "nine \"Connector Bus of Node ... Would Cross Node VDD ... Bus not Made\""
  page_says Quilmx.htm "five \"Node Bus of Node ... Would Join None of its Pins ... Node not Made\" of IN, OUT, vn1, vn2 and VSS"
  page_says Quilmx.htm "to its node bus on METAL2 at Y= 24"
  # Device texts X1..X3 on the INV placements, then the node list of TOP.
  /usr/bin/python3 "$src/tests/fixtures/quilmx/help_example.py" . || fail "sample not as expected"
  mapfile -t ck < <(ckt_settings)
  "$bin/cktnod" . TOP "${ck[@]}" >ckt.txt 2>&1 || fail "compile of TOP: $(tail -3 ckt.txt)"
  want=$(nets TOP.nod TOP | awk '{print $1}' | uniq | tr '\n' ' ')
  [ "$want" = "IN OUT VDD VSS vn1 vn2 " ] || fail "TOP's nodes: $want"
  crf_add TOPBARE "3 -5750 -4750 30210 15000 0 7 14 3"
  crf_add VIAEND "1 -750 -750 750 750 3 0 0 0"
  sed 's/^\[TOP\]/[TOPBARE]/' TOP.nod >TOPBARE.nod
  "$bin/mxrun" . cln=TOPBARE cfn=TOPMX nfn=TOPBARE cec=VIAEND nbl=9 cbl=7 ntl=11 ctl=12 dtl=13 sce=Y >run.txt 2>&1
  ran_says run.txt "Topmx.tlc Written"
  ran_says run.txt "1 Node Buses 3 Connector Buses 0 Connector Ends 1 Node Labels 14 Items Left Out ... See the Log"
  [ "$(grep -c 'Would Cross Node VDD ... Bus not Made' Quilmx.log)" = 9 ] || fail "log: $(cat Quilmx.log)"
  nodes_out=$(sed -n 's/^Node Bus of Node \([^ ]*\) at Y= [0-9.]* Would Join None of its Pins ... Node not Made.*/\1/p' Quilmx.log |
    tr -d '\r' | sort | tr '\n' ' ')
  [ "$nodes_out" = "IN OUT VSS vn1 vn2 " ] || fail "nodes not made: $nodes_out; $(cat Quilmx.log)"
  # VDD: three connector buses on METAL1 up from its pins to its bus on METAL2 at Y= 24.
  vdd=$(awk '/^<P>/ {getline h; getline v; print h " | " v}' Topmx.tlc | tr -d '\r' | grep -E '^(7|9) ' | sort | tr '\n' ';')
  [ "$vdd" = "7 3000 2 | 16000 12000 16000 24000 ;7 3000 2 | 28000 12000 28000 24000 ;7 3000 2 | 4000 12000 4000 24000 ;9 3000 2 | 4000 24000 28000 24000 ;" ] ||
    fail "routed paths: $vdd"
  ;;
*) fail "no such example" ;;
esac
echo "ok $case_name: the page's example gives what the page says"
