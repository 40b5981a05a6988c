#!/usr/bin/env bash
# Outside checks of the CIF and DXF converters on a random hierarchy
# (randtlc.py), both directions. The seed is printed; OUTSIDE_SEED=<n>
# repeats a run; KEEP=1 leaves its work folder in /tmp.
# 1. CIF out: our writer's file read by klayout equals the drawing
#    flattened on its own (XOR per layer, texts by string and place,
#    references).
# 2. CIF in: the drawing as GDSII (our writer), written as CIF by klayout,
#    read by our reader, written as GDSII again: XOR-empty against the first
#    stream, texts equal.
# 3. DXF out: our writer's file audited by ezdxf and read by klayout: XOR
#    per layer against the flattened drawing.
# 4. DXF in: the first stream written as DXF by klayout, read by our reader,
#    written as GDSII again: XOR-empty, texts equal.
# Every coordinate of the drawing is even, so none of the documented
# roundings (box centres, pulled-in wire ends) applies and XOR must be empty.
#   random_outside.sh <cifout_write> <cifin_read> <dxfout_write> <dxfin_read> <gdsout_write> <source folder>
set -u
cifout="$1"
cifin="$2"
dxfout="$3"
dxfin="$4"
gdsout="$5"
src="$6"
here="$src/tests/unit/converters/outside"
work="$(mktemp -d /tmp/randoutside.XXXXXX)"
trap "${KEEP:+:} rm -rf $work" EXIT
seed="${OUTSIDE_SEED:-$(( $(date +%s%N) % 1000000007 ))}"
echo "random hierarchy seed $seed (OUTSIDE_SEED=$seed repeats this run)"
cd "$work" || exit 1
status=0
mkdir drawing && /usr/bin/python3 "$here/randtlc.py" "$seed" drawing || { echo "FAIL: randtlc"; exit 1; }
for n in 1 2 3 4; do echo "(LAYER $n CIF= L$n);"; done >layers.cif
printf '1,0,1\n2,0,2\n3,0,3\n4,0,4\n64,0,64\n' >id.ldm

# The cell folder as the tidied path names it, its files in upper case (Linux
# is not blind to case as the programs' own system is).
upper() {
  local d
  d=$(ls -d ./* | grep -i -x "./$1")
  for f in "$d"/*.tlc; do
    local u
    u="$d/$(basename "$f" .tlc | tr a-z A-Z).tlc"
    [ "$f" = "$u" ] || mv "$f" "$u"
  done
  echo "$d"
}

# 1. CIF out (scale 100 at grid .01: a database unit is 10 of klayout's nm).
cp drawing/*.tlc . && "$cifout" "$work/TOP.tlc" lfn=layers.cif "tmp=94 <text> <x> <y>" cfn=top.cif >cifout.out 2>&1 ||
  { echo "FAIL: CIF writer"; cat cifout.out; status=1; }
timeout 120 klayout -b -r "$here/cif_klayout.py" -rd cif="$work/top.cif" -rd tlc="$work/drawing" -rd top=TOP \
  -rd ratio=10 -rd mpw=20 -rd lib="$here" || status=1

# The drawing as GDSII, the reference of both readers.
"$gdsout" "$work/TOP.tlc" ldf="$work/id.ldm" csu=100 ctx=Y gfn="$work/top.gds" >gds.out 2>&1 ||
  { echo "FAIL: GDSII writer"; cat gds.out; exit 1; }

# 2. CIF in.
# klayout's conversion of src into out (format fmt); CIF is read on the
# drawing's 10 nm grid.
cat >conv.py <<'PY'
import pya
ly = pya.Layout()
lo = pya.LoadLayoutOptions()
lo.cif_dbu = 0.01
ly.read(src, lo)  # noqa: F821
o = pya.SaveLayoutOptions()
o.format = fmt  # noqa: F821
ly.write(out, o)  # noqa: F821
PY
timeout 120 klayout -b -r conv.py -rd src="$work/top.gds" -rd out="$work/kl.cif" -rd fmt=CIF || { echo "FAIL: klayout CIF"; exit 1; }
# klayout writes a flush path as a CIF wire through the same points with its
# "98 0;" mark, an extended one with "98 2;": our reader keeps both ends as
# they were, so the reference is the drawing itself.
for n in 1 2 3 4; do echo "(LAYER $n CIF= L${n}D0);"; done >kl_layers.cif
"$cifin" kl.cif lfn=kl_layers.cif cop=Y "tmp=94 <text> <x> <y>" 'tfp=.\Cif_out\' >cifin.out 2>&1 ||
  { echo "FAIL: CIF reader"; cat cifin.out; status=1; }
grep -q "Completed ... " cifin.out || { echo "FAIL: CIF reader message"; cat cifin.out; status=1; }
d=$(upper Cif_out)
"$gdsout" "$work/$d/TOP.tlc" ldf="$work/id.ldm" csu=100 ctx=Y gfn="$work/cif.rt.gds" >gds2.out 2>&1 ||
  { echo "FAIL: GDSII writer (CIF round trip)"; cat gds2.out; status=1; }
timeout 120 klayout -b -r "$here/cif_xor.py" -rd a="$work/top.gds" -rd b="$work/cif.rt.gds" -rd top=TOP || status=1

# 3. DXF out.
"$dxfout" "$work/TOP.tlc" xfn=top.dxf >dxfout.out 2>&1 || { echo "FAIL: DXF writer"; cat dxfout.out; status=1; }
/usr/bin/python3 - top.dxf <<'PY' || status=1
import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
fixes = [f.message for f in a.fixes if not (f.message.startswith("Deleted SEQEND") and "invalid owner handle" in f.message)]
if a.errors or fixes:
    print("FAIL ezdxf: %s %s" % ([e.message for e in a.errors], fixes))
    sys.exit(1)
print("PASS ezdxf: %d entities, %d blocks" % (len(doc.modelspace()), len(doc.blocks)))
PY
timeout 120 klayout -b -r "$here/dxf_klayout.py" -rd dxf="$work/top.dxf" -rd tlc="$work/drawing" -rd top=TOP \
  -rd ratio=10 -rd lib="$here" || status=1

# 4. DXF in: klayout's layers "L<n>D0" back to TLC layer n.
mkdir dx && timeout 120 klayout -b -r conv.py -rd src="$work/top.gds" -rd out="$work/dx/top.dxf" -rd fmt=DXF ||
  { echo "FAIL: klayout DXF"; exit 1; }
maps=""
for n in 1 2 3 4 64; do maps="$maps map:L${n}D0=$n"; done
# shellcheck disable=SC2086
"$dxfin" dx/top.dxf tph=Dxf_out lsu=100 ctx=Y $maps 'map:*=64' >dxfin.out 2>&1 ||
  { echo "FAIL: DXF reader"; cat dxfin.out; status=1; }
grep -q "Completed ... " dxfin.out || { echo "FAIL: DXF reader message"; cat dxfin.out; status=1; }
d=$(upper Dxf_out)
"$gdsout" "$work/$d/TOP.tlc" ldf="$work/id.ldm" csu=100 ctx=Y gfn="$work/dxf.rt.gds" >gds3.out 2>&1 ||
  { echo "FAIL: GDSII writer (DXF round trip)"; cat gds3.out; status=1; }
timeout 120 klayout -b -r "$here/gdsin_xor.py" -rd a="$work/top.gds" -rd b="$work/dxf.rt.gds" -rd top=TOP -rd square=0 ||
  status=1
[ $status = 0 ] || echo "FAIL with seed $seed"
exit $status
