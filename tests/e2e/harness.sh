# Sourced by every end-to-end test: one private Wine prefix and one Xvfb
# server per run, programs started in drawing folders and always ended by
# their process ids, every wait bounded.
#
# Environment from ctest: QUIL_BIN (win64 programs), QUIL_SOURCE, QUIL_E2E_STATE
# (this run's state: display, logs, work folders), QUIL_PREFIX (Wine prefix).

set -u

: "${QUIL_SOURCE:?}" "${QUIL_BIN:?}" "${QUIL_E2E_STATE:?}" "${QUIL_PREFIX:?}"

export WINEPREFIX="$QUIL_PREFIX"
export WINEDEBUG="${QUIL_WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# The 64-bit loader, never the plain wine command: that would pick the
# 32-bit loader, which this machine cannot execute.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
export WINESERVER

mkdir -p "$QUIL_E2E_STATE"
if [ -z "${DISPLAY:-}" ] && [ -s "$QUIL_E2E_STATE/display" ]; then
  export DISPLAY=":$(head -n1 "$QUIL_E2E_STATE/display")"
fi

QUIL_PIDS=""

fail() {
  echo "FAIL: $*" >&2
  [ -s "$QUIL_E2E_STATE/robot.$$.log" ] && tail -n 5 "$QUIL_E2E_STATE/robot.$$.log" >&2
  exit 1
}

note() { echo "-- $*"; }

# Ends every program this test started, by process id.
quil_end_all() {
  local pid
  # Tolerant of programs already gone: a caller running under set -e (the
  # main job) must not turn a good run into a failure here.
  for pid in $QUIL_PIDS; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $QUIL_PIDS; do
    local n=0
    while kill -0 "$pid" 2>/dev/null && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
    kill -9 "$pid" 2>/dev/null || true
  done
  QUIL_PIDS=""
}
trap quil_end_all EXIT

# Under ctest a test that hangs is killed at its time limit with nothing
# said of where it stood. QUIL_E2E_WATCH seconds after the start (set a
# little under the limit) the watch says it: the windows open and Wine's
# processes, beside the test's own notes. It only reports, and it ends
# within a tenth of a second of the test (tail --pid): ctest, which waits
# for the test's output to close, waits no longer for it.
if [ -n "${QUIL_E2E_WATCH:-}" ]; then
  (
    timeout "$QUIL_E2E_WATCH" tail --pid=$$ -s 0.1 -f /dev/null >/dev/null 2>&1
    if [ $? -eq 124 ]; then
      {
        echo "WATCH: still running after $QUIL_E2E_WATCH s; windows:"
        timeout 20 "$WINE" "$QUIL_BIN/ROBOT.EXE" dialogs </dev/null 2>&1 | tr -d '\r' | head -n 40
        echo "WATCH: processes:"
        ps -eo pid,ppid,stat,etimes,wchan:24,args | grep -iE 'wine|\.exe' | grep -vE 'grep|<defunct>' | cut -c1-200
      } >&2
    fi
  ) &
fi

# A fresh work folder for this test: $1 names it; prints its path.
work_folder() {
  local dir="$QUIL_E2E_STATE/work/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "$dir"
}

# drive_link DIR: a free drive letter of the prefix (q to w) linked to DIR,
# into DRIVE; drive_unlink removes the link.
drive_link() {
  DRIVE=""
  local l
  for l in q r s t u v w; do
    if [ ! -e "$WINEPREFIX/dosdevices/$l:" ]; then DRIVE=$l; break; fi
  done
  [ -n "$DRIVE" ] || fail "no free drive letter in the prefix"
  ln -s "$1" "$WINEPREFIX/dosdevices/$DRIVE:"
}
drive_unlink() { [ -z "${DRIVE:-}" ] || rm -f "$WINEPREFIX/dosdevices/$DRIVE:"; }

# The prefix's Windows folder, where the help launcher looks for the viewer
# HH.EXE: hh_stub puts the tests' stand-in there (it records each command
# line in hh_args.txt beside itself), hh_restore puts the old one back.
windir="$WINEPREFIX/drive_c/windows"
hh_stub() {
  [ -f "$windir/hh.exe" ] && [ ! -f "$windir/hh.exe.quil" ] && mv -f "$windir/hh.exe" "$windir/hh.exe.quil"
  cp "$QUIL_BIN/HHSTUB.EXE" "$windir/hh.exe"
  rm -f "$windir/hh_args.txt"
}
hh_restore() {
  if [ -f "$windir/hh.exe.quil" ]; then mv -f "$windir/hh.exe.quil" "$windir/hh.exe"; fi
  rm -f "$windir/hh_args.txt"
}

# A copy of the bundled sample drawing in a fresh work folder; prints its path.
sample_drawing() {
  local dir
  dir=$(work_folder "$1")
  cp -r "$QUIL_SOURCE/samples/demo/." "$dir/"
  echo "$dir"
}

