#!/usr/bin/env bash
# Outside checks of Smsh, Cap and Udup.
# Smsh: every instance of a three-level fixture (the top places its middle
# cell in all eight orientations, the middle cell its leaf in all eight) is
# smashed by the command engine; klayout flattens the original's top by one
# level; the top cells' own shapes must XOR empty and their instances must
# be the same (cell, transformation) list.
# Cap: fringe and area of the selected polygons against klayout's perimeter
# and area. Udup: the boxes left equal `sort -u` of the normalised boxes
# before, those without area removed.
#   smsh_outside.sh <move_edit program> <cap_run program> <gdsout_write program> <source folder>
set -u
edit="$1"
cap="$2"
writer="$3"
src="$4"
here="$(cd "$(dirname "$0")" && pwd)"
fixture="$src/tests/fixtures/converters/gdsout"
work="$(mktemp -d /tmp/smshoutside.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0

gds() {  # gds FOLDER CELL: the folder's CELL written as CELL.gds
  (cd "$1" && "$writer" "$1/$2.tlc" ctx=Y wtx=Y font0=1 font6=2 >/dev/null) || { echo "FAIL: writer in $1"; exit 1; }
}

# The middle cell places its leaf in every orientation as well.
drawing() {
  mkdir "$1" && cp "$fixture"/* "$1/"
  for o in 1 2 3 4 5 6 7; do
    printf '<C>\nLEAF\n%d %d %d 0\n</C>\n' "$o" $((o * 211)) $((o * -97 + 13)) >>"$1/SUB.tlc"
  done
  printf '</TLC>\n' >>"$1/SUB.tlc"  # records added after the end close again
}

# --- Smsh ---------------------------------------------------------------------------
drawing "$work/original"
gds "$work/original" TOP
drawing "$work/smsh"
if (cd "$work/smsh" && "$edit" TOP "cget -100000 -100000 100000 100000" "smsh 0 0"); then
  gds "$work/smsh" TOP
  timeout 120 klayout -b -r "$here/smsh_klayout.py" -rd orig="$work/original/TOP.gds" \
    -rd edited="$work/smsh/TOP.gds" -rd top=TOP || status=1
else
  echo "FAIL: smsh: the editor refused"
  status=1
fi

# --- Cap ------------------------------------------------------------------------------
# Fringe over polygons of every slant; area over rectilinear ones, where
# the scan lines' only excess is the strip each horizontal edge adds.
mkdir "$work/cap" && cp "$fixture"/QUIL7.USF "$fixture"/TOP.ldm "$work/cap/"
cell() {  # cell NAME POLYGON-RECORDS...
  local name="$1"
  shift
  {
    printf '<?xml version="1.0"?>\n<TLC>\n<L>\n1\nmet1 1\n</L>\n'
    printf '<H>\n%s\n7.0.91\n7.0.91\n500\num\n12/10/26\n10:00:00\n1 0 0 100 100\n0 %d 0 0\n</H>\n' "$name" $#
    for p in "$@"; do printf '<P>\n%b\n</P>\n' "$p"; done
    printf '</TLC>\n'
  } >"$work/cap/$name.tlc"
}
stair='1 0 9\n0 0 400 0 400 150 250 150 250 300 \n-50 300 -50 100 0 100 0 0 '
comb='1 0 9\n600 0 900 0 900 90 850 90 850 20 700 20 700 90 600 90 600 0 '
cell CAPS "$stair" '1 0 5\n1000 0 1317 40 1290 333 980 251 1000 0 ' '1 0 4\n2000 0 2000 777 2613 5 2000 0 '
cell RECTS "$stair" "$comb"
printf '2\nCAPS\n1 -50 0 2613 777 0 3 0 0\nRECTS\n1 -50 0 900 300 0 2 0 0\n' >"$work/cap/QUIL7.CRF"
for c in CAPS:fringe RECTS:area; do
  name="${c%%:*}"
  if out=$(cd "$work/cap" && "$cap" "$name" 1.5 2.5); then
    gds "$work/cap" "$name"
    timeout 120 klayout -b -r "$here/cap_klayout.py" -rd gds="$work/cap/$name.gds" -rd top="$name" \
      -rd result="$out" -rd ca=1.5 -rd cf=2.5 -rd check="${c##*:}" || status=1
  else
    echo "FAIL: cap: $out"
    status=1
  fi
done

# --- Udup -----------------------------------------------------------------------------
mkdir "$work/udup" && cp "$fixture"/QUIL7.USF "$work/udup/"
python3 - "$work/udup" <<'PY'
import random, sys
random.seed(5)
boxes = []
for i in range(3000):
    l, b = random.randint(-50, 50), random.randint(-50, 50)
    w, h = random.choice([0, 1, 2, 7]), random.choice([0, 3, 5])
    box = (random.randint(1, 3), l, b, l + w, b + h)
    if random.random() < 0.5:
        box = (box[0], box[3], box[4], box[1], box[2])  # corners the other way round
    boxes.append(box)
    if random.random() < 0.1:
        boxes.append(box)
folder = sys.argv[1]
with open(folder + "/BOXES.tlc", "w") as f:
    f.write('<?xml version="1.0"?>\n<TLC>\n<H>\nBOXES\n7.0.91\n7.0.91\n500\num\n12/10/26\n10:00:00\n')
    f.write("1 -60 -60 60 60\n%d 0 0 0\n</H>\n" % len(boxes))
    for b in boxes:
        f.write("<B>\n%d %d %d %d %d\n</B>\n" % b)
    f.write("</TLC>\n")
with open(folder + "/before.txt", "w") as f:
    for lyr, l, b, r, t in boxes:
        l, r = min(l, r), max(l, r)
        b, t = min(b, t), max(b, t)
        if l != r and b != t:
            f.write("%d %d %d %d %d\n" % (lyr, l, b, r, t))
with open(folder + "/QUIL7.CRF", "w") as f:
    f.write("1\nBOXES\n1 -60 -60 60 60 %d 0 0 0\n" % len(boxes))
PY
if (cd "$work/udup" && "$edit" BOXES "udup"); then
  awk '/^<B>$/ {getline; print}' "$work/udup/BOXES.tlc" | sort >"$work/udup/after.txt"
  sort -u "$work/udup/before.txt" >"$work/udup/want.txt"
  if cmp -s "$work/udup/after.txt" "$work/udup/want.txt" && [ "$(wc -l <"$work/udup/after.txt")" = \
     "$(awk '/^<B>$/' "$work/udup/BOXES.tlc" | wc -l)" ]; then
    echo "PASS udup: $(wc -l <"$work/udup/want.txt") boxes left"
  else
    echo "FAIL: udup: the boxes left differ from sort -u"
    diff "$work/udup/want.txt" "$work/udup/after.txt" | head -5
    status=1
  fi
else
  echo "FAIL: udup: the editor refused"
  status=1
fi
exit $status
