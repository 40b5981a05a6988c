# Shared by the rule checker's paired-round scripts (drc_deep.sh,
# drc_levels.sh, drc_multi.sh): source it from the repository root.
. bench/build_lib.sh

# Builds drc_deep optimised; its path into $quil.
drc_deep_build() {
  release_build drc_deep
  quil="$build/bin/drc_deep"
}

# FIGURES NAME...: lines "tool seconds", one a run, the rounds in order;
# klayout's median, then each NAME's median and its ratio to klayout in the
# same round (median and worst pair). A NAME with no runs is passed over.
drc_rounds_report() {
  /usr/bin/python3 - "$@" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, secs = line.split()
    runs.setdefault(name, []).append(float(secs))
k = runs["klayout"]
print("klayout checks: median %.2f s (%s)" % (statistics.median(k), ", ".join("%.2f" % v for v in k)))
for name in sys.argv[2:]:
    if name not in runs:
        continue
    q = runs[name]
    ratios = [a / b for a, b in zip(q, k)]
    print("%s checks: median %.2f s (%s); against klayout median %.2f, worst pair %.2f"
          % (name, statistics.median(q), ", ".join("%.2f" % v for v in q), statistics.median(ratios), max(ratios)))
PY
}

# DECK GDS: one timed run of klayout on the drawing, its markers into
# $work/markers.lyrdb; its line shown and its checks' seconds added to
# $figures.
drc_klayout_round() {
  local line
  line="$(klayout -b -r "$1" -rd input="$2" -rd output="$work/markers.lyrdb" | grep '^klayout ')"
  echo "$line"
  echo "klayout $(sed 's/.*checks_seconds=\([0-9.]*\).*/\1/' <<<"$line")" >>"$figures"
}

# NAME TOOL...: one timed run of ours (TOOL... $work); its line shown under
# NAME and its checks' seconds added to $figures.
drc_ours_round() {
  local name="$1" line
  shift
  line="$("$@" "$work" | grep '^quil ')"
  echo "$name ${line#quil }"
  echo "$name $(sed 's/.*checks_seconds=\([0-9.]*\).*/\1/' <<<"$line")" >>"$figures"
}

# ROUNDS STEP...: the paired rounds, each STEP (a command line) run once a
# round, in the order given in odd rounds and backwards in even ones, so
# that no side always goes first. Each round is headed by the machine's
# load: the fields $load_fields of /proc/loadavg (the last minute's when
# unset).
drc_rounds() {
  local rounds="$1" i j
  shift
  for ((i = 1; i <= rounds; ++i)); do
    echo "-- round $i (load $(cut -d' ' -f"${load_fields:-1}" /proc/loadavg))"
    if ((i % 2)); then
      for ((j = 1; j <= $#; ++j)); do eval "${!j}"; done
    else
      for ((j = $#; j >= 1; --j)); do eval "${!j}"; done
    fi
  done
}

# With a before tree in $before: its last log ($work/before.log) must be
# ours ($work/quil.log), byte for byte, or the benchmark fails.
drc_logs_same() {
  [[ -n "$before" ]] || return 0
  cmp -s "$work/quil.log" "$work/before.log" && echo "logs: ours and before identical" ||
    { echo "logs: ours and before DIFFER"; exit 1; }
}

# DEFAULT CHECK...: ours against klayout's markers: every klayout marker
# ($work/markers.lyrdb) must lie in the core of an area ours logs
# ($work/QuilDrc.log) for that check, and every logged area's core must hold
# one; the checks' lines and the verdict shown. The guard band: half the
# overlap of neighbouring areas of a row (DEFAULT um when no two logged
# areas are neighbours).
drc_crosscheck() {
  local guard
  guard="$(/usr/bin/python3 - "$work/QuilDrc.log" "$1" <<'PY'
import re, sys
areas = [tuple(map(float, m.groups())) for m in
         (re.match(r"Area: L= (\S+) B= (\S+) R= (\S+) T= ", l) for l in open(sys.argv[1])) if m]
laps = [a[2] - b[0] for a in areas for b in areas if a[1] == b[1] and a[0] < b[0] < a[2]]
print("%.6g" % (min(laps) / 2 if laps else float(sys.argv[2])))
PY
)"
  shift
  /usr/bin/python3 tests/e2e/drc/crosscheck.py "$work/QuilDrc.log" "$work/markers.lyrdb" "$guard" \
    "$@" | grep '^check' || true
  /usr/bin/python3 tests/e2e/drc/crosscheck.py "$work/QuilDrc.log" "$work/markers.lyrdb" "$guard" \
    "$@" >/dev/null && echo "results: every marker in a logged area, every logged area holds one" ||
    echo "results: DISAGREE"
}