# Starts a program in the current folder: quil_start PROGRAM.EXE [args...].
# Sets QUIL_LAST_PID; its output goes to <state>/<PROGRAM>.<pid>.out.
quil_start() {
  local exe="$1"
  shift
  "$WINE" "$QUIL_BIN/$exe" "$@" >"$QUIL_E2E_STATE/$exe.out" 2>&1 </dev/null &
  QUIL_LAST_PID=$!
  QUIL_PIDS="$QUIL_PIDS $QUIL_LAST_PID"
}

# still_running PID EXE WHAT: 0 while the program PID (started as EXE) runs;
# once it has ended, 1 with ENDED saying so: "EXE ended before WHAT", its
# exit status and the last lines it printed.
still_running() {
  local rc
  kill -0 "$1" 2>/dev/null && return 0
  rc=$(exit_status "$1")
  ENDED="$2 ended before $3, status $rc: $(tail -n 20 "$QUIL_E2E_STATE/$2.out" 2>/dev/null)"
  return 1
}

# window_wait PID EXE SECONDS CLASS [again]: the window of that class of the
# program PID (started as EXE) waited for, at most SECONDS. A program that
# ends before its window fails the test at once with what it printed and
# its exit status, rather than leaving the wait to run into the test's own
# time limit with nothing said; with "again" it is only recorded in
# starts.log (which the test command prints) and the status is 2.
window_wait() {
  local p="$1" exe="$2" limit="$3" cls="$4" again="${5:-}" start=$SECONDS
  until robot wait-class "$cls" 5000 >/dev/null; do
    if ! still_running "$p" "$exe" "its $cls window"; then
      [ -n "$again" ] || fail "$ENDED"
      # Wine's processes beside it, with their ages, show whether its
      # server had just been started again (the old one ending as this
      # program came) or had run all along.
      {
        echo "$(basename "$0") $*: $ENDED"
        echo "  Wine's processes then (id, seconds running, command):"
        ps -eo pid,etimes,args | grep -iE 'wineserver|\.exe' | grep -vE ' (grep|bash|sh) ' | cut -c1-160 | sed 's/^/    /'
      } >>"$QUIL_E2E_STATE/starts.log"
      return 2
    fi
    [ $((SECONDS - start)) -ge "$limit" ] && fail "$exe: no $cls window after $limit s: $(robot dialogs)"
  done
}

# start_window PROGRAM.EXE CLASS [args...]: quil_start, then the program's
# window of that class waited for (180 s: a start on a loaded machine can
# take minutes); the program's id in pid. A program that ended silently
# before its window is started once more (under Wine a start now and then
# ends so, nothing printed); the first end stays on record in starts.log.
start_window() {
  local exe="$1" cls="$2"
  shift 2
  quil_start "$exe" "$@"
  pid=$QUIL_LAST_PID
  window_wait "$pid" "$exe" 180 "$cls" again && return 0
  quil_start "$exe" "$@"
  pid=$QUIL_LAST_PID
  window_wait "$pid" "$exe" 180 "$cls"
}

# Runs the test robot; its output (carriage returns removed) on stdout.
# The robot itself answers 0, or 1 (no such window or control) or 2 (usage)
# with a line saying why. Any other status, or a failure with nothing said,
# means Wine did not run it to the end (a start that failed on a loaded
# machine, the timeout) and so did nothing: it is run once more, and the
# status with what Wine said is kept in robot.<test pid>.log for the
# failure's report. QUIL_ROBOT_TIMEOUT (seconds, 60) is for a benchmark's
# robot that waits out a whole long run.
robot() {
  local said rc err="$QUIL_E2E_STATE/robot.$$.$BASHPID.err" try
  for try in 1 2; do
    said=$(timeout "${QUIL_ROBOT_TIMEOUT:-60}" "$WINE" "$QUIL_BIN/ROBOT.EXE" "$@" </dev/null 2>"$err" | tr -d '\r'; exit "${PIPESTATUS[0]}") && rc=0 || rc=$?
    if [ "$rc" -le 2 ] && { [ "$rc" -eq 0 ] || [ -n "$said" ] || grep -q '^robot:' "$err"; }; then break; fi
    {
      echo "robot $*: status $rc, nothing said (try $try)"
      head -n 5 "$err"
    } >>"$QUIL_E2E_STATE/robot.$$.log"
  done
  rm -f "$err"
  if [ -n "$said" ]; then printf '%s\n' "$said"; fi
  return "$rc"
}

# robot_wait SECONDS ACTION ARGS...: a robot action that waits for a window
# (wait-class, wait-dialog, press, click; no wait of its own given), tried
# again in slices of 20 s until it succeeds or SECONDS have passed: on a
# loaded machine a window can take minutes to come.
robot_wait() {
  local limit="$1" start=$SECONDS said
  shift
  while :; do
    if said=$(robot "$@" 20000); then
      printf '%s\n' "$said"
      return 0
    fi
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      printf '%s\n' "$said"
      return 1
    fi
  done
}

