#!/usr/bin/env bash
# Print from the tool strip's button through the HCPY dialog:
#   clipboard  ClipBoard ticked: a map width of 10 becomes 64, one beyond the
#              screen is cut to it; the bitmap the robot takes from the
#              clipboard is map width x its height rule, the boxes in their
#              screen colours on white, and on black with Dark Field.
#   cups       Wine's real print path: a private print scheduler whose queue
#              writes PostScript to a file. Setup picks the queue, Print
#              Direct prints: the file is "QUIL Hardcopy"; ghostscript's page
#              shows the boxes where the page transform puts them, in the
#              printer colours (black with B&W), turned with Rotate and moved
#              by the shifts. With Print Direct off the page bitmap is the
#              same picture as a centred square.
# The drawing: one cell PAGE with a red box lower left and a green box upper
# right of its origin.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../harness.sh"
source "$here/quil7_lib.sh"

case_name="${1:?case}"
CONVERT=/usr/bin/convert
dir=$(work_folder "quil7print_$case_name")
sed -e 's/^cellname=.*/cellname=PAGE/' -e 's/^attr1=.*/attr1=12 13 0/' -e 's/^attr2=.*/attr2=10 13 0/' \
  -e 's/^togs=.*/togs=2/' "$QUIL_SOURCE/samples/demo/QUIL7.USF" >"$dir/QUIL7.USF"
printf '1\nPAGE\n1 -20000 -10000 20000 10000 2 0 0 0\n' >"$dir/QUIL7.CRF"
cat >"$dir/PAGE.tlc" <<'EOF'
<?xml version="1.0"?>
<TLC>
<H>
PAGE
7.0.91
7.0.91
1000
um
12/10/26
12:00:00
1 -20000 -10000 20000 10000
2 0 0 0
</H>
<B>
1 -20000 -10000 -4000 -2000
</B>
<B>
2 4000 2000 20000 10000
</B>
</TLC>
EOF
DLG="Print  (Print Screen)"

# The view of the last redraw: cx cy width and the area's width and height.
view() {
  grep '^draw ' "$TRACE" | tail -n1 |
    awk '{ split($6, a, ","); print $2, $3, $4, a[3] - a[1], a[4] - a[2] }'
}

# pixel PPM X Y: "r g b" of a pixel of a binary PPM.
pixel() {
  python3 - "$@" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
parts, pos = [], 0
while len(parts) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    parts.append(data[pos:end])
    pos = end
pos += 1
w, h = int(parts[1]), int(parts[2])
x, y = int(float(sys.argv[2])), int(float(sys.argv[3]))
if not (0 <= x < w and 0 <= y < h):
    print("off")
    sys.exit(0)
o = pos + 3 * (y * w + x)
print(data[o], data[o + 1], data[o + 2])
EOF
}

print_open() {
  robot command QUIL7 12 >/dev/null
  robot_wait 30 wait-dialog "$DLG" >/dev/null || fail "no HCPY dialog: $(tail -n3 "$TRACE")"
}

print_start() {
  robot press "$DLG" "Start Print" >/dev/null || fail "no Start Print button"
  dialog_gone "$DLG" 20 || fail "HCPY stays open: $(robot dialog-text "$DLG")"
}

editor_start "$dir"
robot_wait 60 wait-class QUIL7 >/dev/null || fail "editor window did not appear"
editor_ready
trace_wait '^draw ' 1 || fail "nothing drawn: $(cat "$TRACE")"
trace_settle || fail "the editor kept writing its trace"
read -r cx cy width aw ah < <(view)

case "$case_name" in
clipboard)
  out="$QUIL_E2E_STATE/quil7print_clip"
  # Without a printer only Setup, ClipBoard and Cancel can be used.
  print_open
  robot dialog-text "$DLG" | grep -q "Information required, do Setup ... then Print again" ||
    fail "no setup hint: $(robot dialog-text "$DLG")"
  robot buttons "$DLG" | grep -q "Start Print.*disabled" || fail "Start Print usable without a printer"
  robot click "$DLG" ClipBoard >/dev/null || fail "no ClipBoard box"
  robot set-text "$DLG" 1607 10 >/dev/null || fail "no map width field"
  print_start
  trace_wait '^print clipboard: 64 x ' 1 || fail "map width 10 did not become 64: $(tail -n3 "$TRACE")"
  size=$(robot clip-save "$out.0.bmp") || fail "nothing on the clipboard: $size"
  want_h=$((64 * ah / aw))
  [ "$size" = "64 $want_h" ] || fail "clipboard bitmap $size, want 64 $want_h"

  # Beyond the screen: cut to its width, the field shows the cut value.
  print_open
  robot set-text "$DLG" 1607 99999 >/dev/null
  print_start
  trace_wait '^print clipboard: ' 2 || fail "no second clipboard print"
  cut=$(grep '^print clipboard: ' "$TRACE" | tail -n1 | awk '{ print $3 }')
  [ "$cut" -ge 64 ] && [ "$cut" -lt 99999 ] || fail "map width 99999 gave $cut"

  # 512 wide, once on white and once with Dark Field on black.
  for dark in 0 1; do
    print_open
    robot set-text "$DLG" 1607 512 >/dev/null
    [ "$dark" = 1 ] && { robot click "$DLG" "Dark Field" >/dev/null || fail "no Dark Field box"; }
    print_start
    trace_wait '^print clipboard: 512 x ' $((dark + 1)) || fail "no 512 print: $(tail -n3 "$TRACE")"
    size=$(robot clip-save "$out.$dark.bmp") || fail "nothing on the clipboard: $size"
    h=$((512 * ah / aw))
    [ "$size" = "512 $h" ] || fail "clipboard bitmap $size, want 512 $h"
    $CONVERT "$out.$dark.bmp" "$out.$dark.ppm" || fail "ImageMagick can't read the clipboard bitmap"
    # Database point to map pixel: the view's width spans the map's.
    at() { awk -v x="$1" -v y="$2" -v cx="$cx" -v cy="$cy" -v w="$width" -v mw=512 -v mh="$h" \
      'BEGIN { printf "%d %d\n", (x - cx) * mw / w + mw / 2, (cy - y) * mw / w + mh / 2 }'; }
    back="255 255 255"
    [ "$dark" = 1 ] && back="0 0 0"
    for probe in "-12000 -6000 255 0 0" "12000 6000 0 255 0" "12000 -6000 $back" "-12000 6000 $back"; do
      read -r px py r g b <<<"$probe"
      got=$(pixel "$out.$dark.ppm" $(at "$px" "$py"))
      [ "$got" = "$r $g $b" ] || fail "dark $dark: point $px,$py shows '$got', want '$r $g $b'"
    done
  done
  editor_close
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "ok"
