#!/usr/bin/env bash
# Outside checks of Import and Export: the fixture drawing (three levels,
# all eight orientations, wide paths of both end styles, polygons, texts, an
# instance with its outline flag) exported and imported into a new empty
# drawing gives the same cells (tlc_same.py), and both top cells, written
# by our GDSII writer, are XOR-empty in klayout. Once through one TLD file,
# once through TLC files, and once through TLC files of the old form.
# Then the GDSII reader's cells of a klayout library, imported from its
# output folder and written back, are XOR-empty against the library; and
# so are the flattener's results on that drawing (flattened, the leaf cell
# kept placed, and smashed), imported from its output folder and written
# back, against the library flattened by klayout.
#   impexp_outside.sh <impexp_run> <gdsout_write> <source folder> [<gdsin_read> [<flat_run>]]
set -u
run="$1"
gdswriter="$2"
src="$3"
gdsreader="${4:-}"
flatrun="${5:-}"
here="$src/tests/unit/converters/outside"
work="$(mktemp -d /tmp/impexpoutside.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0
mkdir drawing
cp "$src"/tests/fixtures/converters/gdsout/{*.tlc,QUIL7.CRF,QUIL7.USF} drawing/
# One instance shows its outline: the flag must survive both ways.
sed -i '0,/^0 37 0 0$/s//0 37 0 1/' drawing/TOP.tlc
grep -q '^0 37 0 1$' drawing/TOP.tlc || { echo "FAIL: fixture"; exit 1; }

check() {  # <label> <folder>
  local label="$1" dir="$2"
  python3 "$here/tlc_same.py" drawing "$dir" TOP SUB LEAF || { echo "FAIL $label: cells differ"; status=1; }
  grep -q '^0 37 0 1$' "$dir/TOP.tlc" || { echo "FAIL $label: outline flag lost"; status=1; }
  for c in TOP SUB LEAF; do
    grep -q "^$c$" "$dir/QUIL7.CRF" || { echo "FAIL $label: $c not listed"; status=1; }
  done
  cp drawing/QUIL7.USF "$dir/" 2>/dev/null
  (cd drawing && "$gdswriter" "$work/drawing/TOP.tlc" ctx=Y gfn="$work/$label.a.gds" >/dev/null 2>&1) ||
    { echo "FAIL $label: GDSII writer on the source"; status=1; return; }
  (cd "$dir" && "$gdswriter" "$work/$dir/TOP.tlc" ctx=Y gfn="$work/$label.b.gds" >/dev/null 2>&1) ||
    { echo "FAIL $label: GDSII writer on the import"; status=1; return; }
  timeout 120 klayout -b -r "$src/tests/unit/editor/outside/gds_same.py" -rd a="$work/$label.a.gds" -rd b="$work/$label.b.gds" -rd top=TOP ||
    { echo "FAIL $label: XOR"; status=1; }
}

# fresh FOLDER [SETUP]: a new empty drawing, with that setup file (the
# scale its imported cells take).
fresh() { mkdir "$1" && echo 0 >"$1/QUIL7.CRF" && { [ -z "${2:-}" ] || cp "$2" "$1/"; }; }

# One TLD file of the whole drawing.
"$run" export drawing/ tld/ ALL tld 2>tld.msg || { echo "FAIL: TLD export"; cat tld.msg; exit 1; }
grep -q '^<R>$' tld/ALL.tld || { echo "FAIL: no cell list in the TLD file"; status=1; }
fresh viatld drawing/QUIL7.USF
"$run" import tld/ viatld/ ALL tld 2>tldin.msg || { echo "FAIL: TLD import"; cat tldin.msg; exit 1; }
check tld viatld

# TLC files of the top cell and everything below it.
"$run" export drawing/ tlc/ TOP tlc 2>tlc.msg || { echo "FAIL: TLC export"; cat tlc.msg; exit 1; }
fresh viatlc drawing/QUIL7.USF
"$run" import tlc/ viatlc/ '*' tlc 2>tlcin.msg || { echo "FAIL: TLC import"; cat tlcin.msg; exit 1; }
check tlc viatlc