# first_box LIST CAPTION...: the first of these captions that a dialog of
# LIST (the robot's `dialogs`) has; nothing when none has.
first_box() {
  local all="$1" c
  shift
  for c in "$@"; do
    if printf '%s\n' "$all" | grep -qxF "dialog: $c"; then
      printf '%s\n' "$c"
      return
    fi
  done
}

# run_lists [MIN]: at a closing message, every run list shown (a
# converter's, the extractor's, the installer's...) reads whole and has its
# last line in view, the list full to its bottom: what stands behind the
# message is the run's end. Prints the lists (caption, id, lines, first
# shown, room); fails when one is not so, or fewer than MIN lists are shown.
# Each look is kept in the state's run_lists.log.
run_lists() {
  local out
  out=$(robot run-lists) || fail "the run lists not read"
  printf '%s\n' "$out" | tee -a "$QUIL_E2E_STATE/run_lists.log"
  printf '%s\n' "$out" | awk -F'\t' -v min="${1:-0}" '
    NF == 2 { ++n; split($2, v, " "); want = v[2] - v[4]; if (want < 0) want = 0
              if (v[5] != "read" || v[4] < 1 || v[3] != want) bad = 1 }
    END { exit bad || n < min }' || fail "a run list unreadable or its end out of view: $out"
}

# dialog_gone CAPTION SECONDS: waits until no dialog box of that caption is
# left (a pressed box can take a while to close); 1 when one stays.
dialog_gone() {
  local start=$SECONDS
  while robot dialog-text "$1" >/dev/null 2>&1; do
    [ $((SECONDS - start)) -ge "$2" ] && return 1
    sleep 0.2
  done
  return 0
}

# key_down VK SECONDS: waits until a key held by a robot started in the
# background is down (that robot may start late); 1 when it never is.
key_down() {
  local start=$SECONDS
  until [ "$(robot key-state "$1")" = down ]; do
    [ $((SECONDS - start)) -ge "$2" ] && return 1
    sleep 0.1
  done
  return 0
}

# wait_gone PID SECONDS: waits for a process to end; 1 when it did not.
wait_gone() {
  local pid="$1" limit=$(($2 * 10)) n=0
  while kill -0 "$pid" 2>/dev/null; do
    [ $n -ge "$limit" ] && return 1
    sleep 0.1
    n=$((n + 1))
  done
  return 0
}

# run_check EXE VERDICT WHAT [ARGS...]: a check program of tests/tools run
# under Wine (two minutes at most), what it said printed; fails with WHAT
# unless it ended with status 0, and unless a line of it begins with VERDICT.
run_check() {
  local exe="$QUIL_BIN/$1" verdict="$2" what="$3" out rc
  shift 3
  [ -f "$exe" ] || fail "no $exe"
  out="$QUIL_E2E_STATE/$(basename "$exe" .EXE).out"
  timeout 120 "$WINE" "$exe" "$@" >"$out" 2>&1 </dev/null
  rc=$?
  tr -d '\r' <"$out"
  [ $rc = 0 ] || fail "$what (exit $rc)"
  grep -q "^$verdict" "$out" || fail "no verdict"
}

# exit_status PID: the exit status of a program this script started and
# that has ended (wait_gone first).
exit_status() {
  local rc
  wait "$1" 2>/dev/null && rc=0 || rc=$?
  echo "$rc"
}

# wait_file PATH SECONDS [PATTERN]: waits for a file (holding a line that
# matches PATTERN, when given).
wait_file() {
  local path="$1" limit=$(($2 * 10)) pat="${3:-}" n=0
  while :; do
    if [ -f "$path" ]; then
      if [ -z "$pat" ] || grep -q -- "$pat" "$path"; then return 0; fi
    fi
    [ $n -ge "$limit" ] && return 1
    sleep 0.1
    n=$((n + 1))
  done
}

# wait_written PATH SECONDS [PATTERN]: as wait_file, but a file a program
# is still writing through the output gate (lib/outgate.h) counts too: it
# grows under a scratch name of the gate ("~q7w*.$q7") in PATH's folder and
# takes PATH's name only when whole.
wait_written() {
  local path="$1" limit=$(($2 * 10)) pat="${3:-}" n=0 f
  local dir
  dir=$(dirname "$path")
  while :; do
    for f in "$path" "$dir"/~q7w*.\$q7; do
      [ -f "$f" ] || continue
      if [ -z "$pat" ] || grep -q -- "$pat" "$f" 2>/dev/null; then return 0; fi
    done
    [ $n -ge "$limit" ] && return 1
    sleep 0.1
    n=$((n + 1))
  done
}

# gate_scratch DIR: the output gate's scratch files left in DIR (none: "").
gate_scratch() { ls -A "$1" 2>/dev/null | grep '^~q7w' || true; }

# Screenshot of the whole (virtual) screen.
screenshot() {
  import -window root "$1"
}
