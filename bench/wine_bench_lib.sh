# Sourced by the benchmarks that time whole program runs under Wine against
# their engines: the programs of QUIL_BIN (default the win64 build), a Wine
# session of the benchmarks' own (stopped at exit), the robot's harness, and
# the timing helpers they share. The caller sets root first.
source "$root/bench/build_lib.sh"
export QUIL_BIN="${QUIL_BIN:-$root/build/win64/bin}" QUIL_SOURCE="$root"
# The programs timed: this tree's (after) and, when QUIL_BIN_BEFORE names
# another build's, those too (before).
after_bin="$QUIL_BIN"
before_bin="${QUIL_BIN_BEFORE:-}"
export QUIL_E2E_STATE="${QUIL_E2E_STATE:-$root/build/bench/e2e}" QUIL_PREFIX="${QUIL_PREFIX:-$root/build/win64/wineprefix}"
mkdir -p "$QUIL_E2E_STATE"
# The benchmarks' X server holds no resources, and libX11 then looks for
# ~/.Xdefaults and ~/.Xdefaults-<host> again at every look-up (1,755 times
# in one run of the rule checker, a few milliseconds of each run); any
# desktop's resources, here an empty file, end that.
: >"$QUIL_E2E_STATE/Xresources"
export XENVIRONMENT="$QUIL_E2E_STATE/Xresources"
# The Wine server and its desktop stay between runs (hold), as they do while
# the editor that starts the satellites is open: otherwise the server ends
# three seconds after the last program and the desktop one, and a run that
# follows its engine's would pay for starting them and Wine's own services
# again (two seconds on a loaded machine, where a start-up taken between
# runs pays nothing of it).
bash "$root/tests/e2e/session.sh" start hold >/dev/null || exit 1
source "$root/tests/e2e/harness.sh"

# The robot is always this tree's (a QUIL_BIN of an older build may lack
# the actions below).
BENCH_ROBOT_BIN="$QUIL_BIN"

bench_stop() { bash "$root/tests/e2e/session.sh" stop >/dev/null; }
trap bench_stop EXIT

# engines WORK TARGET...: the native engines built optimised in $build
# (build/bench) and the benchmark's own folder $work (build/bench/WORK) made.
engines() {
  work="$root/build/bench/$1"
  shift
  mkdir -p "$work"
  bench_build "$@" || exit 1
}

now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc -l; }

# startup EXE CLASS: seconds from start to the window, then closed and gone.
startup() {
  local t0 pid s
  t0=$(now)
  quil_start "$1"
  pid=$QUIL_LAST_PID
  robot wait-class "$2" 60000 >/dev/null || fail "$1: no window"
  s=$(since "$t0")
  robot close "$2" >/dev/null
  wait_gone "$pid" 30 || fail "$1: still running"
  echo "$s"
}

# drive EXE CLASS CAPTION TIMED: seconds the robot takes to answer the
# program's Ctrl+A box (wait, read, OK), with the key itself among them when
# TIMED is 4 (the run's Go is then timed too), then closed and gone.
drive() {
  local t0 pid s
  quil_start "$1"
  pid=$QUIL_LAST_PID
  robot wait-class "$2" 60000 >/dev/null || fail "$1: no window"
  [ "$4" = 4 ] && t0=$(now)
  robot chars "$2" $'\x01' >/dev/null
  [ "$4" = 4 ] || t0=$(now)
  robot wait-dialog "$3" 20000 >/dev/null || fail "$1: no Ctrl+A box"
  robot dialog-text "$3" >/dev/null
  robot press "$3" OK >/dev/null
  s=$(since "$t0")
  robot close "$2" >/dev/null
  wait_gone "$pid" 30 || fail "$1: still running"
  echo "$s"
}

# mid3 CMD...: the middle of three runs of CMD (one sample of 0.1-0.3 s moved
# a ratio by a third from one run of the script to the next).
mid3() {
  { "$@"; "$@"; "$@"; } | sort -g | sed -n 2p
}

# gone PID: waits (60 s at most) until the program has ended, looking every
# 10 ms: the harness's wait_gone looks every 100 ms, which would count up to
# a tenth of a second more to a run.
gone() {
  local n=0
  while kill -0 "$1" 2>/dev/null; do
    [ $n -ge 6000 ] && return 1
    sleep 0.01
    n=$((n + 1))
  done
}

