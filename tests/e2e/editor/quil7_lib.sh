# Sourced by the editor's end-to-end tests after harness.sh: start the editor
# with a trace file and wait until it is past its start-up hints.

# editor_start DIR [args...]: starts QUIL7.EXE in DIR; sets EDITOR_PID and
# TRACE (the editor's record of what reached its routes; in DIR unless
# EDITOR_TRACE names another file).
editor_start() {
  local dir="$1"
  shift
  TRACE="${EDITOR_TRACE:-$dir/quil7.trace}"
  rm -f "$TRACE"
  export QUIL7_TRACE="$TRACE"
  cd "$dir" || fail "no folder $dir"
  quil_start QUIL7.EXE "$@"
  EDITOR_PID=$QUIL_LAST_PID
}

# editor_ready: waits for the message loop, answering a start-up hint. Each
# look for a hint starts the robot under Wine: the bound is in seconds of
# the clock, generous for a loaded machine.
editor_ready() {
  local start=$SECONDS cap
  while ! grep -q '^ready' "$TRACE" 2>/dev/null; do
    for cap in "Empty Drawing" "No Cells" "No Layers"; do
      robot dialog-text "$cap" >/dev/null 2>&1 && robot press "$cap" OK >/dev/null
    done
    still_running "$EDITOR_PID" QUIL7.EXE "it was ready" || fail "$ENDED"
    [ $((SECONDS - start)) -ge 180 ] && fail "editor not ready after 180 s"
    sleep 0.5
  done
  window_wait "$EDITOR_PID" QUIL7.EXE 60 QUIL7
}

# trace_count PATTERN: lines of the trace matching a pattern.
trace_count() { grep -c -- "$1" "$TRACE" 2>/dev/null || true; }

# trace_wait PATTERN COUNT [TENTHS]: waits until COUNT lines match, at most
# TENTHS tenths of a second (10 s when not given).
trace_wait() {
  local n=0
  while [ "$(trace_count "$1")" -lt "$2" ]; do
    [ $n -ge "${3:-100}" ] && return 1
    sleep 0.1
    n=$((n + 1))
  done
  return 0
}

# trace_settle: waits (at most 15 s) until the trace has not grown for a
# second: the start-up's own Load and redraws are done.
trace_settle() {
  local n=0 last=-1 size
  while [ $n -lt 150 ]; do
    size=$(wc -c <"$TRACE" 2>/dev/null || echo 0)
    if [ "$size" = "$last" ]; then
      return 0
    fi
    last=$size
    sleep 1
    n=$((n + 10))
  done
  return 1
}

# key LINE: a line from another program; sent again while the editor is
# busy (a redraw) and ignores it.
key() {
  local want n=0 ignored
  want=$(($(trace_count "^line key $1\$") + 1))
  while :; do
    ignored=$(trace_count "copydata ignored")
    robot copydata QUIL7 "$1" >/dev/null || fail "line '$1' not delivered"
    [ "$(trace_count "copydata ignored")" -gt "$ignored" ] || break
    n=$((n + 1))
    [ $n -ge 50 ] && fail "line '$1' kept being ignored"
    sleep 0.2
  done
  trace_wait "^line key $1\$" "$want" || fail "line '$1' did not run: $(tail -5 "$TRACE")"
}

# wait_title TEXT: waits until the title shows "Cell: TEXT ".
wait_title() {
  local n=0
  while :; do
    case "$(robot title QUIL7)" in *"Cell: $1 "*) return 0 ;; esac
    [ $n -ge 50 ] && return 1
    sleep 0.2
    n=$((n + 1))
  done
}

# wait_pane ID PATTERN: waits (at most 30 s) until the editor's status pane
# ID (602 the counts, 603 the current layer) shows a line matching PATTERN;
# 1 when it does not.
wait_pane() {
  local start=$SECONDS
  until robot ctl-text QUIL7 "$1" | grep -q -- "$2"; do
    [ $((SECONDS - start)) -ge 30 ] && return 1
    sleep 0.2
  done
  return 0
}

# cnfg_dialog: waits (at most 30 s) for Cnfg's dialog and prints its caption
# (which names the drawing); 1 when none opens.
cnfg_dialog() {
  local start=$SECONDS cap
  while :; do
    cap=$(robot dialogs | sed -n 's/^dialog: \(.*Drawing Configuration.*\)$/\1/p' | head -n1)
    if [ -n "$cap" ]; then
      printf '%s\n' "$cap"
      return 0
    fi
    [ $((SECONDS - start)) -ge 30 ] && return 1
    sleep 0.2
  done
}

# ref_shot NAME: the screen saved as $QUIL_E2E_STATE/NAME.png and .ppm (shot:
# that path without its ending), with what the reference drawing needs to
# match it: the drawing area's origin on the screen (ox oy) and the
# editor's last draw line (line, and of it cx cy width area togs).
ref_shot() {
  shot="$QUIL_E2E_STATE/$1"
  screenshot "$shot.png"
  convert "$shot.png" "$shot.ppm" || fail "no ppm"
  read -r ox oy < <(robot origin QUIL7)
  line=$(grep '^draw ' "$TRACE" | tail -n1)
  read -r _ cx cy width _ area _ togs _ <<<"$line"
}

# area_centre: the drawing area's centre pixel from the last layout line.
area_centre() {
  grep '^layout' "$TRACE" | tail -n1 | sed 's/.*area //' |
    awk -F, '{ printf "%d %d\n", ($1 + $3) / 2, ($2 + $4) / 2 }'
}

# button ID: a command-panel button clicked (the panel that shows it).
button() { robot click-id QUIL7 "$1" >/dev/null || fail "no button $1: $(robot tree QUIL7)"; }

# zoom_to "X1,Y1 X2,Y2": a Zoom line from another program, and its redraw.
zoom_to() {
  local draws
  draws=$(trace_count '^draw ')
  robot copydata QUIL7 "zoom $1" >/dev/null || fail "zoom not delivered"
  trace_wait '^draw ' $((draws + 1)) || fail "no redraw after zoom"
}

# mouse_off: the mouse outside the drawing area, the editor's marks taken off.
mouse_off() {
  robot cursor-pos 0 0 >/dev/null
  robot mouse QUIL7 3 3 >/dev/null
  sleep 1
}

# wait_no_dialog CAPTION: waits until the dialog of that caption has closed;
# fails the test when it stays.
wait_no_dialog() { dialog_gone "$1" 30 || fail "dialog '$1' still open"; }

# newc_current DIR: an empty cell NEWC of rank 3 added to the drawing in DIR
# and made its current cell.
newc_current() {
  {
    echo 5
    sed -n '2,9p' "$1/QUIL7.CRF"
    printf 'NEWC\n3 0 0 1 1 0 0 0 0\n'
  } >"$1/QUIL7.CRF.new" && mv "$1/QUIL7.CRF.new" "$1/QUIL7.CRF"
  printf '<?xml version="1.0"?>\n<TLC>\n<H>\nNEWC\n7.0.91\n7.0.91\n1000\num\n12/10/26\n12:00:00\n3 0 0 1 1\n0 0 0 0\n</H>\n</TLC>\n' \
    >"$1/NEWC.tlc"
  sed -i 's/^cellname=.*/cellname=NEWC/' "$1/QUIL7.USF"
}

editor_close() {
  robot close QUIL7 >/dev/null || fail "close not posted"
  wait_gone "$EDITOR_PID" 60 || fail "editor still running 60 s after WM_CLOSE"
}