# The same in the old record form.
"$run" export drawing/ old/ TOP tlc old 2>old.msg || { echo "FAIL: old-form export"; cat old.msg; exit 1; }
grep -q '^=H$' old/TOP.tlc || { echo "FAIL: not the old form"; status=1; }
fresh viaold drawing/QUIL7.USF
"$run" import old/ viaold/ '*' tlc 2>oldin.msg || { echo "FAIL: old-form import"; cat oldin.msg; exit 1; }
check old viaold
# A GDSII library read by the GDSII reader, its cells imported from the
# reader's output folder into a new drawing and written back by the GDSII
# writer: XOR-empty against the library.
if [ -n "$gdsreader" ]; then
  fixture="$src/tests/fixtures/converters/gdsin"
  timeout 120 klayout -b -r "$fixture/make_klayout.py" -rd out="$work/lib.gds" >/dev/null || { echo "FAIL: klayout library"; exit 1; }
  cp "$fixture/Top.ldm" lib.ldm
  "$gdsreader" lib.gds cbb=Y ctx=Y mlf=Y >gdsin.out 2>&1 || { echo "FAIL: GDSII reader"; cat gdsin.out; exit 1; }
  out=$(ls -d ./*_files | grep -i "/lib_files") || { echo "FAIL: no output folder of the reader"; exit 1; }
  # The upper-case file names the programs' own system would find whatever
  # the case (Linux is not blind to it).
  for f in "$out"/*.tlc; do
    u="$out/$(basename "$f" .tlc | tr a-z A-Z).tlc"
    [ "$f" = "$u" ] || mv "$f" "$u"
  done
  fresh viagds
  "$run" import "$out/" viagds/ '*' tlc 2>gdsimp.msg || { echo "FAIL: import of the reader's cells"; cat gdsimp.msg; status=1; }
  grep -qi '^TOP$' viagds/QUIL7.CRF || { echo "FAIL: the reader's top cell not listed"; status=1; }
  "$gdswriter" "$work/viagds/TOP.tlc" ldf="$work/lib.ldm" ctx=Y gfn="$work/viagds.gds" >gdsout.out 2>&1 ||
    { echo "FAIL: GDSII writer on the imported cells"; cat gdsout.out; status=1; }
  timeout 120 klayout -b -r "$src/tests/unit/converters/outside/gdsin_xor.py" -rd a="$work/lib.gds" -rd b="$work/viagds.gds" -rd top=TOP ||
    { echo "FAIL: the reader's cells through Import"; status=1; }
  # The flattener on the imported drawing: its output folder imported into a
  # new drawing, the result written back by the GDSII writer.
  if [ -n "$flatrun" ]; then
    printf 'scale=1000\nphysunit=um\n' >viagds/QUIL7.USF
    timeout 120 klayout -b -r "$src/tests/unit/editor/outside/flat_klayout.py" -rd src="$work/lib.gds" \
      -rd out="$work/lib_" -rd top=TOP -rd names=TOP_FLAT,TOP_SMSH >/dev/null || { echo "FAIL: klayout flatten"; exit 1; }
    for mode in flat smsh; do
      # flt=Y flattens (cells of rank 1 stay placed), flt=N smashes.
      if [ $mode = flat ]; then flt=Y; folder=Flat_files; else flt=N; folder=Smsh_files; fi
      name="TOP_$(echo $mode | tr a-z A-Z)"
      "$flatrun" viagds mcn=TOP flt=$flt >$mode.out 2>&1 || { echo "FAIL $mode: flattener"; cat $mode.out; status=1; continue; }
      for f in viagds/$folder/*.tlc; do
        u="viagds/$folder/$(basename "$f" .tlc | tr a-z A-Z).tlc"
        [ "$f" = "$u" ] || mv "$f" "$u"
      done
      fresh via$mode
      "$run" import viagds/$folder/ via$mode/ '*' tlc 2>$mode.msg || { echo "FAIL $mode: import of the result"; cat $mode.msg; status=1; }
      grep -q "^$name$" via$mode/QUIL7.CRF || { echo "FAIL $mode: $name not listed"; status=1; }
      # Flattening keeps the leaf cell placed; smashing leaves no cell but one.
      if [ $mode = flat ]; then
        grep -q '^LEAF$' via$mode/QUIL7.CRF || { echo "FAIL $mode: the leaf cell not kept"; status=1; }
      else
        [ "$(head -n1 via$mode/QUIL7.CRF)" = 1 ] || { echo "FAIL $mode: more than the smashed cell"; status=1; }
      fi
      "$gdswriter" "$work/via$mode/$name.tlc" ldf="$work/lib.ldm" ctx=Y gfn="$work/via$mode.gds" >$mode.gdsout 2>&1 ||
        { echo "FAIL $mode: GDSII writer on the imported result"; cat $mode.gdsout; status=1; continue; }
      timeout 120 klayout -b -r "$src/tests/unit/converters/outside/gdsin_xor.py" -rd a="$work/lib_$name.gds" \
        -rd b="$work/via$mode.gds" -rd top="$name" || { echo "FAIL $mode: the flattener's result through Import"; status=1; }
    done
  fi
fi
[ $status -eq 0 ] && echo PASS
exit $status