# undated FILE: a cell file without its date and time lines and CRs.
undated() { tr -d '\r' <"$1" | grep -v -E '^[0-9]{2}[/:][0-9]{2}[/:][0-9]{2}$'; }

# cells FOLDER: the cell files of a folder, each undated after its name.
cells() {
  local f
  for f in $(cd "$1" && LC_ALL=C ls); do
    echo "== $f"
    undated "$1/$f"
  done
}

# medworst: the median and the largest of the numbers on standard input.
medworst() { sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "median %.3f worst %.3f", v[int((NR + 1) / 2)], v[NR] }'; }

# Answers message boxes of caption $1 with OK until one holds $2 (600 s).
answer_until() {
  local start=$SECONDS text
  while [ $((SECONDS - start)) -lt 600 ]; do
    robot wait-dialog "$1" 20000 >/dev/null || continue
    text=$(robot dialog-text "$1")
    robot press "$1" OK >/dev/null
    printf '%s\n' "$text" | grep -q "$2" && return 0
  done
  return 1
}

# timed_go CLASS ID CAPTION TEXT: seconds from Go (command ID posted to the
# window of CLASS) until the message box of CAPTION holding TEXT is answered.
timed_go() {
  local t0
  t0=$(now)
  robot command "$1" "$2" >/dev/null
  answer_until "$3" "$4" || fail "$1: no closing message: $(robot dialogs)"
  since "$t0"
}

# The timed runs below pay for one robot, started with the program: start-up
# and run then hold the same small fixed cost, and run / (engine + start-up)
# is the program's own. What the robot saw (milliseconds since it began: the
# window, each box, the end) is left in $BENCH_SAID.
BENCH_SAID="$QUIL_E2E_STATE/bench.said"

# up_once EXE CLASS [ARGS...]: seconds from the start until the program is
# gone, the robot waiting for its window and closing it.
up_once() {
  local t0 pid exe="$1" cls="$2"
  shift 2
  t0=$(now)
  quil_start "$exe" "$@"
  pid=$QUIL_LAST_PID
  QUIL_BIN="$BENCH_ROBOT_BIN" robot up-close "$cls" 60000 >"$BENCH_SAID" || fail "$exe: no window or not closed: $(cat "$BENCH_SAID")"
  gone "$pid" || fail "$exe: still running"
  since "$t0"
}

# go_once EXE CLASS ID CAPTION TEXT CLOSE [ARGS...]: one whole run, seconds
# from the start until the program is gone: Go (command ID), the message
# boxes of CAPTION answered until one holds TEXT, the window closed by the
# robot when CLOSE is 1 (else the program closes itself).
go_once() {
  local t0 pid exe="$1" cls="$2" id="$3" cap="$4" text="$5" act=go
  [ "$6" = 1 ] && act=go-close
  shift 6
  t0=$(now)
  quil_start "$exe" "$@"
  pid=$QUIL_LAST_PID
  QUIL_ROBOT_TIMEOUT=960 QUIL_BIN="$BENCH_ROBOT_BIN" robot "$act" "$cls" "$id" "$cap" "$text" 900000 >"$BENCH_SAID" ||
    fail "$exe: run not ended: $(tail -n 3 "$BENCH_SAID")"
  gone "$pid" || fail "$exe: still running"
  since "$t0"
}

# box_once EXE CLASS [STEPS]: seconds from the start until the program is
# gone, the robot waiting for its window, taking the go steps STEPS when
# given, pressing Ctrl+A, answering the "Allocation" box and closing the
# window (its marks in $BENCH_SAID). Less a start-up
# (up_once), it is what a message box costs the program and the robot (made,
# painted, read, answered, gone): the drive, which a run pays once for its
# closing message.
box_once() {
  local t0 pid exe="$1" cls="$2" steps="${3:+$3/}"
  t0=$(now)
  quil_start "$exe"
  pid=$QUIL_LAST_PID
  QUIL_BIN="$BENCH_ROBOT_BIN" robot go-close "$cls" "${steps}char:1" Allocation Version 60000 >"$BENCH_SAID" ||
    fail "$exe: no Ctrl+A box${steps:+ after $3}: $(tail -n 3 "$BENCH_SAID")"
  gone "$pid" || fail "$exe: still running"
  since "$t0"
}

