#!/usr/bin/env bash
# Print from the tool strip's button through the HCPY dialog:
#   clipboard  ClipBoard ticked: a map width of 10 becomes 64, one beyond the
#              screen is cut to it; the bitmap the robot takes from the
#              clipboard is map width x its height rule, the boxes in their
#              screen colours on white, and on black with Dark Field; a
#              bitmap handle is offered too.
#   cups       Wine's real print path: a private print scheduler whose queue
#              writes PostScript to a file. Setup picks the queue in the
#              system's print-setup dialog, Print Direct prints: the file is
#              titled "QUIL Hardcopy"; ghostscript's page shows the boxes where
#              the page transform puts them, in the printer colours (black
#              with B&W), turned with Rotate and moved by the shifts (their
#              captions H Shift on 1601, V Shift on 1600). With
#              Print Direct off the page bitmap, stretched to a centred
#              square, gives the same picture.
#   fault      A machine short of memory (QUIL7_FAULT refuses the map's
#              memory DC, then in a second run its bitmap): ClipBoard says
#              "System Error 8", traces no print and leaves the clipboard as
#              it was.
# The drawing: one cell PAGE with a red box lower left and a green box upper
# right of its origin. The printer's colour 12 is blue, so that a page in
# the screen's red would show.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../harness.sh"
source "$here/quil7_lib.sh"

case_name="${1:?case}"
CONVERT=/usr/bin/convert
dir=$(work_folder "quil7print_$case_name")
sed -e 's/^cellname=.*/cellname=PAGE/' -e 's/^attr1=.*/attr1=12 13 0/' -e 's/^attr2=.*/attr2=10 13 0/' \
  -e 's/^togs=.*/togs=2/' \
  -e 's/^prnrgb12=.*/prnrgb12=16711680/' "$QUIL_SOURCE/samples/demo/QUIL7.USF" >"$dir/QUIL7.USF"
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

