#!/usr/bin/env bash
# Outside check of the GDSII writer: the native engine writes the fixture
# hierarchy, then klayout and gdspy read the file and compare it with the
# TLC drawing flattened on their side.
#   gds_outside.sh <gdsout_write program> <fixture folder>
set -u
writer="$1"
fixture="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/gdsoutside.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp "$fixture"/* "$work/"
cd "$work" || exit 1

# Texts of sizes 1 and 2 um, fonts 0 and 1.
"$writer" "$work/TOP.tlc" ctx=Y wtx=Y font0=1 font6=2 || { echo "FAIL: writer"; cat GdsOut.log; exit 1; }
[ -s TOP.gds ] || { echo "FAIL: no TOP.gds"; exit 1; }
[ -s GdsWrite.txt ] || { echo "FAIL: no listing"; exit 1; }

status=0
timeout 120 klayout -b -r "$here/gds_klayout.py" -rd gds="$work/TOP.gds" -rd tlc="$work" -rd top=TOP \
  -rd ratio=2 -rd mpw=2 -rd lib="$here" || status=1
timeout 120 /usr/bin/python3 "$here/gds_gdspy.py" "$work/TOP.gds" "$work" TOP 2 2 || status=1

# The same drawing with the protocol checks, every question answered OK:
# open polygons become closed boundaries, segments and crushed boxes go.
mkdir protocol && cp TOP.tlc SUB.tlc LEAF.tlc TOP.ldm protocol/ && cd protocol || exit 1
"$writer" "$work/protocol/TOP.tlc" ctx=Y mpp=Y font0=1 font6=2 2>protocol.msg || { echo "FAIL: writer"; exit 1; }
grep -q "Open Poly at" protocol.msg || { echo "FAIL: no open-polygon question"; cat protocol.msg; status=1; }
grep -q "Open Poly Closed at X=0 Y=-2 L=2 in TOP" GdsOut.log || { echo "FAIL: closing not logged"; status=1; }
timeout 120 klayout -b -r "$here/gds_klayout.py" -rd gds="$work/protocol/TOP.gds" -rd tlc="$work/protocol" \
  -rd top=TOP -rd ratio=2 -rd mpw=2 -rd protocol=Y -rd lib="$here" || status=1
timeout 120 /usr/bin/python3 "$here/gds_gdspy.py" "$work/protocol/TOP.gds" "$work/protocol" TOP 2 2 Y || status=1

# Figures with repeated points and repeated closing points: the XY records
# hold the points written (repeats dropped), as klayout and gdspy read them.
for run in "$work" "$work/protocol"; do
  timeout 120 klayout -b -r "$here/gds_xy.py" -rd gds="$run/TOP.gds" || status=1
  timeout 120 /usr/bin/python3 "$here/gds_xy.py" "$run/TOP.gds" || status=1
done
mkdir "$work/repeats" && cp "$work"/TOP.tlc "$work"/SUB.tlc "$work"/LEAF.tlc "$work"/TOP.ldm "$work"/QUIL7.* "$work/repeats/" &&
  cd "$work/repeats" || exit 1
# A boundary closed twice over, a wide path with repeated vertices, a
# polygon of repeats around three corners, an open one with a repeat.
sed -i 's|^</TLC>$|<P>\n1 0 7\n0 5000 800 5000 800 5000 800 5600 0 5000 0 5000 0 5000\n</P>\n<P>\n5 40 5\n0 6000 0 6000 900 6000 900 6400 900 6400\n</P>\n<P>\n2 0 8\n2000 5000 2000 5000 2600 5000 2600 5000 2600 5500 2000 5000 2000 5000 2000 5000\n</P>\n<P>\n3 0 5\n4000 5000 4600 5000 4600 5000 4600 5700 4100 5600\n</P>\n</TLC>|' TOP.tlc
for mode in plain protocol; do
  args="ctx=Y"
  [ "$mode" = protocol ] && args="ctx=Y mpp=Y"
  "$writer" "$work/repeats/TOP.tlc" $args 2>repeats.msg >/dev/null || { echo "FAIL: writer ($mode)"; cat repeats.msg; exit 1; }
  grep -q "Duplicate Vertex Removed" GdsOut.log || { echo "FAIL: repeats not reported ($mode)"; status=1; }
  timeout 120 klayout -b -r "$here/gds_xy.py" -rd gds="$work/repeats/TOP.gds" || status=1
  timeout 120 /usr/bin/python3 "$here/gds_xy.py" "$work/repeats/TOP.gds" || status=1
done

# The sample drawing's top cell, with its layer map TOP.ldm (every layer as
# itself, datatype 0).
sample="$(cd "$here/../../../.." && pwd)/samples/demo"
mkdir "$work/sample" && cp "$sample"/* "$work/sample/" && cd "$work/sample" || exit 1
"$writer" "$work/sample/TOP.tlc" ctx=Y 2>sample.msg || { echo "FAIL: writer on the sample"; cat sample.msg; exit 1; }
timeout 120 klayout -b -r "$here/gds_klayout.py" -rd gds="$work/sample/TOP.gds" -rd tlc="$work/sample" \
  -rd top=TOP -rd ratio=1 -rd mpw=2 -rd lib="$here" || status=1
timeout 120 /usr/bin/python3 "$here/gds_gdspy.py" "$work/sample/TOP.gds" "$work/sample" TOP 1 2 || status=1
exit $status