# mid_s: the middle of three differences in ms read, in seconds (not below 0).
mid_s() { sort -n | sed -n 2p | awk '{ printf "%.3f\n", $1 < 0 ? 0 : $1 / 1000 }'; }

# drive_of EXE CLASS: what the Ctrl+A box adds to the robot's time from the
# window to its going, over a start-up's (the launch, which varies by a
# tenth of a second, left out of both), the middle of three (not below 0).
drive_of() {
  local k u b
  for k in 1 2 3; do
    up_once "$1" "$2" >/dev/null
    u=$(($(said_ms gone) - $(said_ms window)))
    box_once "$1" "$2" >/dev/null
    b=$(($(said_ms gone) - $(said_ms window)))
    echo $((b - u))
  done | mid_s
}

# steps_of EXE CLASS STEPS: what the steps a run takes before its Go (the
# robot's go steps, e.g. a setup dialog opened and closed with OK) add to
# the Ctrl+A box's time from the window to the program's going, the middle
# of three (not below 0): dialogs a user opens whatever the drawing holds.
steps_of() {
  local k u b
  for k in 1 2 3; do
    box_once "$1" "$2" >/dev/null
    u=$(($(said_ms gone) - $(said_ms window)))
    box_once "$1" "$2" "$3" >/dev/null
    b=$(($(said_ms gone) - $(said_ms window)))
    echo $((b - u))
  done | mid_s
}

# robot_cost: seconds of one robot call that waits for nothing (its start
# and end under Wine), the fixed cost inside up_once and go_once.
robot_cost() {
  local t0
  t0=$(now)
  QUIL_BIN="$BENCH_ROBOT_BIN" robot key-state 0x1B >/dev/null
  since "$t0"
}

# said_ms WHAT: the robot's milliseconds at its first line ending in WHAT.
said_ms() { awk -v w="$1" '$2 == w && NF == 2 { print $1; exit }' "$BENCH_SAID"; }

# bin_of WHICH: the programs' folder of the build "after" or "before".
bin_of() { if [ "$1" = before ]; then echo "$before_bin"; else echo "$after_bin"; fi; }

# round_builds R: the builds a round runs, "before" only when QUIL_BIN_BEFORE
# is given, which goes first alternating from round to round (the first
# program of a round pays for what ran before it).
round_builds() {
  local order="before after"
  [ $(($1 % 2)) = 0 ] && order="after before"
  for which in $order; do
    [ "$which" = before ] && [ -z "${QUIL_BIN_BEFORE:-}" ] && continue
    echo "$which"
  done
}

# summary RESULTS WIDTH WORK...: for each work (its rows' first WIDTH
# characters) and build, the median and worst of run, ratio and ratio+d,
# then the rounds' after / before, paired in order; each row of RESULTS
# ends in which, engine, start-up, drive, run, ratio, ratio+d, go, box, end.
summary() {
  local res="$1" width="$2" w which pairs
  shift 2
  for w in "$@"; do
    for which in before after; do
      grep -q "^$w *$which " "$res" || continue
      printf "%-*s %-7s run %s   ratio %s   ratio+d %s\n" "$width" "$w" "$which" \
        "$(summary_col "$res" "$width" "$w" "$which" 5 | medworst)" \
        "$(summary_col "$res" "$width" "$w" "$which" 4 | medworst)" \
        "$(summary_col "$res" "$width" "$w" "$which" 3 | medworst)"
    done
    pairs=$(paste <(summary_col "$res" "$width" "$w" after 5) <(summary_col "$res" "$width" "$w" before 5) |
      awk 'NF == 2 { print $1 / $2 }')
    [ -n "$pairs" ] && printf "%-*s after / before, paired: %s\n" "$width" "$w" "$(echo "$pairs" | medworst)"
  done
}
# summary_col RESULTS WIDTH WORK WHICH K: the field K from the end of the
# work's rows of that build, counted from the end (K 5 the run, 4 ratio, 3 ratio+d).
summary_col() {
  awk -v n="$2" -v w="$3" -v p="$4" -v k="$5" 'substr($0, 1, n) ~ "^" w " *$" && $(NF - 9) == p { print $(NF - k) }' "$1"
}