# A print scheduler of this test's own on a private socket, with one queue
# whose device is a file and whose driver is the generic PostScript one.
cups_start() {
  CUPS_DIR="$QUIL_E2E_STATE/cups"
  rm -rf "$CUPS_DIR"
  mkdir -p "$CUPS_DIR/conf" "$CUPS_DIR/spool/tmp" "$CUPS_DIR/cache" "$CUPS_DIR/state" "$CUPS_DIR/log" \
    "$CUPS_DIR/out"
  # The scheduler writes the file as its own user.
  chmod 1777 "$CUPS_DIR/out" "$CUPS_DIR/spool/tmp"
  printf '%s\n' "Listen $CUPS_DIR/cups.sock" "LogLevel warn" "Browsing No" "WebInterface No" \
    "DefaultAuthType None" "<Location />" "  Order allow,deny" "  Allow all" "</Location>" \
    "<Policy default>" "  <Limit All>" "    Order deny,allow" "    Allow all" "  </Limit>" "</Policy>" \
    >"$CUPS_DIR/conf/cupsd.conf"
  printf '%s\n' "ServerRoot $CUPS_DIR/conf" "RequestRoot $CUPS_DIR/spool" "TempDir $CUPS_DIR/spool/tmp" \
    "CacheDir $CUPS_DIR/cache" "StateDir $CUPS_DIR/state" "AccessLog $CUPS_DIR/log/access_log" \
    "ErrorLog $CUPS_DIR/log/error_log" "PageLog $CUPS_DIR/log/page_log" "FileDevice Yes" \
    "ServerBin /usr/lib/cups" "DataDir /usr/share/cups" >"$CUPS_DIR/conf/cups-files.conf"
  cupsd -f -c "$CUPS_DIR/conf/cupsd.conf" -s "$CUPS_DIR/conf/cups-files.conf" \
    >"$CUPS_DIR/log/cupsd.out" 2>&1 </dev/null &
  QUIL_PIDS="$QUIL_PIDS $!"
  export CUPS_SERVER="$CUPS_DIR/cups.sock"
  local n=0 said
  # lpstat -r exits 0 whether or not the scheduler answers: read what it says.
  until [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
    [ $n -ge 100 ] && fail "the print scheduler did not start: $(cat "$CUPS_DIR/log/cupsd.out")"
    sleep 0.1
    n=$((n + 1))
  done
  said=$(lpadmin -p QuilTest -E -v "file://$CUPS_DIR/out/page.ps" -m drv:///sample.drv/generic.ppd 2>&1) ||
    fail "queue not made: $said"
  lpadmin -d QuilTest || fail "queue not made the default"
}

# print_job N: waits for the queue's Nth finished job; the page is in
# page.ps then.
print_job() {
  local n=0
  while [ "$(lpstat -W completed -o QuilTest 2>/dev/null | wc -l)" -lt "$1" ]; do
    [ $n -ge 600 ] && fail "print job $1 did not finish: $(lpstat -o; tail -n3 "$TRACE")"
    sleep 0.1
    n=$((n + 1))
  done
}

[ "$case_name" = cups ] && cups_start
[ "$case_name" = fault ] && export QUIL7_FAULT=print-dc

start() {
  editor_start "$dir"
  editor_ready
  trace_wait '^draw ' 1 || fail "nothing drawn: $(cat "$TRACE")"
  trace_settle || fail "the editor kept writing its trace"
}
start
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
  # The screen's colours counted whole, not cut to an int.
  robot dialog-text "$DLG" | grep -q "Colors: 2147483647" && fail "colours cut: $(robot dialog-text "$DLG")"
  # A field that holds no number in its range is refused by its name and
  # why: the dialog stays and nothing is printed.
  for bad in "1607|abc|Map Width is Not a Number" "1607|12.5|Map Width must be a Whole Number" \
    "1607|0x10|Map Width is Not a Number" "1601|1e9|H Shift is Out of Range" "1600|-101|V Shift is Out of Range" \
    "1600||V Shift is Empty"; do
    IFS='|' read -r id text why <<<"$bad"
    robot -has 1607 set-text "$DLG" 1607 512 >/dev/null || fail "no map width field"
    robot -has 1607 set-text "$DLG" 1601 0 >/dev/null
    robot -has 1607 set-text "$DLG" 1600 0 >/dev/null
    robot -has 1607 set-text "$DLG" "$id" "$text" >/dev/null
    robot -has 1607 press "$DLG" "Start Print" >/dev/null || fail "no Start Print button"
    said=$(robot_wait 30 -lacks 1607 wait-dialog "$DLG") || fail "field $id \"$text\" taken: $(robot dialogs)"
    echo "$said" | grep -qF "$why" || fail "field $id \"$text\": $said"
    robot -lacks 1607 press "$DLG" OK >/dev/null
  done
  [ "$(trace_count '^print clipboard: ')" = 0 ] || fail "a refused field printed: $(grep '^print clipboard' "$TRACE")"
  robot set-text "$DLG" 1600 0 >/dev/null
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
    # A program that pastes a bitmap handle finds one offered (2), made
    # from the device-independent bitmap (8).
    formats=$(robot clip-formats | tr '\n' ' ')
    for f in 2 8; do
      grep -qw "$f" <<<"$formats" || fail "clipboard format $f not offered: $formats"
    done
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
cups)
  out="$QUIL_E2E_STATE/quil7print_cups"
  # Setup: the system's print-setup dialog lists the queue; the print
  # dialog closes after it.
  print_open
  robot press "$DLG" Setup >/dev/null || fail "no Setup button"
  robot_wait 60 wait-dialog "Print Setup" >/dev/null || fail "no print-setup dialog"
  robot dialog-text "Print Setup" | grep -q QuilTest || fail "the queue is not listed: $(robot dialog-text "Print Setup")"
  robot press "Print Setup" OK >/dev/null
  dialog_gone "Print Setup" 20 || fail "print setup stays open"
  dialog_gone "$DLG" 20 || fail "HCPY stays open after Setup"
  trace_wait '^print setup: QuilTest ' 1 || fail "no printer set up: $(tail -n3 "$TRACE")"
  read -r dpi pw ph ox oy < <(grep '^print setup: ' "$TRACE" | tail -n1 |
    sed 's/.*, \([0-9]*\) dpi, page \([0-9]*\) x \([0-9]*\), offset \([0-9-]*\),\([0-9-]*\)$/\1 \2 \3 \4 \5/')
  [ -n "$oy" ] || fail "setup trace: $(grep '^print setup: ' "$TRACE")"

  # page N ROTATE HSHIFT VSHIFT PROBES...: the Nth job's file checked and
  # rendered; each probe "x y r g b" is a database point whose page pixel
  # must show that colour. The direct page and the stretched page bitmap put
  # a point at the same place.
  R=72
  page() {
    local job="$1" rot="$2" hs="$3" vs="$4" probe px py r g b got X Y
    shift 4
    print_job "$job"
    grep -q '^%%Title: (\?QUIL Hardcopy)\?$' "$CUPS_DIR/out/page.ps" ||
      fail "job $job: not titled QUIL Hardcopy: $(grep -m1 '^%%Title' "$CUPS_DIR/out/page.ps")"
    cp "$CUPS_DIR/out/page.ps" "$out.$job.ps"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r$R -sOutputFile="$out.$job.ppm" "$out.$job.ps" ||
      fail "ghostscript can't render job $job"
    for probe in "$@"; do
      read -r px py r g b <<<"$probe"
      read -r X Y < <(awk -v x="$px" -v y="$py" -v cx="$cx" -v cy="$cy" -v w="$width" -v pw="$pw" -v ph="$ph" \
        -v dpi="$dpi" -v hs="$hs" -v vs="$vs" -v rot="$rot" -v ox="$ox" -v oy="$oy" -v R="$R" 'BEGIN {
          x0 = int(pw / 2 - dpi * hs + 0.5); y0 = int(ph / 2 - dpi * vs + 0.5)
          if (rot) { X = (cy - y) * ph / w; Y = -(x - cx) * ph / w }
          else { X = (x - cx) * pw / w; Y = (cy - y) * pw / w }
          printf "%d %d\n", (ox + X + x0) * R / dpi, (oy + Y + y0) * R / dpi }')
      got=$(pixel "$out.$job.ppm" "$X" "$Y")
      [ "$got" = "$r $g $b" ] || fail "job $job: point $px,$py at $X,$Y shows '$got', want '$r $g $b'"
    done
  }

  # Direct, in colour, moved by the shifts.
  print_open
  robot dialog-text "$DLG" | grep -q "Port: CUPS:QuilTest" || fail "no printer in HCPY: $(robot dialog-text "$DLG")"
  robot click "$DLG" "Print Direct" >/dev/null || fail "no Print Direct box"
  robot set-text "$DLG" 1601 0.5 >/dev/null
  robot set-text "$DLG" 1600 0.25 >/dev/null
  # Each shift's caption stands just before its field: 1601 (prnhshift=) is
  # H Shift, 1600 (prnvshift=) V Shift.
  txt=$(robot dialog-text "$DLG" | tr -d '\r')
  grep -A1 '\] H Shift$' <<<"$txt" | grep -qi '^  \[Edit 1601\] 0.5$' || fail "H Shift caption: $txt"
  grep -A1 '\] V Shift$' <<<"$txt" | grep -qi '^  \[Edit 1600\] 0.25$' || fail "V Shift caption: $txt"
  print_start
  page 1 0 0.5 0.25 "-12000 -6000 0 0 255" "12000 6000 0 255 0" "12000 -6000 255 255 255"

  # Turned and in black and white, no shifts.
  print_open
  robot set-text "$DLG" 1601 0 >/dev/null
  robot set-text "$DLG" 1600 0 >/dev/null
  robot click "$DLG" Rotate >/dev/null || fail "no Rotate box"
  robot click "$DLG" "BW" >/dev/null || fail "no B&W box"
  print_start
  page 2 1 0 0 "-12000 -6000 0 0 0" "12000 6000 0 0 0" "12000 -6000 255 255 255"

  # The page bitmap: the same picture as the direct page.
  print_open
  robot click "$DLG" Rotate >/dev/null
  robot click "$DLG" "BW" >/dev/null
  robot click "$DLG" "Print Direct" >/dev/null
  print_start
  page 3 0 0 0 "-12000 -6000 0 0 255" "12000 6000 0 255 0" "12000 -6000 255 255 255"
  editor_close
  ;;
fault)
  out="$QUIL_E2E_STATE/quil7print_fault"
  # What the clipboard holds: a digest of its bitmap, or none.
  clip_state() { if robot clip-save "$1" >/dev/null 2>&1; then md5sum <"$1"; else echo none; fi; }
  for fault in print-dc print-map; do
    if [ "$fault" = print-map ]; then
      editor_close
      export QUIL7_FAULT=print-map
      start
    fi
    before=$(clip_state "$out.before.bmp")
    print_open
    robot click "$DLG" ClipBoard >/dev/null || fail "no ClipBoard box"
    robot set-text "$DLG" 1607 333 >/dev/null
    robot press "$DLG" "Start Print" >/dev/null || fail "no Start Print button"
    robot_wait 30 wait-dialog "Error ..." >/dev/null || fail "$fault: no error said: $(tail -n3 "$TRACE")"
    said=$(robot dialog-text "Error ..." | tr -d '\r')
    grep -q "System Error 8" <<<"$said" || fail "$fault: $said"
    robot press "Error ..." OK >/dev/null
    dialog_gone "Error ..." 30 || fail "the message stayed"
    dialog_gone "$DLG" 20 || fail "HCPY stays open"
    trace_settle || fail "the editor kept writing its trace"
    [ "$(trace_count '^print clipboard: ')" = 0 ] || fail "$fault: a print was traced: $(grep '^print clipboard' "$TRACE")"
    [ "$(clip_state "$out.after.bmp")" = "$before" ] || fail "$fault: the clipboard changed"
  done
  editor_close
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
note "ok"
