#!/usr/bin/env bash
# Figures whose file does not repeat their first point at the end keep
# their ground: a CIF polygon (with "Close Open Poly" off and on) and a
# GDSII boundary of 10 to 2049 points, read by our readers, against
# klayout's area of the same file layer by layer.
#   open_outside.sh <cifin_read> <gdsin_read> <source folder>
set -u
cifreader="$1"
gdsreader="$2"
here="$3/tests/unit/converters/outside"
work="$(mktemp -d /tmp/openoutside.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
status=0
/usr/bin/python3 "$here/open_make.py" . || { echo "FAIL: making the files"; exit 1; }
for n in 1 2 3 4 5 6; do echo "(LAYER $n CIF= L$n);"; done >layers.cif
for cop in N Y; do
  "$cifreader" open.cif lfn=layers.cif cop=$cop 'tfp=.\Cif_'$cop'\' >cif.$cop.out 2>&1 ||
    { echo "FAIL: CIF reader (cop=$cop)"; cat cif.$cop.out; status=1; continue; }
  # The run's log and list say it, as they say the reader's other notes.
  grep -q "6 Open Polygons were Closed" CifIn.log ||
    { echo "FAIL: CIF reader did not note the closed polygons (cop=$cop)"; cat CifIn.log; status=1; }
  # (Folder and cell file take the case the reader's own system gives them.)
  timeout 120 klayout -b -r "$here/open_area.py" -rd src="$work/open.cif" \
    -rd tlc="$(find "$work" -ipath "*/cif_$cop/top.tlc" | head -1)" -rd scale=100 || status=1
done
for cop in N Y; do
  printf '1,0,1\n2,0,2\n3,0,3\n4,0,4\n5,0,5\n6,0,6\n' >open.ldm
  rm -rf Open_files
  "$gdsreader" open.gds ldf=open.ldm cop=$cop lsu=1000 >gds.$cop.out 2>&1 ||
    { echo "FAIL: GDSII reader (cop=$cop)"; cat gds.$cop.out; status=1; continue; }
  notes=$(grep -c "Open Poly at" Open_files/GdsIn.log)
  want=0; [ $cop = Y ] && want=6
  [ "$notes" = "$want" ] || { echo "FAIL: $notes Open Poly notes with cop=$cop, not $want"; status=1; }
  timeout 120 klayout -b -r "$here/open_area.py" -rd src="$work/open.gds" \
    -rd tlc="$(find "$work"/Open_files -iname top.tlc | head -1)" -rd scale=1000 || status=1
done
exit $status
